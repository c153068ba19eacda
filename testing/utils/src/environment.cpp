// Changes environment variables for a scope and puts them back.

#include <kemro/testing/environment.h>

#include <cstdlib>

namespace kemro::test {
namespace {

// An empty string still sets the variable; only nullopt removes it.
void apply(const ScopedEnvironment::Variables &variables) {
    for (const auto &[name, value] : variables) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

} // namespace

ScopedEnvironment::ScopedEnvironment(const Variables &variables) {
    for (const auto &[name, value] : variables) {
        const char *previous = std::getenv(name.c_str());
        // Copied, because the setenv in apply may invalidate what getenv returned. An absent
        // variable is kept as nullopt, so that the destructor unsets it again.
        previous_[name] = previous ? std::optional<std::string>(previous) : std::nullopt;
    }
    apply(variables);
}

// Overwrites whatever was set since construction, so overlapping scopes must end in reverse order.
ScopedEnvironment::~ScopedEnvironment() { apply(previous_); }

ScopedEnvironment isolatePaths(const std::string &home, const std::string &tmpdir) {
    ScopedEnvironment::Variables variables{{"HOME", home}, {"TMPDIR", tmpdir}};
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME",
          "XDG_RUNTIME_DIR", "KEMRO_CONFIG_HOME", "KEMRO_CONFIG_DIRS", "KEMRO_DATA_HOME",
          "KEMRO_DATA_DIRS", "KEMRO_ADDON_DIRS", "SKIP_KEMRO_PATH", "SKIP_KEMRO_USER_PATH"}) {
        variables[name] = std::nullopt;
    }
    // Constructed directly in the caller's object, as the class cannot be copied; a discarded
    // result restores the old environment at once.
    return ScopedEnvironment(variables);
}

} // namespace kemro::test
