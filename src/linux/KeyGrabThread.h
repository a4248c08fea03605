#pragma once

#include "linux/ChordGrabs.h"
#include "linux/HandoffQueue.h"
#include "linux/KeyBoards.h"
#include "linux/KeyCodeMap.h"
#include "linux/KeyCombos.h"
#include "linux/KeyGrabCallbacks.h"
#include "linux/KeyGrabOrders.h"
#include "linux/KeyGrabPlan.h"
#include "linux/KeyMaps.h"
#include "linux/KeyStreamOrder.h"
#include "linux/OthersGrabs.h"
#include "linux/PendingPresses.h"
#include "linux/ServerFence.h"
#include "linux/SyntheticDevices.h"
#include "linux/TapGrabs.h"
#include "linux/TypingHoldGrab.h"
#include "linux/WholeKeyboardGrab.h"
#include "platform/PressPolicy.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// The thread that answers the keyboard while our synchronous key grabs hold
/// it frozen. It has an X connection of its own and reads it itself, so the
/// keyboard never waits on the main thread: each grabbed press goes to the
/// main thread for its handlers' answer, and a press that the main thread has
/// not taken up within `answerTimeout` passes to the focused window (and is
/// never handed to a handler afterwards); once taken up, the keyboard waits
/// for its handlers' answer (up to `claimedTimeout`, for a hung handler), so
/// a press is never both acted on and passed. A press whose tap takes every
/// press is swallowed at once, without the main thread.
///
/// The thread alone makes requests on its connection (grabs, ungrabs,
/// probes, answers, event selection, the key-code and modifier maps): the
/// main thread publishes what it wants (`KeyGrabOrders`: the taps, the
/// chords, the whole keyboard) under a lock never held across a request.
/// What the thread hears that concerns a tap, a chord's key or the modifiers
/// held it hands to the main thread through the callbacks, in the order the
/// server delivers the keys (`KeyStreamOrder`); a key nothing of ours holds
/// never reaches the main thread. The plain parts beside it decide:
/// `PressPolicy` a press, `KeyGrabPlan` the grabs, `ChordGrabs` the chords;
/// the thread keeps the connection, the replies and the answers.
class KeyGrabThread {
public:
    static constexpr auto answerTimeout = std::chrono::milliseconds(100);
    static constexpr auto claimedTimeout = std::chrono::milliseconds(1000);

    using Callbacks = KeyGrabCallbacks;
    using Press = Callbacks::Press;
    using Release = Callbacks::Release;

    /// Connects and starts the thread; none without an X server with
    /// XInput 2.2.
    static std::unique_ptr<KeyGrabThread> start(Callbacks callbacks);
    ~KeyGrabThread();
    KeyGrabThread(const KeyGrabThread&) = delete;
    KeyGrabThread& operator=(const KeyGrabThread&) = delete;

    /// Main thread: takes a press for its handlers. False when it already
    /// passed for want of an answer: its handlers must not see it.
    bool claim(uint64_t id);
    /// Main thread: the answer to a claimed press. False when it came too
    /// late: the press has passed to the focused window.
    bool answer(uint64_t id, bool swallow);
    /// Stands for every modifier set of a tap that ignores modifiers.
    static constexpr uint16_t anyModifier = KeyCombos::anyModifier;
    using Combo = KeyCombos::Combo;
    /// Main thread: what it wants of the thread (taps, chords, listening,
    /// its own grabs); each order wakes the thread.
    KeyGrabOrders& orders() { return m_orders; }
    /// Whether another client holds the key with these modifier flags, as
    /// the thread last heard (any thread; no request).
    bool isRefused(uint16_t keyCode, EventFlags flags) const;
    /// Wakes the thread to read what was published.
    void wake();
    /// The typing held back after a pick: the main thread orders its end
    /// there (then `wake`s the thread), the thread carries it out.
    TypingHoldGrab& typingHold() { return m_typingHold; }

    /// Whether a grab of ours holds the keyboard, or a press we swallowed is
    /// still down (the keyboard may be held).
    bool holdsKeyboard() const { return m_holding.load(); }

