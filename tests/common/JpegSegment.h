#pragma once

#include <QByteArray>

#include <cstdint>

namespace quillon::testing {

/// A JPEG marker segment: 0xFF, the marker, the big-endian length (the
/// payload's and the length's own two bytes), the payload.
inline QByteArray jpegSegment(std::uint8_t marker, const QByteArray& payload)
{
    const int length = int(payload.size()) + 2;
    return QByteArray() + char(0xff) + char(marker) + char(length >> 8) + char(length & 0xff) + payload;
}

} // namespace quillon::testing
