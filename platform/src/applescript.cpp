// Writes the source that runs a shell command with administrator privileges.

#include <kemro/platform/applescript.h>

#include "applescriptsource.h"

namespace kemro::platform {

std::string administratorShellScript(std::string_view command) {
    std::string source(shellScriptPrefix);
    for (const char c : command) {
        if (c == '\\' || c == '"') {
            source += '\\';
        }
        source += c;
    }
    source += '"';
    source += privilegedSuffix;
    return source;
}

} // namespace kemro::platform
