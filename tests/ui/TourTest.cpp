/*
 * Tests the tour's pure helpers and then TourPermission::need. The helpers choose and order the
 * settings panes the tour walks through, say which steps ask for a permission, and give the
 * progress fraction and menu label. TourPermission::need gives a pane's permission title, reason
 * and granted state, plus request and open actions, all read from the fake platform of UiFixture.
 * The TourNeeds fixture clears ScreenRecordingPermission::grantedAtLaunch when each test ends,
 * because a test sets it by name and it would otherwise carry into later tests.
 */
#include "UiFixture.h"

#include "permissions/ScreenRecordingPermission.h"
#include "ui/tour/Tour.h"

namespace quillon {
namespace {

using P = SettingsPane;

TEST(Tour, Steps)
{
    // Steps come out in one fixed order whatever the input order, so {colorPicker, autoQuit, ocr}
    // puts ocr first. Panes that are not steps (notch, about, tour, general) are dropped, and a
    // repeated pane stays repeated, so autoQuit twice gives two steps.
    const std::pair<std::vector<SettingsPane>, std::vector<SettingsPane>> cases[] = {
        {{}, {}},
        {{P::notch, P::about}, {}},
        {{P::colorPicker, P::autoQuit, P::ocr}, {P::ocr, P::colorPicker, P::autoQuit}},
        {{P::tour, P::general, P::autoQuit, P::snap, P::autoQuit}, {P::snap, P::autoQuit, P::autoQuit}},
        {SettingsPane::features(),
         {P::snap, P::jump, P::clipboard, P::snippets, P::ocr, P::shelf, P::focus, P::breaks, P::swipe,
          P::awake, P::sweep, P::colorPicker, P::autoQuit}},
    };
    for (const auto& [panes, steps] : cases)
        EXPECT_EQ(Tour::steps(panes), steps) << panes.size();
    for (const SettingsPane pane : {P::shelf, P::ocr, P::snap, P::breaks})
        EXPECT_EQ(Tour::ask(pane), Tour::Ask::permission) << pane.rawValue().toStdString();
    for (const SettingsPane pane : {P::colorPicker, P::autoQuit})
        EXPECT_EQ(Tour::ask(pane), Tour::Ask::nothing) << pane.rawValue().toStdString();
}

TEST(Tour, FractionAndMenuLabel)
{
    // The expected fraction is (index + 1) / total, with the index raised to 0 and the result
    // capped at 1: −3 gives 1/14, 13 and 14 both give 1.0, and a total of 0 or less gives 1.0.
    const std::tuple<int, int, double> fractions[] = {
        {0, 14, 1.0 / 14}, {-3, 14, 1.0 / 14}, {3, 14, 4.0 / 14}, {13, 14, 1.0},
        {14, 14, 1.0},     {5, 0, 1.0},        {0, -1, 1.0},
    };
    for (const auto& [index, total, fraction] : fractions)
        EXPECT_DOUBLE_EQ(Tour::fraction(index, total), fraction) << index << " of " << total;

    // The shown step is index + 1 kept between 1 and total: 20 gives 14 and −2 gives 1. With a
    // total of 0 the floor of 1 wins, giving "1 of 0".
    const std::tuple<int, int, const char*> labels[] = {
        {3, 14, "Getting Started — 4 of 14"},   {0, 14, "Getting Started — 1 of 14"},
        {20, 14, "Getting Started — 14 of 14"}, {-2, 14, "Getting Started — 1 of 14"},
        {5, 0, "Getting Started — 1 of 0"},
    };
    for (const auto& [index, total, label] : labels)
        EXPECT_EQ(Tour::menuLabel(index, total), QString::fromUtf8(label)) << index;
}

struct TourNeeds : ::testing::Test, testing::UiFixture {
    ~TourNeeds() override { ScreenRecordingPermission::grantedAtLaunch = false; }
};

TEST_F(TourNeeds, PerPane)
{
    // Screen capture: at launch or now.
    fake.permissionsImpl.screenCapture = false;
    auto ocr = TourPermission::need(P::ocr, *model);
    EXPECT_EQ(ocr.title, "Screen Recording");
    EXPECT_FALSE(ocr.reason.contains("relaunch"));
    EXPECT_FALSE(ocr.granted);
    // The launch-time grant alone makes it granted, though screenCapture is still false.
    ScreenRecordingPermission::grantedAtLaunch = true;
    EXPECT_TRUE(TourPermission::need(P::ocr, *model).granted);

    // The shelf asks for automation, though its chord needs Accessibility too.
    setTrusted(false);
    // The shelf's granted state follows the automation consent only: trust is off here, yet
    // notApplicable and granted both count as granted.
    for (const auto& [consent, granted] : {std::pair(platform::AutomationConsent::notApplicable, true),
                                           std::pair(platform::AutomationConsent::granted, true),
                                           std::pair(platform::AutomationConsent::denied, false)}) {
        fake.permissionsImpl.consent = consent;
        const auto shelf = TourPermission::need(P::shelf, *model);
        EXPECT_EQ(shelf.granted, granted);
        EXPECT_EQ(shelf.title, "Automation (File Manager)");
        EXPECT_TRUE(shelf.reason.startsWith("Only so Right Ctrl + Right Alt + S"))
            << shelf.reason.toStdString();
    }
    // Its request redraws the model once the answer is in.
    int changes = 0;
    QObject::connect(model.get(), &SettingsModel::changed, [&changes] { ++changes; });
    TourPermission::need(P::shelf, *model).request();
    // The answer comes back through the fake queue, so changed fires only once the queue is
    // drained, and exactly once.
    fake.queue.drain();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fake.permissionsImpl.automationRequests, 1);

    // Everyone else: keyboard and pointer access, as the permission object knows it.
    for (const bool trusted : {false, true}) {
        setTrusted(trusted);
        const auto snap = TourPermission::need(P::snap, *model);
        EXPECT_EQ(snap.title, "Keyboard and pointer access");
        EXPECT_TRUE(snap.reason.contains("X11"));
        EXPECT_EQ(snap.granted, trusted);
    }
    const int before = fake.permissionsImpl.accessibilityRequests;
    TourPermission::need(P::jump, *model).request();
    EXPECT_EQ(fake.permissionsImpl.accessibilityRequests, before + 1);

    // Open goes to the right page.
    fake.systemSettingsImpl.opens = true;
    TourPermission::need(P::ocr, *model).open();
    TourPermission::need(P::shelf, *model).open();
    TourPermission::need(P::snap, *model).open();
    EXPECT_EQ(fake.systemSettingsImpl.requested,
              (std::vector<platform::SettingsPage>{platform::SettingsPage::screenCapture,
                                                   platform::SettingsPage::automation,
                                                   platform::SettingsPage::accessibility}));
}

} // namespace
} // namespace quillon
