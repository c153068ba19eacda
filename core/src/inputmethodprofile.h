// The group profile, "profile" in the package configuration directory: the groups with their
// items, and the group order whose first name is the current group.
#pragma once

#include <kemro/config/option.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/inputmethodgroup.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kemro {

class InputMethodGroupItemConfig : public Configuration {
    KEMRO_CONFIGURATION(InputMethodGroupItemConfig);

    Option<std::string> name{this, "Name", "Name"};
    Option<std::string> layout{this, "Layout", "Layout"};
};

class InputMethodGroupConfig : public Configuration {
    KEMRO_CONFIGURATION(InputMethodGroupConfig);

    Option<std::string> name{this, "Name", "Group Name"};
    Option<std::vector<InputMethodGroupItemConfig>> items{this, "Items", "Items"};
    Option<std::string> defaultLayout{this, "Default Layout", "Layout"};
    Option<std::string> defaultInputMethod{this, "DefaultIM", "Default Input Method"};
};

class InputMethodConfig : public Configuration {
    KEMRO_CONFIGURATION(InputMethodConfig);

    Option<std::vector<InputMethodGroupConfig>> groups{this, "Groups", "Groups"};
    Option<std::vector<std::string>> groupOrder{this, "GroupOrder", "Group Order"};
};

using InputMethodGroupMap = std::unordered_map<std::string, InputMethodGroup>;

// A profile in plain values. The configuration classes above read and write the file; saving
// copies and compares every item, which costs a configuration object an allocation per option.
struct ProfileItem {
    std::string name;
    std::string layout;

    bool operator==(const ProfileItem &) const = default;
};

struct ProfileGroup {
    std::string name;
    std::string defaultLayout;
    std::string defaultInputMethod;
    std::vector<ProfileItem> items;

    bool operator==(const ProfileGroup &) const = default;
};

struct Profile {
    std::vector<ProfileGroup> groups;
    std::vector<std::string> groupOrder;

    bool operator==(const Profile &) const = default;
};

/// A profile as its file holds it. Lists are read up to the first gap in their numbering; the
/// groups and items after a gap are not offered, but are kept, after the others, for the save.
struct StoredProfile {
    /// Every group and item, each list in the order of its numbers.
    Profile profile;
    /// How many of the groups come before a gap.
    std::size_t groupsRead = 0;
    /// For each of those, how many of its items come before a gap.
    std::vector<std::size_t> itemsRead;
};

/// Whether the reader takes the group: one without a name or a default layout is passed over.
inline bool isReadable(const ProfileGroup &group) {
    return !group.name.empty() && !group.defaultLayout.empty();
}

/// The profile in `tree`, read from `file`. A Warn line names the file and the first section
/// that follows a gap.
StoredProfile readStoredProfile(const RawConfig &tree, const std::string &file);

/// What a profile holds that can be used.
struct ProfileGroups {
    InputMethodGroupMap groups;
    /// The profile's group order, or the groups in file order when it has none. It may name groups
    /// that were dropped.
    std::vector<std::string> order;
};

/// The usable groups of the groups and items of a profile that come before gaps. Groups without a
/// name or a default layout are dropped silently; items that `isKnown` refuses, and groups left
/// without items, are dropped with a warning. A name that occurs twice adds to the group of its
/// first occurrence.
ProfileGroups groupsFromProfile(const StoredProfile &profile,
                                const std::function<bool(const std::string &inputMethod)> &isKnown);

/// `current`, the profile of the groups in use, with what `stored` holds that this run could not
/// use put back in its place: the items of input methods that `isUnusable` names, and the groups
/// that were not read (`wasRead` refuses their names, or they lack a name or a default layout).
/// The copies of a group name that were read are written as one group, in the place of the first.
/// A group that was read and is no longer in use was removed. What followed gaps comes after the
/// rest: the groups after all others, the items after their group's. `saved` is the profile of
/// the groups in use when `stored` was read or written: a stored default input method that could
/// not be used comes back unless the group's default changed since.
StoredProfile keepUnusable(const StoredProfile &stored, const Profile &current,
                           const Profile &saved,
                           const std::function<bool(const std::string &group)> &wasRead,
                           const std::function<bool(const std::string &inputMethod)> &isUnusable);

/// The profile of the groups, each written once in the order given, and of the group order.
Profile profileFromGroups(const InputMethodGroupMap &groups, const std::vector<std::string> &order);

/// The tree of the file, as `InputMethodConfig::save` lays it out.
RawConfig profileTree(const Profile &profile);

} // namespace kemro
