// Key taps, synthetic keys, key text and the secure-input probe against a
// real X server: a window of ours records the keys it really receives, while
// keys are typed through XTest as a person would press them.
#include "input/KeyTap.h"
#include "common/Desktop.h"
#include "common/KeyWindow.h"
#include "common/KeysListening.h"
#include "common/PassiveGrabs.h"
#include "common/RequestThreads.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "fakes/ForwardingPlatform.h"
#include "input/KeyCodes.h"
#include "input/LeaderWatcher.h"
#include "input/ModifierWatcher.h"
#include "input/SyntheticPaste.h"
#include "input/TransientKeyTap.h"
#include "linux/KeyCodeMap.h"
#include "linux/UPowerSources.h"
#include "linux/X11InputAccess.h"
#include "linux/X11KeyEvents.h"
#include "linux/X11KeyInterceptor.h"
#include "linux/X11KeySynth.h"
#include "linux/X11Pointer.h"
#include "linux/XInput.h"
#include "linux/XkbKeyCharacters.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace quillon;
using namespace quillon::platform::linux_;
using quillon::testing::KeyboardOptions;
using quillon::testing::KeyWindow;
using quillon::testing::Typist;
namespace F = quillon::platform::KeyFlags;

namespace {

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;
// Virtual key codes.
constexpr uint16_t vA = 0, vS = 1, vX = 7, vV = 9, vEscape = 53;

/// The fakes for everything but the keyboard facilities, which are the real ones.
class KeysPlatform final : public fakes::ForwardingPlatform {
public:
    KeysPlatform()
        : access([this] { return interceptor.holdsKeyboard(); })
    {
    }
    platform::KeyEvents& keyEvents() override { return keys; }
    platform::Pointer& pointer() override { return mouse; }
    platform::KeyInterceptor& keyInterceptor() override { return interceptor; }
    platform::KeySynth& keySynth() override { return synth; }
    platform::KeyCharacters& keyCharacters() override { return characters; }
    platform::InputAccess& inputAccess() override { return access; }

    X11Pointer mouse;
    X11KeyInterceptor interceptor;
    // As in the product: the key listeners hear the interceptor's thread.
    X11KeyEvents keys{interceptor};
    X11KeySynth synth;
    XkbKeyCharacters characters;
    X11InputAccess access;
};

struct Keys : ::testing::Test {
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        ASSERT_TRUE(window.waitReady());
    }
    KeysPlatform platform;
    Typist typist;
    KeyWindow window;
    /// What another client finds grabbed. Asked only once the key thread
    /// has sent what the test waits for (`settled`, or a key the window got
    /// after the thread answered it): a grab of ours sent while the question
    /// stands would find the other's sets taken, and leave them out.
    quillon::testing::PassiveGrabs grabs;
    /// Waits until the key thread has carried out every arm and disarm so
    /// far and the server has acted on all it sent: a tap is in effect only
    /// then. The interceptor's own wait for a release does it: it ends with
    /// the reply to a request the key thread sends after all that.
    [[nodiscard]] bool settled()
    {
        auto done = std::make_shared<bool>(false);
        platform.interceptor.afterRelease([done] { *done = true; });
        return quillon::testing::waitFor([&] { return *done; });
    }
    /// How many modifier sets of these keys another client holds.
    int heldSets(std::initializer_list<uint8_t> keys)
    {
        int held = 0;
        for (const uint8_t key : keys)
            held += grabs.heldSets(key);
        return held;
    }
    /// Holds the modifier keys, taps the key and lets go in reverse order.
    void chord(const std::vector<uint8_t>& held, uint8_t key)
    {
        for (const uint8_t k : held)
            typist.key(k, true);
        typist.tap(key);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            typist.key(*it, false);
    }
    /// Whether secure input is on while another client (the typist's
    /// connection) holds the keyboard, as a password prompt does.
    bool secureInputWhileAnotherClientGrabs()
    {
        xcb_connection_t* other = typist.x().get();
        XcbReply<xcb_grab_keyboard_reply_t> grab(
            xcb_grab_keyboard_reply(other,
                                    xcb_grab_keyboard(other, 0, typist.x().root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS) {
            ADD_FAILURE() << "the typist could not take the keyboard";
            return false;
        }
        const bool secure = platform.access.secureInputActive();
        xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
        xcb_flush(other);
        return secure;
    }
    /// Arms a tap that takes every press of A and holds A down until the
    /// tap has heard it, swallowed by the key thread: the tap's token.
    std::optional<int> holdSwallowedA()
    {
        platform::KeyGrab keys{{vA}};
        keys.takesEveryPress = true;
        auto heard = std::make_shared<int>(0);
        const auto tap = platform.interceptor.arm(keys, [heard](const platform::KeyEvent& e) {
            *heard += e.type == platform::KeyEvent::Type::keyDown;
            return true;
        });
        if (!tap || !settled())
            return std::nullopt;
        typist.key(xA, true);
        if (!quillon::testing::waitFor([&] { return *heard == 1; }))
            return std::nullopt;
        return tap;
    }
    /// The times the log told that the main thread did not answer a key.
    int stalls() const
    {
        int n = 0;
        for (const auto& line : platform.fake.log.lines)
            n += line.message.contains("did not answer a key within");
        return n;
    }
};

/// A leader tap fed by the shared modifier watcher, as the leader watcher
/// wires it; its consumer takes J and nothing else. `ready` once the key
/// thread holds the leader keys.
struct LeaderRig {
    LeaderRig()
    {
        tap.onKey = [this](Leader leader, QChar ch) {
            taken.emplace_back(leader, ch);
            return ch == 'j';
        };
        EXPECT_TRUE(tap.start());
        // The leaders' own presses are taken over too, as the leader watcher
        // asks: the key thread arms the letters before it lets a leader's
        // press go, so a letter typed right behind it is never the window's.
        tap.setLeaderKeys({Leader::command, Leader::option});
        watcher.add(this, [this](platform::EventFlags flags) { tap.handleFlags(flags); });
    }
    ~LeaderRig() { watcher.remove(this); }
    /// The key thread holds the leader keys: right Ctrl is grabbed.
    static bool ready(Keys& t) { return t.settled() && t.grabs.holds(xRightCtrl); }
    ModifierWatcher watcher;
    KeyTap tap;
    std::vector<std::pair<Leader, QChar>> taken;
};

// Holds a leader key, waits until its grabs are armed, types J (taken) and K
// (declined by the consumer), and lets go.
void typeUnderLeader(Keys& t, LeaderRig& rig, uint8_t leaderKey)
{
    ASSERT_TRUE(LeaderRig::ready(t));
    t.typist.key(leaderKey, true);
    // Its letters are grabbed before its press goes on to the window.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return t.window.count("press", leaderKey) == 1; }));
    ASSERT_GT(t.grabs.heldSets(xJ), 0);
    t.typist.tap(xJ);
    t.typist.tap(xK);
    t.typist.key(leaderKey, false);
    // The letters' grabs go a moment after the leader (they linger for the
    // next chord of a burst); the leader keys stay grabbed.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !rig.tap.isEnabled(); }));
    ASSERT_TRUE(t.settled());
    EXPECT_TRUE(quillon::testing::waitFor([&] { return t.heldSets({xJ, xK}) == 0; }))
        << "sets of J and K still grabbed: " << t.heldSets({xJ, xK});
    EXPECT_TRUE(LeaderRig::ready(t));
}

TEST_F(Keys, LeaderSwallowsTheLetterItsConsumerTakesAndPassesTheRest)
{
    LeaderRig rig;
    typeUnderLeader(*this, rig, xRightCtrl);
    // J alone is ordinary typing again.
    typist.tap(xJ);
    ASSERT_TRUE(window.waitReleased(xJ));

    using P = std::pair<Leader, QChar>;
    EXPECT_EQ(rig.taken, (std::vector<P>{P(Leader::command, 'j'), P(Leader::command, 'k')}));
    // J under the leader never reached the window, neither its press nor its
    // release; nor did K, which the consumer declined: a letter the leader
    // takes is never passed on as Ctrl+letter. The leader key passes.
    const auto j = window.of(xJ);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].kind, "press");
    EXPECT_EQ(j[0].state & XCB_MOD_MASK_CONTROL, 0);
    EXPECT_TRUE(window.of(xK).empty());
    EXPECT_EQ(window.count("press", xRightCtrl), 1);
}

