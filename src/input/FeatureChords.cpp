/*
 * Connects the feature chords to the leader watcher. registerAction stores the action and gives
 * the watcher three callbacks under this object: the key codes to take, the handling of a
 * character, and the hint tiles. Each callback reaches the object only through a weak pointer to
 * m_self, so a callback arriving after destruction does nothing. keyCodes, handle and hintItems
 * all start from liveKeys, the settings-filtered key list, and handle only decides, posting the
 * real work through later.
 */
#include "input/FeatureChords.h"

#include "input/KeyCodes.h"
#include "input/LeaderWatcher.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/Log.h"
#include "support/Symbols.h"

namespace quillon {

FeatureChords::FeatureChords(Settings& settings, LeaderWatcher& leader)
    : m_settings(settings)
    , m_leader(leader)
{
}

FeatureChords::~FeatureChords()
{
    // Removing under `this` drops all three callbacks; work already posted is guarded by the weak
    // pointers, which expire with m_self.
    m_leader.remove(this);
}

void FeatureChords::registerAction(std::function<void(Key)> action)
{
    m_action = std::move(action);
    // The lambdas are stored by the leader watcher and may run after this object is gone, so they
    // hold a weak pointer rather than `this`.
    std::weak_ptr<FeatureChords*> weak = m_self;
    m_leader.add(
        this, {Leader::feature, Leader::command},
        [weak](Leader leader) {
            const auto self = weak.lock();
            // An expired object answers no key codes, so the watcher claims nothing on its behalf.
            return self ? (*self)->keyCodes(leader) : std::vector<uint16_t>{};
        },
        [weak](Leader leader, QChar character) {
            const auto self = weak.lock();
            return self && (*self)->handle(leader, character);
        },
        [weak](Leader leader) {
            const auto self = weak.lock();
            // Only the feature leader shows tiles; under the command leader the list is empty.
            if (!self || leader != Leader::feature)
                return std::vector<NotchBarItem>{};
            return (*self)->hintItems();
        });
}

std::vector<FeatureChords::Key> FeatureChords::liveKeys() const
{
    std::vector<Key> keys;
    // Order follows allKeys; any key other than shelf, OCR and clipboard is always live.
    for (const Key key : allKeys) {
        bool live = true;
        switch (key) {
        case Key::shelf:
            live = m_settings.isShelfEnabled();
            break;
        case Key::ocr:
            live = m_settings.isOCREnabled();
            break;
        case Key::clipboard:
            live = m_settings.isClipboardEnabled();
            break;
        default:
            break;
        }
        if (live)
            keys.push_back(key);
    }
    return keys;
}

std::vector<uint16_t> FeatureChords::keyCodes(Leader leader) const
{
    std::vector<uint16_t> codes;
    const auto add = [&](QChar character) {
        // A character with no key code is skipped, so its chord is simply never taken.
        if (const auto code = KeyCodes::keyCode(character))
            codes.push_back(*code);
    };
    switch (leader) {
    case Leader::command:
        if (isSnippetsLive())
            add(QChar(':'));
        if (isNowPlayingLive()) {
            // Media keys come straight from the code table, with no character lookup.
            for (const auto& [code, character] : KeyCodes::mediaByKeyCode)
                codes.push_back(code);
        }
        break;
    case Leader::feature:
        for (const Key key : liveKeys())
            add(FeatureChordTable::letter(key).at(0));
        break;
    case Leader::option:
        break;
    }
    return codes;
}

bool FeatureChords::isRefused(Key key) const
{
    namespace F = platform::KeyFlags;
    // A letter with no key code counts as not refused.
    const auto code = KeyCodes::keyCode(FeatureChordTable::letter(key).at(0));
    if (!code)
        return false;
    auto& interceptor = platform::platform().keyInterceptor();
    // The chord counts as refused when either Option flag paired with the right Command flag is
    // held elsewhere.
    const bool refused = interceptor.isRefused(*code, F::rightCommand | F::rightOption) ||
                         interceptor.isRefused(*code, F::rightCommand | F::leftOption);
    // insert answers true only the first time for a key, so each refused key is logged once; the
    // set is never cleared here.
    if (refused && m_reportedRefused.insert(key).second) {
        Log::error(QStringLiteral("Keys: right Ctrl + right Alt + %1 is held by another program; that chord "
                                  "is unavailable")
                       .arg(FeatureChordTable::letter(key)));
    }
    return refused;
}

bool FeatureChords::handle(Leader leader, QChar character)
{
    switch (leader) {
    case Leader::command:
        if (character == QChar(':')) {
            if (!isSnippetsLive())
                return false;
            later([](FeatureChords& self) {
                if (self.onSnippetPicker)
                    self.onSnippetPicker();
            });
            return true;
        }
        // The media chord is taken only while now playing is live; answering false lets the key
        // through.
        if (const auto media = MediaKey::from(character); media && isNowPlayingLive()) {
            later([key = *media](FeatureChords& self) {
                if (self.onMediaKey)
                    self.onMediaKey(key);
            });
            return true;
        }
        return false;
    case Leader::option:
        return false;
    case Leader::feature:
        break;
    }
    for (const Key key : liveKeys()) {
        // Comparison ignores case, so "s" and "S" match; the first matching live key wins.
        if (FeatureChordTable::letter(key).toLower() != QString(character).toLower())
            continue;
        // The keycap pulses before the action, which may take the hints down.
        later([key](FeatureChords& self) {
            if (self.onHintPress)
                self.onHintPress(FeatureChordTable::letter(key));
            if (self.m_action)
                self.m_action(key);
        });
        return true;
    }
    return false;
}

std::vector<NotchBarItem> FeatureChords::hintItems() const
{
    if (!m_settings.notchFeatureHints())
        return {};
    std::vector<NotchBarItem> items;
    for (const Key key : liveKeys()) {
        // A refused key gets no tile, though handle itself does not check refusal.
        if (isRefused(key))
            continue;
        NotchBarItem item;
        // The two profile keys show numbered symbols instead of their pane's icon.
        if (key == Key::profile1 || key == Key::profile2)
            item.icon = Symbols::image(key == Key::profile1 ? QStringLiteral("1.square")
                                                            : QStringLiteral("2.square"));
        else
            item.icon = FeatureChordTable::pane(key).icon();
        item.badge = FeatureChordTable::letter(key);
        items.push_back(item);
    }
    return items;
}

void FeatureChords::later(std::function<void(FeatureChords&)> fn)
{
    std::weak_ptr<FeatureChords*> weak = m_self;
    // The weak pointer is locked when the posted work runs, so destruction between posting and
    // running skips `fn`.
    platform::platform().mainQueue().post([weak, fn = std::move(fn)] {
        if (const auto self = weak.lock())
            fn(**self);
    });
}

} // namespace quillon
