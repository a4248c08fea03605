/*
 * Turns leader-key presses into actions. Under the command leader, a letter reaches an application
 * and a digit 1–9 walks to that workspace; under the option leader, a letter raises a window of
 * the front application. Letters come from AppBindings and are kept in m_autoGroups, rebuilt when
 * apps launch or terminate, with the pins from settings laid over them. Key handlers answer at
 * once and defer the work through post, which checks a weak reference to m_self before running.
 * Hiding saves an app's window order in m_hiddenOrder, which restoreHidden uses up when the app is
 * shown again; workspace hops wait through SpaceWait.
 */
#include "features/jump/JumpFeature.h"

#include "input/KeyCodes.h"
#include "input/LeaderWatcher.h"
#include "platform/AppDirectory.h"
#include "platform/Clock.h"
#include "platform/KeyFlags.h"
#include "platform/KeyInterceptor.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Spaces.h"
#include "platform/WindowControl.h"
#include "platform/Workspace.h"
#include "settings/Settings.h"
#include "spaceswitch/SpaceSwitch.h"
#include "support/Log.h"
#include "windows/WindowActivator.h"
#include "windows/WindowCensus.h"
#include "windows/WindowList.h"
#include "windows/WindowSpaces.h"

#include <algorithm>
#include <tuple>

namespace quillon {

namespace {

platform::Platform& sys()
{
    return platform::platform();
}

// The first listed process with that id.
std::optional<platform::RunningApp> runningApp(const QString& appId)
{
    for (const auto& app : sys().workspace().runningApps()) {
        if (app.appId == appId)
            return app;
    }
    return std::nullopt;
}

// Every process of an app: several copies of one program are one app.
std::vector<platform::RunningApp> processesOf(const QString& appId)
{
    std::vector<platform::RunningApp> processes;
    for (const auto& app : sys().workspace().runningApps()) {
        if (app.appId == appId)
            processes.push_back(app);
    }
    return processes;
}

// Falls back to the app's own pid when it has no id or none of its processes are listed, so the
// result is never empty.
std::vector<int32_t> pidsOf(const platform::RunningApp& app)
{
    std::vector<int32_t> pids;
    if (!app.appId.isEmpty()) {
        for (const auto& process : processesOf(app.appId))
            pids.push_back(process.pid);
    }
    if (pids.empty())
        pids.push_back(app.pid);
    return pids;
}

struct AppWindow {
    int32_t pid;
    platform::WindowId window;
};

// The app's ordinary window in front of all its others (`backmost`: behind
// them all), across its processes; none when it shows none.
std::optional<AppWindow> appWindow(const std::vector<platform::RunningApp>& processes, bool backmost)
{
    // The full list, not only what is on screen, so windows that are minimised or on other
    // workspaces count. The list runs front to back: stopping at the first match gives the
    // frontmost window, and running on to the end leaves the backmost.
    const auto list = windowList(WindowListOption::all);
    if (!list)
        return std::nullopt;
    std::optional<AppWindow> found;
    for (const auto& entry : *list) {
        const bool owned = entry.pid && std::any_of(processes.begin(), processes.end(),
                                                    [&](const auto& p) { return p.pid == *entry.pid; });
        if (!owned || !WindowCensus::isNormalWindow(entry))
            continue;
        found = AppWindow{*entry.pid, entry.id};
        if (!backmost)
            break;
    }
    return found;
}

// The ordinary windows of these processes shown now, front to back.
std::vector<platform::WindowId> shownWindows(const std::vector<int32_t>& pids)
{
    std::vector<platform::WindowId> shown;
    // When the list cannot be read, no windows are returned.
    const auto list = windowList(WindowListOption::onScreenOnly);
    for (const auto& entry : list.value_or(std::vector<platform::WindowEntry>{})) {
        if (entry.pid && std::count(pids.begin(), pids.end(), *entry.pid) &&
            WindowCensus::isNormalWindow(entry))
            shown.push_back(entry.id);
    }
    return shown;
}

// Only 1–9 name a workspace; 0 and non-digits give none and fall through to the letter path.
std::optional<int> spaceDigit(QChar character)
{
    const int value = character.digitValue();
    return value >= 1 && value <= 9 ? std::optional<int>(value) : std::nullopt;
}

// A one-shot race between a notice and a time-out: whichever comes first runs
// the follow-up, and the notice handler is removed once it has.
struct SpaceWait {
    bool fired = false;
    int token = -1;
    std::function<void()> then;

