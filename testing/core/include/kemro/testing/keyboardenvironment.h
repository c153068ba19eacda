// isolateKeyboard, the environment that fixes the keymaps and Compose of a test.
#pragma once

#include <kemro/testing/environment.h>

#include <optional>
#include <string>

namespace kemro::test {

/// Keymaps from the system's rules with no default from the environment, and Compose from the
/// locale `locale`, the table `composeFile` and the locale files under `localeDir`; each one
/// without a value is unset.
inline ScopedEnvironment isolateKeyboard(std::optional<std::string> locale,
                                         std::optional<std::string> composeFile = std::nullopt,
                                         std::optional<std::string> localeDir = std::nullopt) {
    return ScopedEnvironment({{"LC_ALL", std::nullopt},
                              {"LC_CTYPE", std::nullopt},
                              {"LANG", std::move(locale)},
                              {"XCOMPOSEFILE", std::move(composeFile)},
                              {"XLOCALEDIR", std::move(localeDir)},
                              {"XKB_CONFIG_ROOT", std::nullopt},
                              {"XKB_DEFAULT_RULES", std::nullopt},
                              {"XKB_DEFAULT_MODEL", std::nullopt},
                              {"XKB_DEFAULT_LAYOUT", std::nullopt},
                              {"XKB_DEFAULT_VARIANT", std::nullopt},
                              {"XKB_DEFAULT_OPTIONS", std::nullopt}});
}

} // namespace kemro::test
