#pragma once

#include "platform/UserDefaults.h"
#include "support/SaveReport.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>

namespace quillon::platform::linux_ {

/// One defaults domain kept as a JSON file of type-tagged values, rewritten
/// whole on every change.
class JsonDefaultsStore final : public DefaultsStore {
public:
    /// `report`, when given, hears of every save and outlives the store.
    JsonDefaultsStore(QString domain, QString path, SaveReport* report = nullptr);

    QString domain() const override { return m_domain; }
    std::optional<PlistValue> storedValue(const QString& key) const override;
    void set(const QString& key, const PlistValue& value) override;
    void setValues(const QMap<QString, PlistValue>& values) override;
    void adjustInMemory(const QString& key, const PlistValue& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override;
    QStringList storedKeys() const override { return m_values.keys(); }

    QString path() const { return m_path; }

    /// What a load takes from a file's bytes: the values it can read and the
    /// keys of those it cannot. None when the bytes are no JSON object;
    /// `error` then says why.
    struct Parsed {
        QMap<QString, PlistValue> values;
        QStringList unreadable;
    };
    static std::optional<Parsed> parse(const QByteArray& bytes, QString* error = nullptr);
    /// The bytes a save writes for these values.
    static QByteArray encode(const QMap<QString, PlistValue>& values);

private:
    void load();
    void save();
    /// Moves the file aside, logging what was `found` and telling `reason`.
    void setAside(const QString& found, const QString& reason);
    void tell(const QString& notice);

    QString m_domain;
    QString m_path;
    QMap<QString, PlistValue> m_values;
    SaveReport* m_report = nullptr;
    /// The file could not be read nor moved aside: nothing is saved over it.
    bool m_leftAlone = false;
};

/// The defaults database: one file per domain in the config folder.
class JsonUserDefaults final : public UserDefaults {
public:
    JsonUserDefaults(QString folder, QString standardDomain);

    DefaultsStore& standard() override { return *m_standard; }
    DefaultsStore* suite(const QString& name) override;
    void setSaveFailureHandler(std::function<void(const QString& notice)> handler) override
    {
        m_report.setHandler(std::move(handler));
    }

private:
    QString m_folder;
    QString m_standardDomain;
    SaveReport m_report{QStringLiteral("Settings")};
    std::unique_ptr<JsonDefaultsStore> m_standard;
    std::map<QString, std::unique_ptr<JsonDefaultsStore>> m_suites;
};

} // namespace quillon::platform::linux_
