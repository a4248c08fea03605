/*
 * Builds the Focus pane's display state: two fixed section titles, a compositor warning exactly
 * when none is running, and the Focus feature's chords from the shared chord table.
 */
#include "ui/panes/FocusPaneState.h"

#include "core/FeatureChordTable.h"
#include "core/SettingsPane.h"

namespace quillon {

FocusPaneState FocusPaneState::read(bool compositorRunning)
{
    FocusPaneState state;
    state.sections = {QStringLiteral("Dimming"), QStringLiteral("Shortcut")};
    state.showsCompositorWarning = !compositorRunning;
    state.chords = FeatureChordTable::chords(SettingsPane::focus);
    return state;
}

} // namespace quillon
