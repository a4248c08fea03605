// The feature leader in a running quillon: right Ctrl with right Alt held
// through XTest, as a person holds them.
#include "BuildInfoValues.h"
#include "common/ClipboardOwner.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::XcbReply;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

// A bar at the top centre, wider than the notch: the hint row.
bool hintRowShown(Typist& typist)
{
    XcbReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
        typist.x().get(), xcb_get_geometry(typist.x().get(), typist.x().root()), nullptr));
    if (!root)
        return false;
    const int centre = root->width / 2;
    for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
        if (w.geometry.y() == 0 && w.geometry.left() < centre - 100 && w.geometry.right() > centre + 100)
            return true;
    }
    return false;
}

/// The key window's lines. Started once quillon's own settings window is
/// up, it has the focus for good when ready.
struct KeyWindowLines {
    QProcess window;
    QStringList lines;
    bool start()
    {
        window.start(QStringLiteral(QUILLON_TEST_BIN_DIR "/quillon-test-keywindow"), {});
        const bool ready = waitFor([&] {
            read();
            return !lines.filter("ready").isEmpty();
        });
        lines.clear();
        return ready;
    }
    void read()
    {
        while (window.canReadLine())
            lines << QString::fromUtf8(window.readLine()).trimmed();
    }
    ~KeyWindowLines()
    {
        window.kill();
        window.waitForFinished();
    }
};

/// Starts quillon and, once its settings window is up (it is brought
/// forward at start), the key window, which then has the focus for good.
[[nodiscard]] bool startWithKeyWindow(QuillonRun& quillon, KeyWindowLines& window)
{
    return quillon.start() && waitFor([&] { return quillon.log().contains("Feature Notch: ON"); }) &&
           quillon.waitForSettingsWindow() && window.start();
}

TEST(LeaderChord, FeatureLeaderShowsItsHintsAndItsAFlipsKeepAwake)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                            "snap.isEnabled": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Feature Notch: ON"); }))
        << quillon.log().toStdString();

    Typist typist;
    auto hintsShown = [&] { return hintRowShown(typist); };
    ASSERT_FALSE(hintsShown());

    const QString settingsFile = home.path() + "/config/Quillon/" QUILLON_APP_ID ".json";
    {
        HeldKeys leader(typist, {xRightCtrl, xRightAlt});
        EXPECT_TRUE(waitFor(hintsShown)) << "no hint row after the hold delay";
        typist.tap(xA);
        EXPECT_TRUE(waitFor([&] { return storedBool(settingsFile, "awake.isEnabled") == true; }));
    }
    // The change went through the store's observers: reconcile switched it on.
    EXPECT_TRUE(waitFor([&] { return quillon.log().contains("Feature Awake: ON"); }))
        << quillon.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return !hintsShown(); })) << "the hints stayed after the release";
}

// The leader already held when quillon begins to listen (pressed as it
// starts, before its key thread reads the keyboard): it is heard all the same,
// its hints show and its letter is taken.
TEST(LeaderChord, ALeaderHeldBeforeQuillonListensIsHeard)
{
    QUILLON_REQUIRE_DESKTOP();
    Typist typist;
    QTemporaryDir home;
    QuillonRun quillon(home, true);
    const QString settingsFile = home.path() + "/config/Quillon/" QUILLON_APP_ID ".json";
    HeldKeys leader(typist, {xRightCtrl, xRightAlt});
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("LeaderWatcher: hint tiles:"); }))
        << quillon.log().toStdString();
    EXPECT_TRUE(waitFor([&] { return hintRowShown(typist); }));
    typist.tap(xA);
    EXPECT_TRUE(waitFor([&] { return storedBool(settingsFile, "awake.isEnabled") == true; }))
        << quillon.log().toStdString();
}

