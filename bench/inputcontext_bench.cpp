// Registering contexts, and the cost of a key and of a focus change as contexts accumulate. The
// allocations and their bytes are counted with the counting allocator.

#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>

#include <kemro/testing/allocations.h>
#include <kemro/testing/testfrontend.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kemro {
namespace {

using test::TestFrontend;

// Contexts alternate between two program names: i = 0 is a "terminal", i = 1 an "editor". Each is
// built on the manager's reference, so callers declare the manager before the vector, and the
// contexts are destroyed first.
std::vector<std::unique_ptr<TestFrontend>> makeContexts(InputContextManager &manager,
                                                        std::int64_t count) {
    std::vector<std::unique_ptr<TestFrontend>> contexts;
    contexts.reserve(count);
    for (std::int64_t i = 0; i < count; ++i) {
        contexts.push_back(std::make_unique<TestFrontend>(manager, i % 2 ? "editor" : "terminal"));
    }
    return contexts;
}

void RegisterAndDestroyContexts(benchmark::State &state) {
    InputContextManager manager;
    // Read once the manager exists, so that its own construction stays out of the counts.
    const auto before = test::allocationsSoFar();
    for (auto _ : state) {
        auto contexts = makeContexts(manager, state.range(0));
        // Destroying the contexts is part of the round, and the next round starts with none left
        // from this one. The vector's reserved buffer is counted too: one allocation a round, or
        // 0.01 per context at 100.
        contexts.clear();
    }
    const auto made = static_cast<double>(state.iterations() * state.range(0));
    const auto after = test::allocationsSoFar();
    state.counters["allocs_per_context"] = static_cast<double>(after.count - before.count) / made;
    state.counters["bytes_per_context"] = static_cast<double>(after.bytes - before.bytes) / made;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RegisterAndDestroyContexts)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Unit(benchmark::kMillisecond);

void KeyEventOnTheFocusedContext(benchmark::State &state) {
    InputContextManager manager;
    auto contexts = makeContexts(manager, state.range(0));
    TestFrontend &focused = *contexts.back();
    focused.focusIn();
    // Built once and sent again each time, so the loop times the handling of a key and not the
    // making of an event.
    KeyEvent key(&focused, Key("a"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(focused.keyEvent(key));
    }
}
BENCHMARK(KeyEventOnTheFocusedContext)->Arg(1)->Arg(10'000);

void FocusMovesBetweenTwoContexts(benchmark::State &state) {
    InputContextManager manager;
    // Declared between the manager and the contexts, so that the group outlives the contexts that
    // point to it.
    FocusGroup group("display", manager);
    auto contexts = makeContexts(manager, state.range(0));
    for (auto &context : contexts) {
        context->setFocusGroup(&group);
    }
    // The two must be different contexts for the focus to move, so the count has to be at least 2.
    TestFrontend &first = *contexts.front();
    TestFrontend &second = *contexts.back();
    for (auto _ : state) {
        first.focusIn();
        second.focusIn();
    }
    // Two focus changes each time round.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(FocusMovesBetweenTwoContexts)->Arg(2)->Arg(10'000);

} // namespace
} // namespace kemro
