#pragma once

#include "linux/KeyCodeMap.h"
#include "linux/X11KeyInterceptor.h"
#include "platform/KeyEvents.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillon::platform::linux_ {

/// Every client's key presses, from the XInput 2 raw key events the key
/// interceptor's thread reads on its own connection. Listen-only: the focused
/// window still gets every key. The thread hears raw events while somebody
/// listens, and hands the main thread only the events some listener's
/// interest covers, in order with the key taps' own.
class X11KeyEvents final : public KeyEvents {
public:
    /// With a key thread of its own.
    X11KeyEvents();
    /// From `keys`' thread; `keys` outlives this.
    explicit X11KeyEvents(X11KeyInterceptor& keys);
    ~X11KeyEvents() override;
    X11KeyEvents(const X11KeyEvents&) = delete;
    X11KeyEvents& operator=(const X11KeyEvents&) = delete;

    std::optional<int> addListener(std::function<void(const KeyEvent&)> handler,
                                   KeyInterest interest = KeyInterest::all()) override;
    void removeListener(int token) override;

    /// `done` runs on the main thread, later, once the listening asked for so
    /// far is in force: a key pressed after that is heard.
    void afterListening(std::function<void()> done);
    /// When a key last went down while somebody listened (or a key tap was
    /// armed); none before the first. Read without waking anybody per key.
    std::optional<std::chrono::steady_clock::time_point> lastKeyDown() const;

private:
    struct Listener {
        std::function<void(const KeyEvent&)> handler;
        KeyInterest interest;
    };
    void publish();
    void heard(const KeyEvent& event);

    std::unique_ptr<X11KeyInterceptor> m_own;
    X11KeyInterceptor& m_keys;
    std::map<int, Listener> m_listeners;
    KeyStream m_stream;
    int m_lastToken = 0;
};

} // namespace quillon::platform::linux_
