#pragma once

// A quillon process of a desktop test's own. Include only from tests/desktop,
// whose targets define QUILLON_BINARY.

#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/WindowPing.h"
#include "linux/Ewmh.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include <sys/resource.h>

namespace quillon::testing {

/// Quillon with private folders under `home` and the given settings (the
/// JSON of the standard defaults domain).
class QuillonRun {
public:
    /// For another launch beside a running quillon: the settings file stays
    /// as it is, since rewriting it could meet the running one reading it.
    static QByteArray keepSettings() { return {}; }

    QuillonRun(const QTemporaryDir& home, const QByteArray& settingsJson)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_STATE_HOME", home.path() + "/state");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        QDir().mkpath(home.path() + "/config/Quillon");
        QFile settings(home.path() + "/config/Quillon/" QUILLON_APP_ID ".json");
        if (!settingsJson.isNull() && settings.open(QIODevice::WriteOnly))
            settings.write(settingsJson);
        process.setProcessEnvironment(env);
        // A crash test must not leave a core file behind.
        process.setChildProcessModifier([] {
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
        });
        logPath = home.path() + "/state/Quillon/debug.log";
    }
    /// With diagnostics on or off and nothing else set.
    QuillonRun(const QTemporaryDir& home, bool diagnostics)
        : QuillonRun(home, diagnostics
                               ? QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true}})")
                               : QByteArray("{}"))
    {
    }
    ~QuillonRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(10000);
        }
    }

    bool start(const QStringList& arguments = {})
    {
        if (launcher.isEmpty())
            process.start(QUILLON_BINARY, arguments);
        else
            process.start(launcher.first(), launcher.mid(1) + QStringList{QUILLON_BINARY} + arguments);
        return process.waitForStarted(5000);
    }
    /// Without a tray host the settings window opens at launch and is
    /// brought forward; a test that types into its own window waits for
    /// that first, so the settings window cannot take the focus afterwards.
    /// Answers whether it came (a run with a tray opens no window).
    bool waitForSettingsWindow(int timeoutMs = quillon::testing::patientMs)
    {
        using platform::linux_::ClientInfo;
        const auto x = platform::linux_::X11Connection::open();
        if (!x)
            return false;
        platform::linux_::Ewmh ewmh(*x);
        const auto pid = int32_t(process.processId());
        xcb_window_t window = XCB_WINDOW_NONE;
        // The window manager may leave the id of a window that is gone in
        // _NET_ACTIVE_WINDOW, and the server hand that id to one of ours
        // that cannot be active (an overlay): only a shown, managed window
        // counts.
        const auto managedAndShown = [&](xcb_window_t w) {
            platform::linux_::XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(x->get(), xcb_get_window_attributes(x->get(), w), nullptr));
            return attributes && !attributes->override_redirect &&
                   attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        };
        const bool shown = waitFor(
            [&] {
                const auto active = ewmh.windowValue(x->root(), "_NET_ACTIVE_WINDOW");
                window = active.value_or(XCB_WINDOW_NONE);
                return window != XCB_WINDOW_NONE && ewmh.client(window, ClientInfo::Pid).pid == pid &&
                       managedAndShown(window);
            },
            timeoutMs);
        // Active already, it may be brought forward once more as Qt hears
        // of its map: once it answers a ping, that request is out too.
        return shown && answersPing(window);
    }
    QString log() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    /// Runs `hold`, which holds the keys of a leader ("command", "option" or
    /// "feature"), and waits until the log says quillon has taken the keys
    /// under it: a key typed from then on is the leader's.
    bool holdLeader(const QString& leader, const std::function<void()>& hold) const
    {
        const QString armed = QStringLiteral("Keys: the %1 leader's keys are armed").arg(leader);
        const qsizetype before = log().count(armed);
        hold();
        return waitFor([&] { return log().count(armed) > before; });
    }

    QProcess process;
    QString logPath;
    /// A program quillon is started through, with its arguments (setpriv,
    /// to run it as another account); none starts it directly.
    QStringList launcher;
};

} // namespace quillon::testing
