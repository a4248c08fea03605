// Clipboard capture and the hold-Ctrl+V menu in a running quillon, typed
// through XTest into a line edit of the test's own.
#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/LineEditRun.h"
#include "common/StoppedThread.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"
#include "linux/XInput.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::Ewmh;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

uint8_t letterKey(char letter)
{
    // The letters' rows of a US keyboard, by X key code.
    static const QByteArray rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t starts[] = {24, 38, 52};
    for (int row = 0; row < 3; ++row)
        if (const qsizetype at = rows[row].indexOf(letter); at >= 0)
            return uint8_t(starts[row] + at);
    return 0;
}

/// Keys held on a keyboard the server takes for hardware: our own paste lets
/// go of them and presses them again, as it does for a person's keys (held
/// through XTest they would stay up).
struct PhysicalHeld {
    Typist& typist;
    uint16_t device;
    std::vector<uint8_t> keys;
    PhysicalHeld(Typist& t, uint16_t keyboard, std::vector<uint8_t> codes)
        : typist(t)
        , device(keyboard)
        , keys(std::move(codes))
    {
        for (const uint8_t key : keys)
            typist.physicalKey(device, key, true);
    }
    ~PhysicalHeld()
    {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            typist.physicalKey(device, *it, false);
    }
};

class ClipboardFeatureDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        ASSERT_TRUE(startOverLineEdit(home, clipboardOnSettings(), "Clipboard activated", quillon, edit));
        typist.moveTo(pointerX, pointerY);
    }

    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            typist.tap(letterKey(*c));
    }
    void chord(uint8_t key)
    {
        HeldKeys ctrl(typist, {xCtrl});
        typist.tap(key);
    }
    /// Types the text over whatever the line edit holds, then copies it.
    void copy(const char* text)
    {
        chord(xA);
        type(text);
        ASSERT_TRUE(waitFor([&] { return edit->text == text; })) << edit->text.toStdString();
        chord(xA);
        chord(xC);
        ASSERT_TRUE(waitFor([&] { return history().value(0) == text; })) << quillon->log().toStdString();
        typist.tap(xEnd);
    }
    QStringList history() const
    {
        QFile file(home.path() + "/data/Quillon/Clipboard.json");
        QStringList texts;
        if (!file.open(QIODevice::ReadOnly))
            return texts;
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue& entry : entries)
            texts << entry.toObject().value("text").toString();
        return texts;
    }
    int logCount(const QString& line) const { return int(quillon->log().count(line)); }
    /// With Ctrl held: waits until the paste tap says it is armed.
    bool pasteTapArmed(int before)
    {
        return waitFor([&] { return logCount("Clipboard: paste tap armed") > before; });
    }
    /// Ctrl held through XTest until the paste tap is armed.
    void holdCtrl()
    {
        const int armed = logCount("Clipboard: paste tap armed");
        typist.key(xCtrl, true);
        ASSERT_TRUE(pasteTapArmed(armed)) << quillon->log().toStdString();
    }
    std::optional<uint16_t> physicalKeyboard()
    {
        auto xi = quillon::platform::linux_::XInput::open([](const xcb_generic_event_t*) {});
        if (!xi || xi->physicalKeyboards().empty())
            return std::nullopt;
        return xi->physicalKeyboards().front();
    }
    /// Holds Ctrl+V past the hold time; Ctrl stays down while `ctrl` lives.
    void holdCtrlV(std::optional<PhysicalHeld>& ctrl, uint16_t keyboard)
    {
        const int armed = logCount("Clipboard: paste tap armed");
        ctrl.emplace(typist, keyboard, std::vector<uint8_t>{xCtrl});
        ASSERT_TRUE(pasteTapArmed(armed)) << quillon->log().toStdString();
        typist.key(xV, true);
        ASSERT_TRUE(waitFor([&] { return menu().has_value(); })) << quillon->log().toStdString();
        typist.key(xV, false);
    }
    /// Ctrl+V held past the hold time, through XTest, then both let go with
    /// the menu open.
    void openMenu()
    {
        holdCtrl();
        typist.key(xV, true);
        ASSERT_TRUE(waitFor([&] { return menu().has_value(); })) << quillon->log().toStdString();
        typist.key(xV, false);
        typist.key(xCtrl, false);
    }
    /// The paste menu: an override-redirect window just below and right of
    /// the pointer.
    std::optional<QRect> menu() { return overrideRedirectWindowAt(typist.x(), {pointerX + 4, pointerY + 4}); }
    /// The text stays as it is for a while: nothing pasted twice.
    void staysAt(const QString& text)
    {
        nothingHappensFor(500, "a second paste");
        EXPECT_EQ(edit->text, text);
    }

    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<LineEdit> edit;
    Typist typist;
};

