// Reading and writing the group profile.

#include "inputmethodprofile.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <span>
#include <unordered_set>
#include <utility>

namespace kemro {

namespace {

void addItems(InputMethodGroup &group, std::span<const ProfileItem> items,
              const std::function<bool(const std::string &)> &isKnown) {
    for (const auto &item : items) {
        if (!isKnown(item.name)) {
            KEMRO_LOG(Warn) << "Group Item " << item.name << " in group " << group.name()
                            << " is not valid. Removed.";
            continue;
        }
        group.inputMethodList().emplace_back(item.name).setLayout(item.layout);
    }
}

/// The children of `list` that are named by an index, in the order of the indexes. A list's
/// reader takes them from 0 up to a gap, and no other child.
std::vector<std::pair<std::size_t, const RawConfig *>> listed(const RawConfig *list) {
    std::vector<std::pair<std::size_t, const RawConfig *>> children;
    if (!list) {
        return children;
    }
    list->visitSubItems([&](const RawConfig &child, const std::string &name) {
        std::size_t index = 0;
        const auto *end = name.data() + name.size();
        // Decimal without a leading zero, as the reader names them.
        if (const auto [last, error] = std::from_chars(name.data(), end, index);
            error == std::errc() && last == end && name == std::to_string(index)) {
            children.emplace_back(index, &child);
        }
        return true;
    });
    std::ranges::sort(children, {}, &std::pair<std::size_t, const RawConfig *>::first);
    return children;
}

ProfileItem plainItem(const InputMethodGroupItemConfig &config) {
    return {*config.name, *config.layout};
}

ProfileGroup plainGroup(const InputMethodGroupConfig &config) {
    ProfileGroup group{*config.name, *config.defaultLayout, *config.defaultInputMethod, {}};
    group.items.reserve(config.items->size());
    for (const auto &item : *config.items) {
        group.items.push_back(plainItem(item));
    }
    return group;
}

/// Reads the items of `node` that `group` lacks, those after a gap, and gives the name of the
/// first, "" when there is none.
std::string addItemsAfterGap(ProfileGroup &group, const RawConfig &node,
                             const std::string &section) {
    const auto nodes = listed(node.get("Items").get());
    auto next = nodes.begin() + static_cast<std::ptrdiff_t>(group.items.size());
    if (next == nodes.end()) {
        return {};
    }
    auto first = section + "/Items/" + std::to_string(next->first);
    InputMethodGroupItemConfig config;
    for (; next != nodes.end(); ++next) {
        config.load(*next->second);
        group.items.push_back(plainItem(config));
    }
    return first;
}

ProfileGroup profileGroup(const InputMethodGroup &group) {
    ProfileGroup profile{group.name(), group.defaultLayout(), group.defaultInputMethod(), {}};
    profile.items.reserve(group.inputMethodList().size());
    for (const auto &item : group.inputMethodList()) {
        profile.items.push_back({item.name(), item.layout()});
    }
    return profile;
}

} // namespace

StoredProfile readStoredProfile(const RawConfig &tree, const std::string &file) {
    InputMethodConfig config;
    config.load(tree);
    StoredProfile stored;
    auto &groups = stored.profile.groups;
    for (const auto &group : *config.groups) {
        groups.push_back(plainGroup(group));
        stored.itemsRead.push_back(group.items->size());
    }
    stored.groupsRead = groups.size();
    stored.profile.groupOrder = *config.groupOrder;

    std::string firstAfterGap;
    const auto groupNodes = listed(tree.get("Groups").get());
    InputMethodGroupConfig groupConfig;
    for (std::size_t g = 0; g < groupNodes.size(); ++g) {
        const auto &[index, node] = groupNodes[g];
        const auto section = "Groups/" + std::to_string(index);
        if (g >= stored.groupsRead) {
            if (firstAfterGap.empty()) {
                firstAfterGap = section;
            }
            groupConfig.load(*node);
            groups.push_back(plainGroup(groupConfig));
        }
        auto first = addItemsAfterGap(groups[g], *node, section);
        if (firstAfterGap.empty()) {
            firstAfterGap = std::move(first);
        }
    }
    if (!firstAfterGap.empty()) {
        KEMRO_LOG(Warn) << "Section " << firstAfterGap << " of " << file
                        << " follows a gap in the numbering and is not read, nor is any other "
                           "section after a gap. Kept.";
    }
    return stored;
}

ProfileGroups groupsFromProfile(const StoredProfile &profile,
                                const std::function<bool(const std::string &)> &isKnown) {
    ProfileGroups result;
    std::vector<std::string> namesSeen;
    for (std::size_t g = 0; g < profile.groupsRead; ++g) {
        const auto &stored = profile.profile.groups[g];
        if (!isReadable(stored)) {
            continue;
        }
        const auto &name = stored.name;
        auto &group = result.groups.try_emplace(name, name).first->second;
        namesSeen.push_back(name);
        group.setDefaultLayout(stored.defaultLayout);
        addItems(group, std::span(stored.items).first(profile.itemsRead[g]), isKnown);
        if (group.inputMethodList().empty()) {
            KEMRO_LOG(Warn) << "Group " << name << " is empty. Removed.";
            result.groups.erase(name);
            continue;
        }
        group.setDefaultInputMethod(stored.defaultInputMethod);
    }
    const auto &order = profile.profile.groupOrder;
    result.order = order.empty() ? std::move(namesSeen) : order;
    return result;
}

Profile profileFromGroups(const InputMethodGroupMap &groups,
                          const std::vector<std::string> &order) {
    Profile profile;
    profile.groupOrder = order;
    profile.groups.reserve(groups.size());
    std::unordered_set<std::string_view> written;
    for (const auto &name : order) {
        if (const auto found = groups.find(name);
            found != groups.end() && written.insert(found->first).second) {
            profile.groups.push_back(profileGroup(found->second));
        }
    }
    // A group that the order misses would otherwise be lost with the next save.
    for (const auto &[name, group] : groups) {
        if (!written.contains(name)) {
            profile.groups.push_back(profileGroup(group));
        }
    }
    return profile;
}

RawConfig profileTree(const Profile &profile) {
    RawConfig tree;
    // One configuration of each class lays out all sections of its kind, with their comments,
    // as saving one whole InputMethodConfig would.
    InputMethodConfig top;
    top.groupOrder.setValue(profile.groupOrder);
    top.save(tree);
    const auto groups = tree.get("Groups", true);
    InputMethodGroupConfig groupConfig;
    InputMethodGroupItemConfig itemConfig;
    for (std::size_t g = 0; g < profile.groups.size(); ++g) {
        const auto &group = profile.groups[g];
        const auto groupNode = groups->get(std::to_string(g), true);
        groupConfig.name.setValue(group.name);
        groupConfig.defaultLayout.setValue(group.defaultLayout);
        groupConfig.defaultInputMethod.setValue(group.defaultInputMethod);
        groupConfig.save(*groupNode);
        const auto items = groupNode->get("Items", true);
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            itemConfig.name.setValue(group.items[i].name);
            itemConfig.layout.setValue(group.items[i].layout);
            itemConfig.save(*items->get(std::to_string(i), true));
        }
    }
    return tree;
}

} // namespace kemro