TEST_F(Keys, RightAltLeadsAlsoAsALevelThreeShift)
{
    KeyboardOptions altGr("lv3:ralt_switch");
    LeaderRig rig;
    typeUnderLeader(*this, rig, xRightAlt);
    typist.tap(xJ);
    ASSERT_TRUE(window.waitReleased(xJ));

    ASSERT_FALSE(rig.taken.empty());
    EXPECT_EQ(rig.taken.front(), std::make_pair(Leader::option, QChar('j')));
    EXPECT_EQ(window.count("press", xJ), 1);
    EXPECT_EQ(window.count("press", xK), 0) << "the declined K is the leader's all the same";
}

TEST_F(Keys, SwallowedLetterHeldPastTheLeaderKeepsTheTapUntilItComesUp)
{
    LeaderRig rig;
    ASSERT_TRUE(LeaderRig::ready(*this));
    typist.key(xRightCtrl, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return window.count("press", xRightCtrl) == 1; }));
    ASSERT_GT(grabs.heldSets(xJ), 0);
    typist.key(xJ, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !rig.taken.empty(); }));
    typist.key(xRightCtrl, false);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return window.count("release", xRightCtrl) == 1; }));
    EXPECT_TRUE(rig.tap.isEnabled());
    typist.key(xJ, false);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !rig.tap.isEnabled(); }));
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xJ), 0);
    EXPECT_EQ(rig.taken.size(), 1u);
}

// A tap that ignores modifiers takes its keys with any held, but a chord
// another program holds stays that program's; disarming it leaves an older
// tap's grab of the same key in place.
TEST_F(Keys, EveryModifierTapTakesAnyChordButThoseAnotherProgramHolds)
{
    constexpr uint8_t xLeftAlt = 64;
    Typist other;
    const uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    xcb_grab_key(other.x().get(), 0, other.x().root(), ctrlAlt, xA, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(other.x().get());
    std::free(xcb_get_input_focus_reply(other.x().get(), xcb_get_input_focus(other.x().get()), nullptr));

    TransientKeyTap older(true, false, 0, platform::KeyGrab{{vS}});
    std::vector<int> olderSaw;
    older.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        olderSaw.push_back(e.code);
        return true;
    };
    older.arm();
    TransientKeyTap any(true, false, 0, platform::KeyGrab{{vA, vS}, platform::KeyGrab::everyModifier()});
    std::vector<std::pair<int, platform::EventFlags>> anySaw;
    any.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        anySaw.emplace_back(e.code, e.flags & (F::shift | F::command | F::option));
        return true;
    };
    any.arm();
    ASSERT_TRUE(any.isArmed());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(quillon::testing::waitFor(
        [&] { return platform.interceptor.isRefused(vA, F::command | F::option); }));
    EXPECT_FALSE(platform.interceptor.isRefused(vA, F::command | F::shift));
    EXPECT_FALSE(platform.interceptor.isRefused(vS, F::command | F::option));

    chord({}, xA);
    chord({xLeftShift}, xA);
    chord({xLeftCtrl, xLeftShift, xLeftAlt}, xA);
    chord({xLeftCtrl, xLeftAlt}, xA); // the other program's
    chord({xLeftCtrl, xLeftAlt}, xS);
    typist.tap(xB);
    ASSERT_TRUE(window.waitReleased(xB));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return anySaw.size() >= 4; }));
    using P = std::pair<int, platform::EventFlags>;
    EXPECT_EQ(anySaw, (std::vector<P>{P(vA, 0), P(vA, F::shift), P(vA, F::command | F::shift | F::option),
                                      P(vS, F::command | F::option)}));
    EXPECT_EQ(window.count("press", xA), 0);
    EXPECT_EQ(window.count("press", xS), 0);
    EXPECT_TRUE(olderSaw.empty());

    any.disarm();
    ASSERT_TRUE(settled());
    typist.tap(xS);
    typist.tap(xB);
    ASSERT_TRUE(window.waitReleased(xB, 2));
    EXPECT_TRUE(quillon::testing::waitFor([&] { return olderSaw.size() == 1; }));
    EXPECT_EQ(window.count("press", xS), 0);
    older.disarm();
    ASSERT_TRUE(settled());
    EXPECT_EQ(heldSets({xA, xS}), 0);
    xcb_ungrab_key(other.x().get(), xA, other.x().root(), ctrlAlt);
    xcb_flush(other.x().get());
}

