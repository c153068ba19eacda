// SemanticVersion, a version with pre-release and build parts, and its comparison.
#pragma once

#include <kemro/utils/export.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kemro {

class LogMessageBuilder;

/// One identifier of a version's pre-release part: a number or a text.
class KEMRO_EXPORT PreReleaseId {
public:
    explicit PreReleaseId(std::uint32_t number) noexcept : value_(number) {}
    explicit PreReleaseId(std::string text) noexcept : value_(std::move(text)) {}

    bool isNumeric() const noexcept { return std::holds_alternative<std::uint32_t>(value_); }
    /// 0 for a text.
    std::uint32_t numericId() const noexcept;
    /// Empty for a number.
    const std::string &id() const noexcept;
    std::string toString() const;

    /// Negative, zero or positive. Every number comes before every text.
    int compare(const PreReleaseId &other) const noexcept;

private:
    std::variant<std::uint32_t, std::string> value_; // In the order in which they compare.
};

/// A version in the form of Semantic Versioning 2.0.0; 0.1.0 by default.
class KEMRO_EXPORT SemanticVersion {
public:
    /// Empty unless the whole text is a version whose numbers fit in 32 bits.
    static std::optional<SemanticVersion> parse(std::string_view text);
    std::string toString() const;

    std::uint32_t major() const noexcept { return major_; }
    std::uint32_t minor() const noexcept { return minor_; }
    std::uint32_t patch() const noexcept { return patch_; }
    const std::vector<PreReleaseId> &preReleaseIds() const noexcept { return preReleaseIds_; }
    const std::vector<std::string> &buildIds() const noexcept { return buildIds_; }
    bool isPreRelease() const noexcept { return !preReleaseIds_.empty(); }

    void setMajor(std::uint32_t major) noexcept { major_ = major; }
    void setMinor(std::uint32_t minor) noexcept { minor_ = minor; }
    void setPatch(std::uint32_t patch) noexcept { patch_ = patch; }
    void setPreReleaseIds(std::vector<PreReleaseId> ids) noexcept {
        preReleaseIds_ = std::move(ids);
    }
    void setBuildIds(std::vector<std::string> ids) noexcept { buildIds_ = std::move(ids); }

    /// Negative, zero or positive. Neither this nor the operators look at the build identifiers.
    int compare(const SemanticVersion &other) const noexcept;

    bool operator==(const SemanticVersion &other) const noexcept { return compare(other) == 0; }
    std::weak_ordering operator<=>(const SemanticVersion &other) const noexcept {
        return compare(other) <=> 0;
    }

private:
    std::uint32_t major_ = 0;
    std::uint32_t minor_ = 1;
    std::uint32_t patch_ = 0;
    std::vector<PreReleaseId> preReleaseIds_;
    std::vector<std::string> buildIds_;
};

KEMRO_EXPORT LogMessageBuilder &operator<<(LogMessageBuilder &log, const SemanticVersion &version);

} // namespace kemro