// Right Alt made a level-three shift (AltGr) with quillon running, as a
// desktop applies its layout options once its autostart programs are up, and
// plain again later: the feature chord flips keep-awake every time, and its
// letter never reaches the focused window, though right Alt now sets another
// modifier bit than it did at start.
TEST(LeaderChord, TheFeatureChordKeepsWorkingAsAltGrIsSwitchedOnAndOffAfterStart)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun quillon(home, true);
    KeyWindowLines window;
    ASSERT_TRUE(startWithKeyWindow(quillon, window)) << quillon.log().toStdString();
    const QString settingsFile = home.path() + "/config/Quillon/" QUILLON_APP_ID ".json";
    const QString followed = QStringLiteral("Keys: the keyboard map changed");
    Typist typist;
    std::optional<KeyboardOptions> altGr;
    bool awake = false;
    struct Step {
        bool altGr;
        int chords;
    };
    for (const Step step : {Step{true, 10}, Step{false, 4}}) {
        SCOPED_TRACE(step.altGr ? "AltGr switched on" : "AltGr switched off");
        const qsizetype changes = quillon.log().count(followed);
        if (step.altGr)
            altGr.emplace(QStringLiteral("lv3:ralt_switch"));
        else
            altGr.reset();
        ASSERT_TRUE(waitFor([&] { return quillon.log().count(followed) > changes; }))
            << quillon.log().toStdString();
        int acted = 0;
        for (int chord = 0; chord < step.chords; ++chord) {
            {
                std::optional<HeldKeys> leader;
                ASSERT_TRUE(quillon.holdLeader("feature", [&] {
                    leader.emplace(typist, std::vector<uint8_t>{xRightCtrl, xRightAlt});
                })) << quillon.log().toStdString();
                typist.tap(xA);
            }
            awake = !awake;
            const bool flipped =
                waitFor([&] { return storedBool(settingsFile, "awake.isEnabled") == awake; });
            EXPECT_TRUE(flipped) << "chord " << chord << "\n" << quillon.log().toStdString();
            if (!flipped)
                break;
            ++acted;
        }
        // Every key typed before S has reached the window once S's release has.
        typist.tap(xS);
        ASSERT_TRUE(waitFor([&] {
            window.read();
            return !window.lines.filter(QStringLiteral("release %1 ").arg(xS)).isEmpty();
        })) << window.lines.join('\n').toStdString();
        const int letters = int(window.lines.filter(QStringLiteral("press %1 ").arg(xA)).size());
        EXPECT_EQ(letters, 0) << window.lines.join('\n').toStdString();
        std::cout << "right Ctrl + right Alt + A with AltGr switched " << (step.altGr ? "on" : "off")
                  << " after start: acted " << acted << " of " << step.chords << ", " << letters
                  << " letters in the window" << std::endl;
        window.lines.clear();
    }
}

// Another program holds Ctrl+Alt+T (as desktops bind it to a terminal): the
// chord cannot be ours, so its tile is left out and the log says why, once.
TEST(LeaderChord, AChordAnotherProgramHoldsIsLeftOutOfTheHints)
{
    QUILLON_REQUIRE_DESKTOP();
    Typist typist;
    xcb_connection_t* other = typist.x().get();
    const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    xcb_grab_key(other, 0, typist.x().root(), mods, xT, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(other);

    QTemporaryDir home;
    QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                            "ocr.isEnabled": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Feature Notch: ON"); }))
        << quillon.log().toStdString();
    auto tileLines = [&] {
        QStringList lines;
        for (const QString& line : quillon.log().split('\n')) {
            if (line.contains("LeaderWatcher: hint tiles:"))
                lines << line.section("hint tiles:", 1).trimmed();
        }
        return lines;
    };
    QString errors;
    for (int round = 0; round < 2; ++round) {
        HeldKeys leader(typist, {xRightCtrl, xRightAlt});
        ASSERT_TRUE(waitFor([&] { return tileLines().size() == round + 1; }))
            << quillon.log().toStdString();
    }
    for (const QString& tiles : tileLines()) {
        EXPECT_TRUE(tiles.split(' ').contains("A")) << tiles.toStdString();
        EXPECT_FALSE(tiles.split(' ').contains("T")) << tiles.toStdString();
    }
    quillon.process.terminate();
    quillon.process.waitForFinished(10000);
    errors = QString::fromUtf8(quillon.process.readAllStandardError());
    EXPECT_EQ(errors.count("Keys: right Ctrl + right Alt + T is held by another program; that chord is "
                           "unavailable"),
              1)
        << errors.toStdString();
    xcb_ungrab_key(other, xT, typist.x().root(), mods);
    xcb_flush(other);
}

// Quillon's snap hot keys are core grabs on a connection of its own, which a
// look at others' grabs finds held as it would another program's: the
// paste picker's keys, taken with every modifier, take them for quillon's
// own and never name them as another program's, while a grab the test holds
// (Super+Alt+Esc) is named.
TEST(LeaderChord, QuillonsOwnHotKeysAreNeverTakenForAnotherProgramsGrabs)
{
    QUILLON_REQUIRE_DESKTOP();
    Typist typist;
    xcb_connection_t* other = typist.x().get();
    constexpr uint16_t superAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;
    xcb_grab_key(other, 0, typist.x().root(), superAlt, xEscape, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));

    QTemporaryDir home;
    QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                            "clipboard.isEnabled": {"type": "bool", "value": true},
                                            "snap.isEnabled": {"type": "bool", "value": true}})"));
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] {
        return quillon.log().contains("Snap active (shortcuts: true") &&
               quillon.log().contains("Clipboard activated");
    })) << quillon.log().toStdString();
    ASSERT_TRUE(quillon.waitForSettingsWindow());
    // The picker takes keys only over a history that has something in it:
    // xclip holds a text, and Ctrl+C has quillon read it.
    ClipboardOwner copied;
    ASSERT_TRUE(copied.holdText("copied"));
    {
        const QString armed = "Clipboard: paste tap armed";
        const qsizetype before = quillon.log().count(armed);
        HeldKeys ctrl(typist, {xCtrl});
        ASSERT_TRUE(waitFor([&] { return quillon.log().count(armed) > before; }))
            << quillon.log().toStdString();
        typist.tap(xC);
    }
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Clipboard: a copy joined the history"); }))
        << quillon.log().toStdString();
    {
        std::optional<HeldKeys> leader;
        ASSERT_TRUE(quillon.holdLeader("feature", [&] {
            leader.emplace(typist, std::vector<uint8_t>{xRightCtrl, xRightAlt});
        })) << quillon.log().toStdString();
        typist.tap(xC);
        ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Clipboard: picker opened"); }))
            << quillon.log().toStdString();
    }
    // The picker's keys are looked at together: once the test's grab is
    // named, every one of them has been answered.
    const auto named = [&](int key, int modifiers) {
        return quillon.log().contains(
            QStringLiteral("key %1 with modifiers 0x%2 is grabbed by another program")
                .arg(key)
                .arg(modifiers, 0, 16));
    };
    ASSERT_TRUE(waitFor([&] { return named(xEscape, superAlt); })) << quillon.log().toStdString();
    // Of snap's keys, the picker takes Return and the arrows.
    constexpr uint8_t xUp = 111, xDown = 116;
    for (const int key : {xReturn, xLeft, xRight, xUp, xDown})
        EXPECT_FALSE(named(key, superAlt)) << key;
    for (const int key : {xLeft, xRight})
        EXPECT_FALSE(named(key, superAlt | XCB_MOD_MASK_CONTROL)) << key;
    typist.tap(xEscape);
    xcb_ungrab_key(other, xEscape, typist.x().root(), superAlt);
    xcb_flush(other);
}

