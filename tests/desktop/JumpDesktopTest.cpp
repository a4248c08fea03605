// Jump in a running quillon: right Ctrl with a letter brings an app forward
// or hides it, with a digit moves to a workspace, and right Alt with a title
// initial raises that window. Keys go through XTest as a person types them.
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/KeyWindow.h"
#include "common/QuillonRun.h"
#include "common/StoppedThread.h"
#include "common/TestWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>
#include <xcb/xproto.h>

namespace {

using namespace quillon::testing;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

QString rootProperty(const QString& property, const QString& window = {})
{
    QProcess xprop;
    xprop.start("xprop",
                window.isEmpty() ? QStringList{"-root", property} : QStringList{"-id", window, property});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// The window id the window manager calls active, in decimal.
quint32 activeWindow()
{
    const QString line = rootProperty("_NET_ACTIVE_WINDOW");
    return line.section('#', 1).trimmed().section(',', 0, 0).toUInt(nullptr, 16);
}

bool isIconified(quint32 window)
{
    return rootProperty("_NET_WM_STATE", QString::number(window)).contains("_NET_WM_STATE_HIDDEN");
}

class JumpDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_home.path() + "/data/applications");
        for (const char* name : {"Kiwi", "Mango", "Grape", "Xylo"}) {
            QFile file(m_home.path() + "/data/applications/" + QString(name).toLower() + "-fixture.desktop");
            file.open(QIODevice::WriteOnly);
            // Started by quillon when pinned: the test window, under the app's class.
            file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                      "Exec=\"%2\" --class %3,%1 --title \"%1 started\" %U\n"
                                      "StartupWMClass=%1\n")
                           .arg(name, QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-window"),
                                QString(name).toLower())
                           .toUtf8());
        }
    }

    /// Holds the command leader (kept down by `held`) until its hints show:
    /// their badges; none when they never showed.
    std::optional<QStringList> holdForHints(std::optional<HeldKeys>& held)
    {
        const QString hintsLine = QStringLiteral("Notch: leader hints:");
        const qsizetype shown = m_quillon->log().count(hintsLine);
        const bool armed = m_quillon->holdLeader(
            "command", [&] { held.emplace(m_typist, std::vector<uint8_t>{xRightCtrl}); });
        if (!armed || !waitFor([&] { return m_quillon->log().count(hintsLine) > shown; }))
            return std::nullopt;
        const QString text = m_quillon->log();
        const qsizetype at = text.lastIndexOf(hintsLine);
        return text.mid(at + hintsLine.size()).section('\n', 0, 0).split(' ', Qt::SkipEmptyParts);
    }
    bool startQuillon(const QByteArray& more = {}, bool jump = true)
    {
        m_quillon = std::make_unique<QuillonRun>(
            m_home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},)") + more +
                        R"("jump.isEnabled": {"type": "bool", "value": )" + (jump ? "true" : "false") + "}}");
        if (!m_quillon->start())
            return false;
        // Its settings window opens at start and takes the focus: the test's
        // windows come forward after it.
        return waitFor([&] { return m_quillon->log().contains(jump ? "Feature Jump: ON" : "Feature Notch: ON"); }) &&
               m_quillon->waitForSettingsWindow();
    }
    void activate(quint32 window)
    {
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)});
        ASSERT_TRUE(waitFor([&] { return activeWindow() == window; }));
    }
    /// The leader held until quillon has taken its keys, and a key typed.
    void chord(uint8_t leader, uint8_t key)
    {
        std::optional<HeldKeys> held;
        ASSERT_TRUE(m_quillon->holdLeader(leader == xRightAlt ? "option" : "command", [&] {
            held.emplace(m_typist, std::vector<uint8_t>{leader});
        })) << log();
        m_typist.tap(key);
    }
    std::string log() const { return m_quillon->log().toStdString(); }
    /// Quillon over the key window of the app K jumps to, with repeat hiding
    /// off: the focus stays with the window that records the keys.
    void startOverKiwiWindow(std::optional<KeyWindow>& window)
    {
        ASSERT_TRUE(startQuillon(R"("jump.hideOnRepeat": {"type": "bool", "value": false},)")) << log();
        window.emplace(QStringList{"--class", "kiwi,Kiwi"});
        ASSERT_TRUE(window->waitReady());
        ASSERT_TRUE(
            waitFor([&] { return m_quillon->log().contains("Jump auto groups: {k: [kiwi-fixture]"); }))
            << log();
    }
    /// Quillon between the key windows of the apps X and K jump to (X's
    /// there before it starts), with repeat hiding off, once both letters
    /// are bound.
    void startOverXyloAndKiwi(std::optional<KeyWindow>& xylo, std::optional<KeyWindow>& kiwi)
    {
        xylo.emplace(QStringList{"--class", "xylo,Xylo"});
        ASSERT_TRUE(xylo->waitReady());
        ASSERT_TRUE(startQuillon(R"("jump.hideOnRepeat": {"type": "bool", "value": false},)")) << log();
        kiwi.emplace(QStringList{"--class", "kiwi,Kiwi"});
        ASSERT_TRUE(kiwi->waitReady());
        ASSERT_TRUE(waitFor([&] {
            return m_quillon->log().contains(
                QRegularExpression("Jump auto groups: {k: \\[kiwi-fixture\\].* x: "
                                   "\\[xylo-fixture\\]"));
        })) << log();
    }
    /// The chords a race test types: QUILLON_CHORD_ROUNDS when set.
    static int chordRounds(int fallback)
    {
        const int rounds = qEnvironmentVariableIntValue("QUILLON_CHORD_ROUNDS");
        return rounds > 0 ? rounds : fallback;
    }

    QTemporaryDir m_home;
    std::unique_ptr<QuillonRun> m_quillon;
    Typist m_typist;
};

