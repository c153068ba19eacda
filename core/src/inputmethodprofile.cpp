#include "inputmethodprofile.h"

#include <unordered_set>

namespace kemro {

namespace {

void addItems(InputMethodGroup &group, const InputMethodGroupConfig &config,
              const std::function<bool(const std::string &)> &isKnown) {
    for (const auto &item : *config.items) {
        if (!isKnown(*item.name)) {
            KEMRO_LOG(Warn) << "Group Item " << *item.name << " in group " << group.name()
                            << " is not valid. Removed.";
            continue;
        }
        group.inputMethodList().emplace_back(*item.name).setLayout(*item.layout);
    }
}

InputMethodGroupConfig groupConfig(const InputMethodGroup &group) {
    InputMethodGroupConfig config;
    config.name.setValue(group.name());
    config.defaultLayout.setValue(group.defaultLayout());
    config.defaultInputMethod.setValue(group.defaultInputMethod());
    auto &items = config.items.mutableValue();
    for (const auto &item : group.inputMethodList()) {
        auto &itemConfig = items.emplace_back();
        itemConfig.name.setValue(item.name());
        itemConfig.layout.setValue(item.layout());
    }
    return config;
}

} // namespace

ProfileGroups groupsFromProfile(const InputMethodConfig &profile,
                                const std::function<bool(const std::string &)> &isKnown) {
    ProfileGroups result;
    std::vector<std::string> namesSeen;
    for (const auto &config : *profile.groups) {
        const auto &name = *config.name;
        if (name.empty() || config.defaultLayout->empty()) {
            continue;
        }
        auto &group = result.groups.try_emplace(name, name).first->second;
        namesSeen.push_back(name);
        group.setDefaultLayout(*config.defaultLayout);
        addItems(group, config, isKnown);
        if (group.inputMethodList().empty()) {
            KEMRO_LOG(Warn) << "Group " << name << " is empty. Removed.";
            result.groups.erase(name);
            continue;
        }
        group.setDefaultInputMethod(*config.defaultInputMethod);
    }
    result.order = profile.groupOrder->empty() ? std::move(namesSeen) : *profile.groupOrder;
    return result;
}

InputMethodConfig profileFromGroups(const InputMethodGroupMap &groups,
                                    const std::vector<std::string> &order) {
    InputMethodConfig profile;
    profile.groupOrder.setValue(order);
    auto &configs = profile.groups.mutableValue();
    std::unordered_set<std::string> written;
    for (const auto &name : order) {
        if (const auto found = groups.find(name);
            found != groups.end() && written.insert(name).second) {
            configs.push_back(groupConfig(found->second));
        }
    }
    // A group that the order misses would otherwise be lost with the next save.
    for (const auto &[name, group] : groups) {
        if (!written.contains(name)) {
            configs.push_back(groupConfig(group));
        }
    }
    return profile;
}

} // namespace kemro
