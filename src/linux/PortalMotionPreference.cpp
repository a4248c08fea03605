/*
 * Reduces motion while the portal reports animations off; a value that is not a boolean leaves the
 * previous answer as it was.
 */
#include "linux/PortalMotionPreference.h"

namespace quillon::platform::linux_ {

PortalMotionPreference::PortalMotionPreference()
    : m_setting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                [this](const QVariant& value) {
                    if (value.metaType().id() == QMetaType::Bool)
                        m_reduce = !value.toBool();
                })
{
}

} // namespace quillon::platform::linux_
