#include "inputmethodprofile.h"

#include <algorithm>
#include <functional>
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

/// `current` with the elements of `stored` that `keep` accepts inserted where they stood: each
/// after the element of the same name that came before it in `stored`, or first when none did.
template <typename T, typename Name, typename Keep>
std::vector<T> mergeInPlace(const std::vector<T> &stored, std::vector<T> current, Name name,
                            Keep keep) {
    std::size_t next = 0;
    for (const auto &element : stored) {
        if (keep(element)) {
            current.insert(current.begin() + static_cast<std::ptrdiff_t>(next++), element);
        } else if (const auto found = std::ranges::find(current, name(element), name);
                   found != current.end()) {
            next = std::max(next, static_cast<std::size_t>(found - current.begin()) + 1);
        }
    }
    return current;
}

/// The group in use with the unusable items of its stored copy back in place.
InputMethodGroupConfig mergeGroup(const InputMethodGroupConfig &stored,
                                  const InputMethodGroupConfig &current,
                                  const InputMethodGroupConfig *saved,
                                  const std::function<bool(const std::string &)> &isUnusable) {
    const auto name = [](const InputMethodGroupItemConfig &item) -> const std::string & {
        return *item.name;
    };
    auto merged = current;
    // An input method that came later in this run is in use where the user put it.
    merged.items.setValue(mergeInPlace(*stored.items, *current.items, name, [&](const auto &item) {
        return isUnusable(*item.name) &&
               std::ranges::find(*current.items, *item.name, name) == current.items->end();
    }));
    // The rule chose another default while the stored one could not be used; one that the user
    // picked since wins.
    if (isUnusable(*stored.defaultInputMethod) &&
        (!saved || *saved->defaultInputMethod == *current.defaultInputMethod)) {
        merged.defaultInputMethod.setValue(*stored.defaultInputMethod);
    }
    return merged;
}

} // namespace

InputMethodConfig keepUnusable(const InputMethodConfig &stored, const InputMethodConfig &current,
                               const InputMethodConfig &saved,
                               const std::function<bool(const std::string &)> &wasRead,
                               const std::function<bool(const std::string &)> &isUnusable) {
    std::unordered_map<std::string, const InputMethodGroupConfig *> inUse;
    for (const auto &group : *current.groups) {
        inUse.emplace(*group.name, &group);
    }
    std::unordered_map<std::string, const InputMethodGroupConfig *> savedGroups;
    for (const auto &group : *saved.groups) {
        savedGroups.emplace(*group.name, &group);
    }
    InputMethodConfig merged;
    auto &groups = merged.groups.mutableValue();
    std::unordered_set<std::string> written;
    std::unordered_set<std::string> keptGroups;
    std::vector<std::string> storedNames;
    for (const auto &group : *stored.groups) {
        const auto &name = *group.name;
        storedNames.push_back(name);
        if (const auto found = inUse.find(name); found != inUse.end()) {
            if (written.insert(name).second) {
                const auto savedGroup = savedGroups.find(name);
                groups.push_back(mergeGroup(
                    group, *found->second,
                    savedGroup == savedGroups.end() ? nullptr : savedGroup->second, isUnusable));
            }
        } else if (!wasRead(name)) {
            groups.push_back(group);
            keptGroups.insert(name);
        }
    }
    for (const auto &group : *current.groups) {
        if (!written.contains(*group.name)) {
            groups.push_back(group);
        }
    }
    const auto &storedOrder = stored.groupOrder->empty() ? storedNames : *stored.groupOrder;
    merged.groupOrder.setValue(mergeInPlace(
        storedOrder, *current.groupOrder, std::identity(), [&](const std::string &name) {
            return keptGroups.contains(name) && !inUse.contains(name);
        }));
    return merged;
}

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
