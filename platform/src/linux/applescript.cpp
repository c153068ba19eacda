// Scripts of the one form that the installer runs, which need no AppleScript interpreter.
#include <kemro/platform/applescript.h>

#include "applescriptsource.h"

namespace kemro::platform {
namespace {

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

std::optional<AppleScript> AppleScript::compile(std::string_view source) {
    if (!source.starts_with(shellScriptPrefix)) {
        return std::nullopt;
    }
    source.remove_prefix(shellScriptPrefix.size());
    auto command = takeLiteral(source);
    if (!command || (!source.empty() && source != privilegedSuffix)) {
        return std::nullopt;
    }
    return AppleScript(std::move(*command), !source.empty());
}

} // namespace kemro::platform