TEST_F(JumpDesktop, RightCtrlAndALetterBringsItsAppForwardAndHidesItWhenInFront)
{
    QUILLON_REQUIRE_DESKTOP();
    TestWindows kiwi({"--class", "kiwi,Kiwi", "--title", "Kiwi notes"});
    TestWindows mango({"--class", "mango,Mango", "--title", "Mango notes"});
    ASSERT_EQ(kiwi.ids.size(), 1u);
    ASSERT_EQ(mango.ids.size(), 1u);
    ASSERT_TRUE(startQuillon()) << log();
    ASSERT_TRUE(waitFor([&] { return m_quillon->log().contains("Jump auto groups: {k: [kiwi-fixture]"); }))
        << log();
    activate(mango.ids[0]);

    chord(xRightCtrl, xK);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == kiwi.ids[0]; })) << log();

    chord(xRightCtrl, xK);
    EXPECT_TRUE(waitFor([&] { return isIconified(kiwi.ids[0]); })) << log();

    // Once hidden, the letter brings it back.
    chord(xRightCtrl, xK);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == kiwi.ids[0] && !isIconified(kiwi.ids[0]); })) << log();
}

// Right Ctrl and a letter typed with no pause between them, chord after
// chord: each chord jumps, and its letter never reaches the window, however
// late the main thread comes to it (the key thread takes the letters over as
// right Ctrl goes down). Never half a key stroke either. The window that
// records the keys is the app the letter jumps to, so the focus stays with it.
TEST_F(JumpDesktop, ChordsTypedWithoutAPauseEveryOneJumps)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> kiwi;
    ASSERT_NO_FATAL_FAILURE(startOverKiwiWindow(kiwi));
    KeyWindow& window = *kiwi;
    const int rounds = chordRounds(200);
    const QString jumped = QStringLiteral("Jump: open kiwi-fixture");
    for (int round = 1; round <= rounds; ++round) {
        m_typist.key(xRightCtrl, true);
        m_typist.tap(xK);
        m_typist.key(xRightCtrl, false);
        ASSERT_TRUE(waitFor([&] { return m_quillon->log().count(jumped) >= round; }))
            << "chord " << round << " did not jump; the letter reached the window "
            << window.count("press", xK) << " times\n"
            << log();
    }
    m_typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xK), 0) << "a chord's letter reached the window\n" << log();
    EXPECT_EQ(window.count("release", xK), 0) << "a release whose press was taken";
    EXPECT_EQ(int(m_quillon->log().count(jumped)), rounds) << log();
}

// Right Ctrl leads also while left Ctrl is down (xdotool's keydown Control_R
// presses both): whichever went down first and whichever goes up first, with
// no pause anywhere, every chord jumps and its letter never reaches the
// window, where it would arrive as Ctrl+K. Left Ctrl alone leads nothing.
// Right after a chord its letters stay ours a moment (a burst of chords then
// costs no grabs), and right Ctrl no longer waits for us: left Ctrl and the
// letter typed then is the window's Ctrl+letter, and right Ctrl and the
// letter is still a jump, in every order they come.
TEST_F(JumpDesktop, RightAfterAChordLeftCtrlAndItsLetterReachTheWindowAndTheNextChordJumps)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> kiwi;
    ASSERT_NO_FATAL_FAILURE(startOverKiwiWindow(kiwi));
    KeyWindow& window = *kiwi;
    const QString jumped = QStringLiteral("Jump: open kiwi-fixture");
    const int rounds = chordRounds(20);
    for (int round = 1; round <= rounds; ++round) {
        m_typist.key(xRightCtrl, true);
        m_typist.tap(xK);
        m_typist.key(xRightCtrl, false);
        {
            HeldKeys ctrl(m_typist, {xLeftCtrl});
            m_typist.tap(xK);
        }
        m_typist.key(xRightCtrl, true);
        m_typist.tap(xK);
        m_typist.key(xRightCtrl, false);
        ASSERT_TRUE(window.waitReleased(xK, round)) << "round " << round << "\n" << log();
        ASSERT_TRUE(waitFor([&] { return m_quillon->log().count(jumped) >= 2 * round; }))
            << "round " << round << ": " << m_quillon->log().count(jumped) << " jumps\n"
            << log();
    }
    m_typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    const auto k = window.of(xK);
    ASSERT_EQ(int(k.size()), 2 * rounds) << "only left Ctrl's letters are the window's";
    for (const auto& event : k)
        EXPECT_NE(event.state & XCB_MOD_MASK_CONTROL, 0) << event.kind.toStdString();
    EXPECT_EQ(int(m_quillon->log().count(jumped)), 2 * rounds) << log();
}

