// The input source registry file's format, and a bundle's description of its sources.
#pragma once

#include <kemro/platform/inputsources.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemro::platform {

/// A line that is not a source, such as another program's entry or a newer format's, kept as
/// it was read so that saving the registry loses nothing.
struct ForeignLine {
    std::size_t beforeSource; // the index of the source it precedes, or the number of sources
    std::string text;

    bool operator==(const ForeignLine &) const = default;
};

struct RegistryFile {
    std::vector<InputSource> sources;
    std::vector<ForeignLine> foreignLines; // in the order of the file

    bool operator==(const RegistryFile &) const = default;
};

/// One source a line: identifier, bundle identifier, enabled and selected flags ("0" or "1"),
/// separated by tabs. Any other line is kept verbatim in its place.
RegistryFile parseRegistry(std::string_view text);
/// Every line ends with a newline, the last one too.
std::string formatRegistry(const RegistryFile &file);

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
