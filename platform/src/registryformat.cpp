/*
 * Converts the registry of input sources between text and InputSource records, and turns a
 * bundle's manifest into the sources it adds. Both parsers cut their input into views with split
 * and copy to strings only what they keep. A bad registry line is dropped alone, whereas a bad
 * identifier rejects the whole manifest. parseManifest checks identifiers in the joined form that
 * sourcesOf builds later, so they fit the tab-separated lines that formatRegistry writes without
 * checking.
 */
#include "registryformat.h"

#include <algorithm>

namespace kemro::platform {
namespace {

// Keeps empty parts: "a\t" gives "a" and "", and empty text gives one empty part. The parts point
// into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(end + 1);
    }
}

std::optional<bool> flag(std::string_view text) {
    if (text == "0" || text == "1") {
        return text == "1";
    }
    return std::nullopt;
}

// The cast lets UTF-8 bytes from 0x80 up pass; as negative chars they would count as below 0x20.
bool isStorable(std::string_view identifier) {
    return !identifier.empty() && std::none_of(identifier.begin(), identifier.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::vector<InputSource> parseRegistry(std::string_view text) {
    std::vector<InputSource> sources;
    for (const auto line : split(text, '\n')) {
        const auto fields = split(line, '\t');
        // The newline that ends the last line leaves an empty part after it, which has one field
        // and is skipped here.
        if (fields.size() != 4 || !isStorable(fields[0]) || !isStorable(fields[1])) {
            continue;
        }
        const auto enabled = flag(fields[2]);
        const auto selected = flag(fields[3]);
        if (enabled && selected) {
            sources.push_back(
                {std::string(fields[0]), std::string(fields[1]), *enabled, *selected});
        }
    }
    return sources;
}

std::string formatRegistry(const std::vector<InputSource> &sources) {
    std::string text;
    for (const auto &source : sources) {
        text += source.id + '\t' + source.bundleId + '\t' + (source.enabled ? '1' : '0') + '\t' +
                (source.selected ? '1' : '0') + '\n';
    }
    return text;
}

std::optional<BundleManifest> parseManifest(std::string_view text) {
    BundleManifest manifest;
    for (const auto line : split(text, '\n')) {
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        if (key == "BundleID") {
            manifest.bundleId = value;
        } else if (key == "InputModes") {
            // A later InputModes line replaces an earlier one instead of adding to it.
            manifest.modes.clear();
            for (const auto mode : split(value, ',')) {
                if (const auto name = trimmed(mode); !name.empty()) {
                    manifest.modes.emplace_back(name);
                }
            }
        }
    }
    const auto storable = [&](const std::string &mode) {
        return isStorable(manifest.bundleId + "." + mode);
    };
    if (!isStorable(manifest.bundleId) ||
        !std::all_of(manifest.modes.begin(), manifest.modes.end(), storable)) {
        return std::nullopt;
    }
    return manifest;
}

std::vector<InputSource> sourcesOf(const BundleManifest &manifest) {
    std::vector<InputSource> sources{{manifest.bundleId, manifest.bundleId}};
    for (const auto &mode : manifest.modes) {
        sources.push_back({manifest.bundleId + "." + mode, manifest.bundleId});
    }
    return sources;
}

} // namespace kemro::platform
