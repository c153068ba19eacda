// Where the system's input source registry lies, from the environment and the password database.
#include "registrylocation.h"

#include "environment.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace kemro::platform {
namespace {

// A relative or empty path is treated like an unset one, so the caller moves on to its next
// choice.
std::optional<std::string> absolute(std::optional<std::string> path) {
    return path && path->starts_with('/') ? path : std::nullopt;
}

std::string below(std::string directory, const std::string &path) {
    // Trailing slashes go, except for the root's only one: "/a//" and "b" give "/a/b", while "/"
    // and "b" give "/b".
    while (directory.size() > 1 && directory.ends_with('/')) {
        directory.pop_back();
    }
    return directory + (directory.ends_with('/') ? "" : "/") + path;
}

std::optional<std::string>
stateHome(const std::function<std::optional<std::string>()> &homeOfAccount) {
    if (auto state = absolute(environment("XDG_STATE_HOME"))) {
        return state;
    }
    auto home = absolute(environment("HOME"));
    if (!home) {
        // The account is looked up only when HOME is of no use.
        home = absolute(homeOfAccount());
    }
    return home ? std::optional(below(*home, ".local/state")) : std::nullopt;
}

} // namespace

std::optional<std::string> accountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r also returns 0 when there is no entry, and then leaves found null, so both are
    // checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return std::nullopt;
    }
    // pw_dir points into buffer, so it is copied into a string before the buffer goes.
    return absolute(found->pw_dir);
}

std::string
defaultRegistryLocation(const std::function<std::optional<std::string>()> &homeOfAccount) {
    if (auto path = absolute(environment("KEMRO_INPUT_SOURCE_REGISTRY"))) {
        return *path;
    }
    const auto state = stateHome(homeOfAccount);
    return state ? below(*state, "kemro5/inputsources") : "";
}

} // namespace kemro::platform