    // `fired` makes the loser of the race a no-op. `then` is moved out before it is called, so the
    // wait no longer holds it. The removal is posted even when the timeout wins, so a handler that
    // never fired is still dropped.
    static void fire(const std::shared_ptr<SpaceWait>& wait)
    {
        if (wait->fired)
            return;
        wait->fired = true;
        const int token = wait->token;
        // Not removed from inside its own notice.
        sys().mainQueue().post([token] { sys().spaces().removeChangeHandler(token); });
        auto then = std::move(wait->then);
        if (then)
            then();
    }
};

} // namespace

JumpFeature::JumpFeature(Settings& settings, LeaderWatcher& leader)
    : BasicFeature(QStringLiteral("Jump"))
    , m_settings(settings)
    , m_leader(leader)
{
}

// Withdraws the leader registration and the handlers; deactivate returns at once when already
// inactive.
JumpFeature::~JumpFeature()
{
    deactivate();
}

void JumpFeature::activate()
{
    if (isActive())
        return;
    BasicFeature::activate();
    // Each callback holds only a weak reference to m_self. A callback that runs after the feature
    // is gone finds the reference expired and does nothing.
    std::weak_ptr<JumpFeature*> weak = m_self;
    // Registers for the command and option leaders: keyCodes picks the keys, handle acts on a
    // press, and hintItems fills the hint bar.
    m_leader.add(
        this, {Leader::command, Leader::option}, [](Leader leader) { return keyCodes(leader); },
        [weak](Leader leader, QChar character) {
            const auto self = weak.lock();
            return self && (*self)->handle(leader, character);
        },
        [weak](Leader leader) {
            const auto self = weak.lock();
            return self ? (*self)->hintItems(leader) : std::vector<NotchBarItem>{};
        });
    // A letter another program took or let go shows or hides its hint.
    sys().keyInterceptor().onRefusalsChanged([weak] {
        if (const auto self = weak.lock())
            (*self)->m_leader.refreshHints();
    });
    // Builds the bindings from the apps running now; later launches and terminations rebuild them
    // through the subscription.
    rebuildAutoBindings();
    subscribeToAppChanges();
}

void JumpFeature::deactivate()
{
    if (!isActive())
        return;
    BasicFeature::deactivate();
    m_leader.remove(this);
    // A null handler clears the one set in activate.
    sys().keyInterceptor().onRefusalsChanged(nullptr);
    for (const int token : m_appChangeTokens)
        sys().workspace().removeHandler(token);
    m_appChangeTokens.clear();
    // Clears per-activation state, so a later activate starts with no recency, cycle or hidden
    // order.
    m_autoGroups.clear();
    m_recentApps.clear();
    m_iconCache.clear();
    m_hiddenOrder.clear();
    m_cycleGroup.clear();
    m_cycleGroupLetter.reset();
    m_lastCycleLetter.reset();
}

// The feature leader gets no keys. Letters go to both other leaders; digits 1–9 and the extra
// fixed codes go only to the command leader. The result is sorted.
std::vector<uint16_t> JumpFeature::keyCodes(Leader leader)
{
    std::vector<uint16_t> keys;
    if (leader == Leader::feature)
        return keys;
    for (const auto& [code, letter] : KeyCodes::letterByKeyCode)
        keys.push_back(code);
    if (leader == Leader::command) {
        for (const auto& [code, digit] : KeyCodes::digitByKeyCode) {
            if (spaceDigit(digit))
                keys.push_back(code);
        }
        // Everything else the leader can deliver: the semicolon key and the
        // media keys, consumed like any unbound character.
        for (const uint16_t code : {uint16_t(41), uint16_t(43), uint16_t(44), uint16_t(47)})
            keys.push_back(code);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The return value tells whether the press is consumed. A digit is always consumed. Under the
// option leader every letter is consumed, even one with no window to raise.
bool JumpFeature::handle(Leader leader, QChar character)
{
    switch (leader) {
    case Leader::command:
        if (const auto digit = spaceDigit(character)) {
            // Swipe mode is read at the press and carried into the deferred walk.
            const bool instant = m_settings.isSwipeEnabled();
            const int index = *digit - 1;
            post([index, instant](JumpFeature& self) { self.walkToSpace(index, instant); });
            return true;
        }
        return activateApp(character);
    case Leader::option:
        post([character](JumpFeature& self) { self.raiseFrontWindow(character); });
        return true;
    case Leader::feature:
        return false;
    }
    return false;
}

// Runs `fn` on a later turn of the main queue, and only if the feature still exists then.
void JumpFeature::post(std::function<void(JumpFeature&)> fn)
{
    std::weak_ptr<JumpFeature*> weak = m_self;
    sys().mainQueue().post([weak, fn = std::move(fn)] {
        if (const auto self = weak.lock())
            fn(**self);
    });
}

// Settings map strings to ids, and only each key's first character is used. Empty keys are
// dropped. When two keys share a first character, emplace keeps the one met first.
std::map<QChar, QString> JumpFeature::forcedLetters() const
{
    std::map<QChar, QString> letters;
    const auto forced = m_settings.jumpForced();
    for (auto it = forced.begin(); it != forced.end(); ++it) {
        if (!it.key().isEmpty())
            letters.emplace(it.key().at(0), it.value());
    }
    return letters;
}

// Regular apps with a non-empty id and name, once per id (the first process listed wins), in
// workspace order.
std::vector<AppBindings::Entry> JumpFeature::regularRunningApps() const
{
    std::vector<AppBindings::Entry> apps;
    std::set<QString> seen;
    for (const auto& app : sys().workspace().runningApps()) {
        if (app.regular && !app.appId.isEmpty() && !app.name.isEmpty() && seen.insert(app.appId).second)
            apps.push_back({app.appId, app.name});
    }
    return apps;
}

void JumpFeature::rebuildAutoBindings()
{
    auto apps = regularRunningApps();
    const auto pinned = forcedLetters();
    const auto ignoredSet = m_settings.jumpIgnored();
    const std::set<QString> ignored(ignoredSet.begin(), ignoredSet.end());
    // When cycling, all apps that share a letter are grouped under it. Otherwise each letter holds
    // one app, and the front of each old group is passed as `previous`, so a running app keeps its
    // letter across rebuilds. Sorting by name gives contested letters out in name order.
    if (m_settings.jumpCycleSameLetter()) {
        m_autoGroups = AppBindings::firstLetterGroups(apps, pinned, ignored);
    } else {
        AppBindings::sortByName(apps);
        AppBindings::Bindings previous;
        // No group is ever empty, because both paths create a group only while adding an id to it.
        for (const auto& [letter, ids] : m_autoGroups)
            previous[letter] = ids.front();
        m_autoGroups.clear();
        for (const auto& [letter, id] : AppBindings::rebuildAuto(apps, pinned, ignored, previous))
            m_autoGroups[letter] = QStringList{id};
    }
    Log::debug([&] {
        QStringList groups;
        for (const auto& [letter, ids] : m_autoGroups)
            groups.append(QString(letter) + QStringLiteral(": [") + ids.join(QStringLiteral(", ")) + ']');
        return QStringLiteral("Jump auto groups: {") + groups.join(QStringLiteral(", ")) + '}';
    });
}

void JumpFeature::subscribeToAppChanges()
{
    std::weak_ptr<JumpFeature*> weak = m_self;
    m_appChangeTokens.push_back(
        sys().workspace().addHandler([weak](platform::AppNotice notice, const platform::RunningApp& app) {
            const auto self = weak.lock();
            if (!self)
                return;
            JumpFeature& jump = **self;
            // An activation moves the id to the front of m_recentApps, so index 0 is the most
            // recent app. Only launches and terminations change the bindings.
            switch (notice) {
            case platform::AppNotice::activated:
                if (!app.appId.isEmpty()) {
                    jump.m_recentApps.removeAll(app.appId);
                    jump.m_recentApps.prepend(app.appId);
                }
                break;
            case platform::AppNotice::launched:
            case platform::AppNotice::terminated:
                jump.rebuildAutoBindings();
                break;
            case platform::AppNotice::deactivated:
            case platform::AppNotice::hidden:
            case platform::AppNotice::unhidden:
                break;
            }
        }));
}

// The auto group, with the pinned app for that letter put in front when it is missing. Groups of
// one or none are returned as they are. Larger groups are named from the running apps (an id not
// running stands as its own name) and ordered by lruOrder: never-activated apps first, the most
// recent last.
QStringList JumpFeature::groupForLetter(QChar letter) const
{
    const auto found = m_autoGroups.find(letter);
    QStringList group = found == m_autoGroups.end() ? QStringList() : found->second;
    const auto pinned = forcedLetters();
    if (const auto pin = pinned.find(letter); pin != pinned.end() && !group.contains(pin->second))
        group.prepend(pin->second);
    if (group.size() < 2)
        return group;
    const auto running = sys().workspace().runningApps();
    std::vector<AppBindings::Entry> members;
    for (const QString& id : group) {
        const auto app = std::find_if(running.begin(), running.end(),
                                      [&id](const platform::RunningApp& a) { return a.appId == id; });
        members.push_back({id, app == running.end() ? id : app->name});
    }
    return AppBindings::lruOrder(members, m_recentApps);
}

// `repeat` compares against the previous press, whatever its outcome, and every press resets the
// clock: a quick chain of presses keeps counting as repeats. Every press returns true, so the
// letter is consumed even with no app bound to it.
bool JumpFeature::activateApp(QChar letter)
{
    const double now = sys().clock().uptime();
    // A press 1.2 s after the last is a fresh one, whatever the rounding of
    // the two clock readings.
    const bool repeat = m_lastCycleLetter == letter && now - m_lastCyclePress < cycleWindow - 1e-6;
    m_lastCycleLetter = letter;
    m_lastCyclePress = now;

    const QStringList group = groupForLetter(letter);
    const auto frontApp = sys().workspace().frontmostApp();
    const std::optional<QString> front = frontApp ? std::optional<QString>(frontApp->appId) : std::nullopt;

    // No cycling applies here: the group's first app is the target.
    if (!m_settings.jumpCycleSameLetter() || group.size() < 2) {
        if (group.isEmpty())
            return true;
        const QString target = group.front();
        // Pressing the letter of the front app hides every process of that app, as long as one is
        // still visible. Its window order is saved first, so showing the app again restores that
        // order.
        if (m_settings.jumpHideOnRepeat() && front == target) {
            const auto processes = processesOf(target);
            if (std::any_of(processes.begin(), processes.end(), [](const auto& p) { return !p.hidden; })) {
                post([target](JumpFeature& self) {
                    if (self.onHintPress)
                        self.onHintPress(target);
                });
                Log::debug([&] { return QStringLiteral("Jump: hide ") + target; });
                std::vector<int32_t> pids;
                for (const auto& process : processes)
                    pids.push_back(process.pid);
                // Their order is read with the hiding, off the key's answer.
                post([target, pids](JumpFeature& self) {
                    self.m_hiddenOrder[target] = shownWindows(pids);
                    for (const int32_t pid : pids)
                        sys().workspace().hide(pid);
                });
                return true;
            }
        }
        launch(target, letter);
        return true;
    }

    // A repeat within the same group steps on from the last pick. A fresh press starts just after
    // the front app's place in the group, or at 0. Example: group [a, b, c] with b in front gives
    // c; repeats then give a, then b.
    if (repeat && m_cycleGroupLetter == letter && !m_cycleGroup.isEmpty()) {
        m_cycleIndex = (m_cycleIndex + 1) % int(m_cycleGroup.size());
    } else {
        m_cycleGroup = group;
        m_cycleGroupLetter = letter;
        const qsizetype at = front ? group.indexOf(*front) : -1;
        m_cycleIndex = at < 0 ? 0 : int((at + 1) % group.size());
    }
    launch(m_cycleGroup.at(m_cycleIndex), letter);
    return true;
}

// Only an app pinned to this letter is started when it isn't running. An auto-bound app that has
// exited is not restarted; show simply finds no process.
void JumpFeature::launch(const QString& appId, QChar letter)
{
    post([appId](JumpFeature& self) {
        if (self.onHintPress)
            self.onHintPress(appId);
    });
    const auto pinned = forcedLetters();
    const auto pin = pinned.find(letter);
    const bool isPinned = pin != pinned.end() && pin->second == appId;
    post([appId, isPinned](JumpFeature& self) { self.show(appId, isPinned); });
}

// The app's frontmost window is aimed at, or its backmost one when the app is already in front.
// With swipe on and that app's window on another workspace, the raise waits until the workspace is
// reached or the wait times out, and it is skipped if the feature has been deactivated by then.
void JumpFeature::show(const QString& appId, bool launchIfClosed)
{
    const auto processes = processesOf(appId);
    if (processes.empty()) {
        if (launchIfClosed)
            start(appId);
        return;
    }
    // The app's most recent window; already in front, the letter steps on
    // to the one furthest back, so every window of every copy is reached.
    const auto front = sys().workspace().frontmostApp();
    const auto target = appWindow(processes, front && front->appId == appId);
    // With no ordinary window, the first process is used with no window; openAndRaise then
    // activates it and asks for its main window.
    const int32_t pid = target ? target->pid : processes.front().pid;
    const std::optional<platform::WindowId> window =
        target ? std::optional<platform::WindowId>(target->window) : std::nullopt;
    if (m_settings.isSwipeEnabled()) {
        if (const auto space = jumpToAppSpace(pid)) {
            std::weak_ptr<JumpFeature*> weak = m_self;
            afterReaching(*space, [weak, pid, appId, window] {
                const auto self = weak.lock();
                if (self && (*self)->isActive())
                    (*self)->openAndRaise(pid, appId, window);
            });
            return;
        }
    }
    openAndRaise(pid, appId, window);
}

// m_starting is cleared in the launch callback, and only while the feature exists.
void JumpFeature::start(const QString& appId)
{
    // Many programs open a second window when started again: one start at a time.
    if (m_starting.contains(appId)) {
        Log::info(QStringLiteral("Jump: %1 is still starting").arg(appId));
        return;
    }
    m_starting.insert(appId);
    std::weak_ptr<JumpFeature*> weak = m_self;
    sys().workspace().launch(appId, [weak, appId](std::optional<int32_t> pid) {
        const auto self = weak.lock();
        if (!self)
            return;
        (*self)->m_starting.erase(appId);
        // Without a pid, or once the feature is inactive, nothing is raised.
        if (pid && (*self)->isActive())
            (*self)->openAndRaise(*pid, appId);
    });
}

void JumpFeature::openAndRaise(int32_t pid, const QString& appId, std::optional<platform::WindowId> chosen)
{
    Log::debug([&] { return QStringLiteral("Jump: open ") + appId; });
    auto& workspace = sys().workspace();
    // Restoring hidden windows takes precedence. Its choice replaces both the pid and the window;
    // otherwise a hidden process is simply unhidden.
    if (const auto restored = restoreHidden(appId, chosen)) {
        std::tie(pid, chosen) = *restored;
    } else if (const auto app = workspace.app(pid); app && app->hidden) {
        workspace.unhide(pid);
    }
    auto& control = sys().windowControl();
    if (!chosen) {
        workspace.activate(pid);
        chosen = control.mainWindow(pid);
    }
    // Nothing to raise when no window was chosen and no main window is reported.
    if (!chosen)
        return;
    const platform::WindowId window = *chosen;
    // Activated again once the window is in front, and only while it is still
    // that app's window.
    control.raise(window, [pid, window](bool) {
        const auto owned = sys().windowControl().windows(pid);
        if (owned && std::find(owned->begin(), owned->end(), window) != owned->end())
            sys().workspace().activate(pid);
    });
}

std::optional<std::pair<int32_t, platform::WindowId>>
JumpFeature::restoreHidden(const QString& appId, std::optional<platform::WindowId> chosen)
{
    // extract removes the saved order whatever follows, so each hide's order is used at most once.
    const auto order = m_hiddenOrder.extract(appId);
    std::vector<int32_t> hidden;
    for (const auto& process : processesOf(appId)) {
        if (process.hidden)
            hidden.push_back(process.pid);
    }
    // Only windows of processes hidden now are gathered. With none, nullopt sends the caller back
    // to its plain path.
    const auto list = hidden.empty() ? std::nullopt : windowList(WindowListOption::all);
    std::vector<AppWindow> windows;
    for (const auto& entry : list.value_or(std::vector<platform::WindowEntry>{})) {
        if (entry.pid && std::count(hidden.begin(), hidden.end(), *entry.pid) &&
            WindowCensus::isNormalWindow(entry))
            windows.push_back({*entry.pid, entry.id});
    }
    if (windows.empty())
        return std::nullopt;
    // The order they had when hidden; windows minimised some other way go
    // behind those, in the window manager's order.
    const std::vector<platform::WindowId> ids =
        order.empty() ? std::vector<platform::WindowId>{} : order.mapped();
    // A window missing from the saved order ranks at ids.size(), behind all known ones. The stable
    // sort keeps list order among those. Example: saved [w2, w1] and listed w1, w3, w2 give ranks
    // 1, 2, 0, so the order is w2, w1, w3.
    const auto rank = [&](const AppWindow& w) {
        return std::find(ids.begin(), ids.end(), w.window) - ids.begin();
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&](const AppWindow& a, const AppWindow& b) { return rank(a) < rank(b); });
    // Without a known order the window the caller chose keeps the focus,
    // restored or not.
    std::optional<AppWindow> focus = windows.front();
    if (ids.empty() && chosen) {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const AppWindow& w) { return w.window == *chosen; });
        // If the chosen window is not among the hidden ones, there is no focus: every window is
        // raised and nullopt tells the caller to keep its own pid and window.
        focus = it == windows.end() ? std::nullopt : std::optional<AppWindow>(*it);
    }
    Log::debug(
        [&] { return QStringLiteral("Jump: restore %1 windows of %2").arg(windows.size()).arg(appId); });
    // Each window restored comes in front of those before it: back to front
    // leaves the old order. The one to focus is raised last, by the caller.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!focus || it->window != focus->window)
            sys().windowControl().raise(it->window, nullptr);
    }
    if (!focus)
        return std::nullopt;
    return std::make_pair(focus->pid, focus->window);
}