TEST_F(ClipboardFeatureDesktop, CopiedTextIsStoredAndAHeldCtrlVPastesThePick)
{
    typist.tap(xH);
    typist.tap(xI);
    ASSERT_TRUE(waitFor([&] { return edit->text == "hi"; })) << edit->text.toStdString();
    // Select all and copy.
    typist.key(xCtrl, true);
    typist.tap(xA);
    typist.tap(xC);
    typist.key(xCtrl, false);
    const QString historyFile = home.path() + "/data/Quillon/Clipboard.json";
    ASSERT_TRUE(waitFor([&] {
        QFile file(historyFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"hi\"");
    })) << quillon->log().toStdString();

    // Hold Ctrl+V past the hold time: the menu opens instead of a paste.
    typist.tap(xEnd);
    ASSERT_NO_FATAL_FAILURE(openMenu());
    staysAt("hi");
    typist.tap(xDigit1);
    EXPECT_TRUE(waitFor([&] { return edit->text == "hihi"; })) << edit->text.toStdString();

    // A quick Ctrl+V pastes exactly once.
    holdCtrl();
    typist.tap(xV);
    typist.key(xCtrl, false);
    EXPECT_TRUE(waitFor([&] { return edit->text == "hihihi"; })) << edit->text.toStdString();
    staysAt("hihihi");

    // In the menu, a letter reaches the line edit and Escape closes it
    // without pasting.
    ASSERT_NO_FATAL_FAILURE(openMenu());
    typist.tap(xA);
    EXPECT_TRUE(waitFor([&] { return edit->text == "hihihia"; })) << edit->text.toStdString();
    typist.tap(xEscape);
    typist.tap(xDigit1);
    EXPECT_TRUE(waitFor([&] { return edit->text == "hihihia1"; }))
        << "the digit after Escape went to the menu: " << edit->text.toStdString();
}

