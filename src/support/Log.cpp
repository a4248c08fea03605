/*
 * Holds debug lines written before the diagnostics switch is read, then writes or drops them once
 * it is. Debug and session lines go to the system log and the debug file; info and error lines go
 * to the system log only. The order of calls is: beginStartUp starts holding, Log::debug hands
 * lines to holdStartUp while the switch is off, and endStartUp stops holding.
 */
#include "support/Log.h"

#include "platform/Platform.h"
#include "support/FileLog.h"

#include <QStringList>

#include <mutex>
#include <utility>

namespace quillon {

namespace {
const QString kCategory = QStringLiteral("app");

// A start says little before its switch is read; more than this is not a
// start's.
constexpr qsizetype startUpLimit = 200;
std::mutex g_startUpLock;
QStringList g_startUp;
} // namespace

void Log::holdStartUp(const QString& message)
{
    std::lock_guard lock(g_startUpLock);
    // Read again under the lock, because the caller's unlocked read may be stale once endStartUp
    // or the limit has turned holding off.
    if (!s_holdsStartUp)
        return;
    g_startUp << message;
    // The 200th line is still kept; after it holding stops, and later lines of the start are lost
    // rather than held.
    if (g_startUp.size() >= startUpLimit)
        s_holdsStartUp = false;
}

void Log::beginStartUp()
{
    std::lock_guard lock(g_startUpLock);
    g_startUp.clear();
    s_holdsStartUp = true;
}

void Log::endStartUp()
{
    QStringList held;
    {
        std::lock_guard lock(g_startUpLock);
        s_holdsStartUp = false;
        // Holding is switched off before the list is taken, so no line lands in a list already
        // emptied; the writes then run without the lock.
        held = std::exchange(g_startUp, {});
    }
    if (isDebugEnabled)
        for (const QString& message : std::as_const(held))
            writeDebug(message);
}

void Log::writeDebug(const QString& message)
{
    platform::platform().systemLog().write(platform::LogLevel::Debug, kCategory, message);
    FileLog::append(message);
}

void Log::writeSession(const QString& text)
{
    platform::platform().systemLog().write(platform::LogLevel::Debug, kCategory, text);
    FileLog::appendSession(text);
}

void Log::info(const QString& message)
{
    platform::platform().systemLog().write(platform::LogLevel::Info, kCategory, message);
}

void Log::error(const QString& message)
{
    platform::platform().systemLog().write(platform::LogLevel::Error, kCategory, message);
}

} // namespace quillon
