/*
 * Checks that every settings pane, the tour card, the app picker and the tray menu stay readable
 * under the Fusion style in both the light and dark palettes. Each test builds views over fakes,
 * grabs them to an image and measures contrast with the relative-luminance formula: text must
 * reach 4.5:1 against what lies behind it, and edges, switch tracks, focus rings and icon-only
 * marks must reach 3:1. The helpers read a background from a widget's corners or from the pixel
 * left of it, and take as ink the pixel in a box that differs most from that background.
 * shortfalls walks a pane's visible, enabled children and records what it measured, so tests can
 * confirm the intended texts were reached.
 */
#include "UiFixture.h"

#include "features/clipboard/ClipboardFeature.h"
#include "features/jump/JumpFeature.h"
#include "features/snap/SnapFeature.h"
#include "features/snippets/SnippetsFeature.h"
#include "platform/HotKeys.h"
#include "settings/SettingsKeys.h"
#include "support/DS.h"
#include "ui/SettingsPaneView.h"
#include "ui/StatusMenuController.h"
#include "ui/controls/AppChips.h"
#include "ui/controls/AppPickerSheet.h"
#include "ui/controls/SnapNowRow.h"
#include "ui/panes/ClipboardPane.h"
#include "ui/tour/TourPane.h"
#include "widgets/SegmentButton.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QUuid>
#include <cmath>

namespace quillon {
namespace {

using testing::UiFixture;

// Linearises one sRGB channel in 0..1. Values up to 0.03928 scale by 1/12.92, and higher ones
// follow the 2.4 power curve; for example, 0.5 gives (0.555/1.055)^2.4 ≈ 0.214.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels, so white gives 1 and black gives 0, with green weighing
// most.
double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter luminance plus 0.05 over the darker plus 0.05. Argument order does not matter, and
// the result runs from 1 for equal colours to 21 for black on white (1.05/0.05).
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// `colour` drawn over `under`, as a painter blends it.
QColor over(const QColor& colour, const QColor& under)
{
    // Each channel mixes by alpha a: an opaque colour returns itself and a transparent one returns
    // under, so black at 0.5 over white gives mid grey. The result is opaque, so later contrast
    // sees no alpha.
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + under.redF() * (1 - a)),
                            float(colour.greenF() * a + under.greenF() * (1 - a)),
                            float(colour.blueF() * a + under.blueF() * (1 - a)));
}

/// What is drawn behind `widget`: of its four corners in the pane's capture,
/// the one that differs most from `ink` (a corner may touch a glyph).
QColor behind(const QImage& capture, QWidget& root, QWidget& widget, const QColor& ink)
{
    // The widget's rectangle in root coordinates. Each corner is then scaled by the device pixel
    // ratio, because the grab holds physical pixels.
    const QRect r(widget.mapTo(&root, QPoint(0, 0)), widget.size());
    QColor best;
    double farthest = -1;
    for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        const QPoint at = p * capture.devicePixelRatio();
        // Corners that fall outside the capture are skipped rather than read.
        if (!capture.rect().contains(at))
            continue;
        const QColor c = capture.pixelColor(at);
        const double d = contrast(c, ink);
        // farthest starts at -1, so the first corner inside the capture is always taken, since
        // every ratio is at least 1.
        if (d > farthest) {
            farthest = d;
            best = c;
        }
    }
    return best;
}

/// The pixel just outside a control, left of it at mid-height.
QColor beside(const QImage& capture, QWidget& root, QWidget& widget)
{
    // Four logical pixels left of the widget at half its height, mapped into root and scaled to
    // physical pixels. A point off the capture falls back to white.
    const QPoint at = widget.mapTo(&root, QPoint(-4, widget.height() / 2)) * capture.devicePixelRatio();
    return capture.rect().contains(at) ? capture.pixelColor(at) : QColor(Qt::white);
}

/// The pixel inside `rect` of `capture` (logical pixels) that differs most
/// from `back`: the ink of a glyph drawn there.
QColor inkIn(const QImage& capture, const QRect& rect, const QColor& back)
{
    QColor best = back;
    // With a threshold of 1 and a strict comparison, a box whose pixels all equal back returns
    // back itself.
    double farthest = 1;
    const qreal ratio = capture.devicePixelRatio();
    // The logical box is scaled to physical pixels: at ratio 2, a 10x10 box at (5,5) becomes 20x20
    // at (10,10). The loops below run to bottom and right inclusive, so the whole box is covered.
    const QRect pixels(rect.topLeft() * ratio, rect.size() * ratio);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (!capture.rect().contains(x, y))
                continue;
            const QColor c = capture.pixelColor(x, y);
            if (const double d = contrast(c, back); d > farthest) {
                farthest = d;
                best = c;
            }
        }
    }
    return best;
}

