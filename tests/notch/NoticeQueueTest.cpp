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
                    [this](const QString& text, double seconds) {
                        atNotch << QStringLiteral("%1 for %2 s").arg(text).arg(seconds);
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

} // namespace
} // namespace quillon
