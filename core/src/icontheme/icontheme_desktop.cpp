// The icon theme that the desktop environment is set to use; the rest of the icon themes are in
// icontheme.cpp.
#include "icontheme_desktop.h"

#include <kemro/config/iniparser.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/icontheme.h>
#include <kemro/internal/ascii.h>
#include <kemro/internal/environment.h>
#include <kemro/internal/leadingint.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kemro {

namespace {

// Works out a theme name from the environment and then from settings files, taking the first
// usable name in order of precedence. defaultIconThemeName finds the desktop and sends KDE to one
// of two kdeglobals readers, by session version, and every other desktop to the GTK files. Each
// path ends in a built-in default, so a missing or unreadable file only means that the next source
// is tried. The result is a name only; whether such a theme is installed is not checked here.
enum class Desktop { KDE, GNOME, Cinnamon, MATE, LXDE, XFCE, Deepin, UKUI, Sway, Unknown };

using DesktopName = std::pair<std::string_view, Desktop>;
// The names are in lower case because currentDesktop lowers the variable before comparing; an
// entry with a capital would not match.
constexpr DesktopName desktopNames[] = {
    {"kde", Desktop::KDE},       {"gnome", Desktop::GNOME}, {"x-cinnamon", Desktop::Cinnamon},
    {"mate", Desktop::MATE},     {"lxde", Desktop::LXDE},   {"xfce", Desktop::XFCE},
    {"deepin", Desktop::Deepin}, {"ukui", Desktop::UKUI},   {"sway", Desktop::Sway},
};

/// The theme of each desktop when no settings file names one.
using DesktopTheme = std::pair<Desktop, std::string_view>;
// KDE does not get here, and a known desktop without an entry, such as MATE, takes gtkDefault
// instead.
constexpr DesktopTheme gtkDefaults[] = {
    {Desktop::GNOME, "Adwaita"},
    {Desktop::Unknown, "Tango"},
};
constexpr std::string_view gtkDefault = "gnome";
constexpr std::string_view kde5Default = "breeze";
constexpr std::string_view kde4Default = "oxygen";

// The variable may list several names separated by colons, and the first known one wins:
// "foo:GNOME" is lowered to "foo:gnome", "foo" is passed over and GNOME is returned.
// DESKTOP_SESSION is read only when XDG_CURRENT_DESKTOP is empty, not when its names are unknown.
Desktop currentDesktop() {
    auto value = environmentValue("XDG_CURRENT_DESKTOP");
    if (value.empty()) {
        value = environmentValue("DESKTOP_SESSION");
    }
    std::string desktop(value);
    std::ranges::transform(desktop, desktop.begin(), [](char c) {
        return ascii::isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    });
    for (const auto &piece : stringutils::split(desktop, ":")) {
        if (const auto *known = std::ranges::find(desktopNames, piece, &DesktopName::first);
            known != std::end(desktopNames)) {
            return known->second;
        }
    }
    return Desktop::Unknown;
}

// Versions other than 4 go to kde5Theme, later ones included.
bool isKde4Session() { return parseLeadingInt(environmentValue("KDE_SESSION_VERSION")) == 4; }

// The name becomes one directory name below "icons" when the theme is loaded, so a slash would
// lead to a different directory.
bool isUsableName(const std::string &name) {
    return !name.empty() && name.find('/') == std::string::npos;
}

std::optional<std::string> getKdeThemeOfFile(const std::string &path) {
    const auto fd = fs::openRegular(path);
    return fd.isValid() ? getKdeTheme(fd.fd()) : std::nullopt;
}

std::string kde5Theme(const StandardPath *standardPath) {
    if (standardPath) {
        // A file that names no usable theme does not end the search; the next one is tried.
        for (const auto &file :
             standardPath->openAll(StandardPath::Type::Config, "kdeglobals", O_RDONLY)) {
            if (auto theme = getKdeTheme(file.fd())) {
                return *theme;
            }
        }
    }
    return std::string(kde5Default);
}

std::string kde4Theme(const std::string &home, const DesktopSettingsFiles &files) {
    if (home.empty()) {
        return std::string(kde4Default);
    }
    // The user's files come before the system-wide one, and .kde4 before .kde.
    for (const auto &path :
         {stringutils::joinPath(home, ".kde4/share/config/kdeglobals"),
          stringutils::joinPath(home, ".kde/share/config/kdeglobals"), files.kde4Globals}) {
        if (auto theme = getKdeThemeOfFile(path)) {
            return *theme;
        }
    }
    return std::string(kde4Default);
}

// The GTK 3 files are tried before the GTK 2 ones, and within each the user's before the
// system-wide one.
std::string gtkTheme(Desktop desktop, const StandardPath *standardPath, const std::string &home,
                     const DesktopSettingsFiles &files) {
    std::vector<std::string> paths;
    if (standardPath) {
        paths = standardPath->locateAll(StandardPath::Type::Config, "gtk-3.0/settings.ini");
    }
    paths.push_back(files.gtk3Settings);
    if (!home.empty()) {
        paths.push_back(stringutils::joinPath(home, ".gtkrc-2.0"));
        paths.push_back(files.gtk2Settings);
    }
    for (const auto &path : paths) {
        if (auto theme = getGtkTheme(path)) {
            return *theme;
        }
    }
    const auto *fallback = std::ranges::find(gtkDefaults, desktop, &DesktopTheme::first);
    return std::string(fallback != std::end(gtkDefaults) ? fallback->second : gtkDefault);
}

} // namespace

