/*
 * Starts a second copy of this test program and expects QtAppShell to report another instance
 * running while it is alive. The gtest flags repeat a filtered set of tests without end so the
 * copy stays up until it is killed.
 */
#include "fakes/FakePlatform.h"
#include "linux/QtAppShell.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

TEST(QtAppShell, AnotherProcessOfOurProgramIsAnotherInstance)
{
    fakes::FakePlatform fake;
    platform::linux_::QtAppShell shell(
        platform::linux_::QtAppShell::Options{"app.quillon.test.Instances", "", {}, [] {}});
    // A second copy of this very program that keeps running until killed.
    QProcess copy;
    copy.start(QCoreApplication::applicationFilePath(),
               {"--gtest_repeat=-1", "--gtest_filter=PlistValue*", "--gtest_brief=1"});
    ASSERT_TRUE(copy.waitForStarted());
    EXPECT_TRUE(shell.anotherInstanceIsRunning());
    // The copy is killed and awaited so it does not outlive this test.
    copy.kill();
    copy.waitForFinished();
}

} // namespace
