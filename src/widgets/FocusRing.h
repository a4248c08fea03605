#pragma once

#include <QPointer>
#include <QWidget>

namespace quillon {

/// The one focus ring of a window: a 2-pixel outline drawn round whichever
/// control inside `window` has the keyboard focus, so every kind of control
/// (switches, segments, drop-downs, fields, sidebar rows) shows it the same
/// way and strongly enough to be seen, whatever the style draws.
///
/// A child of the window, on top, clipped only where a scroll area hides
/// part of the control (so it is whole round a control at its row's edge);
/// it follows the control as it or a parent moves, hides or loses focus, and
/// never takes the mouse.
class FocusRing final : public QWidget {
    Q_OBJECT

public:
    explicit FocusRing(QWidget& window);

    /// The control the ring is drawn round; none when hidden.
    QWidget* target() const { return m_target; }
    /// Space between a control's edge and the ring's outer edge.
    static constexpr int outset = 3;
    static constexpr int width = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focused);
    void watch(bool on);
    void place();

    QWidget& m_window;
    QPointer<QWidget> m_target;
    /// Within the ring, the part its control's parents leave visible.
    QRect m_clip;
};

} // namespace quillon
