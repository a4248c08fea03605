/*
 * Checks that FileLog::reveal asks a file manager over D-Bus to show the debug file. A test
 * FileManagerService on the session bus records the URLs it is asked to show, and exactly one, the
 * file URL of FileLog::filePath(), is expected. XDG_STATE_HOME points at a temporary directory
 * meanwhile and is set back at the end.
 */
#include "common/Desktop.h"
#include "common/FileManagerService.h"
#include "linux/LinuxPlatform.h"
#include "support/FileLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Reveal, TheDebugFileIsShownInTheFileManager)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir state;
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    quillon::testing::FileManagerService manager("file-manager");
    ASSERT_TRUE(manager.registered());
    {
        // Scoped so the platform installed through setPlatform is destroyed before the environment
        // is restored.
        quillon::platform::linux_::LinuxPlatform linuxPlatform;
        quillon::platform::setPlatform(&linuxPlatform);
        quillon::FileLog::reveal();
        EXPECT_TRUE(quillon::testing::waitFor([&] { return !manager.shown.isEmpty(); }));
        EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(quillon::FileLog::filePath()).toString()});
    }
    qputenv("XDG_STATE_HOME", saved);
}

} // namespace
