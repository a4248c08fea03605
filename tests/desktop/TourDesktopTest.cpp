// The getting-started tour in a running quillon: the shelf card's sample,
// dragged out of the settings window towards the top centre, reaches the shelf
// like any file, and a card's "Show me" runs the feature for real.
#include "common/HandDrag.h"
#include "common/HeldKeys.h"
#include "common/ShelfDesktop.h"
#include "common/XKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

using namespace quillon::testing;
using quillon::platform::linux_::XcbReply;

using namespace quillon::testing::xkeys;

// Where the settings window (934 × 648) draws what the test presses, in its
// client area: General's "Take the Tour", the shelf card's sample tile and a
// feature card's "Show me".
const QPoint takeTheTour(844, 161);
const QPoint sampleTile(352, 248);
const QPoint showMe(367, 215);

const QByteArray shelfAndClipboardOn = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                          "shelf.isEnabled": {"type": "bool", "value": true},
                                          "clipboard.isEnabled": {"type": "bool", "value": true}})";

class TourDesktop : public ShelfDesktop {
protected:
    /// The settings window with this title; none while it is not shown.
    QString settingsWindowId(const QString& title)
    {
        return run("xdotool", {"search", "--onlyvisible", "--pid",
                               QString::number(quillon->process.processId()), "--name", "^" + title + "$"})
            .section('\n', 0, 0)
            .trimmed();
    }
    /// Whether the keyboard goes to the settings window with this title.
    bool hasFocus(const QString& title)
    {
        const QString id = settingsWindowId(title);
        xcb_connection_t* c = typist.x().get();
        XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return !id.isEmpty() && focus && focus->focus == xcb_window_t(id.toULong());
    }
    /// The settings window's client area on the screen; none while it is not shown.
    std::optional<QRect> settingsWindow(const QString& title)
    {
        const QString id = settingsWindowId(title);
        if (id.isEmpty())
            return std::nullopt;
        // Where the client area lies on the root, whatever frame the window manager adds.
        xcb_connection_t* c = typist.x().get();
        const auto window = xcb_window_t(id.toULong());
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, typist.x().root(), 0, 0), nullptr));
        if (!geometry || !origin)
            return std::nullopt;
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    /// A click where the server has the pointer go: the press goes to the
    /// window under it, which hears of it in order.
    void clickAt(const QPoint& at)
    {
        typist.moveTo(at.x(), at.y());
        typist.button(1, true);
        typist.button(1, false);
    }
    QString settingsFile() const { return home.path() + "/config/Quillon/" QUILLON_APP_ID ".json"; }
    /// Starts quillon, opens the tour from General and presses Return
    /// `steps` times; the settings window's client area, once the last card
    /// has come to rest.
    std::optional<QRect> openTour(int steps)
    {
        startQuillon(shelfAndClipboardOn);
        if (!quillon->waitForSettingsWindow()) {
            // With a tray the window waits to be asked for: a second launch asks.
            QuillonRun second(home, QuillonRun::keepSettings());
            EXPECT_TRUE(second.start());
            second.process.waitForFinished(10000);
            EXPECT_TRUE(quillon->waitForSettingsWindow()) << "the second launch brought no window forward";
        }
        std::optional<QRect> window;
        if (!waitFor([&] { return (window = settingsWindow("General")).has_value(); }))
            return std::nullopt;
        clickAt(window->topLeft() + takeTheTour);
        if (!waitFor([&] { return (window = settingsWindow("Getting Started")).has_value(); }))
            return std::nullopt;
        // The window manager gives the window the keyboard as it handles the
        // click, which on a loaded machine may come after the tour shows.
        if (!waitFor([&] { return hasFocus("Getting Started"); })) {
            ADD_FAILURE() << "the tour never had the keyboard";
            return std::nullopt;
        }
        // Each Return moves the tour on a card, and the tour stores where it is.
        for (int card = 1; card <= steps; ++card) {
            typist.tap(xReturn);
            if (!waitFor([&] { return storedInt(settingsFile(), "onboarding.index") == card; })) {
                ADD_FAILURE() << "Return did not move the tour on to card " << card << "\n"
                              << quillon->log().toStdString();
                return std::nullopt;
            }
        }
        // The card slides in; its parts are where the test presses once it rests.
        const QString inPlace = QStringLiteral("Tour: card %1 in place").arg(steps);
        if (!waitFor([&] { return quillon->log().contains(inPlace); })) {
            ADD_FAILURE() << "card " << steps << " never came to rest\n" << quillon->log().toStdString();
            return std::nullopt;
        }
        return window;
    }
};

TEST_F(TourDesktop, TheSampleDraggedFromTheTourLandsOnTheShelf)
{
    // Past the welcome card and the five steps before the shelf's.
    const std::optional<QRect> window = openTour(6);
    ASSERT_TRUE(window) << "the tour did not open";

    HandDrag drag(typist);
    drag.press(window->topLeft() + sampleTile);
    ASSERT_TRUE(drag.moveTo({centre - 300, 300}, 12)) << "the drag did not begin";
    // The cue hangs below the notch; within reach of it the shelf opens.
    ASSERT_TRUE(waitFor([&] { return cue().has_value(); })) << "no \"drop files here\" cue";
    const QRect chip = *cue();
    drag.moveTo({chip.left() - 40, chip.bottom() + 30}, 12);
    ASSERT_TRUE(waitFor([&] { return shelf().has_value(); })) << quillon->log().toStdString();
    // Quillon is the drag's source and its target: the button goes up once
    // the shelf has heard the drag over it and its answer is back.
    const auto over = [&] { return int(quillon->log().count("Shelf: a drag of files came over the shelf")); };
    const int before = over();
    drag.moveTo(shelf()->center(), 6);
    ASSERT_TRUE(drag.release(shelfWindow(), [&] { return over() > before; })) << quillon->log().toStdString();
    EXPECT_TRUE(waitFor([&] { return itemCount() == 1; })) << quillon->log().toStdString();
}

TEST_F(TourDesktop, ShowMeOpensTheClipboardPickerAtThePointer)
{
    // Something to pick, copied while the tour opens.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied before the tour"));
    // Past the welcome card and the two steps before the clipboard's.
    const std::optional<QRect> window = openTour(3);
    ASSERT_TRUE(window) << "the tour did not open";
    const QPoint button = window->topLeft() + showMe;
    const auto pickerAtPointer = [&]() -> std::optional<QRect> {
        for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
            if (w.geometry.height() > 40 && w.geometry.adjusted(-30, -30, 30, 30).contains(button))
                return w.geometry;
        }
        return std::nullopt;
    };
    ASSERT_FALSE(pickerAtPointer());
    clickAt(button);
    EXPECT_TRUE(waitFor([&] { return pickerAtPointer().has_value(); })) << quillon->log().toStdString();
    typist.tap(xEscape);
    EXPECT_TRUE(waitFor([&] { return !pickerAtPointer(); }));
}

} // namespace
