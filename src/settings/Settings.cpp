/*
 * Keeps user settings in two profile stores and tells observers about effective changes. The
 * standard store (m_root) holds profile one's values, the active-profile key and root-only keys.
 * m_defaults points at the active profile's store, which is either m_root or the ".profile2"
 * suite. Construction and each successful profile switch register defaults on the active store,
 * then bring stored range-checked values into range in memory. Writes go through set(), which
 * routes the key, writes, and notifies a snapshot of observers unless the value was equal;
 * importJSON writes a whole document in one call.
 */
#include "settings/Settings.h"

#include "settings/SettingRanges.h"
#include "settings/SettingsDocument.h"
#include "support/Log.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace quillon {

using platform::DefaultsStore;
using platform::PlistValue;

namespace {

// Each problem goes to the error log and, through a callback, to the debug log as well.
void logProblem(const QString& message)
{
    Log::error(message);
    Log::debug([&] { return message; });
}

// Looks only at the registered defaults and ignores what is stored; the result is none when
// nothing is registered for the key.
std::optional<PlistValue> registeredDefault(const DefaultsStore& store, const QString& key)
{
    const auto& defaults = store.registeredDefaults();
    const auto it = defaults.constFind(key);
    return it == defaults.constEnd() ? std::nullopt : std::optional(*it);
}

QString profileSuite(const QString& suiteName)
{
    // A base suite "x" gives "x.profile2".
    return suiteName + QStringLiteral(".profile2");
}

// The first user-perceived character of a non-empty text.
QString firstCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // For "e" plus a combining accent the first boundary is 2, so both code units are kept. If no
    // boundary is reported, one code unit is taken.
    return text.left(end > 0 ? end : 1);
}

} // namespace

std::optional<Settings::Profile> Settings::profileFromRaw(qint64 raw)
{
    // Only 1 and 2 name a profile; 0 or 3 give none.
    if (raw == 1 || raw == 2)
        return Profile(raw);
    return std::nullopt;
}

std::optional<Settings::SpaceFeedback> Settings::spaceFeedbackFromRaw(qint64 raw)
{
    if (raw >= 0 && raw <= 2)
        return SpaceFeedback(raw);
    return std::nullopt;
}

Settings::Settings(platform::UserDefaults& userDefaults, QString suiteName)
    : m_userDefaults(userDefaults)
    , m_root(userDefaults.standard())
    , m_defaults(&m_root)
    , m_suiteName(std::move(suiteName))
{
    // profile() reads m_root, so it works here before m_defaults has been chosen.
    if (profile() == Profile::two) {
        if (DefaultsStore* second = store(Profile::two, m_userDefaults, m_suiteName)) {
            m_defaults = second;
        } else {
            // Reading and writing profile one's values while everything says
            // profile two would mix the two sets; start on profile one and
            // record that, so every reader of the active profile agrees.
            logProblem(
                QStringLiteral(
                    "Settings profile 2 cannot be opened (suite \"%1\" refused); starting on profile 1")
                    .arg(profileSuite(m_suiteName)));
            m_root.set(SettingsKeys::settingsActiveProfile, qint64(1));
        }
    }
    // Defaults must be registered before the range pass, because bringIntoRange falls back to
    // registered defaults for values that are not numbers.
    registerDefaults(*m_defaults);
    bringIntoRange(*m_defaults);
}

void Settings::bringIntoRange(DefaultsStore& store)
{
    // In memory only: a file is not rewritten because it was read.
    for (const SettingRange& range : SettingRanges::all()) {
        // Only keys that have a stored value are checked; a missing key keeps its registered
        // default.
        if (const std::optional<PlistValue> stored = store.storedValue(range.key)) {
            // No number at all ("abc", true) has its default: read as a number
            // it would be 0, a value no pane offers.
            const bool isNumber =
                stored->kind() == PlistValue::Kind::Int || stored->kind() == PlistValue::Kind::Double;
            // Examples: a Break length of 90 becomes 60. "abc" takes the registered default, and
            // with none registered it is left as it is.
            const std::optional<PlistValue> fixed =
                isNumber ? SettingRanges::adjusted(range.key, *stored) : registeredDefault(store, range.key);
            if (fixed) {
                logProblem((isNumber ? QStringLiteral("Settings: %1 was out of range; using %2")
                                     : QStringLiteral("Settings: %1 is not a number; using %2"))
                               .arg(range.key, fixed->toString().value_or(QString())));
                // No observer is called from here; setProfile notifies once after this pass.
                store.adjustInMemory(range.key, *fixed);
            }
        }
    }
}

QUuid Settings::addObserver(std::function<void()> handler)
{
    // Each call gets a fresh id, so registering the same handler twice makes two observers, and
    // the id is the only way to remove one.
    const QUuid id = QUuid::createUuid();
    m_observers.push_back({id, std::move(handler)});
    return id;
}

