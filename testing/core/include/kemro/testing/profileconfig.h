// configText, a group profile as the INI writer lays out the configuration that holds it: the
// shape that the profile's own writer must give. For the core's tests and fuzzers, which see its
// private headers.
#pragma once

#include "inputmethodprofile.h"

#include <kemro/testing/initext.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kemro::test {

/// The text of an `InputMethodConfig` that holds the profile's values; empty when the writer
/// reports a failure.
inline std::optional<std::string> configText(const Profile &profile) {
    InputMethodConfig config;
    std::vector<InputMethodGroupConfig> groups(profile.groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto &group = profile.groups[g];
        groups[g].name.setValue(group.name);
        groups[g].defaultLayout.setValue(group.defaultLayout);
        groups[g].defaultInputMethod.setValue(group.defaultInputMethod);
        std::vector<InputMethodGroupItemConfig> items(group.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].name.setValue(group.items[i].name);
            items[i].layout.setValue(group.items[i].layout);
        }
        groups[g].items.setValue(std::move(items));
    }
    config.groups.setValue(std::move(groups));
    config.groupOrder.setValue(profile.groupOrder);
    RawConfig tree;
    config.save(tree);
    return toIni(tree);
}

} // namespace kemro::test
