#pragma once

// A breakpoint in one thread of a child process, set and held by ptrace from
// the test: the thread stops at a function's entry (only when the function
// is called from a given caller), its other threads running on, until the
// test lets it go. No debugger is involved, and no hook in the program.

#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace quillon::testing {

/// A function of an ELF file: its address relative to the file's first
/// loaded page, and its length.
struct ElfFunction {
    uint64_t offset = 0;
    uint64_t size = 0;
};

/// The first function in the symbol table of the 64-bit ELF file at `path`
/// whose mangled name starts with `prefix`.
inline std::optional<ElfFunction> findElfFunction(const std::string& path, const std::string& prefix)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (fstat(fd, &status) != 0 || size_t(status.st_size) < sizeof(Elf64_Ehdr)) {
        close(fd);
        return std::nullopt;
    }
    const size_t length = size_t(status.st_size);
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    const auto* file = static_cast<const unsigned char*>(mapped);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(file);
    const auto fits = [length](uint64_t offset, uint64_t size) { return offset <= length && size <= length - offset; };
    std::optional<ElfFunction> found;
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64 &&
        fits(header->e_phoff, uint64_t(header->e_phnum) * sizeof(Elf64_Phdr)) &&
        fits(header->e_shoff, uint64_t(header->e_shnum) * sizeof(Elf64_Shdr))) {
        // Addresses count from the first loaded segment, which the process
        // maps from the file's start.
        uint64_t firstLoad = UINT64_MAX;
        const auto* segments = reinterpret_cast<const Elf64_Phdr*>(file + header->e_phoff);
        for (int i = 0; i < header->e_phnum; ++i) {
            if (segments[i].p_type == PT_LOAD && segments[i].p_vaddr < firstLoad)
                firstLoad = segments[i].p_vaddr & ~uint64_t(0xfff);
        }
        const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file + header->e_shoff);
        for (int i = 0; i < header->e_shnum && !found && firstLoad != UINT64_MAX; ++i) {
            const Elf64_Shdr& table = sections[i];
            if (table.sh_type != SHT_SYMTAB || table.sh_link >= header->e_shnum)
                continue;
            const Elf64_Shdr& names = sections[table.sh_link];
            if (!fits(table.sh_offset, table.sh_size) || !fits(names.sh_offset, names.sh_size))
                continue;
            const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file + table.sh_offset);
            const char* strings = reinterpret_cast<const char*>(file + names.sh_offset);
            for (size_t s = 0; s < table.sh_size / sizeof(Elf64_Sym); ++s) {
                const Elf64_Sym& symbol = symbols[s];
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value < firstLoad ||
                    symbol.st_name + prefix.size() >= names.sh_size)
                    continue;
                if (std::strncmp(strings + symbol.st_name, prefix.c_str(), prefix.size()) == 0) {
                    found = ElfFunction{symbol.st_value - firstLoad, symbol.st_size};
                    break;
                }
            }
        }
    }
    munmap(mapped, length);
    return found;
}

/// Where the process maps the start of its executable.
inline std::optional<uint64_t> executableBase(pid_t pid)
{
    char exe[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
    if (n <= 0)
        return std::nullopt;
    FILE* maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "re");
    if (!maps)
        return std::nullopt;
    std::optional<uint64_t> base;
    char line[PATH_MAX + 128];
    while (!base && std::fgets(line, sizeof line, maps)) {
        unsigned long long start = 0, end = 0, offset = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%llx-%llx %7s %llx %*s %*s %n", &start, &end, perms, &offset, &pathAt) < 4 ||
            pathAt <= 0)
            continue;
        std::string path = line + pathAt;
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        if (offset == 0 && path == exe)
            base = start;
    }
    std::fclose(maps);
    return base;
}

/// Stops thread `tid` of a child of this process (a process's main thread
/// has the process id) at the entry of a function of its executable, when
/// that function is called from `caller`, and holds it there until
/// `release()`. Functions are named by the start of their mangled names.
/// Only the thread is traced: the function must run on that thread alone.
class ThreadBreakpoint {
public:
    ThreadBreakpoint(pid_t tid, const std::string& function, const std::string& caller)
        : m_tid(tid)
    {
#if defined(__x86_64__)
        char exe[PATH_MAX] = {};
        const std::string link = "/proc/" + std::to_string(tid) + "/exe";
        if (readlink(link.c_str(), exe, sizeof exe - 1) <= 0) {
            error = "no executable for " + std::to_string(tid);
            return;
        }
        const auto target = findElfFunction(exe, function);
        const auto from = findElfFunction(exe, caller);
        const auto base = executableBase(tid);
        if (!target || !from || !base) {
            error = "no " + std::string(!target ? function : !from ? caller : "mapping") + " in " + exe;
            return;
        }
        m_address = *base + target->offset;
        m_callerStart = *base + from->offset;
        m_callerEnd = m_callerStart + from->size;
        if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
            error = std::string("PTRACE_SEIZE: ") + std::strerror(errno);
            return;
        }
        m_seized = true;
        const int pending = interruptKeepingSignal();
        if (pending < 0)
            return;
        errno = 0;
        const long word = ptrace(PTRACE_PEEKTEXT, tid, reinterpret_cast<void*>(m_address), nullptr);
        if (errno != 0)
            error = std::string("PTRACE_PEEKTEXT: ") + std::strerror(errno);
        m_original = word;
        m_inserted = errno == 0 && insert();
        resume(pending);
#else
        (void)function;
        (void)caller;
        error = "breakpoints are set on x86-64 only";
#endif
    }
    ~ThreadBreakpoint() { release(); }
    ThreadBreakpoint(const ThreadBreakpoint&) = delete;
    ThreadBreakpoint& operator=(const ThreadBreakpoint&) = delete;

    bool isSet() const { return m_inserted; }

    /// Never waits: whether the thread is stopped at the breakpoint. Asked
    /// again and again while the thread runs: a call of the function from
    /// elsewhere, stopped at the trap until then, runs on, and the signals
    /// the thread gets meanwhile are passed on to it.
    bool hit()
    {
#if defined(__x86_64__)
        while (m_inserted && !m_stopped) {
            int status = 0;
            const pid_t got = waitpid(m_tid, &status, WNOHANG | __WALL);
            if (got == 0)
                return false;
            if (got != m_tid || !WIFSTOPPED(status)) {
                error = "the thread is gone";
                m_inserted = m_seized = false;
                return false;
            }
            if (status >> 16 == PTRACE_EVENT_STOP) {
                resume(0);
                continue;
            }
            if (WSTOPSIG(status) != SIGTRAP) {
                resume(WSTOPSIG(status));
                continue;
            }
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, m_tid, nullptr, &regs);
            if (regs.rip != m_address + 1) {
                resume(SIGTRAP);
                continue;
            }
            // At the entry the return address is on top of the stack.
            errno = 0;
            const auto back = uint64_t(ptrace(PTRACE_PEEKDATA, m_tid, reinterpret_cast<void*>(regs.rsp), nullptr));
            if (errno == 0 && back >= m_callerStart && back < m_callerEnd) {
                m_stopped = true;
                return true;
            }
            stepOver(regs);
        }
        return m_stopped;
