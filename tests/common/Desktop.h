#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace quillon::testing {

/// What a desktop test lacks of the virtual desktop of scripts/with-desktop
/// (its X server, Qt on that server, its private session bus and its stand-in
/// system bus), in words naming the missing piece; empty when all is there.
QString missingDesktop();

/// True when the tests run on the virtual desktop of scripts/with-desktop.
bool onDesktop();

/// Runs a program and returns its standard output (empty on failure).
QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

/// How long a wait for something that should happen gives it by default. The
/// machines that run these tests are shared and can stall a process for
/// seconds; waiting longer costs nothing when the thing happens at once.
/// Waits that check something does NOT happen pass their own, short, timeout.
constexpr int patientMs = 15000;

/// Spins the event loop until `condition` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = patientMs);

/// Waits until `count` reaches `target`, for as long as it keeps climbing:
/// false once it has stood still for `stallMs`. For a backlog a loaded
/// machine works through slowly (a burst of keys, each with its own result),
/// where a fixed wait would fail a run that only lags, and a result lost for
/// good still fails it.
bool waitForCount(const std::function<int()>& count, int target, int stallMs = patientMs);

/// The one fixed wait a desktop test may make: when it checks that
/// something does NOT happen (no second paste, no menu, no window), it gives
/// that thing `ms` to show up, spinning the event loop meanwhile. `reason`
/// names what is being given the chance; keep `ms` short. Never use it to
/// wait for something that should happen: wait for that event instead.
void nothingHappensFor(int ms, const char* reason);

} // namespace quillon::testing

/// Fails a desktop test that has no virtual desktop, naming what is missing:
/// a test that cannot run must not pass for one that was skipped.
#define QUILLON_REQUIRE_DESKTOP()                                                                            \
    do {                                                                                                     \
        if (const QString missing = ::quillon::testing::missingDesktop(); !missing.isEmpty())               \
            GTEST_FAIL() << missing.toStdString();                                                           \
    } while (0)
