#pragma once

// The application object of the benchmarks. Include only from bench/.

#include <QApplication>
#include <memory>

namespace quillon::bench {

/// The one application object of the whole run, made by the first benchmark
/// that needs Qt and kept to the end: Qt allows one a process, and when each
/// benchmark made its own, a plain QCoreApplication left behind by one made
/// every later benchmark that draws abort. On the X server when there is one
/// (the focus benchmark needs Qt's own X connection), offscreen otherwise.
inline QApplication& sharedApp()
{
    static int argc = 1;
    static char name[] = "quillon_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

/// The shared application; nothing for the caller to keep.
inline std::unique_ptr<QApplication> ensureApp()
{
    sharedApp();
    return nullptr;
}

} // namespace quillon::bench
