// IconFileIndex, the readable files of a theme's directories by name.
#pragma once

#include "iconthemestamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kemro {

/// The entries of a list of directories that may be readable regular files, by file name, so that
/// looking a file up costs no system call once its directory has been read.
///
/// A directory is read, in one pass over its entries, when a lookup first needs it, so that the
/// theme reads only the directories that its caches leave open. Whether an entry is a readable
/// regular file is asked when it is first offered as an answer, and remembered until its directory
/// is read again: a directory of thousands of files costs no system call per file. `refresh` reads
/// again each directory read before whose stamp changed; a directory that cannot be read counts as
/// empty. A directory changed while it is read gives the old or the new names, and its stamp,
/// taken before reading, makes the next refresh read it again.
class IconFileIndex {
public:
    /// A directory that holds an entry of the name looked up.
    struct Holder {
        enum class Access : std::uint8_t { Unknown, Readable, Unreadable };

        std::uint32_t directory;
        Access access = Access::Unknown;
    };

    explicit IconFileIndex(std::vector<std::string> directories = {});

    IconFileIndex(IconFileIndex &&) noexcept = default;
    IconFileIndex &operator=(IconFileIndex &&) noexcept = default;
    IconFileIndex(const IconFileIndex &) = delete;
    IconFileIndex &operator=(const IconFileIndex &) = delete;

    /// The directories, by their positions in the list given, that hold an entry `fileName`,
    /// which may be no readable file; every directory is read first. Valid until the next
    /// `refresh`.
    std::span<Holder> holders(std::string_view fileName);

    /// Whether directory `directory` holds the readable regular file `stem` followed by
    /// `extension`; reads only that directory, when it has not been read.
    bool holdsFile(std::uint32_t directory, std::string_view stem, std::string_view extension);

    /// Whether the entry `stem` followed by `extension` of `holder`'s directory is a regular file,
    /// through links, that can be read: what the lookups accept. Asked of the file system once.
    bool isReadable(Holder &holder, std::string_view stem, std::string_view extension) const {
        return holder.access == Holder::Access::Readable ||
               (holder.access == Holder::Access::Unknown && checkAccess(holder, stem, extension));
    }

    /// Reads again the directories read before that changed.
    void refresh();

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    bool checkAccess(Holder &holder, std::string_view stem, std::string_view extension) const;
    void readAll();
    void read(std::uint32_t directory);
    void forget(std::uint32_t directory);

    std::vector<std::string> directories_;
    /// Empty for a directory not read yet.
    std::vector<std::optional<FileStamp>> stamps_;
    std::unordered_map<std::string, std::vector<Holder>, NameHash, std::equal_to<>> files_;
    bool allRead_ = false;
};

} // namespace kemro
