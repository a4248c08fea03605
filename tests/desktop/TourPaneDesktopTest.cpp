// The tour and the About, OCR and Colour panes on the virtual desktop: keys
// typed by XTest, the settings as the Linux store writes them, the panes as
// the real binary draws them.
#include "app/AppDelegate.h"
#include "common/Desktop.h"
#include "common/PaneDesktop.h"
#include "common/QuillonRun.h"
#include "common/Typist.h"
#include "fakes/ForwardingPlatform.h"
#include "linux/JsonUserDefaults.h"
#include "linux/LinuxPlatform.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "ui/PaneForm.h"
#include "ui/SettingsPaneView.h"
#include "ui/SettingsWindowController.h"
#include "ui/panes/AboutPane.h"
#include "ui/panes/GeneralPane.h"
#include "ui/tour/TourPane.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::waitFor;

constexpr uint8_t returnKey = 36;

/// The fake platform over the Linux defaults store in a folder of its own,
/// with the session's real permissions.
class TourPlatform final : public fakes::ForwardingPlatform {
public:
    // folder is declared before store, so the temporary folder exists when the store is built on
    // its path.
    TourPlatform()
        : store(folder.path(), fake.buildInfo().appId)
    {
    }
    platform::UserDefaults& userDefaults() override { return store; }
    // Permissions and notifications come from the real Linux platform; everything else stays fake.
    platform::Permissions& permissions() override { return real.permissions(); }
    platform::UserNotifications& userNotifications() override { return real.userNotifications(); }
    /// The standard domain's file as JSON.
    QJsonObject file() const
    {
        // The file is named after the build's app id. A missing or unreadable file gives an empty
        // object, and so does JSON that does not parse to an object.
        QFile stored(folder.path() + "/" + fake.build.appId + ".json");
        return stored.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(stored.readAll()).object()
                                                : QJsonObject();
    }

    QTemporaryDir folder;
    platform::linux_::JsonUserDefaults store;
    platform::linux_::LinuxPlatform real;
};

QJsonObject integer(int value)
{
    // The stored form of an int setting: the value is kept as a string, as in the snapshot test's
    // "value": "3".
    return QJsonObject{{"type", "int"}, {"value", QString::number(value)}};
}

/// The application's settings window, placed on the virtual desktop.
struct TourRig {
    TourRig()
    {
        // A single 1440 × 900 screen, then the window is shown at (300, 100) on it.
        desktop.fake.displaysImpl.setScreens({fakes::makeScreen(QRectF(0, 0, 1440, 900))});
        controller().show();
        controller().window()->move(300, 100);
    }
    // The body runs before any member is destroyed, so the app goes before the typist and the
    // platform.
    ~TourRig() { app.reset(); }
    SettingsWindowController& controller() { return app->settingsWindow(); }
    template <typename Pane> Pane* pane()
    {
        // Null when no pane view is shown or the shown pane is of another type.
        return controller().paneView() ? dynamic_cast<Pane*>(&controller().paneView()->paneView()) : nullptr;
    }
    bool until(const std::function<bool()>& condition)
    {
        return waitFor(
            [&] {
                // The fake queue is drained on each poll so work posted to it runs while the test
                // waits.
                desktop.fake.queue.drain();
                return condition();
            },
            testing::patientMs);
    }
    void click(QWidget* widget) { clickWidget(typist, widget); }

    TourPlatform desktop;
    std::unique_ptr<AppDelegate> app = std::make_unique<AppDelegate>();
    testing::Typist typist;
};

