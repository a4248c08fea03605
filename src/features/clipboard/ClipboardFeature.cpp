#include "features/clipboard/ClipboardFeature.h"

#include "input/KeyCodes.h"
#include "input/ModifierWatcher.h"
#include "input/SyntheticPaste.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/AppFiles.h"
#include "support/Log.h"

namespace quillon {

namespace {

namespace F = platform::KeyFlags;

constexpr double captureDelay = 0.15;
constexpr double holdDelay = 0.25;
constexpr int maxEntries = 9;
constexpr int previewLimit = 34;

// The menu ignores modifiers on its keys, so it takes them with any held.
// While it is open every one of them is the menu's whatever the flow makes of
// it, so the key thread swallows each at once: a busy main thread never lets
// an Enter or a digit through to the window below. The keys that close it
// (see menuClosingKeys) end that on the key thread, so a key typed right
// behind one is the window's.
platform::KeyGrab menuGrab()
{
    platform::KeyGrab grab;
    for (int key : PasteFlow::menuKeys())
        grab.keyCodes.push_back(uint16_t(key));
    grab.modifiers = platform::KeyGrab::everyModifier();
    grab.takesEveryPress = true;
    // A pick pastes: what is typed right behind it waits for the paste, and
    // lands after the pasted text (and never inside our Ctrl+V).
    grab.holdingKeys = {KeyCode::returnKey, KeyCode::keypadEnter};
    for (const auto& [code, character] : KeyCodes::digitByKeyCode) {
        if (character.digitValue() >= 1)
            grab.holdingKeys.push_back(uint16_t(code));
    }
    return grab;
}

// Esc dismisses the menu; Return, keypad Enter and the digit of an entry shown
// pick. A digit past the entries shown leaves the menu open.
std::vector<uint16_t> menuClosingKeys(size_t entries)
{
    std::vector<uint16_t> keys{KeyCode::escape, KeyCode::returnKey, KeyCode::keypadEnter};
    for (const auto& [code, character] : KeyCodes::digitByKeyCode) {
        const int digit = character.digitValue();
        if (digit >= 1 && size_t(digit) <= entries)
            keys.push_back(uint16_t(code));
    }
    return keys;
}

std::vector<ClipboardEntry> firstNine(std::vector<ClipboardEntry> list)
{
    if (list.size() > maxEntries)
        list.resize(maxEntries);
    return list;
}

} // namespace

ClipboardFeature::ClipboardFeature(Settings& settings, ModifierWatcher& modifiers)
    : m_settings(settings)
    , m_modifiers(modifiers)
    , m_store(AppFiles::root() + QStringLiteral("/Clipboard.json"),
              AppFiles::root() + QStringLiteral("/ClipboardPins.json"))
    , m_captureTap(false, false, 0, platform::KeyGrab{{KeyCode::x, KeyCode::c}, {F::command}})
    , m_pasteTap(true, true, 0, platform::KeyGrab{{KeyCode::v}, {F::command}})
    , m_menuTap(true, true, 0, menuGrab())
{
    m_captureTap.onKey = [this](const TransientKeyTap::KeyEvent& key) { return captureKey(key); };
    m_pasteTap.onKey = [this](const TransientKeyTap::KeyEvent& key) {
        if (!key.isKeyUp && m_flow.phase == PasteFlow::Phase::idle && !pasteServed())
            return false;
        bool swallow = false;
        run({PasteFlow::EventType::pasteKey, key.code, key.flags, key.isKeyUp, key.isRepeat}, &swallow);
        return swallow;
    };
    m_menuTap.onKey = [this](const TransientKeyTap::KeyEvent& key) {
        bool swallow = false;
        run({PasteFlow::EventType::menuKey, key.code, key.flags, key.isKeyUp, key.isRepeat}, &swallow);
        return swallow;
    };
    m_menu.onPick = [this](int slot) { run({PasteFlow::EventType::click, -1, 0, false, false, slot}); };
    m_menu.onHover = [this](int slot) { run({PasteFlow::EventType::hover, -1, 0, false, false, slot}); };
}

ClipboardFeature::~ClipboardFeature()
{
    m_captureWork.cancel();
    m_holdWork.cancel();
    if (m_active)
        m_modifiers.remove(this);
    removeOutsideClickMonitor();
}

void ClipboardFeature::activate()
{
    if (m_active)
        return;
    m_active = true;
    m_store.load();
    auto& permissions = platform::platform().permissions();
    if (!permissions.postEventsAllowed())
        permissions.requestPostEvents();
    m_modifiers.add(this, [this](platform::EventFlags flags) { flagsChanged(flags); });
    // Ctrl+V is taken over for as long as the feature is on, not from the
    // moment Ctrl is seen to go down: a V typed right behind Ctrl would beat
    // a grab made then, and paste without us. The copies are listened for
    // as long too: a C typed right behind Ctrl would be heard before a
    // listener added once Ctrl is seen to go down, and the stream hands on
    // nothing nobody listens for.
    m_pasteTap.arm();
    m_captureTap.arm();
    const bool allowed = permissions.postEventsAllowed();
    Log::debug([allowed] {
        return QStringLiteral("Clipboard activated (paste interception: %1)")
            .arg(allowed ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

void ClipboardFeature::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    m_modifiers.remove(this);
    run({PasteFlow::EventType::deactivate});
    m_pasteTap.disarm();
    m_captureTap.disarm();
    Log::debug("Clipboard deactivated");
}

void ClipboardFeature::showPicker()
{
    if (!m_active)
        return;
    Log::debug("Clipboard: picker opened");
    openMenu();
}

void ClipboardFeature::showPickerWithSamples(const std::vector<QString>& samples)
{
    if (!m_active)
        return;
    Log::debug("Clipboard: picker opened");
    prepareMenuEntries([this, samples] {
        if (m_menuEntries.empty() && !samples.empty()) {
            m_showsSamples = true;
            for (const QString& text : samples)
                m_menuEntries.push_back({text, {}});
        }
        run({PasteFlow::EventType::openMenu});
    });
}

void ClipboardFeature::openMenu()
{
    prepareMenuEntries([this] { run({PasteFlow::EventType::openMenu}); });
}

void ClipboardFeature::movePins(const std::set<int>& fromOffsets, int toOffset)
{
    m_store.loadIfNeeded();
    m_store.pinned = ClipboardStore::moved(m_store.pinned, fromOffsets, toOffset);
    m_store.pinsManualOrder = true;
    m_store.writePins();
}

namespace {

// KDE's password managers mark their copies with this hint.
const QString kdeHint = QStringLiteral("x-kde-passwordManagerHint");
const QString sourceType = QStringLiteral("org.nspasteboard.source");

} // namespace

QStringList ClipboardFeature::captureTypes()
{
    return {platform::Pasteboard::plainTextType, kdeHint, sourceType};
}

bool ClipboardFeature::isStorable(const platform::PasteboardContents& contents)
{
    using platform::Pasteboard;
    for (const QString& marker :
         {Pasteboard::concealedType, Pasteboard::transientType, Pasteboard::autoGeneratedType})
        if (contents.types.contains(marker))
            return false;
    // An owner that offers the hint but does not hand it over may be hiding
    // a password: only a hint that was read and is not "secret" lets it in.
    if (contents.types.contains(kdeHint)) {
        const std::optional<QString> hint = contents.string(kdeHint);
        if (!hint || hint->trimmed() == u"secret")
            return false;
    }
    const QString source = contents.string(sourceType).value_or(QString());
    for (const char* prefix : {"com.agilebits.onepassword", "com.1password.1password", "app.keeweb"})
        if (source.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

// Every event of the flow goes through here, on the main thread: the state
// changes at once and the actions follow.
void ClipboardFeature::run(const PasteFlow::Event& event, bool* swallow)
{
    const PasteFlow::Result result = PasteFlow::reduce(m_flow, event, int(m_menuEntries.size()));
    m_flow = result.state;
    if (swallow)
        *swallow = result.swallow;
    for (const PasteFlow::Action& action : result.actions)
        perform(action);
}

void ClipboardFeature::perform(const PasteFlow::Action& action)
{
    using A = PasteFlow::ActionType;
    auto& queue = platform::platform().mainQueue();
    switch (action.type) {
    case A::none:
        break;
    case A::highlight:
        m_menu.highlight(action.slot);
        break;
    case A::paste:
        cancelHold();
        m_menu.close();
        m_menuTap.disarm();
        removeOutsideClickMonitor();
        pasteSlot(action.slot);
        break;
    case A::prepare: {
        // Reading the clipboard is a round trip with its owner: never inside
        // a key handler, which the keyboard waits for.
        std::weak_ptr<bool> alive = m_alive;
        queue.post([this, alive] {
            if (!alive.lock() || m_flow.phase != PasteFlow::Phase::holding)
                return;
            prepareMenuEntries([this] {
                if (std::exchange(m_holdDue, false) && m_flow.phase == PasteFlow::Phase::holding)
                    run({PasteFlow::EventType::holdTimer});
            });
        });
        break;
    }
    case A::armHold: {
        cancelHold();
        std::weak_ptr<bool> alive = m_alive;
        m_holdWork = queue.after(holdDelay, [this, alive] {
            if (alive.lock())
                holdTimer();
        });
        break;
    }
    case A::passThrough:
        cancelHold();
        postPaste();
        break;
    case A::showMenu:
        showMenu();
        break;
    case A::dismiss:
        cancelHold();
        m_menu.close();
        m_menuTap.disarm();
        removeOutsideClickMonitor();
        break;
    case A::otherTab:
        switchTab(m_activeTab == ClipboardTab::recent ? ClipboardTab::pins : ClipboardTab::recent);
        break;
    case A::recentTab:
        switchTab(ClipboardTab::recent);
        break;
    case A::pinsTab:
        switchTab(ClipboardTab::pins);
        break;
    case A::teardown:
        commandTeardown();
        break;
    }
}

bool ClipboardFeature::captureKey(const TransientKeyTap::KeyEvent& key)
{
    if (key.isKeyUp || (key.code != KeyCode::x && key.code != KeyCode::c))
        return false;
    if ((key.flags & (F::command | F::option | F::control)) != F::command)
        return false;
    m_captureWork.cancel();
    std::weak_ptr<bool> alive = m_alive;
    m_captureWork = platform::platform().mainQueue().after(captureDelay, [this, alive] {
        if (alive.lock() && m_active)
            captureNow();
    });
    return false;
}

void ClipboardFeature::captureNow(std::function<void()> then)
{
    std::weak_ptr<bool> alive = m_alive;
    // A text the history would not keep is not read whole either: a copy of
    // a hundred megabytes costs no more memory than one of a hundred kilobytes.
    platform::platform().pasteboard().read(
        captureTypes(),
        [this, alive, then = std::move(then)](const platform::PasteboardContents& contents) {
            if (!alive.lock())
                return;
            using platform::Pasteboard;
            // A copy marked secret or passing is never asked for its text:
            // that the text is missing then says nothing about its owner.
            if (!isStorable(contents))
                Log::debug("Clipboard: a copy marked as not for the history was left out");
            else if (contents.tooLarge.contains(Pasteboard::plainTextType))
                Log::debug([] {
                    return QStringLiteral("Clipboard: a copy over %1 bytes was skipped")
                        .arg(ClipboardStore::maxTextBytes);
                });
            else if (const auto text = contents.string(Pasteboard::plainTextType)) {
                if (m_store.ingest(*text))
                    Log::debug("Clipboard: a copy joined the history");
            } else if (contents.types.contains(Pasteboard::plainTextType)) {
                Log::debug("Clipboard: the copy's text did not come in time");
            }
            if (then)
                then();
        },
        ClipboardStore::maxTextBytes);
}

// The menu lists what the clipboard read finds, so a hold that ends before
// the owner answered waits for the answer.
void ClipboardFeature::holdTimer()
{
    if (m_preparing > 0) {
        m_holdDue = true;
        return;
    }
    run({PasteFlow::EventType::holdTimer});
}

void ClipboardFeature::flagsChanged(platform::EventFlags flags)
{
    const bool command = (flags & F::command) != 0;
    if (command == m_commandHeld)
        return;
    m_commandHeld = command;
    if (command) {
        if (m_pasteTap.isArmed() && pasteServed())
            Log::debug("Clipboard: paste tap armed");
    } else {
        run({PasteFlow::EventType::commandUp});
    }
}

void ClipboardFeature::commandTeardown()
{
    cancelHold();
    m_commandHeld = false;
}

// Asked as each Ctrl+V comes, whether or not Ctrl was seen to go down yet.
bool ClipboardFeature::pasteServed() const
{
    auto& p = platform::platform();
    return p.permissions().postEventsAllowed() && !p.inputAccess().secureInputActive() &&
           !isFrontmostExcluded();
}

bool ClipboardFeature::isFrontmostExcluded() const
{
    const QSet<QString> excluded = m_settings.clipboardExcludedApps();
    if (excluded.isEmpty())
        return false;
    const auto front = platform::platform().workspace().frontmostApp();
    return front && !front->appId.isEmpty() && excluded.contains(front->appId);
}

void ClipboardFeature::prepareMenuEntries(std::function<void()> then)
{
    ++m_preparing;
    captureNow([this, then = std::move(then)] {
        --m_preparing;
        m_showsSamples = false;
        m_activeTab = ClipboardTab::recent;
        m_menuEntries = entries(ClipboardTab::recent);
        if (then)
            then();
    });
}

std::vector<ClipboardEntry> ClipboardFeature::entries(ClipboardTab tab) const
{
    return firstNine(tab == ClipboardTab::recent ? m_store.pickerOrdered() : m_store.pinned);
}

namespace {

void buildRows(const std::vector<ClipboardEntry>& entries, const std::vector<ClipboardEntry>& pins,
               std::vector<QString>& previews, std::vector<bool>& pinned)
{
    for (const ClipboardEntry& entry : entries) {
        previews.push_back(ClipboardStore::preview(entry.text, previewLimit));
        bool isPin = false;
        for (const ClipboardEntry& pin : pins)
            isPin = isPin || pin.text == entry.text;
        pinned.push_back(isPin);
    }
}

} // namespace

void ClipboardFeature::showMenu()
{
    // Armed before the menu shows, which it does once the desktop takes its
    // keys: a digit typed as soon as it is on screen goes to it, not to the
    // window below, and a click outside it as soon as it is on screen
    // dismisses it (a watch for clicks asked for after the menu showed may
    // reach the server after that click).
    m_menuTap.setClosingKeys(menuClosingKeys(m_menuEntries.size()));
    m_menuTap.arm();
    installOutsideClickMonitor();
    m_menuTap.whenTaking([this, alive = std::weak_ptr<bool>(m_alive), armed = m_menuTap.isArmed()] {
        // Ended meanwhile (a pick, an Esc, a click elsewhere).
        if (!alive.lock() || (armed && !m_menuTap.isArmed()) || m_flow.phase != PasteFlow::Phase::menu)
            return;
        std::vector<QString> previews;
        std::vector<bool> pinned;
        buildRows(m_menuEntries, m_store.pinned, previews, pinned);
        m_menu.show(previews, pinned, m_activeTab);
    });
}

void ClipboardFeature::switchTab(ClipboardTab tab)
{
    if (m_flow.phase != PasteFlow::Phase::menu || tab == m_activeTab)
        return;
    m_activeTab = tab;
    m_showsSamples = false;
    m_menuEntries = entries(tab);
    m_menuTap.setClosingKeys(menuClosingKeys(m_menuEntries.size()));
    m_flow = PasteFlow::State::menu(1);
    std::vector<QString> previews;
    std::vector<bool> pinned;
    buildRows(m_menuEntries, m_store.pinned, previews, pinned);
    m_menu.update(previews, pinned, tab);
}

void ClipboardFeature::pasteSlot(int slot)
{
    // A pick that pastes nothing lets the typing held behind it go on.
    auto& keys = platform::platform().keyInterceptor();
    if (slot < 1 || slot > int(m_menuEntries.size()))
        return keys.releaseTyping();
    if (std::exchange(m_showsSamples, false))
        return keys.releaseTyping();
    const QString text = m_menuEntries[std::size_t(slot - 1)].text;
    std::weak_ptr<bool> alive = m_alive;
    // The entry is never longer than the history keeps, so a longer text on
    // the clipboard differs from it without being read whole.
    platform::platform().pasteboard().read(
        {platform::Pasteboard::plainTextType},
        [this, alive, text](const platform::PasteboardContents& contents) {
            if (!alive.lock())
                return platform::platform().keyInterceptor().releaseTyping();
            if (contents.string(platform::Pasteboard::plainTextType) != text) {
                auto& pasteboard = platform::platform().pasteboard();
                pasteboard.clear();
                pasteboard.writeString(text);
                m_store.ingest(text);
            }
            postPaste(true);
        },
        ClipboardStore::maxTextBytes);
}

// On a later turn than the menu's closing and the clipboard write, so the
// focused window has its keyboard back and the new text to paste.
void ClipboardFeature::postPaste(bool picked)
{
    std::weak_ptr<bool> alive = m_alive;
    platform::platform().mainQueue().post([this, alive, picked] {
        // A held Ctrl+V is the person's own key, passed on as it was: in a
        // terminal it is theirs to use (literal next, vim's block selection).
        const PasteKey key = picked ? SyntheticPaste::focusedPasteKey() : PasteKey{{}, PasteKeys::ctrlV};
        if (!key.stroke) {
            Log::debug([&key] {
                return QStringLiteral("Clipboard: nothing pasted in %1, which has no paste key")
                    .arg(key.terminal);
            });
            platform::platform().keyInterceptor().releaseTyping();
            if (alive.lock() && onNotice)
                onNotice(key.notPastedNotice());
            return;
        }
        if (!SyntheticPaste::paste(key)) {
            platform::platform().keyInterceptor().releaseTyping();
            Log::debug("Clipboard: no paste posted");
            return;
        }
        Log::debug([&key] {
            return QStringLiteral("Clipboard: paste posted (%1 strokes%2)")
                .arg(SyntheticPaste::postCount())
                .arg(key.isTerminal() ? QStringLiteral(", the paste key of ") + key.terminal : QString());
        });
    });
}

void ClipboardFeature::cancelHold()
{
    m_holdWork.cancel();
    m_holdWork = {};
    m_holdDue = false;
}

void ClipboardFeature::installOutsideClickMonitor()
{
    removeOutsideClickMonitor();
    std::weak_ptr<bool> alive = m_alive;
    m_outsideClickMonitor =
        platform::platform().pointer().addMouseDownMonitor([this, alive](const platform::MouseDown& down) {
            if (!alive.lock() || down.overOwnWindow || (down.button != 1 && down.button != 3))
                return;
            run({PasteFlow::EventType::outsideClick});
        });
}

void ClipboardFeature::removeOutsideClickMonitor()
{
    if (m_outsideClickMonitor)
        platform::platform().pointer().removeMouseDownMonitor(*m_outsideClickMonitor);
    m_outsideClickMonitor.reset();
}

} // namespace quillon