// One failed measurement: a description of the text or control, and the ratio it reached.
struct Shortfall {
    QString what;
    double ratio;
};

/// What failed, and in `seen` the texts and controls measured.
std::vector<Shortfall> shortfalls(QWidget& root, QStringList& seen)
{
    // A single grab serves every widget, so all of them are judged on the same frame.
    const QImage capture = root.grab().toImage();
    std::vector<Shortfall> found;
    // Records a shortfall only when ratio falls below minimum. The 1e-6 slack keeps a value such
    // as 4.4999999, which reaches the threshold up to rounding, from failing.
    const auto need = [&](double ratio, double minimum, const QString& what) {
        if (ratio + 1e-6 < minimum)
            found.push_back({what, ratio});
    };
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // Hidden and disabled widgets are not measured, and neither are widgets narrower than two
        // pixels.
        if (!w->isVisibleTo(&root) || !w->isEnabled() || w->width() < 2)
            continue;
        const QPalette& p = w->palette();
        // Each widget is measured as at most one kind, in this order, and a label holding only
        // whitespace is skipped. The label's ink may carry alpha, so it is blended over the
        // measured background before the ratio is taken.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().trimmed().isEmpty()) {
            const QColor ink = p.color(QPalette::Active, label->foregroundRole());
            const QColor back = behind(capture, root, *label, ink);
            need(contrast(over(ink, back), back), 4.5,
                 QStringLiteral("label \"%1\"").arg(label->text().left(40)));
            seen << label->text();
        } else if (auto* segment = qobject_cast<SegmentButton*>(w)) {
            // A checked segment is judged as accent fill with on-accent ink, and an unchecked one
            // as Base fill with ButtonText. Both colours come from the palette, not from the
            // capture.
            const QColor fill = segment->isChecked() ? DS::controlAccent(p) : p.color(QPalette::Base);
            const QColor ink = segment->isChecked() ? DS::onAccent(p) : p.color(QPalette::ButtonText);
            need(contrast(ink, fill), 4.5, QStringLiteral("segment \"%1\"").arg(segment->text()));
            // The row's edge against what lies outside the whole row.
            need(contrast(segment->isChecked() ? DS::controlAccent(p) : DS::controlEdge(p),
                          beside(capture, root, *w->parentWidget())),
                 3, QStringLiteral("segment edge \"%1\"").arg(segment->text()));
        } else if (auto* chip = qobject_cast<AppChip*>(w)) {
            // The cross is the Remove control's only visual: 3:1 against the
            // chip, measured on the drawn pixels.
            QWidget& cross = *chip->removeButton();
            // The chip's fill is blended over the pixel just left of the chip, so any alpha in it
            // is resolved against the real surroundings before the cross is searched for.
            const QColor fill = over(AppChip::fill(p), beside(capture, root, *chip));
            const QColor ink = inkIn(capture, QRect(cross.mapTo(&root, QPoint(0, 0)), cross.size()), fill);
            need(contrast(ink, fill), 3, QStringLiteral("cross of chip \"%1\"").arg(chip->name()));
            // One entry per chip measured, so the test can count that every list of apps was
            // reached.
            seen << QStringLiteral("chip");
        } else if (auto* toggle = qobject_cast<ToggleSwitch*>(w)) {
            // The track is judged in the colour its state paints, accent when on and edge when
            // off, against the pixel beside the switch.
            const QColor track = toggle->isChecked() ? DS::controlAccent(p) : DS::controlEdge(p);
            need(contrast(track, beside(capture, root, *w)), 3,
                 QStringLiteral("switch \"%1\"").arg(toggle->accessibleName()));
        } else if (auto* button = qobject_cast<QPushButton*>(w); button && !button->text().isEmpty()) {
            // A flat button has no fill of its own, so its background is the pixel beside it;
            // other buttons use the palette's Button colour.
            const QColor back =
                button->isFlat() ? beside(capture, root, *w) : p.color(QPalette::Active, QPalette::Button);
            need(contrast(over(p.color(QPalette::Active, QPalette::ButtonText), back), back), 4.5,
                 QStringLiteral("button \"%1\"").arg(button->text()));
        }
        // The ring is drawn in the window's colours, whatever the control's own.
        if (w->focusPolicy() & Qt::TabFocus)
            need(contrast(DS::focusRing(root.palette()), beside(capture, root, *w)), 3,
                 QStringLiteral("focus ring of %1 \"%2\"")
                     .arg(w->metaObject()->className(), w->accessibleName()));
    }
    return found;
}

