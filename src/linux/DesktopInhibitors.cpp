/*
 * Asks the session bus's desktop inhibit services for inhibitors and gives the cookies back when
 * they are released. The constructor watches the three bus names and also lists the names already
 * on the bus, so `m_present` holds the services that are running. `take` stores a Holding under
 * its handle and sends one asynchronous Inhibit call to each running service that serves the kind.
 * `answered` matches each reply to its ask by request number, keeps the cookie and the replying
 * process, and calls `settled` through `settleIfDone` once `waiting` drops to zero. `release`,
 * `vanished` and the destructor hand cookies back through `giveBack`, and `appeared` asks a newly
 * started service for every holding it serves.
 */
#include "linux/DesktopInhibitors.h"

#include "support/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace quillon::platform::linux_ {

namespace {

// Everything needed to reach one service: bus name, object path, interface, the method that takes
// a cookie back, and the label reported in `taken`.
struct Endpoint {
    QString name, path, interface, uninhibit, label;
};

// The three endpoints are function-local statics, built on the first call and shared by every
// later one.
const Endpoint& endpointOf(DesktopInhibitors::Service service)
{
    static const Endpoint powerManagement{QStringLiteral("org.freedesktop.PowerManagement.Inhibit"),
                                          QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                                          QStringLiteral("org.freedesktop.PowerManagement.Inhibit"),
                                          QStringLiteral("UnInhibit"), QStringLiteral("the power manager")};
    static const Endpoint gnomeSession{QStringLiteral("org.gnome.SessionManager"),
                                       QStringLiteral("/org/gnome/SessionManager"),
                                       QStringLiteral("org.gnome.SessionManager"),
                                       QStringLiteral("Uninhibit"), QStringLiteral("the GNOME session")};
    static const Endpoint screenSaver{
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"),
        QStringLiteral("the desktop's screen saver")};
    // The screen-saver case and any value the switch does not list both end at the screen-saver
    // endpoint.
    switch (service) {
    case DesktopInhibitors::Service::powerManagement:
        return powerManagement;
    case DesktopInhibitors::Service::gnomeSession:
        return gnomeSession;
    case DesktopInhibitors::Service::screenSaver:
        break;
    }
    return screenSaver;
}

// The order here is the order in which names are watched and in which `serviceNamed` searches.
constexpr DesktopInhibitors::Service allServices[] = {DesktopInhibitors::Service::powerManagement,
                                                      DesktopInhibitors::Service::gnomeSession,
                                                      DesktopInhibitors::Service::screenSaver};

/// The screen saver only keeps the display on; the others also hold off
/// suspend, which both kinds want.
bool serves(DesktopInhibitors::Service service, PowerAssertionKind kind)
{
    return service != DesktopInhibitors::Service::screenSaver || kind == PowerAssertionKind::keepDisplayOn;
}

} // namespace

DesktopInhibitors::DesktopInhibitors(std::function<void(Handle, const QStringList&)> settled,
                                     QDBusConnection bus)
    : m_settled(std::move(settled))
    , m_bus(std::move(bus))
{
    // Without a connection nothing is watched or listed, so `m_present` stays empty and every
    // `take` settles at once with an empty list.
    if (!m_bus.isConnected())
        return;
    // Watched first, then listed: a service that comes or goes in between is
    // told by its signal, and taking one in twice does nothing.
    QStringList names;
    for (const Service service : allServices)
        names << endpointOf(service).name;
    // Created with no name and then given the three names, and parented to this object so it goes
    // away with it.
    auto* watcher = new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    watcher->setWatchedServices(names);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopInhibitors::nameOwnerChanged);
    const QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    // ListNames is sent asynchronously so the constructor never blocks; its reply carries one
    // string list of every name on the bus.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(list), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error or empty reply leaves `m_present` to be filled by ownership signals alone.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        for (const QString& name : reply.arguments().constFirst().toStringList()) {
            // Names other than the three are skipped, and `appeared` ignores a service already
            // present, so a service reported by both the list and the signal is taken in once.
            if (const auto service = serviceNamed(name))
                appeared(*service);
        }
    });
}

