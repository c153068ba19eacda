// Icon lookups in the installed Adwaita theme, with and without its caches, beside GTK 3's own
// icon theme on the same files; and what the first answer of a fresh theme costs on each side,
// loading the theme included.
#include <kemro/core/icontheme.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/standardpath.h>

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kemro::test::ScopedEnvironment;

constexpr const char *systemIcons = "/usr/share/icons";
constexpr int lookupsPerRun = 10000;
constexpr int iconSize = 24;
const std::vector<std::string> extensions{".png", ".svg"};

/// Data directories whose "icons" hold Adwaita and hicolor as trees of links to the installed
/// subdirectories, without their caches.
const std::string &uncachedDataDirectory() {
    static const kemro::test::TempDir dir;
    static const bool made = [] {
        for (const auto *theme : {"Adwaita", "hicolor"}) {
            const fs::path source = fs::path(systemIcons) / theme;
            const fs::path target = fs::path(dir.path()) / "icons" / theme;
            fs::create_directories(target);
            for (const auto &entry : fs::directory_iterator(source)) {
                if (entry.path().filename() != "icon-theme.cache") {
                    fs::create_symlink(entry.path(), target / entry.path().filename());
                }
            }
        }
        return true;
    }();
    static_cast<void>(made);
    return dir.path();
}

/// 10,000 names in a fixed random order: the names of Adwaita's icons, repeated, or names that
/// no theme has.
const std::vector<std::string> &iconNames(bool existing) {
    static const auto names = [] {
        std::set<std::string> found;
        for (const auto &entry :
             fs::recursive_directory_iterator(fs::path(systemIcons) / "Adwaita")) {
            const auto stem = entry.path().stem().string();
            const auto extension = entry.path().extension();
            if ((extension == ".png" || extension == ".svg") &&
                stem.find('.') == std::string::npos) {
                found.insert(stem);
            }
        }
        std::vector<std::string> hits;
        std::vector<std::string> misses;
        for (int i = 0; i < lookupsPerRun; ++i) {
            hits.push_back(*std::next(found.begin(), i % std::ssize(found)));
            misses.push_back("kemromissing" + std::to_string(i));
        }
        std::ranges::shuffle(hits, std::mt19937());
        return std::array{misses, hits};
    }();
    return names[existing];
}

struct LoadedTheme {
    LoadedTheme() : paths(true), theme("Adwaita", paths) {}

    const kemro::StandardPath paths;
    const kemro::IconTheme theme;
};

/// Adwaita, with hicolor, in an empty home.
std::unique_ptr<LoadedTheme> loadTheme(bool cached) {
    static const kemro::test::TempDir home;
    const auto isolated = kemro::test::isolatePaths(home.path(), home.path());
    const ScopedEnvironment data{
        {"XDG_DATA_DIRS", cached ? std::string("/usr/share") : uncachedDataDirectory()}};
    return std::make_unique<LoadedTheme>();
}

const kemro::IconTheme &kemroTheme(bool cached) {
    static const auto withCache = loadTheme(true);
    static const auto withoutCache = loadTheme(false);
    return (cached ? withCache : withoutCache)->theme;
}

/// A fresh GTK theme for Adwaita, which GTK loads on its first lookup.
GtkIconTheme *newGtkTheme(bool cached) {
    const auto iconDirectory =
        cached ? std::string(systemIcons) : uncachedDataDirectory() + "/icons";
    GtkIconTheme *theme = gtk_icon_theme_new();
    const gchar *path[] = {iconDirectory.c_str()};
    gtk_icon_theme_set_search_path(theme, path, 1);
    gtk_icon_theme_set_custom_theme(theme, "Adwaita");
    return theme;
}

GtkIconTheme *gtkTheme(bool cached) {
    static GtkIconTheme *withCache = newGtkTheme(true);
    static GtkIconTheme *withoutCache = newGtkTheme(false);
    return cached ? withCache : withoutCache;
}

bool gtkFinds(GtkIconTheme *theme, const std::string &name) {
    GtkIconInfo *info =
        gtk_icon_theme_lookup_icon(theme, name.c_str(), iconSize, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (info) {
        g_object_unref(info);
    }
    return info != nullptr;
}

/// Runs `lookUp` on each name, and fails unless it finds exactly the names that exist.
template <typename LookUp>
void measure(benchmark::State &state, LookUp lookUp) {
    const bool existing = state.range(0) != 0;
    const auto &names = iconNames(existing);
    while (state.KeepRunningBatch(lookupsPerRun)) {
        int found = 0;
        for (const auto &name : names) {
            found += lookUp(name) ? 1 : 0;
        }
        if (found != (existing ? lookupsPerRun : 0)) {
            state.SkipWithError("Wrong lookup result");
            return;
        }
    }
}

void kemroLookup(benchmark::State &state, bool cached) {
    const auto &theme = kemroTheme(cached);
    measure(state, [&theme](const std::string &name) {
        return !theme.findIcon(name, iconSize, 1, extensions).empty();
    });
}

void gtkLookup(benchmark::State &state, bool cached) {
    GtkIconTheme *theme = gtkTheme(cached);
    measure(state, [theme](const std::string &name) { return gtkFinds(theme, name); });
}

/// The name that the first lookup asks for: an icon of Adwaita, or one that no directory holds.
const std::string &firstName(benchmark::State &state) {
    static const std::string missing = "kemromissing";
    return state.range(0) != 0 ? iconNames(true).front() : missing;
}

/// From nothing to the first answer: a theme loaded afresh, then one lookup. The theme's
/// destruction is not timed. "bytes" is what the theme holds after its first answer.
void kemroFirstLookup(benchmark::State &state, bool cached) {
    const auto &name = firstName(state);
    static_cast<void>(uncachedDataDirectory());
    std::size_t bytes = 0;
    // Taken while the timer stands still, as it costs a walk over the heap.
    auto before = mallinfo2().uordblks;
    for (auto _ : state) {
        auto loaded = loadTheme(cached);
        const bool found = !loaded->theme.findIcon(name, iconSize, 1, extensions).empty();
        state.PauseTiming();
        bytes = mallinfo2().uordblks - before;
        loaded.reset();
        before = mallinfo2().uordblks;
        if (found != (state.range(0) != 0)) {
            state.SkipWithError("Wrong lookup result");
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

/// The same for GTK: a fresh theme on the same directories, loaded by its first lookup.
void gtkFirstLookup(benchmark::State &state, bool cached) {
    const auto &name = firstName(state);
    static_cast<void>(uncachedDataDirectory());
    for (auto _ : state) {
        GtkIconTheme *theme = newGtkTheme(cached);
        const bool found = gtkFinds(theme, name);
        state.PauseTiming();
        g_object_unref(theme);
        if (found != (state.range(0) != 0)) {
            state.SkipWithError("Wrong lookup result");
        }
        state.ResumeTiming();
    }
}

// Argument: 1 for names that exist, 0 for names that do not. Times are per lookup, and for a
// first lookup per theme loaded and asked once.
BENCHMARK_CAPTURE(kemroLookup, withCache, true)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gtkLookup, withCache, true)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(kemroLookup, withoutCache, false)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(gtkLookup, withoutCache, false)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(kemroFirstLookup, withCache, true)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gtkFirstLookup, withCache, true)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(kemroFirstLookup, withoutCache, false)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(gtkFirstLookup, withoutCache, false)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

} // namespace
