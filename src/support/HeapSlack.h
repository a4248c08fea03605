#pragma once

namespace quillon {

/// How the process's allocator hands memory back to the kernel.
class HeapSlack {
public:
    HeapSlack() = delete;

    /// Keeps a few MiB of freed memory at the top of each heap instead of
    /// returning it at every free. Work that allocates and frees the same
    /// buffers over and over (a compressor's 300 KiB per file of a ZIP)
    /// otherwise gives the pages back each time and faults them in again, and
    /// on a virtual machine a fault costs tens of microseconds: a ZIP of 200
    /// small files took ten times as long. Call once, first thing.
    static void keep();

    static constexpr int slackBytes = 8 << 20;
    static constexpr int ownMappingBytes = 32 << 20;
};

} // namespace quillon
