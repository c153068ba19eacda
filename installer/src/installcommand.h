#pragma once

#include <string>
#include <string_view>

namespace kemro::installer {

/// The value in single quotes, each quote within it written as '\'' so that the shell takes
/// the whole as one word and interprets no character.
std::string shellQuote(std::string_view value);

/// The script, the user and the resources directory as three quoted words, standard error
/// redirected into the log.
std::string installCommand(std::string_view script, std::string_view user,
                           std::string_view resources, std::string_view log);

} // namespace kemro::installer
