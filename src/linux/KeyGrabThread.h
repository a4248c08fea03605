#pragma once

#include "linux/KeyCodeMap.h"
#include "linux/KeyListenerTable.h"
#include "platform/ChordArming.h"
#include "platform/KeyEvents.h"
#include "platform/KeyInterceptor.h"

#include <QObject>
#include <atomic>
#include <bitset>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
/// Requests (grabs, event selection) may be sent on `connection()` from the
/// main thread; what the thread hears and the main thread needs (the taps'
/// keys, the modifier changes, what the key listeners asked for) it hands to
/// the main thread through the callbacks, in the order the server delivers
/// the keys: a key nobody needs wakes nobody else. Raw
/// events run ahead of a keyboard our grab holds frozen (a right Ctrl let go
/// is heard before the letter typed under it is delivered): what the raw
/// stream says is held back until the keys before it have come through, so
/// every press carries the modifiers held when it was typed, and a modifier's
/// release reaches the main thread after the keys typed under it.
class KeyGrabThread {
public:
    static constexpr auto answerTimeout = std::chrono::milliseconds(100);
    static constexpr auto claimedTimeout = std::chrono::milliseconds(1000);

    /// A grabbed press waiting for its answer.
    struct Press {
        uint64_t id = 0;
        uint8_t xKey = 0;
        /// The X modifier state of the press.
        uint16_t modifiers = 0;
        KeyEvent event;
        /// Taken by the thread for the chord sets.
        bool chord = false;
    };
    struct Callbacks {
        /// On the main thread: a press to answer with `answer()` (after
        /// `claim()` said it is still waiting).
        std::function<void(const Press&)> onPress;
        /// On the main thread: a press the thread swallowed at once, for a
        /// tap that takes every press of its keys; it needs no answer.
        std::function<void(const Press&)> onTaken;
        /// On the main thread: a key released (by any device) that an armed
        /// tap holds or whose press the chords took, for the handlers that
        /// hold it; it needs no answer. A key nobody holds is not told.
        std::function<void(uint8_t xKey, const KeyEvent&)> onRelease;
        /// On the main thread: the modifier keys held changed (a flagsChanged
        /// event), in order with the presses and releases around it.
        std::function<void(const KeyEvent&)> onFlags;
        /// On the main thread: the keyboard mapping changed.
        std::function<void()> onMappingChange;
        /// On the main thread: one line for the log.
        std::function<void(const QString&)> onLog;
        /// On the main thread: a press while the whole keyboard is ours; it
        /// went nowhere and needs no answer.
        std::function<void(const KeyEvent&)> onHeldPress;
        /// On the main thread: Ctrl+Alt+Esc gave the whole keyboard back.
        std::function<void()> onKeyboardFreed;
        /// On the main thread: chord combinations another client holds, left
        /// out of the chord sets.
        std::function<void(const std::vector<std::pair<uint8_t, uint16_t>>&)> onRefused;
        /// Read on the thread for every key event: what the main thread's
        /// key listeners want (it outlives the thread); none: no listeners.
        KeyListenerTable* listeners = nullptr;
        /// On the main thread: a key event `listeners` wants, in order with
        /// the presses and releases around it.
        std::function<void(const KeyEvent&)> onListened;
    };

    /// Connects and starts the thread; none without an X server with
    /// XInput 2.2.
    static std::unique_ptr<KeyGrabThread> start(Callbacks callbacks);
    ~KeyGrabThread();
    KeyGrabThread(const KeyGrabThread&) = delete;
    KeyGrabThread& operator=(const KeyGrabThread&) = delete;

    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    const std::vector<uint16_t>& masterKeyboards() const { return m_keyboards; }