// Clamps the stored count to 2…upper: a stored 50 gives 8 when upper is 8, and a stored 0 gives 2.
// Callers pass an upper of at least 2, as std::clamp needs.
int JumpFeature::hintLimit(int upper) const
{
    const qint64 stored = m_settings.notchMaxHintItems();
    return int(std::clamp<qint64>(stored, 2, upper));
}

// A running app's icon comes from the workspace. Otherwise the directory entry is used: an
// absolute path is loaded as a file, anything else as a theme name. Unknown ids are not cached and
// are looked up again on each call.
std::optional<QIcon> JumpFeature::iconFor(const QString& appId)
{
    if (const auto cached = m_iconCache.find(appId); cached != m_iconCache.end())
        return cached->second;
    QIcon icon;
    if (const auto app = runningApp(appId)) {
        icon = sys().workspace().icon(*app);
    } else if (const auto entry = sys().appDirectory().entry(appId)) {
        icon = entry->icon.startsWith('/') ? QIcon(entry->icon) : QIcon::fromTheme(entry->icon);
    } else {
        return std::nullopt;
    }
    m_iconCache[appId] = icon;
    return icon;
}

// True when the letter's key, held with right command, is refused by the interceptor; a letter
// with no key code is never held.
bool JumpFeature::isHeldElsewhere(QChar letter)
{
    const auto code = KeyCodes::keyCode(letter);
    return code && sys().keyInterceptor().isRefused(*code, platform::KeyFlags::rightCommand);
}

