#pragma once

#include "platform/KeyFlags.h"
#include "platform/KeyInterceptor.h"

namespace quillon {

/// The keys of the open shelf, as a plain table: what a press does and
/// whether it is taken from the focused window.
namespace ShelfKeys {

enum class Action {
    none,
    /// The strip's send, copy and zip buttons, clicked as by the pointer.
    share,
    copy,
    zip,
    filePreview,
    removeSelection,
    closePreview,
    collapse,
    selectAll,
    copyFiles,
    cutFiles,
};

/// What the table reads of the shelf, taken on the main thread.
struct State {
    /// The panel and its view exist.
    bool open = false;
    bool collapsing = false;
    /// The cards' drag-out runs, and when the last one ended (uptime).
    bool draggingOut = false;
    double dragOutEndedAt = -1e9;
    bool shareVisible = false;
    bool copyVisible = false;
    bool zipVisible = false;
    /// The preview window shows.
    bool previewVisible = false;
};

struct Decision {
    bool consumed = false;
    Action action = Action::none;
    bool operator==(const Decision&) const = default;
};

/// Keys just after a drag-out belong to wherever the files went.
inline constexpr double dragOutQuiet = 0.3;

/// A press of `code` with `flags` held, at uptime `now`.
Decision decide(int code, platform::EventFlags flags, const State& state, double now);

/// The strip's letters alone or with Shift: S, C and Z, taken only while
/// their button shows, so each press waits for the table.
platform::KeyGrab letterGrab();
/// Space, Backspace and Escape alone or with Shift, which the open shelf
/// always takes: the key thread swallows them at once, so a main thread busy
/// with the shelf it has just opened never lets one through.
platform::KeyGrab fixedGrab();
/// A, C and X with Ctrl, with or without Shift: always taken likewise.
platform::KeyGrab commandGrab();

} // namespace ShelfKeys

} // namespace quillon
