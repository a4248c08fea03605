#pragma once

#include "linux/PortalSetting.h"
#include "platform/AppShell.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace quillon::platform::linux_ {

/// The desktop's light or dark preference: the XDG desktop portal's
/// "org.freedesktop.appearance color-scheme", read without blocking and
/// followed as it changes; where no portal answers (or it has no
/// preference), the GTK theme the session names.
class PortalColorScheme final {
public:
    /// `apply` is called on the main thread with each scheme found.
    explicit PortalColorScheme(std::function<void(Appearance)> apply);

    /// The portal's value (0 none, 1 dark, 2 light), unwrapped, as an
    /// appearance; none for no preference or anything else.
    static std::optional<Appearance> fromPortal(const QVariant& value);
    /// The GTK theme's lean: a theme named "…-dark" or "…:dark" is dark.
    static Appearance fromGtkTheme(const QString& theme);

private:
    void fallBack();

    std::function<void(Appearance)> m_apply;
    PortalSetting m_setting;
};

} // namespace quillon::platform::linux_