TEST(TourPaneDesktop, TakeTheTourThenReturnWalksOnAndSkipEndsOnGeneral)
{
    QUILLON_REQUIRE_DESKTOP();
    TourRig rig;
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));
    GeneralPane* general = rig.pane<GeneralPane>();
    ASSERT_NE(general, nullptr);
    rig.click(general->tourButton());
    ASSERT_TRUE(rig.until([&] { return rig.controller().selectedPane() == SettingsPane::tour; }));
    // Return is only typed once the window is active, so the key reaches it.
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->isActiveWindow(); }));
    EXPECT_EQ(rig.pane<TourPane>()->titleLabel()->text(), "Welcome");

    // Each Return must store the next index, 1 to 3.
    for (int step = 1; step <= 3; ++step) {
        rig.typist.tap(returnKey);
        EXPECT_TRUE(rig.until([&] { return rig.desktop.file().value(SettingsKeys::onboardingIndex) == integer(step); }))
            << "after Return " << step << ": "
            << QJsonDocument(rig.desktop.file()).toJson().constData();
    }
    TourPane* tour = rig.pane<TourPane>();
    ASSERT_NE(tour, nullptr);
    EXPECT_TRUE(rig.until([&] { return tour->titleLabel()->text() == "Clipboard"; }));
    // Index 3 is the fourth card, counted from 1.
    EXPECT_EQ(tour->counterLabel()->text(), "4 of 14");

    // Skip must store the last index, 14, mark the tour dismissed and return to General.
    rig.click(tour->skipButton());
    EXPECT_TRUE(rig.until([&] { return rig.controller().selectedPane() == SettingsPane::general; }));
    EXPECT_EQ(rig.desktop.file().value(SettingsKeys::onboardingIndex), integer(14));
    EXPECT_EQ(rig.desktop.file().value(SettingsKeys::onboardingDismissed),
              (QJsonObject{{"type", "bool"}, {"value", true}}));
    EXPECT_NE(rig.pane<GeneralPane>(), nullptr);
}

TEST(TourPaneDesktop, AboutReadsTheSessionsGrants)
{
    QUILLON_REQUIRE_DESKTOP();
    TourRig rig;
    rig.app->settings().setShelfAutoScreenshots(false);
    ASSERT_TRUE(rig.until([&] { return rig.controller().window()->windowHandle()->isExposed(); }));
    // The About row is found by its object name.
    rig.click(rig.controller().window()->findChild<QWidget*>("row-about"));
    ASSERT_TRUE(rig.until([&] { return rig.pane<AboutPane>() != nullptr; }));
    AboutPane* about = rig.pane<AboutPane>();
    // The first four are the X11 session's; Notifications needs a server,
    // and none runs on the test's own bus here.
    EXPECT_TRUE(rig.until([&] {
        const auto rows = about->rows();
        // Five rows are expected: four permissions and Notifications.
        if (rows.size() != 5)
            return false;
        for (int i = 0; i < 4; ++i) {
            if (rows[i]->content() != QStringList{"Granted"})
                return false;
        }
        return about->notificationsStatus() != platform::NotificationStatus::notDetermined;
    }));
    EXPECT_EQ(about->rows()[4]->content(), QStringList{"Not available in this session"})
        << "no settings page to open, no request the session answers";
}

TEST(TourPaneDesktop, SnapshotsOfTheTourDifferByPosition)
{
    QUILLON_REQUIRE_DESKTOP();
    const auto snapshot = [](const QByteArray& settings, const QString& out) {
        QTemporaryDir home;
        testing::QuillonRun quillon(home, settings);
        // Each run writes one PNG per listed pane into `out` and must finish within 60 s with exit
        // code 0.
        if (!quillon.start({"--settings-png", out, "gettingStarted,about,ocr,colorPicker"}) ||
            !quillon.process.waitForFinished(60000))
            return false;
        EXPECT_EQ(quillon.process.exitCode(), 0) << quillon.process.readAllStandardError().toStdString();
        return quillon.process.exitCode() == 0;
    };
    QTemporaryDir out;
    const QString welcome = out.path() + "/at0";
    const QString clipboard = out.path() + "/at3";
    // Empty settings leave the tour at its first card; the second run stores index 3.
    ASSERT_TRUE(snapshot("{}", welcome));
    ASSERT_TRUE(snapshot(R"({"onboarding.index": {"type": "int", "value": "3"}})", clipboard));
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const QString name : {"gettingStarted", "about", "ocr", "colorPicker"}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(bytes(welcome + "/" + name + ".png").isEmpty());
        EXPECT_FALSE(bytes(clipboard + "/" + name + ".png").isEmpty());
    }
    // Only the Getting Started snapshot must differ between the two positions.
    EXPECT_NE(bytes(welcome + "/gettingStarted.png"), bytes(clipboard + "/gettingStarted.png"));
    // Kept for a look by hand when QUILLON_KEEP_PNG names a folder.
    if (const QString keep = qEnvironmentVariable("QUILLON_KEEP_PNG"); !keep.isEmpty()) {
        testing::run("cp", {"-r", welcome, clipboard, keep});
    }
}

} // namespace
} // namespace quillon
