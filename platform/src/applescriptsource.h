// The one form of script that the installer writes and a back end compiles.
#pragma once

#include <string_view>

namespace kemro::platform {

/// The form of script that the installer runs: `do shell script "<literal>"`, optionally
/// followed by the administrator-privileges option.
inline constexpr std::string_view shellScriptPrefix = "do shell script \"";
inline constexpr std::string_view privilegedSuffix = " with administrator privileges";

} // namespace kemro::platform
