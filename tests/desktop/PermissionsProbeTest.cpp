/*
 * Checks X11Permissions against real and failing display servers: trusted on the desktop under
 * test, never trusted with a logged reason when WAYLAND_DISPLAY is set, and trust that follows a
 * private Xvfb as it stops and starts again. ScopedEnv changes one environment variable for a
 * scope and puts it back as it was. The fixture skips without a desktop, and its FakePlatform is
 * where the Wayland test finds the logged reason.
 */
#include "common/Desktop.h"
#include "fakes/FakePlatform.h"
#include "linux/X11Permissions.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace quillon;
using platform::linux_::X11Permissions;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        // Whether the variable existed and its old value are taken before it is overwritten, so
        // the destructor can restore either state.
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // An unset variable is unset again rather than left set to an empty value.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The name is held as a pointer, so it must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// One 640×480 24-bit screen, no TCP listening, and the XInput and XTEST extensions enabled.
const QStringList kXvfbOptions = {
    "-screen", "0", "640x480x24", "-nolisten", "tcp", "+extension", "XInputExtension", "+extension", "XTEST"};

class PermissionsProbeTest : public ::testing::Test {
protected:
    void SetUp() override { QUILLON_REQUIRE_DESKTOP(); }
    fakes::FakePlatform fake;
};

TEST_F(PermissionsProbeTest, TheVirtualDesktopIsTrusted)
{
    X11Permissions permissions;
    EXPECT_TRUE(permissions.accessibilityTrusted());
    EXPECT_TRUE(permissions.requestAccessibility());
    EXPECT_TRUE(permissions.screenCaptureAllowed());
}

TEST_F(PermissionsProbeTest, WaylandSessionIsNeverTrustedAndSaysWhy)
{
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    X11Permissions permissions;
    EXPECT_FALSE(permissions.accessibilityTrusted());
    EXPECT_FALSE(permissions.screenCaptureAllowed());
    EXPECT_TRUE(fake.log.contains("Accessibility unavailable: Wayland session"));
}

// Trust follows the X server: its loss and its return are each announced once.
TEST_F(PermissionsProbeTest, LostAndRegainedXServerChangesTrust)
{
    QProcess xvfb;
    // With -displayfd 1, Xvfb picks a free display number and writes it, followed by a newline, to
    // its stdout once it is ready.
    xvfb.start("Xvfb", QStringList{"-displayfd", "1"} + kXvfbOptions);
    ASSERT_TRUE(xvfb.waitForStarted(5000));
    QByteArray number;
    // Output may arrive in pieces, so it is collected until the newline, for up to 15 seconds.
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] {
            number += xvfb.readAllStandardOutput();
            return number.endsWith('\n');
        },
        15000));
    number = number.trimmed();
    // The trimmed number becomes the display name: "1\n" gives ":1".
    ScopedEnv display("DISPLAY", ":" + number);

    X11Permissions permissions(0.1);
    ASSERT_TRUE(permissions.accessibilityTrusted());
    int notices = 0;
    permissions.addTrustChangeHandler([&] { ++notices; });

    xvfb.terminate();
    ASSERT_TRUE(xvfb.waitForFinished(10000));
    // Exactly one notice is expected for the lost server.
    EXPECT_TRUE(quillon::testing::waitFor([&] { return notices == 1; }));
    EXPECT_FALSE(permissions.accessibilityTrusted());

    QProcess again;
    // The server returns on the same display number, so permissions sees it again at the same
    // DISPLAY.
    again.start("Xvfb", QStringList{":" + QString::fromLatin1(number)} + kXvfbOptions);
    ASSERT_TRUE(again.waitForStarted(5000));
    // A second notice, for the regained server, is awaited for up to 15 seconds while Xvfb starts.
    EXPECT_TRUE(quillon::testing::waitFor([&] { return notices == 2; }, 15000));
    EXPECT_TRUE(permissions.accessibilityTrusted());
    again.terminate();
    again.waitForFinished(10000);
}

} // namespace