// A window manager holds its shortcuts by XInput grabs (mutter: Alt+Esc,
// Super+1, Super+Down): a tap that ignores modifiers still takes Esc, 1 and
// Down with every other set, and only the other program's sets stay its own.
// Shift+Esc stands in for Alt+Esc, which openbox binds itself by a core grab
// that may win the press from the other program's.
TEST_F(Keys, EveryModifierTapTakesItsKeysBesideAnotherProgramsXInputGrabs)
{
    constexpr uint16_t v1 = 18, vDown = 125;
    QProcess other;
    QStringList lines;
    QObject::connect(&other, &QProcess::readyReadStandardOutput, [&] {
        while (other.canReadLine())
            lines << QString::fromUtf8(other.readLine()).trimmed();
    });
    other.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-xigrab"),
                {QStringLiteral("%1,%2").arg(xEscape).arg(XCB_MOD_MASK_SHIFT),
                 QStringLiteral("%1,%2").arg(x1).arg(XCB_MOD_MASK_4),
                 QStringLiteral("%1,%2").arg(xDown).arg(XCB_MOD_MASK_4)});
    ASSERT_TRUE(quillon::testing::waitFor([&] { return lines.contains(QStringLiteral("ready 0")); }))
        << lines.join('\n').toStdString();

    TransientKeyTap tap(true, false, 0, platform::KeyGrab{{vEscape, v1, vDown}, platform::KeyGrab::everyModifier()});
    std::vector<std::pair<int, platform::EventFlags>> saw;
    tap.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        saw.emplace_back(e.code, e.flags & (F::shift | F::command | F::option | F::control));
        return true;
    };
    tap.arm();
    ASSERT_TRUE(tap.isArmed());
    ASSERT_TRUE(settled());
    // The replies that name the other program's sets are read as they come.
    EXPECT_TRUE(quillon::testing::waitFor([&] {
        return platform.interceptor.isRefused(vEscape, F::shift) &&
               platform.interceptor.isRefused(v1, F::control) &&
               platform.interceptor.isRefused(vDown, F::control);
    }));
    EXPECT_GT(heldSets({xEscape, x1, xDown}), 3 * 40)
        << "the keys grabbed set by set, beside the other's sets";
    EXPECT_FALSE(platform.interceptor.isRefused(vEscape, 0));
    EXPECT_FALSE(platform.interceptor.isRefused(vEscape, F::command));
    EXPECT_FALSE(platform.interceptor.isRefused(vDown, F::option));

    chord({}, xEscape);
    chord({}, x1);
    chord({}, xDown);
    chord({xLeftCtrl}, xEscape);
    chord({xLeftCtrl}, xDown);
    chord({xLeftShift}, x1);
    chord({xLeftShift}, xEscape);  // the other program's
    chord({xSuper}, xDown);  // the other program's
    typist.tap(xB);
    ASSERT_TRUE(window.waitReleased(xB));
    using P = std::pair<int, platform::EventFlags>;
    ASSERT_TRUE(quillon::testing::waitFor([&] { return saw.size() >= 6; }));
    EXPECT_EQ(saw, (std::vector<P>{P(vEscape, 0), P(v1, 0), P(vDown, 0), P(vEscape, F::command),
                                   P(vDown, F::command), P(v1, F::shift)}));
    EXPECT_TRUE(quillon::testing::waitFor([&] {
        return lines.contains(QStringLiteral("press %1 %2").arg(xEscape).arg(XCB_MOD_MASK_SHIFT)) &&
               lines.contains(QStringLiteral("press %1 %2").arg(xDown).arg(XCB_MOD_MASK_4));
    })) << lines.join('\n').toStdString();
    EXPECT_EQ(window.count("press", xEscape), 0);
    EXPECT_EQ(window.count("press", x1), 0);
    EXPECT_EQ(window.count("press", xDown), 0);

    tap.disarm();
    ASSERT_TRUE(settled());
    EXPECT_EQ(heldSets({xEscape, x1, xDown}), 3 * 4) << "only the other program's sets, with their locks";
    other.closeWriteChannel();
    other.waitForFinished();
}

TEST_F(Keys, TransientTapsSwallowOrPassAndTheNewestDecidesFirst)
{
    platform::KeyGrab keys{{vA, vEscape}};
    TransientKeyTap older(true, true, 0, keys);
    std::vector<int> olderSaw;
    older.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        olderSaw.push_back(e.isKeyUp ? -e.code - 1 : e.code);
        return e.code == vA;
    };
    TransientKeyTap newer(true, false, 0, keys);
    std::vector<int> newerSaw;
    newer.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        newerSaw.push_back(e.code);
        return e.code == vEscape;
    };

    // One tap: it passes Escape and swallows A.
    older.arm();
    ASSERT_TRUE(older.isArmed());
    ASSERT_TRUE(settled());
    typist.tap(xEscape);
    typist.tap(xA);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xEscape), 1);
    EXPECT_EQ(window.count("press", xA), 0);
    EXPECT_EQ(window.count("release", xA), 0);
    // With key-ups watched it hears the releases too (told after the fact,
    // so perhaps after the window's later keys).
    quillon::testing::waitFor([&] { return olderSaw.size() >= 4; });
    EXPECT_EQ(olderSaw, (std::vector<int>{vEscape, -vEscape - 1, vA, -vA - 1}));

    // Two taps: the newer swallows Escape; A, which it passes, goes on to the
    // older, which swallows it.
    olderSaw.clear();
    newer.arm();
    ASSERT_TRUE(settled());
    typist.tap(xEscape);
    typist.tap(xA);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, 2));
    EXPECT_EQ(window.count("press", xEscape), 1);
    EXPECT_EQ(window.count("press", xA), 0);
    EXPECT_EQ(newerSaw, (std::vector<int>{vEscape, vA}));
    quillon::testing::waitFor([&] { return olderSaw.size() >= 3; });
    EXPECT_EQ(olderSaw, (std::vector<int>{-vEscape - 1, vA, -vA - 1}));

    // The newer one goes: the keys both held stay grabbed for the older one.
    newer.disarm();
    ASSERT_TRUE(settled());
    typist.tap(xA);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, 3));
    EXPECT_EQ(window.count("press", xA), 0);
    older.disarm();
    ASSERT_TRUE(settled());
    typist.tap(xA);
    ASSERT_TRUE(window.waitReleased(xA));
    EXPECT_EQ(heldSets({xA, xEscape}), 0);
}

