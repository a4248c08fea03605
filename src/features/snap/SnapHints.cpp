/*
 * Maps eleven snap positions to the key characters shown on their hint tiles and builds the hint
 * row's two tile lists from them. items() makes each tile from the position's icon and that
 * position's key from keys(), giving five tiles on the left and six on the right.
 */
#include "features/snap/SnapHints.h"

#include "features/snap/SnapIcon.h"

namespace quillon::SnapHints {

const std::map<SnapPosition, QString>& keys()
{
    // A function-local static, built on the first call and shared by every caller, so the returned
    // reference stays valid for the program's life.
    static const std::map<SnapPosition, QString> keys{
        {SnapPosition::leftHalf, QStringLiteral("\u2190")},
        {SnapPosition::rightHalf, QStringLiteral("\u2192")},
        {SnapPosition::topHalf, QStringLiteral("\u2191")},
        {SnapPosition::bottomHalf, QStringLiteral("\u2193")},
        {SnapPosition::maximize, QStringLiteral("\u23ce")},
        {SnapPosition::topLeft, QStringLiteral("U")},
        {SnapPosition::topRight, QStringLiteral("I")},
        {SnapPosition::bottomLeft, QStringLiteral("J")},
        {SnapPosition::bottomRight, QStringLiteral("K")},
        {SnapPosition::center, QStringLiteral("C")},
        {SnapPosition::restore, QStringLiteral("\u232b")},
    };
    return keys;
}

std::pair<std::vector<NotchBarItem>, std::vector<NotchBarItem>> items()
{
    auto tile = [](SnapPosition position) {
        NotchBarItem item;
        item.icon = SnapIcon::image(position);
        // at() throws std::out_of_range for a position with no key. Each position looped over
        // below is in the table.
        item.badge = keys().at(position);
        return item;
    };
    std::vector<NotchBarItem> left, right;
    for (const SnapPosition position :
         {SnapPosition::leftHalf, SnapPosition::rightHalf, SnapPosition::topHalf, SnapPosition::bottomHalf,
          SnapPosition::maximize})
        left.push_back(tile(position));
    for (const SnapPosition position :
         {SnapPosition::topLeft, SnapPosition::topRight, SnapPosition::bottomLeft, SnapPosition::bottomRight,
          SnapPosition::center, SnapPosition::restore})
        right.push_back(tile(position));
    return {left, right};
}

} // namespace quillon::SnapHints
