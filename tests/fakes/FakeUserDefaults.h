/*
 * In-memory user defaults with no disk behind them. The standard store and each named suite are
 * FakeDefaultsStore maps of key to value. Suite stores are held in m_suites, and names listed in
 * refusedSuites mark suites that cannot be opened.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <QSet>
#include <map>
#include <memory>

namespace quillon::fakes {

class FakeDefaultsStore final : public platform::DefaultsStore {
public:
    explicit FakeDefaultsStore(QString domain) : m_domain(std::move(domain)) {}
    QString domain() const override { return m_domain; }
    std::optional<platform::PlistValue> storedValue(const QString& key) const override;
    void set(const QString& key, const platform::PlistValue& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }
    // Same as set here: there is no separate saved layer, so an in-memory adjustment cannot be
    // told apart from a write.
    void adjustInMemory(const QString& key, const platform::PlistValue& value) override
    {
        m_values.insert(key, value);
    }
    // QMap returns its keys sorted, so the order is the same on every run.
    QStringList storedKeys() const override { return m_values.keys(); }

private:
    QString m_domain;
    QMap<QString, platform::PlistValue> m_values;
};

/// In-memory defaults; suites named in `refusedSuites` cannot be opened.
class FakeUserDefaults final : public platform::UserDefaults {
public:
    FakeDefaultsStore& standard() override { return m_standard; }
    platform::DefaultsStore* suite(const QString& name) override;
    void setSaveFailureHandler(std::function<void(const QString& notice)> handler) override
    {
        saveFailureHandler = std::move(handler);
    }

    QSet<QString> refusedSuites;
    /// What the application handed over for save failures; a test calls it.
    std::function<void(const QString& notice)> saveFailureHandler;

private:
    // This domain matches the bundle identifier in FakePlatform's build info.
    FakeDefaultsStore m_standard{QStringLiteral("app.quillon.Quillon")};
    std::map<QString, std::unique_ptr<FakeDefaultsStore>> m_suites;
};

} // namespace quillon::fakes