TEST_F(JumpDesktop, ChordsWithBothCtrlKeysDownAlwaysJump)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> kiwi;
    ASSERT_NO_FATAL_FAILURE(startOverKiwiWindow(kiwi));
    KeyWindow& window = *kiwi;
    struct Order {
        std::vector<uint8_t> down, up;
    };
    const Order orders[] = {
        {{xLeftCtrl, xRightCtrl}, {xRightCtrl, xLeftCtrl}},
        {{xLeftCtrl, xRightCtrl}, {xLeftCtrl, xRightCtrl}},
        {{xRightCtrl, xLeftCtrl}, {xLeftCtrl, xRightCtrl}},
        {{xRightCtrl, xLeftCtrl}, {xRightCtrl, xLeftCtrl}},
    };
    const int rounds = chordRounds(10);
    const QString jumped = QStringLiteral("Jump: open kiwi-fixture");
    int chords = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (const Order& order : orders) {
            ++chords;
            for (const uint8_t key : order.down)
                m_typist.key(key, true);
            m_typist.tap(xK);
            for (const uint8_t key : order.up)
                m_typist.key(key, false);
            ASSERT_TRUE(waitFor([&] { return m_quillon->log().count(jumped) >= chords; }))
                << "chord " << chords << " did not jump; the letter reached the window "
                << window.count("press", xK) << " times\n"
                << log();
        }
    }
    m_typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS));
    EXPECT_EQ(window.count("press", xK), 0) << "a chord's letter reached the window\n" << log();
    // Left Ctrl alone stays the window's.
    {
        HeldKeys ctrl(m_typist, {xLeftCtrl});
        m_typist.tap(xK);
    }
    m_typist.tap(xS);
    ASSERT_TRUE(window.waitReleased(xS, 2));
    EXPECT_EQ(window.count("press", xK), 1) << log();
    EXPECT_EQ(int(m_quillon->log().count(jumped)), chords) << log();
}

// A burst of right-Ctrl chords typed with no pause, alternating between the
// apps of two windows, each recording the keys it gets. With `stopFor`, the
// test stops quillon's main thread alone (ptrace, from outside: the product
// has no hook for it) for that long, types the burst meanwhile, and lets it
// go on. No letter may reach either window, and every chord must jump once
// the main thread is back. Prints one line for bench/key-races.
class ChordBurst : public JumpDesktop {
protected:
    void run(int rounds, std::chrono::milliseconds stopFor)
    {
        ASSERT_TRUE(startQuillon(R"("jump.hideOnRepeat": {"type": "bool", "value": false},)")) << log();
        // One after the other: each is ready once it has the focus.
        KeyWindow mango(QStringList{"--class", "mango,Mango"});
        ASSERT_TRUE(mango.waitReady());
        KeyWindow kiwi(QStringList{"--class", "kiwi,Kiwi"});
        ASSERT_TRUE(kiwi.waitReady());
        ASSERT_TRUE(waitFor([&] {
            const QString log = m_quillon->log();
            return log.contains(QRegularExpression("Jump auto groups: .*kiwi-fixture")) &&
                   log.contains(QRegularExpression("Jump auto groups: .*mango-fixture"));
        })) << log();
        const QString jumped = QStringLiteral("Jump: open ");
        const qsizetype before = m_quillon->log().count(jumped);

        std::optional<StoppedThread> stopped;
        QElapsedTimer stoppedFor;
        if (stopFor.count() > 0) {
            stopped.emplace(pid_t(m_quillon->process.processId()));
            ASSERT_TRUE(stopped->isStopped()) << stopped->error;
            stoppedFor.start();
        }
        for (int round = 0; round < rounds; ++round) {
            m_typist.key(xRightCtrl, true);
            m_typist.tap(round % 2 ? xM : xK);
            m_typist.key(xRightCtrl, false);
        }
        if (stopped) {
            // The stop lasts its full length whatever the burst took.
            waitFor([&] { return stoppedFor.elapsed() >= stopFor.count(); }, int(stopFor.count()) + 1000);
            EXPECT_EQ(m_quillon->log().count(jumped), before) << "the main thread ran while stopped";
            stopped.reset();
        }
        const auto jumps = [&] { return int(m_quillon->log().count(jumped) - before); };
        // On cores shared with busy programs the jumps trail the typing by
        // seconds (each chord waits for quillon and the X server to be given
        // the core, twice); a chord lost for good stops the count short.
        QElapsedTimer lag;
        lag.start();
        const bool allJumped = waitForCount(jumps, rounds);
        const qint64 trailed = lag.elapsed();
        // A key typed now goes to whichever window the last jump left in front.
        m_typist.tap(xS);
        ASSERT_TRUE(waitFor([&] { return kiwi.count("release", xS) + mango.count("release", xS) >= 1; }));
        int leaked = 0;
        for (const KeyWindow* window : {&kiwi, &mango})
            leaked += window->count("press", xK) + window->count("press", xM);
        std::cout << "chord burst: " << rounds << " chords, " << leaked << " letters leaked, " << jumps()
                  << " jumps done, the last " << trailed << " ms after the typing" << std::endl;
        EXPECT_TRUE(allJumped) << jumps() << " of " << rounds << " chords jumped\n" << log();
        EXPECT_EQ(leaked, 0) << "chord letters reached a window\n" << log();
        EXPECT_EQ(jumps(), rounds) << log();
    }
};

TEST_F(ChordBurst, WhileTheMainThreadIsStoppedNoLetterLeaksAndEveryJumpFollows)
{
    QUILLON_REQUIRE_DESKTOP();
    run(chordRounds(40), std::chrono::milliseconds(2000));
}

// bench/key-races runs this one with quillon's cores shared by stress-ng.
TEST_F(ChordBurst, AlternatingBetweenTwoWindowsNoLetterLeaksAndEveryChordJumps)
{
    QUILLON_REQUIRE_DESKTOP();
    run(chordRounds(40), std::chrono::milliseconds(0));
}