// A tap that arms checks, with a core grab of its own given up at once,
// whether another program holds its keys. A key typed meanwhile must still
// reach the tap or the focused window, never neither: here J is typed without
// a pause, from another thread, while a tap on J arms and disarms again and
// again.
// The key thread alone talks to the server on its connection: whatever the
// main thread asks of the interceptor (taps armed and disarmed, chords
// published, refusals read, a release to wait for, a press to answer) it
// publishes and the key thread sends.
TEST_F(Keys, TheMainThreadMakesNoRequestOnTheKeyConnection)
{
    int answered = 0, released = 0;
    const auto take = [&](const platform::KeyEvent& e) {
        answered += e.type == platform::KeyEvent::Type::keyDown;
        return true;
    };
    platform::Chords chords{{{F::rightCommand, KeyTap::grabFor(Leader::command)}},
                            KeyTap::leaderKeyGrabs(Leader::command)};
    // Once the key thread runs: the main thread opened its connection.
    ASSERT_TRUE(platform.interceptor.isAvailable());
    ASSERT_TRUE(settled());
    quillon::testing::requestThreads::reset();
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        const auto some = platform.interceptor.arm({{vA, vS}}, take);
        const auto any = platform.interceptor.arm({{vX}, platform::KeyGrab::everyModifier()}, take);
        ASSERT_TRUE(some && any);
        platform.interceptor.setChords(chords, [](const platform::KeyEvent&) { return false; });
        platform.interceptor.setClosingKeys(*any, {vX});
        EXPECT_FALSE(platform.interceptor.isRefused(vA, 0));
        ASSERT_TRUE(settled());
        typist.tap(xA);
        ASSERT_TRUE(quillon::testing::waitFor([&] { return answered == round + 1; }));
        platform.interceptor.disarm(*some);
        platform.interceptor.disarm(*any);
        platform.interceptor.setChords({}, nullptr);
        platform.interceptor.afterRelease([&] { ++released; });
    }
    ASSERT_TRUE(quillon::testing::waitFor([&] { return released == rounds; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(heldSets({xA, xS, xX, xRightCtrl, xJ}), 0);
    EXPECT_EQ(window.count("press", xA), 0);
    EXPECT_EQ(quillon::testing::requestThreads::sharedConnections(), 0)
        << "a connection took requests from two threads";
}

TEST_F(Keys, AKeyTypedWhileATapArmsReachesTheTapOrTheWindow)
{
    std::atomic<bool> typing{true};
    std::atomic<int> typed{0};
    Typist other;
    std::thread typer([&] {
        xcb_connection_t* c = other.x().get();
        while (typing) {
            other.tap(xJ);
            ++typed;
            // One stroke at a time: the server has taken it before the next.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        }
    });
    int taken = 0;
    for (int round = 0; round < 100; ++round) {
        TransientKeyTap tap(true, false, 0, platform::KeyGrab{{KeyCodes::keyCode('j').value()}});
        tap.onKey = [&](const TransientKeyTap::KeyEvent&) {
            ++taken;
            return true;
        };
        tap.arm();
        EXPECT_TRUE(tap.isArmed());
        // Armed for real (probes and all) while J is typed.
        EXPECT_TRUE(settled());
        // The taps' answers are given here, on the main thread.
        QCoreApplication::processEvents();
    }
    typing = false;
    typer.join();
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xJ) + taken, typed.load())
        << window.count("press", xJ) << " reached the window, " << taken << " the taps";
}

TEST_F(Keys, PostedPasteReachesTheWindowAsOurOwnAndOtherTypingDoesNot)
{
    // A consuming tap on Ctrl+V and Ctrl+X, and a listening one: both would
    // take any key that is not ours.
    TransientKeyTap consuming(true, true, 0, platform::KeyGrab{{vV, vX}, {F::command}});
    std::vector<int> consumed;
    consuming.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        consumed.push_back(e.isKeyUp ? -e.code - 1 : e.code);
        return true;
    };
    TransientKeyTap listening(false, true);
    std::vector<int> heard;
    listening.onKey = [&](const TransientKeyTap::KeyEvent& e) {
        if (e.code == vV || e.code == vX)
            heard.push_back(e.isKeyUp ? -e.code - 1 : e.code);
        return true;
    };
    consuming.arm();
    listening.arm();
    ASSERT_TRUE(settled());

    // Our Ctrl+V and, at the same moment, Ctrl+X typed by another XTest
    // client. That one holds the right Ctrl: the XTest device is one keyboard,
    // and the left Ctrl our paste lets go of would let go of its Ctrl too.
    // The keyboard waits for this thread's answers while the taps hold
    // their keys: xdotool runs beside it, never blocking it.
    ASSERT_TRUE(SyntheticPaste::paste());
    QProcess xdotool;
    xdotool.start("xdotool", {"key", "Control_R+x"});
    ASSERT_TRUE(window.waitReleased(xV));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return heard.size() >= 2 && consumed.size() >= 2; }))
        << "heard " << ::testing::PrintToString(heard) << " consumed " << ::testing::PrintToString(consumed)
        << " window " << window.count("press", xX) << " X presses";
    ASSERT_TRUE(quillon::testing::waitFor([&] { return xdotool.state() == QProcess::NotRunning; }));
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));

    // One press and one release of V, with Ctrl held for both, and Ctrl let go after.
    const auto v = window.of(xV);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].kind, "press");
    EXPECT_EQ(v[0].state & 0xff, XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(v[1].kind, "release");
    EXPECT_EQ(v[1].state & 0xff, XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(window.count("press", xLeftCtrl), 2);
    EXPECT_EQ(window.count("release", xLeftCtrl), 2);
    EXPECT_FALSE(typist.isDown(xLeftCtrl));
    // The other client's key is nobody's own: the taps had it, the window not.
    EXPECT_EQ(window.count("press", xX), 0);
    EXPECT_EQ(consumed, (std::vector<int>{vX, -vX - 1}));
    EXPECT_EQ(heard, (std::vector<int>{vX, -vX - 1}));
}

TEST_F(Keys, PasteLetsGoOfAHeldShiftAndGivesItBackOnlyWhileHeld)
{
    // A keyboard the server takes for hardware, so the held Shift is a person's.
    auto xi = XInput::open([](const xcb_generic_event_t*) {});
    ASSERT_TRUE(xi);
    const auto keyboards = xi->physicalKeyboards();
    if (keyboards.empty())
        GTEST_SKIP() << "the X server has no keyboard device besides XTest";
    const uint16_t keyboard = keyboards.front();

    typist.physicalKey(keyboard, xLeftShift, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return window.count("press", xLeftShift) == 1; }));
    ASSERT_TRUE(SyntheticPaste::paste());
    ASSERT_TRUE(window.waitReleased(xV));
    const auto v = window.of(xV);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].state & 0xff, XCB_MOD_MASK_CONTROL);
    // Still held by the person: Shift is down again, and typing is shifted.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return window.count("press", xLeftShift) == 2; }));
    EXPECT_TRUE(typist.isDown(xLeftShift));
    typist.tap(xF);
    ASSERT_TRUE(window.waitReleased(xF));
    EXPECT_NE(window.of(xF)[0].state & XCB_MOD_MASK_SHIFT, 0);

    // Let go: Shift is up, and no device keeps it down — a synthetic Shift
    // press and release (such as xdotool's) still work.
    typist.physicalKey(keyboard, xLeftShift, false);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !platform.synth.isRestoring(); }));
    EXPECT_FALSE(typist.isDown(xLeftShift));
    typist.key(xLeftShift, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return typist.isDown(xLeftShift); }));
    typist.key(xLeftShift, false);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !typist.isDown(xLeftShift); }));
}

// Ctrl let go by another XTest client right before our paste, which then
// presses a Ctrl of its own: often all in one millisecond. The release is
// the other client's in every stream of key events, and for every listener.
TEST_F(Keys, ACtrlLetGoJustBeforeOurPasteStaysSomebodyElsesInEveryStream)
{
    const auto ctrl = KeyCodeMap::virtualKey(xLeftCtrl);
    ASSERT_TRUE(ctrl);
    X11KeyEvents second;
    // Per stream: (Ctrl down, ours) as its two listeners answer them.
    std::vector<std::pair<bool, bool>> heard[2];
    std::vector<int> tokens[2];
    platform::KeyEvents* streams[2] = {&platform.keys, &second};
    for (int s = 0; s < 2; ++s) {
        for (int listener = 0; listener < 2; ++listener) {
            const auto token = streams[s]->addListener([&, s, listener](const platform::KeyEvent& e) {
                if (e.type != platform::KeyEvent::Type::flagsChanged || e.keyCode != *ctrl)
                    return;
                const bool own = platform.synth.isOwn(e);
                if (listener == 0)
                    heard[s].emplace_back((e.flags & F::command) != 0, own);
                else
                    EXPECT_EQ(own, heard[s].back().second) << "the second listener of stream " << s;
            });
            ASSERT_TRUE(token);
            tokens[s].push_back(*token);
        }
    }
    ASSERT_TRUE(quillon::testing::waitListening(platform.keys));
    ASSERT_TRUE(quillon::testing::waitListening(second));
    const auto heardBoth = [&](size_t count) {
        return quillon::testing::waitFor(
            [&] { return heard[0].size() >= count && heard[1].size() >= count; });
    };
    typist.key(xLeftCtrl, true);
    ASSERT_TRUE(heardBoth(1));
    // Let go, and paste before this thread reads the release: the server has
    // it (this connection's next request is answered after it), the streams
    // not yet.
    typist.key(xLeftCtrl, false);
    ASSERT_FALSE(typist.isDown(xLeftCtrl));
    ASSERT_TRUE(SyntheticPaste::paste());
    ASSERT_TRUE(window.waitReleased(xV));
    ASSERT_TRUE(heardBoth(4));
    const std::vector<std::pair<bool, bool>> expected = {
        {true, false}, {false, false}, {true, true}, {false, true}};
    EXPECT_EQ(heard[0], expected);
    EXPECT_EQ(heard[1], expected);
    for (int s = 0; s < 2; ++s)
        for (const int token : tokens[s])
            streams[s]->removeListener(token);
}

