/*
 * Installs an accessibility factory once per process, on the first construction. The factory gives
 * every HeadingLabel the Heading role and names it by its accessible name, else by its text.
 */
#include "widgets/HeadingLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quillon {

namespace {

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(HeadingLabel* label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto* label = static_cast<const HeadingLabel*>(widget());
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* headingFactory(const QString& key, QObject* object)
{
    // The key is compared with the class name as written here, namespace included, so it must
    // match it exactly.
    if (key == QLatin1String("quillon::HeadingLabel"))
        return new HeadingAccessible(static_cast<HeadingLabel*>(object));
    return nullptr;
}

} // namespace

HeadingLabel::HeadingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    (void)installed;
    // This keeps the label out of the Tab chain and stops it taking focus by click.
    setFocusPolicy(Qt::NoFocus);
}

} // namespace quillon