// Bursts of right-Ctrl chords, each followed by a plain key that must reach
// the window: the keyboard is never left frozen under a grab of ours, with or
// without quillon's main thread stopped (ptrace, from outside) at a random
// chord for a random 0.1-3 s while the rest of the burst is typed, and never
// waits for that main thread: the plain key arrives while it is stopped. The
// letters are ones no tool serves (Jump off: they pass to the window) or jump
// chords.
// Prints one line for bench/key-races: the bursts, the keyboards found
// frozen, the plain keys that took over 1 s, and the slowest.
class FrozenKeyboard : public JumpDesktop {
protected:
    struct Burst {
        int bursts = 0;
        int chords = 0;
        bool stop = false;
    };
    static Burst burstsFromEnvironment(bool stop)
    {
        const int bursts = qEnvironmentVariableIntValue("QUILLON_FREEZE_BURSTS");
        const int chords = qEnvironmentVariableIntValue("QUILLON_FREEZE_CHORDS");
        return {bursts > 0 ? bursts : 3, chords > 0 ? chords : 40, stop};
    }
    void run(const Burst& burst, bool jump, KeyWindow& window, uint8_t letter)
    {
        std::random_device device;
        const unsigned seed = qEnvironmentVariableIsSet("QUILLON_FREEZE_SEED")
                                  ? unsigned(qEnvironmentVariableIntValue("QUILLON_FREEZE_SEED"))
                                  : device();
        std::mt19937 random(seed);
        const QString jumped = QStringLiteral("Jump: open ");
        const qsizetype jumpsBefore = m_quillon->log().count(jumped);
        int frozen = 0, late = 0, held = 0;
        qint64 slowest = 0;
        for (int round = 1; round <= burst.bursts; ++round) {
            const int stopAt = std::uniform_int_distribution<int>(0, burst.chords - 1)(random);
            const auto stopFor = std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 3000)(random));
            std::optional<StoppedThread> stopped;
            QElapsedTimer stoppedFor;
            for (int chord = 0; chord < burst.chords; ++chord) {
                if (burst.stop && chord == stopAt) {
                    stopped.emplace(pid_t(m_quillon->process.processId()));
                    ASSERT_TRUE(stopped->isStopped()) << stopped->error;
                    stoppedFor.start();
                }
                m_typist.key(xRightCtrl, true);
                m_typist.tap(letter);
                m_typist.key(xRightCtrl, false);
            }
            // Every key of the burst has left the server once a key typed
            // after it, by another connection, comes back round. It is typed
            // and must arrive while the main thread is still stopped: the
            // keyboard never waits for it.
            const int before = window.count("release", xS);
            QElapsedTimer typed;
            typed.start();
            m_typist.tap(xS);
            bool reached = window.waitReleased(xS, before + 1);
            const qint64 took = typed.elapsed();
            if (stopped) {
                waitFor([&] { return stoppedFor.elapsed() >= stopFor.count(); }, int(stopFor.count()) + 1000);
                stopped.reset();
                if (!reached) {
                    reached = window.waitReleased(xS, before + 1);
                    ADD_FAILURE() << "burst " << round << " (seed " << seed << ", stop at chord " << stopAt
                                  << "): the plain key waited for the main thread; "
                                  << (reached ? "it came once it ran" : "it never came") << "\n"
                                  << log();
                }
            }
            if (!reached) {
                ++frozen;
                ADD_FAILURE() << "burst " << round << " (seed " << seed << ", stop at chord " << stopAt << " for "
                              << stopFor.count() << " ms): the keyboard stayed frozen\n"
                              << log();
                break;
            }
            held += took > 1000;
            slowest = std::max(slowest, took);
            late += took > 100;
        }
        if (jump) {
            // The jumps a stopped main thread owes come once it runs again.
            waitFor([&] { return int(m_quillon->log().count(jumped) - jumpsBefore) >= burst.bursts * burst.chords; });
        }
        const int letters = window.count("press", letter);
        const int jumps = int(m_quillon->log().count(jumped) - jumpsBefore);
        std::cout << "frozen keyboards: " << burst.bursts << " bursts of " << burst.chords << " chords, " << frozen
                  << " frozen, " << held << " held over 1 s, " << late << " plain keys over 100 ms, slowest "
                  << slowest << " ms; "
                  << letters << " letters reached the window, " << jumps << " jumps (seed " << seed << ")"
                  << std::endl;
        EXPECT_EQ(frozen, 0);
        if (jump) {
            EXPECT_EQ(letters, 0) << "a chord's letter reached the window\n" << log();
            EXPECT_EQ(jumps, burst.bursts * burst.chords) << log();
        } else {
            // No tool serves the letter: every one is the window's, none lost.
            EXPECT_TRUE(waitFor([&] { return window.count("release", letter) >= burst.bursts * burst.chords; }))
                << window.count("release", letter) << " of " << burst.bursts * burst.chords << "\n"
                << log();
        }
    }
    void runUnserved(bool stop)
    {
        // Snippets on: right Ctrl leads its ';', and no tool serves Q.
        ASSERT_TRUE(startQuillon(R"("snippets.isEnabled": {"type": "bool", "value": true},)", false)) << log();
        KeyWindow window;
        ASSERT_TRUE(window.waitReady());
        // Right Ctrl leads the keys of other tools: once its keys are armed
        // the key thread holds its grabs.
        ASSERT_TRUE(m_quillon->holdLeader("command", [&] { HeldKeys held(m_typist, {xRightCtrl}); })) << log();
        run(burstsFromEnvironment(stop), false, window, xQ);
    }
};

