// A quick Ctrl+V typed through XTest into a GTK 3 entry while quillon's paste
// tap takes it over, with Ctrl and V let go in every order and at every gap a
// person ends a chord with: the entry sees exactly one V press, and it carries
// Control; never a bare V (a typed "v") and never a Ctrl press that no V
// follows.
#include "common/Desktop.h"
#include "common/LineEditRun.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

constexpr int controlMask = 4;

/// How a quick Ctrl+V ends: which key goes up first and how long after it
/// the other follows.
struct Release {
    const char* name;
    bool vFirst;
    int gapMs;
};

// Ctrl let go before V (the V then still held when quillon pastes), the two
// together, and Ctrl let go just after V, when quillon is about to paste
// with the Ctrl it saw held.
const Release releases[] = {
    {"CtrlUp80msBeforeV", false, 80}, {"CtrlUp30msBeforeV", false, 30}, {"CtrlUp10msBeforeV", false, 10},
    {"CtrlUp2msBeforeV", false, 2},   {"CtrlUpJustBeforeV", false, 0},  {"VAndCtrlUpTogether", true, 0},
    {"CtrlUp1msAfterV", true, 1},     {"CtrlUp3msAfterV", true, 3},     {"CtrlUp20msAfterV", true, 20},
};

// Names the case in GoogleTest's messages.
void PrintTo(const Release& release, std::ostream* out)
{
    *out << release.name;
}

std::string describe(const std::vector<LineEdit::Key>& keys, size_t from)
{
    std::ostringstream out;
    for (size_t i = from; i < keys.size(); ++i)
        out << (keys[i].press ? "press " : "release ") << keys[i].code << " state " << keys[i].state << "; ";
    return out.str();
}

void pause(int ms)
{
    // The typing cadence under test, not a wait for anything.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

/// Quillon with its clipboard tool over the GTK entry, the test owning the
/// clipboard.
class GtkEntryPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        ASSERT_TRUE(startOverLineEdit(home, clipboardOnSettings(), "Clipboard activated", quillon, edit,
                                      {"/usr/bin/python3", QUILLON_SOURCE_DIR "/tests/tools/gtk-entry.py"}));
        // The test owns the clipboard; the entry asks it for the text.
        QGuiApplication::clipboard()->setText("hi", QClipboard::Clipboard);
    }

    /// Left Ctrl down, 30 ms, V down, 60 ms, then the two let go as `how`
    /// says: a quick Ctrl+V as people type it.
    void quickCtrlV(const Release& how)
    {
        typist.key(xCtrl, true);
        pause(30);
        typist.key(xV, true);
        pause(60);
        typist.key(how.vFirst ? xV : xCtrl, false);
        pause(how.gapMs);
        typist.key(how.vFirst ? xCtrl : xV, false);
    }
    int releasesOf(uint8_t code) const
    {
        return int(std::count_if(edit->keys.begin(), edit->keys.end(),
                                 [&](const LineEdit::Key& k) { return !k.press && k.code == code; }));
    }
    int pastesPosted() const { return int(quillon->log().count("Clipboard: paste posted")); }

    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<LineEdit> edit;
    Typist typist;
};

class QuickPasteDesktop : public GtkEntryPaste, public ::testing::WithParamInterface<Release> {};

TEST_P(QuickPasteDesktop, TheEntrySeesExactlyOneCtrlV)
{
    const Release how = GetParam();
    const int rounds = qEnvironmentVariableIntValue("QUILLON_PASTE_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("QUILLON_PASTE_ROUNDS")
                           : 3;
    const int posted = pastesPosted();
    for (int round = 1; round <= rounds; ++round) {
        const size_t from = edit->keys.size();
        const QString before = edit->text;
        quickCtrlV(how);
        ASSERT_TRUE(waitFor([&] { return edit->text != before; }))
            << "round " << round << ": nothing was typed or pasted; the entry got "
            << describe(edit->keys, from) << "\n"
            << quillon->log().toStdString();
        // A key typed behind the paste: once its release is in, every key
        // event of the paste is.
        const int ends = releasesOf(xEnd);
        typist.tap(xEnd);
        ASSERT_TRUE(waitFor([&] { return releasesOf(xEnd) > ends; }));
        int vPresses = 0, bareV = 0;
        std::optional<size_t> lastV, lastCtrl;
        for (size_t i = from; i < edit->keys.size(); ++i) {
            const LineEdit::Key& key = edit->keys[i];
            if (!key.press)
                continue;
            if (key.code == xV) {
                ++vPresses;
                bareV += (key.state & controlMask) == 0;
                lastV = i;
            } else if (key.code == xCtrl) {
                lastCtrl = i;
            }
        }
        const std::string seen = describe(edit->keys, from);
        EXPECT_EQ(edit->text, before + "hi") << "round " << round << ": " << seen;
        EXPECT_EQ(vPresses, 1) << "round " << round << ": " << seen;
        EXPECT_EQ(bareV, 0) << "round " << round << ": a V without Control: " << seen;
        EXPECT_FALSE(lastCtrl && (!lastV || *lastCtrl > *lastV))
            << "round " << round << ": a Ctrl press that no V follows: " << seen;
        if (HasFailure())
            return;
    }
    nothingHappensFor(300, "a late second paste");
    EXPECT_EQ(edit->text, QString("hi").repeated(rounds));
    // Fewer when the key thread passed a V the main thread, busy starting,
    // left unanswered: the entry then had the person's own Ctrl+V.
    EXPECT_LE(pastesPosted(), posted + rounds) << quillon->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Releases, QuickPasteDesktop, ::testing::ValuesIn(releases),
                         [](const ::testing::TestParamInfo<Release>& info) { return info.param.name; });

class HeldVDesktop : public GtkEntryPaste {};

// Ctrl let go and V held on for seconds, repeating: the pick was made as Ctrl
// came up and the clipboard is what it pastes, so the paste goes out when V
// comes up at last, however long that took. No repeated "v" reaches the
// entry meanwhile.
TEST_F(HeldVDesktop, VHeldOnLongAfterCtrlPastesWhenItComesUp)
{
    // Repeats within the test's hold.
    run("xset", {"r", "rate", "200", "30"});
    typist.key(xCtrl, true);
    pause(30);
    typist.key(xV, true);
    pause(60);
    typist.key(xCtrl, false);
    pause(3000);
    typist.key(xV, false);
    ASSERT_TRUE(waitFor([&] { return edit->text == "hi"; }))
        << edit->text.toStdString() << "; " << describe(edit->keys, 0) << quillon->log().toStdString();
    const int ends = releasesOf(xEnd);
    typist.tap(xEnd);
    ASSERT_TRUE(waitFor([&] { return releasesOf(xEnd) > ends; }));
    EXPECT_EQ(edit->text, "hi");
    const auto vPresses = [&](bool withControl) {
        return std::count_if(edit->keys.begin(), edit->keys.end(), [&](const LineEdit::Key& k) {
            return k.press && k.code == xV && bool(k.state & controlMask) == withControl;
        });
    };
    EXPECT_EQ(vPresses(true), 1) << describe(edit->keys, 0);
    EXPECT_EQ(vPresses(false), 0) << describe(edit->keys, 0);
    EXPECT_FALSE(quillon->log().contains("dropped")) << quillon->log().toStdString();
}

} // namespace
