// Scratch directories: making, writing, listing, clearing and removing them.

#include <kemro/testing/tempdir.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kemro::test {

std::string readFile(const std::string &path) {
    std::ostringstream contents;
    // A file that cannot be opened reads as an empty string, just like an empty one.
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
}

// Symbolic links in the parent are resolved before the name is added. mkdtemp then replaces the
// X's inside `path_` itself.
TempDir::TempDir()
    : path_(std::filesystem::canonical(std::filesystem::temp_directory_path()) / "kemro-XXXXXX") {
    if (!mkdtemp(path_.data())) {
        throw std::system_error(errno, std::generic_category(), path_);
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

// `name` must be relative: an absolute one replaces the directory instead of extending it.
std::string TempDir::operator/(std::string_view name) const {
    return std::filesystem::path(path_) / name;
}

std::string TempDir::write(std::string_view name, std::string_view contents) const {
    const std::filesystem::path path = *this / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file;
    // Set before `open`, so that a failed open throws too. The flush brings write errors out here,
    // since the stream's destructor would swallow them.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path, std::ios::binary);
    file << contents << std::flush;
    return path;
}

std::vector<std::string> TempDir::list(std::string_view name) const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(*this / name)) {
        names.push_back(entry.path().filename());
    }
    std::ranges::sort(names);
    return names;
}

void TempDir::clear() const {
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
        std::filesystem::remove_all(entry.path());
    }
}

} // namespace kemro::test