TEST_F(Keys, SecureInputIsAnotherClientsKeyboardGrabAndTheProbeDisturbsNothing)
{
    // Without a grab: keys typed around every probe all arrive, in order, and
    // the window never loses the focus.
    const uint8_t letters[] = {xA, xS, xJ, xK, xF};
    for (int round = 0; round < 4; ++round) {
        for (const uint8_t letter : letters) {
            typist.key(letter, true);
            EXPECT_FALSE(platform.access.secureInputActive());
            typist.key(letter, false);
        }
    }
    typist.tap(xEscape);
    ASSERT_TRUE(window.waitReleased(xEscape));
    std::vector<int> pressed;
    for (const auto& e : window.events) {
        if (e.kind == "press")
            pressed.push_back(e.code);
    }
    std::vector<int> expected;
    for (int round = 0; round < 4; ++round)
        expected.insert(expected.end(), std::begin(letters), std::end(letters));
    expected.push_back(xEscape);
    EXPECT_EQ(pressed, expected);
    EXPECT_FALSE(window.lostFocus());

    // Another client holds the keyboard, as a password prompt does.
    EXPECT_TRUE(secureInputWhileAnotherClientGrabs());
    EXPECT_TRUE(quillon::testing::waitFor([&] { return !platform.access.secureInputActive(); }));
}

TEST_F(Keys, KeyTextFollowsTheLayoutAndTheModifiers)
{
    struct Row {
        uint16_t key;
        platform::EventFlags flags;
        QString text;
    };
    const Row rows[] = {
        {vA, 0, "a"},
        {vA, F::shift | F::leftShift, "A"},
        {vV, F::command | F::leftCommand, "v"},
        {18, F::shift | F::rightShift, "!"},
        {122, 0, ""}, // F1 types nothing
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform.characters.characters(row.key, row.flags), row.text) << row.key;

    // A layout change is picked up.
    quillon::testing::run("setxkbmap", {"de"});
    EXPECT_EQ(platform.characters.characters(16, 0), "z"); // the Y key types z on a German layout
    quillon::testing::run("setxkbmap", {"us"});
    EXPECT_EQ(platform.characters.characters(16, 0), "y");
}

/// The leader watcher as the application runs it, with one consumer whose
/// declared keys a test sets, and the auto-repeat fast enough to happen
/// within a test.
struct LeaderKeys : Keys {
    LeaderKeys() { quillon::testing::run("xset", {"r", "rate", "200", "30"}); }
    ~LeaderKeys() override
    {
        watcher.remove(this);
        quillon::testing::run("xset", {"r", "rate"});
    }
    void serve(std::vector<uint16_t> keys, std::set<Leader> leaders = {Leader::command})
    {
        declared = std::move(keys);
        watcher.add(
            this, leaders, [this](Leader) { return declared; },
            [this](Leader leader, QChar ch) {
                taken.emplace_back(leader, ch);
                return true;
            },
            nullptr);
        // The key thread takes the leaders over on its own time: a leader
        // pressed before it holds them is ordinary typing.
        if (!declared.empty()) {
            EXPECT_TRUE(settled());
            EXPECT_GT(heldSets({xRightCtrl, xRightAlt}), 0);
        }
    }
    /// What the window received and the log said, for a failure message.
    std::string seen() const
    {
        QStringList lines;
        for (const auto& e : window.events)
            lines << QStringLiteral("%1 %2 %3").arg(e.kind).arg(e.code).arg(e.state);
        for (const auto& line : platform.fake.log.lines)
            lines << line.message;
        return lines.join('\n').toStdString();
    }
    ModifierWatcher modifiers;
    LeaderWatcher watcher{modifiers};
    std::vector<uint16_t> declared;
    std::vector<std::pair<Leader, QChar>> taken;
};

TEST_F(LeaderKeys, KeysNobodyServesReachTheWindowWithoutAGrabOrFocusChange)
{
    // The consumer serves both leaders but takes nothing just now (as the
    // chords do with nothing live under them).
    serve({}, {Leader::command, Leader::option});
    for (const uint8_t leader : {xRightAlt, xRightCtrl}) {
        typist.key(leader, true);
        typist.tap(leader == xRightAlt ? xE : xC);
        typist.key(leader, false);
    }
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xE), 1);
    EXPECT_EQ(window.count("press", xC), 1);
    EXPECT_FALSE(window.lostFocus());
    EXPECT_TRUE(taken.empty());
    ASSERT_TRUE(settled());
    EXPECT_EQ(heldSets({xRightCtrl, xRightAlt, xE, xC}), 0);

    // Now it takes J under right Ctrl: J is grabbed, C still is not. Right
    // Ctrl's own grab and J's each cost the window one focus change; C none.
    declared = {KeyCodes::keyCode('j').value()};
    watcher.refreshKeys();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(grabs.holds(xRightCtrl));
    typist.key(xRightCtrl, true);
    typist.tap(xJ);
    typist.tap(xC);
    typist.key(xRightCtrl, false);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, 2));
    EXPECT_EQ(window.count("press", xJ), 0);
    EXPECT_EQ(window.count("release", xJ), 0);
    EXPECT_EQ(window.count("press", xC), 2);
    EXPECT_EQ(window.grabFocusOuts(), 2);
    // The consumer hears a letter taken at once when the main thread comes to it.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !taken.empty(); })) << seen();
    EXPECT_EQ(taken, (std::vector<std::pair<Leader, QChar>>{{Leader::command, 'j'}}));
}

TEST_F(LeaderKeys, AChordTypedRightBehindTheLeaderIsTaken)
{
    serve({KeyCodes::keyCode('b').value()});
    ASSERT_TRUE(settled());
    ASSERT_TRUE(grabs.holds(xRightCtrl)) << "right Ctrl is grabbed as soon as it leads to keys";
    // No wait at all between the leader and the letter.
    typist.key(xRightCtrl, true);
    typist.tap(xB);
    typist.key(xRightCtrl, false);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !taken.empty(); })) << seen();
    EXPECT_EQ(taken, (std::vector<std::pair<Leader, QChar>>{{Leader::command, 'b'}})) << seen();
    EXPECT_EQ(window.count("press", xB), 0);
    EXPECT_EQ(window.count("release", xB), 0);
}

TEST_F(LeaderKeys, ALetterHeldPastTheLeaderNeverRepeatsIntoTheWindow)
{
    serve({KeyCodes::keyCode('b').value()});
    // The key thread takes right Ctrl over once it has the published keys.
    ASSERT_TRUE(settled());
    ASSERT_TRUE(grabs.holds(xRightCtrl));
    typist.key(xRightCtrl, true);
    typist.key(xB, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !taken.empty(); }));
    typist.key(xRightCtrl, false);
    // Auto-repeat at 30 a second, past the leader's release.
    quillon::testing::nothingHappensFor(600, "the held letter repeating into the window");
    typist.key(xB, false);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xB), 0);
    EXPECT_EQ(window.count("release", xB), 0) << "its release is swallowed with it";
    EXPECT_EQ(window.count("release", xRightCtrl), 1);
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(quillon::testing::waitFor([&] { return !platform.interceptor.holdsKeyboard(); }));
    EXPECT_FALSE(platform.access.secureInputActive());
}

