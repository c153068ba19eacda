// Parses, prints and compares semantic versions.

#include <kemro/utils/semver.h>

#include <kemro/internal/ascii.h>

#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace kemro {
namespace {

using ascii::take;
using ascii::takeWhile;

int signOf(std::strong_ordering order) { return order < 0 ? -1 : order > 0; }

// Each of these takes its part off the front of `text` and tells whether it was well-formed.

bool takeNumber(std::string_view &text, std::uint32_t &number) {
    const auto digits = takeWhile(text, ascii::isDigit);
    const bool hasLeadingZero = digits.size() > 1 && digits.front() == '0';
    return !hasLeadingZero &&
           std::from_chars(digits.data(), digits.data() + digits.size(), number).ec == std::errc();
}

bool takeIdentifiers(std::string_view &text, std::vector<std::string> &ids) {
    do {
        const auto id =
            takeWhile(text, [](char c) { return ascii::isAlphanumeric(c) || c == '-'; });
        if (id.empty()) {
            return false;
        }
        ids.emplace_back(id);
    } while (take(text, '.'));
    return true;
}

bool takePreRelease(std::string_view &text, std::vector<PreReleaseId> &ids) {
    std::vector<std::string> pieces;
    if (!takeIdentifiers(text, pieces)) {
        return false;
    }
    for (auto &piece : pieces) {
        std::string_view digits = piece;
        std::uint32_t number = 0;
        if (!std::ranges::all_of(piece, ascii::isDigit)) {
            ids.emplace_back(std::move(piece));
        } else if (takeNumber(digits, number)) {
            ids.emplace_back(number);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::uint32_t PreReleaseId::numericId() const noexcept {
    const auto *number = std::get_if<std::uint32_t>(&value_);
    return number ? *number : 0;
}

const std::string &PreReleaseId::id() const noexcept {
    static const std::string kEmptyString;
    const auto *text = std::get_if<std::string>(&value_);
    return text ? *text : kEmptyString;
}

std::string PreReleaseId::toString() const {
    return isNumeric() ? std::to_string(numericId()) : id();
}

int PreReleaseId::compare(const PreReleaseId &other) const noexcept {
    return signOf(value_ <=> other.value_);
}

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    SemanticVersion version;
    const bool wellFormed =
        takeNumber(text, version.major_) && take(text, '.') && takeNumber(text, version.minor_) &&
        take(text, '.') && takeNumber(text, version.patch_) &&
        (!take(text, '-') || takePreRelease(text, version.preReleaseIds_)) &&
        (!take(text, '+') || takeIdentifiers(text, version.buildIds_)) && text.empty();
    return wellFormed ? std::optional(std::move(version)) : std::nullopt;
}

std::string SemanticVersion::toString() const {
    auto text = fmt::format("{0}.{1}.{2}", major_, minor_, patch_);
    char separator = '-';
    for (const auto &id : preReleaseIds_) {
        text += std::exchange(separator, '.');
        text += id.toString();
    }
    if (!buildIds_.empty()) {
        text += '+';
        text += stringutils::join(buildIds_.begin(), buildIds_.end(), ".");
    }
    return text;
}

int SemanticVersion::compare(const SemanticVersion &other) const noexcept {
    // A release ranks above its pre-releases.
    const auto rank = [](const SemanticVersion &version) {
        return std::tuple(version.major_, version.minor_, version.patch_, !version.isPreRelease());
    };
    if (const auto order = rank(*this) <=> rank(other); order != 0) {
        return signOf(order);
    }
    return signOf(std::lexicographical_compare_three_way(
        preReleaseIds_.begin(), preReleaseIds_.end(), other.preReleaseIds_.begin(),
        other.preReleaseIds_.end(),
        [](const auto &a, const auto &b) { return a.compare(b) <=> 0; }));
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const SemanticVersion &version) {
    return log << "SemanticVersion(" << version.toString() << ")";
}

} // namespace kemro