// The Return that picks closes the menu on the key thread: a digit typed
// right behind it (0, 5 or 20 ms later) is the window's, never swallowed by a
// menu that is already over. The paste comes after a clipboard round trip, so
// the two may land in either order.
TEST_F(ClipboardFeatureDesktop, ADigitTypedRightBehindAReturnPickReachesTheWindow)
{
    copy("hi");
    typist.tap(xEnd);
    const int gaps[] = {0, 5, 20};
    const int rounds = qEnvironmentVariableIntValue("QUILLON_PICK_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("QUILLON_PICK_ROUNDS")
                           : 3;
    int arrived = 0;
    for (int round = 0; round < rounds; ++round) {
        const int gap = gaps[round % 3];
        SCOPED_TRACE("round " + std::to_string(round + 1) + ", digit " + std::to_string(gap) + " ms behind");
        const QString before = edit->text;
        ASSERT_NO_FATAL_FAILURE(openMenu());
        typist.tap(xReturn);
        // The typing cadence under test, not a wait for anything.
        if (gap > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        typist.tap(xDigit1);
        const bool both = waitFor([&] { return edit->text == before + "hi1" || edit->text == before + "1hi"; });
        EXPECT_TRUE(both) << edit->text.toStdString() << "\n" << quillon->log().toStdString();
        arrived += both;
        ASSERT_TRUE(waitFor([&] { return !menu().has_value(); }));
        if (!both)
            break;
    }
    std::cout << "digit behind a Return pick: " << arrived << " of " << rounds << " arrived" << std::endl;
}

// Copies land newest first; one whose owner marks it secret, as password
// managers do, is never kept.
TEST_F(ClipboardFeatureDesktop, CopiesAreKeptNewestFirstAndSecretOnesAreNot)
{
    copy("one");
    copy("two");
    copy("three");
    EXPECT_EQ(history(), QStringList({"three", "two", "one"}));

    auto* secret = new QMimeData;
    secret->setText("hunter");
    secret->setData("x-kde-passwordManagerHint", "secret");
    QGuiApplication::clipboard()->setMimeData(secret, QClipboard::Clipboard);
    // Ctrl+C with nothing selected leaves our clipboard as it is.
    chord(xC);
    copy("four");
    EXPECT_EQ(history(), QStringList({"four", "three", "two", "one"}));
}

// The paste tap swallows the Ctrl+V and posts one of its own.
TEST_F(ClipboardFeatureDesktop, QuickCtrlVPostsExactlyOnePaste)
{
    copy("hi");
    const int posted = logCount("Clipboard: paste posted");
    {
        // V right behind Ctrl, with no wait for anything in between.
        HeldKeys ctrl(typist, {xCtrl});
        typist.tap(xV);
    }
    EXPECT_TRUE(waitFor([&] { return edit->text == "hihi"; }))
        << edit->text.toStdString() << quillon->log().toStdString();
    staysAt("hihi");
    EXPECT_EQ(logCount("Clipboard: paste posted"), posted + 1) << quillon->log().toStdString();
}

// Ctrl held through XTest (as an on-screen keyboard or a remote desktop holds
// it) and V tapped again and again: a paste each time, never a "v".
TEST_F(ClipboardFeatureDesktop, CtrlHeldWithVTappedThreeTimesPastesThreeTimes)
{
    copy("hi");
    const int posted = logCount("Clipboard: paste posted");
    {
        HeldKeys ctrl(typist, {xCtrl});
        for (int taps = 1; taps <= 3; ++taps) {
            typist.tap(xV);
            ASSERT_TRUE(waitFor([&] { return edit->text == "hi" + QString("hi").repeated(taps); }))
                << taps << " " << edit->text.toStdString() << quillon->log().toStdString();
        }
    }
    staysAt("hihihihi");
    EXPECT_EQ(logCount("Clipboard: paste posted"), posted + 3) << quillon->log().toStdString();
}

// Copy after copy, each typed with Ctrl and C down 0 to 2 ms apart and each
// after the last was recorded (past the capture delay that merges quicker
// copies): every copy joins the history. The test owns the clipboard; the
// line edit, with nothing selected, leaves it alone.
TEST_F(ClipboardFeatureDesktop, CopiesTypedWithCtrlAndCTogetherAreEachRecorded)
{
    const int rounds = qEnvironmentVariableIntValue("QUILLON_COPY_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("QUILLON_COPY_ROUNDS")
                           : 40;
    for (int round = 0; round < rounds; ++round) {
        const QString text = QStringLiteral("copy %1").arg(round);
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        typist.key(xCtrl, true);
        // The typing cadence under test, not a wait for anything.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 * (round % 3)));
        typist.key(xC, true);
        typist.key(xC, false);
        typist.key(xCtrl, false);
        ASSERT_TRUE(waitFor([&] { return history().value(0) == text; }))
            << "copy " << round << " was not recorded\n"
            << quillon->log().toStdString();
    }
}

TEST_F(ClipboardFeatureDesktop, HeldMenuOpensAtThePointerAndTakesADigitWithCtrlHeld)
{
    const std::optional<uint16_t> keyboard = physicalKeyboard();
    if (!keyboard)
        GTEST_SKIP() << "the X server has no keyboard device besides XTest";
    copy("one");
    copy("two");
    Ewmh ewmh(typist.x());
    const auto active = ewmh.windowValue(typist.x().root(), "_NET_ACTIVE_WINDOW");
    {
        std::optional<PhysicalHeld> ctrl;
        holdCtrlV(ctrl, *keyboard);
        EXPECT_EQ(ewmh.windowValue(typist.x().root(), "_NET_ACTIVE_WINDOW"), active);
        typist.tap(xDigit2);
        EXPECT_TRUE(waitFor([&] { return edit->text == "twoone"; }))
            << edit->text.toStdString() << "\n"
            << quillon->log().toStdString();
        EXPECT_FALSE(menu().has_value());
    }
    staysAt("twoone");

    // A click on the line edit closes the menu without pasting.
    {
        std::optional<PhysicalHeld> ctrl;
        holdCtrlV(ctrl, *keyboard);
    }
    const std::optional<QPoint> centre = activeWindowCentre(typist.x());
    ASSERT_TRUE(centre);
    typist.moveTo(centre->x(), centre->y());
    typist.button(1, true);
    typist.button(1, false);
    EXPECT_TRUE(waitFor([&] { return !menu().has_value(); }));
    typist.moveTo(pointerX, pointerY);
    staysAt("twoone");
}

// With Ctrl let go, the open menu keeps its keys whatever the window
// manager grabs beside them (Esc, the arrows and the digits with some
// modifiers): Down moves the pick, Right shows the pins, a digit picks and
// Esc closes without pasting, after which the keys are the window's again.
class ClipboardMenuKeysDesktop : public ClipboardFeatureDesktop {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.path() + "/data/Quillon");
        QFile pins(home.path() + "/data/Quillon/ClipboardPins.json");
        ASSERT_TRUE(pins.open(QIODevice::WriteOnly));
        pins.write(R"({"pins":[{"text":"pin","firstCopiedAt":0}],"manualOrder":false})");
        pins.close();
        ClipboardFeatureDesktop::SetUp();
    }
};

TEST_F(ClipboardMenuKeysDesktop, DownRightADigitAndEscapeActWithCtrlLetGo)
{
    // The menu reads "two", "pin", "one": the newest copy, then the pins.
    copy("one");
    copy("two");
    ASSERT_NO_FATAL_FAILURE(openMenu());
    typist.tap(xDown);
    typist.tap(xReturn);
    EXPECT_TRUE(waitFor([&] { return edit->text == "twopin"; })) << edit->text.toStdString();
    ASSERT_TRUE(waitFor([&] { return !menu().has_value(); }));

    ASSERT_NO_FATAL_FAILURE(openMenu());
    typist.tap(xRight);
    typist.tap(xDigit1);
    EXPECT_TRUE(waitFor([&] { return edit->text == "twopinpin"; })) << edit->text.toStdString();
    ASSERT_TRUE(waitFor([&] { return !menu().has_value(); }));

    ASSERT_NO_FATAL_FAILURE(openMenu());
    typist.tap(xEscape);
    EXPECT_TRUE(waitFor([&] { return !menu().has_value(); })) << quillon->log().toStdString();
    typist.tap(xDigit1);
    EXPECT_TRUE(waitFor([&] { return edit->text == "twopinpin1"; }))
        << "the digit after Escape went to the menu: " << edit->text.toStdString();
}

// A key typed the moment a pick is made, in one burst with the pick itself, is held back for the paste: it lands after the pasted text, as
// typed, and never inside our Ctrl+V (as a Ctrl+7 the line edit drops).
// Picked by a digit and by Return, round after round.
TEST_F(ClipboardMenuKeysDesktop, AKeyTypedRightBehindAPickLandsAfterThePaste)
{
    copy("hi");
    typist.tap(xEnd);
    const int rounds = qEnvironmentVariableIntValue("QUILLON_PICK_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("QUILLON_PICK_ROUNDS")
                           : 4;
    int after = 0;
    qint64 slowest = 0;
    for (int round = 0; round < rounds; ++round) {
        const uint8_t pick = round % 2 ? xReturn : xDigit1;
        SCOPED_TRACE("round " + std::to_string(round + 1) + (round % 2 ? ", Return" : ", digit"));
        const QString before = edit->text;
        ASSERT_NO_FATAL_FAILURE(openMenu());
        QElapsedTimer typed;
        typed.start();
        typist.burst({{pick, true}, {pick, false}, {x7, true}, {x7, false}});
        const bool inOrder = waitFor([&] { return edit->text == before + "hi7"; });
        slowest = std::max(slowest, typed.elapsed());
        EXPECT_TRUE(inOrder) << edit->text.toStdString() << "\n" << quillon->log().toStdString();
        after += inOrder;
        ASSERT_TRUE(waitFor([&] { return !menu().has_value(); }));
        if (!inOrder)
            break;
    }
    std::cout << "a key 0 ms behind a pick: after the paste " << after << " of " << rounds
              << ", in the line edit at most " << slowest << " ms after it was typed" << std::endl;
}

// With Quillon's main thread stopped as the pick is made, no paste comes to
// end the hold: the key typed behind the pick reaches the window by the
// hold's own deadline, while the main thread is still stopped, and the paste
// follows once it runs on. A late main thread delays the paste, never a key.
TEST_F(ClipboardMenuKeysDesktop, AKeyHeldForAPasteGoesOnWhileTheMainThreadIsStopped)
{
    copy("hi");
    typist.tap(xEnd);
    const QString before = edit->text;
    ASSERT_NO_FATAL_FAILURE(openMenu());
    {
        StoppedThread main(pid_t(quillon->process.processId()));
        ASSERT_TRUE(main.isStopped()) << main.error;
        typist.burst({{xDigit1, true}, {xDigit1, false}, {x7, true}, {x7, false}});
        EXPECT_TRUE(waitFor([&] { return edit->text == before + "7"; })) << edit->text.toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return edit->text == before + "7hi"; }))
        << edit->text.toStdString() << "\n" << quillon->log().toStdString();
}

