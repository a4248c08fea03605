#pragma once

// A left-button drag made through XTest as a hand makes it, for desktop
// tests. Include only from tests/desktop.

#include "common/Desktop.h"
#include "common/Pings.h"
#include "common/Typist.h"
#include "linux/X11DragProbe.h"

#include <QPoint>
#include <functional>

namespace quillon::testing {

/// A drag whose every step goes once the program holding the pointer (the
/// drag's source) has handled the one before, and whose button goes up only
/// once the target has answered the drag and the source has that answer: a
/// drop made earlier goes nowhere, however loaded the machine.
class HandDrag {
public:
    explicit HandDrag(Typist& typist)
        : m_typist(typist)
    {
    }

    /// Presses the left button at `from`, over the drag's source, which
    /// shows there by then.
    void press(const QPoint& from)
    {
        source = m_pings.clientAt(from);
        m_before = m_probe.changeCount();
        m_from = at = from;
        m_typist.moveTo(from.x(), from.y());
        m_typist.button(1, true);
    }

    /// Moves to `to` in `steps`. Once past the distance at which programs
    /// take moves for a drag, waits for the source to begin it (to own the
    /// drag selection), so that whoever watches drags sees the moves after
    /// that as the drag's. False when a step went unanswered or no drag began.
    bool moveTo(const QPoint& to, int steps)
    {
        const QPoint start = at;
        bool ok = true;
        for (int i = 1; i <= steps; ++i) {
            at = start + (to - start) * i / steps;
            m_typist.moveTo(at.x(), at.y());
            // A source that leaves a step unanswered is not waited for again:
            // the drag fails in seconds rather than after a wait per step.
            ok = ok && m_pings.handled(source);
            if (!m_begun && (at - m_from).manhattanLength() > dragDistance)
                ok = (m_begun = waitFor([&] { return m_probe.changeCount() > m_before; })) && ok;
        }
        return ok;
    }

    /// Waits until the drag is answered over `target` (none: the bare root):
    /// `ready` holds, as the target's or the source's output tells that the
    /// target has answered the drag where it is now, and the target's answers
    /// have reached the source. Without `ready` it waits for the answers to
    /// what the source had sent when it handled the last move, which is
    /// enough where the target answers alike all over.
    bool answered(xcb_window_t target, const std::function<bool()>& ready = {})
    {
        bool ok = m_pings.handled(source);
        if (ready) {
            // A GTK source sends the drag's next position only once the
            // target has answered the last one: a move made while it waits
            // is never sent. On a loaded machine the last step can be such
            // a move, so until the target has heard where the drag rests the
            // pointer steps a pixel aside and back, as a hand never holds
            // still, and then rests where it was.
            int nudges = 0;
            ok = waitFor([&] {
                if (ready())
                    return true;
                const QPoint step = at + QPoint(++nudges % 2, 0);
                m_typist.moveTo(step.x(), step.y());
                return false;
            }) && ok;
            if (nudges % 2)
                m_typist.moveTo(at.x(), at.y());
        }
        if (target != XCB_WINDOW_NONE)
            ok = m_pings.answered(target) && ok;
        return m_pings.answered(source) && ok;
    }
    /// Lets the button go.
    void release() { m_typist.button(1, false); }
    /// Both: the button goes up once the drag is answered.
    bool release(xcb_window_t target, const std::function<bool()>& ready = {})
    {
        const bool ok = answered(target, ready);
        release();
        return ok;
    }

    Pings& pings() { return m_pings; }

    /// Where the pointer is.
    QPoint at;
    /// The window pressed on.
    xcb_window_t source = XCB_WINDOW_NONE;

private:
    // Beyond the thresholds of Qt (10, across both axes), GTK (8, along
    // either) and the shelf's cards (4).
    static constexpr int dragDistance = 12;

    Typist& m_typist;
    Pings m_pings;
    platform::linux_::X11DragProbe m_probe;
    int m_before = 0;
    QPoint m_from;
    bool m_begun = false;
};

} // namespace quillon::testing