void Settings::removeObserver(const QUuid& id)
{
    // An unknown id removes nothing.
    std::erase_if(m_observers, [&](const Observer& o) { return o.id == id; });
}

void Settings::notifyObservers()
{
    // A handler may add or remove observers or write settings (a nested
    // pass); this pass still calls exactly those registered when it began.
    const std::vector<Observer> snapshot = m_observers;
    for (const Observer& observer : snapshot)
        observer.handler();
}

void Settings::set(const PlistValue& value, const QString& key)
{
    if (key == SettingsKeys::settingsActiveProfile) {
        // The active store must follow this key; only the profile switch keeps them together.
        setProfile(profileFromRaw(value.toInt()).value_or(Profile::one));
        return;
    }
    // Root-only keys go to the standard store whatever profile is active, so both profiles share
    // them.
    DefaultsStore& target = SettingsKeys::isRootOnly(key) ? m_root : *m_defaults;
    // The old value is read before the write, because after it the comparison would always be
    // equal.
    const std::optional<PlistValue> old = target.object(key);
    target.set(key, value);
    // The write has already happened; equality only decides whether observers are told.
    if (old && old->isEqualAsObject(value))
        return;
    notifyObservers();
}

Settings::Profile Settings::profile() const
{
    // Any stored value other than 2, including none, means profile one.
    return m_root.integerForKey(SettingsKeys::settingsActiveProfile) == 2 ? Profile::two : Profile::one;
}

void Settings::setProfile(Profile newProfile)
{
    if (profile() == newProfile)
        return;
    // Only profile two can fail here, since profile one's store is the standard store.
    DefaultsStore* next = store(newProfile, m_userDefaults, m_suiteName);
    if (!next) {
        logProblem(
            QStringLiteral("Settings profile 2 cannot be opened (suite \"%1\" refused); staying on profile 1")
                .arg(profileSuite(m_suiteName)));
        return;
    }
    // Written straight to m_root, because set() on this key would route back into setProfile. It
    // is written only after the new store has opened.
    m_root.set(SettingsKeys::settingsActiveProfile, qint64(newProfile));
    m_defaults = next;
    // The new store gets its defaults and range fixes before observers run, so they read settled
    // values.
    registerDefaults(*m_defaults);
    bringIntoRange(*m_defaults);
    notifyObservers();
}

DefaultsStore* Settings::store(Profile profile, platform::UserDefaults& userDefaults,
                               const QString& suiteName)
{
    if (profile == Profile::one)
        return &userDefaults.standard();
    return userDefaults.suite(profileSuite(suiteName));
}

void Settings::registerDefaults(DefaultsStore& store)
{
    store.registerDefaults(SettingsKeys::registeredDefaults());
}

QString Settings::exportJSON(const QJsonObject& extras) const
{
    QJsonObject values;
    for (const QString& key : allKeys()) {
        // Keys for which object() gives nothing are left out of the document.
        if (auto value = m_defaults->object(key))
            values.insert(key, value->toJson());
    }
    return SettingsDocument::write(values, extras);
}

bool Settings::importJSON(const QString& text, QStringList* adjusted, int* skipped)
{
    const std::optional<QJsonObject> document = SettingsDocument::accept(text);
    // When accept() refuses the text, nothing is written.
    if (!document)
        return false;
    const QJsonValue values = document->value(QStringLiteral("values"));
    if (!values.isObject())
        return false;

    // Built once, on the first import.
    static const QSet<QString> known(allKeys().begin(), allKeys().end());
    QMap<QString, PlistValue> accepted;
    bool changed = false;
    const QJsonObject members = values.toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        // Unknown members are dropped without counting toward skipped.
        if (!known.contains(it.key()))
            continue;
        const std::optional<PlistValue> current = m_defaults->object(it.key());
        std::optional<PlistValue> value = SettingsDocument::plistValue(it.value(), current);
        // A value is skipped when it is unreadable or, if the key already has a value, when its
        // type differs; a key with no current value takes any readable type.
        if (!value || (current && !SettingsDocument::sameType(*value, current))) {
            if (skipped)
                ++*skipped;
            continue;
        }
        // Example: an imported Work interval of 0 is stored as 1, and "Work interval" is appended
        // to adjusted.
        if (const auto fixed = SettingRanges::adjusted(it.key(), *value)) {
            value = fixed;
            if (adjusted)
                *adjusted << SettingRanges::find(it.key())->label;
        }
        accepted.insert(it.key(), *value);
        // changed only decides whether observers are told; equal values are still part of the
        // write.
        changed = changed || !current || !current->isEqualAsObject(*value);
    }
    // One write for the whole document: an import lands whole or not at all.
    m_defaults->setValues(accepted);
    if (changed)
        notifyObservers();
    return true;
}

