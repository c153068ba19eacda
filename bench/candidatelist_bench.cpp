// Filling a candidate list, paging through it and moving its cursor across every candidate.

#include <kemro/core/commoncandidatelist.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

class Word : public kemro::CandidateWord {
public:
    using CandidateWord::CandidateWord;
    void select(kemro::InputContext * /*inputContext*/) const override {}
};

/// With `realEvery` above 1, only every such candidate is not a placeholder.
void fill(kemro::CommonCandidateList &list, int count, int realEvery = 1) {
    for (int i = 0; i < count; ++i) {
        auto word = std::make_unique<Word>(kemro::Text(std::to_string(i)));
        word->setPlaceHolder(i % realEvery != 0);
        list.insert(list.totalSize(), std::move(word));
    }
}

void buildList(benchmark::State &state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        kemro::CommonCandidateList list;
        fill(list, count);
        benchmark::DoNotOptimize(list.totalSize());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(buildList)->Arg(100)->Arg(10'000);

// One item is one page step; with the cursor on the page, so that the paging policy runs too.
void pageForwardAndBack(benchmark::State &state) {
    kemro::CommonCandidateList list;
    fill(list, static_cast<int>(state.range(0)));
    list.setCursorPositionAfterPaging(kemro::CursorPositionAfterPaging::KeepIndexInPage);
    list.setGlobalCursorIndex(2);
    std::int64_t steps = 0;
    for (auto _ : state) {
        while (list.hasNext()) {
            list.next();
            ++steps;
        }
        while (list.hasPrev()) {
            list.prev();
            ++steps;
        }
        benchmark::DoNotOptimize(list.globalCursorIndex());
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(pageForwardAndBack)->Arg(100)->Arg(10'000);

// One item is one cursor move; the walk crosses every candidate and every page.
void moveCursorAcrossAll(benchmark::State &state) {
    kemro::CommonCandidateList list;
    const auto count = static_cast<int>(state.range(0));
    fill(list, count);
    list.setGlobalCursorIndex(0);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            list.nextCandidate();
        }
        benchmark::DoNotOptimize(list.globalCursorIndex());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(moveCursorAcrossAll)->Arg(100)->Arg(10'000);

// Nine of every ten candidates are placeholders, so each move passes over nine of them.
void moveCursorOverPlaceholders(benchmark::State &state) {
    kemro::CommonCandidateList list;
    const auto count = static_cast<int>(state.range(0));
    fill(list, count, 10);
    list.setGlobalCursorIndex(0);
    for (auto _ : state) {
        for (int i = 0; i < count / 10; ++i) {
            list.nextCandidate();
        }
        benchmark::DoNotOptimize(list.globalCursorIndex());
    }
    state.SetItemsProcessed(state.iterations() * (count / 10));
}
BENCHMARK(moveCursorOverPlaceholders)->Arg(100)->Arg(10'000);

} // namespace