TEST_F(FrozenKeyboard, UnservedRightCtrlLettersWithTheMainThreadStoppedNeverLeaveItFrozen)
{
    QUILLON_REQUIRE_DESKTOP();
    runUnserved(true);
}

TEST_F(FrozenKeyboard, UnservedRightCtrlLettersNeverLeaveItFrozen)
{
    QUILLON_REQUIRE_DESKTOP();
    runUnserved(false);
}

TEST_F(FrozenKeyboard, JumpChordsWithTheMainThreadStoppedNeverLeaveItFrozen)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> kiwi;
    ASSERT_NO_FATAL_FAILURE(startOverKiwiWindow(kiwi));
    run(burstsFromEnvironment(true), true, *kiwi, xK);
}

// bench/key-races runs this one with quillon's cores shared by stress-ng.
TEST_F(FrozenKeyboard, JumpChordsNeverLeaveItFrozen)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> kiwi;
    ASSERT_NO_FATAL_FAILURE(startOverKiwiWindow(kiwi));
    run(burstsFromEnvironment(false), true, *kiwi, xK);
}

// The windows of a class the window manager manages, by xdotool.
QStringList windowsOfClass(const QString& wmClass)
{
    QProcess search;
    search.start("xdotool", {"search", "--class", wmClass});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST_F(JumpDesktop, APinnedAppThatIsNotRunningIsStartedOnceAndBroughtForward)
{
    QUILLON_REQUIRE_DESKTOP();
    TestWindows kiwi({"--class", "kiwi,Kiwi", "--title", "Kiwi notes"});
    ASSERT_TRUE(startQuillon(R"("jump.forced": {"type": "dictionary", "value": {"m": "mango-fixture"}},
                                 "jump.hideOnRepeat": {"type": "bool", "value": false},)"))
        << log();
    activate(kiwi.ids[0]);
    ASSERT_TRUE(windowsOfClass("Mango").isEmpty());

    // Pressed twice, the second time while it starts or once it runs: one
    // start, one window. (With hiding on repeat off, a second press that
    // finds it in front only brings it forward.)
    chord(xRightCtrl, xM);
    chord(xRightCtrl, xM);
    ASSERT_TRUE(waitFor([&] { return windowsOfClass("Mango").size() == 1; }))
        << windowsOfClass("Mango").join(' ').toStdString() << log();
    const quint32 mango = windowsOfClass("Mango").front().toUInt();
    EXPECT_TRUE(waitFor([&] { return activeWindow() == mango; }))
        << activeWindow() << " " << mango << " " << kiwi.ids[0]
        << rootProperty("WM_CLASS", QString::number(activeWindow())).toStdString()
        << rootProperty("WM_NAME", QString::number(activeWindow())).toStdString()
        << rootProperty("_NET_WM_STATE", QString::number(mango)).toStdString() << log();
    nothingHappensFor(500, "a second Mango window");
    EXPECT_EQ(windowsOfClass("Mango").size(), 1) << log();

    const QString pid = rootProperty("_NET_WM_PID", QString::number(mango)).section('=', 1).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    QProcess::execute("kill", {pid});
}

// The workspaces are the window manager's, and their number may change while
// quillon runs: a fifth one added after it started is one it moves to.
TEST_F(JumpDesktop, RightCtrlAndADigitMovesToThatWorkspace)
{
    QUILLON_REQUIRE_DESKTOP();
    ASSERT_TRUE(startQuillon()) << log();
    QProcess::execute("xdotool", {"set_num_desktops", "5"});
    ASSERT_TRUE(waitFor([&] { return rootProperty("_NET_NUMBER_OF_DESKTOPS").endsWith("= 5"); }))
        << rootProperty("_NET_NUMBER_OF_DESKTOPS").toStdString();
    chord(xRightCtrl, x5);
    EXPECT_TRUE(waitFor([&] { return rootProperty("_NET_CURRENT_DESKTOP").endsWith("= 4"); }))
        << rootProperty("_NET_CURRENT_DESKTOP").toStdString() << log();
    chord(xRightCtrl, x3);
    EXPECT_TRUE(waitFor([&] { return rootProperty("_NET_CURRENT_DESKTOP").endsWith("= 2"); }))
        << rootProperty("_NET_CURRENT_DESKTOP").toStdString();
    chord(xRightCtrl, x1);
    EXPECT_TRUE(waitFor([&] { return rootProperty("_NET_CURRENT_DESKTOP").endsWith("= 0"); }))
        << rootProperty("_NET_CURRENT_DESKTOP").toStdString();
}

TEST_F(JumpDesktop, RightAltAndATitleInitialRaisesThatWindow)
{
    QUILLON_REQUIRE_DESKTOP();
    TestWindows kiwi({"--class", "kiwi,Kiwi", "--title", "Apple", "--title", "Banana"});
    ASSERT_EQ(kiwi.ids.size(), 2u);
    ASSERT_TRUE(startQuillon()) << log();
    activate(kiwi.ids[0]);
    chord(xRightAlt, xB);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == kiwi.ids[1]; })) << log();
}

// Three copies of one program (three processes, one class) are one app: one
// letter, and pressing it again while the app is in front steps to its next
// window, so every copy is reached; right Alt names the windows of all three.
class SeveralCopiesOfOneApp : public JumpDesktop {
protected:
    void SetUp() override
    {
        JumpDesktop::SetUp();
        for (const char* title : {"Apple", "Banana", "Cherry"})
            m_copies.push_back(
                std::make_unique<TestWindows>(QStringList{"--class", "kiwi,Kiwi", "--title", title}));
        m_mango.emplace(QStringList{"--class", "mango,Mango", "--title", "Mango notes"});
        for (const auto& copy : m_copies)
            ASSERT_EQ(copy->ids.size(), 1u);
        ASSERT_EQ(m_mango->ids.size(), 1u);
    }
    bool isCopy(quint32 window) const
    {
        return std::any_of(m_copies.begin(), m_copies.end(),
                           [&](const auto& c) { return c->ids[0] == window; });
    }