// With only the notch on, nothing is served under right Alt or under right
// Ctrl alone: typing with them reaches the focused window as if quillon were
// not running — no grab, so no focus change either.
TEST(LeaderChord, KeysNobodyServesReachTheFocusedWindowUntouched)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun quillon(home, true);
    KeyWindowLines window;
    ASSERT_TRUE(startWithKeyWindow(quillon, window)) << quillon.log().toStdString();
    QStringList& lines = window.lines;
    const auto readLines = [&] { window.read(); };
    Typist typist;
    for (const auto& [leader, letter] : {std::pair{xRightAlt, xE}, std::pair{xRightCtrl, xC}}) {
        typist.key(leader, true);
        typist.tap(letter);
        typist.key(leader, false);
    }
    typist.tap(xS);
    ASSERT_TRUE(waitFor([&] {
        readLines();
        return !lines.filter(QStringLiteral("release %1 ").arg(xS)).isEmpty();
    })) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("press %1 ").arg(xE)).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("press %1 ").arg(xC)).size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("focus-").isEmpty()) << lines.join('\n').toStdString();
}

// With no player answering, Right Ctrl + comma goes out as the keyboard's
// "previous" media key; the comma itself never reaches the focused window,
// neither its press nor its release.
TEST(LeaderChord, AMediaChordWithNoPlayerSendsTheMediaKeyAndNothingOfItsKey)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                            "notch.nowPlaying": {"type": "bool", "value": true}})"));
    KeyWindowLines window;
    ASSERT_TRUE(startWithKeyWindow(quillon, window)) << quillon.log().toStdString();
    QStringList& lines = window.lines;
    const auto readLines = [&] { window.read(); };
    constexpr int xComma = 59, xPreviousSong = 173;
    Typist typist;
    {
        std::optional<HeldKeys> leader;
        ASSERT_TRUE(quillon.holdLeader("command", [&] { leader.emplace(typist, std::vector{xRightCtrl}); }))
            << quillon.log().toStdString();
        // Held until Quillon has asked for the media key, as a person's
        // press outlasts it.
        typist.key(xComma, true);
        EXPECT_TRUE(waitFor([&] { return quillon.log().contains("sent the keyboard's media key"); }))
            << quillon.log().toStdString();
        typist.key(xComma, false);
    }
    typist.tap(xS);
    ASSERT_TRUE(waitFor([&] {
        readLines();
        return !lines.filter(QStringLiteral("release %1 ").arg(xS)).isEmpty() &&
               !lines.filter(QStringLiteral("release %1 ").arg(xPreviousSong)).isEmpty();
    })) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("press %1 ").arg(xPreviousSong)).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^(press|release) %1 ").arg(xComma))).isEmpty())
        << lines.join('\n').toStdString();
}

} // namespace