DesktopInhibitors::~DesktopInhibitors()
{
    // `release` erases the entry it is given, so each pass removes the first handle and the loop
    // ends when the map is empty.
    while (!m_held.empty())
        release(m_held.begin()->first);
}

std::optional<DesktopInhibitors::Service> DesktopInhibitors::serviceNamed(const QString& name)
{
    for (const Service service : allServices) {
        if (endpointOf(service).name == name)
            return service;
    }
    return std::nullopt;
}

bool DesktopInhibitors::anyFor(PowerAssertionKind kind) const
{
    // Only services in `m_present` count, so this is false until the ListNames reply or an
    // ownership signal has named one.
    for (const Service service : m_present) {
        if (serves(service, kind))
            return true;
    }
    return false;
}

void DesktopInhibitors::take(Handle handle, PowerAssertionKind kind, const QString& reason,
                             const QString& appName, const QString& appId)
{
    // `operator[]` reuses an existing entry for the same handle; overwriting it drops the old
    // asks, so replies to them no longer match in `answered` and their cookies are given back
    // there.
    Holding& holding = m_held[handle];
    holding = Holding{kind, reason, appName, appId, {}, {}, 0};
    for (const Service service : m_present) {
        if (serves(service, kind))
            ask(handle, holding, service);
    }
    // When no running service serves the kind, `waiting` stays 0 and `settled` runs here, inside
    // `take`, with an empty list.
    settleIfDone(handle, holding);
}

void DesktopInhibitors::ask(Handle handle, Holding& holding, Service service)
{
    const Endpoint& endpoint = endpointOf(service);
    QDBusMessage call = QDBusMessage::createMethodCall(endpoint.name, endpoint.path, endpoint.interface,
                                                       QStringLiteral("Inhibit"));
    // With auto-start off, asking never launches a service that is not already running.
    call.setAutoStartService(false);
    if (service == Service::gnomeSession) {
        // Suspend (4), and idle (8) while the display is kept on.
        const uint32_t flags = holding.kind == PowerAssertionKind::keepDisplayOn ? 4 | 8 : 4;
        // GNOME's Inhibit takes the app id, a window id (0 here), the reason and flags; for
        // keepDisplayOn flags is 12 (4 | 8), for any other kind 4.
        call << holding.appId << uint32_t(0) << holding.reason << flags;
    } else {
        call << holding.appName << holding.reason;
    }
    // A fresh number per ask lets `answered` tell a reply to the current ask from one to an ask
    // replaced by a later `take` or by the service vanishing and reappearing.
    const uint64_t request = ++m_lastRequest;
    holding.asked[service] = Asked{request, {}, std::nullopt, false};
    // `waiting` counts asks not yet answered; `answered` and `vanished` each lower it once per
    // ask.
    ++holding.waiting;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle, service, request](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                answered(handle, service, request, w->reply());
            });
}

std::optional<uint32_t> DesktopInhibitors::cookieIn(const QDBusMessage& reply)
{
    // Anything but exactly one argument of type uint32 counts as no cookie, for instance an error
    // reply or a reply with two arguments.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<uint32_t>())
        return std::nullopt;
    return reply.arguments().constFirst().value<uint32_t>();
}