#else
        return false;
#endif
    }

    /// Takes the breakpoint out and lets the thread run on.
    void release()
    {
#if defined(__x86_64__)
        if (!m_seized)
            return;
        int pending = 0;
        if (!m_stopped)
            pending = interruptKeepingSignal();
        if (m_inserted)
            ptrace(PTRACE_POKETEXT, m_tid, reinterpret_cast<void*>(m_address), reinterpret_cast<void*>(m_original));
        if (m_stopped) {
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, m_tid, nullptr, &regs);
            regs.rip = m_address;
            ptrace(PTRACE_SETREGS, m_tid, nullptr, &regs);
        }
        ptrace(PTRACE_DETACH, m_tid, nullptr, reinterpret_cast<void*>(intptr_t(std::max(pending, 0))));
        m_seized = m_inserted = m_stopped = false;
#endif
    }

    std::string error;

private:
#if defined(__x86_64__)
    bool insert()
    {
        const long trap = (m_original & ~0xffL) | 0xcc;
        if (ptrace(PTRACE_POKETEXT, m_tid, reinterpret_cast<void*>(m_address), reinterpret_cast<void*>(trap)) != 0) {
            error = std::string("PTRACE_POKETEXT: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    void resume(int sig) { ptrace(PTRACE_CONT, m_tid, nullptr, reinterpret_cast<void*>(intptr_t(sig))); }
    /// Stops the running thread; answers the signal it was stopped with on
    /// its way (to be passed on), 0 for none, -1 when it could not be stopped.
    int interruptKeepingSignal()
    {
        if (ptrace(PTRACE_INTERRUPT, m_tid, nullptr, nullptr) != 0) {
            error = std::string("PTRACE_INTERRUPT: ") + std::strerror(errno);
            return -1;
        }
        int status = 0;
        if (waitpid(m_tid, &status, __WALL) != m_tid || !WIFSTOPPED(status)) {
            error = std::string("waitpid: ") + std::strerror(errno);
            return -1;
        }
        if (status >> 16 == PTRACE_EVENT_STOP)
            return 0;
        // A signal or our own trap came first; the interrupt's stop follows
        // once it runs again, and detaching drops it.
        if (WSTOPSIG(status) == SIGTRAP) {
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, m_tid, nullptr, &regs);
            if (regs.rip == m_address + 1) {
                regs.rip = m_address;
                ptrace(PTRACE_SETREGS, m_tid, nullptr, &regs);
            }
            return 0;
        }
        return WSTOPSIG(status);
    }
    /// Runs the function's first instruction as it was, then puts the trap
    /// back and lets the thread go on.
    void stepOver(user_regs_struct regs)
    {
        ptrace(PTRACE_POKETEXT, m_tid, reinterpret_cast<void*>(m_address), reinterpret_cast<void*>(m_original));
        regs.rip = m_address;
        ptrace(PTRACE_SETREGS, m_tid, nullptr, &regs);
        int pending = 0;
        for (;;) {
            ptrace(PTRACE_SINGLESTEP, m_tid, nullptr, reinterpret_cast<void*>(intptr_t(pending)));
            int status = 0;
            if (waitpid(m_tid, &status, __WALL) != m_tid || !WIFSTOPPED(status)) {
                error = "the thread is gone";
                m_inserted = m_seized = false;
                return;
            }
            if (WSTOPSIG(status) == SIGTRAP)
                break;
            pending = status >> 16 == PTRACE_EVENT_STOP ? 0 : WSTOPSIG(status);
        }
        insert();
        resume(0);
    }
#endif

    pid_t m_tid;
    uint64_t m_address = 0;
    uint64_t m_callerStart = 0;
    uint64_t m_callerEnd = 0;
    long m_original = 0;
    bool m_seized = false;
    bool m_inserted = false;
    bool m_stopped = false;
};

} // namespace quillon::testing
