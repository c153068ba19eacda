// outline, a configuration tree as one line of paths and values for tests.
#pragma once

#include <kemro/config/rawconfig.h>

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

} // namespace kemro::test
