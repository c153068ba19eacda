// Reads and writes the input source registry's lines, and reads a bundle's InputSources.ini.

#include "registryformat.h"

#include <algorithm>

namespace kemro::platform {
namespace {

// Gives at least one part, and keeps empty ones: "a,,b" becomes "a", "" and "b". The parts are
// views into the text, which must outlive them.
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

bool isStorable(std::string_view identifier) {
    return !identifier.empty() && std::none_of(identifier.begin(), identifier.end(), [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
        // negative there and pass for control characters.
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

std::optional<InputSource> parseSource(std::string_view line) {
    const auto fields = split(line, '\t');
    // Identifiers with control characters are refused, as a tab or newline inside one would break
    // the line apart when read again.
    if (fields.size() != 4 || !isStorable(fields[0]) || !isStorable(fields[1])) {
        return std::nullopt;
    }
    const auto enabled = flag(fields[2]);
    const auto selected = flag(fields[3]);
    if (!enabled || !selected) {
        return std::nullopt;
    }
    return InputSource{std::string(fields[0]), std::string(fields[1]), *enabled, *selected};
}

} // namespace

RegistryFile parseRegistry(std::string_view text) {
    RegistryFile file;
    if (text.ends_with('\n')) {
        // Only one final newline goes, because split would otherwise report an extra empty line
        // after it. Further blank lines stay and are kept as foreign lines.
        text.remove_suffix(1);
    } else if (text.empty()) {
        return file;
    }
    for (const auto line : split(text, '\n')) {
        if (auto source = parseSource(line)) {
            file.sources.push_back(std::move(*source));
        } else {
            // The number of sources read so far is the index of the next one: for the lines
            // foreign, source, foreign, the stored positions are 0 and 1.
            file.foreignLines.push_back({file.sources.size(), std::string(line)});
        }
    }
    return file;
}

std::string formatRegistry(const RegistryFile &file) {
    std::string text;
    // This cursor only moves forward, so foreignLines must be in ascending order of beforeSource,
    // and no position may exceed the number of sources, or lines go unwritten.
    auto foreign = file.foreignLines.begin();
    const auto foreignBefore = [&](std::size_t index) {
        for (; foreign != file.foreignLines.end() && foreign->beforeSource <= index; ++foreign) {
            text += foreign->text + '\n';
        }
    };
    for (std::size_t index = 0; index < file.sources.size(); ++index) {
        foreignBefore(index);
        const auto &source = file.sources[index];
        text += source.id + '\t' + source.bundleId + '\t' + (source.enabled ? '1' : '0') + '\t' +
                (source.selected ? '1' : '0') + '\n';
    }
    // Writes the lines that followed the last source. If a source was appended since parsing, they
    // were already written before it, at their old index.
    foreignBefore(file.sources.size());
    return text;
}

std::optional<BundleManifest> parseManifest(std::string_view text) {
    BundleManifest manifest;
    for (const auto line : split(text, '\n')) {
        // Only the first "=" separates, so a value may contain more of them. Lines without one are
        // skipped.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        if (key == "BundleID") {
            manifest.bundleId = value;
        } else if (key == "InputModes") {
            // A repeated key replaces the earlier value instead of adding to it.
            manifest.modes.clear();
            for (const auto mode : split(value, ',')) {
                if (const auto name = trimmed(mode); !name.empty()) {
                    manifest.modes.emplace_back(name);
                }
            }
        }
    }
    // Checked after the loop because "InputModes" may come before "BundleID". One mode that cannot
    // be stored rejects the whole manifest.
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
        // The bundle identifier plus a dot is the prefix by which isEnabled in inputsources.cpp
        // ties a mode to its bundle: "a.b" with mode "m" gives "a.b.m".
        sources.push_back({manifest.bundleId + "." + mode, manifest.bundleId});
    }
    return sources;
}

} // namespace kemro::platform
