// Where files of a type are looked for, for the log lines that say so: the directories in the
// order that lookups try them, and the copies of a file that its first copy hides.
#pragma once

#include <kemro/utils/standardpath.h>

#include <string>

namespace kemro {

/// The directories of `type`, user directory first, separated by ", "; "none" when there is none.
std::string searchOrder(const StandardPath &paths, StandardPath::Type type);

/// Logs (Info) which copy of `path` in the directories of `type` is read, when a later directory
/// holds another one that it hides: a stale copy in an earlier directory otherwise wins unseen.
/// `what` names what the file describes, as "addon exampletable".
void reportHiddenCopies(const StandardPath &paths, StandardPath::Type type, const std::string &path,
                        const std::string &what);

} // namespace kemro
