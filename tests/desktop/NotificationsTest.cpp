/*
 * Checks, against a test notification server or a real dunst on the session bus, that Notifier
 * posts reach the desktop, replace earlier posts with the same key, are escaped for markup and
 * never expire on their own; also that quillon under Wayland gives one lasting notice.
 * NotificationServer runs a helper process and collects its output lines, and tests wait for exact
 * lines such as "notify 1 replaces=0 …". Dunst drives a real dunst and reads its state through
 * dunstctl. Every test except the Wayland one sets the Linux platform before its first post.
 */
#include "common/Desktop.h"
#include "common/QuillonRun.h"
#include "linux/LinuxPlatform.h"
#include "permissions/NotificationPermission.h"
#include "support/Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Our notification server on the private session bus, and what it was told.
class NotificationServer {
public:
    // started is true only once the helper prints "ready", so each test asserts it before posting.
    explicit NotificationServer(const QStringList& arguments = {})
    {
        m_process.start(QUILLON_TEST_BIN_DIR "/quillon-test-notifications", arguments);
        started = waitForLine("ready");
    }
    ~NotificationServer() { stop(); }

    // Returns at once when the helper has already stopped, so the destructor after an explicit
    // stop does nothing; otherwise it terminates and waits up to 5 s.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    // Each poll reads every complete line into lines, trimmed. A line must match whole, and one
    // already read earlier also counts, so waiting twice for the same text succeeds at once.
    bool waitForLine(const QString& line, int timeoutMs = quillon::testing::patientMs)
    {
        return quillon::testing::waitFor(
            [&] {
                while (m_process.canReadLine())
                    lines << QString::fromUtf8(m_process.readLine()).trimmed();
                return lines.contains(line);
            },
            timeoutMs);
    }

    bool started = false;
    QStringList lines;

private:
    QProcess m_process;
};

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { QUILLON_REQUIRE_DESKTOP(); }

    // The status arrives through a callback; if none comes within waitFor's time the result stays
    // empty, which compares unequal to both statuses.
    std::optional<NotificationPermission::Status> currentStatus()
    {
        std::optional<NotificationPermission::Status> status;
        NotificationPermission::status([&](auto s) { status = s; });
        quillon::testing::waitFor([&] { return status.has_value(); });
        return status;
    }

    platform::linux_::LinuxPlatform linuxPlatform;
};

TEST_F(NotificationsTest, PostsReachTheServerAndReplaceOneAnother)
{
    platform::setPlatform(&linuxPlatform);
    NotificationServer server;
    ASSERT_TRUE(server.started);

    // The first post gets id 1 with nothing to replace; posting again under the same key must
    // carry replaces=1.
    Notifier::post("accessibility-lost", "Accessibility lost", "Quillon can no longer see keys");
    EXPECT_TRUE(server.waitForLine(
        "notify 1 replaces=0 summary=Accessibility lost body=Quillon can no longer see keys"))
        << server.lines.join('\n').toStdString();
    // Never left to the server's own timeout: a lasting notice stays until cleared.
    EXPECT_TRUE(server.waitForLine("expire 1 0")) << server.lines.join('\n').toStdString();
    Notifier::post("accessibility-lost", "Accessibility lost", "Still missing");
    EXPECT_TRUE(server.waitForLine("notify 1 replaces=1 summary=Accessibility lost body=Still missing"))
        << server.lines.join('\n').toStdString();

    // A second post sent before the first one's id came back still replaces it.
    Notifier::post("quick", "One", "first");
    // Sent at once after "One", before its id is back; the server must see replaces=2, and "One"
    // only once.
    Notifier::post("quick", "Two", "second");
    EXPECT_TRUE(server.waitForLine("notify 2 replaces=2 summary=Two body=second"))
        << server.lines.join('\n').toStdString();
    EXPECT_EQ(server.lines.filter("summary=One").size(), 1);

    // Even the transient one is sent with expire 0; its closing comes from quillon itself, seen as
    // "close 3".
    Notifier::postTransient("awake-ended", "Keep-awake ended", "The timer ran out", 0.3);
    EXPECT_TRUE(server.waitForLine("notify 3 replaces=0 summary=Keep-awake ended body=The timer ran out"));
    EXPECT_TRUE(server.waitForLine("expire 3 0")) << server.lines.join('\n').toStdString();
    EXPECT_TRUE(server.waitForLine("close 3")) << server.lines.join('\n').toStdString();
}

TEST_F(NotificationsTest, MarkupServersGetPlainTextEscaped)
{
    platform::setPlatform(&linuxPlatform);
    NotificationServer server({"--markup"});
    ASSERT_TRUE(server.started);
    Notifier::post("spaces-api-unavailable", "Workspaces", "a < b & c");
    EXPECT_TRUE(server.waitForLine("notify 1 replaces=0 summary=Workspaces body=a &lt; b &amp; c"))
        << server.lines.join('\n').toStdString();
}

TEST_F(NotificationsTest, GrantedWhileAServerRuns)
{
    platform::setPlatform(&linuxPlatform);
    {
        NotificationServer server;
        ASSERT_TRUE(server.started);
        // The server leaves at the end of this block, so the second query runs with no
        // notification server on the bus.
        EXPECT_EQ(currentStatus(), NotificationPermission::Status::granted);
    }
    EXPECT_EQ(currentStatus(), NotificationPermission::Status::denied);
}

