#pragma once

#include <QIcon>

namespace quillon {

/// The status item's template image, for a keep-awake state.
class StatusItemIcon {
public:
    StatusItemIcon() = delete;

    static QIcon make(bool sessionActive);
};

} // namespace quillon
