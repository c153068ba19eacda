// Loading, saving and describing a configuration of the size of the framework's global one, and
// reading a large group profile with the memory that reading it takes at its peak.

#include "peakresidentsize.h"

#include <kemro/config/iniparser.h>
#include <kemro/testing/sampleconfig.h>
#include <kemro/testing/tempdir.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>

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

/// A group profile of `groupCount` groups of `itemCount` items each.
std::string profileText(int groupCount, int itemCount) {
    std::string text;
    for (int g = 0; g < groupCount; ++g) {
        const auto group = "Groups/" + std::to_string(g);
        text += "[" + group + "]\nName=group" + std::to_string(g) + "\nDefault Layout=us\n";
        for (int i = 0; i < itemCount; ++i) {
            text += "[" + group + "/Items/" + std::to_string(i) + "]\nName=im" + std::to_string(i) +
                    "\nLayout=de\n";
        }
    }
    return text;
}

/// Reads the profile into a tree; `peak_per_file_byte` is what the process grew to at the peak
/// of the reading, against the file's size.
void readLargeProfile(benchmark::State &state) {
    const test::TempDir dir;
    const auto path = dir.write("profile", profileText(state.range(0), state.range(1)));
    const auto size = static_cast<double>(std::ifstream(path, std::ios::ate).tellg());
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::PeakResidentSize resident;
        if (!resident.start()) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
        state.ResumeTiming();
        {
            RawConfig tree;
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            readFromIni(tree, fd);
            close(fd);
            peak = resident.growth();
        }
    }
    bench::PeakResidentSize::count(state, peak, size);
}

BENCHMARK(readLargeProfile)
    ->ArgNames({"groups", "items"})
    ->Args({10, 27'000})
    ->Args({57'000, 4})
    ->Unit(benchmark::kMillisecond);

} // namespace
