// The generations of the global configuration, the addon manager and the input method manager,
// which tell the core's own caches of what those hold that they are stale.
#pragma once

#include <cstdint>

namespace kemro {

class AddonManager;
class GlobalConfig;
class InputMethodManager;

/// Changes with every load of `config` and every change of one of its values, so that what is
/// worked out from the options can tell that it is stale.
std::uint64_t generationOf(const GlobalConfig &config);

/// Changes whenever an addon finished loading or goes, so that what was looked up from the loaded
/// addons can tell that it is stale.
std::uint64_t generationOf(const AddonManager &manager);

/// Changes with every change of the entries, the groups or their order, so that what was worked
/// out from them can tell that it is stale.
std::uint64_t generationOf(const InputMethodManager &manager);

} // namespace kemro