TEST_F(LeaderKeys, ABusyMainThreadNeverHoldsTheKeyboard)
{
    // J is a chord's letter, taken whatever happens; K belongs to a tap whose
    // handler decides, so its press waits for the main thread.
    serve({KeyCodes::keyCode('j').value()});
    int kHeard = 0;
    const auto kTap = platform.interceptor.arm({{KeyCodes::keyCode('k').value()}, {F::rightCommand}},
                                               [&](const platform::KeyEvent& e) {
                                                   kHeard += e.type == platform::KeyEvent::Type::keyDown;
                                                   return true;
                                               });
    ASSERT_TRUE(kTap);
    ASSERT_TRUE(settled());
    typist.key(xRightCtrl, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return watcher.keyTap().isEnabled(); }));

    bool kPassed = false, returned = false;
    int jWhileBusy = -1;
    QTimer::singleShot(0, [&] {
        // Both are frozen behind this thread, which is busy.
        typist.tap(xJ);
        typist.tap(xK);
        kPassed = window.blockingWaitFor("release", xK, quillon::testing::patientMs);
        jWhileBusy = window.count("press", xJ) + window.count("release", xJ);
        returned = true;
    });
    ASSERT_TRUE(quillon::testing::waitFor([&] { return returned; }));
    EXPECT_TRUE(kPassed) << "the key waiting for an answer passed: " << seen();
    EXPECT_EQ(jWhileBusy, 0) << "the chord's letter was taken without the main thread";
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !taken.empty(); })) << seen();
    EXPECT_EQ(taken, (std::vector<std::pair<Leader, QChar>>{{Leader::command, 'j'}}))
        << "its consumer hears it once the main thread is back";
    // The stall is told after the press was handed over: once it is, the
    // late press has come and gone, and changed nothing.
    ASSERT_TRUE(quillon::testing::waitFor([&] { return stalls() > 0; })) << seen();
    EXPECT_EQ(kHeard, 0) << "the tap never had the K that passed";
    EXPECT_EQ(stalls(), 1);

    // Back to normal: K is taken again.
    typist.tap(xK);
    typist.key(xRightCtrl, false);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(kHeard, 1);
    EXPECT_EQ(window.count("press", xK), 1);
    EXPECT_EQ(window.count("press", xJ), 0);
    EXPECT_EQ(window.count("release", xJ), 0);
    platform.interceptor.disarm(*kTap);
}

// A tap that takes every press is over once it has taken one of its closing
// keys (the Esc that dismisses a menu, the Return that picks): a key of the
// tap typed right behind it passes to the window at once, on the key thread,
// whatever the handler would still make of it (a flow that swallows until
// the main thread has disarmed it) and whether the main thread is busy or
// not. Before the closing key the same key is the tap's, busy or not.
TEST_F(Keys, AKeyTypedRightBehindAClosingKeyReachesTheWindow)
{
    const uint16_t v1 = KeyCodes::keyCode('1').value();
    const uint16_t vReturn = KeyCode::returnKey;
    platform::KeyGrab keys{{vEscape, vReturn, v1}};
    keys.takesEveryPress = true;
    keys.closingKeys = {vEscape, vReturn};
    struct Closing {
        uint16_t key;
        uint8_t xKey;
    };
    for (const Closing closing : {Closing{vEscape, xEscape}, Closing{vReturn, xReturn}}) {
        for (const bool busy : {true, false}) {
            SCOPED_TRACE(std::string(busy ? "main thread busy, " : "main thread free, ") +
                         (closing.key == vEscape ? "Esc" : "Return"));
            std::vector<int> heard;
            const auto tap = platform.interceptor.arm(keys, [&](const platform::KeyEvent& e) {
                if (e.type == platform::KeyEvent::Type::keyDown)
                    heard.push_back(e.keyCode);
                return true;
            });
            ASSERT_TRUE(tap);
            ASSERT_TRUE(settled());
            const int ones = window.count("press", x1);
            const int closings = window.count("press", closing.xKey);
            const int stallsBefore = stalls();
            const auto type = [&] {
                typist.tap(x1);
                typist.tap(closing.xKey);
                typist.tap(x1);
            };
            if (busy) {
                bool passed = false, returned = false;
                QTimer::singleShot(0, [&] {
                    type();
                    passed = window.blockingWaitFor("release", x1, quillon::testing::patientMs, ones + 1);
                    returned = true;
                });
                ASSERT_TRUE(quillon::testing::waitFor([&] { return returned; }));
                EXPECT_TRUE(passed) << "the key behind the closing key never reached the window";
            } else {
                type();
                ASSERT_TRUE(window.waitReleased(x1, ones + 1));
            }
            EXPECT_EQ(window.count("press", x1), ones + 1);
            EXPECT_EQ(window.count("press", closing.xKey), closings);
            // The handler hears what the tap took, and nothing of the key that
            // passed; that key never waited for the main thread.
            ASSERT_TRUE(quillon::testing::waitFor([&] { return heard.size() >= 2u; }));
            EXPECT_EQ(heard, (std::vector<int>{v1, closing.key}));
            EXPECT_EQ(stalls(), stallsBefore);
            platform.interceptor.disarm(*tap);
        }
    }
}

// A closing key that no handler takes closes nothing: the flow goes on, and
// once the handlers have said so the tap takes its keys again, where it
// would otherwise let every one through to the window until disarmed.
TEST_F(Keys, AClosingKeyNoHandlerTakesLeavesTheTapTakingItsKeys)
{
    platform::KeyGrab keys{{vEscape, vA}};
    keys.takesEveryPress = true;
    keys.closingKeys = {vEscape};
    std::vector<int> heard;
    const auto tap = platform.interceptor.arm(keys, [&](const platform::KeyEvent& e) {
        if (e.type == platform::KeyEvent::Type::keyDown)
            heard.push_back(e.keyCode);
        return e.keyCode != vEscape;
    });
    ASSERT_TRUE(tap);
    ASSERT_TRUE(settled());
    typist.tap(xEscape);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return heard.size() == 1; }));
    ASSERT_TRUE(settled());
    typist.tap(xA);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xA), 0) << "the tap let its key through after a closing key it kept";
    EXPECT_EQ(window.count("press", xEscape), 0);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<int>{vEscape, vA}));
    platform.interceptor.disarm(*tap);
}

// A handler that takes longer than the keyboard waits for a main thread to
// come (a loaded machine): once it has the press, its answer stands, so the
// key never both acts and reaches the window.
TEST_F(Keys, AHandlerSlowerThanTheWaitDecidesItsKeyAlone)
{
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "takes" : "passes");
        int heard = 0;
        const auto tap =
            platform.interceptor.arm({{KeyCodes::keyCode('k').value()}}, [&](const platform::KeyEvent& e) {
                if (e.type != platform::KeyEvent::Type::keyDown)
                    return false;
                ++heard;
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(3 * KeyGrabThread::answerTimeout.count()));
                return takes;
            });
        ASSERT_TRUE(tap);
        ASSERT_TRUE(settled());
        const int before = window.count("press", xK);
        typist.tap(xK);
        typist.tap(xS);
        ASSERT_TRUE(window.waitReleased(xS, takes ? 1 : 2));
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(window.count("press", xK) - before, takes ? 0 : 1);
        platform.interceptor.disarm(*tap);
    }
    for (const auto& line : platform.fake.log.lines)
        EXPECT_FALSE(line.message.contains("after it had passed")) << line.message.toStdString();
}

