/*
 * Maps a key press and the shelf's state to whether the press is taken and what it does, and lists
 * the keys grabbed from the focused window in three groups, each also with Shift held.
 */
#include "shelf/ShelfKeys.h"

#include "input/KeyCodes.h"

namespace quillon::ShelfKeys {

namespace {

Decision strip(bool visible, Action action)
{
    return visible ? Decision{true, action} : Decision{};
}

} // namespace

Decision decide(int code, platform::EventFlags flags, const State& state, double now)
{
    using namespace platform;
    if (!state.open || state.collapsing || state.draggingOut)
        return {};
    // dragOutEndedAt 10.0 at now 10.2 is within 0.3, so the press passes through.
    if (now - state.dragOutEndedAt < dragOutQuiet)
        return {};
    // Control or Option with any key is never taken.
    if (flags & (KeyFlags::control | KeyFlags::option))
        return {};
    if (!(flags & KeyFlags::command)) {
        switch (code) {
        case KeyCode::s:
            // strip leaves a letter unconsumed while its button is hidden, so the press reaches
            // the focused window.
            return strip(state.shareVisible, Action::share);
        case KeyCode::c:
            return strip(state.copyVisible, Action::copy);
        case KeyCode::z:
            return strip(state.zipVisible, Action::zip);
        case KeyCode::space:
            return {true, Action::filePreview};
        case KeyCode::backspace:
            return {true, Action::removeSelection};
        case KeyCode::escape:
            // Escape closes the preview first and collapses the shelf only when no preview shows.
            return {true, state.previewVisible ? Action::closePreview : Action::collapse};
        default:
            return {};
        }
    }
    switch (code) {
    case KeyCode::a:
        return {true, Action::selectAll};
    case KeyCode::c:
        return {true, Action::copyFiles};
    case KeyCode::x:
        return {true, Action::cutFiles};
    // With the command flag only A, C and X are taken; any other key passes.
    default:
        return {};
    }
}

platform::KeyGrab letterGrab()
{
    return {{1, 8, 6}, {0, platform::KeyFlags::shift}};
}

platform::KeyGrab fixedGrab()
{
    platform::KeyGrab grab{{49, 51, 53}, {0, platform::KeyFlags::shift}};
    grab.takesEveryPress = true;
    return grab;
}

platform::KeyGrab commandGrab()
{
    using namespace platform::KeyFlags;
    platform::KeyGrab grab{{0, 8, 7}, {command, command | shift}};
    grab.takesEveryPress = true;
    return grab;
}

} // namespace quillon::ShelfKeys