void DesktopInhibitors::answered(Handle handle, Service service, uint64_t request, const QDBusMessage& reply)
{
    const std::optional<uint32_t> cookie = cookieIn(reply);
    const auto held = m_held.find(handle);
    Asked* asked = nullptr;
    if (held != m_held.end()) {
        const auto it = held->second.asked.find(service);
        // The ask must still exist and carry the same request number; a reply to an earlier ask of
        // the same service fails this test.
        if (it != held->second.asked.end() && it->second.request == request)
            asked = &it->second;
    }
    if (!asked) {
        // Released (or asked anew) while the answer was on its way.
        if (cookie)
            giveBack(service, reply.service(), *cookie);
        return;
    }
    Holding& holding = held->second;
    // Marked answered so `vanished` does not lower `waiting` a second time for this ask.
    asked->answered = true;
    --holding.waiting;
    if (cookie) {
        // The unique name of the process that answered, so `giveBack` later reaches that process
        // even if the well-known name has moved on.
        asked->owner = reply.service();
        asked->cookie = cookie;
        holding.taken << endpointOf(service).label;
    } else {
        // A refusal leaves no cookie but still counts as an answer, so it never holds back
        // `settled`.
        Log::error(QStringLiteral("Awake: %1 refused the inhibitor (%2)")
                       .arg(endpointOf(service).name, reply.type() == QDBusMessage::ErrorMessage
                                                          ? reply.errorName()
                                                          : QStringLiteral("no cookie in the answer")));
    }
    settleIfDone(handle, holding);
}

void DesktopInhibitors::settleIfDone(Handle handle, Holding& holding)
{
    // This can run more than once per handle: a service that appears later is asked, and its
    // answer brings `waiting` back to zero and calls `settled` again with the grown list.
    if (holding.waiting == 0 && m_settled)
        m_settled(handle, holding.taken);
}

// Sent to the process that answered the cookie, so a service that was
// replaced meanwhile never hears a cookie of another's. Nobody waits for the
// answer.
void DesktopInhibitors::giveBack(Service service, const QString& owner, uint32_t cookie)
{
    const Endpoint& endpoint = endpointOf(service);
    // The well-known name is used only when no replier's name was recorded.
    QDBusMessage call = QDBusMessage::createMethodCall(owner.isEmpty() ? endpoint.name : owner, endpoint.path,
                                                       endpoint.interface, endpoint.uninhibit);
    call.setAutoStartService(false);
    call << cookie;
    // Sent without a pending call, so no reply is ever read.
    m_bus.send(call);
}

void DesktopInhibitors::release(Handle handle)
{
    const auto it = m_held.find(handle);
    if (it == m_held.end())
        return;
    // Asks without a cookie, still pending or refused, are simply dropped; a pending one's reply
    // then finds no entry and `answered` gives its cookie back.
    for (const auto& [service, asked] : it->second.asked) {
        if (asked.cookie)
            giveBack(service, asked.owner, *asked.cookie);
    }
    m_held.erase(it);
}

void DesktopInhibitors::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                         const QString& newOwner)
{
    const auto service = serviceNamed(name);
    if (!service)
        return;
    // When both owners are set, the name changed hands: the old process's asks are dropped first,
    // then every holding asks the new one afresh.
    if (!oldOwner.isEmpty())
        vanished(*service);
    if (!newOwner.isEmpty())
        appeared(*service);
}

void DesktopInhibitors::appeared(Service service)
{
    // `insert` reports false for a service already present, which makes repeated reports harmless.
    if (!m_present.insert(service).second)
        return;
    for (auto& [handle, holding] : m_held) {
        // Holdings of another kind or already asked of this service are left as they are.
        if (serves(service, holding.kind) && !holding.asked.count(service))
            ask(handle, holding, service);
    }
}

// Its inhibitors went with it; one replaced by another process gives back
// what it still holds.
void DesktopInhibitors::vanished(Service service)
{
    m_present.erase(service);
    for (auto& [handle, holding] : m_held) {
        const auto asked = holding.asked.find(service);
        if (asked == holding.asked.end())
            continue;
        if (asked->second.cookie)
            giveBack(service, asked->second.owner, *asked->second.cookie);
        // Read before the erase below, since it decides whether this ask was still counted in
        // `waiting`.
        const bool awaited = !asked->second.answered;
        holding.taken.removeAll(endpointOf(service).label);
        holding.asked.erase(asked);
        // Only an unanswered ask was still counted, so dropping it may complete the holding and
        // call `settled`.
        if (awaited) {
            --holding.waiting;
            settleIfDone(handle, holding);
        }
    }
}

} // namespace quillon::platform::linux_
