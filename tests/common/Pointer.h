#pragma once

// The pointer moved by XTest over widgets of the test's own process, for
// desktop tests. A press lands where the window under the pointer believes
// the pointer is; these helpers wait until it has heard of the pointer there.

#include "common/Desktop.h"
#include "common/Typist.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace quillon::testing {

/// Where this process's windows last heard the pointer was, from the mouse
/// events they received.
class PointerHeard final : public QObject {
public:
    static PointerHeard& instance()
    {
        static PointerHeard* heard = [] {
            auto* made = new PointerHeard(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(made);
            return made;
        }();
        return *heard;
    }

    std::optional<QPoint> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // What the window was told, before Qt hands it to a widget.
            if (watched->isWindowType())
                at = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
            break;
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
};

/// A widget's class and names, for a failure message.
inline std::string describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" (%1)").arg(widget->accessibleName());
    return text.toStdString();
}

/// Moves the pointer to `local()`, a point of `widget`, scrolled into view
/// first, and waits until the widget's window has heard of the pointer there
/// and the widget has it over itself. Where layout still to come or the
/// window manager moves the widget meanwhile, the point is found and the
/// pointer moved again.
inline bool pointAt(Typist& typist, QWidget* widget, const std::function<QPoint()>& local)
{
    PointerHeard& heard = PointerHeard::instance();
    QPoint target;
    const auto place = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            if (area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 10, 10);
        }
        const QPoint now = widget->mapToGlobal(local());
        const bool moved = now != target;
        target = now;
        return moved;
    };
    place();
    // A pointer already there makes no motion for the window to hear of.
    if (QCursor::pos() == target)
        typist.moveTo(target.x() + 1, target.y());
    typist.moveTo(target.x(), target.y());
    return waitFor([&] {
        if (place())
            typist.moveTo(target.x(), target.y());
        return heard.at == target && widget->underMouse();
    });
}

inline bool pointAt(Typist& typist, QWidget* widget, QPoint local = {})
{
    return pointAt(typist, widget,
                   [widget, local] { return local.isNull() ? widget->rect().center() : local; });
}

/// Moves the pointer to `global` and waits until a window of this process
/// has heard of it there: for a drag with the button held, whose window has
/// the pointer whatever lies under it.
inline bool moveHeard(Typist& typist, const QPoint& global)
{
    PointerHeard& heard = PointerHeard::instance();
    typist.moveTo(global.x(), global.y());
    return waitFor([&] { return heard.at == global; });
}

} // namespace quillon::testing
