#pragma once

#include <QRectF>
#include <QWidget>

namespace quillon {

/// What stays of the selection while its text is read: its outline and a
/// "Reading…" label inside it, in a click-through window that our own
/// captures leave out. Shown as soon as the selection ends.
class OCRReadingBadge final : public QWidget {
public:
    OCRReadingBadge();

    /// Outlines `selection` (y-up global space) and shows the window.
    void showOver(const QRectF& selection);
    void dismiss();

    static QString text() { return QStringLiteral("Reading…"); }
    /// Just under the selection windows, which are gone by the time it shows.
    static constexpr int level = 999;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF labelRect() const;
};

} // namespace quillon