TEST_F(LeaderKeys, AChordFiresWhileAPowerReadingIsPending)
{
    QProcess upower;
    upower.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-upower"), {"--reply-delay-ms", "2000"});
    ASSERT_TRUE(quillon::testing::waitFor(
        [&] { return upower.canReadLine() && upower.readLine().startsWith("ready"); }));
    UPowerSources power{QStringLiteral("/nonexistent")};
    bool readingArrived = false;
    const auto token = power.addChangeHandler([&] { readingArrived = power.internalBattery().has_value(); });
    ASSERT_TRUE(token);

    serve({KeyCodes::keyCode('b').value()});
    typist.key(xRightCtrl, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return watcher.keyTap().isEnabled(); })) << seen();
    typist.tap(xB);
    typist.key(xRightCtrl, false);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !taken.empty(); })) << seen();
    EXPECT_FALSE(readingArrived) << "the chord waited for the power reading";
    EXPECT_TRUE(quillon::testing::waitFor([&] { return readingArrived; }));
    power.removeChangeHandler(*token);
    upower.closeWriteChannel();
    upower.waitForFinished(3000);
}

// Our own paste lets go of the held leader and presses it again around its
// stroke: the leader watcher must not take that for the person's.
TEST_F(LeaderKeys, PastingWhileALeaderIsHeldLeavesTheLeaderAlone)
{
    // A keyboard the server takes for hardware, so the held leader is a person's.
    auto xi = XInput::open([](const xcb_generic_event_t*) {});
    ASSERT_TRUE(xi);
    const auto keyboards = xi->physicalKeyboards();
    if (keyboards.empty())
        GTEST_SKIP() << "the X server has no keyboard device besides XTest";
    const uint16_t keyboard = keyboards.front();

    serve({KeyCodes::keyCode('a').value()}, {Leader::feature});
    watcher.add(
        this, {Leader::feature}, [this](Leader) { return declared; }, nullptr,
        [](Leader) { return std::vector<NotchBarItem>(1); });
    int holds = 0, releases = 0;
    watcher.onHold = [&](Leader, const std::vector<NotchBarItem>&) { ++holds; };
    watcher.onRelease = [&] { ++releases; };
    watcher.holdDelay = [] { return 0.2; };
    typist.physicalKey(keyboard, xRightCtrl, true);
    typist.physicalKey(keyboard, xRightAlt, true);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return watcher.keyTap().isEnabled(); }));
    platform.fake.queue.advance(0.5);
    ASSERT_EQ(holds, 1);

    ASSERT_TRUE(SyntheticPaste::paste());
    bool dropped = false;
    ASSERT_TRUE(quillon::testing::waitFor([&] {
        dropped = dropped || !watcher.keyTap().isEnabled();
        return window.count("release", xV) > 0;
    }));
    // Whatever was still on its way has arrived by now.
    typist.tap(xS);
    ASSERT_TRUE(quillon::testing::waitFor([&] {
        dropped = dropped || !watcher.keyTap().isEnabled();
        return window.count("release", xS) > 0;
    }));
    platform.fake.queue.advance(0.5);
    EXPECT_FALSE(dropped) << "the leader's keys were let go during the paste";
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(releases, 0);
    typist.physicalKey(keyboard, xRightAlt, false);
    typist.physicalKey(keyboard, xRightCtrl, false);
    EXPECT_TRUE(quillon::testing::waitFor([&] { return releases == 1; }));
    EXPECT_TRUE(quillon::testing::waitFor([&] { return !platform.synth.isRestoring(); }));
}

// The whole keyboard taken (a break) while a key a tap swallowed is down:
// the active grab takes the place of the one that key's press began, and
// once the key is up and the keyboard given back nothing of ours holds it,
// so another program's keyboard grab counts as secure input again.
TEST_F(Keys, TheWholeKeyboardTakenOverASwallowedKeyLetsItGoWithTheKey)
{
    const auto tap = holdSwallowedA();
    ASSERT_TRUE(tap);
    platform::KeyGrab everything;
    everything.everyKey = true;
    everything.wholeKeyboard = true;
    int held = 0;
    const auto whole = platform.interceptor.arm(everything, [&](const platform::KeyEvent& e) {
        held += e.type == platform::KeyEvent::Type::keyDown && e.keyCode == vS;
        return true;
    });
    ASSERT_TRUE(whole);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return platform.interceptor.holdsWholeKeyboard(); }));
    // A key typed after A's release and heard under the whole keyboard says
    // that release was heard under it too.
    typist.key(xA, false);
    typist.tap(xS);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return held == 1; }));
    platform.interceptor.disarm(*whole);
    ASSERT_TRUE(quillon::testing::waitFor([&] { return !platform.interceptor.holdsWholeKeyboard(); }));
    // Nothing typed since could have cleared it.
    EXPECT_TRUE(quillon::testing::waitFor([&] { return !platform.interceptor.holdsKeyboard(); }));
    platform.interceptor.disarm(*tap);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(secureInputWhileAnotherClientGrabs());
}

// A key a tap swallowed is heard until it comes up, however soon every tap
// goes: its release gives back the grabs that keep its repeats from the
// window, and the next press of it is the window's.
TEST_F(Keys, AKeyStillDownWhenTheLastTapGoesIsTheWindowsOnceUp)
{
    const auto tap = holdSwallowedA();
    ASSERT_TRUE(tap);
    // A key nobody serves ends the grab A's press began; A, still down, is
    // then grabbed on its own, for its repeats.
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    platform.interceptor.disarm(*tap);
    ASSERT_TRUE(settled());
    typist.key(xA, false);
    typist.tap(xA);
    typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, 2));
    EXPECT_EQ(window.count("press", xA), 1) << "the press after the swallowed one never reached the window";
    EXPECT_TRUE(quillon::testing::waitFor([&] { return !platform.interceptor.holdsKeyboard(); }));
}

// A second master keyboard on the server, with `slave` (a keyboard device
// the server takes for hardware) moved under it: its keys go through grabs
// and freezes of their own. None when the server refused.
std::optional<uint16_t> addMasterKeyboard(xcb_connection_t* c, uint16_t slave)
{
    const std::string name = "Second";
    // The name padded to four bytes after the fixed part.
    std::vector<uint8_t> add(sizeof(xcb_input_add_master_t) + (name.size() + 3) / 4 * 4, 0);
    auto* master = reinterpret_cast<xcb_input_add_master_t*>(add.data());
    master->type = XCB_INPUT_HIERARCHY_CHANGE_TYPE_ADD_MASTER;
    master->len = uint16_t(add.size() / 4);
    master->name_len = uint16_t(name.size());
    master->send_core = 1;
    master->enable = 1;
    std::copy(name.begin(), name.end(), add.begin() + sizeof *master);
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_input_xi_change_hierarchy_checked(
                   c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(add.data())))) {
        std::free(error);
        return std::nullopt;
    }
    XcbReply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    std::optional<uint16_t> keyboard;
    for (auto it = devices ? xcb_input_xi_query_device_infos_iterator(devices.get())
                           : xcb_input_xi_device_info_iterator_t{};
         it.rem; xcb_input_xi_device_info_next(&it)) {
        const std::string deviceName(xcb_input_xi_device_info_name(it.data),
                                     size_t(xcb_input_xi_device_info_name_length(it.data)));
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_KEYBOARD && deviceName == name + " keyboard")
            keyboard = it.data->deviceid;
    }
    if (!keyboard)
        return std::nullopt;
    const xcb_input_attach_slave_t attach{XCB_INPUT_HIERARCHY_CHANGE_TYPE_ATTACH_SLAVE, 2, slave, *keyboard};
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_input_xi_change_hierarchy_checked(
                   c, 1, reinterpret_cast<const xcb_input_hierarchy_change_t*>(&attach)))) {
        std::free(error);
        return std::nullopt;
    }
    return keyboard;
}