// Whether the XTest device has the key down: a key it pressed for a person
// must come up there once they let go, or the next synthetic press of it is
// no press at all.
bool xtestHolds(Typist& typist, uint8_t key)
{
    xcb_connection_t* c = typist.x().get();
    quillon::platform::linux_::XcbReply<xcb_input_xi_query_device_reply_t> devices(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); devices && it.rem;
         xcb_input_xi_device_info_next(&it)) {
        const std::string name(xcb_input_xi_device_info_name(it.data),
                               size_t(xcb_input_xi_device_info_name_length(it.data)));
        if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD || name.find("XTEST") == std::string::npos)
            continue;
        quillon::platform::linux_::XcbReply<xcb_input_query_device_state_reply_t> state(
            xcb_input_query_device_state_reply(c, xcb_input_query_device_state(c, uint8_t(it.data->deviceid)),
                                               nullptr));
        for (auto k = xcb_input_query_device_state_classes_iterator(state.get()); state && k.rem;
             xcb_input_input_state_next(&k)) {
            if (k.data->class_id == XCB_INPUT_INPUT_CLASS_KEY)
                return (reinterpret_cast<const xcb_input_key_state_t*>(k.data)->keys[key / 8] >> (key % 8)) & 1;
        }
    }
    return false;
}

// A key pressed right behind the pick on the person's own keyboard and still
// down as the paste goes out (a keystroke lasts longer than the clipboard
// read): the keyboard already counts it down, yet its press reaches the
// window after the pasted text, and once it is let go no device keeps it down.
TEST_F(ClipboardMenuKeysDesktop, AKeyStillDownAsThePasteGoesOutArrivesAndComesUp)
{
    const std::optional<uint16_t> keyboard = physicalKeyboard();
    if (!keyboard)
        GTEST_SKIP() << "the X server has no keyboard device besides XTest";
    // Held past the repeat delay on a loaded machine, the key would repeat
    // as it should, and the text would not tell one press from many.
    QProcess::execute("xset", {"r", "off"});
    copy("hi");
    typist.tap(xEnd);
    const QString before = edit->text;
    ASSERT_NO_FATAL_FAILURE(openMenu());
    typist.burst({{xDigit1, true}, {xDigit1, false}});
    typist.physicalKey(*keyboard, x7, true);
    EXPECT_TRUE(waitFor([&] { return edit->text == before + "hi7"; }))
        << edit->text.toStdString() << "\n" << quillon->log().toStdString();
    typist.physicalKey(*keyboard, x7, false);
    EXPECT_TRUE(waitFor([&] { return !typist.isDown(x7) && !xtestHolds(typist, x7); }));
    typist.tap(x7);
    EXPECT_TRUE(waitFor([&] { return edit->text == before + "hi77"; })) << edit->text.toStdString();
    QProcess::execute("xset", {"r", "on"});
}

