/*
 * Builds a strip of four icon buttons (send, copy, zip, remove), each paired with a corner key
 * cap, and lays them out in two columns at the widget's right edge. Clicks go through
 * pointer-to-member callbacks, so the public std::function fields can be assigned or replaced
 * after construction. Showing or hiding zip or share lays the strip out again, while hover and
 * armed state are pushed into the buttons from outside. A shared alive flag, cleared in the
 * destructor, guards the delayed restore of the Copy icon after its confirmation flash.
 */
#include "shelf/ActionStrip.h"

#include "platform/Platform.h"
#include "shelf/HoverButton.h"
#include "shelf/ShelfPaint.h"
#include "support/DS.h"
#include "support/Symbols.h"
#include "widgets/Keycap.h"

#include <QPainter>

namespace quillon {

ActionStrip::ActionStrip(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_share = addButton("airdrop", "square.and.arrow.up", "Send to Device", "S", &ActionStrip::onShare);
    m_copy = addButton("doc.on.doc", "doc.on.doc", "Copy", "C", &ActionStrip::onCopy);
    m_zip = addButton("doc.zipper", "archivebox", "Zip", "Z", &ActionStrip::onZip);
    m_remove = addButton("xmark.bin", "trash", "Remove from Shelf", QStringLiteral("\u232B"),
                         &ActionStrip::onRemove);
    // Kept so that flashCopyConfirm can put the normal Copy icon back after showing the check.
    m_copyImage = m_copy->icon();
    m_remove->hoverColor = ShelfPaint::withAlpha(DS::warning(), 0.3);
    // No share service until one is known.
    m_share->setVisible(false);
}

ActionStrip::~ActionStrip()
{
    *m_alive = false;
    // A restore still queued must not run against buttons that are being destroyed.
    m_flashRestore.cancel();
}

HoverButton* ActionStrip::addButton(const QString& symbol, const QString& fallback, const QString& title,
                                    const QString& cap, std::function<void()> ActionStrip::*callback)
{
    // The fallback name is used only when the first symbol yields no image; if neither does, the
    // button gets an empty QIcon.
    const auto icon = Symbols::image(symbol) ? Symbols::image(symbol) : Symbols::image(fallback);
    auto* button = new HoverButton(icon.value_or(QIcon()), this);
    button->setToolTip(title + " (" + cap + ")");
    button->setAccessibleName(title);
    // The member pointer is read at click time, so whatever function is assigned to onShare,
    // onCopy and so on when the click happens is the one called; an empty function makes the click
    // do nothing.
    connect(button, &QAbstractButton::clicked, this, [this, callback] {
        if (const auto& fn = this->*callback)
            fn();
    });
    auto* keycap = new Keycap(cap, Keycap::Look::corner, this);
    keycap->setFont(ShelfPaint::font(8.5, QFont::Bold, true));
    // The pairing is what keycap() searches and what layoutButtons walks to place and show each
    // cap with its button.
    m_keycaps.append({button, keycap});
    return button;
}

QList<HoverButton*> ActionStrip::leftColumnButtons() const
{
    QList<HoverButton*> buttons;
    // isHidden reflects the button's own flag rather than its ancestors', so the column lists are
    // right even before the strip itself is shown.
    if (!m_zip->isHidden())
        buttons.append(m_zip);
    return buttons;
}

QList<HoverButton*> ActionStrip::rightColumnButtons() const
{
    QList<HoverButton*> buttons;
    for (HoverButton* button : {m_share, m_copy, m_remove}) {
        if (!button->isHidden())
            buttons.append(button);
    }
    return buttons;
}

Keycap* ActionStrip::keycap(const HoverButton* button) const
{
    for (const auto& [b, cap] : m_keycaps) {
        if (b == button)
            return cap;
    }
    return nullptr;
}

void ActionStrip::layoutButtons()
{
    const double w = width(), h = height();
    const auto right = rightColumnButtons(), left = leftColumnButtons();
    const int n = int(right.size()), m = int(left.size());
    // Top margin that centres the right column vertically: with three buttons the column is 24*3 +
    // 6*2 = 84 tall, so for h = 100, t = 8.
    const double t = (h - (24 * n + 6 * std::max(n - 1, 0))) / 2;
    // Frames are worked out y up and turned over for the widget.
    const auto place = [h](QWidget* widget, double x, double y, double width, double height) {
        widget->setGeometry(QRectF(x, h - y - height, width, height).toRect());
    };
    for (int k = 0; k < n; ++k)
        place(right[k], w - 34, h - t - 24 - 30 * k, 24, 24);
    // Shifts the left column down to the middle of the right one: with n = 3 and m = 1, s = 1, so
    // Zip sits level with Copy.
    const int s = std::max((n - m) / 2, 0);
    for (int j = 0; j < m; ++j)
        place(left[j], w - 66, h - t - 24 - 30 * (s + j), 24, 24);
    for (const auto& [button, cap] : m_keycaps) {
        cap->setVisible(!button->isHidden());
        const QSizeF size = cap->fittingSize();
        const QRectF frame = QRectF(button->geometry());
        // y up: the button's top is h − frame.top; the cap reaches 5 above it.
        place(cap, frame.right() - size.width() + 5, (h - frame.top()) - 8, size.width(), size.height());
        // Raised so each cap draws over its button and over the neighbouring button rather than
        // under it.
        cap->raise();
    }
}

void ActionStrip::resizeEvent(QResizeEvent*)
{
    layoutButtons();
}

void ActionStrip::setHoveredButton(HoverButton* hovered)
{
    for (auto* button : findChildren<HoverButton*>()) {
        const bool now = button == hovered;
        // Only buttons whose hover state actually changes are repainted.
        if (button->hovered != now) {
            button->hovered = now;
            button->applyBackground(false);
        }
    }
}

void ActionStrip::setRemoveArmed(bool armed)
{
    if (m_remove->armed == armed)
        return;
    m_remove->armed = armed;
    m_remove->applyBackground(false);
}

void ActionStrip::setZipAvailable(bool available)
{
    // Returns when the button is already in the requested state; otherwise it shows or hides the
    // button and lays the strip out again.
    if (m_zip->isHidden() != available)
        return;
    m_zip->setHidden(!available);
    layoutButtons();
}

void ActionStrip::setShareAvailable(bool available)
{
    if (m_share->isHidden() != available)
        return;
    m_share->setHidden(!available);
    layoutButtons();
}

void ActionStrip::flashCopyConfirm()
{
    m_copy->setIcon(Symbols::image("checkmark.circle.fill").value_or(QIcon()));
    // Green tint for the check; it is set back to white when the icon is restored.
    m_copy->tint = QColor(52, 199, 89);
    m_copy->update();
    // A flash that is still showing is cancelled, so repeated copies keep the check for one second
    // after the last copy.
    m_flashRestore.cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_flashRestore = platform::platform().mainQueue().after(1.0, [this, alive] {
        // The weak pointer expires once the strip and its alive flag are destroyed, so a late
        // restore does nothing.
        if (alive.expired())
            return;
        m_copy->setIcon(m_copyImage);
        m_copy->tint = Qt::white;
        m_copy->update();
    });
}

void ActionStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double h = height();
    // y up (0, 12, 1, h − 18): a hairline along the left edge.
    painter.fillRect(QRectF(0, 6, 1, h - 18), ShelfPaint::white(0.1));
}

} // namespace quillon
