#pragma once

#include "linux/KeyCombos.h"
#include "platform/KeyInterceptor.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace quillon::platform::linux_ {

/// What the main thread asks of the key thread, kept until the key thread
/// takes it. Only stored here, under a lock never held across a request: the
/// key thread makes the requests, so the main thread never waits on the
/// server nor holds a lock the keyboard's answers need across one.
class KeyGrabOrders {
public:
    /// One armed tap: its token and what it asked for.
    struct TapOrder {
        int token = 0;
        KeyGrab grab;
    };
    /// What the main thread asked of the whole keyboard, in order.
    struct WholeOrder {
        enum class Kind { grab, ungrab, sync } kind;
        uint64_t number = 0;
        std::function<void()> synced;
    };
    /// Everything asked since the key thread last took it; the listening
    /// as last asked.
    struct Taken {
        std::optional<std::vector<TapOrder>> taps;
        std::vector<int> reopened;
        std::optional<Chords> chords;
        std::optional<std::set<KeyCombos::Combo>> ownGrabs;
        bool listeners = false;
        std::deque<WholeOrder> whole;
    };

    void setTaps(std::vector<TapOrder> taps);
    void reopenTap(int token);
    void setChords(Chords chords);
    void setOwnGrabs(std::set<KeyCombos::Combo> combos);
    /// False when nothing changed.
    bool setListenersWanted(bool wanted);
    /// False once the key thread lost its connection: nothing is kept.
    bool queue(WholeOrder order);
    /// Key thread.
    Taken take();
    /// Key thread: the connection is gone; no whole-keyboard order is kept
    /// from now on.
    void lose();

private:
    std::mutex m_lock;
    Taken m_next;
    bool m_lost = false;
};

} // namespace quillon::platform::linux_