    /// Main thread: takes a press for its handlers. False when it already
    /// passed for want of an answer: its handlers must not see it.
    bool claim(uint64_t id);
    /// Main thread: the answer to a claimed press. False when it came too
    /// late: the press has passed to the focused window.
    bool answer(uint64_t id, bool swallow);
    /// Main thread: hears raw key events (every key's release) or stops.
    void listen(bool on);
    /// The modifier set of a tap combination grabbed with AnyModifier.
    static constexpr uint16_t anyModifier = 0x8000;
    /// Main thread: the key-and-modifier combinations our taps grab, which a
    /// grab for a held key must leave alone, and the sets punched out of the
    /// keys grabbed with `anyModifier`.
    void setTapCombos(std::set<std::pair<uint8_t, uint16_t>> combos,
                      std::map<uint8_t, std::vector<uint32_t>> holes = {});
    /// The combinations of one armed tap, with what it asked for (whether it
    /// takes every press, with which modifier keys held).
    struct TapOrder {
        std::set<std::pair<uint8_t, uint16_t>> combos;
        KeyGrab grab;
        /// The interceptor's token for the tap.
        int token = 0;
        /// The X key codes of `grab.closingKeys`.
        std::set<uint8_t> closingKeys;
    };
    /// Main thread: the armed taps, newest first. A press whose newest tap
    /// takes every press is swallowed at once, until a closing key of the
    /// tap was: the tap is then over, and a later press only it holds passes
    /// at once.
    void setTapOrder(std::vector<TapOrder> taps);
    using Combo = std::pair<uint8_t, uint16_t>;
    /// One chord set in X terms: its keys with every X modifier set they are
    /// taken with, and what it asked for (the modifier keys held with them).
    struct ChordSet {
        EventFlags lead = 0;
        std::set<Combo> combos;
        KeyGrab grab;
    };
    struct ChordTable {
        std::vector<ChordSet> sets;
        /// The leading keys' combinations, held while the table stands; a
        /// press of one passes at once, after its set is taken.
        std::set<Combo> leaders;
    };
    /// Main thread: the chord sets the thread takes over itself while their
    /// lead is held. Combinations another client holds are left out, found on
    /// the thread once for each (`onRefused`).
    void setChords(ChordTable table);
    /// The lock over which combinations the server grabs for us. The main
    /// thread holds it from sending a tap's grab or ungrab to sharing the
    /// taps' combinations, so that the thread never gives back a combination
    /// a tap has just grabbed, nor the main thread one a chord holds.
    std::unique_lock<std::recursive_mutex> lockCombos() { return std::unique_lock(m_comboLock); }
    /// With `lockCombos()` held: the combinations the chords hold now.
    const std::set<Combo>& chordCombos() const { return m_chordHeld; }
    /// How many leader-key combinations the thread has asked the server for,
    /// from the table published last.
    int leaderGrabCount() const { return m_leaderGrabs.load(); }

    /// Main thread: after waiting for a reply on the connection, whose events
    /// xcb may then have queued without the socket waking the thread.
    void wake();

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

