// Finds and reads configuration files, telling an unreadable file from a missing one.

#include "configfile.h"

#include <kemro/config/iniparser.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/stringutils.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kemro {
namespace {

std::vector<std::string> candidates(StandardPath::Type type, const std::string &path) {
    if (path.starts_with('/')) {
        return {path};
    }
    std::vector<std::string> result;
    StandardPath::global().scanDirectories(type, [&](const std::string &directory, bool) {
        result.push_back(fs::cleanPath(stringutils::joinPath(directory, path)));
        return true;
    });
    return result;
}

bool isAbsent(int error) { return error == ENOENT || error == ENOTDIR; }

} // namespace

StandardPathFile openConfigFile(StandardPath::Type type, const std::string &path) {
    for (const auto &candidate : candidates(type, path)) {
        auto file = StandardPath::global().open(type, candidate, O_RDONLY);
        if (file.isValid()) {
            return file;
        }
        if (const int error = errno; !isAbsent(error)) {
            throw std::runtime_error(
                "Could not read " + candidate + ": " +
                (error == EINVAL ? "not a regular file" : std::strerror(error)));
        }
    }
    return {};
}

RawConfig readConfigFile(StandardPath::Type type, const std::string &path) {
    return readConfigFile(openConfigFile(type, path));
}

RawConfig readConfigFile(StandardPathFile file) {
    RawConfig config;
    if (!file.isValid()) {
        return config;
    }
    // The stream takes the descriptor over: a copy of it could fail for want of descriptors.
    const auto stream = fs::openFD(file, "rb");
    if (!stream) {
        throw std::runtime_error("Could not read " + file.path() + ": " + std::strerror(errno));
    }
    readFromIni(config, stream.get());
    return config;
}

bool setsKeysOutside(const RawConfig &tree, std::string_view section,
                     std::initializer_list<std::string_view> keys) {
    const bool noneOutside = tree.visitSubItems(
        [section, keys](const RawConfig &node, const std::string &path) {
            const bool inSection = path.starts_with(section) &&
                                   (path.size() == section.size() || path[section.size()] == '/');
            return inSection || std::ranges::find(keys, node.name()) == keys.end();
        },
        {}, true);
    return !noneOutside;
}

std::string readConfigText(StandardPathFile file) {
    std::string text;
    if (!file.isValid()) {
        return text;
    }
    for (;;) {
        constexpr std::size_t chunk = 64 * 1024;
        const auto size = text.size();
        text.resize(size + chunk);
        const auto count = fs::safeRead(file.fd(), text.data() + size, chunk);
        if (count < 0) {
            throw std::runtime_error("Could not read " + file.path() + ": " + std::strerror(errno));
        }
        text.resize(size + static_cast<std::size_t>(count));
        if (count == 0) {
            return text;
        }
    }
}

} // namespace kemro
