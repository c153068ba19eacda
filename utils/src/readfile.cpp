// Reads a whole seekable stream in one block.

#include "readfile.h"

#include <cerrno>
#include <new>

namespace kemro {

std::optional<std::string> readWholeFile(std::FILE *file) try {
    // A directory opens and claims an absurd size; only a read gives it away.
    if ((std::fgetc(file) == EOF && std::ferror(file)) || std::fseek(file, 0, SEEK_END) != 0) {
        return std::nullopt;
    }
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    std::string contents(size, '\0');
    contents.resize(std::fread(contents.data(), 1, contents.size(), file));
    if (std::ferror(file)) {
        return std::nullopt;
    }
    return contents;
} catch (const std::bad_alloc &) {
    errno = ENOMEM;
    return std::nullopt;
}

} // namespace kemro
