// A disabled log statement, and UTF-8 validation of ASCII and mixed CJK text beside GLib's.

#include <kemro/utils/log.h>
#include <kemro/utils/utf8.h>

#include <benchmark/benchmark.h>
#include <glib.h>

namespace {

// Measures the disabled path only while the log's level leaves Debug out; nothing in this function
// sets that level.
void disabledLogStatement(benchmark::State &state) {
    for (auto _ : state) {
        KEMRO_LOG(Debug) << "iteration " << state.iterations();
    }
}
BENCHMARK(disabledLogStatement);

constexpr std::string_view ascii = "The quick brown fox jumps over the lazy dog. ";
constexpr std::string_view mixedCjk =
    "输入法框架 version 5 は日本語も入力できます。한국어 입력, OK? ";

template <typename Validate>
void measureValidation(benchmark::State &state, std::string_view sample, Validate validate) {
    std::string text;
    // Appends whole samples, so no multibyte character is cut and the text stays valid to its end.
    // The 45-byte ASCII sample gives 1457 copies, 65565 bytes.
    while (text.size() < 64 * 1024) {
        text += sample;
    }
    for (auto _ : state) {
        // Keeps the otherwise unused result alive, so the compiler cannot drop the call.
        benchmark::DoNotOptimize(validate(text.data(), text.size()));
    }
    state.SetBytesProcessed(state.iterations() * std::ssize(text));
}

void validateKemro(benchmark::State &state, std::string_view sample) {
    measureValidation(state, sample, kemro_utf8_strnlen_validated);
}

void validateGLib(benchmark::State &state, std::string_view sample) {
    // Adapts GLib's three parameters to the two that `measureValidation` passes; null declines the
    // end position.
    measureValidation(state, sample, [](const char *text, std::size_t size) {
        return g_utf8_validate_len(text, size, nullptr);
    });
}

// The first `ascii` names the case in the report, the second is the sample.
BENCHMARK_CAPTURE(validateKemro, ascii, ascii);
BENCHMARK_CAPTURE(validateGLib, ascii, ascii);
BENCHMARK_CAPTURE(validateKemro, mixedCjk, mixedCjk);
BENCHMARK_CAPTURE(validateGLib, mixedCjk, mixedCjk);

} // namespace
