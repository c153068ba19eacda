// Key names to symbols and back, ours beside libxkbcommon's.

#include "keytables.h"

#include <kemro/utils/key.h>

#include <benchmark/benchmark.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using namespace kemro;

// Everything an operation needs is made beforehand, so that no loop pays for preparing its input.
// `hotkeyText` is the printed form of `hotkey`: parsing starts from the one, printing from the
// other.
struct Sample {
    std::string name;
    KeySym sym;
    std::string hotkeyText;
    Key hotkey;
};

/// Every name that both libraries know, in random order.
const std::vector<Sample> &samples() {
    // Built at the first call and shared by all the benchmarks, which therefore see the same
    // samples in the same order.
    static const auto all = [] {
        std::vector<Sample> result;
        for (const auto view : keyNameList) {
            const std::string name(view);
            const auto sym = Key::keySymFromString(name);
            // A name for which the two libraries give different symbols is dropped, so both sides
            // of a comparison work on the same pairs.
            if (xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS) == sym) {
                const Key hotkey(sym, {KeyState::Ctrl, KeyState::Shift});
                result.push_back({name, sym, hotkey.toString(), hotkey});
            }
        }
        // The generator has its default seed, so the order is mixed but the same in each run.
        std::ranges::shuffle(result, std::mt19937());
        return result;
    }();
    return all;
}

void measure(benchmark::State &state, auto operation) {
    // Fetched before the loop, so that building the list is not timed.
    const auto &all = samples();
    // One pass counts as as many iterations as there are samples: with 2,000 samples it adds
    // 2,000, and the reported time is that of one operation. The batch size must match the calls
    // made inside.
    while (state.KeepRunningBatch(std::ssize(all))) {
        for (const auto &sample : all) {
            benchmark::DoNotOptimize(operation(sample));
        }
    }
}

void nameToSymKemro(benchmark::State &state) {
    measure(state, [](const Sample &s) { return Key::keySymFromString(s.name); });
}

void nameToSymXkb(benchmark::State &state) {
    measure(state, [](const Sample &s) {
        return xkb_keysym_from_name(s.name.c_str(), XKB_KEYSYM_NO_FLAGS);
    });
}

void symToNameKemro(benchmark::State &state) {
    measure(state, [](const Sample &s) { return Key::keySymToString(s.sym); });
}

void symToNameXkb(benchmark::State &state) {
    // One buffer serves all calls. Its size goes along with it, so a name of 64 characters or more
    // would be cut short and not overflow.
    char name[64];
    measure(state, [&](const Sample &s) { return xkb_keysym_get_name(s.sym, name, sizeof(name)); });
}

/// libxkbcommon copies the name into the caller's buffer through snprintf; ours, made to do the
/// same.
void symToNameKemroFormatted(benchmark::State &state) {
    char name[64];
    measure(state, [&](const Sample &s) {
        // The string from `keySymToString` lives until the whole expression ends, so its pointer
        // holds during the formatting.
        return std::snprintf(name, sizeof(name), "%s", Key::keySymToString(s.sym).c_str());
    });
}

/// The formatting alone, to show how much of the difference it makes.
void formatNameAlone(benchmark::State &state) {
    char name[64];
    measure(state, [&](const Sample &s) {
        return std::snprintf(name, sizeof(name), "%s", s.name.c_str());
    });
}

void symToUnicodeKemro(benchmark::State &state) {
    measure(state, [](const Sample &s) { return Key::keySymToUnicode(s.sym); });
}

void symToUnicodeXkb(benchmark::State &state) {
    // A symbol without a character gives 0 here and is timed like the others.
    measure(state, [](const Sample &s) { return xkb_keysym_to_utf32(s.sym); });
}

void parseHotkey(benchmark::State &state) {
    measure(state, [](const Sample &s) { return Key(s.hotkeyText); });
}

void printHotkey(benchmark::State &state) {
    measure(state, [](const Sample &s) { return s.hotkey.toString(); });
}

// Benchmarks run in the order of registration, which puts each of ours next to its counterpart in
// the report.
BENCHMARK(nameToSymKemro);
BENCHMARK(nameToSymXkb);
BENCHMARK(symToNameKemro);
BENCHMARK(symToNameXkb);
BENCHMARK(symToNameKemroFormatted);
BENCHMARK(formatNameAlone);
BENCHMARK(symToUnicodeKemro);
BENCHMARK(symToUnicodeXkb);
BENCHMARK(parseHotkey);
BENCHMARK(printHotkey);

} // namespace