const DesktopSettingsFiles &systemDesktopSettingsFiles() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const DesktopSettingsFiles files{
        .kde4Globals = "/etc/kde4/kdeglobals",
        .gtk3Settings = "/etc/gtk-3.0/settings.ini",
        .gtk2Settings = "/etc/gtk-2.0/gtkrc",
    };
    return files;
}

std::optional<std::string> getKdeTheme(int fd) {
    RawConfig config;
    readFromIni(config, fd);
    // An empty name or one with a slash counts as not set, which lets the callers go on to their
    // next file.
    if (const auto theme = config.get("Icons/Theme"); theme && isUsableName(theme->value())) {
        return theme->value();
    }
    return std::nullopt;
}

// Reads line by line and ignores section headers, so both settings.ini and gtkrc files work. A
// file that cannot be opened yields no lines and so no theme.
std::optional<std::string> getGtkTheme(const std::string &path) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        // The line gtk-icon-theme-name = "Adwaita" splits into two pieces, which are trimmed and
        // unquoted to give Adwaita. Lines with a second "=" are skipped.
        const auto pieces = stringutils::split(line, "=");
        if (pieces.size() != 2 || stringutils::trimView(pieces[0]) != "gtk-icon-theme-name") {
            continue;
        }
        auto value = stringutils::trim(pieces[1]);
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one, which would make size() - 2 wrap around.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (isUsableName(value)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string defaultIconThemeName(const StandardPath *standardPath,
                                 const DesktopSettingsFiles &files) {
    const std::string home(environmentValue("HOME"));
    const auto desktop = currentDesktop();
    if (desktop == Desktop::KDE) {
        return isKde4Session() ? kde4Theme(home, files) : kde5Theme(standardPath);
    }
    return gtkTheme(desktop, standardPath, home, files);
}

std::string IconTheme::defaultIconThemeName() {
    const StandardPath *standardPath = nullptr;
    try {
        standardPath = &StandardPath::global();
    } catch (const std::runtime_error &) {
        // Without a home there are no user directories to build; the other files still count.
    }
    // Qualified because inside the member function the plain name would find
    // IconTheme::defaultIconThemeName, which takes no arguments.
    return kemro::defaultIconThemeName(standardPath, systemDesktopSettingsFiles());
}

} // namespace kemro
