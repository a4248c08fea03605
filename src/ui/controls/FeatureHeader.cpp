/*
 * Builds the top of a feature pane: a row with a painted tile, the title over a wrapped blurb,
 * and, for every pane but the notch, a ToggleSwitch bound to the model's master setting, followed
 * by a HowItWorks section that holds the given help widget. The tile draws a gradient from the
 * pane's tint lightened toward white down to the plain tint, adds a thin white edge when
 * tileHasBorder says so, and puts the pane's glyph in white at the centre.
 */
#include "ui/controls/FeatureHeader.h"

#include "support/KeyNames.h"
#include "support/Symbols.h"
#include "ui/SettingsModel.h"
#include "ui/controls/HowItWorks.h"
#include "widgets/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace quillon {

namespace {

/// The 44-point tile: the tint lightened at the top left, the glyph in white.
class Tile final : public QWidget {
public:
    // Keeps its own copy of the pane to read the tint and icon on every paint.
    explicit Tile(SettingsPane pane)
        : m_pane(pane)
    {
        setFixedSize(44, 44);
        setAccessibleName(pane.title());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = m_pane.tint();
        // Each channel moves 30% of the way toward white: a red of 0.5 becomes 0.5 + 0.5 × 0.3 =
        // 0.65. Alpha is kept.
        const QColor light =
            QColor::fromRgbF(tint.redF() + (1 - tint.redF()) * 0.3, tint.greenF() + (1 - tint.greenF()) * 0.3,
                             tint.blueF() + (1 - tint.blueF()) * 0.3, tint.alphaF());
        // Runs from the top-left corner to the middle of the bottom edge, so the light corner is
        // at the top left.
        QLinearGradient gradient(QPointF(0, 0), QPointF(width() / 2.0, height()));
        gradient.setColorAt(0, light);
        gradient.setColorAt(1, tint);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 11, 11);
        if (FeatureHeader::tileHasBorder(m_pane)) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(255, 255, 255, 64), 1));
            // Inset by half a pixel so the 1 px pen falls on whole pixels, with the radius reduced
            // to 10.5 to follow the 11 px outer curve.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10.5, 10.5);
        }
        if (const auto icon = m_pane.icon()) {
            // A 19 px glyph in the 44 px tile, offset (44 − 19) / 2 = 12.5 on each axis.
            const QRectF glyph((width() - 19) / 2.0, (height() - 19) / 2.0, 19, 19);
            Symbols::paint(painter, *icon, glyph, Qt::white);
        }
    }

private:
    SettingsPane m_pane;
};

QLabel* sized(const QString& text, double pixelSize, QFont::Weight weight)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    // int() truncates, so 12.5 first becomes 12 px; the next lines then set 12.5 × 72 / 96 = 9.375
    // pt.
    font.setPixelSize(int(pixelSize));
    // 12.5 px has no pixel size of its own: the point size carries the half.
    if (pixelSize != int(pixelSize))
        font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

FeatureHeader::FeatureHeader(SettingsModel& model, SettingsPane pane, QWidget* help, QWidget* parent)
    : QWidget(parent)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(14);
    m_tile = new Tile(pane);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(sized(pane.title(), 16, QFont::DemiBold));
    auto* blurb = sized(KeyNames::label(pane.blurb()), 12.5, QFont::Normal);
    blurb->setWordWrap(true);
    blurb->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(blurb);
    row->addLayout(titles, 1);

    // The notch gets no switch, so masterSwitch() stays null for it.
    if (pane != SettingsPane::notch) {
        m_switch = new ToggleSwitch(pane.title() + QStringLiteral(" on"));
        m_switch->bind(model.master(pane));
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
    }

    // Built below the header row, with the whole layout's margins at zero so the pane decides the
    // spacing.
    m_howItWorks = new HowItWorks(pane, help);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(header);
    layout->addWidget(m_howItWorks);
}

} // namespace quillon
