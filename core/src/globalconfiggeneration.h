// The generation of the global configuration, which tells the core's own caches of its options
// that they are stale.
#pragma once

#include <cstdint>

namespace kemro {

class GlobalConfig;

/// Changes with every load of `config` and every change of one of its values, so that what is
/// worked out from the options can tell that it is stale.
std::uint64_t generationOf(const GlobalConfig &config);

} // namespace kemro
