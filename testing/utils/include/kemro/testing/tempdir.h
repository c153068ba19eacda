// TempDir, a scratch directory removed with its contents, and readFile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kemro::test {

/// The contents of a file; empty when there is none.
std::string readFile(const std::string &path);

/// A scratch directory that is removed, with its contents, on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();

    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(std::string_view name) const;

    /// Writes a file, creating its directories, and returns its full path.
    std::string write(std::string_view name, std::string_view contents = {}) const;
    std::string read(std::string_view name) const { return readFile(*this / name); }
    /// The sorted names in a subdirectory.
    std::vector<std::string> list(std::string_view name = {}) const;
    /// Removes everything in it, keeping the directory itself.
    void clear() const;

private:
    std::string path_;
};

} // namespace kemro::test
