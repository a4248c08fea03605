#include "widgets/Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quillon {

namespace {

class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(Announcement* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcement*>(widget())->line();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* announcementFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("quillon::Announcement"))
        return new AnnouncementAccessible(static_cast<Announcement*>(object));
    return nullptr;
}

} // namespace

Announcement::Announcement(QWidget* parent)
    : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(announcementFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    hide();
}

void Announcement::say(const QString& line)
{
    // A screen reader reads a notification as it comes into view: out of
    // view first, so the same line said again is read again.
    quiet();
    m_line = line;
    show();
}

void Announcement::quiet()
{
    if (!isHidden())
        hide();
}

} // namespace quillon
