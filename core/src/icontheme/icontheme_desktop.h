// Which icon theme the desktop is set to use, from its settings files.
#pragma once

#include <optional>
#include <string>

namespace kemro {

class StandardPath;

/// The settings files outside the user's and the standard directories that name the icon theme.
struct DesktopSettingsFiles {
    std::string kde4Globals;
    std::string gtk3Settings;
    std::string gtk2Settings;
};

/// The files a desktop installs system-wide.
const DesktopSettingsFiles &systemDesktopSettingsFiles();

/// The theme that the desktop named by the environment is set to use, from the Config
/// directories of `standardPath` (none when it is null), `HOME` and `files`.
std::string defaultIconThemeName(const StandardPath *standardPath,
                                 const DesktopSettingsFiles &files);

/// The value of "Theme" in the section "Icons" of a KDE settings file.
std::optional<std::string> getKdeTheme(int fd);
/// The value of the first usable "gtk-icon-theme-name" line of a GTK settings file.
std::optional<std::string> getGtkTheme(const std::string &path);

} // namespace kemro
