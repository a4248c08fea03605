#pragma once

#include <QString>

#include <atomic>
#include <type_traits>

namespace quillon {

/// The one logging call of every part of the system. Messages are passed as
/// callables, so nothing is built while diagnostics are off.
class Log {
public:
    /// Mirrors the "diagnostics.logging" setting; only the application
    /// delegate writes it.
    static inline bool isDebugEnabled = false;

    template <typename F>
    requires std::is_invocable_v<F>
    static void debug(F&& make)
    {
        if (isDebugEnabled)
            writeDebug(QString(make()));
        else if (s_holdsStartUp.load(std::memory_order_relaxed))
            holdStartUp(QString(make()));
    }
    /// For fixed texts.
    static void debug(const char* text)
    {
        if (isDebugEnabled)
            writeDebug(QString::fromUtf8(text));
        else if (s_holdsStartUp.load(std::memory_order_relaxed))
            holdStartUp(QString::fromUtf8(text));
    }
    /// The process starts and the switch is not read yet: debug lines are
    /// held from here (a setting read out of range) until `endStartUp`.
    static void beginStartUp();
    /// The switch has been read and the session's header written: the held
    /// lines follow the header while diagnostics are on, and are dropped
    /// while they are off. Nothing is held after this.
    static void endStartUp();

    /// A session header line in the debug file (while diagnostics are on).
    template <typename F>
    requires std::is_invocable_v<F>
    static void session(F&& make)
    {
        if (!isDebugEnabled)
            return;
        writeSession(QString(make()));
    }

    /// Entries people may look for later (what was quit and why) go to the
    /// system log whatever the switch.
    static void info(const QString& message);
    /// Errors go to the system log whatever the switch.
    static void error(const QString& message);

private:
    /// Lines are held only until the start ends, and only so many of them.
    static inline std::atomic<bool> s_holdsStartUp{false};
    static void holdStartUp(const QString& message);
    static void writeDebug(const QString& message);
    static void writeSession(const QString& text);
};

} // namespace quillon
