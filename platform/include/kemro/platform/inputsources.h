// InputSourceRegistry, the text input sources of the system, and their status codes.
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

/// The text input sources known to the system, which any number of processes may change at
/// once without losing a change or tearing the registry.
///
/// Registering a bundle adds its own source, whose identifier is the bundle identifier, and one
/// source `<bundle identifier>.<mode>` per input mode it declares, all disabled. A mode's source
/// counts as enabled while the bundle's own source is enabled.
class InputSourceRegistry {
public:
    /// The system's registry. Its location is empty when the back end cannot tell where it is;
    /// the registry then cannot be read or changed.
    InputSourceRegistry();
    /// A registry apart from the system's, at a location in the back end's terms; tests keep
    /// one of their own.
    explicit InputSourceRegistry(std::string location) : location_(std::move(location)) {}

    const std::string &location() const { return location_; }

    /// In registration order; only enabled sources unless `includeAllInstalled`. None when the
    /// registry exists but cannot be read, or has no location.
    std::optional<std::vector<InputSource>> list(const InputSourceFilter &filter,
                                                 bool includeAllInstalled) const;

    /// Makes an enabled source the one selected source.
    int select(const InputSource &source) const;
    int enable(const InputSource &source) const;
    /// Takes a bundle's path; fixed paths resolve as `fixedPath` says.
    int registerBundle(std::string_view bundlePath) const;

private:
    std::string location_;
};

} // namespace kemro::platform
