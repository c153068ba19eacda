#pragma once

#include "iconthemestamp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kemro {

/// The readable regular files of a list of directories, by file name, so that looking a file up
/// costs no system call.
///
/// Every directory is read with one directory read when the first name is asked for. `refresh`
/// reads again each directory whose stamp changed since; a directory that cannot be read counts as
/// empty. A directory changed while it is read gives the old or the new names, and its stamp,
/// taken before reading, makes the next refresh read it again.
class IconFileIndex {
public:
    explicit IconFileIndex(std::vector<std::string> directories = {});

    IconFileIndex(IconFileIndex &&) noexcept = default;
    IconFileIndex &operator=(IconFileIndex &&) noexcept = default;
    IconFileIndex(const IconFileIndex &) = delete;
    IconFileIndex &operator=(const IconFileIndex &) = delete;

    /// The positions, in the list given, of the directories that hold the file `fileName`; valid
    /// until the next `refresh`.
    std::span<const std::uint32_t> holders(std::string_view fileName);

    /// Reads again the directories that changed, when the index has been built.
    void refresh();

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };

    void build();
    void read(std::uint32_t directory);
    void forget(std::uint32_t directory);

    std::vector<std::string> directories_;
    std::vector<FileStamp> stamps_;
    std::unordered_map<std::string, std::vector<std::uint32_t>, NameHash, std::equal_to<>> files_;
    bool built_ = false;
};

} // namespace kemro
