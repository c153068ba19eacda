// IconTheme and IconThemeDirectory: icon themes, their size directories and icon lookups.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/i18nstring.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kemro {

class IconThemeDirectoryPrivate;
class IconThemePrivate;
class RawConfig;
class StandardPath;

enum class IconThemeDirectoryType : std::uint32_t {
    Fixed = 0,
    Scalable = 1,
    Threshold = 2,
};

/// One size-specific subdirectory of an icon theme, as a section of its "index.theme" describes it.
/// Sizes are compared in 64-bit arithmetic, so absurd values from a file cannot overflow.
class KEMRO_EXPORT IconThemeDirectory {
public:
    /// Reads the section `config`, whose path below the file's root is the directory's path.
    /// Throws `std::invalid_argument` "Invalid path." for an empty or absolute path and "Invalid
    /// size" unless "Size" is above 0.
    explicit IconThemeDirectory(const RawConfig &config);
    virtual ~IconThemeDirectory();

    IconThemeDirectory(const IconThemeDirectory &other);
    IconThemeDirectory(IconThemeDirectory &&other) noexcept;
    IconThemeDirectory &operator=(const IconThemeDirectory &other);
    IconThemeDirectory &operator=(IconThemeDirectory &&other) noexcept;

    const std::string &path() const;
    int size() const;
    int scale() const;
    const std::string &context() const;
    IconThemeDirectoryType type() const;
    int maxSize() const;
    int minSize() const;
    int threshold() const;

    /// Whether an icon of `size` pixels at `scale` belongs here without scaling.
    bool matchesSize(int size, int scale) const;
    /// How far an icon of this directory is from `size` × `scale` device pixels; 0 when it matches,
    /// at most the largest `int`.
    int sizeDistance(int size, int scale) const;

private:
    std::unique_ptr<IconThemeDirectoryPrivate> d_;
};

/// An icon theme: the directories of its "index.theme" files, its base directories in the data
/// directories with their caches, and every theme it inherits from.
///
/// The constructor reads the index files and the caches. A base directory whose cache is valid
/// answers from it: a directory of it is read only when the cache names it for an icon looked up.
/// The first lookup reads the names of the files in every directory of the other base directories
/// into memory. Lookups answer from those names, without a system call once a file has been an
/// answer. Every 5 seconds at most, a lookup first checks the directories read and the caches
/// again and reads those that changed: themes change when software is installed, where a delay of
/// seconds goes unnoticed, and the check costs a system call per directory, which must not fall
/// on every lookup. Lookups may run on several threads at once. Missing or damaged files, sections
/// and keys are skipped, and a directory that cannot be read counts as empty; an inheritance cycle
/// loads each theme once.
class KEMRO_EXPORT IconTheme {
public:
    /// Loads the theme `name` from the data directories of `standardPath`, which must outlive it.
    IconTheme(const std::string &name, const StandardPath &standardPath);
    /// Loads a theme inherited by the top theme `parent` (null: this is a top theme), adding its
    /// own inherits to the parent's list.
    IconTheme(const std::string &name, IconTheme *parent, const StandardPath &standardPath);
    /// A theme without name or directories, which finds only the icons outside any theme.
    explicit IconTheme(const StandardPath &standardPath);
    virtual ~IconTheme();

    IconTheme(IconTheme &&other) noexcept;
    IconTheme &operator=(IconTheme &&other) noexcept;

    const std::string &internalName() const;
    const I18NString &name() const;
    const I18NString &comment() const;
    /// Every inherited theme, directly or not, deeper ones before those that inherit them.
    const std::vector<IconTheme> &inherits() const;
    const std::vector<IconThemeDirectory> &directories() const;
    const std::vector<IconThemeDirectory> &scaledDirectories() const;
    const std::string &example() const;

    /// The path of the image file for `iconName`, trying the extensions (such as ".png") in order;
    /// empty when there is none. An empty name or an absolute path comes back unchanged. A name
    /// that is found nowhere is tried again without its last "-" part. A name that contains a NUL
    /// byte names no file and finds nothing; an extension that contains one is not tried.
    std::string findIcon(const std::string &iconName, unsigned int desiredSize, int scale,
                         const std::vector<std::string> &extensions) const;

    /// The theme that the desktop environment is set to use.
    static std::string defaultIconThemeName();
    /// The name under which a sandboxed installation ships the framework's own icon.
    static std::string iconName(const std::string &icon, bool inFlatpak);

private:
    friend class IconThemePrivate;
    std::unique_ptr<IconThemePrivate> d_;
};

} // namespace kemro
