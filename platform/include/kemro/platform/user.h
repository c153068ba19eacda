// The login name of the user running the process.
#pragma once

#include <string>

namespace kemro::platform {

/// The login name of the user running the process; empty when it cannot be found.
std::string userName();

} // namespace kemro::platform
