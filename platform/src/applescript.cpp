#include <kemro/platform/applescript.h>

#include "environment.h"

#include <unistd.h>

namespace kemro::platform {
namespace {

constexpr std::string_view prefix = "do shell script \"";
constexpr std::string_view privilegedSuffix = " with administrator privileges";

/// Decodes the literal up to its closing quote; the rest of the source is left in `source`.
std::optional<std::string> takeLiteral(std::string_view &source) {
    std::string literal;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '"') {
            source.remove_prefix(i + 1);
            return literal;
        }
        if (c == '\\') {
            if (++i == source.size() || (source[i] != '\\' && source[i] != '"')) {
                return std::nullopt;
            }
        }
        literal += source[i];
    }
    return std::nullopt;
}

} // namespace

Elevation defaultElevation() {
    if (environment("CI") || geteuid() == 0) {
        return {};
    }
    return {{"pkexec"}};
}

std::optional<AppleScript> AppleScript::compile(std::string_view source) {
    if (!source.starts_with(prefix)) {
        return std::nullopt;
    }
    source.remove_prefix(prefix.size());
    auto command = takeLiteral(source);
    if (!command || (!source.empty() && source != privilegedSuffix)) {
        return std::nullopt;
    }
    return AppleScript(std::move(*command), !source.empty());
}

std::string administratorShellScript(std::string_view command) {
    std::string source(prefix);
    for (const char c : command) {
        if (c == '\\' || c == '"') {
            source += '\\';
        }
        source += c;
    }
    source += '"';
    source += privilegedSuffix;
    return source;
}

} // namespace kemro::platform
