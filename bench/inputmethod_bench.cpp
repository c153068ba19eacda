// Loading and saving the group profile at a size beyond what users keep: 50 groups of 20 items.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/log.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace kemro;

constexpr int groupCount = 50;
constexpr int itemCount = 20;

class Engine : public InputMethodEngine {
public:
    std::vector<InputMethodEntry> listInputMethods() override {
        std::vector<InputMethodEntry> entries;
        for (int i = 0; i < itemCount; ++i) {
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

std::string largeProfile() {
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

/// An isolated home with the profile, and one engine addon that lists every input method.
class Setup {
public:
    Setup() {
        Log::setLogRule("default=2");
        home_.write(".config/kemro5/profile", largeProfile());
        home_.write("addon/engine.conf", "[Addon]\nType=StaticLibrary\nLibrary=engine\n");
        addons_.registerDefaultLoader(&table_);
        addons_.load({}, {});
    }

    AddonManager &addons() { return addons_; }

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
    for (auto _ : state) {
        InputMethodManager manager(&setup().addons());
        manager.load();
        benchmark::DoNotOptimize(manager.groupCount());
    }
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMillisecond);

void BM_SaveProfile(benchmark::State &state) {
    InputMethodManager manager(&setup().addons());
    manager.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.save());
    }
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMillisecond);

} // namespace
