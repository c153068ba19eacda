// File system helpers: file tests, paths, retried reads and writes, and streams on descriptors.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/misc.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemro {
class StandardPathFile;
class UnixFD;
} // namespace kemro

namespace kemro::fs {

/// Whether `path` leads to a directory that can be read and searched.
KEMRO_EXPORT bool isdir(const std::string &path);
/// Whether `path` leads to a regular file that can be read.
KEMRO_EXPORT bool isreg(const std::string &path);
/// Whether `path` leads to a regular file that can be read and executed.
KEMRO_EXPORT bool isexe(const std::string &path);
/// Whether `path` itself is a symbolic link, dangling or not.
KEMRO_EXPORT bool islnk(const std::string &path);

/// The modification time in seconds, or 0 when there is no such file.
KEMRO_EXPORT std::int64_t modifiedTime(const std::string &path);
/// The target of a symbolic link.
KEMRO_EXPORT std::optional<std::string> readlink(const std::string &path);
/// Creates a directory and its missing parents; true when it exists afterwards.
KEMRO_EXPORT bool makePath(const std::string &path);

/// Resolves "." and ".." and drops repeated and trailing slashes, without looking at the file
/// system. Leading slashes stay as they are, and a path that cancels out becomes empty.
KEMRO_EXPORT std::string cleanPath(std::string_view path);
/// The path without its last segment; "." for a bare name. A single character comes back as it is.
KEMRO_EXPORT std::string dirName(std::string_view path);
/// The last segment of the path; "/" for the root.
KEMRO_EXPORT std::string baseName(std::string_view path);

/// `read` and `write`, repeated when a signal interrupts them. The count may still be short.
KEMRO_EXPORT ssize_t safeRead(int fd, void *buffer, std::size_t size);
KEMRO_EXPORT ssize_t safeWrite(int fd, const void *data, std::size_t size);

/// Opens a regular file for reading, without waiting: a named pipe or a device in its place would
/// block. On failure the descriptor is invalid and `errno` says why; `EINVAL` when the file is
/// not a regular one.
KEMRO_EXPORT UnixFD openRegular(const std::string &path);

/// Moves the descriptor into a new stream. On failure the result is null and the owner keeps it.
KEMRO_EXPORT UniqueFilePtr openFD(UnixFD &fd, const char *mode);
KEMRO_EXPORT UniqueFilePtr openFD(StandardPathFile &file, const char *mode);

} // namespace kemro::fs
