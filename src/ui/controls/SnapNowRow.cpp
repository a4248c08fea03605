/*
 * Builds a clickable row for one snapping target: an optional icon, the title, a hidden note and
 * the key chip. The constructor makes every child transparent to the mouse so the row receives all
 * clicks, and uses the spoken key names as its description. setHeldElsewhere shows or hides the
 * note and adds its words to that description or removes them.
 */
#include "ui/controls/SnapNowRow.h"

#include "features/snap/SnapIcon.h"
#include "support/DS.h"
#include "support/KeyNames.h"
#include "support/Symbols.h"
#include "widgets/Keycap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace quillon {

SnapNowRow::SnapNowRow(const SnapShortcut& shortcut, bool enabled, std::function<void()> action,
                       QWidget* parent)
    : RowButton(parent)
    , m_chord(KeyNames::label(shortcut.display()))
{
    contentLayout()->setSpacing(9);
    if (const auto icon = SnapIcon::image(shortcut.position)) {
        m_hasIcon = true;
        const QSize size = SnapIcon::size.toSize();
        auto* label = new QLabel;
        // Fixed at iconWidth wide so titles line up whether or not an icon is present. The image
        // is rendered at twice the size and marked with a device pixel ratio of 2, so it draws at
        // SnapIcon::size with doubled detail.
        label->setFixedSize(iconWidth, size.height());
        QPixmap pixmap = QPixmap::fromImage(Symbols::render(*icon, size * 2, palette().color(QPalette::WindowText)));
        pixmap.setDevicePixelRatio(2);
        label->setPixmap(pixmap);
        contentLayout()->addWidget(label, 0, Qt::AlignVCenter);
    }
    m_title = new QLabel(shortcut.title);
    if (!enabled) {
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, DS::menuTextTertiary());
        // The disabled colour group is set too, because setEnabled(false) below would otherwise
        // make the title use the disabled colour.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, DS::menuTextTertiary());
        m_title->setPalette(palette);
    }
    contentLayout()->addWidget(m_title, 1, Qt::AlignVCenter);
    m_heldElsewhere = new QLabel(QString::fromUtf8(heldElsewhereText));
    // A note a person must be able to read: secondary text, not the faint tone.
    QPalette secondary = m_heldElsewhere->palette();
    secondary.setColor(QPalette::WindowText, DS::secondaryText(secondary));
    m_heldElsewhere->setPalette(secondary);
    m_heldElsewhere->hide();
    contentLayout()->addWidget(m_heldElsewhere, 0, Qt::AlignVCenter);
    contentLayout()->addWidget(new KeyChip(shortcut.display()), 0, Qt::AlignVCenter);
    // Runs after every child is added. findChildren searches recursively, so the chip's inner
    // widgets are covered as well.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(shortcut.title);
    setAccessibleDescription(m_chord);
    setEnabled(enabled);
    // A disabled row shows the ordinary arrow cursor.
    if (!enabled)
        setCursor(Qt::ArrowCursor);
    // The action is moved into the lambda, and an empty action makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void SnapNowRow::setHeldElsewhere(bool held)
{
    m_heldElsewhere->setVisible(held);
    // For example, "Ctrl + Alt + Left, used by another program" while the keys are held elsewhere,
    // and just the key names otherwise.
    setAccessibleDescription(held ? m_chord + QStringLiteral(", ") + QString::fromUtf8(heldElsewhereText)
                                  : m_chord);
}

bool SnapNowRow::isHeldElsewhere() const
{
    // Uses isHidden rather than isVisible, so the answer reflects the note's own state even while
    // the row is off screen.
    return !m_heldElsewhere->isHidden();
}

} // namespace quillon
