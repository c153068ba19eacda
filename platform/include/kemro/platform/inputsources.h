#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemro::platform {

/// Status codes of the input source calls.
inline constexpr int noError = 0;
inline constexpr int parameterError = -50; // unknown or disabled source, bad bundle
inline constexpr int ioError = -36;        // the registry could not be read or written

struct InputSource {
    std::string id;
    std::string bundleId;
    bool enabled = false;
    bool selected = false;

    bool operator==(const InputSource &) const = default;
};

/// Every given key must match.
struct InputSourceFilter {
    std::optional<std::string> bundleId;
    std::optional<std::string> inputSourceId;
};

/// The text input sources known to the system, kept in one file that any number of processes
/// may change at once: each change holds a lock beside the file and replaces it atomically.
///
/// A bundle describes its sources in "Contents/InputSources.ini" with the lines
/// "BundleID=<id>" and "InputModes=<mode>,<mode>…"; registering it adds the source `<id>` and one
/// source `<id>.<mode>` per mode, all disabled. A mode's source counts as enabled while the
/// bundle's own source is enabled. Lines of the file that are not sources are kept as they are.
class InputSourceRegistry {
public:
    /// The file `KEMRO_INPUT_SOURCE_REGISTRY`, else "kemro5/inputsources" in the user's state
    /// directory (`XDG_STATE_HOME`, else "~/.local/state").
    InputSourceRegistry();
    explicit InputSourceRegistry(std::string path) : path_(std::move(path)) {}

    const std::string &path() const { return path_; }

    /// In registration order; only enabled sources unless `includeAllInstalled`. None when the
    /// registry exists but cannot be read.
    std::optional<std::vector<InputSource>> list(const InputSourceFilter &filter,
                                                 bool includeAllInstalled) const;

    /// Makes an enabled source the one selected source.
    int select(const InputSource &source) const;
    int enable(const InputSource &source) const;
    /// Takes a bundle's path; fixed paths resolve under `KEMRO_BUNDLE_ROOT` (see `fixedPath`).
    int registerBundle(std::string_view bundlePath) const;

private:
    std::string path_;
};

} // namespace kemro::platform
