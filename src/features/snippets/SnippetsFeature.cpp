#include "features/snippets/SnippetsFeature.h"

#include "input/KeyCodes.h"
#include "input/SyntheticPaste.h"
#include "platform/Platform.h"
#include "support/AppFiles.h"
#include "support/Log.h"

namespace quillon {

namespace {

constexpr int visibleRows = 6;
// How long a paste's target has to fetch the text before the caret keys
// are given up.
constexpr double caretWaitSeconds = 0.5;

// Whatever is typed while the picker is open reaches it, with any modifiers
// held: a letter typed with Ctrl (the leader may still be down) joins the
// query too. Chords another program holds (the window manager's) stay its.
platform::KeyGrab everyKeyGrab()
{
    platform::KeyGrab grab;
    grab.everyKey = true;
    grab.modifiers = platform::KeyGrab::everyModifier();
    return grab;
}

} // namespace

SnippetsFeature::SnippetsFeature(Settings& settings)
    : m_settings(settings)
    , m_store(AppFiles::root() + QStringLiteral("/Snippets.json"))
    , m_keyTap(true, true, 0, everyKeyGrab())
{
    m_menu.setEmptyText(QStringLiteral("No matches"));
    m_keyTap.onKey = [this](const TransientKeyTap::KeyEvent& key) { return handleKey(key); };
}

SnippetsFeature::~SnippetsFeature()
{
    if (m_caretWait.isPending())
        platform::platform().pasteboard().whenTextFetched({});
    m_caretWait.cancel();
    m_keyTap.disarm();
    removeDismissMonitors();
}

void SnippetsFeature::activate()
{
    if (m_active)
        return;
    m_active = true;
    m_store.dropCache();
    // Read now rather than at the first expansion: a file that cannot be
    // read is told at start, not found out by a snippet gone missing.
    m_store.all();
    auto& permissions = platform::platform().permissions();
    if (!permissions.postEventsAllowed())
        permissions.requestPostEvents();
    Log::debug([this] { return QStringLiteral("Snippets activated (%1 saved)").arg(m_store.all().size()); });
}

void SnippetsFeature::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    close();
    Log::debug("Snippets deactivated");
}

void SnippetsFeature::showPicker()
{
    if (!m_active)
        return;
    if (m_menu.isOpen()) {
        close();
        return;
    }
    m_state = {};
    // The list the picker searches while it is open: one copy per opening,
    // none per key.
    m_library = std::make_shared<const std::vector<Snippet>>(m_store.all());
    m_index = SnippetIndex(*m_library);
    setVisible(m_index.matches(QString()));
    std::weak_ptr<bool> alive = m_alive;
    m_menu.onPick = [this, alive](int index) {
        if (!alive.lock() || index < 0 || index >= m_state.rowCount)
            return;
        const Snippet snippet = visibleSnippet(index);
        close();
        insert(snippet);
    };
    m_menu.onHover = [this, alive](int index) {
        if (alive.lock() && index >= 0 && index < m_state.rowCount)
            highlight(index);
    };
    // Armed before the list shows, which it does once the desktop takes its
    // keys: whatever is typed once it is on screen goes to it, not to the
    // window below, and a click that comes as soon as it is on screen closes
    // it. The server hears of a watch for clicks only once its request is
    // through; after the list showed, the first click could beat it and
    // leave the list open.
    m_keyTap.arm();
    installDismissMonitors();
    m_keyTap.whenTaking([this, alive, armed = m_keyTap.isArmed()] {
        // Closed meanwhile, or shown by a second opening's wait.
        if (!alive.lock() || (armed && !m_keyTap.isArmed()) || m_menu.isOpen())
            return;
        m_menu.show(m_state.rowCount, itemSource(), header(),
                    {QStringLiteral("↑↓ move"), QStringLiteral("⏎ insert"), QStringLiteral("esc")}, visibleRows);
    });
}

ListMenu::Item SnippetsFeature::item(const Snippet& snippet)
{
    return {std::nullopt, QStringLiteral(":") + snippet.trigger, snippet.preview(),
            QStringLiteral("text.append"), true};
}

std::vector<ListMenu::Item> SnippetsFeature::items(const std::vector<Snippet>& snippets)
{
    std::vector<ListMenu::Item> rows;
    rows.reserve(snippets.size());
    for (const Snippet& snippet : snippets)
        rows.push_back(item(snippet));
    return rows;
}

