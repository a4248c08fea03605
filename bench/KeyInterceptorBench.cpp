// The snippet picker arms a tap on every key with any modifiers when it
// opens and disarms it when it closes; keys typed meanwhile wait for it. On
// the real interceptor and X server (run under scripts/with-desktop; it
// skips without a display), arming and disarming, until the key thread has
// sent them and heard whether others hold the keys, must stay under 50 ms.
#include "fakes/FakePlatform.h"
#include "linux/X11KeyInterceptor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

using namespace quillon;

static void BM_EveryKeyTapArmAndDisarm(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no X display: run under scripts/with-desktop");
        return;
    }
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
    // The main thread only publishes: the time is the key thread's.
    const auto settle = [&] {
        while (!interceptor.settled())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    };
    int grabs = 0;
    for (auto _ : state) {
        const std::optional<int> token = interceptor.arm(grab, handler);
        settle();
        grabs = interceptor.grabCount();
        if (token)
            interceptor.disarm(*token);
        settle();
    }
    state.counters["grabs"] = grabs;
}
BENCHMARK(BM_EveryKeyTapArmAndDisarm)->Unit(benchmark::kMillisecond);
