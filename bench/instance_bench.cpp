// Keys through the whole pipeline (front end, the five phases, the test engine, the commit at the
// client) with 1 and 10,000 contexts registered, beside the same engine called directly with the
// same events. Each key is timed alone, for its median and 99th percentile.

#include <kemro/core/addonmanager.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/instance.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/host.h>
#include <kemro/testing/tempdir.h>
#include <kemro/testing/testfrontend.h>
#include <kemro/utils/log.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace kemro {
namespace {

// One commit per round: "a" goes into the buffer and Return commits it.
const std::array<std::pair<Key, bool>, 4> round = {{
    {Key("a"), false},
    {Key("a"), true},
    {Key("Return"), false},
    {Key("Return"), true},
}};

struct Pipeline {
    explicit Pipeline(int contexts) {
        Log::setLogRule("*=2");
        char name[] = "bench";
        char *argv[] = {name};
        instance = std::make_unique<Instance>(1, argv);
        instance->addonManager().registerDefaultLoader(&addons.table());
        instance->initialize();
        auto &manager = instance->inputContextManager();
        for (int i = 1; i < contexts; ++i) {
            idle.push_back(std::make_unique<test::TestFrontend>(manager, "idle"));
        }
        ic = std::make_unique<test::TestFrontend>(manager, "bench");
        ic->setCapabilityFlags(CapabilityFlag::Preedit);
        ic->focusIn();
        instance->setCurrentInputMethod(ic.get(), "test-im", true);
    }

    test::TempDir home;
    test::ScopedEnvironment environment{{"KEMRO_CONFIG_HOME", home.path()},
                                        {"KEMRO_DATA_DIRS", KEMRO_HOST_DATA_DIR},
                                        {"SKIP_KEMRO_PATH", "1"},
                                        {"LANG", "C"}};
    std::ostringstream out;
    test::HostAddons addons{out, out};
    std::unique_ptr<Instance> instance;
    std::vector<std::unique_ptr<test::TestFrontend>> idle;
    std::unique_ptr<test::TestFrontend> ic;
};

template <typename Send>
void timeKeys(benchmark::State &state, Send send) {
    std::vector<double> samples;
    samples.reserve(1 << 20);
    for (auto _ : state) {
        for (const auto &[key, release] : round) {
            const auto start = std::chrono::steady_clock::now();
            send(key, release);
            samples.push_back(
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::ranges::sort(samples);
    state.counters["median_ns"] = samples[samples.size() / 2];
    state.counters["p99_ns"] = samples[samples.size() * 99 / 100];
    state.counters["keys_per_s"] =
        benchmark::Counter(static_cast<double>(samples.size()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples.size()));
}

void BM_KeyThroughPipeline(benchmark::State &state) {
    Pipeline pipeline(static_cast<int>(state.range(0)));
    auto *ic = pipeline.ic.get();
    timeKeys(state, [ic](const Key &key, bool release) {
        KeyEvent event(ic, key, release);
        benchmark::DoNotOptimize(ic->keyEvent(event));
    });
    // Without this the trace of commits grows for the whole run.
    if (pipeline.ic->trace().empty()) {
        state.SkipWithError("no commit reached the client");
    }
}
BENCHMARK(BM_KeyThroughPipeline)->Arg(1)->Arg(10'000);

void BM_KeyToEngineDirectly(benchmark::State &state) {
    Pipeline pipeline(1);
    auto *ic = pipeline.ic.get();
    auto *engine = pipeline.instance->inputMethodEngine("test-im");
    const auto *entry = pipeline.instance->inputMethodManager().entry("test-im");
    timeKeys(state, [ic, engine, entry](const Key &key, bool release) {
        KeyEvent event(ic, key, release);
        engine->keyEvent(*entry, event);
        benchmark::DoNotOptimize(event.isAccepted());
    });
}
BENCHMARK(BM_KeyToEngineDirectly);

} // namespace
} // namespace kemro