// The clipboard chord opens the menu; a digit typed with the leader still
// held goes to the menu, not to the leader.
TEST_F(ClipboardFeatureDesktop, ChordMenuTakesADigitWithTheLeaderHeld)
{
    const std::optional<uint16_t> keyboard = physicalKeyboard();
    if (!keyboard)
        GTEST_SKIP() << "the X server has no keyboard device besides XTest";
    copy("one");
    copy("two");
    {
        std::optional<PhysicalHeld> leader;
        ASSERT_TRUE(quillon->holdLeader("feature", [&] {
            leader.emplace(typist, *keyboard, std::vector<uint8_t>{xRightCtrl, xRightAlt});
        })) << quillon->log().toStdString();
        typist.tap(xC);
        ASSERT_TRUE(waitFor([&] { return menu().has_value(); })) << quillon->log().toStdString();
        typist.tap(xDigit2);
        EXPECT_TRUE(waitFor([&] { return edit->text == "twoone"; }))
            << edit->text.toStdString() << "\n"
            << quillon->log().toStdString();
    }
    // The paste let go of the leader keys and pressed them again on the XTest
    // device for the person, who has let go since: they are up there too.
    EXPECT_TRUE(waitFor([&] { return !xtestHolds(typist, xRightCtrl) && !xtestHolds(typist, xRightAlt); }));
    staysAt("twoone");
}

} // namespace