// Two master keyboards, the core one (XTest's) and a second: each has our
// grabs, its freeze and its answers to itself.
struct TwoKeyboardStroke {
    enum class Keyboard { core, second } keyboard;
    uint8_t key = 0;
    bool press = true;
    /// What is waited for before the next stroke: nothing; the handler
    /// having heard it; or, typed from inside the handler answering the
    /// press before, the handler having heard it before that press is
    /// answered.
    enum class Wait { none, heard, duringAnswer } wait = Wait::heard;
};

struct TwoKeyboardOrder {
    const char* name;
    std::vector<TwoKeyboardStroke> strokes;
};

// Every order is made, not hoped for: a stroke typed from a handler comes
// while the press that handler answers still holds its keyboard; a key of
// a keyboard is heard only once the presses before it on that keyboard
// were answered, for until then its keyboard sends nothing more. Each order
// ends with a key typed on each keyboard, which must reach the window: no
// keyboard is left frozen, and the handler hears every press of either.
TEST_F(Keys, APressOfAnotherKeyboardLeavesTheWaitingPressItsAnswer)
{
    using Stroke = TwoKeyboardStroke;
    using Wait = Stroke::Wait;
    constexpr auto core = Stroke::Keyboard::core;
    constexpr auto second = Stroke::Keyboard::second;
    constexpr uint16_t vB = 11;
    const std::vector<TwoKeyboardOrder> orders = {
        {"the second pressed while the first waits, the first let go first",
         {{core, xA, true}, {second, xB, true, Wait::duringAnswer}, {core, xA, false}, {second, xB, false}}},
        {"the second pressed while the first waits, the second let go first",
         {{core, xA, true}, {second, xB, true, Wait::duringAnswer}, {second, xB, false}, {core, xA, false}}},
        {"the same key on both, the second pressed while the first waits",
         {{core, xA, true},
          {second, xA, true, Wait::duringAnswer},
          {core, xA, false, Wait::none},
          {second, xA, false, Wait::none}}},
        {"the same key on both, the second let go first",
         {{core, xA, true},
          {second, xA, true, Wait::duringAnswer},
          {second, xA, false, Wait::none},
          {core, xA, false, Wait::none}}},
        // B's press comes only once A's was answered, and its release once
        // B's was: the first keyboard's grab, begun by A, goes on.
        {"the second pressing the first's key under a grab of its own, after the first was answered",
         {{core, xA, true},
          {core, xB, true},
          {core, xB, false},
          {second, xB, true},
          {second, xA, true},
          {second, xA, false, Wait::none},
          {second, xB, false},
          {core, xA, false, Wait::none}}},
        {"the second pressed after the first was answered, the first let go first",
         {{core, xA, true},
          {core, xB, true},
          {core, xB, false},
          {second, xB, true},
          {core, xA, false},
          {second, xB, false}}},
        {"the second pressed once the first was let go",
         {{core, xA, true}, {core, xA, false}, {second, xA, true}, {second, xA, false}}},
    };

    auto xi = XInput::open([](const xcb_generic_event_t*) {});
    ASSERT_TRUE(xi);
    const auto keyboards = xi->physicalKeyboards();
    if (keyboards.empty())
        GTEST_SKIP() << "the X server has no keyboard device besides XTest";
    const uint16_t device = keyboards.front();
    // Before the key thread starts: it grabs each master keyboard it finds.
    const auto master = addMasterKeyboard(typist.x().get(), device);
    ASSERT_TRUE(master);
    // The second keyboard's keys go to the window too.
    xcb_connection_t* c = typist.x().get();
    xcb_generic_error_t* focusError = xcb_request_check(
        c, xcb_input_xi_set_focus_checked(c, window.windowId.toUInt(), XCB_CURRENT_TIME, *master));
    const bool focused = focusError == nullptr;
    std::free(focusError);
    ASSERT_TRUE(focused);

    const std::vector<Stroke>* strokes = nullptr;
    size_t next = 0;
    std::vector<std::pair<bool, uint16_t>> heard;
    const auto typeNext = [&]() {
        const Stroke& stroke = (*strokes)[next++];
        if (stroke.keyboard == core)
            typist.key(stroke.key, stroke.press);
        else
            typist.physicalKey(device, stroke.key, stroke.press);
        if (stroke.wait == Wait::none)
            return true;
        const std::pair<bool, uint16_t> event{stroke.press, stroke.key == xA ? vA : vB};
        const auto typed =
            std::count_if(strokes->begin(), strokes->begin() + std::ptrdiff_t(next),
                          [&](const Stroke& s) { return s.press == stroke.press && s.key == stroke.key; });
        return quillon::testing::waitFor(
            [&] { return std::count(heard.begin(), heard.end(), event) >= typed; });
    };
    const auto tap = platform.interceptor.arm(platform::KeyGrab{{vA, vB}}, [&](const platform::KeyEvent& e) {
        // A key of the second keyboard held long repeats.
        if ((e.type != platform::KeyEvent::Type::keyDown && e.type != platform::KeyEvent::Type::keyUp) ||
            e.isRepeat)
            return true;
        heard.emplace_back(e.type == platform::KeyEvent::Type::keyDown, e.keyCode);
        // The press this handler answers waits meanwhile.
        if (e.type == platform::KeyEvent::Type::keyDown && strokes && next < strokes->size() &&
            (*strokes)[next].wait == Wait::duringAnswer && !typeNext())
            ADD_FAILURE() << "the handler never heard the second keyboard's press";
        return true;
    });
    ASSERT_TRUE(tap);
    ASSERT_TRUE(settled());

    int round = 0;
    for (const TwoKeyboardOrder& order : orders) {
        SCOPED_TRACE(order.name);
        ++round;
        heard.clear();
        strokes = &order.strokes;
        next = 0;
        while (next < order.strokes.size())
            ASSERT_TRUE(typeNext()) << "the handler never heard stroke " << next;
        strokes = nullptr;
        typist.tap(xS);
        typist.physicalKey(device, xD, true);
        typist.physicalKey(device, xD, false);
        ASSERT_TRUE(window.waitReleased(xS, round)) << "the core keyboard stayed frozen";
        ASSERT_TRUE(window.waitReleased(xD, round)) << "the second keyboard stayed frozen";
        std::vector<uint16_t> pressesHeard, pressesTyped;
        for (const auto& [down, key] : heard) {
            if (down)
                pressesHeard.push_back(key);
        }
        for (const Stroke& stroke : order.strokes) {
            if (stroke.press)
                pressesTyped.push_back(stroke.key == xA ? vA : vB);
        }
        EXPECT_EQ(pressesHeard, pressesTyped);
        EXPECT_EQ(window.count("press", xA) + window.count("press", xB), 0)
            << "a swallowed press reached the window";
    }
    platform.interceptor.disarm(*tap);
}

} // namespace
