// Reading the files that configure the instance: a file that is there but cannot be read is an
// error, never taken for a missing one, so that a start-up short of descriptors or a file in the
// way of a pipe does not run on defaults and save them over the user's own.
#pragma once

#include <kemro/config/rawconfig.h>
#include <kemro/utils/standardpath.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace kemro {

/// The first copy of `path` in the directories of `type`, user directory first (an absolute path
/// alone), opened for reading; an invalid file when there is none. Throws `std::runtime_error`
/// "Could not read PATH: CAUSE" when a copy is there but cannot be read, or is no regular file.
StandardPathFile openConfigFile(StandardPath::Type type, const std::string &path);

/// The first copy of `path` read as INI, as `openConfigFile` finds it; an empty tree when there is
/// none.
RawConfig readConfigFile(StandardPath::Type type, const std::string &path);

/// The file that `openConfigFile` opened, read as INI; an empty tree for an invalid file. Throws
/// as above when it cannot be read.
RawConfig readConfigFile(StandardPathFile file);

/// Whether the tree sets one of `keys` elsewhere than in `section`, as a file does whose header
/// is written in another case or broken: the keys are there, but not where they are read.
bool setsKeysOutside(const RawConfig &tree, std::string_view section,
                     std::initializer_list<std::string_view> keys);

/// The text of the file that `openConfigFile` opened; empty for an invalid file. Throws as above
/// when it cannot be read.
std::string readConfigText(StandardPathFile file);

} // namespace kemro
