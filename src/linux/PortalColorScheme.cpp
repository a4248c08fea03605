/*
 * Turns the desktop portal's color-scheme setting into a light or dark appearance and passes each
 * one to the callback. When the portal does not answer, or gives a value that means no preference,
 * the GTK_THEME environment variable decides instead.
 */
#include "linux/PortalColorScheme.h"

#include "linux/DBusValues.h"

#include <QProcessEnvironment>

namespace quillon::platform::linux_ {

PortalColorScheme::PortalColorScheme(std::function<void(Appearance)> apply)
    : m_apply(std::move(apply))
    , m_setting(
          QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
          [this](const QVariant& value) {
              if (const auto scheme = fromPortal(value))
                  m_apply(*scheme);
              else
                  fallBack();
          },
          [this] { fallBack(); })
{
}

std::optional<Appearance> PortalColorScheme::fromPortal(const QVariant& value)
{
    const QVariant plain = DBusValues::plain(value);
    bool ok = false;
    const uint scheme = plain.toUInt(&ok);
    // A string that reads as a number is refused, so only a numeric value counts; 0 and any other
    // number fall through to none.
    if (!ok || plain.metaType().id() == QMetaType::QString)
        return std::nullopt;
    if (scheme == 1)
        return Appearance::dark;
    if (scheme == 2)
        return Appearance::light;
    return std::nullopt;
}

Appearance PortalColorScheme::fromGtkTheme(const QString& theme)
{
    const QString lower = theme.toLower();
    // For example "Theme:dark" and "Theme-dark-blue" are dark, while an unset variable gives an
    // empty name and so light.
    return lower.endsWith(QStringLiteral("-dark")) || lower.endsWith(QStringLiteral(":dark")) ||
                   lower.contains(QStringLiteral("-dark-"))
               ? Appearance::dark
               : Appearance::light;
}

void PortalColorScheme::fallBack()
{
    m_apply(fromGtkTheme(QProcessEnvironment::systemEnvironment().value(QStringLiteral("GTK_THEME"))));
}

} // namespace quillon::platform::linux_
