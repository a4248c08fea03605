#pragma once

#include "linux/KeyCombos.h"

#include <deque>
#include <set>
#include <vector>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// The key thread's questions about others' grabs, whose answers it reads as
/// they come: a look (a core grab of a combination, given up in the very
/// next request) fails where another client holds it, and the reply to a
/// passive XInput grab of ours names the sets another client's XInput grab
/// holds. Only the key thread uses it, on its own connection.
class KeyGrabLooks {
public:
    using Combo = KeyCombos::Combo;
    /// One answer: whether another client holds the combination, and
    /// whether the server said so by refusing a grab of ours.
    struct Answer {
        Combo combo;
        bool othersHold = false;
        bool refusedGrab = false;
    };
    struct Read {
        /// Some reply was read.
        bool any = false;
        std::vector<Answer> answers;
    };

    KeyGrabLooks(xcb_connection_t* c, xcb_window_t root)
        : m_c(c)
        , m_root(root)
    {
    }
    /// Looks at each combination, without waiting; one look at a time
    /// serves every asker.
    void ask(const std::set<Combo>& combos);
    /// Looks at each combination and waits: those another client holds.
    std::set<Combo> lookNow(const std::set<Combo>& combos);
    /// A passive grab of the key was sent; its reply is read as it comes.
    void grabSent(unsigned int sequence, uint8_t key);
    /// The answers that are in, in the order asked.
    Read read();
    /// The connection is gone: no answer will come.
    void clear();

private:
    struct Check {
        enum class Kind { look, grab, marker } kind = Kind::marker;
        unsigned int sequence = 0;
        /// The combination looked at; the key grabbed.
        Combo combo;
    };

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    std::deque<Check> m_checks;
    /// Combinations whose look has not been answered yet.
    std::set<Combo> m_asking;
};

} // namespace quillon::platform::linux_
