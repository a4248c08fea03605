/*
 * Passes a store's save failures and other notices to a handler, keeping them until one is set.
 * m_failing marks a run of failures that worked() ends. Without a handler, only the run's first
 * failure is kept, and a save that works drops it.
 */
#include "support/SaveReport.h"

#include <utility>

namespace quillon {

SaveReport::SaveReport(QString what)
    : m_what(std::move(what))
{
}

QString SaveReport::notice(const QString& file, const QString& reason) const
{
    return QStringLiteral("%1 can't be saved to %2: %3").arg(m_what, file, reason);
}

void SaveReport::setHandler(std::function<void(const QString& notice)> handler)
{
    m_handler = std::move(handler);
    if (!m_handler)
        return;
    // Other notices are handed over first, then the kept failure. exchange empties each store
    // before the handler runs.
    for (const QString& told : std::exchange(m_untoldNotices, {}))
        m_handler(told);
    if (m_untold)
        m_handler(*std::exchange(m_untold, std::nullopt));
}

void SaveReport::worked()
{
    m_failing = false;
    m_untold.reset();
}

void SaveReport::tell(const QString& notice)
{
    if (m_handler)
        m_handler(notice);
    else
        m_untoldNotices << notice;
}

bool SaveReport::failed(const QString& file, const QString& reason)
{
    const bool first = !std::exchange(m_failing, true);
    if (m_handler)
        m_handler(notice(file, reason));
    else if (first)
        m_untold = notice(file, reason);
    return first;
}

} // namespace quillon
