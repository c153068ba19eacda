// Message lookups in catalogues of several sizes, ours beside glibc's dgettext.

#include <kemro/testing/environment.h>
#include <kemro/testing/localedir.h>
#include <kemro/utils/libintl.h>

#include <benchmark/benchmark.h>
#include <libintl.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <map>
#include <random>
#include <shared_mutex>

namespace {

using namespace kemro::test;

std::string message(const char *kind, long number) {
    return "Entry " + std::to_string(number) + " of the menu is " + kind;
}

/// The domain of a catalogue with `size` messages, which both readers have bound.
const std::string &domainOfSize(long size) {
    static const LocaleDir dir;
    static const ScopedEnvironment language{{"LANGUAGE", "de"}};
    static const bool systemTranslates = dir.enableSystemTranslations();
    static std::map<long, std::string> domains;
    if (!systemTranslates) {
        throw std::runtime_error("The C library has no locale to translate in");
    }

    const auto [entry, isNew] = domains.try_emplace(size, "bench" + std::to_string(size));
    const auto &domain = entry->second;
    if (isNew) {
        std::string entries;
        for (long i = 0; i < size; ++i) {
            entries += poEntry(message("known", i), message("translated", i));
        }
        dir.add("de", domain, entries);
        libintllite::bindtextdomain(domain.c_str(), dir.path().c_str());
        ::bindtextdomain(domain.c_str(), dir.path().c_str());
    }
    return domain;
}

template <auto lookUp>
void lookup(benchmark::State &state) {
    const auto size = state.range(0);
    const bool hit = state.range(1) != 0;
    const char *domain = domainOfSize(size).c_str();
    std::vector<std::string> messages;
    for (long i = 0; i < size; ++i) {
        messages.push_back(message(hit ? "known" : "missing", i));
    }
    std::ranges::shuffle(messages, std::mt19937());

    while (state.KeepRunningBatch(size)) {
        for (const auto &text : messages) {
            if ((lookUp(domain, text.c_str()) != text.c_str()) != hit) {
                state.SkipWithError("Wrong lookup result");
                return;
            }
        }
    }
}

void sizesAndOutcomes(benchmark::internal::Benchmark *benchmark) {
    benchmark->ArgNames({"messages", "hit"})->ArgsProduct({{1'000, 10'000, 100'000}, {1, 0}});
}

/// What glibc's dgettext does on each call besides the lookup, and ours does not: it keeps errno,
/// takes its lock, asks for the locale of LC_MESSAGES and reads LANGUAGE, because either may have
/// changed since the last call.
const char *glibcCallWork(const char *, const char *text) {
    static std::shared_mutex lock;
    const int savedErrno = errno;
    const std::shared_lock hold(lock);
    benchmark::DoNotOptimize(std::setlocale(LC_MESSAGES, nullptr));
    benchmark::DoNotOptimize(std::getenv("LANGUAGE"));
    errno = savedErrno;
    return text;
}

/// Ours, paying that work too: the fair counterpart of glibc.
const char *kemroWithGlibcCallWork(const char *domain, const char *text) {
    glibcCallWork(domain, text);
    return libintllite::dgettext(domain, text);
}

/// The call work alone, to show how much of the difference it makes.
void glibcCallWorkAlone(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(glibcCallWork(nullptr, "text"));
    }
}

BENCHMARK(lookup<libintllite::dgettext>)->Name("lookupKemro")->Apply(sizesAndOutcomes);
BENCHMARK(lookup<::dgettext>)->Name("lookupGlibc")->Apply(sizesAndOutcomes);
BENCHMARK(lookup<kemroWithGlibcCallWork>)->Name("lookupKemroFair")->Apply(sizesAndOutcomes);
BENCHMARK(glibcCallWorkAlone);

} // namespace