std::vector<NotchBarItem> JumpFeature::hintItems(Leader leader)
{
    if (leader == Leader::feature)
        return {};
    // The first item carries only the front app's icon. After it come up to hintLimit(8) window
    // hints, each badged with its upper-cased initial. No hints means an empty bar.
    if (leader == Leader::option) {
        const auto front = sys().workspace().frontmostApp();
        if (!front)
            return {};
        const auto hints = WindowActivator::titleHints(pidsOf(*front));
        if (hints.empty())
            return {};
        std::vector<NotchBarItem> items;
        NotchBarItem app;
        if (const auto icon = iconFor(front->appId))
            app.icon = *icon;
        items.push_back(app);
        const size_t limit = size_t(hintLimit(8));
        for (size_t i = 0; i < hints.size() && i < limit; ++i) {
            NotchBarItem item;
            item.text = hints[i].name;
            item.badge = hints[i].initial.toUpper();
            items.push_back(item);
        }
        return items;
    }

    struct Pair {
        QChar letter;
        QString id;
    };
    // Pins come first, then auto ids other than that letter's pin. An app pinned under one letter
    // and grouped under another appears under both.
    std::vector<Pair> pairs;
    const auto pinned = forcedLetters();
    for (const auto& [letter, id] : pinned)
        pairs.push_back({letter, id});
    for (const auto& [letter, ids] : m_autoGroups) {
        for (const QString& id : ids) {
            const auto pin = pinned.find(letter);
            if (pin == pinned.end() || pin->second != id)
                pairs.push_back({letter, id});
        }
    }
    // A letter another program holds is that program's shortcut: its press
    // reaches the program, so no keycap may promise a jump.
    std::erase_if(pairs, [](const Pair& pair) { return isHeldElsewhere(pair.letter); });
    std::set<QString> running;
    for (const auto& app : sys().workspace().runningApps())
        running.insert(app.appId);
    const auto frontApp = sys().workspace().frontmostApp();
    const QString front = frontApp ? frontApp->appId : QString();
    // Running apps other than the front one come first, then the front app, then apps that aren't
    // running. Among the first class, the most recently activated lead. Every remaining tie goes
    // by letter.
    const auto classOf = [&](const QString& id) { return !running.contains(id) ? 2 : id == front ? 1 : 0; };
    const auto rankOf = [&](const QString& id) {
        const qsizetype at = m_recentApps.indexOf(id);
        return at < 0 ? std::numeric_limits<qsizetype>::max() : at;
    };
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        const int ca = classOf(a.id), cb = classOf(b.id);
        if (ca != cb)
            return ca < cb;
        if (ca == 0 && rankOf(a.id) != rankOf(b.id))
            return rankOf(a.id) < rankOf(b.id);
        return a.letter < b.letter;
    });
    const size_t limit = size_t(hintLimit(20));
    std::vector<NotchBarItem> items;
    for (size_t i = 0; i < pairs.size() && i < limit; ++i) {
        NotchBarItem item;
        if (const auto icon = iconFor(pairs[i].id))
            item.icon = *icon;
        item.badge = QString(pairs[i].letter).toUpper();
        item.pulseKey = pairs[i].id;
        item.running = running.contains(pairs[i].id);
        items.push_back(item);
    }
    // Command hints are added only when the letters leave room under the limit.
    if (items.size() < limit) {
        for (auto& extra : trailingCommandHints())
            items.push_back(std::move(extra));
    }
    return items;
}

