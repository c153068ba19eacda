// Loading, saving and describing a configuration of the size of the framework's global one.

#include <kemro/testing/sampleconfig.h>

#include <benchmark/benchmark.h>

#include <deque>

namespace {

using namespace kemro;

/// The size and mix of the framework's global configuration: 30 options, 10 of them key lists.
class TypicalConfig : public Configuration {
public:
    TypicalConfig() {
        const auto keys = Key::keyListFromString("Control+space Super+Shift+Zenkaku_Hankaku");
        for (int i = 0; i < 10; ++i) {
            const auto number = std::to_string(i);
            keyLists_.emplace_back(this, "TriggerKeys" + number, "Keys that trigger it", keys);
            switches_.emplace_back(this, "ActiveByDefault" + number, "Whether it is active", true);
            numbers_.emplace_back(this, "PageSize" + number, "Candidates on one page", 5,
                                  IntConstrain(1, 10));
        }
    }

    const char *typeName() const override { return "TypicalConfig"; }

private:
    std::deque<test::KeyListOption> keyLists_;
    std::deque<Option<bool>> switches_;
    std::deque<Option<int, IntConstrain>> numbers_;
};

void load(benchmark::State &state) {
    TypicalConfig config;
    RawConfig tree;
    config.save(tree);
    for (auto _ : state) {
        config.load(tree);
    }
}

void writeFreshTree(benchmark::State &state, void (Configuration::*write)(RawConfig &) const) {
    const TypicalConfig config;
    for (auto _ : state) {
        RawConfig tree;
        (config.*write)(tree);
    }
}

void save(benchmark::State &state) { writeFreshTree(state, &Configuration::save); }

void describe(benchmark::State &state) { writeFreshTree(state, &Configuration::dumpDescription); }

BENCHMARK(load);
BENCHMARK(save);
BENCHMARK(describe);

} // namespace
