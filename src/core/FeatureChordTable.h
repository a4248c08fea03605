#pragma once

#include "core/SettingsPane.h"

#include <QString>
#include <QStringList>
#include <array>

namespace quillon {

/// The feature chords as facts: which key each is, the pane it belongs to
/// and how the General pane groups it. The chords themselves are taken by
/// FeatureChords, under the feature leader.
class FeatureChordTable {
public:
    enum class Key { awake, focus, shelf, breaks, ocr, clipboard, settings, profile1, profile2 };
    /// How the General pane groups the chords in its list of global keys.
    enum class Kind { toggles, tools, app };

    static constexpr std::array<Key, 9> allKeys{Key::awake,    Key::focus,    Key::shelf,
                                                Key::breaks,   Key::ocr,      Key::clipboard,
                                                Key::settings, Key::profile1, Key::profile2};

    /// The key pressed with the leader: "A", "F", "S", "B", "T", "C", "~", "1", "2".
    static QString letter(Key key);
    /// The settings pane the chord belongs to.
    static SettingsPane pane(Key key);
    static Kind kind(Key key);

    /// "r⌘ r⌥ " and the letter, for every key of the pane, in key order.
    static QStringList chords(SettingsPane pane);
};

} // namespace quillon
