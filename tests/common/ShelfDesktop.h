#pragma once

// A running quillon with the shelf on, and what a desktop test reads of the
// shelf: its panels at the top centre and the items stored on disk. Include
// only from tests/desktop.

#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/DragSource.h"
#include "common/HandDrag.h"
#include "common/Pings.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "shelf/ShelfStore.h"

#include <QByteArray>
#include <QDir>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace quillon::testing {

inline const QByteArray shelfOn = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                      "shelf.isEnabled": {"type": "bool", "value": true}})";
/// The shelf on, stashing new screenshots.
inline const QByteArray shelfWithScreenshots = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                                   "shelf.autoScreenshots": {"type": "bool", "value": true},
                                                   "shelf.isEnabled": {"type": "bool", "value": true}})";

class ShelfDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUILLON_REQUIRE_DESKTOP();
        platform::linux_::XcbReply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
            typist.x().get(), xcb_get_geometry(typist.x().get(), typist.x().root()), nullptr));
        ASSERT_TRUE(root);
        centre = root->width / 2;
    }
    QString shelfFolder() const { return home.path() + "/data/Quillon/Shelf"; }
    /// Item folders holding at least one file.
    int itemCount() const
    {
        int n = 0;
        for (const QString& name : QDir(shelfFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (ShelfStore::idOfFolderName(name) &&
                !QDir(shelfFolder() + "/" + name).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
                ++n;
        }
        return n;
    }
    /// An override-redirect window at the top centre whose height lies in
    /// [minHeight, maxHeight].
    std::optional<TopWindow> topWindowOf(int minHeight, int maxHeight)
    {
        for (const TopWindow& w : overrideRedirectWindows(typist.x())) {
            const QRect& g = w.geometry;
            if (g.top() == 0 && g.left() < centre && g.right() > centre && g.height() >= minHeight &&
                g.height() <= maxHeight)
                return w;
        }
        return std::nullopt;
    }
    std::optional<QRect> topWindow(int minHeight, int maxHeight)
    {
        const std::optional<TopWindow> window = topWindowOf(minHeight, maxHeight);
        return window ? std::optional<QRect>(window->geometry) : std::nullopt;
    }
    // The cue hangs 22 points below the notch, the open shelf 96.
    std::optional<QRect> cue() { return topWindow(30, 70); }
    std::optional<QRect> shelf() { return topWindow(100, 200); }
    /// The open shelf's X window; none while it is closed.
    xcb_window_t shelfWindow()
    {
        const std::optional<TopWindow> window = topWindowOf(100, 200);
        return window ? window->id : xcb_window_t(XCB_WINDOW_NONE);
    }
    /// A window of the running quillon, to ping: any one answers for it.
    xcb_window_t quillonWindow()
    {
        return quillon ? pings.windowOf(quillon->process.processId()) : xcb_window_t(XCB_WINDOW_NONE);
    }
    void startQuillon(const QByteArray& settings = shelfOn)
    {
        quillon.emplace(home, settings);
        ASSERT_TRUE(quillon->start());
        ASSERT_TRUE(waitFor([&] { return quillon->log().contains("Feature Shelf: ON"); }))
            << quillon->log().toStdString();
    }

    int logCount(const QString& text) { return int(quillon->log().count(text)); }
    /// Drags `paths` from a GTK program onto the open shelf and lets go. The
    /// program stays until the next drag: the drop's data comes from it.
    void dropOnShelf(const QStringList& paths)
    {
        QStringList arguments{QUILLON_SOURCE_DIR "/tests/tools/gtk-dragsource.py"};
        arguments += paths;
        m_source.reset();
        DragSource& source = m_source.emplace("/usr/bin/python3", arguments);
        ASSERT_TRUE(source.waitReady());
        m_sourceWindow = pings.shownAt(source.area.center(), source.processId());
        ASSERT_TRUE(m_sourceWindow) << "the drag source does not show";
        HandDrag drag(typist);
        drag.press(source.area.center());
        ASSERT_TRUE(drag.moveTo({centre - 300, 300}, 12)) << "the drag did not begin";
        ASSERT_TRUE(waitFor([&] { return cue().has_value(); })) << "no cue";
        const QRect chip = *cue();
        const int reached = logCount("Shelf: drag came within reach");
        drag.moveTo({chip.left() - 40, chip.bottom() + 30}, 12);
        ASSERT_TRUE(waitFor([&] { return logCount("Shelf: drag came within reach") > reached && shelf(); }))
            << quillon->log().toStdString();
        // Over the shelf from above, as a hand comes down from the notch.
        drag.moveTo({centre, 10}, 8);
        const int over = logCount("Shelf: a drag of files came over the shelf");
        drag.moveTo(shelf()->center(), 6);
        const xcb_window_t view = shelfWindow();
        ASSERT_TRUE(drag.release(view, [&] {
            return logCount("Shelf: a drag of files came over the shelf") > over;
        })) << quillon->log().toStdString();
    }
    /// Closes the open shelf with a click away from it.
    void closeShelf()
    {
        typist.moveTo(centre, 500);
        typist.button(1, true);
        typist.button(1, false);
        ASSERT_TRUE(waitFor([&] { return !shelf(); }));
    }

    Typist typist;
    Pings pings;
    int centre = 0;
    QTemporaryDir home;
    std::optional<QuillonRun> quillon;
    std::optional<DragSource> m_source;
    /// The drag source's window: idle once it has handed over the drop (a
    /// test may ping it beside quillon, to tell the machine's load apart).
    xcb_window_t m_sourceWindow = XCB_WINDOW_NONE;
};

} // namespace quillon::testing
