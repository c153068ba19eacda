#pragma once

#include <kemro/config/rawconfig.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

#include <string>

namespace kemro::test {

/// Every descendant in pre-order, as "path=value;".
inline std::string outline(const RawConfig &config) {
    std::string text;
    const auto append = [&](const RawConfig &node, const std::string &path) {
        text += path + "=" + node.value() + ";";
        return true;
    };
    config.visitSubItems(append, "", true);
    return text;
}

/// The home directory of `StandardPath::global()`. There is one per process, like that instance.
inline const TempDir &globalHome() {
    static const TempDir home;
    static const auto isolated = isolatePaths(home.path(), home.path());
    return home;
}

} // namespace kemro::test