    /// The whole keyboard, taken by an active grab; Ctrl+Alt+Esc gives it
    /// back at once, from the thread.
    WholeKeyboardGrab& wholeKeyboard() { return m_wholeKeyboard; }
    const WholeKeyboardGrab& wholeKeyboard() const { return m_wholeKeyboard; }

private:
    KeyGrabThread(xcb_connection_t* c, xcb_window_t root, uint8_t opcode, Callbacks callbacks);

    /// The connection, for every request: the key thread's alone.
    xcb_connection_t* conn() { return m_c; }
    void run();
    /// Thread: reads the maps, the devices and what is down as it starts.
    void begin();
    /// How long the loop may sleep: up to the pending press's deadline, a
    /// moment while our grab may hold the keyboard, for good otherwise.
    int sleepTimeout();
    void handle(const xcb_generic_event_t* event);
    void rawKey(uint8_t xKey, bool isPress, uint32_t time, uint16_t deviceId, uint16_t sourceId);
    void pressed(const xcb_generic_event_t* event);
    void released(const xcb_generic_event_t* event);
    /// Answers the frozen event now (thread), and keeps our swallowed keys'
    /// repeats when the answer ends the grab.
    void allow(uint16_t deviceId, bool swallow, std::optional<uint8_t> pressed);
    void checkPending();
    /// Answers a press that picks by holding typing until the flow's stroke
    /// (`m_typingHold`).
    void holdTyping(const Press& press, uint16_t deviceId);

    /// Carries out what was published: the taps, the chords, the listening,
    /// then the whole-keyboard orders, in the order they were asked for.
    void takeOrders();
    /// Re-reads the key-code and modifier maps after the server said they
    /// changed, and makes the armed taps and the chords again from them.
    void followMaps();
    /// Sends what the plan makes of the keys' wants.
    void sync(const std::set<uint8_t>& keys);

    /// Hears raw key events (every key's release) while key listeners
    /// (`listeners`), a tap or the chords need them, or a swallowed key is
    /// still down.
    void updateListening(bool listeners);
    /// Reads what is down once the raw events are selected, so a modifier
    /// already held counts.
    void seed();

    void grabHeldKeys();
    void releaseHeldKey(uint8_t xKey);
    void post(std::function<void()> fn);
    void updateHolding();
    /// Whether the server may still hold key events back from delivery: a
    /// press of ours waits for its answer, our grab is active, or an answer
    /// has not been seen through yet.
    bool keyboardWaits();
    /// Hands on what the stream's order lets through, in order.
    void deliver(const std::vector<KeyStreamOrder::Delivered>& delivered);
    void deliver(const KeyStreamOrder::Heard& heard, bool modifiersChanged);
    /// True when the fence is back; what was heard before it is then
    /// delivered unless the keyboard waits for us again.
    bool fenceReturned();
    void heldPress(const xcb_generic_event_t* generic);

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    uint8_t m_opcode;
    Callbacks m_callbacks;
    /// What the thread hands to the main thread: never through Qt's event
    /// list, whose lock a stopped main thread may hold.
    HandoffQueue m_handoff;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_holding{false};

    // Shared with the main thread.
    KeyGrabOrders m_orders{[this] { wake(); }};
    PendingPresses m_pending{answerTimeout, claimedTimeout};

    // The thread's own.
    std::vector<uint16_t> m_keyboards;
    KeyMaps m_maps;
    /// The order of a press, and the armed taps a closing key has closed.
    PressPolicy m_policy;
    /// What the grabs should cover, and what was heard of others'.
    KeyGrabPlan m_plan;
    bool m_listening = false;
    /// Whether key listeners want the raw stream, as last taken from the
    /// orders.
    bool m_listenersHeard = false;
    OthersGrabs m_others;
    TapGrabs m_tapGrabs;
    ChordGrabs m_chordGrabs;
    KeyStream m_stream;
    /// What the raw stream said, held back until the keys before it came
    /// through.
    KeyStreamOrder m_order;
    ServerFence m_fence;
    SyntheticDevices m_synthetic;
    std::set<int> m_reportedErrors;
    KeyBoards m_boards;
    TypingHoldGrab m_typingHold;
    WholeKeyboardGrab m_wholeKeyboard;
    std::thread m_thread;
};

} // namespace quillon::platform::linux_
