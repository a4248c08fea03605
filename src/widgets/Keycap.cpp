/*
 * Draws single keys as keycaps in two looks and groups them. KeyChip turns a chord spec into one
 * Keycap per key, in the order the spec writes them. Hotkeys lines up several chips with an "or"
 * between each pair.
 */
#include "widgets/Keycap.h"

#include "input/HotkeyFormat.h"
#include "support/DS.h"
#include "support/KeyNames.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

QFont keycapFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

// Makes a parentless label with its own pixel size, weight, and text colour faded to alpha; the
// layout it is added to gives it a parent.
QLabel* smallText(const QString& text, int pixelSize, QFont::Weight weight, double alpha)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(alpha);
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A horizontal row with no margins, installed on owner, with its items packed to the left and
// centred vertically.
QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return layout;
}

} // namespace

Keycap::Keycap(const QString& label, QWidget* parent)
    : Keycap(label, Look::form, parent)
{
}

Keycap::Keycap(const QString& label, Look look, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_look(look)
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (look == Look::corner)
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Keycap::sizeHint() const
{
    if (m_look == Look::corner)
        return fittingSize().toSize();
    const QFontMetrics metrics(keycapFont(font()));
    // The label width plus 4 pixels on each side, never under 15: a label 7 wide gives 15, one 22
    // wide gives 30.
    const int width = std::max(15, metrics.horizontalAdvance(m_label) + 8);
    return {width, metrics.height() + 4};
}

QSizeF Keycap::fittingSize() const
{
    // The height is fixed at 13 whatever the font; the width is the label plus 3 on each side, at
    // least 13.
    return QSizeF(std::max(13.0, QFontMetricsF(font()).horizontalAdvance(m_label) + 6), 13);
}

void Keycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::corner) {
        QPainterPath cap;
        // A half-pixel inset keeps the 1-pixel stroke inside the widget's rectangle.
        cap.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(cap, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
        painter.strokePath(cap, QPen(DS::hudBlack(), 1));
        painter.setFont(font());
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
        painter.drawText(rect(), Qt::AlignCenter, m_label);
        return;
    }
    const QColor primary = palette().color(QPalette::WindowText);
    QColor fill = primary;
    // The fill and edge are the text colour at low alpha, so they follow the palette's text
    // colour.
    fill.setAlphaF(0.06);
    QColor edge = primary;
    edge.setAlphaF(0.18);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 5, 5);
    painter.setFont(keycapFont(font()));
    painter.setPen(primary);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

KeyChip::KeyChip(const QString& spec, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = row(this, 3);
    const HotkeyFormat::Parsed parsed = HotkeyFormat::parse(spec);
    // The keys in the order the text names them, each side-specific one
    // with its side, as the chord is written ("Right Ctrl + Right Alt + T").
    for (const QString& key : parsed.keys) {
        const QString name = KeyNames::modifier(key);
        // A key is treated as a modifier exactly when KeyNames::modifier returns a different name
        // for it.
        const bool modifier = name != key;
        // Only ⌘ and ⌥ get a side, and only when the parsed chord is right-sided; their sided name
        // is looked up with an "r" in front of the key.
        const bool sided =
            parsed.rightSide && modifier && (key == QStringLiteral("⌘") || key == QStringLiteral("⌥"));
        layout->addWidget(new Keycap(sided      ? KeyNames::modifier(QStringLiteral("r") + key)
                                     : modifier ? name
                                                : KeyNames::key(key)));
    }
    // The chip's accessible name is the whole chord's label from KeyNames.
    setAccessibleName(KeyNames::label(spec));
}

QStringList KeyChip::parts() const
{
    QStringList parts;
    for (const Keycap* cap : findChildren<Keycap*>())
        parts << cap->label();
    return parts;
}

Hotkeys::Hotkeys(const QStringList& keys, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = row(this, 6);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The separator goes before every chord except the first.
        if (i > 0)
            layout->addWidget(smallText(QStringLiteral("or"), 10, QFont::Normal, 0.7));
        layout->addWidget(new KeyChip(keys[i]));
    }
    // A trailing stretch keeps the chips at the left when the row is wider than they are.
    layout->addStretch(1);
}

} // namespace quillon