    void run();
    /// How long the loop may sleep: up to the pending press's deadline, a
    /// moment while our grab may hold the keyboard, for good otherwise.
    int sleepTimeout();
    void handle(const xcb_generic_event_t* event);
    void rawKey(uint8_t xKey, bool isPress, uint32_t time, uint16_t sourceId);
    void pressed(const xcb_generic_event_t* event);
    void released(const xcb_generic_event_t* event);
    /// Answers the frozen event now (thread), and keeps our swallowed keys'
    /// repeats when the answer ends the grab.
    void allow(uint16_t deviceId, bool swallow, uint32_t time, std::optional<uint8_t> pressed);
    void checkPending();
    enum class PressAnswer { none, take, pass };
    /// What the taps make of a press at once: taken, when the newest open
    /// tap holding it takes every press; passed, when only taps a closing
    /// key has closed hold it; otherwise nothing (the main thread decides).
    PressAnswer tapAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held);
    /// What the chord sets make of a press: a taken key, a leader key (which
    /// passes), or nothing of theirs.
    PressAnswer chordAnswer(uint8_t xKey, uint16_t modifiers, EventFlags held);
    /// Probes the new table's combinations, leaves out those another client
    /// holds and takes over what the held modifiers lead.
    void installChords(ChordTable table);
    /// Grabs and gives back chord combinations, leaving alone what a tap
    /// holds.
    void applyChords(const ChordArming::Change& change);
    void grabHeldKeys();
    void releaseHeldKey(uint8_t xKey);
    bool isSyntheticDevice(uint16_t deviceId);
    void post(std::function<void()> fn);
    void updateHolding() { m_holding = m_swallowed.any() || m_grabKey.has_value(); }
    /// A raw key event heard, with the modifiers held after it.
    struct Heard {
        uint8_t xKey = 0;
        bool isPress = false;
        EventFlags flags = 0;
        std::optional<KeyEvent> event;
    };
    /// Whether the server may still hold key events back from delivery: a
    /// press of ours waits for its answer, our grab is active, or an answer
    /// has not been seen through yet.
    bool keyboardWaits();
    void hear(Heard heard);
    void deliver(const Heard& heard);
    /// Whether an armed tap holds the key, so that its handlers need its
    /// release (the chords need the releases of the presses they took).
    bool tapsHold(uint8_t xKey);
    /// Delivers what was heard up to this key's own raw event: the device
    /// event of that key has now come through.
    void catchUp(uint8_t xKey, bool isPress);
    /// Asks for a reply that comes back once the server has acted on our
    /// answer and played the keys it held back.
    void fence();
    /// True when the fence is back; what was heard before it is then
    /// delivered unless the keyboard waits for us again.
    bool fenceReturned();
    void heldPress(const xcb_generic_event_t* generic);
    void releaseWholeKeyboard();
    /// What the main thread asked of the whole keyboard, in order.
    struct WholeOrder {
        enum class Kind { grab, ungrab, sync } kind;
        uint64_t number = 0;
        std::function<void()> synced;
    };
    void queue(WholeOrder order);
    /// Thread: carries out the orders asked for so far, in order.
    void runWholeOrders();
    bool takeWholeKeyboard();
    void dropWholeKeyboard();

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    uint8_t m_opcode;
    std::vector<uint16_t> m_keyboards;
    Callbacks m_callbacks;
    /// Lives on the main thread: what the thread posts runs there, and stops
    /// with it.
    std::unique_ptr<QObject> m_main;
    int m_wakeFd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_whole{false};
    /// The thread reads the keys down before it hears the next raw event.
    std::atomic<bool> m_seed{false};

    // Shared with the main thread.
    enum class State { waiting, claimed, answered };
    struct Pending {
        Press press;
        uint16_t deviceId = 0;
        std::chrono::steady_clock::time_point deadline;
        State state = State::waiting;
        bool swallow = false;
    };
    std::mutex m_lock;
    std::optional<Pending> m_pending;
    std::optional<ChordTable> m_nextChords;
    /// A press passed for want of an answer, and the main thread has not
    /// come back since: later presses pass at once, with one log line.
    bool m_stalled = false;
    std::vector<TapOrder> m_tapOrder;
    /// The taps of `m_tapOrder` a closing key has closed.
    std::set<int> m_closedTaps;
    std::deque<WholeOrder> m_wholeOrders;
    /// The thread stopped reading its connection: no order is carried out.
    bool m_lost = false;

    // The main thread's own.
    /// The last grab or ungrab asked for; a grab's answer counts only while
    /// it is the last.
    uint64_t m_lastWholeOrder = 0;
    std::map<uint64_t, std::function<void(bool)>> m_grabAnswers;
    /// A grab was asked for since the last ungrab.
    bool m_wholeAsked = false;
    // Under m_comboLock.
    std::recursive_mutex m_comboLock;
    std::set<Combo> m_tapCombos;
    std::map<uint8_t, std::vector<uint32_t>> m_tapHoles;
    std::set<Combo> m_chordHeld;

    // The thread's own.
    uint64_t m_lastId = 0;
    ChordArming m_arming;
    std::vector<ChordSet> m_chordSets;
    std::set<Combo> m_leaderCombos;
    std::atomic<int> m_leaderGrabs{0};
    /// Chord combinations probed, and whether another client holds each.
    std::map<Combo, bool> m_probed;
    KeyStream m_stream;
    /// Raw events heard while the keyboard waits, oldest first.
    std::deque<Heard> m_ahead;
    /// The modifiers held as of the last key the server delivered.
    EventFlags m_deliveredFlags = 0;
    std::optional<unsigned int> m_fence;
    std::map<uint16_t, bool> m_synthetic;
    std::set<int> m_reportedErrors;
    /// Keys whose press we swallowed, until their release.
    std::bitset<256> m_swallowed;
    /// The key whose press activated the grab that is active now.
    std::optional<uint8_t> m_grabKey;
    /// Swallowed keys still down after their grab ended, grabbed on their own
    /// so their auto-repeats never reach the focused window.
    std::map<uint8_t, std::vector<uint32_t>> m_heldGrabs;
    std::thread m_thread;
};

} // namespace quillon::platform::linux_
