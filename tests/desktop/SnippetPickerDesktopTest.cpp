// The snippet picker in a running quillon: opened with the leader chord over
// a line edit of the test's own, narrowed by typing, and pasting the pick.
#include "common/Desktop.h"
#include "common/SnippetPickerRig.h"
#include "common/HeldKeys.h"
#include "common/LineEditRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"
#include "linux/Ewmh.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::Ewmh;

// X key codes of the physical keys (evdev code + 8).
using namespace quillon::testing::xkeys;

class SnippetPickerDesktop : public SnippetPickerRig {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        QDir().mkpath(home.path() + "/data/Quillon");
        QFile file(home.path() + "/data/Quillon/Snippets.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"([{"id":"00000000-0000-0000-0000-000000000001","trigger":"b","body":"bee"},
                       {"id":"00000000-0000-0000-0000-000000000002","trigger":"a","body":"ay"},
                       {"id":"00000000-0000-0000-0000-000000000003","trigger":"c","body":"sea"},
                       {"id":"00000000-0000-0000-0000-000000000004","trigger":"greet","body":"Dear {cursor},"}])");
        file.close();
        ASSERT_TRUE(startOverLineEdit(home,
                                      QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                             "snippets.isEnabled": {"type": "bool", "value": true}})"),
                                      "Snippets activated", quillon, edit));
        typist.moveTo(pointerX, pointerY);
    }
};

TEST_F(SnippetPickerDesktop, TypingNarrowsAndReturnPastesWithTheCaretPlaced)
{
    Ewmh ewmh(typist.x());
    const auto active = ewmh.windowValue(typist.x().root(), "_NET_ACTIVE_WINDOW");
    openPicker();
    const QRect full = *picker();
    EXPECT_EQ(full.size(), QSize(340, 201));
    EXPECT_LE(std::abs(full.left() - (pointerX + 4)), 1) << full.left();
    EXPECT_LE(std::abs(full.top() - (pointerY + 4)), 1) << full.top();
    EXPECT_EQ(ewmh.windowValue(typist.x().root(), "_NET_ACTIVE_WINDOW"), active);

    // Letters typed with a modifier held join the query as well (chords
    // the window manager binds, such as Super+E, stay its own).
    {
        HeldKeys super(typist, {xSuper});
        typist.tap(xG);
    }
    {
        HeldKeys alt(typist, {xAlt});
        typist.tap(xR);
    }
    typist.tap(xE);
    ASSERT_TRUE(waitFor([&] { return picker() && picker()->height() == 99; }))
        << (picker() ? picker()->height() : -1) << quillon->log().toStdString();
    EXPECT_EQ(picker()->top(), full.top());
    EXPECT_EQ(edit->text, "") << "typed keys reached the line edit";

    typist.tap(xReturn);
    // The caret keys follow the paste: what is typed before they arrive
    // would land after the comma.
    ASSERT_TRUE(waitFor([&] { return edit->text == "Dear ," && edit->caret == 5; }))
        << edit->text.toStdString() << " caret " << edit->caret << quillon->log().toStdString();
    EXPECT_FALSE(picker().has_value());
    type({xB, xO, xB});
    EXPECT_TRUE(waitFor([&] { return edit->text == "Dear bob,"; }))
        << edit->text.toStdString() << quillon->log().toStdString();

    // Another client asking the clipboard finds the text with both marks, so
    // clipboard histories leave it out.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QStringList formats = data->formats();
    EXPECT_TRUE(formats.contains("org.nspasteboard.TransientType")) << formats.join(' ').toStdString();
    EXPECT_TRUE(formats.contains("x-kde-passwordManagerHint")) << formats.join(' ').toStdString();
}

TEST_F(SnippetPickerDesktop, TabReachesTheWindowAndEscapeClickAndSwitchCloseWithoutInserting)
{
    openPicker();
    typist.tap(xTab);
    EXPECT_TRUE(waitFor([&] { return edit->tabs == 1; })) << "the Tab never reached the line edit";
    EXPECT_TRUE(picker().has_value()) << "Tab closed the picker";

    typist.tap(xEscape);
    EXPECT_TRUE(waitFor([&] { return !picker().has_value(); }));

    // A click on the line edit closes it.
    openPicker();
    const std::optional<QPoint> centre = activeWindowCentre(typist.x());
    ASSERT_TRUE(centre);
    ASSERT_FALSE(picker()->contains(*centre));
    typist.moveTo(centre->x(), centre->y());
    typist.button(1, true);
    typist.button(1, false);
    EXPECT_TRUE(waitFor([&] { return !picker().has_value(); })) << quillon->log().toStdString();

    // Another window coming forward closes it.
    typist.moveTo(pointerX, pointerY);
    openPicker();
    LineEdit other;
    ASSERT_TRUE(waitFor([&] { return other.ready; }));
    EXPECT_TRUE(waitFor([&] { return !picker().has_value(); }));
    EXPECT_EQ(edit->text, "");
    EXPECT_EQ(other.text, "");
}

} // namespace