std::optional<QJsonArray> Settings::importedSection(const QString& name, const QString& text) const
{
    // Uses the same accept() check as importJSON.
    const std::optional<QJsonObject> document = SettingsDocument::accept(text);
    if (!document)
        return std::nullopt;
    const QJsonValue section = document->value(name);
    if (!section.isArray())
        return std::nullopt;
    return section.toArray();
}

QSet<QString> Settings::readSet(const QString& key) const
{
    // When stringArrayForKey gives none, the set is empty.
    const QStringList list = m_defaults->stringArrayForKey(key).value_or(QStringList());
    return QSet<QString>(list.begin(), list.end());
}

void Settings::writeSet(const QString& key, const QSet<QString>& values)
{
    QStringList sorted(values.begin(), values.end());
    // Sorting makes the array independent of QSet's iteration order, so the same set always writes
    // the same list and set() can see it as unchanged.
    std::sort(sorted.begin(), sorted.end());
    set(sorted, key);
}

void Settings::toggle(const QString& key, const QString& appId)
{
    QSet<QString> values = readSet(key);
    // remove() reports whether the id was present: a present id is taken out and an absent one is
    // added.
    if (!values.remove(appId))
        values.insert(appId);
    writeSet(key, values);
}

QString Settings::listedAppsKey() const
{
    // Any mode other than "onlyListed", including none, uses sweep.listedApps. The two lists are
    // kept under separate keys, so changing the mode leaves both intact.
    return m_defaults->stringForKey(SettingsKeys::sweepListMode) == QLatin1String("onlyListed")
               ? SettingsKeys::sweepOnlyListedApps
               : SettingsKeys::sweepListedApps;
}

QString Settings::autoQuitAppsKey() const
{
    return m_defaults->stringForKey(SettingsKeys::autoQuitListMode) == QLatin1String("excludeListed")
               ? SettingsKeys::autoQuitExcludedApps
               : SettingsKeys::autoQuitApps;
}

qint64 Settings::autoQuitMinutes() const
{
    // A stored 0 or a negative number reads as 1.
    return std::max<qint64>(1, readInt(SettingsKeys::autoQuitMinutes));
}

qint64 Settings::notchMaxHintItems() const
{
    // Clamped again because values written later through set() are not range-checked; a stored 25
    // reads as 20.
    return std::clamp<qint64>(readInt(SettingsKeys::notchMaxHintItems), 2, 20);
}

Settings::SpaceFeedback Settings::spaceFeedback() const
{
    // When both keys are on, notch wins; the two Booleans encode three states.
    if (readBool(SettingsKeys::notchSpaceNumber))
        return SpaceFeedback::notch;
    if (readBool(SettingsKeys::swipeShowsOSD))
        return SpaceFeedback::onScreen;
    return SpaceFeedback::none;
}

// notch writes true/true, onScreen false/true and none false/false. Each set() may notify, so
// observers can run between the two writes.
void Settings::setSpaceFeedback(SpaceFeedback feedback)
{
    set(feedback == SpaceFeedback::notch, SettingsKeys::notchSpaceNumber);
    set(feedback != SpaceFeedback::none, SettingsKeys::swipeShowsOSD);
}

QMap<QString, QString> Settings::jumpForced() const
{
    QMap<QString, QString> letters;
    const platform::StringDictionary stored =
        m_defaults->dictionaryForKey(SettingsKeys::jumpForced).value_or(platform::StringDictionary());
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // An empty key has no first character and is dropped.
        if (it.key().isEmpty())
            continue;
        const QString letter = firstCharacter(it.key());
        // QMap iterates in key order, so when "ab" and "ac" both reduce to "a", "ab" wins.
        if (!letters.contains(letter))
            letters.insert(letter, it.value());
    }
    return letters;
}

void Settings::setJumpForced(const QMap<QString, QString>& letters)
{
    platform::StringDictionary stored;
    for (auto it = letters.begin(); it != letters.end(); ++it) {
        // Keys are cut to their first character. When two share one, the later key in order
        // overwrites the earlier, whereas the reader keeps the first.
        if (!it.key().isEmpty())
            stored.insert(firstCharacter(it.key()), it.value());
    }
    set(stored, SettingsKeys::jumpForced);
}

void Settings::setJumpForced(const std::optional<QString>& letter, const QString& appId)
{
    QMap<QString, QString> letters = jumpForced();
    // The application's earlier pin is dropped first, so it ends with at most one letter.
    letters.removeIf([&](const auto& entry) { return entry.value() == appId; });
    if (letter && !letter->isEmpty()) {
        const QString character = firstCharacter(*letter);
        // Only a letter can be pinned; a digit or symbol leaves the application unpinned.
        if (QChar::isLetter(character.toUcs4().value(0))) {
            letters.remove(character);
            letters.insert(character, appId);
        }
    }
    setJumpForced(letters);
}

} // namespace quillon
