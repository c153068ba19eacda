// The bundle's resources directory, its resource files and the product's fixed paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kemro::platform {

/// The main bundle's resources directory: `KEMRO_INSTALLER_RESOURCES` when set, else the running
/// program's own. None when that is not a directory.
std::optional<std::string> resourcePath();

/// The regular file `<name>.<type>` in the resources directory, if there is one.
std::optional<std::string> pathForResource(std::string_view name, std::string_view type);

/// A fixed absolute path of the product, such as "/Library/Input Methods/Kemro5.app", resolved
/// under `KEMRO_BUNDLE_ROOT` when that is set; otherwise the path as it stands.
std::string fixedPath(std::string_view path);

/// The resource `<name>.<type>` when it holds an image that can be shown (an Apple icon file);
/// none when it is missing or not an image.
std::optional<std::string> imageResource(std::string_view name, std::string_view type);

} // namespace kemro::platform