    std::vector<std::unique_ptr<TestWindows>> m_copies;
    std::optional<TestWindows> m_mango;
};

TEST_F(SeveralCopiesOfOneApp, RepeatedLettersReachEveryCopyAndTheStripShowsOneKeycap)
{
    QUILLON_REQUIRE_DESKTOP();
    ASSERT_TRUE(startQuillon(R"("jump.hideOnRepeat": {"type": "bool", "value": false},
                                 "jump.cycleSameLetter": {"type": "bool", "value": true},)"))
        << log();
    // One entry for the app, however many processes run it.
    ASSERT_TRUE(waitFor([&] {
        return m_quillon->log().contains("Jump auto groups: {k: [kiwi-fixture], m:");
    })) << log();
    activate(m_mango->ids[0]);

    std::set<quint32> reached;
    for (int press = 0; press < 3; ++press) {
        const quint32 before = activeWindow();
        chord(xRightCtrl, xK);
        ASSERT_TRUE(waitFor([&] { return activeWindow() != before && isCopy(activeWindow()); }))
            << "press " << press << " " << log();
        reached.insert(activeWindow());
    }
    EXPECT_EQ(reached.size(), 3u) << log();

    // Right Alt with the initial of another copy's title raises that window.
    const quint32 front = activeWindow();
    const auto other =
        std::find_if(m_copies.begin(), m_copies.end(), [&](const auto& c) { return c->ids[0] != front; });
    const uint8_t key = other == m_copies.begin() ? xA : other == m_copies.begin() + 1 ? xB : xC;
    chord(xRightAlt, key);
    EXPECT_TRUE(waitFor([&] { return activeWindow() == (*other)->ids[0]; })) << log();
}

TEST_F(SeveralCopiesOfOneApp, ARepeatHidesTheWindowsOfEveryCopy)
{
    QUILLON_REQUIRE_DESKTOP();
    ASSERT_TRUE(startQuillon(R"("jump.hideOnRepeat": {"type": "bool", "value": true},)")) << log();
    ASSERT_TRUE(waitFor([&] { return m_quillon->log().contains("Jump auto groups: {k: [kiwi-fixture]"); }))
        << log();
    activate(m_copies[1]->ids[0]);
    chord(xRightCtrl, xK);
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(m_copies.begin(), m_copies.end(),
                           [](const auto& c) { return isIconified(c->ids[0]); });
    })) << log();
    EXPECT_FALSE(isIconified(m_mango->ids[0]));
}

