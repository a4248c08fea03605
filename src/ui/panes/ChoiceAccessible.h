#pragma once

namespace quillon {

/// Makes every ChoiceBox a combo box to assistive technology that a screen
/// reader can read and drive: named by its label, valued by its choice,
/// with its entries as a list whose items choose; once per process.
void installChoiceAccessible();

} // namespace quillon
