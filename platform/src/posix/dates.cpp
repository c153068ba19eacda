// Parses internet dates and times, and formats them in the locale's medium style.

#include <kemro/platform/dates.h>

#include <array>

namespace kemro::platform {
namespace {

/// Reads exactly `digits` decimal digits at `position`.
std::optional<int> number(std::string_view text, std::size_t position, std::size_t digits) {
    // Checked before any character is read, so a short text gives nothing.
    if (position + digits > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = position; i < position + digits; ++i) {
        // Signs and spaces are refused too, so "+7" is not a two-digit number.
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

/// The offset east of UTC in seconds of "Z" or "±HH:MM", which must end the text.
std::optional<long> zoneOffset(std::string_view zone) {
    if (zone == "Z") {
        return 0;
    }
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
        return std::nullopt;
    }
    // Position 0 is the sign and 3 the colon, so the digits are at 1 and 4.
    const auto hours = number(zone, 1, 2);
    const auto minutes = number(zone, 4, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    // "+05:30" gives (5 * 60 + 30) * 60 = 19800, and "-05:30" the negative of it.
    const long offset = (*hours * 60L + *minutes) * 60L;
    return zone[0] == '-' ? -offset : offset;
}

} // namespace

std::optional<std::time_t> parseIso8601(std::string_view text) {
    constexpr std::string_view separators = "--T::";
    constexpr std::array<std::size_t, 5> separatorAt{4, 7, 10, 13, 16};
    // The shortest form, "2024-01-02T03:04:05Z", has 20 characters. This check keeps the fixed
    // positions and the `substr` below in range.
    if (text.size() < 20) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < separatorAt.size(); ++i) {
        if (text[separatorAt[i]] != separators[i]) {
            return std::nullopt;
        }
    }
    const auto year = number(text, 0, 4);
    const auto month = number(text, 5, 2);
    const auto day = number(text, 8, 2);
    const auto hour = number(text, 11, 2);
    const auto minute = number(text, 14, 2);
    const auto second = number(text, 17, 2);
    // The zone must begin right after the seconds, so fractions of a second are refused.
    const auto offset = zoneOffset(text.substr(19));
    // The order matters: the values are dereferenced only once all are present, and `daysInMonth`
    // is reached only with a valid month.
    if (!year || !month || !day || !hour || !minute || !second || !offset || *month < 1 ||
        *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    // `timegm` takes the fields as UTC, whatever the local zone. An offset east is then
    // subtracted: 12:00:00+02:00 is 10:00:00 UTC.
    return timegm(&fields) - *offset;
}

std::string formatMediumDateTime(std::time_t time) {
    std::tm local{};
    // Fails when the year does not fit the fields; the result is then empty.
    if (!localtime_r(&time, &local)) {
        return {};
    }
    std::array<char, 64> month{};
    std::array<char, 64> clock{};
    // The month's name and the clock follow the locale, but their order is fixed, as in "Jan 2,
    // 2024, 03:04:05" in the C locale.
    std::strftime(month.data(), month.size(), "%b", &local);
    std::strftime(clock.data(), clock.size(), "%X", &local);
    return std::string(month.data()) + " " + std::to_string(local.tm_mday) + ", " +
           std::to_string(local.tm_year + 1900) + ", " + clock.data();
}

} // namespace kemro::platform
