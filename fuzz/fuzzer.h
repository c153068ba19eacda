// FUZZ_CHECK and the libFuzzer entry point that every fuzz target shares.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/log.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Reports a property that does not hold as a crash, which is what the fuzzer looks for.
#define FUZZ_CHECK(condition) KEMRO_LOG_IF(Fatal, !(condition)) << "Check failed: " #condition " "

/// Defined by each target. `input` is not NUL-terminated, so reading past it is a finding.
void fuzz(std::string_view input);

extern "C" KEMRO_EXPORT int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz({reinterpret_cast<const char *>(data), size});
    return 0;
}
