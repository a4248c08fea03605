#pragma once

#include "linux/PortalSetting.h"
#include "platform/MotionPreference.h"

namespace quillon::platform::linux_ {

/// GNOME's "enable-animations" (org.gnome.desktop.interface), read through
/// the desktop portal's settings and followed as it changes. Where no portal
/// answers, motion is not reduced.
class PortalMotionPreference final : public MotionPreference {
public:
    PortalMotionPreference();
    bool reduceMotion() const override { return m_reduce; }

private:
    bool m_reduce = false;
    PortalSetting m_setting;
};

} // namespace quillon::platform::linux_