// A real dunst on the private bus, with a configuration of its own.
class Dunst {
public:
    Dunst()
    {
        // Without either program, started stays false and the test skips.
        if (QStandardPaths::findExecutable("dunst").isEmpty() ||
            QStandardPaths::findExecutable("dunstctl").isEmpty())
            return;
        QFile config(m_dir.path() + "/dunstrc");
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("[global]\n    idle_threshold = 0\n    history_length = 50\n");
        config.close();
        m_process.start("dunst", {"-config", config.fileName()});
        // Ready only once dunstctl gets a non-empty answer to is-paused, meaning dunst is
        // answering on the bus.
        started = m_process.waitForStarted(5000) &&
                  quillon::testing::waitFor([] { return !ctl({"is-paused"}).isEmpty(); });
    }
    ~Dunst()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    static QString ctl(const QStringList& arguments)
    {
        return quillon::testing::run("dunstctl", arguments).trimmed();
    }
    static int displayed() { return ctl({"count", "displayed"}).toInt(); }

    /// The closed notifications, newest first: summary, body and timeout.
    static QJsonArray history()
    {
        // dunstctl's history reply holds its entries in the first array under "data".
        const QJsonObject reply = QJsonDocument::fromJson(ctl({"history"}).toUtf8()).object();
        return reply.value("data").toArray().at(0).toArray();
    }
    static QString field(const QJsonValue& entry, const char* name)
    {
        const QJsonValue value = entry.toObject().value(name).toObject().value("data");
        return value.isString() ? value.toString() : QString::number(value.toDouble());
    }

    bool started = false;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

TEST_F(NotificationsTest, RealDunstShowsReplacesAndKeepsNotices)
{
    Dunst dunst;
    if (!dunst.started)
        GTEST_SKIP() << "dunst is not installed (scripts/install-deps installs it)";
    platform::setPlatform(&linuxPlatform);

    Notifier::postTransient("awake-ended", "Keep-awake ended", "first", 60);
    ASSERT_TRUE(quillon::testing::waitFor([] { return Dunst::displayed() == 1; }));
    // A notice posted before the server has answered the first waits for
    // that answer (its number) to replace it. Dunst answers in order: once a
    // later call of ours is answered, the first one's answer is in.
    const QDBusPendingCall later = QDBusConnection::sessionBus().asyncCall(
        QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "GetServerInformation"));
    // Dunst answers in order, so once this later call has finished, the first post's id has
    // arrived and the next post can replace it.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return later.isFinished(); }));
    Notifier::postTransient("awake-ended", "Keep-awake ended", "second", 60);
    Notifier::post("accessibility-lost", "Accessibility lost", "Quillon can no longer see keys");
    // The transient was replaced in place, not shown twice.
    ASSERT_TRUE(quillon::testing::waitFor([] { return Dunst::displayed() == 2; }))
        << "displayed: " << Dunst::displayed();

    // History lists only closed notifications.
    Dunst::ctl({"close-all"});
    QJsonArray entries;
    ASSERT_TRUE(quillon::testing::waitFor([&] {
        entries = Dunst::history();
        return entries.size() >= 2;
    }));
    QStringList shown;
    for (const QJsonValue& entry : entries) {
        shown << Dunst::field(entry, "summary") + " / " + Dunst::field(entry, "body") + " / timeout " +
                     Dunst::field(entry, "timeout");
    }
    // Both kept a timeout of 0 even in dunst, so neither would have left on its own.
    EXPECT_TRUE(shown.contains("Keep-awake ended / second / timeout 0")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("Accessibility lost / Quillon can no longer see keys / timeout 0"))
        << shown.join('\n').toStdString();
    // The replaced "first" never reaches the history.
    EXPECT_FALSE(shown.contains("Keep-awake ended / first / timeout 0")) << shown.join('\n').toStdString();
}

TEST_F(NotificationsTest, AWaylandSessionIsToldOnceToChooseX11)
{
    NotificationServer server;
    ASSERT_TRUE(server.started);
    QTemporaryDir home;
    quillon::testing::QuillonRun quillon(home, true);
    QProcessEnvironment env = quillon.process.processEnvironment();
    // A Wayland display in the environment is what makes quillon give its X11 notice.
    env.insert("WAYLAND_DISPLAY", "wayland-0");
    quillon.process.setProcessEnvironment(env);
    ASSERT_TRUE(quillon.start());

    const QString text = "Quillon needs an X11 session: choose an Xorg session at login";
    ASSERT_TRUE(server.waitForLine("notify 1 replaces=0 summary=Quillon body=" + text))
        << server.lines.join('\n').toStdString();
    // After half a second with nothing new, a wait with timeout 0 reads any lines that came in
    // meanwhile, without waiting.
    quillon::testing::nothingHappensFor(500, "a second notice");
    server.waitForLine("(nothing more)", 0);
    // One notice, never closed, and logged once.
    EXPECT_EQ(server.lines.filter("notify ").size(), 1) << server.lines.join('\n').toStdString();
    EXPECT_EQ(server.lines.filter("close ").size(), 0) << "a lasting notice";
    EXPECT_EQ(quillon.log().count(text), 1) << quillon.log().toStdString();
    // Quillon keeps running after the notice instead of quitting.
    EXPECT_EQ(quillon.process.state(), QProcess::Running) << "the tray menu and the settings still work";
}

} // namespace
