/*
 * Builds the notch content for a break chip, with an eye icon on the left and the given text,
 * marked as a value, on the right.
 */
#include "features/breaks/BreakChip.h"

#include "support/Symbols.h"

namespace quillon::BreakChip {

NotchContent content(const QString& value)
{
    NotchBarItem eye;
    eye.icon = Symbols::image(QStringLiteral("eye.fill"));
    NotchBarItem text;
    text.text = value;
    text.value = true;
    NotchContent content;
    content.left = {eye};
    content.right = {text};
    return content;
}

} // namespace quillon::BreakChip
