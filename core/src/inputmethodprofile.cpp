// Reading the group profile, and the profile of the groups in use.

#include "inputmethodprofile.h"

#include <kemro/config/iniparser.h>
#include <kemro/utils/misc.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <new>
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

ProfileItem plainItem(const InputMethodGroupItemConfig &config) {
    return {.name = *config.name, .layout = *config.layout};
}

ProfileGroup plainGroup(const InputMethodGroupConfig &config) {
    ProfileGroup group{.name = *config.name,
                       .defaultLayout = *config.defaultLayout,
                       .defaultInputMethod = *config.defaultInputMethod};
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
    const auto nodes = listedChildren(node.get("Items").get());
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

/// Reads the names of the group order after a gap into `order`, which holds those before it, and
/// gives the path of the first, "" when there is none. A name that is empty names no group; a key
/// below it may have made it.
std::string addOrderAfterGap(std::vector<std::string> &order, const RawConfig &tree) {
    const auto nodes = listedChildren(tree.get("GroupOrder").get());
    std::string first;
    for (auto next = nodes.begin() + static_cast<std::ptrdiff_t>(order.size()); next < nodes.end();
         ++next) {
        if (const auto &name = next->second->value(); !name.empty()) {
            if (first.empty()) {
                first = "GroupOrder/" + std::to_string(next->first);
            }
            order.push_back(name);
        }
    }
    return first;
}

/// The tree of the text, as the INI reader reads it.
RawConfig treeOf(std::string_view text) {
    RawConfig tree;
    if (!text.empty()) {
        const UniqueFilePtr stream(fmemopen(const_cast<char *>(text.data()), text.size(), "rb"));
        if (!stream) {
            throw std::bad_alloc();
        }
        readFromIni(tree, stream.get());
    }
    return tree;
}

ProfileGroup profileGroup(const InputMethodGroup &group) {
    ProfileGroup profile{.name = group.name(),
                         .defaultLayout = group.defaultLayout(),
                         .defaultInputMethod = group.defaultInputMethod()};
    profile.items.reserve(group.inputMethodList().size());
    for (const auto &item : group.inputMethodList()) {
        profile.items.push_back({.name = item.name(), .layout = item.layout()});
    }
    return profile;
}

} // namespace

std::optional<std::size_t> listIndex(std::string_view name) {
    std::size_t index = 0;
    const auto *end = name.data() + name.size();
    if (const auto [last, error] = std::from_chars(name.data(), end, index);
        error == std::errc() && last == end && (name == "0" || !name.starts_with('0'))) {
        return index;
    }
    return std::nullopt;
}

std::vector<std::pair<std::size_t, const RawConfig *>> listedChildren(const RawConfig *list) {
    std::vector<std::pair<std::size_t, const RawConfig *>> children;
    if (!list) {
        return children;
    }
    list->visitSubItems([&](const RawConfig &child, const std::string &name) {
        if (const auto index = listIndex(name)) {
            children.emplace_back(*index, &child);
        }
        return true;
    });
    std::ranges::sort(children, {}, &std::pair<std::size_t, const RawConfig *>::first);
    return children;
}

StoredProfile readStoredProfile(std::string_view text, const std::string &file) {
    const auto tree = treeOf(text);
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
    stored.orderRead = stored.profile.groupOrder.size();

    std::string firstAfterGap;
    const auto groupNodes = listedChildren(tree.get("Groups").get());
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
    auto first = addOrderAfterGap(stored.profile.groupOrder, tree);
    if (firstAfterGap.empty()) {
        firstAfterGap = std::move(first);
    }
    if (!firstAfterGap.empty()) {
        KEMRO_LOG(Warn) << "Section " << firstAfterGap << " of " << file
                        << " follows a gap in the numbering and is not read, nor is any other "
                           "section after a gap. Kept, and numbered on from the others by the "
                           "next save that writes the file, so that the run after reads them.";
    }
    keepWhatIsNotRead(text, tree, stored);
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
    result.order =
        profile.orderRead == 0
            ? std::move(namesSeen)
            : std::vector(order.begin(),
                          order.begin() + static_cast<std::ptrdiff_t>(profile.orderRead));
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

} // namespace kemro
