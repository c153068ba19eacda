// Emitting a signal to several handlers: ours, ours looked up by name, and libsigc++'s.

#include <kemro/utils/connectableobject.h>

#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <chrono>
#include <vector>

namespace {

using KemroSignal = kemro::Signal<void(int)>;
using SigcSignal = sigc::signal<void(int)>;

/// A signal that is looked up by name at every use, behind the interface of the other two.
class NamedSignal {
public:
    void connect(auto handler) { owner_.connect<Changed>(handler); }
    void operator()(int value) { owner_.emit<Changed>(value); }

private:
    KEMRO_DECLARE_SIGNAL(NamedSignal, Changed, void(int));

    kemro::ConnectableObject owner_;
    kemro::SignalAdaptor<Changed> changed_{&owner_};
};

template <typename Signal>
void emission(benchmark::State &state) {
    Signal signal;
    long sum = 0;
    for (int i = 0; i < state.range(); ++i) {
        signal.connect([&sum](int value) { sum += value; });
    }
    for (auto _ : state) {
        signal(1);
        benchmark::DoNotOptimize(sum);
    }
}

void handlerCounts(benchmark::internal::Benchmark *benchmark) {
    benchmark->Arg(0)->Arg(1)->Arg(10)->Arg(100);
}

BENCHMARK(emission<KemroSignal>)->Apply(handlerCounts);
BENCHMARK(emission<NamedSignal>)->Apply(handlerCounts);
BENCHMARK(emission<SigcSignal>)->Apply(handlerCounts);

template <typename Signal>
void connectAndDisconnect(benchmark::State &state) {
    Signal signal;
    for (auto _ : state) {
        signal.connect([](int) {}).disconnect();
    }
}

BENCHMARK(connectAndDisconnect<KemroSignal>);
BENCHMARK(connectAndDisconnect<SigcSignal>);

/// Disconnects `range` handlers one at a time, oldest first, as a signal's destruction does;
/// only the disconnection is timed. Linear when the time per item stays flat across the sizes.
template <typename Signal>
void disconnectEach(benchmark::State &state) {
    Signal signal;
    std::vector<decltype(signal.connect([](int) {}))> connections(state.range());
    for (auto _ : state) {
        for (auto &connection : connections) {
            connection = signal.connect([](int) {});
        }
        const auto start = std::chrono::steady_clock::now();
        for (auto &connection : connections) {
            connection.disconnect();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range());
    state.SetComplexityN(state.range());
}

void tableSizes(benchmark::internal::Benchmark *benchmark) {
    benchmark->RangeMultiplier(10)->Range(100, 100'000)->UseManualTime()->Complexity(benchmark::oN);
}

BENCHMARK(disconnectEach<KemroSignal>)->Apply(tableSizes);
BENCHMARK(disconnectEach<SigcSignal>)->Apply(tableSizes);

} // namespace
