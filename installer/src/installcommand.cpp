#include "installcommand.h"

namespace kemro::installer {

std::string shellQuote(std::string_view value) {
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string installCommand(std::string_view script, std::string_view user,
                           std::string_view resources, std::string_view log) {
    return shellQuote(script) + " " + shellQuote(user) + " " + shellQuote(resources) + " 2>" +
           shellQuote(log);
}

} // namespace kemro::installer
