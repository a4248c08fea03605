#pragma once

// The open shelf in its harness (tools/quillon-test-shelf), for the desktop
// tests. Include only from tests/desktop, whose targets define
// QUILLON_TEST_BIN_DIR.

#include "common/Desktop.h"
#include "common/HandDrag.h"
#include "common/TopWindows.h"
#include "common/Typist.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>

namespace quillon::testing {

/// A program's output, read line by line as it comes.
class Lines {
public:
    explicit Lines(QProcess& process)
        : m_process(process)
    {
    }
    bool has(const QString& line)
    {
        read();
        return m_text.split('\n').contains(line);
    }
    QString startingWith(const QString& prefix)
    {
        read();
        for (const QString& line : m_text.split('\n')) {
            if (line.startsWith(prefix))
                return line;
        }
        return {};
    }
    /// Forgets what was read so far, so that a line can be waited for again.
    void clear()
    {
        read();
        m_text.clear();
    }
    const QString& text() const { return m_text; }

private:
    void read() { m_text += QString::fromUtf8(m_process.readAllStandardOutput()); }

    QProcess& m_process;
    QString m_text;
};

/// Presses the left button at `from`, moves to `to` in small steps and
/// releases it there, as a hand would (see HandDrag). `ready` tells that the
/// target under `to` has answered the drag there; without it, the answers the
/// target gives to what the source sent are awaited. False when the drag did
/// not begin or something went unanswered.
inline bool dragWithButton(Typist& typist, const QPoint& from, const QPoint& to,
                           const std::function<bool()>& ready = {})
{
    HandDrag drag(typist);
    const xcb_window_t target = drag.pings().clientAt(to);
    drag.press(from);
    const bool moved = drag.moveTo(to, 30);
    return drag.release(target, ready) && moved;
}

/// A button click at `at`. The server takes the press where the move put the
/// pointer, and the program under it reads the two in that order.
inline void clickAt(Typist& typist, const QPoint& at, uint8_t button = 1)
{
    typist.moveTo(at.x(), at.y());
    typist.button(button, true);
    typist.button(button, false);
}

/// The harness showing one shelf item per argument; `frame` is the panel
/// on screen once it has settled.
class ShelfHarness {
    // Before `out`, which reads it.
    QProcess m_process;

public:
    explicit ShelfHarness(const QStringList& items)
        : out(m_process)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-shelf"), items);
        // A minute, unless it ends first: on a loaded machine a Qt program
        // takes seconds to start.
        waitFor(
            [&] {
                return !out.startingWith("ready ").isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            60000);
        if (out.startingWith("ready ").isEmpty())
            return;
        const QStringList parts = out.startingWith("ready ").split(' ');
        frame = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }
    ~ShelfHarness()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ready() const { return !frame.isEmpty(); }
    void send(const QString& command) { m_process.write((command + '\n').toUtf8()); }
    /// Where a named part of the panel shows now (see the harness); none
    /// while it is hidden.
    std::optional<QPoint> where(const QString& name)
    {
        out.clear();
        send("where " + name);
        QString line;
        waitFor([&] {
            line = out.startingWith("at " + name + " ");
            return !line.isEmpty() || out.has("hidden " + name);
        });
        if (line.isEmpty())
            return std::nullopt;
        const QStringList parts = line.split(' ');
        return QPoint(parts.value(2).toInt(), parts.value(3).toInt());
    }
    /// The panel's X window; none before it is ready.
    xcb_window_t window()
    {
        const auto x = platform::linux_::X11Connection::open();
        if (!x || !ready())
            return XCB_WINDOW_NONE;
        for (const TopWindow& w : overrideRedirectWindows(*x)) {
            if (w.geometry == frame)
                return w.id;
        }
        return XCB_WINDOW_NONE;
    }
    /// Waits for a line of output.
    bool said(const QString& line, int timeoutMs = patientMs)
    {
        return waitFor([&] { return out.has(line); }, timeoutMs);
    }

    QRect frame;
    Lines out;
};

} // namespace quillon::testing
