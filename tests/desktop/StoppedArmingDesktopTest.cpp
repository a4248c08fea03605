// Quillon's main thread stopped in the middle of arming a tap, as a loaded
// machine may stop it: the keyboard is the key thread's, which answers it
// alone, so every key typed meanwhile reaches the focused window while the
// main thread is still stopped, and the flow being armed goes on once it
// runs again. Keys go through XTest into a GTK entry, which reports them.
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/LineEditRun.h"
#include "common/ThreadBreakpoint.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

// Where the main thread is held: the arming's publishing step, where the
// taps' table is handed to the key thread. Its caller must be the arming
// itself.
constexpr char armingFunction[] = "_ZN7quillon8platform6linux_17X11KeyInterceptor3armE";
constexpr char publishingStep[] = "_ZN7quillon8platform6linux_17X11KeyInterceptor9shareTapsE";
constexpr qint64 stopMs = 2000;

class StoppedArming : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        ASSERT_TRUE(startOverLineEdit(home, clipboardOnSettings(), "Clipboard activated", quillon, edit,
                                      {"/usr/bin/python3", QUILLON_SOURCE_DIR "/tests/tools/gtk-entry.py", "hi", "2"}));
        typist.moveTo(pointerX, pointerY);
    }

    int releasesOf(uint8_t code) const
    {
        return int(std::count_if(edit->keys.begin(), edit->keys.end(),
                                 [&](const LineEdit::Key& k) { return !k.press && k.code == code; }));
    }
    int logCount(const QString& line) const { return int(quillon->log().count(line)); }
    std::string seen() const
    {
        std::ostringstream out;
        for (const LineEdit::Key& key : edit->keys)
            out << (key.press ? "press " : "release ") << key.code << " state " << key.state << "; ";
        return out.str();
    }
    /// The paste menu, just below and right of the pointer.
    bool menuShown() { return overrideRedirectWindowAt(typist.x(), {pointerX + 4, pointerY + 4}).has_value(); }
    /// The entry's text selected and copied, once in quillon's history: the
    /// menu's first entry.
    bool copied(const QString& text)
    {
        {
            HeldKeys ctrl(typist, {xCtrl});
            typist.tap(xA);
            typist.tap(xC);
        }
        typist.tap(xEnd);
        return waitFor([&] {
            QFile file(home.path() + "/data/Quillon/Clipboard.json");
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(("\"" + text + "\"").toUtf8());
        });
    }

    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<LineEdit> edit;
    Typist typist;
};

// The paste menu's tap is armed as Ctrl+V is held past the hold time; the
// main thread stops in the middle of that arming for two seconds. Typed
// meanwhile: a plain key, the feature leader with a letter nothing serves
// under it (its leader keys are grabbed, so the key thread answers them), and
// another plain key. Each reaches the entry while the main thread is still
// stopped; once it runs on, the menu opens and its digit pastes.
TEST_F(StoppedArming, NoKeyWaitsForAMainThreadStoppedInsideAnArming)
{
    ASSERT_TRUE(copied("hi")) << quillon->log().toStdString();
    const int armed = logCount("Clipboard: paste tap armed");
    typist.key(xCtrl, true);
    ASSERT_TRUE(waitFor([&] { return logCount("Clipboard: paste tap armed") > armed; }))
        << quillon->log().toStdString();
    // Set from here on, and watched until the menu's arming comes to it.
    ThreadBreakpoint breakpoint(pid_t(quillon->process.processId()), publishingStep, armingFunction);
    ASSERT_TRUE(breakpoint.isSet()) << breakpoint.error;
    typist.key(xV, true);
    ASSERT_TRUE(waitFor([&] { return breakpoint.hit(); })) << "the menu's tap was never armed "
                                                          << breakpoint.error << "\n"
                                                          << quillon->log().toStdString();
    QElapsedTimer stopped;
    stopped.start();
    typist.key(xV, false);
    typist.key(xCtrl, false);

    struct Typed {
        const char* what;
        uint8_t code;
        int before;
        bool reached;
    };
    std::vector<Typed> typed;
    const auto type = [&](const char* what, uint8_t code, const std::vector<uint8_t>& held) {
        Typed t{what, code, releasesOf(code), false};
        for (const uint8_t key : held)
            typist.key(key, true);
        typist.tap(code);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            typist.key(*it, false);
        t.reached = waitFor([&] { return releasesOf(code) > t.before; });
        typed.push_back(t);
        return t.reached;
    };
    // Once a key is frozen, whatever follows it waits too: typing stops.
    if (type("a plain A", xA, {}) && type("K under the feature leader", xK, {xRightCtrl, xRightAlt}))
        type("a plain S", xS, {});
    waitFor([&] { return stopped.elapsed() >= stopMs; }, int(stopMs) + 1000);
    breakpoint.release();

    for (const Typed& t : typed) {
        EXPECT_TRUE(t.reached) << t.what << " stayed frozen while the main thread was stopped; after it went on "
                               << (waitFor([&] { return releasesOf(t.code) > t.before; })
                                       ? "it reached the entry"
                                       : "it never reached the entry")
                               << "\n"
                               << seen() << "\n"
                               << quillon->log().toStdString();
    }
    if (HasFailure())
        return;

    // The arming goes on: the menu opens, and its first entry pastes.
    ASSERT_TRUE(waitFor([&] { return menuShown(); })) << quillon->log().toStdString();
    const QString before = edit->text;
    EXPECT_EQ(before, "hias") << seen();
    typist.tap(xDigit1);
    EXPECT_TRUE(waitFor([&] { return edit->text == before + "hi"; }))
        << edit->text.toStdString() << "\n"
        << quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return !menuShown(); }));
}

} // namespace
