#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace quillon::platform::linux_ {

/// Tells when the program with the keyboard focus asks for the text of the
/// clipboard this process owns: the moment a paste posted to it has reached
/// it. It watches the requests on Qt's own connection, where they arrive,
/// and leaves them to Qt, which answers them.
class ClipboardFetchWatch final : public QAbstractNativeEventFilter {
public:
    /// None without a Qt application on X11.
    static std::unique_ptr<ClipboardFetchWatch> open();
    ~ClipboardFetchWatch() override;

    /// Calls `fetched` once, on a later turn, once Qt has answered the next
    /// request for the text from the focused program's client. Replaces an
    /// earlier call; an empty function stops waiting.
    void watch(std::function<void()> fetched);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    explicit ClipboardFetchWatch(xcb_connection_t* connection);
    bool fromFocusedClient(xcb_window_t requestor);
    bool willAnswer(xcb_atom_t target) const;

    void fetchedOnceAnswered();

    xcb_connection_t* m_c;
    xcb_atom_t m_clipboard = XCB_NONE;
    /// A window of ours whose property change, asked for after Qt's answer,
    /// comes back as an event once the server has taken that answer.
    xcb_window_t m_syncWindow = XCB_NONE;
    xcb_atom_t m_syncAtom = XCB_NONE;
    QSet<xcb_atom_t> m_textTargets;
    xcb_atom_t m_utf8PlainTarget = XCB_NONE;
    uint32_t m_clientBits;
    std::function<void()> m_fetched;
    /// Called when the sync property's change comes back.
    std::function<void()> m_answered;
    std::optional<xcb_get_input_focus_cookie_t> m_focusCookie;
    /// The client part of the focused window's id; none when any client may
    /// ask (no window has the focus).
    std::optional<uint32_t> m_focusClient;
    QObject m_context;
};

} // namespace quillon::platform::linux_
