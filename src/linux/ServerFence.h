#pragma once

#include <optional>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// A reply asked for after our answers to the keyboard. The server acts on
/// our requests in order, and plays the keys an answer thaws before it reads
/// the next request: once this reply is back, every key held back until the
/// answer has been delivered, to a grab of ours (and so heard before the
/// reply) or to a window.
class ServerFence {
public:
    /// Asks for the reply; one still out is forgotten.
    void send(xcb_connection_t* c);
    /// The reply has been asked for and is not back yet.
    bool out() const { return m_sequence.has_value(); }
    /// True when the reply came back, once.
    bool returned(xcb_connection_t* c);

private:
    std::optional<unsigned int> m_sequence;
};

} // namespace quillon::platform::linux_
