/*
 * Checks how the settings model turns store changes and refresh calls into redraws, and how its
 * bindings and per-pane master switches reach the settings store. The fixture counts each
 * `changed` signal and each `onRefresh` call. Redraws are queued and only run when the fake queue
 * drains. So each case makes its writes, drains, and then compares the two counters. Pause, resume
 * and destruction decide whether the model is listening to the store at all.
 */
#include "UiFixture.h"

#include "app/FeatureRegistry.h"

namespace quillon {
namespace {

struct SettingsModelTest : ::testing::Test, testing::UiFixture {
    SettingsModelTest()
    {
        // Counts redraws seen by listeners of the signal; every case compares this after draining
        // the fake queue.
        QObject::connect(model.get(), &SettingsModel::changed, [this] { ++changes; });
        // Counted apart from `changed` so a case can tell the callback and the signal run the same
        // number of times.
        model->onRefresh = [this] { ++refreshes; };
    }
    int changes = 0;
    int refreshes = 0;
};

TEST_F(SettingsModelTest, ChangesInOneTurnRedrawOnce)
{
    settings().setSnapEnabled(true);
    settings().setJumpHideOnRepeat(true);
    settings().setNotchMaxHintItems(6);
    model->refresh();
    // Neither the setters nor refresh() redraw synchronously; the work waits on the fake queue.
    EXPECT_EQ(changes, 0) << "nothing before the queue turns";
    fake.queue.drain();
    // Three writes plus an explicit refresh in one turn collapse into a single redraw.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(refreshes, 1);

    // The next turn redraws again.
    settings().setSnapEnabled(false);
    fake.queue.drain();
    EXPECT_EQ(changes, 2);
}

TEST_F(SettingsModelTest, RefreshWhileQueuedPostsNothingMore)
{
    model->refresh();
    // Taken after the first refresh has queued its turn; further refreshes before the drain must
    // not add entries.
    const int pending = fake.queue.pendingCount();
    model->refresh();
    model->refresh();
    EXPECT_EQ(fake.queue.pendingCount(), pending);
}

TEST_F(SettingsModelTest, PausedModelHearsNothing)
{
    model->pause();
    // Pausing stops observation at once, so the write below is never heard.
    EXPECT_FALSE(model->isObserving());
    settings().setSnapEnabled(true);
    fake.queue.drain();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(SettingsModelTest, ResumeTwiceObservesOnceAndRedrawsOnce)
{
    model->pause();
    // The second resume must not add another observer.
    model->resume();
    model->resume();
    EXPECT_TRUE(model->isObserving());
    fake.queue.drain();
    // Resuming itself queues exactly one redraw, even though it was called twice.
    EXPECT_EQ(changes, 1);

    // A second observer would make two redraws over two turns.
    settings().setSnapEnabled(true);
    fake.queue.drain();
    EXPECT_EQ(changes, 2);

    // Only one entry to remove: after a pause nothing is heard.
    model->pause();
    settings().setSnapEnabled(false);
    fake.queue.drain();
    EXPECT_EQ(changes, 2);
}

TEST_F(SettingsModelTest, DestroyedModelSendsNothing)
{
    int after = 0;
    {
        // A second model on the same features, destroyed before the drain while its write is still
        // pending.
        auto doomed = std::make_unique<SettingsModel>(features());
        QObject::connect(doomed.get(), &SettingsModel::changed, [&after] { ++after; });
        doomed->onRefresh = [&after] { ++after; };
        settings().setSnapEnabled(true);
    }
    fake.queue.drain();
    EXPECT_EQ(after, 0);
    // Its observer went with it: a later change reaches no dead handler.
    settings().setSnapEnabled(false);
    fake.queue.drain();
    EXPECT_EQ(after, 0);
}

TEST_F(SettingsModelTest, RefreshDuringRedrawSchedulesNothing)
{
    // A pane that writes or refreshes from its reload must not loop.
    QObject::connect(model.get(), &SettingsModel::changed, [this] {
        model->refresh();
        settings().setJumpHideOnRepeat(!settings().jumpHideOnRepeat());
    });
    model->refresh();
    fake.queue.drain();
    fake.queue.drain();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fake.queue.pendingCount(), 0);
}

TEST_F(SettingsModelTest, CarriesTheWindowsCallbacks)
{
    // A fresh model has no target process and no tour callbacks, and it shares the fixture's
    // settings object rather than a copy.
    EXPECT_EQ(model->targetPID(), std::nullopt);
    EXPECT_FALSE(model->onTourFinished);
    EXPECT_FALSE(model->onRestartTour);
    EXPECT_EQ(&model->features.settings, &settings());
}

TEST_F(SettingsModelTest, BindReadsAndWritesTheStoreEachTime)
{
    const Binding<qint64> items =
        model->bind(Settings::KeyPath<qint64>{&Settings::notchMaxHintItems, &Settings::setNotchMaxHintItems});
    // Written after the binding was made, so get() must read the store each time and not keep a
    // value from bind().
    settings().setNotchMaxHintItems(8);
    EXPECT_EQ(items.get(), 8);
    items.set(12);
    EXPECT_EQ(settings().defaults().integerForKey(SettingsKeys::notchMaxHintItems), 12);

    const Binding<Settings::SpaceFeedback> feedback = model->bind(
        Settings::KeyPath<Settings::SpaceFeedback>{&Settings::spaceFeedback, &Settings::setSpaceFeedback});
    feedback.set(Settings::SpaceFeedback::onScreen);
    EXPECT_EQ(settings().spaceFeedback(), Settings::SpaceFeedback::onScreen);
    // Choosing on-screen feedback must leave the notch space-number key false.
    EXPECT_FALSE(settings().defaults().boolForKey(SettingsKeys::notchSpaceNumber));
}

// Which panes ask for Accessibility when switched on without it: those whose
// feature needs it, and those with a right-hand leader shortcut.
TEST_F(SettingsModelTest, MasterSwitchPromptsAsTheFeatureNeeds)
{
    const QSet<SettingsPane> prompting{
        SettingsPane::snap,  SettingsPane::jump,  SettingsPane::clipboard, SettingsPane::snippets,
        SettingsPane::ocr,   SettingsPane::shelf, SettingsPane::focus,     SettingsPane::breaks,
        SettingsPane::swipe, SettingsPane::awake, SettingsPane::sweep,
    };
    // Each pane is tried with Accessibility trusted and untrusted, and with the switch turned on
    // and off: four runs per pane.
    for (const SettingsPane pane : SettingsPane::allCases()) {
        for (const bool granted : {true, false}) {
            for (const bool on : {true, false}) {
                SCOPED_TRACE(pane.rawValue().toStdString() + (granted ? " granted" : " missing") +
                             (on ? " on" : " off"));
                setTrusted(granted);
                const auto path = pane.enabledKeyPath();
                // Starts from the opposite value so that set(on) is a real change; panes without a
                // key path have nothing to preset.
                if (path)
                    path->set(settings(), !on);
                const int before = fake.permissionsImpl.accessibilityRequests;
                model->master(pane).set(on);
                const bool asked = fake.permissionsImpl.accessibilityRequests > before;
                // A prompt is expected only when all three hold: the switch goes on, trust is
                // missing, and the pane is in the prompting set.
                EXPECT_EQ(asked, on && !granted && prompting.contains(pane));
                // A pane with no enabled key path always reads false, whatever was written.
                EXPECT_EQ(model->master(pane).get(), path ? on : false);
            }
        }
    }
}

TEST_F(SettingsModelTest, PanesWithoutASwitchIgnoreWrites)
{
    for (const SettingsPane pane :
         {SettingsPane::tour, SettingsPane::general, SettingsPane::notch, SettingsPane::about}) {
        model->master(pane).set(true);
        EXPECT_FALSE(model->master(pane).get()) << pane.rawValue().toStdString();
    }
    fake.queue.drain();
    // The switchless writes touched no setting, so draining produces no redraw.
    EXPECT_EQ(changes, 0) << "nothing was written";
}

} // namespace
} // namespace quillon
