// fromIni and toIni, configuration trees from and to INI text for tests.
#pragma once

#include <kemro/config/iniparser.h>
#include <kemro/utils/misc.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kemro::test {

inline RawConfig fromIni(std::string_view text) {
    RawConfig config;
    if (!text.empty()) {
        const UniqueFilePtr stream(fmemopen(const_cast<char *>(text.data()), text.size(), "rb"));
        readFromIni(config, stream.get());
    }
    return config;
}

/// Empty when the writer reports a failure.
inline std::optional<std::string> toIni(const RawConfig &config) {
    char *text = nullptr;
    std::size_t size = 0;
    const bool written = writeAsIni(config, UniqueFilePtr(open_memstream(&text, &size)).get());
    const UniqueCPtr<char> owner(text);
    return written ? std::optional(std::string(text, size)) : std::nullopt;
}

} // namespace kemro::test
