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
/// server nor holds a lock the keyboard's answers need across one. Each
/// order wakes the key thread once stored (`wake`, outside the lock).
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

    explicit KeyGrabOrders(std::function<void()> wake)
        : m_wake(std::move(wake))
    {
    }

    /// Main thread: the armed taps, newest first. The key thread turns them
    /// into X combinations and grabs them; a press whose newest tap takes
    /// every press is swallowed at once, until a closing key of the tap was:
    /// the tap is then over, and a later press only it holds passes at once.
    void setTaps(std::vector<TapOrder> taps);
    /// Main thread: the tap's flow goes on after all, though the key thread
    /// took a closing key as its end (no handler took that key): the tap
    /// takes its keys again.
    void reopenTap(int token);
    /// Main thread: the chord sets the key thread takes over itself while
    /// their lead is held, in virtual keys. Combinations another client
    /// holds are left out (`onRefused`).
    void setChords(Chords chords);
    /// Main thread: the combinations this process holds by core grabs of
    /// another connection (its hot keys): a look that finds them held takes
    /// them for free, never for another program's.
    void setOwnGrabs(std::set<KeyCombos::Combo> combos);
    /// Main thread: whether key listeners want the raw key stream; the key
    /// thread hears it while they, a tap or the chords do.
    void setListenersWanted(bool wanted);
    /// False once the key thread lost its connection: nothing is kept.
    bool queue(WholeOrder order);
    /// Key thread.
    Taken take();
    /// Key thread: the connection is gone; no whole-keyboard order is kept
    /// from now on.
    void lose();

private:
    std::function<void()> m_wake;
    std::mutex m_lock;
    Taken m_next;
    bool m_lost = false;
};

} // namespace quillon::platform::linux_