// The menu asks for the rows it shows only, as they come into view.
ListMenu::ItemSource SnippetsFeature::itemSource()
{
    // Each menu update holds the lists it was given, whatever a later
    // search makes of them.
    return [library = m_library, visible = m_visible](int index) {
        return item((*library)[(*visible)[std::size_t(index)]]);
    };
}

ListMenu::Header SnippetsFeature::header()
{
    return ListMenu::Search{m_state.query,
                            m_store.all().empty()
                                ? QStringLiteral("No snippets yet — add them in Settings › Snippets")
                                : QStringLiteral("type to search…")};
}

bool SnippetsFeature::handleKey(const TransientKeyTap::KeyEvent& key)
{
    if (!m_menu.isOpen())
        return false;
    const double now = platform::platform().clock().uptime();
    // A key that moves or picks acts on the list the typed query gives.
    const bool actsOnList = key.code == KeyCode::returnKey || key.code == KeyCode::keypadEnter ||
                            key.code == KeyCode::upArrow || key.code == KeyCode::downArrow;
    if (actsOnList && m_refreshDue)
        refresh();
    const auto result =
        SnippetPicker::reduce(m_state, {key.code, key.isKeyUp, key.isRepeat, key.characters()}, now);
    m_state = result.state;
    switch (result.effect) {
    case SnippetPicker::Effect::none:
        break;
    case SnippetPicker::Effect::refresh:
        scheduleRefresh();
        break;
    case SnippetPicker::Effect::highlight:
        highlight(m_state.highlighted);
        break;
    case SnippetPicker::Effect::close:
        close();
        break;
    case SnippetPicker::Effect::insert: {
        const Snippet snippet = visibleSnippet(m_state.highlighted);
        close();
        // The clipboard read behind it is a round trip with another client:
        // never inside a key handler.
        std::weak_ptr<bool> alive = m_alive;
        platform::platform().mainQueue().post([this, alive, snippet] {
            if (alive.lock())
                insert(snippet);
        });
        break;
    }
    }
    return result.swallow;
}

// The key is answered first and the list follows on the next turn: the key
// interceptor hears at once that the picker takes the key, and keys typed
// faster than the list refreshes are searched for together.
void SnippetsFeature::scheduleRefresh()
{
    if (m_refreshDue)
        return;
    m_refreshDue = true;
    std::weak_ptr<bool> alive = m_alive;
    platform::platform().mainQueue().post([this, alive] {
        if (alive.lock() && m_refreshDue)
            refresh();
    });
}

void SnippetsFeature::refresh()
{
    m_refreshDue = false;
    setVisible(m_index.matches(m_state.query));
    m_state.highlighted = 0;
    m_menu.update(m_state.rowCount, itemSource(), header());
}

void SnippetsFeature::setVisible(std::vector<std::size_t> positions)
{
    m_visible = std::make_shared<const std::vector<std::size_t>>(std::move(positions));
    m_state.rowCount = int(m_visible->size());
}

const Snippet& SnippetsFeature::visibleSnippet(int row) const
{
    return (*m_library)[(*m_visible)[std::size_t(row)]];
}

std::vector<Snippet> SnippetsFeature::visible() const
{
    std::vector<Snippet> list;
    for (int row = 0; row < m_state.rowCount; ++row)
        list.push_back(visibleSnippet(row));
    return list;
}

void SnippetsFeature::highlight(int index)
{
    m_state.highlighted = index;
    m_menu.highlight(index);
}

void SnippetsFeature::close()
{
    m_menu.close();
    m_keyTap.disarm();
    removeDismissMonitors();
    m_state = {};
    m_library = std::make_shared<const std::vector<Snippet>>();
    m_index = {};
    setVisible({});
    m_refreshDue = false;
}

void SnippetsFeature::insert(const Snippet& snippet)
{
    using platform::Pasteboard;
    // The clipboard's owner answers on a later turn.
    std::weak_ptr<bool> alive = m_alive;
    platform::platform().pasteboard().read(
        {Pasteboard::plainTextType}, [this, alive, snippet](const platform::PasteboardContents& contents) {
            if (alive.lock())
                insertExpanded(
                    SnippetStore::expand(snippet.body, contents.string(Pasteboard::plainTextType)));
        });
}

