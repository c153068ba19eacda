// The registry as a file of its own, where registrylocation.h says. Each change holds a lock
// beside the file it replaces (the target of a link) and replaces it atomically. A bundle
// describes its sources in "Contents/InputSources.ini" with the lines "BundleID=<id>" and
// "InputModes=<mode>,<mode>…"; lines of the registry that are not sources are kept as they are.
#include <kemro/platform/inputsources.h>

#include "registryformat.h"
#include "registrylocation.h"

#include <kemro/platform/bundle.h>
#include <kemro/platform/files.h>

#include <algorithm>
#include <functional>

namespace kemro::platform {
namespace {

bool matches(const InputSource &source, const InputSourceFilter &filter) {
    return (!filter.bundleId || source.bundleId == *filter.bundleId) &&
           (!filter.inputSourceId || source.id == *filter.inputSourceId);
}

/// A mode's source is available while its bundle's own source is enabled, as the modes an
/// input method declares come with it.
bool isEnabled(const std::vector<InputSource> &sources, const InputSource &source) {
    if (source.enabled) {
        return true;
    }
    const auto &bundle = source.bundleId;
    if (!source.id.starts_with(bundle + ".")) {
        return false;
    }
    return std::any_of(sources.begin(), sources.end(), [&](const InputSource &known) {
        return known.id == bundle && known.bundleId == bundle && known.enabled;
    });
}

/// Reads the registry, lets `change` edit its sources and saves the result, all under the lock,
/// so that no other process's change in between is lost. `change` returns a status; only
/// `noError` saves.
int update(const std::string &path, const std::function<int(std::vector<InputSource> &)> &change) {
    if (path.empty()) {
        return ioError;
    }
    const FileLock lock(lockPathFor(path));
    if (!lock.locked()) {
        return ioError;
    }
    const auto text = readExistingFile(path);
    if (!text) {
        return ioError;
    }
    auto file = parseRegistry(*text);
    if (const int status = change(file.sources); status != noError) {
        return status;
    }
    return saveAtomically(path, formatRegistry(file)) ? noError : ioError;
}

auto find(std::vector<InputSource> &sources, const InputSource &source) {
    return std::find_if(sources.begin(), sources.end(), [&](const InputSource &known) {
        return known.id == source.id && known.bundleId == source.bundleId;
    });
}

} // namespace

InputSourceRegistry::InputSourceRegistry() : location_(defaultRegistryLocation()) {}

std::optional<std::vector<InputSource>> InputSourceRegistry::list(const InputSourceFilter &filter,
                                                                  bool includeAllInstalled) const {
    // Each change replaces the file whole, so reading needs no lock.
    const auto text = location_.empty() ? std::nullopt : readExistingFile(location_);
    if (!text) {
        return std::nullopt;
    }
    const auto stored = parseRegistry(*text).sources;
    std::vector<InputSource> sources;
    for (auto source : stored) {
        source.enabled = isEnabled(stored, source);
        if (matches(source, filter) && (includeAllInstalled || source.enabled)) {
            sources.push_back(std::move(source));
        }
    }
    return sources;
}

int InputSourceRegistry::select(const InputSource &source) const {
    return update(location_, [&](std::vector<InputSource> &sources) {
        const auto chosen = find(sources, source);
        if (chosen == sources.end() || !isEnabled(sources, *chosen)) {
            return parameterError;
        }
        for (auto &known : sources) {
            known.selected = false;
        }
        chosen->selected = true;
        return noError;
    });
}

int InputSourceRegistry::enable(const InputSource &source) const {
    return update(location_, [&](std::vector<InputSource> &sources) {
        const auto known = find(sources, source);
        if (known == sources.end()) {
            return parameterError;
        }
        known->enabled = true;
        return noError;
    });
}

int InputSourceRegistry::registerBundle(std::string_view bundlePath) const {
    const auto text = readExistingFile(fixedPath(bundlePath) + "/Contents/InputSources.ini");
    const auto manifest = text ? parseManifest(*text) : std::nullopt;
    if (!manifest) {
        return parameterError;
    }
    return update(location_, [&](std::vector<InputSource> &sources) {
        for (const auto &added : sourcesOf(*manifest)) {
            if (find(sources, added) == sources.end()) {
                sources.push_back(added);
            }
        }
        return noError;
    });
}

} // namespace kemro::platform
