#include <kemro/platform/workspace.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

extern char **environ;

namespace kemro::platform {
namespace {

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool isUrlCharacter(char c) { return c > ' ' && c < 0x7f; }

} // namespace

std::optional<Url> Url::parse(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size() ||
        !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::all_of(text.begin(), text.begin() + colon, isSchemeCharacter) ||
        !std::all_of(text.begin() + colon, text.end(), isUrlCharacter)) {
        return std::nullopt;
    }
    return Url(text);
}

bool openUrl(const Url &url) {
    std::string program = "xdg-open";
    std::string address = url.text();
    char *argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The handler may keep running for as long as the browser does; reap it whenever it ends.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace kemro::platform
