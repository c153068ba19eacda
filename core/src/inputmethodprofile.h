#pragma once

// The group profile, "profile" in the package configuration directory: the groups with their
// items, and the group order whose first name is the current group.

#include <kemro/config/option.h>
#include <kemro/core/inputmethodgroup.h>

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

/// What a profile holds that can be used.
struct ProfileGroups {
    InputMethodGroupMap groups;
    /// The profile's group order, or the groups in file order when it has none. It may name groups
    /// that were dropped.
    std::vector<std::string> order;
};

/// The usable groups of a profile. Groups without a name or a default layout are dropped silently;
/// items that `isKnown` refuses, and groups left without items, are dropped with a warning. A name
/// that occurs twice adds to the group of its first occurrence.
ProfileGroups groupsFromProfile(const InputMethodConfig &profile,
                                const std::function<bool(const std::string &inputMethod)> &isKnown);

/// `current`, the profile of the groups in use, with what `stored` holds that this run could not
/// use put back in its place: the items of input methods that `isUnusable` names, and the groups
/// that were not read (`wasRead` refuses their names). A group that was read and is no longer in
/// use was removed. `saved` is the profile of the groups in use when `stored` was read or written:
/// a stored default input method that could not be used comes back unless the group's default
/// changed since.
InputMethodConfig
keepUnusable(const InputMethodConfig &stored, const InputMethodConfig &current,
             const InputMethodConfig &saved,
             const std::function<bool(const std::string &group)> &wasRead,
             const std::function<bool(const std::string &inputMethod)> &isUnusable);

/// The profile of the groups, each written once in the order given, and of the group order.
InputMethodConfig profileFromGroups(const InputMethodGroupMap &groups,
                                    const std::vector<std::string> &order);

} // namespace kemro