void SnippetsFeature::insertExpanded(const SnippetStore::Expansion& expansion)
{
    using platform::Pasteboard;
    auto& platform = platform::platform();
    // The transient mark keeps clipboard histories, ours too, from keeping
    // the text.
    platform.pasteboard().write(
        {{Pasteboard::plainTextType, expansion.text}, {Pasteboard::transientType, QString()}});
    if (!platform.permissions().postEventsAllowed() || platform.inputAccess().secureInputActive()) {
        Log::debug("Snippets: copied without paste");
        if (onCopiedWithoutPaste)
            onCopiedWithoutPaste();
        return;
    }
    const qsizetype lefts = expansion.caretOffsetFromEnd.value_or(0);
    // On a later turn, so the focused window has its keyboard back.
    std::weak_ptr<bool> alive = m_alive;
    platform.mainQueue().post([this, alive, lefts] {
        if (alive.lock())
            paste(lefts);
    });
}

// The caret keys wait until the program has fetched the text: a program that
// fetches it on its own time (GTK does) would otherwise move its caret first
// and insert the text where the caret went.
void SnippetsFeature::paste(qsizetype lefts)
{
    auto& platform = platform::platform();
    // A paste that still waits for its fetch is superseded by this one.
    m_caretWait.cancel();
    platform.pasteboard().whenTextFetched({});
    const PasteKey key = SyntheticPaste::focusedPasteKey();
    if (!key.stroke) {
        Log::debug([&key] {
            return QStringLiteral("Snippets: nothing pasted in %1, which has no paste key").arg(key.terminal);
        });
        if (onNotice)
            onNotice(key.notPastedNotice());
        return;
    }
    // A terminal takes the paste as typed input: Left keys would move its
    // shell's cursor, not a caret in the text, so the snippet goes in whole.
    if (key.isTerminal())
        lefts = 0;
    if (lefts > 0) {
        std::weak_ptr<bool> alive = m_alive;
        platform.pasteboard().whenTextFetched([this, alive, lefts] {
            if (!alive.lock())
                return;
            m_caretWait.cancel();
            for (qsizetype i = 0; i < lefts; ++i)
                SyntheticPaste::postKey(KeyCode::leftArrow, 0);
            Log::debug("Snippets: the pasted text was fetched; caret placed");
        });
    }
    if (!SyntheticPaste::paste(key)) {
        platform.pasteboard().whenTextFetched({});
        Log::debug("Snippets: no paste posted");
        return;
    }
    if (key.isTerminal())
        Log::debug(
            [&key] { return QStringLiteral("Snippets: pasted with the paste key of %1").arg(key.terminal); });
    if (lefts <= 0)
        return;
    // A program that reads Ctrl+V as a key never asks: it gets no caret
    // keys, and the text stays on the clipboard.
    m_caretWait = platform.mainQueue().after(caretWaitSeconds, [] {
        platform::platform().pasteboard().whenTextFetched({});
        Log::debug("Snippets: the pasted text was not fetched; caret left alone");
    });
}

void SnippetsFeature::installDismissMonitors()
{
    removeDismissMonitors();
    std::weak_ptr<bool> alive = m_alive;
    auto& platform = platform::platform();
    m_outsideClickMonitor =
        platform.pointer().addMouseDownMonitor([this, alive](const platform::MouseDown& down) {
            if (alive.lock() && !down.overOwnWindow && (down.button == 1 || down.button == 3)) {
                Log::debug("Snippets: a click outside closed the picker");
                close();
            }
        });
    m_appSwitchToken = platform.workspace().addHandler(
        [this, alive](platform::AppNotice notice, const platform::RunningApp&) {
            if (alive.lock() && notice == platform::AppNotice::activated) {
                Log::debug("Snippets: another app came forward; the picker closed");
                close();
            }
        });
}

void SnippetsFeature::removeDismissMonitors()
{
    auto& platform = platform::platform();
    if (m_outsideClickMonitor)
        platform.pointer().removeMouseDownMonitor(*m_outsideClickMonitor);
    if (m_appSwitchToken)
        platform.workspace().removeHandler(*m_appSwitchToken);
    m_outsideClickMonitor.reset();
    m_appSwitchToken.reset();
}

} // namespace quillon
