#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace quillon::testing {

/// One thread of a child process held stopped by ptrace while this lives,
/// its other threads running on: a main thread stalled as a loaded machine
/// stalls it, made from outside, with no hook in the program.
class StoppedThread {
public:
    /// `tid`: the thread's id (a process's main thread has the process id).
    explicit StoppedThread(pid_t tid)
        : m_tid(tid)
    {
        if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
            error = std::string("PTRACE_SEIZE: ") + std::strerror(errno);
            return;
        }
        m_seized = true;
        if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
            error = std::string("PTRACE_INTERRUPT: ") + std::strerror(errno);
            return;
        }
        int status = 0;
        if (waitpid(tid, &status, __WALL) != tid || !WIFSTOPPED(status)) {
            error = std::string("waitpid: ") + std::strerror(errno);
            return;
        }
        m_stopped = true;
    }
    ~StoppedThread()
    {
        if (m_seized)
            ptrace(PTRACE_DETACH, m_tid, nullptr, nullptr);
    }
    StoppedThread(const StoppedThread&) = delete;
    StoppedThread& operator=(const StoppedThread&) = delete;

    bool isStopped() const { return m_stopped; }
    std::string error;

private:
    pid_t m_tid;
    bool m_seized = false;
    bool m_stopped = false;
};

} // namespace quillon::testing