// The windows of the root's stacking list, bottom to top, in decimal.
std::vector<quint32> stackingOrder()
{
    const QString line = rootProperty("_NET_CLIENT_LIST_STACKING");
    std::vector<quint32> ids;
    for (const QString& id : line.section('#', 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(id.trimmed().toUInt(nullptr, 16));
    return ids;
}

// Three xterm processes are one app: the letter hides all three when it is
// in front, and the next press brings all three back in the order they
// stood, the front one focused.
TEST_F(JumpDesktop, ALetterBringsBackEveryXtermItHid)
{
    QUILLON_REQUIRE_DESKTOP();
    ASSERT_FALSE(QStandardPaths::findExecutable("xterm").isEmpty()) << "xterm is missing";
    std::vector<std::unique_ptr<QProcess>> xterms;
    std::vector<quint32> windows;
    for (const char* title : {"Alpha", "Bravo", "Charlie"}) {
        auto process = std::make_unique<QProcess>();
        process->start(QStandardPaths::findExecutable("xterm"), {"-T", title, "-e", "sleep", "600"});
        ASSERT_TRUE(process->waitForStarted(5000));
        QStringList found;
        ASSERT_TRUE(waitFor([&] {
            QProcess search;
            search.start("xdotool", {"search", "--pid", QString::number(process->processId())});
            search.waitForFinished(5000);
            found = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            return !found.isEmpty();
        })) << title;
        windows.push_back(found.last().toUInt());
        xterms.push_back(std::move(process));
    }
    ASSERT_TRUE(startQuillon()) << log();
    ASSERT_TRUE(waitFor([&] {
        return m_quillon->log().contains(QRegularExpression("x: \\[[^]]*debian-xterm"));
    })) << log();
    // Front to back: Bravo, Charlie, Alpha.
    for (const int i : {0, 2, 1})
        activate(windows[size_t(i)]);
    const auto order = [&] {
        const auto stacked = stackingOrder();
        std::vector<quint32> ours;
        for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
            if (std::count(windows.begin(), windows.end(), *it))
                ours.push_back(*it);
        }
        return ours;
    };
    const std::vector<quint32> before = order();
    ASSERT_EQ(before, (std::vector<quint32>{windows[1], windows[2], windows[0]}));

    chord(xRightCtrl, xX);
    ASSERT_TRUE(waitFor([&] { return std::all_of(windows.begin(), windows.end(), isIconified); })) << log();

    chord(xRightCtrl, xX);
    EXPECT_TRUE(waitFor([&] {
        return std::none_of(windows.begin(), windows.end(), isIconified) && activeWindow() == windows[1];
    })) << log();
    EXPECT_TRUE(waitFor([&] { return order() == before; })) << log();
    for (auto& process : xterms) {
        process->kill();
        process->waitForFinished(5000);
    }
}

// A program's shortcut taken before quillon starts stays the program's: right
// Ctrl + G (Ctrl+G to the server) reaches it every time, and the hint strip
// shows no G for the app that letter would otherwise bring forward. The
// program holding Ctrl+G is that app itself, so a G tile would be promised.
TEST_F(JumpDesktop, ALetterAnotherProgramHoldsReachesItAndShowsNoHint)
{
    QUILLON_REQUIRE_DESKTOP();
    KeyWindow grape(
        {"--class", "grape,Grape", "--grab", QStringLiteral("%1,%2").arg(xG).arg(XCB_MOD_MASK_CONTROL)});
    ASSERT_TRUE(grape.waitReady());
    ASSERT_TRUE(startQuillon(R"("jump.hideOnRepeat": {"type": "bool", "value": false},)")) << log();
    KeyWindow kiwi({"--class", "kiwi,Kiwi"});
    ASSERT_TRUE(kiwi.waitReady());
    ASSERT_TRUE(waitFor([&] {
        return m_quillon->log().contains("Jump auto groups: {g: [grape-fixture], k: [kiwi-fixture]");
    })) << log();
    // The chords have found the program's grab.
    ASSERT_TRUE(waitFor([&] {
        return m_quillon->log().contains(
            QStringLiteral("key %1 with modifiers 0x4 is grabbed by another program").arg(xG));
    })) << log();

    constexpr int rounds = 10;
    for (int round = 1; round <= rounds; ++round) {
        {
            std::optional<HeldKeys> held;
            const auto hints = holdForHints(held);
            ASSERT_TRUE(hints) << log();
            const QStringList& badges = *hints;
            EXPECT_TRUE(badges.contains("K")) << badges.join(' ').toStdString();
            EXPECT_FALSE(badges.contains("G")) << "round " << round << ": " << badges.join(' ').toStdString();
            m_typist.tap(xG);
        }
        ASSERT_TRUE(grape.waitReleased(xG, round)) << "round " << round << "\n" << log();
    }
    m_typist.tap(xS);
    ASSERT_TRUE(kiwi.waitReleased(xS));
    EXPECT_EQ(grape.count("press", xG), rounds);
    EXPECT_EQ(kiwi.count("press", xG), 0);
    EXPECT_FALSE(m_quillon->log().contains("Jump: open grape-fixture")) << log();
}

// A program that takes a letter's chord after quillon started gets it from
// then on: the letter is asked about again each time its lead arms it, and
// given back while the program holds it; its hint goes with it.
TEST_F(JumpDesktop, ALetterAnotherProgramTakesAfterStartReachesIt)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> xyloWindow, kiwiWindow;
    ASSERT_NO_FATAL_FAILURE(startOverXyloAndKiwi(xyloWindow, kiwiWindow));
    KeyWindow& xylo = *xyloWindow;
    KeyWindow& kiwi = *kiwiWindow;
    // Taken after quillon has published its chords: nothing found it yet.
    KeyWindow taker(
        {"--class", "quince,Quince", "--grab", QStringLiteral("%1,%2").arg(xX).arg(XCB_MOD_MASK_CONTROL)});
    ASSERT_TRUE(taker.waitReady());

    // The first press after the program took the chord may still be ours;
    // every one after it is the program's.
    constexpr int rounds = 11;
    int first = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int before = taker.count("press", xX);
        {
            std::optional<HeldKeys> held;
            const auto hints = holdForHints(held);
            ASSERT_TRUE(hints) << log();
            const QStringList& badges = *hints;
            EXPECT_TRUE(badges.contains("K")) << badges.join(' ').toStdString();
            if (round > 1) {
                EXPECT_FALSE(badges.contains("X"))
                    << "round " << round << ": " << badges.join(' ').toStdString();
            }
            m_typist.tap(xX);
        }
        if (round == 1) {
            // Wherever it went, it has gone once the next key is through.
            m_typist.tap(xS);
            ASSERT_TRUE(waitFor([&] {
                return taker.count("release", xS) + kiwi.count("release", xS) + xylo.count("release", xS) > 0;
            }));
            first = taker.count("press", xX);
            continue;
        }
        EXPECT_TRUE(taker.waitReleased(xX, before + 1)) << "round " << round << "\n" << log();
    }
    const int afterFirst = taker.count("press", xX) - first;
    std::cout << "Ctrl+X taken after start: " << afterFirst << " of " << rounds - 1
              << " presses after the first reached the program (the first: " << first << " of 1)\n";
    EXPECT_EQ(afterFirst, rounds - 1);
    EXPECT_EQ(kiwi.count("press", xX), 0);
    EXPECT_EQ(m_quillon->log().count("Jump: open xylo-fixture"), 1 - first) << log();
}

/// Another program's global shortcut on one key and modifier set, taken by
/// a core grab or by an XInput one (each with its lock variants' absence or
/// presence as such programs do), and let go again while it keeps running.
class ShortcutHolder {
public:
    enum class Kind { core, xinput };

    ShortcutHolder(Kind kind, uint8_t key, uint16_t modifiers)
        : m_kind(kind)
        , m_key(key)
        , m_modifiers(modifiers)
    {
    }
    ~ShortcutHolder() { letGo(); }

