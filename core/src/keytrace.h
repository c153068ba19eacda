// The log category of each key's road through the core.
#pragma once

#include <kemro/utils/log.h>

namespace kemro {

/// The category "key_trace", for the road of each key through the core.
LogCategory &keyTrace();

} // namespace kemro
