// The private state of an icon theme, shared by its loading and its lookups.
#pragma once

#include "iconthemecache.h"
#include "iconthemefileaccess.h"
#include "iconthemeindex.h"

#include <kemro/core/icontheme.h>
#include <kemro/utils/i18nstring.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kemro {

inline constexpr std::string_view iconThemeCacheFileName = "icon-theme.cache";

/// A base directory of a theme: its cache, and the files of the theme's directories in it.
struct IconBaseDirectory {
    std::string path;
    IconThemeCache cache;
    IconFileIndex files;
};

class IconThemePrivate {
public:
    explicit IconThemePrivate(const StandardPath &standardPath);

    /// `top` is the private state of the top theme, which may be this one.
    void load(const std::string &themeName, IconThemePrivate &top);
    /// Reads the theme's index files; the names of the themes it inherits.
    std::vector<std::string> readIndex(const std::string &themeName);
    void finishLoading(const std::string &themeName);
    /// Called on the top theme.
    void addInherits(std::vector<std::string> themeNames);
    void numberDirectories();
    void collectBaseDirectories();
    void collectFallbackDirectories();

    static void setFileAccess(IconTheme &theme, const IconThemeFileAccess &access);

    /// The icon in this theme's directories, as of its files when last checked.
    std::string findInTheme(const std::string &iconName, int size, int scale,
                            const std::vector<std::string> &extensions, bool indexed);
    /// The icon outside any theme.
    std::string findOutsideThemes(const std::string &iconName,
                                  const std::vector<std::string> &extensions, bool indexed);
    void refreshIfDue();

    /// `makeFiles` gives the candidates' files from the base directories' filters, once every
    /// cache has answered for the icon.
    template <typename MakeFiles>
    std::string lookupIcon(const std::string &iconName, int size, int scale,
                           const std::vector<std::string> &extensions, const MakeFiles &makeFiles);
    std::string lookupFallback(const std::string &iconName,
                               const std::vector<std::string> &extensions);
    std::string lookupIndexedFallback(const std::string &iconName,
                                      const std::vector<std::string> &extensions);

    std::string home;
    std::string internalName;
    const StandardPath &standardPath;
    I18NString name;
    I18NString comment;
    std::vector<IconTheme> inherits;
    std::vector<IconThemeDirectory> directories;
    std::vector<IconThemeDirectory> scaledDirectories;
    std::unordered_set<std::string> subThemeNames;
    std::vector<IconBaseDirectory> baseDirs;
    std::string example;

    /// Each distinct path of directories and scaledDirectories once, and the position of each
    /// directory's path there: the directories that a base directory's index reads.
    std::vector<std::string> directoryPaths;
    std::vector<std::uint32_t> directorySlots;
    std::vector<std::uint32_t> scaledDirectorySlots;
    /// The Data directories in search order, and the index of home's ".icons" (when there is a
    /// home) and of their "icons" directories, in that order; made by the first lookup outside
    /// the themes, which only the theme asked runs, not the themes it inherits.
    std::vector<std::string> dataDirectories;
    std::optional<IconFileIndex> fallbackFiles;

    IconThemeFileAccess access;
    std::chrono::steady_clock::time_point lastCheck;
    // Lookups change the index and the caches: concurrent lookups take turns.
    std::mutex mutex;
};

} // namespace kemro