    /// Takes the shortcut; true once the server has it.
    bool take()
    {
        if (m_kind == Kind::xinput) {
            // Quillon keeps a chord's letters a moment after the lead goes,
            // and the server refuses an XInput grab of them meanwhile: the
            // program asks again until it has the key.
            QElapsedTimer trying;
            trying.start();
            while (trying.elapsed() < 15000) {
                m_lines.clear();
                m_tool.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-xigrab"),
                             {QStringLiteral("%1,%2").arg(m_key).arg(m_modifiers)});
                if (!waitFor([&] { return !lines().filter(QStringLiteral("ready ")).isEmpty(); }))
                    return false;
                if (lines().contains("ready 0"))
                    return true;
                m_tool.closeWriteChannel();
                m_tool.waitForFinished();
            }
            return false;
        }
        m_x = quillon::platform::linux_::X11Connection::open();
        m_x->addEventHandler([this](const xcb_generic_event_t* event) {
            m_corePresses += (event->response_type & 0x7f) == XCB_KEY_PRESS;
        });
        xcb_connection_t* c = m_x->get();
        quillon::platform::linux_::XcbReply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_grab_key_checked(c, 0, m_x->root(), m_modifiers, m_key,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        return !error;
    }
    /// The presses its grab took.
    int presses()
    {
        return m_kind == Kind::xinput ? int(lines().filter(QStringLiteral("press %1 ").arg(m_key)).size())
                                      : m_corePresses;
    }
    /// Lets go; true once the server has let go.
    bool letGo()
    {
        if (m_kind == Kind::xinput) {
            if (m_tool.state() == QProcess::NotRunning)
                return true;
            m_tool.closeWriteChannel();
            const bool released = waitFor([&] { return lines().contains("released"); });
            m_tool.waitForFinished();
            return released;
        }
        if (!m_x)
            return true;
        xcb_ungrab_key(m_x->get(), m_key, m_x->root(), m_modifiers);
        std::free(xcb_get_input_focus_reply(m_x->get(), xcb_get_input_focus(m_x->get()), nullptr));
        m_x.reset();
        return true;
    }

private:
    const QStringList& lines()
    {
        while (m_tool.canReadLine())
            m_lines << QString::fromUtf8(m_tool.readLine()).trimmed();
        return m_lines;
    }
    Kind m_kind;
    uint8_t m_key;
    uint16_t m_modifiers;
    QProcess m_tool;
    QStringList m_lines;
    std::unique_ptr<quillon::platform::linux_::X11Connection> m_x;
    int m_corePresses = 0;
};

// Another program holds right Ctrl's letter for a while (a shortcut of its
// own, by a core grab or an XInput one) and gets it; once it lets go, the
// very next chord is quillon's again, typed with no pause: it jumps, and no
// Ctrl+X reaches a window. Each round takes the letter again; the first chord after that may
// still be quillon's, as a program taking a chord after quillon's last look
// at it gets it from the next chord on.
TEST_F(JumpDesktop, ALetterAnotherProgramLetsGoIsTakenBackAtTheNextChord)
{
    QUILLON_REQUIRE_DESKTOP();
    std::optional<KeyWindow> xyloWindow, kiwiWindow;
    ASSERT_NO_FATAL_FAILURE(startOverXyloAndKiwi(xyloWindow, kiwiWindow));
    KeyWindow& xylo = *xyloWindow;
    KeyWindow& kiwi = *kiwiWindow;
    const QString jumped = QStringLiteral("Jump: open xylo-fixture");
    const int rounds = chordRounds(5);
    for (const auto kind : {ShortcutHolder::Kind::core, ShortcutHolder::Kind::xinput}) {
        const char* name = kind == ShortcutHolder::Kind::core ? "core" : "XInput";
        SCOPED_TRACE(name);
        int takenBack = 0;
        for (int round = 1; round <= rounds; ++round) {
            ShortcutHolder holder(kind, xX, XCB_MOD_MASK_CONTROL);
            ASSERT_TRUE(holder.take());
            // Held: a chord reaches the program, by the second at the latest.
            for (int tries = 1; holder.presses() == 0; ++tries) {
                ASSERT_LE(tries, 2) << "round " << round << ": the program never got its chord\n" << log();
                const qsizetype jumps = m_quillon->log().count(jumped);
                chord(xRightCtrl, xX);
                ASSERT_TRUE(waitFor([&] {
                    return holder.presses() > 0 || m_quillon->log().count(jumped) > jumps;
                })) << "round "
                    << round << "\n"
                    << log();
            }
            ASSERT_TRUE(holder.letGo());
            const qsizetype jumps = m_quillon->log().count(jumped);
            // Typed with no pause, as a person's quick chord comes.
            {
                HeldKeys leader(m_typist, {xRightCtrl});
                m_typist.tap(xX);
            }
            const bool jumpedBack = waitFor([&] { return m_quillon->log().count(jumped) > jumps; });
            EXPECT_TRUE(jumpedBack) << "round " << round << "\n" << log();
            takenBack += jumpedBack;
        }
        // Every key typed before S has reached its window once S's release has.
        const int typed = kiwi.count("release", xS) + xylo.count("release", xS);
        m_typist.tap(xS);
        ASSERT_TRUE(waitFor([&] { return kiwi.count("release", xS) + xylo.count("release", xS) > typed; }));
        EXPECT_EQ(kiwi.count("press", xX) + xylo.count("press", xX), 0);
        std::cout << "right Ctrl + X let go by a program's " << name << " grab: taken back at the next chord "
                  << takenBack << " of " << rounds << ", "
                  << kiwi.count("press", xX) + xylo.count("press", xX) << " Ctrl+X in a window\n";
    }
}

} // namespace
