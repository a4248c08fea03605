#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillon {

/// Tells of a store's failing saves: every failure goes to the handler as a
/// notice naming the file ("Clipboard history can't be saved to
/// /home/ann/.local/share/Quillon/Clipboard.json: …"), since each is a change
/// lost; the handler shows one again only once the last has left the notch.
/// The log hears only the first failure of a run (after a save that worked,
/// or since start). A failure met before a handler is set is handed over
/// when one is. Main thread.
class SaveReport {
public:
    /// `what` names what the store keeps, as the notice begins.
    explicit SaveReport(QString what);

    void setHandler(std::function<void(const QString& notice)> handler);
    /// A save of `file` failed for `reason`: told to the handler. True for
    /// the first failure of a run: the caller logs that one, and no other.
    bool failed(const QString& file, const QString& reason);
    /// A save worked: a failure not told yet is forgotten.
    void worked();
    /// Tells something else the user must know about the stored file (found
    /// unreadable and moved aside): now, or when a handler is set.
    void tell(const QString& notice);
    bool isFailing() const { return m_failing; }

    /// The notice for a save of `file` that failed for `reason`.
    QString notice(const QString& file, const QString& reason) const;

private:
    QString m_what;
    std::function<void(const QString&)> m_handler;
    bool m_failing = false;
    std::optional<QString> m_untold;
    QStringList m_untoldNotices;
};

} // namespace quillon
