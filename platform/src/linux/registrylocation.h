// Where the system's input source registry lies.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kemro::platform {

/// The home directory of the account running the process, from the password database; none
/// when it has no entry there or the entry's directory is not absolute.
std::optional<std::string> accountHome();

/// `KEMRO_INPUT_SOURCE_REGISTRY` where it is absolute, else "kemro5/inputsources" in the user's
/// state directory: `XDG_STATE_HOME` where it is absolute, else ".local/state" in the home
/// directory, which is `HOME` where it is absolute, else what `homeOfAccount` gives. Empty when
/// there is no home, so that nothing is written where it does not belong, such as the working
/// directory or the root of the file system.
std::string defaultRegistryLocation(
    const std::function<std::optional<std::string>()> &homeOfAccount = accountHome);

} // namespace kemro::platform
