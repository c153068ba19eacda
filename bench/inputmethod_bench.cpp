// Loading and saving the group profile: 50 groups of 20 items, beyond what users keep, and saves
// after a change against the profile's size, from 1,000 to 200,000 items in a few long groups and
// in many short ones, with every fourth item naming an input method that is missing, and the memory
// that loading a large profile takes at its peak.

#include "peakresidentsize.h"

#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/log.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kemro;

/// The engine lists "im0" up to this; a profile names no more per group.
int listedInputMethods = 0;

class Engine : public InputMethodEngine {
public:
    std::vector<InputMethodEntry> listInputMethods() override {
        std::vector<InputMethodEntry> entries;
        for (int i = 0; i < listedInputMethods; ++i) {
            entries.emplace_back("im" + std::to_string(i), "IM", "", "engine");
        }
        return entries;
    }
    void keyEvent(const InputMethodEntry & /*entry*/, KeyEvent & /*event*/) override {}
};

class Factory : public AddonFactory {
public:
    AddonInstance *create(AddonManager * /*manager*/) override { return new Engine; }
};

/// Groups of the given size, whose items are "im0", "im1", ..., each fourth one replaced by a
/// missing "gone" one when `withMissing` is set.
std::string profileText(int groupCount, int itemCount, bool withMissing) {
    std::string text;
    for (int g = 0; g < groupCount; ++g) {
        const auto group = "Groups/" + std::to_string(g);
        text += "[" + group + "]\nName=group" + std::to_string(g) + "\nDefault Layout=us\n";
        for (int i = 0; i < itemCount; ++i) {
            const bool missing = withMissing && i % 4 == 3;
            text += "[" + group + "/Items/" + std::to_string(i) +
                    "]\nName=" + (missing ? "gone" : "im") + std::to_string(i) + "\nLayout=de\n";
        }
    }
    return text;
}

/// An isolated home, whose profile each benchmark writes, and one engine addon. The standard
/// paths are read once per process, so every benchmark uses this one.
class Setup {
public:
    Setup() {
        Log::setLogRule("default=1");
        home_.write("addon/engine.conf", "[Addon]\nType=StaticLibrary\nLibrary=engine\n");
        addons_.registerDefaultLoader(&table_);
        addons_.load({}, {});
    }

    void writeProfile(int groupCount, int itemCount, bool withMissing) {
        listedInputMethods = itemCount;
        home_.write(".config/kemro5/profile", profileText(groupCount, itemCount, withMissing));
    }

    /// A manager loaded from a profile of the given groups.
    std::unique_ptr<InputMethodManager> load(int groupCount, int itemCount, bool withMissing) {
        writeProfile(groupCount, itemCount, withMissing);
        auto manager = std::make_unique<InputMethodManager>(&addons_);
        manager->load();
        return manager;
    }

    AddonManager &addons() { return addons_; }

    std::uintmax_t profileSize() const {
        return std::filesystem::file_size(home_ / ".config/kemro5/profile");
    }

private:
    test::TempDir home_;
    test::ScopedEnvironment paths_ = test::isolatePaths(home_.path(), home_.path());
    Factory factory_;
    StaticAddonTable table_{{"engine", &factory_}};
    AddonManager addons_{home_ / "addon"};
};

Setup &setup() {
    static Setup instance;
    return instance;
}

void BM_LoadProfile(benchmark::State &state) {
    setup().writeProfile(50, 20, false);
    for (auto _ : state) {
        InputMethodManager manager(&setup().addons());
        manager.load();
        benchmark::DoNotOptimize(manager.groupCount());
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond);

/// Loads a profile of about 12.5 MB, as a run starts; `peak_per_file_byte` is what the process
/// grew to at the peak of the loading, against the file's size.
void BM_LoadLargeProfile(benchmark::State &state) {
    setup().writeProfile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
    std::unique_ptr<InputMethodManager> manager;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.reset();
        bench::PeakResidentSize resident;
        if (!resident.start()) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
        state.ResumeTiming();
        manager = std::make_unique<InputMethodManager>(&setup().addons());
        manager->load();
        peak = resident.growth();
    }
    bench::PeakResidentSize::count(state, peak, static_cast<double>(setup().profileSize()));
}
BENCHMARK(BM_LoadLargeProfile)
    ->ArgNames({"groups", "items"})
    ->Args({10, 27'000})
    ->Args({57'000, 4})
    ->Unit(benchmark::kMillisecond);

/// A save that finds nothing changed and leaves the file alone.
void BM_SaveProfile(benchmark::State &state) {
    const auto manager = setup().load(50, 20, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->save());
    }
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

/// Saves after each switch of the current group, so that each one writes the profile with its
/// missing items in their places.
void saveChanged(benchmark::State &state, int groupCount) {
    const auto items = static_cast<int>(state.range(0));
    const auto manager = setup().load(groupCount, items / groupCount, true);
    for (auto _ : state) {
        manager->enumerateGroup(true);
        if (!manager->save()) {
            state.SkipWithError("the profile was not saved");
            break;
        }
    }
    state.SetComplexityN(items);
    state.counters["bytes"] = static_cast<double>(setup().profileSize());
}

/// Ten groups.
void BM_SaveChangedProfile(benchmark::State &state) { saveChanged(state, 10); }
BENCHMARK(BM_SaveChangedProfile)
    ->RangeMultiplier(2)
    ->Range(1000, 200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

/// Groups of four items.
void BM_SaveChangedProfileOfManyGroups(benchmark::State &state) {
    saveChanged(state, static_cast<int>(state.range(0)) / 4);
}
BENCHMARK(BM_SaveChangedProfileOfManyGroups)
    ->RangeMultiplier(2)
    ->Range(1000, 200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
