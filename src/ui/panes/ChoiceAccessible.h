#pragma once

namespace quillon {

/// Makes every ChoiceBox a combo box to assistive technology that a screen
/// reader can read and drive: named by its label, valued by its choice,
/// with its entries as a list whose items choose; once per process.
void installChoiceAccessible();

/// The accessible list of a ChoiceBox's entries (its one accessible child)
/// and each entry, kept in the box's AccessibleParts under these keys.
constexpr int choiceListKey = -1;

} // namespace quillon
