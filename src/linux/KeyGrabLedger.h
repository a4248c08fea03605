#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace quillon::platform::linux_ {

/// What the server grabs for us, key by key, and the fewest requests that
/// turn it into what is wanted. Plain bookkeeping, no X: the key thread
/// sends what it returns.
///
/// A key's passive grabs are one entry per modifier set, or one for
/// AnyModifier, which the server refuses whole as soon as another client
/// holds the key by an XInput grab with any one set (a window manager's
/// Alt+Esc): such a key is then grabbed set by set. The server treats the
/// entries in ways a plain set difference gets wrong: an ungrab with AnyModifier drops every grab of ours on the
/// key; an ungrab of one set also punches that set out of our AnyModifier
/// grab; a grab of a set we hold replaces it. So one entry serves every
/// reason we have to hold it (a tap, a chord, a swallowed key's repeats), and
/// a set is given back only when no reason is left.
class KeyGrabLedger {
public:
    /// Stands for AnyModifier in a set list.
    static constexpr uint16_t anyModifier = 0x8000;
    /// The X modifier sets a key can be pressed with.
    static constexpr int modifierSets = 256;

    /// What one key should be grabbed with.
    struct Want {
        /// With AnyModifier, but for `holes` (sets another client holds).
        bool any = false;
        std::set<uint16_t> holes;
        /// Modifier sets each grabbed on their own.
        std::set<uint16_t> sets;
        bool operator==(const Want&) const = default;
    };
    struct Request {
        enum class Kind { grab, ungrab } kind = Kind::grab;
        uint8_t key = 0;
        /// `anyModifier` for AnyModifier.
        std::vector<uint16_t> sets;
        bool operator==(const Request&) const = default;
    };

    /// The requests, in order, that make the key's grabs cover what `want`
    /// covers, but for sets the server refused while they stay wanted; what
    /// is held is then taken to be that.
    std::vector<Request> change(uint8_t key, const Want& want);
    /// The server refused these sets of a grab we sent (another client's
    /// XInput grab): they are not ours, and a set is not asked for again
    /// until a change no longer wants it.
    void refused(uint8_t key, const std::vector<uint16_t>& sets);
    /// Something else may have cut into the key's grabs (a core ungrab of
    /// ours on the key): its next change starts from nothing of ours.
    void unsure(uint8_t key);
    /// Whether a press of the key with this modifier set activates a grab
    /// of ours.
    bool covers(uint8_t key, uint16_t set) const;
    /// How many grab entries we hold, AnyModifier counting one.
    int count() const;
    /// The connection is gone, and every grab with it.
    void clear() { m_held.clear(); }

private:
    struct Held {
        bool any = false;
        /// Sets punched out of the AnyModifier grab.
        std::set<uint16_t> holes;
        std::set<uint16_t> sets;
        /// Sets refused while wanted: left out until no longer wanted.
        std::set<uint16_t> refused;
        bool unsure = false;
    };
    static bool covers(const Held& held, uint16_t set);

    std::map<uint8_t, Held> m_held;
};

} // namespace quillon::platform::linux_
