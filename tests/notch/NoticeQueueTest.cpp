#include "notch/NoticeQueue.h"

#include "fakes/FakePlatform.h"
#include "notch/NotchStage.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// What the person sees of notices: the notch, the desktop's notifications,
// and whether a notification server answers.
struct NoticeRig {
    NoticeRig()
        : queue(NoticeQueue::Route{
                    [this] { return notchOn; },
                    [this] { return !stage.arbiter().takeovers.empty(); },
                    [this] { return slotBusy; },
                    [this](const QString& text, double seconds, std::function<void()> cutShort) {
                        if (!barsCanBeMade)
                            return false;
                        atNotch << QStringLiteral("%1 for %2 s").arg(text).arg(seconds);
                        cut = std::move(cutShort);
                        return true;
                    },
                    [this](const QString& text, std::function<void(bool)> taken) {
                        if (serverAnswers)
                            onDesktop << text;
                        if (taken)
                            fake.queue.post([taken, answers = serverAnswers] { taken(answers); });
                    },
                },
                6.0)
    {
        stage.onFreed = [this] { queue.notchFreed(); };
    }

    fakes::FakePlatform fake;
    NotchStage stage;
    bool notchOn = true;
    bool serverAnswers = true;
    bool slotBusy = false;
    bool barsCanBeMade = true;
    /// Cuts the notice at the notch short.
    std::function<void()> cut;
    QStringList atNotch;
    QStringList onDesktop;
    NoticeQueue queue;
};

TEST(NoticeQueue, EachNoticeReachesThePersonOnce)
{
    struct Case {
        const char* name;
        bool notchOn;
        bool shelfOpen;
        bool serverAnswers;
        QStringList atNotch;
        QStringList onDesktop;
        /// At the notch once the shelf has closed.
        QStringList afterClose;
    };
    const Case cases[] = {
        {"notch free", true, false, true, {"A for 6 s"}, {}, {}},
        {"notch off", false, false, true, {}, {"A"}, {}},
        {"shelf open", true, true, true, {}, {"A"}, {}},
        {"shelf open, no server", true, true, false, {}, {}, {"A for 6 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeRig rig;
        rig.notchOn = c.notchOn;
        rig.serverAnswers = c.serverAnswers;
        if (c.shelfOpen)
            rig.stage.claim(NotchTakeover::shelfExpanded);
        rig.stage.claim(NotchSource::shelfBridge);

        rig.queue.notice("A");
        rig.fake.queue.drain();
        EXPECT_EQ(rig.atNotch, c.atNotch);
        EXPECT_EQ(rig.onDesktop, c.onDesktop);

        rig.atNotch.clear();
        rig.stage.release(NotchTakeover::shelfExpanded);
        rig.fake.queue.drain();
        EXPECT_EQ(rig.atNotch, c.afterClose);
    }
}

// A second notice right behind the first waits for the first's full time
// instead of replacing it before anyone could read it.
TEST(NoticeQueue, TwoNoticesInARowEachGetTheirFullTime)
{
    NoticeRig rig;
    rig.queue.notice("A");
    rig.queue.notice("B");
    EXPECT_EQ(rig.atNotch, QStringList{"A for 6 s"});
    rig.fake.queue.advance(5.9);
    EXPECT_EQ(rig.atNotch, QStringList{"A for 6 s"});
    rig.fake.queue.advance(0.2);
    EXPECT_EQ(rig.atNotch, (QStringList{"A for 6 s", "B for 6 s"}));
    rig.fake.queue.advance(6.1);
    EXPECT_FALSE(rig.queue.showing());
    EXPECT_EQ(rig.fake.queue.pendingCount(), 0) << "no timer runs once the notch is quiet";

    // Without a server, two notices met by the open shelf both wait for it.
    rig.atNotch.clear();
    rig.serverAnswers = false;
    rig.stage.claim(NotchTakeover::shelfExpanded);
    rig.queue.notice("C");
    rig.queue.notice("D");
    rig.fake.queue.drain();
    EXPECT_TRUE(rig.atNotch.isEmpty());
    rig.stage.release(NotchTakeover::shelfExpanded);
    rig.fake.queue.advance(6.1);
    EXPECT_EQ(rig.atNotch, (QStringList{"C for 6 s", "D for 6 s"}));
}

// The chip slot taken (hints, a chord's chip): a notice waits, is not
// queued twice, and shows for its full time once the slot is free; one cut
// short goes back to the head of the line and shows again in full.
TEST(NoticeQueue, ANoticeWaitsForTheChipSlotAndACutOneShowsAgainInFull)
{
    NoticeRig rig;
    rig.slotBusy = true;
    EXPECT_TRUE(rig.queue.notice("A"));
    EXPECT_FALSE(rig.queue.notice("A")) << "waiting already";
    EXPECT_TRUE(rig.queue.notice("B"));
    rig.fake.queue.advance(10);
    EXPECT_TRUE(rig.atNotch.isEmpty());

    rig.slotBusy = false;
    rig.queue.notchFreed();
    EXPECT_EQ(rig.atNotch, QStringList{"A for 6 s"});
    EXPECT_FALSE(rig.queue.notice("A")) << "showing already";

    rig.fake.queue.advance(2);
    rig.slotBusy = true;
    rig.cut();
    rig.fake.queue.advance(10);
    EXPECT_EQ(rig.queue.waiting(), (std::deque<QString>{"A", "B"}));
    rig.slotBusy = false;
    rig.queue.notchFreed();
    rig.fake.queue.advance(5.9);
    EXPECT_EQ(rig.atNotch, (QStringList{"A for 6 s", "A for 6 s"}));
    rig.fake.queue.advance(0.2);
    EXPECT_EQ(rig.atNotch, (QStringList{"A for 6 s", "A for 6 s", "B for 6 s"}));
    rig.fake.queue.advance(6.1);
    EXPECT_TRUE(rig.queue.notice("A")) << "gone from the notch, it is told again";
    EXPECT_EQ(rig.atNotch.size(), 4);

    // Where no bar can be made, the desktop shows it.
    rig.fake.queue.advance(6.1);
    rig.barsCanBeMade = false;
    rig.queue.notice("C");
    EXPECT_EQ(rig.onDesktop, QStringList{"C"});
}

} // namespace
} // namespace quillon
