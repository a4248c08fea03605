#pragma once

#include <QPushButton>
#include <functional>

namespace quillon {

/// One segment of a SegmentedControl. To assistive technology it is a radio
/// button: its "press" and "toggle" actions choose it exactly as a click does
/// (a chosen segment stays chosen), and only the chosen segment is a Tab stop;
/// the arrow keys choose the next or previous segment.
class SegmentButton final : public QPushButton {
    Q_OBJECT

public:
    explicit SegmentButton(const QString& title, QWidget* parent = nullptr);

    /// Left or Up (-1), Right or Down (+1) while focused.
    std::function<void(int)> onArrow;
    /// Which ends of the row this segment rounds.
    void setEnds(bool first, bool last);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_first = true;
    bool m_last = true;
};

} // namespace quillon
