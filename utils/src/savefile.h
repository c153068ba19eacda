#pragma once

#include <kemro/utils/unixfd.h>

#include <string>

namespace kemro {

/// The file that saving to `path` replaces: what a symbolic link there points to, where the
/// directory of that file exists; otherwise `path` itself.
std::string saveTarget(const std::string &path);

/// A name for the temporary file of a save of `path`, beside it and unique to this process. It is
/// not longer than the file's own name where that one is near the length limit.
std::string tempPathFor(const std::string &path);

/// Removes the temporary files that savers of `path` which no longer run left behind.
void removeStaleTemps(const std::string &path);

/// A new file that gets the name `tempPath` only with `nameTemp`, where the platform allows it;
/// else a new file of that name.
UnixFD createTemp(const std::string &tempPath);

/// Gives the file of `fd` the name `tempPath` unless it has a name already.
bool nameTemp(int fd, const std::string &tempPath);

bool hasName(int fd);

} // namespace kemro
