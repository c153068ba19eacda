// The login name from the user database, else from LOGNAME or USER.

#include <kemro/platform/user.h>

#include "environment.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace kemro::platform {

std::string userName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->pw_name;
    }
    for (const char *name : {"LOGNAME", "USER"}) {
        if (auto value = environment(name)) {
            return *value;
        }
    }
    return {};
}

} // namespace kemro::platform
