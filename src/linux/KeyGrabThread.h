#pragma once

#include "linux/ChordGrabs.h"
#include "linux/HandoffQueue.h"
#include "linux/HeardRefusals.h"
#include "linux/KeyBoards.h"
#include "linux/KeyCodeMap.h"
#include "linux/KeyCombos.h"
#include "linux/KeyGrabCallbacks.h"
#include "linux/KeyGrabLooks.h"
#include "linux/KeyGrabOrders.h"
#include "linux/KeyGrabPlan.h"
#include "linux/KeyListenerTable.h"
#include "linux/KeyStreamOrder.h"
#include "linux/KeymapWatch.h"
#include "linux/ModifierMap.h"
#include "linux/PendingPresses.h"
#include "linux/TapGrabs.h"
#include "linux/TypingHoldGrab.h"
#include "platform/KeyEvents.h"
#include "platform/KeyInterceptor.h"
#include "platform/PressPolicy.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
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
/// main thread publishes what it wants as tables (`setTaps`, `setChords`, the
/// whole-keyboard orders) under a lock never held across a request, and the
/// thread turns them into X combinations and grabs. What the thread hears
/// that concerns a tap, a chord's key or the modifiers held it hands to the
/// main thread through the callbacks, in the order the server delivers the
/// keys (`KeyStreamOrder`); a key nothing of ours holds never reaches the
/// main thread. The plain parts beside it decide: `PressPolicy` a press,
/// `KeyGrabPlan` the grabs, `ChordGrabs` the chords; the thread keeps the
/// connection, the replies and the answers.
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
    using TapOrder = KeyGrabOrders::TapOrder;
    /// Main thread: the armed taps, newest first. The thread turns them into
    /// X combinations and grabs them; a press whose newest tap takes every
    /// press is swallowed at once, until a closing key of the tap was: the
    /// tap is then over, and a later press only it holds passes at once.
    void setTaps(std::vector<TapOrder> taps);
    /// Main thread: the tap's flow goes on after all, though the thread took
    /// a closing key as its end (no handler took that key): the tap takes
    /// its keys again.
    void reopenTap(int token);
    /// Main thread: the chord sets the thread takes over itself while their
    /// lead is held, in virtual keys. Combinations another client holds are
    /// left out (`onRefused`).
    void setChords(Chords chords);
    /// Main thread: whether key listeners want the raw key stream; the
    /// thread hears it while they, a tap or the chords do.
    void setListenersWanted(bool wanted);
    /// Main thread: the combinations this process holds by core grabs of
    /// another connection (its hot keys): a look that finds them held takes
    /// them for free, never for another program's.
    void setOwnGrabs(std::set<Combo> combos);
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

    /// Main thread: takes the whole keyboard with an active grab of every
    /// master keyboard. The thread sends the grabs and waits for their
    /// replies; `taken` comes back on the main thread, false when another
    /// client holds a keyboard (nothing is then taken), and only while no
    /// later grab or ungrab has been asked for. Ctrl+Alt+Esc gives the
    /// keyboard back at once, from the thread.
    void grabKeyboard(std::function<void(bool taken)> done);
    /// Main thread: gives the whole keyboard back, after any grab asked for
    /// before.
    void ungrabKeyboard();
    bool holdsWholeKeyboard() const { return m_whole.load(); }
    /// Main thread: `done` runs on the main thread, later, once the server
    /// has answered a request the thread sent after everything asked of this
    /// connection so far (grabs, ungrabs, the keyboard given back).
    void afterServer(std::function<void()> done);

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
    /// What the press policy is told of a press: the taps whose grab it
    /// matched, the chords and the leaders. `ours`: its keyboard swallowed
    /// the key's press, so this is its repeat.
    PressPolicy::Press policyPress(uint8_t xKey, uint16_t modifiers, EventFlags held, bool ours) const;

    // The taps' grabs (KeyGrabThreadTaps.cpp).
    /// Carries out what was published: the taps, the chords, the listening,
    /// then the whole-keyboard orders, in the order they were asked for.
    void takeOrders();
    /// Re-reads the key-code and modifier maps after the server said they
    /// changed, and makes the armed taps and the chords again from them.
    void followMaps();
    /// Sends what the plan makes of the keys' wants.
    void sync(const std::set<uint8_t>& keys);

    // Others' grabs (KeyGrabThreadOthers.cpp).
    /// Reads the answers to the looks and grabs that are in; true when any
    /// was.
    bool readChecks();
    /// Another client holds a combination, or no longer does: it is left
    /// out of our grabs, or taken again.
    void heard(const Combo& combo, bool othersHold);
    /// Looks waited for: the combinations another client holds.
    std::set<Combo> probe(const std::set<Combo>& combos);
    /// Before a key is grabbed with every set: the modifier sets another
    /// client holds it with by a core grab, left out of ours.
    void probeAnyModifier(const std::set<uint8_t>& keys);
    /// Tells the main thread what changed of others' grabs.
    void tellRefusals();
    /// Takes what this process's other connections hold for free again,
    /// wherever a look took it for another program's.
    void applyOwnGrabs(std::set<Combo> combos);
    /// Reads the modifier map afresh: a layout change (right Alt becoming a
    /// level three shift) may be only just under way, its notice not yet
    /// here.
    void loadModifiers();
    /// Hears raw key events (every key's release) while key listeners
    /// (`listeners`), a tap or the chords need them, or a swallowed key is
    /// still down.
    void updateListening(bool listeners);
    /// Reads what is down once the raw events are selected, so a modifier
    /// already held counts.
    void seed();

    void grabHeldKeys();
    void releaseHeldKey(uint8_t xKey);
    bool isSyntheticDevice(uint16_t deviceId);
    void post(std::function<void()> fn);
    void updateHolding();
    /// Whether the server may still hold key events back from delivery: a
    /// press of ours waits for its answer, our grab is active, or an answer
    /// has not been seen through yet.
    bool keyboardWaits();
    /// Hands on what the stream's order lets through, in order.
    void deliver(const std::vector<KeyStreamOrder::Delivered>& delivered);
    void deliver(const KeyStreamOrder::Heard& heard, bool modifiersChanged);
    /// Asks for a reply that comes back once the server has acted on our
    /// answer and played the keys it held back.
    void fence();
    /// True when the fence is back; what was heard before it is then
    /// delivered unless the keyboard waits for us again.
    bool fenceReturned();
    void heldPress(const xcb_generic_event_t* generic);
    void releaseWholeKeyboard();
    using WholeOrder = KeyGrabOrders::WholeOrder;
    void queue(WholeOrder order);
    /// Thread: carries out these orders, in order.
    void runWholeOrders(std::deque<WholeOrder> orders);
    bool takeWholeKeyboard();
    void dropWholeKeyboard();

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
    std::atomic<bool> m_whole{false};

    // Shared with the main thread.
    KeyGrabOrders m_orders;
    PendingPresses m_pending{answerTimeout, claimedTimeout};

    HeardRefusals m_refusals;

    // The main thread's own.
    /// The last grab or ungrab asked for; a grab's answer counts only while
    /// it is the last.
    uint64_t m_lastWholeOrder = 0;
    std::map<uint64_t, std::function<void(bool)>> m_grabAnswers;
    /// A grab was asked for since the last ungrab.
    bool m_wholeAsked = false;

    // The thread's own.
    std::vector<uint16_t> m_keyboards;
    KeymapWatch m_keymapWatch;
    /// The server said a keyboard map changed; followed once the events in
    /// hand are read.
    bool m_mapsChanged = false;
    ModifierMap m_modifiers;
    /// The order of a press, and the armed taps a closing key has closed.
    PressPolicy m_policy;
    /// What the grabs should cover, and what was heard of others'.
    KeyGrabPlan m_plan;
    bool m_listening = false;
    /// Whether key listeners want the raw stream, as last taken from the
    /// orders.
    bool m_listenersHeard = false;
    KeyGrabLooks m_looks;
    TapGrabs m_tapGrabs;
    ChordGrabs m_chordGrabs;
    KeyStream m_stream;
    /// What the raw stream said, held back until the keys before it came
    /// through.
    KeyStreamOrder m_order;
    std::optional<unsigned int> m_fence;
    std::map<uint16_t, bool> m_synthetic;
    std::set<int> m_reportedErrors;
    KeyBoards m_boards;
    TypingHoldGrab m_typingHold;
    std::thread m_thread;
};

} // namespace quillon::platform::linux_
