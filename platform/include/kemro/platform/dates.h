// Parsing internet dates and times, and showing them in the locale's medium style.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kemro::platform {

/// Parses an internet date and time, "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset
/// "+HH:MM" / "-HH:MM". None for anything else, including impossible dates.
std::optional<std::time_t> parseIso8601(std::string_view text);

/// The local date and time in the medium style of the current locale, such as
/// "Mar 5, 2024, 14:03:09".
std::string formatMediumDateTime(std::time_t time);

} // namespace kemro::platform