// A pin wins. Otherwise the first group, in letter order, that lists the app gives the letter.
std::optional<JumpFeature::Binding> JumpFeature::binding(const QString& appId) const
{
    for (const auto& [letter, id] : forcedLetters()) {
        if (id == appId)
            return Binding{letter, true};
    }
    for (const auto& [letter, ids] : m_autoGroups) {
        if (ids.contains(appId))
            return Binding{letter, false};
    }
    return std::nullopt;
}

// The press is reported with its upper-cased key before any window is raised, even when there is
// no front app.
void JumpFeature::raiseFrontWindow(QChar key)
{
    if (onHintPress)
        onHintPress(QString(key).toUpper());
    if (const auto front = sys().workspace().frontmostApp())
        WindowActivator::raiseWindow(pidsOf(*front), QString(key));
}

// Moves one workspace per step toward `index`, swiping toward the side the target lies on. It
// stops when the current index is negative, the target is out of range, or already reached. After
// each change or timeout it checks again: no move ends the walk, reaching the target reports its
// 1-based number, and anything else steps once more. From 0 to 2 that is two swipes, then
// onSpaceJumped(3).
void JumpFeature::walkToSpace(int index, bool instant)
{
    const int32_t current = css_current_space_index();
    const int32_t count = css_space_count();
    if (current < 0 || index >= count || index == current)
        return;
    if (!css_swipe_once(index > current ? 1 : 0, instant ? 1 : 0))
        return;
    std::weak_ptr<JumpFeature*> weak = m_self;
    afterSpaceChanges([weak, index, instant, current] {
        const auto self = weak.lock();
        if (!self || !(*self)->isActive())
            return;
        const int32_t now = css_current_space_index();
        // An unchanged index means the swipe did nothing before the timeout; stopping here avoids
        // swiping forever.
        if (now == current)
            return;
        if (now == index) {
            if ((*self)->onSpaceJumped)
                (*self)->onSpaceJumped(index + 1);
            return;
        }
        (*self)->walkToSpace(index, instant);
    });
}