/// Fusion in the light (false) or the dark (true) palette, as the window
/// draws itself; the palette before is put back after.
class Contrast : public ::testing::TestWithParam<bool> {
protected:
    // Fusion is set first so lightPalette can start from Fusion's standard palette. The
    // application palette is saved before it is replaced, so TearDown can restore it for later
    // tests.
    void SetUp() override
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        m_before = QApplication::palette();
        QApplication::setPalette(GetParam() ? DS::darkPalette()
                                            : DS::lightPalette(QApplication::style()->standardPalette()));
    }
    void TearDown() override { QApplication::setPalette(m_before); }

private:
    QPalette m_before;
};

TEST_P(Contrast, EveryTextControlAndFocusRingOfEveryPaneIsReadable)
{
    const bool dark = GetParam();
    {
        // The fixture lives in an inner block, so it and everything built from it are destroyed
        // before the test body returns.
        UiFixture f;
        // A chip in every list of apps, a running app with an automatic
        // Jump letter and a Snap chord another program holds: each draws a
        // note or a mark a person must be able to see.
        Settings& settings = f.settings();
        settings.toggleBreaksExcludedApp(QStringLiteral("org.example.Kiwi"));
        settings.toggleTriggerApp(QStringLiteral("org.example.Kiwi"));
        settings.toggleListedApp(QStringLiteral("org.example.Kiwi"));
        settings.toggleAutoQuitApp(QStringLiteral("org.example.Kiwi"));
        settings.toggleClipboardExcludedApp(QStringLiteral("org.example.Kiwi"));
        // The same app ID is also placed in Jump's ignored list, so Jump's pane shows a chip too.
        settings.setJumpIgnored({QStringLiteral("org.example.Kiwi")});
        platform::RunningApp fig;
        fig.pid = 7;
        fig.appId = QStringLiteral("org.example.Fig");
        fig.name = QStringLiteral("Fig");
        fig.regular = true;
        f.fake.workspaceImpl.apps = {fig};
        f.model->features.jump.rebuildAutoBindings();
        using namespace platform::HotKeyModifiers;
        // The fake hot-key layer refuses key code 126 with Control and Option. Unregistering and
        // registering again makes Snap meet that refusal, so its held-elsewhere note is drawn.
        f.fake.hotKeysImpl.refused = {{126, controlKey | optionKey}};
        f.model->features.snap.hotKeys().unregisterAll();
        f.model->features.snap.hotKeys().registerAll();
        QStringList seen;
        // Each pane is drawn twice, with its feature setting off and then on, since the two states
        // can show different rows. A pane without an enabled key path is simply drawn twice in the
        // same state.
        for (const bool on : {false, true}) {
            for (const SettingsPane pane : SettingsPane::allCases()) {
                if (const auto path = pane.enabledKeyPath())
                    path->set(f.settings(), on);
                SettingsPaneView view(*f.model, pane);
                // The tall size lets the whole pane lay out inside the view, so rows far down
                // still land in the capture.
                view.resize(653, 3000);
                view.show();
                // Queued fake work and pending events run before the grab, so the view is measured
                // in its settled state.
                f.fake.queue.drain();
                QCoreApplication::processEvents();
                for (const Shortfall& s : shortfalls(view, seen))
                    ADD_FAILURE() << pane.rawValue().toStdString() << (dark ? " dark" : " light") << ": "
                                  << s.what.toStdString() << " at " << s.ratio << ":1";
                view.hide();
            }
        }
        // Six panes with a chip each, measured in both passes, give at least 12 entries.
        EXPECT_GE(seen.count(QStringLiteral("chip")), 6 * 2) << "a chip in each of six panes, off and on";
        EXPECT_TRUE(seen.contains(QStringLiteral("auto"))) << "Jump's automatic letter was not measured";
        EXPECT_TRUE(seen.contains(QString::fromUtf8(SnapNowRow::heldElsewhereText)))
            << "Snap's held chord was not measured";
    }
}

