#include "UiFixture.h"

#include "support/DS.h"
#include "ui/SettingsPaneView.h"
#include "widgets/SegmentButton.h"
#include "widgets/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <cmath>

namespace quillon {
namespace {

using testing::UiFixture;

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// `colour` drawn over `under`, as a painter blends it.
QColor over(const QColor& colour, const QColor& under)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + under.redF() * (1 - a)),
                            float(colour.greenF() * a + under.greenF() * (1 - a)),
                            float(colour.blueF() * a + under.blueF() * (1 - a)));
}

/// What is drawn behind `widget`: of its four corners in the pane's capture,
/// the one that differs most from `ink` (a corner may touch a glyph).
QColor behind(const QImage& capture, QWidget& root, QWidget& widget, const QColor& ink)
{
    const QRect r(widget.mapTo(&root, QPoint(0, 0)), widget.size());
    QColor best;
    double farthest = -1;
    for (const QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        const QPoint at = p * capture.devicePixelRatio();
        if (!capture.rect().contains(at))
            continue;
        const QColor c = capture.pixelColor(at);
        const double d = contrast(c, ink);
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
    const QPoint at = widget.mapTo(&root, QPoint(-4, widget.height() / 2)) * capture.devicePixelRatio();
    return capture.rect().contains(at) ? capture.pixelColor(at) : QColor(Qt::white);
}

struct Shortfall {
    QString what;
    double ratio;
};

std::vector<Shortfall> shortfalls(QWidget& root)
{
    const QImage capture = root.grab().toImage();
    std::vector<Shortfall> found;
    const auto need = [&](double ratio, double minimum, const QString& what) {
        if (ratio + 1e-6 < minimum)
            found.push_back({what, ratio});
    };
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root) || !w->isEnabled() || w->width() < 2)
            continue;
        const QPalette& p = w->palette();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().trimmed().isEmpty()) {
            const QColor ink = p.color(QPalette::Active, label->foregroundRole());
            const QColor back = behind(capture, root, *label, ink);
            need(contrast(over(ink, back), back), 4.5,
                 QStringLiteral("label \"%1\"").arg(label->text().left(40)));
        } else if (auto* segment = qobject_cast<SegmentButton*>(w)) {
            const QColor fill = segment->isChecked() ? DS::controlAccent(p) : p.color(QPalette::Base);
            const QColor ink = segment->isChecked() ? DS::onAccent(p) : p.color(QPalette::ButtonText);
            need(contrast(ink, fill), 4.5, QStringLiteral("segment \"%1\"").arg(segment->text()));
            // The row's edge against what lies outside the whole row.
            need(contrast(segment->isChecked() ? DS::controlAccent(p) : DS::controlEdge(p),
                          beside(capture, root, *w->parentWidget())),
                 3, QStringLiteral("segment edge \"%1\"").arg(segment->text()));
        } else if (auto* toggle = qobject_cast<ToggleSwitch*>(w)) {
            const QColor track = toggle->isChecked() ? DS::controlAccent(p) : DS::controlEdge(p);
            need(contrast(track, beside(capture, root, *w)), 3,
                 QStringLiteral("switch \"%1\"").arg(toggle->accessibleName()));
        } else if (auto* button = qobject_cast<QPushButton*>(w); button && !button->text().isEmpty()) {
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

class Contrast : public ::testing::TestWithParam<bool> {};

TEST_P(Contrast, EveryTextControlAndFocusRingOfEveryPaneIsReadable)
{
    const bool dark = GetParam();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark ? DS::darkPalette()
                                  : DS::lightPalette(QApplication::style()->standardPalette()));
    {
        UiFixture f;
        for (const bool on : {false, true}) {
            for (const SettingsPane pane : SettingsPane::allCases()) {
                if (const auto path = pane.enabledKeyPath())
                    path->set(f.settings(), on);
                SettingsPaneView view(*f.model, pane);
                view.resize(653, 3000);
                view.show();
                f.fake.queue.drain();
                QCoreApplication::processEvents();
                for (const Shortfall& s : shortfalls(view))
                    ADD_FAILURE() << pane.rawValue().toStdString() << (dark ? " dark" : " light") << ": "
                                  << s.what.toStdString() << " at " << s.ratio << ":1";
                view.hide();
            }
        }
    }
    QApplication::setPalette(before);
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, Contrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
} // namespace quillon
