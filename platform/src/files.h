#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kemro::platform {

/// The whole file; an empty text when it does not exist, none when it cannot be read.
std::optional<std::string> readExistingFile(const std::string &path);

/// Replaces the file with `text` through a temporary file in its directory, which is created
/// when missing. The old file stays whole when anything fails.
bool saveAtomically(const std::string &path, std::string_view text);

/// Holds an exclusive lock on a file of its own for as long as it lives.
class FileLock {
public:
    explicit FileLock(const std::string &path);
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace kemro::platform
