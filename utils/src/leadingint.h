#pragma once

#include <optional>
#include <string_view>

namespace kemro {

/// The decimal number that `text` begins with, as `std::stoi` reads it (leading white space and a
/// sign are accepted, trailing text is ignored), but without allocating or throwing.
std::optional<int> parseLeadingInt(std::string_view text);

} // namespace kemro
