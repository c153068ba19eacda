// Reading the descriptions of a set of static addons and loading them, chained or fanned out.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/addonmanager.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/log.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kemro;

class NoopFactory : public AddonFactory {
public:
    AddonInstance *create(AddonManager * /*manager*/) override { return new AddonInstance; }
};

/// How the addons of a set depend on each other.
enum class Shape {
    Random, ///< Up to three required dependencies on addons made before, chosen at random.
    Chain,  ///< Each addon on the one made before: as deep as a graph gets.
};

/// Descriptions of `count` static addons, named so that the hash order says nothing of their
/// dependencies.
class AddonSet {
public:
    AddonSet(int count, Shape shape) {
        // One Info line per addon loaded and unloaded would be most of what is measured.
        Log::setLogRule("default=2");
        std::mt19937 random(20261229);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back("addon" + std::to_string(random()));
            std::string text = "[Addon]\nType=StaticLibrary\nLibrary=x\n[Addon/Dependencies]\n";
            const int dependencies =
                shape == Shape::Chain ? (i > 0 ? 1 : 0) : std::min<int>(i, random() % 4);
            for (int d = 0; d < dependencies; ++d) {
                const auto on = shape == Shape::Chain ? i - 1 : random() % i;
                text += std::to_string(d) + "=" + names[on] + "\n";
            }
            dir_.write("addon/" + names.back() + ".conf", text);
            table_[names.back()] = &factory_;
        }
    }

    /// Reads every description and loads every addon, then unloads them.
    std::size_t loadAll(const std::unordered_set<std::string> &disabled = {}) {
        AddonManager manager(dir_ / "addon");
        manager.registerDefaultLoader(&table_);
        manager.load({}, disabled);
        return manager.loadedAddonNames().size();
    }

    /// How many dependency checks one `loadAll` makes: one Debug line each.
    std::size_t countChecks() {
        std::ostringstream lines;
        auto &previous = Log::logStream();
        Log::setLogStream(lines);
        Log::setLogRule("default=5");
        loadAll();
        Log::setLogRule("default=2");
        Log::setLogStream(previous);
        const auto text = lines.str();
        return std::count(text.begin(), text.end(), '\n') - 2 * table_.size();
    }

private:
    test::TempDir dir_;
    NoopFactory factory_;
    StaticAddonTable table_;
};

void load(benchmark::State &state, Shape shape) {
    AddonSet addons(static_cast<int>(state.range(0)), shape);
    state.counters["checks"] = static_cast<double>(addons.countChecks());
    for (auto _ : state) {
        if (addons.loadAll() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("not every addon loaded");
        }
    }
    state.SetComplexityN(state.range(0));
}

/// The share of `load` that reading the descriptions takes: every addon disabled.
void readOnly(benchmark::State &state) {
    AddonSet addons(static_cast<int>(state.range(0)), Shape::Random);
    for (auto _ : state) {
        benchmark::DoNotOptimize(addons.loadAll({"all"}));
    }
    state.SetComplexityN(state.range(0));
}

/// From 50 to 500 addons, to show how the time grows.
void addonCounts(benchmark::internal::Benchmark *benchmark) {
    benchmark->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Complexity()->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(load, random, Shape::Random)->Apply(addonCounts);
BENCHMARK_CAPTURE(load, chain, Shape::Chain)->Apply(addonCounts);
BENCHMARK(readOnly)->Apply(addonCounts);

class Adder {
public:
    virtual ~Adder() = default;
    virtual int add(int a, int b) = 0;
};

class AdderAddon : public AddonInstance, public Adder {
public:
    int add(int a, int b) override { return a + b; }

private:
    AddonFunctionAdaptor<AdderAddon, int, int, int> addAdaptor_{"AdderAddon::add", this,
                                                                &AdderAddon::add};
};

/// Adds 1 through `call` on every iteration.
template <typename Call>
void sumWith(benchmark::State &state, Call call) {
    int sum = 0;
    for (auto _ : state) {
        sum = call(sum);
        benchmark::DoNotOptimize(sum);
    }
}

void namedCall(benchmark::State &state) {
    AdderAddon addon;
    AddonInstance *target = &addon;
    sumWith(state, [&](int sum) {
        return target->callWithSignature<int(int, int)>("AdderAddon::add", sum, 1);
    });
}
BENCHMARK(namedCall);

/// What a caller pays when it finds the function once and keeps the adaptor.
void foundOnceCall(benchmark::State &state) {
    AdderAddon addon;
    auto *adaptor = dynamic_cast<AddonFunctionSignatureAdaptor<int(int, int)> *>(
        addon.findCall("AdderAddon::add"));
    benchmark::DoNotOptimize(adaptor);
    sumWith(state, [&](int sum) { return adaptor->invoke(sum, 1); });
}
BENCHMARK(foundOnceCall);

void virtualCall(benchmark::State &state) {
    AdderAddon addon;
    Adder *target = &addon;
    benchmark::DoNotOptimize(target);
    sumWith(state, [&](int sum) { return target->add(sum, 1); });
}
BENCHMARK(virtualCall);

} // namespace
