// Shell quoting, and the command that runs the install script with a fresh log.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace kemro::installer {

/// The value in single quotes, each quote within it written as '\'' so that the shell takes
/// the whole as one word and interprets no character.
std::string shellQuote(std::string_view value);

/// The script, the user and the resources directory as three quoted words, standard error
/// redirected into the log. Run with administrator rights, it first replaces whatever the log's
/// name holds (a link, a special file, another user's file) with a fresh file that only `owner`
/// can read, never following a link, moving a directory into a fresh directory beside it, trying
/// again a few times when something takes the name meanwhile, and runs the script in its own
/// place only when it could, so that the script's ending is the command's.
std::string installCommand(std::string_view script, std::string_view user,
                           std::string_view resources, std::string_view log, uid_t owner);

} // namespace kemro::installer
