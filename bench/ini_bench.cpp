// Reading and writing about 1 MB of INI text, ours beside inih.

#include <kemro/config/iniparser.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/tempdir.h>

#include <benchmark/benchmark.h>
#include <ini.h>

#include <map>

namespace {

using namespace kemro;

/// About 1 MB in groups of `keysPerGroup` keys, `depth` levels down. Every third value is quoted.
std::string makeIni(int keysPerGroup, int depth) {
    std::string text;
    // `key` runs on across groups, so key and group names are all distinct. The size is checked
    // between entries, so the text ends slightly above the limit.
    for (int key = 0; text.size() < 1'000'000; ++key) {
        if (key % keysPerGroup == 0) {
            text += '[';
            // With 20 keys per group and a depth of 3, key 40 opens "[g/g/40]"; a depth of 1 gives
            // just the number.
            for (int level = 1; level < depth; ++level) {
                text += "g/";
            }
            text += std::to_string(key) + "]\n";
        }
        text += "SomeKey" + std::to_string(key);
        // Keys 0, 3, 6 and so on get a value with escaped inner quotes, so that unescaping is
        // measured too.
        text += key % 3 == 0 ? "=\"a \\\"quoted\\\" value\"\n" : "=Control+Shift+space\n";
    }
    return text;
}

void measureReading(benchmark::State &state, auto read) {
    const test::TempDir dir;
    const auto text = makeIni(state.range(0), state.range(1));
    const auto path = dir.write("large.ini", text);
    for (auto _ : state) {
        // Reopened each time, since reading leaves the file at its end. The temporary pointer
        // closes it only after `read` has returned, so opening and closing are timed as well.
        read(UniqueFilePtr(std::fopen(path.c_str(), "rb")).get());
    }
    state.SetBytesProcessed(state.iterations() * std::ssize(text));
}

void readKemro(benchmark::State &state) {
    measureReading(state, [](std::FILE *file) {
        // A fresh tree per iteration, so that no run finds the entries of the one before; building
        // and destroying it are timed.
        RawConfig config;
        readFromIni(config, file);
    });
}

/// inih only tokenises: this is its speed when nothing is kept.
void readInihDiscarding(benchmark::State &state) {
    measureReading(state, [](std::FILE *file) {
        // inih takes a nonzero result as success; 0 would count as an error on that line.
        const auto discard = [](void *, const char *, const char *, const char *) { return 1; };
        ini_parse_file(file, discard, nullptr);
    });
}

/// The comparable work: the entries can be looked up afterwards.
void readInihIntoMaps(benchmark::State &state) {
    using Groups = std::map<std::string, std::map<std::string, std::string>>;
    measureReading(state, [](std::FILE *file) {
        // The map comes in through inih's user pointer, as a C callback cannot capture. Assigning
        // to the strings copies the text, which inih reuses after the call.
        const auto store = [](void *groups, const char *group, const char *key, const char *value) {
            (*static_cast<Groups *>(groups))[group][key] = value;
            return 1;
        };
        Groups groups;
        ini_parse_file(file, store, &groups);
    });
}

void writeKemro(benchmark::State &state) {
    const auto text = makeIni(state.range(0), state.range(1));
    const auto config = test::fromIni(text);
    // Writing to the null device leaves out the cost of a disk.
    const UniqueFilePtr sink(std::fopen("/dev/null", "wb"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeAsIni(config, sink.get()));
    }
    // Counts the bytes of the source text, not of what was written.
    state.SetBytesProcessed(state.iterations() * std::ssize(text));
}

void wideAndDeep(benchmark::internal::Benchmark *benchmark) {
    // The first case reaches 1 MB long before a second group is due, so it is one flat group; the
    // second opens a group every 20 keys, 20 levels down.
    benchmark->ArgNames({"keysPerGroup", "depth"})->Args({1'000'000, 1})->Args({20, 20});
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(readKemro)->Apply(wideAndDeep);
BENCHMARK(readInihDiscarding)->Apply(wideAndDeep);
BENCHMARK(readInihIntoMaps)->Apply(wideAndDeep);
BENCHMARK(writeKemro)->Apply(wideAndDeep);

} // namespace
