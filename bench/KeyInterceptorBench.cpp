// The snippet picker arms a tap on every key with any modifiers when it
// opens and disarms it when it closes; keys typed meanwhile wait for it. On
// the real interceptor and X server (run under scripts/with-desktop; it
// skips without a display), arming and disarming, until the server has
// answered all the key thread sent for them, must stay under 50 ms.
#include "OffscreenApp.h"
#include "common/PassiveGrabs.h"
#include "fakes/FakePlatform.h"
#include "linux/X11KeyInterceptor.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quillon;

static void BM_EveryKeyTapArmAndDisarm(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no X display: run under scripts/with-desktop");
        return;
    }
    bench::sharedApp();
    fakes::FakePlatform fake; // for the log
    platform::linux_::X11KeyInterceptor interceptor;
    if (!interceptor.isAvailable()) {
        state.SkipWithError("no XInput 2.2 on this display");
        return;
    }
    platform::KeyGrab grab;
    grab.everyKey = true;
    grab.modifiers = platform::KeyGrab::everyModifier();
    const auto handler = [](const platform::KeyEvent&) { return false; };
    // The main thread only publishes: the time is the key thread's, up to
    // the server's reply to a request it sends after the grabs and probes.
    const auto settle = [&] {
        bool done = false;
        interceptor.afterRelease([&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    for (auto _ : state) {
        const std::optional<int> token = interceptor.arm(grab, handler);
        settle();
        if (token)
            interceptor.disarm(*token);
        settle();
    }
    // The keys the tap holds, as another client finds them: outside the
    // timing.
    const std::optional<int> token = interceptor.arm(grab, handler);
    settle();
    quillon::testing::PassiveGrabs others;
    int keys = 0;
    for (int key = 8; key < 256; ++key)
        keys += others.holdsAny(uint8_t(key));
    if (token)
        interceptor.disarm(*token);
    settle();
    state.counters["keys"] = keys;
}
BENCHMARK(BM_EveryKeyTapArmAndDisarm)->Unit(benchmark::kMillisecond);
