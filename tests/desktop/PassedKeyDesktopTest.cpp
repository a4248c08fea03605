// A key no tool serves, typed into another program's window while quillon
// runs with every tool on: quillon's key thread hears it and nothing else of
// quillon does. Its main thread is not woken, and the key thread neither
// asks the server anything for it nor hands it on (both would be writes).
#include "common/Desktop.h"
#include "common/KeyWindow.h"
#include "common/QuillonRun.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace quillon::testing;
using namespace quillon::testing::xkeys;

/// A line's number in one of a thread's /proc files; none when unreadable.
std::optional<long long> procValue(const QString& file, const QByteArray& name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toLongLong();
    }
    return std::nullopt;
}

/// How often a thread has slept and woken, and made a write system call.
struct ThreadCounts {
    long long wakes = 0;
    long long writes = 0;
};

std::optional<ThreadCounts> countsOf(const QString& task)
{
    const auto wakes = procValue(task + "/status", "voluntary_ctxt_switches");
    const auto writes = procValue(task + "/io", "syscw");
    if (!wakes || !writes)
        return std::nullopt;
    return ThreadCounts{*wakes, *writes};
}

/// The /proc folder of the process's thread of that name; empty when none.
QString threadNamed(qint64 pid, const QString& name)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + "/" + tid + "/comm");
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            return tasks + "/" + tid;
    }
    return {};
}

TEST(PassedKeyDesktop, AKeyNoToolServesWakesOnlyTheKeyThreadWhichSendsNothing)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    QByteArray settings = R"({"diagnostics.logging": {"type": "bool", "value": true})";
    for (const char* tool : {"autoQuit", "awake", "breaks", "clipboard", "colorPicker", "focus", "jump",
                             "ocr", "shelf", "snap", "snippets", "sweep", "swipe"})
        settings += QByteArray(", \"") + tool + R"(.isEnabled": {"type": "bool", "value": true})";
    settings += "}";
    QuillonRun quillon(home, settings);
    ASSERT_TRUE(quillon.start());
    // Its settings window opens at start and takes the focus: the key
    // window comes forward after it.
    ASSERT_TRUE(waitFor([&] { return quillon.log().contains("Feature Jump: ON"); }))
        << quillon.log().toStdString();
    ASSERT_TRUE(quillon.waitForSettingsWindow());
    KeyWindow window;
    ASSERT_TRUE(window.waitReady());
    Typist typist;

    const qint64 pid = quillon.process.processId();
    const QString main = QStringLiteral("/proc/%1/task/%1").arg(pid);
    QString keyThread;
    ASSERT_TRUE(waitFor([&] { return !(keyThread = threadNamed(pid, "quillon-keys")).isEmpty(); }));

    // The main thread may wake for at most half the keys: quillon's own
    // start-up work (a hundred wakes or so in its first seconds, more on a
    // loaded machine) goes on while the keys are typed, but a main thread
    // woken by every key wakes at least once per key. The key thread, which
    // hears them, wakes for at least a tenth (a starved one reads several at
    // once) and writes for at most a twentieth (a device looked up once).
    constexpr int keys = 400;
    const auto mainBefore = countsOf(main);
    const auto keyBefore = countsOf(keyThread);
    ASSERT_TRUE(mainBefore && keyBefore) << "cannot read quillon's threads in /proc";
    for (int i = 1; i <= keys; ++i) {
        typist.tap(xA);
        // Each key is in the window before the next is typed, so each is
        // heard on its own.
        ASSERT_TRUE(window.waitReleased(xA, i)) << "key " << i << " never reached the window";
    }
    const auto mainAfter = countsOf(main);
    const auto keyAfter = countsOf(keyThread);
    ASSERT_TRUE(mainAfter && keyAfter);
    const long long mainWakes = mainAfter->wakes - mainBefore->wakes;
    const long long keyWakes = keyAfter->wakes - keyBefore->wakes;
    const long long keyWrites = keyAfter->writes - keyBefore->writes;
    std::cout << keys << " keys: main thread woke " << mainWakes << " times; key thread woke " << keyWakes
              << " times and wrote " << keyWrites << " times\n";
    EXPECT_LE(mainWakes, keys / 2);
    EXPECT_GE(keyWakes, keys / 10);
    EXPECT_LE(keyWrites, keys / 20);
}

} // namespace
