#pragma once

namespace quillon {

class ChoiceBox;

/// Makes every ChoiceBox a combo box to assistive technology that a screen
/// reader can read and drive: named by its label, valued by its choice,
/// with its entries as a group whose items choose, and its open list
/// named after it; once per process.
void installChoiceAccessible();

/// Tells a screen reader of `box`'s new current entry when the focused box
/// changed with its list closed (an arrow key): the entry takes the focus.
/// Qt 6.4's bridge offers no Selection interface, which Orca needs to read a
/// combo box's selection-changed event, and drops active-descendant events;
/// a focus event is what it sends, and Orca speaks the object it names.
void announceCurrentEntry(ChoiceBox& box);

/// Tells a screen reader of the entry current in `box`'s list just opened:
/// the list takes the focus as it opens, with no entry of its own in focus.
void announceOpenEntry(ChoiceBox& box);

} // namespace quillon