// The tour card's "Show me" caption is lighter than other text before a
// demonstration and secondary after it; both tones must still read as text.
TEST_P(Contrast, TheTourCardsShowMeCaptionIsReadableBeforeAndAfterItsDemonstration)
{
    const bool dark = GetParam();
    UiFixture f;
    // Every pane is offered a demonstration, so the card shows Show me whichever step it is on.
    f.model->features.tourDemo = [](SettingsPane pane) -> std::optional<TourDemo> {
        return TourDemo{[](SettingsModel&) {}, "Watch " + pane.title(), false};
    };
    // The onboarding index is written before the view is built, so the tour opens on that step.
    f.settings().set(platform::PlistValue(qint64(1)), SettingsKeys::onboardingIndex);
    SettingsPaneView view(*f.model, SettingsPane::tour);
    view.resize(653, 900);
    view.show();
    f.fake.queue.drain();
    QCoreApplication::processEvents();
    auto* tour = view.findChild<TourPane*>();
    ASSERT_NE(tour, nullptr);
    ASSERT_NE(tour->showMeButton(), nullptr) << "the card offers no demonstration";
    // The first pass measures the caption before the click and the second after it, expecting the
    // tone to change from tertiary to secondary.
    for (const bool shown : {false, true}) {
        if (shown) {
            tour->showMeButton()->click();
            f.fake.queue.drain();
            QCoreApplication::processEvents();
        }
        const QString tone = tour->demoText()->property("tone").toString();
        EXPECT_EQ(tone, shown ? "secondary" : "tertiary");
        QStringList seen;
        for (const Shortfall& s : shortfalls(view, seen))
            ADD_FAILURE() << tone.toStdString() << (dark ? " dark" : " light") << ": " << s.what.toStdString()
                          << " at " << s.ratio << ":1";
        EXPECT_TRUE(seen.contains(tour->demoText()->text())) << "the caption was not measured";
    }
    // The lighter tone stays no darker than the secondary one.
    const QPalette palette = QApplication::palette();
    // The tones are compared by alpha: the ink before the demonstration (false) must be no more
    // opaque than the ink after it (true).
    EXPECT_LE(TourPane::captionInk(palette, false).alphaF(), TourPane::captionInk(palette, true).alphaF());
}

/// The strongest ink drawn inside `widget` against what lies at its
/// top-left corner (a borderless button shows its background there).
double markContrast(const QImage& capture, QWidget& root, QWidget& widget)
{
    // The background is the capture's pixel at the widget's top-left corner. The ink is the pixel
    // in the widget's box that differs most from it.
    const QRect r(widget.mapTo(&root, QPoint(0, 0)), widget.size());
    const QColor back = capture.pixelColor(r.topLeft() * capture.devicePixelRatio());
    return contrast(inkIn(capture, r, back), back);
}

TEST_P(Contrast, MarksThatAreAControlsOnlyVisualHoldThreeToOne)
{
    const bool dark = GetParam();
    UiFixture f;
    // A saved snippet and an ingested clipboard entry give the two panes rows carrying icon-only
    // delete and pin marks.
    f.app->snippets().store().save(
        {QUuid::createUuid(), QStringLiteral("addr"), QStringLiteral("12 Main St")});
    f.app->clipboard().store().ingest(QStringLiteral("copied text"));
    QStringList measured;
    for (const SettingsPane pane : {SettingsPane::snippets, SettingsPane::clipboard}) {
        SettingsPaneView view(*f.model, pane);
        view.resize(653, 3000);
        view.show();
        f.fake.queue.drain();
        // The suggestions show only where a remote-desktop app is installed;
        // their cross is drawn the same whether or not one is.
        if (const auto* clipboard = view.findChild<ClipboardPane*>())
            clipboard->suggestionsBlock()->show();
        QCoreApplication::processEvents();
        const QImage capture = view.grab().toImage();
        for (QToolButton* mark : view.findChildren<QToolButton*>()) {
            // Only visible tool buttons that have an icon and no text count as marks.
            if (!mark->isVisibleTo(&view) || !mark->text().isEmpty() || mark->icon().isNull())
                continue;
            const double ratio = markContrast(capture, view, *mark);
            EXPECT_GE(ratio, 3.0) << (dark ? "dark: " : "light: ") << mark->accessibleName().toStdString();
            measured << mark->accessibleName();
        }
        view.hide();
    }
    for (const char* name : {"Delete :addr", "Stop suggesting apps"})
        EXPECT_TRUE(measured.contains(QString::fromUtf8(name))) << name << " was not measured";
    // filter matches by substring, so exactly one measured name may contain Pin. The message lists
    // every measured name.
    EXPECT_TRUE(measured.filter(QStringLiteral("Pin")).size() == 1) << measured.join(", ").toStdString();
}

