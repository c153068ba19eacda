#pragma once

#include <kemro/platform/inputsources.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemro::platform {

/// One source a line: identifier, bundle identifier, enabled and selected flags ("0" or "1"),
/// separated by tabs. Lines that do not have that form are skipped.
std::vector<InputSource> parseRegistry(std::string_view text);
std::string formatRegistry(const std::vector<InputSource> &sources);

struct BundleManifest {
    std::string bundleId;
    std::vector<std::string> modes;
};

/// The "Key=Value" lines of a bundle's description. None without a usable bundle identifier;
/// identifiers holding control characters are refused, since they could not be stored.
std::optional<BundleManifest> parseManifest(std::string_view text);

/// The sources that registering the bundle adds: its own, then one per mode.
std::vector<InputSource> sourcesOf(const BundleManifest &manifest);

} // namespace kemro::platform
