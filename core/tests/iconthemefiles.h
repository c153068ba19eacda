// Icon themes laid out on disk for the tests, with caches written by the desktop's own tool.
#pragma once

#include <kemro/testing/program.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/stringutils.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kemro::test {

/// Writes the icon cache of the theme in `directory` as GTK's gtk-update-icon-cache does.
inline void updateIconCache(const std::string &directory) {
    ASSERT_EQ(
        runProgram({{"gtk-update-icon-cache", "--index-only", "--force", "--quiet", directory}}), 0)
        << "for " << directory << " (without gtk-update-icon-cache, run scripts/setup)";
}

/// Sets the modification time of a file or directory to `seconds` after the epoch.
inline void setModifiedTime(const std::string &path, std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

/// The index.theme and empty icon files of a theme at `themeDirectory` below `dir`.
inline void writeTheme(const TempDir &dir, std::string_view themeDirectory,
                       std::string_view indexTheme, std::initializer_list<std::string_view> icons) {
    dir.write(stringutils::joinPath(themeDirectory, "index.theme"), indexTheme);
    for (const auto icon : icons) {
        dir.write(stringutils::joinPath(themeDirectory, icon));
    }
}

} // namespace kemro::test