// The follow-up runs on the first change notice of any kind, or at spaceStepTimeout.
void JumpFeature::afterSpaceChanges(std::function<void()> then)
{
    auto wait = std::make_shared<SpaceWait>();
    wait->then = std::move(then);
    wait->token = sys().spaces().addChangeHandler([wait] { SpaceWait::fire(wait); });
    sys().mainQueue().after(spaceStepTimeout, [wait] { SpaceWait::fire(wait); });
}

// Only a notice whose active space is `space` counts. At spaceHopTimeout the follow-up runs
// anyway, so it must not assume the space was reached.
void JumpFeature::afterReaching(uint64_t space, std::function<void()> then)
{
    auto wait = std::make_shared<SpaceWait>();
    wait->then = std::move(then);
    wait->token = sys().spaces().addChangeHandler([wait, space] {
        if (sys().spaces().snapshot()->activeSpace == space)
            SpaceWait::fire(wait);
    });
    sys().mainQueue().after(spaceHopTimeout, [wait] { SpaceWait::fire(wait); });
}

// Needs resolved symbols and a readable window list. The first window of `pid` found on another
// workspace is the one switched to. Its space is returned only when the switch call succeeds;
// otherwise nullopt, and show raises directly.
std::optional<uint64_t> JumpFeature::jumpToAppSpace(int32_t pid)
{
    auto& spaces = WindowSpaces::shared();
    if (!spaces.symbolsResolved())
        return std::nullopt;
    const auto windows = windowList(WindowListOption::all);
    if (!windows)
        return std::nullopt;
    const uint64_t active = sys().spaces().snapshot()->activeSpace;
    for (const auto& entry : *windows) {
        if (entry.pid != pid)
            continue;
        // A window shown on every workspace is here already: no hop for it.
        if (!spaces.isOnOtherSpace(entry.id, active))
            continue;
        const auto space = spaces.otherSpace(entry.id, active);
        if (!space)
            continue;
        return css_switch_to_space(*space) ? space : std::nullopt;
    }
    return std::nullopt;
}

} // namespace quillon
