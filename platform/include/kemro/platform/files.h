// Reading whole files, replacing them atomically, and FileLock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace kemro::platform {

/// Appends everything `fd` yields until its end to `text`, retrying interrupted reads; the error
/// that stopped it early, if any.
std::error_code readToEnd(int fd, std::string &text);

/// The whole file, or why it cannot be opened or read.
std::variant<std::string, std::error_code> readWholeFile(const std::string &path);

/// The whole file; an empty text when it does not exist, none when it cannot be read.
std::optional<std::string> readExistingFile(const std::string &path);

/// Replaces the file with `text` through a temporary file in its directory, which is created
/// when missing. A symbolic link at `path` stays, and the file it names is replaced; the file
/// replaced keeps its mode, and a new one gets 0666 less the umask. The old file stays whole when
/// anything fails, and a saver killed midway leaves nothing that a later save does not remove.
bool saveAtomically(const std::string &path, std::string_view text);

/// The lock file that guards changes of the file at `path`: beside the file that saving there
/// replaces, so that a symbolic link and its target take the same lock.
std::string lockPathFor(const std::string &path);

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