TEST_P(Contrast, ThePickersRunningNoteIsReadableOnPlainAndSelectedRows)
{
    const bool dark = GetParam();
    fakes::FakePlatform fake;
    platform::AppEntry kiwi;
    kiwi.appId = QStringLiteral("org.example.Kiwi");
    kiwi.name = QStringLiteral("Kiwi");
    kiwi.path = QStringLiteral("/usr/share/applications/org.example.Kiwi.desktop");
    fake.appDirectoryImpl.list = {kiwi};
    std::vector<platform::RunningApp> running;
    for (const char* name : {"Fig", "Lime"}) {
        platform::RunningApp app;
        // The running apps get pids 7 and 8.
        app.pid = 7 + int(running.size());
        app.appId = QStringLiteral("org.example.") + QString::fromUtf8(name);
        app.name = QString::fromUtf8(name);
        app.regular = true;
        running.push_back(app);
    }
    fake.workspaceImpl.apps = running;
    AppPickerSheet sheet({}, [](const QString&) {});
    sheet.show();
    QCoreApplication::processEvents();
    QListWidget* list = sheet.list();
    ASSERT_GE(list->count(), 2);
    // Both of the first rows must be running apps, so each one draws the running note.
    ASSERT_TRUE(sheet.shown()[0].isRunning && sheet.shown()[1].isRunning);
    // Selecting row 0 gives one selected row and one plain row, and both are read from the same
    // grab.
    list->setCurrentRow(0);
    const QImage capture = list->viewport()->grab().toImage();
    for (const int row : {0, 1}) {
        const QRect box = list->visualItemRect(list->item(row));
        // The note sits at the row's right end; the row's own fill is at its centre-right edge.
        const QColor back =
            capture.pixelColor(QPoint(box.right() - 3, box.center().y()) * capture.devicePixelRatio());
        // The note is taken to lie in the rightmost 60 logical pixels of the row.
        const QRect note(box.right() - 60, box.top(), 60, box.height());
        EXPECT_GE(contrast(inkIn(capture, note, back), back), 4.5)
            << (dark ? "dark" : "light") << (row == 0 ? ", selected row" : ", plain row");
    }
}

TEST_P(Contrast, TheTrayMenusSessionLineIsADisabledEntryInAReadableColour)
{
    const bool dark = GetParam();
    {
        fakes::FakePlatform fake;
        StatusMenuController controller;
        // An empty AwakeSession is supplied, and the menu line for it is expected to mention no
        // time limit.
        controller.awakeSession = [] { return StatusMenuModel::AwakeSession{}; };
        controller.rebuild();
        QMenu& menu = controller.menu();
        QAction* line = nullptr;
        // If several actions match, the last one wins.
        for (QAction* action : menu.actions()) {
            if (action->text().contains(QStringLiteral("no time limit")))
                line = action;
        }
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->isEnabled()) << "it says something, it does nothing";
        // Lays the menu out, so the grab and actionGeometry have real sizes.
        menu.adjustSize();
        const QImage capture = menu.grab().toImage();
        const QRect box = menu.actionGeometry(line);
        const QColor back =
            capture.pixelColor(QPoint(box.right() - 2, box.center().y()) * capture.devicePixelRatio());
        const double ratio = contrast(inkIn(capture, box, back), back);
        EXPECT_GE(ratio, 4.5) << (dark ? "dark" : "light");
    }
}

// Each instance is named light or dark after its bool parameter.
INSTANTIATE_TEST_SUITE_P(LightAndDark, Contrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
} // namespace quillon
