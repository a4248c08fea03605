#include "linux/JsonUserDefaults.h"

#include "platform/Platform.h"
#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/Log.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace quillon::platform::linux_ {

namespace {

void logError(const QString& message)
{
    platform().systemLog().write(LogLevel::Error, QStringLiteral("settings"), message);
    Log::debug([&] { return message; });
}

} // namespace

JsonDefaultsStore::JsonDefaultsStore(QString domain, QString path, SaveReport* report)
    : m_domain(std::move(domain))
    , m_path(std::move(path))
    , m_report(report)
{
    load();
}

void JsonDefaultsStore::load()
{
    // In a folder of another account's: the defaults, and nothing saved.
    if (AppFiles::isRefused(m_path)) {
        m_leftAlone = true;
        return;
    }
    AtomicFile::removeLeftovers(m_path);
    const AtomicFile::Read read = AtomicFile::read(m_path);
    if (read.outcome == AtomicFile::Read::Outcome::missing)
        return;
    if (read.outcome == AtomicFile::Read::Outcome::unreadable) {
        // The next save would replace what could not be read: keep it aside.
        setAside(QStringLiteral("cannot be read (%1)").arg(read.reason), read.reason);
        return;
    }
    QString error;
    std::optional<Parsed> parsed = parse(read.data, &error);
    if (!parsed) {
        // Never overwrite a file we could not read: keep it for the person to inspect.
        setAside(QStringLiteral("is not valid (%1)").arg(error), QStringLiteral("its content is damaged"));
        return;
    }
    m_values = std::move(parsed->values);
    const QStringList& unreadable = parsed->unreadable;
    if (unreadable.isEmpty())
        return;
    // The next save would drop what could not be read: keep the file as it
    // was, and the readable values in its place.
    const QString aside = AtomicFile::moveAside(m_path, platform().clock().now());
    logError(QStringLiteral("Settings file %1: %2 unreadable and ignored; original moved aside as %3")
                 .arg(m_path, QLatin1Char('"') + unreadable.join(QStringLiteral("\", \"")) + QLatin1Char('"'),
                      aside.isEmpty() ? QStringLiteral("(move failed)") : aside));
    const QString name = QFileInfo(m_path).fileName();
    // By key: the person can find each in the file kept aside.
    const QString values = unreadable.join(QStringLiteral(", "));
    tell(aside.isEmpty()
             ? QStringLiteral("Settings: %1 in %2 can't be read; defaults stand in").arg(values, name)
             : QStringLiteral("Settings: %1 in %2 can't be read; defaults stand in, and the file as it "
                              "was is kept as %3")
                   .arg(values, name, QFileInfo(aside).fileName()));
    if (!aside.isEmpty())
        save();
}

void JsonDefaultsStore::setAside(const QString& found, const QString& reason)
{
    const AtomicFile::SetAside aside = AtomicFile::setAside(m_path, reason, platform().clock().now());
    logError(
        QStringLiteral("Settings file %1 %2; moved aside as %3, starting empty")
            .arg(m_path, found, aside.movedTo.isEmpty() ? QStringLiteral("(move failed)") : aside.movedTo));
    // Left where it is, it is never replaced by what this run saves.
    m_leftAlone = aside.movedTo.isEmpty();
    tell(QStringLiteral("Settings start from their defaults: ") + aside.notice);
}

void JsonDefaultsStore::tell(const QString& notice)
{
    if (m_report)
        m_report->tell(notice);
}

std::optional<JsonDefaultsStore::Parsed> JsonDefaultsStore::parse(const QByteArray& bytes, QString* error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not an object");
        return std::nullopt;
    }
    Parsed parsed;
    const QJsonObject values = doc.object();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (auto value = PlistValue::fromTaggedJson(it.value()))
            parsed.values.insert(it.key(), *value);
        else
            parsed.unreadable << it.key();
    }
    return parsed;
}

QByteArray JsonDefaultsStore::encode(const QMap<QString, PlistValue>& values)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), it.value().toTaggedJson());
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

void JsonDefaultsStore::save()
{
    if (m_leftAlone)
        return;
    QString error;
    if (AtomicFile::write(m_path, encode(m_values), &error)) {
        if (m_report)
            m_report->worked();
    } else if (!m_report || m_report->failed(m_path, error)) {
        logError(QStringLiteral("Settings file %1 could not be written: %2").arg(m_path, error));
    }
}

std::optional<PlistValue> JsonDefaultsStore::storedValue(const QString& key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void JsonDefaultsStore::set(const QString& key, const PlistValue& value)
{
    auto it = m_values.find(key);
    if (it != m_values.end() && *it == value)
        return;
    m_values.insert(key, value);
    save();
}

void JsonDefaultsStore::setValues(const QMap<QString, PlistValue>& values)
{
    bool changed = false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        auto current = m_values.find(it.key());
        if (current != m_values.end() && *current == it.value())
            continue;
        m_values.insert(it.key(), it.value());
        changed = true;
    }
    if (changed)
        save();
}

void JsonDefaultsStore::remove(const QString& key)
{
    if (m_values.remove(key) > 0)
        save();
}

JsonUserDefaults::JsonUserDefaults(QString folder, QString standardDomain)
    : m_folder(std::move(folder))
    , m_standardDomain(std::move(standardDomain))
{
    // Told at start rather than at the first change, which may be much later
    // and would be lost.
    // A folder of another account's has been told of at start already.
    if (const auto problem =
            AppFiles::isRefused(m_folder) ? std::nullopt : AtomicFile::folderProblem(m_folder)) {
        m_report.failed(m_folder + '/' + m_standardDomain + ".json", *problem);
        logError(QStringLiteral("Settings folder %1 cannot hold the settings: %2").arg(m_folder, *problem));
    }
    m_standard = std::make_unique<JsonDefaultsStore>(m_standardDomain,
                                                     m_folder + '/' + m_standardDomain + ".json", &m_report);
}

DefaultsStore* JsonUserDefaults::suite(const QString& name)
{
    // As with the system defaults database, a suite cannot be the standard
    // domain itself, and its name must be usable as a file name.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (name == m_standardDomain || !valid.match(name).hasMatch()) {
        logError(QStringLiteral("Settings suite \"%1\" cannot be used").arg(name));
        return nullptr;
    }
    auto it = m_suites.find(name);
    if (it == m_suites.end())
        it = m_suites
                 .emplace(name, std::make_unique<JsonDefaultsStore>(name, m_folder + '/' + name + ".json",
                                                                    &m_report))
                 .first;
    return it->second.get();
}

} // namespace quillon::platform::linux_
