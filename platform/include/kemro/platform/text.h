// Telling well-formed UTF-8 bytes, and making any bytes well-formed to show them.
#pragma once

#include <string>
#include <string_view>

namespace kemro::platform {

/// Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or values past
/// U+10FFFF.
bool isValidUtf8(std::string_view bytes);

/// The bytes with each byte that starts no well-formed sequence replaced by U+FFFD, as text
/// that came from outside is shown.
std::string toValidUtf8(std::string_view bytes);

} // namespace kemro::platform
