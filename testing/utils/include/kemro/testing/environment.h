// ScopedEnvironment, environment variables changed for a scope, and isolatePaths.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>

namespace kemro::test {

/// Changes environment variables for as long as it lives.
class ScopedEnvironment {
public:
    /// Variables by name; one without a value is unset.
    using Variables = std::map<std::string, std::optional<std::string>>;

    explicit ScopedEnvironment(const Variables &variables);
    ScopedEnvironment(std::initializer_list<Variables::value_type> variables)
        : ScopedEnvironment(Variables(variables)) {}
    ~ScopedEnvironment();

    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    Variables previous_;
};

/// Unsets every variable that the standard paths depend on, then sets `HOME` and `TMPDIR`.
ScopedEnvironment isolatePaths(const std::string &home, const std::string &tmpdir);

} // namespace kemro::test
