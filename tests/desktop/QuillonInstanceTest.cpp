/*
 * Launches the quillon binary in temporary homes and checks how instances share the application id
 * on the session bus. A second launch asks the holder to reopen and exits 0. A launch with
 * --relaunched waits for the name instead. A SIGSEGV leaves a crash block in the log and ends the
 * process by that signal. With no answering X server it prints one line and exits 1. holdsTheName
 * gates each test: nothing else is started or signalled until the launched process owns
 * QUILLON_APP_ID.
 */
#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/QuillonRun.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using quillon::testing::QuillonRun;

// The process holds the application id on the session bus.
bool holdsTheName(const QProcess& process)
{
    // Polls rather than asks once, because the process claims the name some time after start(); it
    // gives up after 10000 ms.
    return quillon::testing::waitFor(
        [&] {
            return QDBusConnection::sessionBus().interface()->servicePid(QUILLON_APP_ID).value() ==
                   uint(process.processId());
        },
        10000);
}

TEST(QuillonInstance, SecondLaunchAsksTheRunningOneToReopenAndEnds)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun first(home, true);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(holdsTheName(first.process));

    // Same home as the first instance, so both see the same settings and the same log that
    // first.log() reads.
    QuillonRun second(home, QuillonRun::keepSettings());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.process.waitForFinished(10000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    // The whole of stdout must be exactly this one line, newline included.
    EXPECT_EQ(QString::fromUtf8(second.process.readAllStandardOutput()),
              "quillon: Quillon is running already; it was asked to open its settings\n");

    EXPECT_TRUE(quillon::testing::waitFor([&] {
        return first.log().contains("Reopen requested by another launch");
    })) << first.log().toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);
    // The session banner is counted in the shared log; one occurrence means only the first
    // instance opened a session in it.
    EXPECT_EQ(first.log().count(QString::fromUtf8(" \u2550\u2550\u2550 Quillon ")), 1)
        << "the second launch wrote a session of its own";
}

// A relaunched instance waits for the name instead of handing over, and gets
// it once its predecessor is gone.
TEST(QuillonInstance, RelaunchedInstanceTakesTheNameWhenThePreviousOneQuits)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun previous(home, false);
    ASSERT_TRUE(previous.start());
    ASSERT_TRUE(holdsTheName(previous.process));

    QuillonRun relaunched(home, QuillonRun::keepSettings());
    ASSERT_TRUE(relaunched.start({"--relaunched"}));
    // waitForFinished returning false means it was still running after 1.5 s, i.e. it kept waiting
    // for the name.
    EXPECT_FALSE(relaunched.process.waitForFinished(1500)) << "the relaunched instance handed over and quit";

    // terminate() sends SIGTERM; once the previous holder is gone the name is free for the waiting
    // instance.
    previous.process.terminate();
    ASSERT_TRUE(previous.process.waitForFinished(10000));
    EXPECT_TRUE(holdsTheName(relaunched.process));
}

TEST(QuillonInstance, SegvLeavesItsCrashBlockAndEndsBySignal)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun quillon(home, false);
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(holdsTheName(quillon.process)); // the crash reporter is installed before the name is claimed

    ::kill(pid_t(quillon.process.processId()), SIGSEGV);
    ASSERT_TRUE(quillon.process.waitForFinished(10000));
    EXPECT_EQ(quillon.process.exitStatus(), QProcess::CrashExit);
    // On a crash exit the test expects exitCode() to carry the signal number rather than a status.
    EXPECT_EQ(quillon.process.exitCode(), SIGSEGV);

    const QString log = quillon.log();
    // The log must begin with a newline and this header, and end with the end marker, so the crash
    // block is all that was written.
    const QString header =
        QStringLiteral("\n=== CRASH signal 11 (%1) ===\n").arg(QString::fromUtf8(::strsignal(SIGSEGV)));
    EXPECT_TRUE(log.startsWith(header)) << log.toStdString();
    EXPECT_TRUE(log.endsWith("=== end crash ===\n")) << log.toStdString();
}

} // namespace

// Started from a text console or over ssh, with no display or one nobody
// answers at, it says what it needs in one line and ends with status 1.
TEST(QuillonInstance, WithoutAnXServerItSaysSoAndEnds)
{
    const struct {
        const char* display;
        const char* says;
    } cases[] = {
        {nullptr, "DISPLAY is not set"},
        {":4711", "no X server answers at DISPLAY=:4711"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "(unset)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // WAYLAND_DISPLAY and QT_QPA_PLATFORM go too, so DISPLAY alone decides which of the two
        // messages is printed.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (c.display)
            env.insert("DISPLAY", c.display);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QUILLON_BINARY, {});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        // The message is expected on stderr, decoded in the local 8-bit encoding.
        const QString said = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(said, QString("quillon: needs an X11 session (%1)\n").arg(c.says)) << said.toStdString();
    }
}
