// Putting back into the profile of the groups in use what the stored profile holds that this run
// could not use, each in its place.

#include "inputmethodprofile.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kemro {

namespace {

/// `current` with the elements of `stored` that it lacks and that `keep` accepts put back where
/// they stood: each after the element that came before it in `stored`, or first when none did. The
/// n-th occurrence of a name in `stored` stands for the n-th in `current`, which `adopt` is given
/// with it.
template <typename T, typename Name, typename Keep, typename Adopt>
std::vector<T> mergeInPlace(const std::vector<const T *> &stored, std::vector<T> current, Name name,
                            Keep keep, Adopt adopt) {
    struct Occurrences {
        std::vector<std::size_t> positions;
        std::size_t passed = 0;
    };
    std::unordered_map<std::string_view, Occurrences> occurrences;
    for (std::size_t i = 0; i < current.size(); ++i) {
        occurrences[name(current[i])].positions.push_back(i);
    }
    // Each element put back, with the number of elements of `current` that go before it, which
    // is never less than for the one before.
    std::vector<std::pair<std::size_t, const T *>> kept;
    std::size_t after = 0;
    for (const T *element : stored) {
        const auto found = occurrences.find(name(*element));
        if (found == occurrences.end()) {
            if (keep(*element)) {
                kept.emplace_back(after, element);
            }
        } else if (auto &[positions, passed] = found->second; passed < positions.size()) {
            const auto position = positions[passed++];
            adopt(current[position], *element);
            after = std::max(after, position + 1);
        }
    }
    if (kept.empty()) {
        return current;
    }
    std::vector<T> merged;
    merged.reserve(current.size() + kept.size());
    auto next = kept.begin();
    for (std::size_t i = 0; i <= current.size(); ++i) {
        for (; next != kept.end() && next->first == i; ++next) {
            merged.push_back(*next->second);
        }
        if (i < current.size()) {
            merged.push_back(std::move(current[i]));
        }
    }
    return merged;
}

template <typename T>
void append(std::vector<T> &to, const std::vector<T> &from) {
    to.insert(to.end(), from.begin(), from.end());
}

/// The copies of a group name that the reader took, as it merged them.
struct GroupCopies {
    /// The items before gaps, copy after copy.
    std::vector<const ProfileItem *> items;
    /// The items after gaps, copy after copy.
    std::vector<const ProfileItem *> afterGaps;
    /// Every copy, in file order; the reader keeps the default input method of the last.
    std::vector<const ProfileGroup *> all;
};

/// The copies of each stored group name in use that the reader took.
std::unordered_map<std::string_view, GroupCopies>
copiesInUse(const StoredProfile &stored,
            const std::unordered_map<std::string_view, const ProfileGroup *> &inUse) {
    std::unordered_map<std::string_view, GroupCopies> copies;
    for (std::size_t g = 0; g < stored.groupsRead; ++g) {
        const auto &group = stored.profile.groups[g];
        if (!isReadable(group) || !inUse.contains(group.name)) {
            continue;
        }
        auto &copy = copies[group.name];
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            (i < stored.itemsRead[g] ? copy.items : copy.afterGaps).push_back(&group.items[i]);
        }
        copy.all.push_back(&group);
    }
    return copies;
}

/// The group in use with what its stored copies hold that could not be used back in place, and
/// the number of its items before those that followed gaps.
std::pair<ProfileGroup, std::size_t>
mergeGroup(const GroupCopies &stored, const ProfileGroup &current, const ProfileGroup *saved,
           const std::function<bool(const std::string &)> &isUnusable) {
    ProfileGroup merged{.name = current.name,
                        .defaultLayout = current.defaultLayout,
                        .defaultInputMethod = current.defaultInputMethod};
    // An input method that came later in this run is in use where the user put it.
    merged.items = mergeInPlace(
        stored.items, current.items,
        [](const ProfileItem &item) -> const std::string & { return item.name; },
        [&](const ProfileItem &item) { return isUnusable(item.name); },
        [](ProfileItem &inUse, const ProfileItem &read) { inUse.kept = read.kept; });
    const auto itemsRead = merged.items.size();
    merged.items.reserve(itemsRead + stored.afterGaps.size());
    for (const auto *item : stored.afterGaps) {
        merged.items.push_back(*item);
    }
    // The rule chose another default while the stored one could not be used; one that the user
    // picked since wins.
    const auto &storedDefault = stored.all.back()->defaultInputMethod;
    if (!storedDefault.empty() && isUnusable(storedDefault) &&
        (!saved || saved->defaultInputMethod == current.defaultInputMethod)) {
        merged.defaultInputMethod = storedDefault;
    }
    for (const auto *copy : stored.all) {
        if (const auto &kept = *copy->kept; !kept.empty()) {
            append(merged.kept->lines, kept.lines);
            append(merged.kept->sections, kept.sections);
            if (!merged.kept->value) {
                merged.kept->value = kept.value;
            }
        }
    }
    merged.following = stored.all.front()->following;
    return {std::move(merged), itemsRead};
}

/// The groups by name; the first of a name counts.
std::unordered_map<std::string_view, const ProfileGroup *>
byName(const std::vector<ProfileGroup> &groups) {
    std::unordered_map<std::string_view, const ProfileGroup *> found;
    for (const auto &group : groups) {
        found.emplace(group.name, &group);
    }
    return found;
}

/// The names of the stored group order before a gap, or of the stored groups when it has none.
std::vector<const std::string *> storedOrder(const StoredProfile &stored) {
    std::vector<const std::string *> names;
    if (stored.orderRead == 0) {
        for (const auto &group : stored.profile.groups) {
            names.push_back(&group.name);
        }
    } else {
        for (std::size_t i = 0; i < stored.orderRead; ++i) {
            names.push_back(&stored.profile.groupOrder[i]);
        }
    }
    return names;
}

} // namespace

StoredProfile keepUnusable(const StoredProfile &stored, const Profile &current,
                           const Profile &saved,
                           const std::function<bool(const std::string &)> &wasRead,
                           const std::function<bool(const std::string &)> &isUnusable) {
    const auto inUse = byName(current.groups);
    const auto savedGroups = byName(saved.groups);
    const auto copies = copiesInUse(stored, inUse);
    const auto &storedGroups = stored.profile.groups;
    StoredProfile merged;
    merged.top = stored.top;
    merged.order = stored.order;
    auto &groups = merged.profile.groups;
    groups.reserve(storedGroups.size() + current.groups.size());
    const auto add = [&](ProfileGroup group, std::size_t itemsRead) {
        groups.push_back(std::move(group));
        merged.itemsRead.push_back(itemsRead);
    };
    // The sections outside any part that followed a group that is not written here follow the
    // group before it.
    const auto passOn = [&](const ProfileGroup &group) {
        append(groups.empty() ? merged.top.sections : groups.back().following, group.following);
    };
    std::unordered_set<std::string_view> written;
    std::unordered_set<std::string_view> keptGroups;
    for (std::size_t g = 0; g < stored.groupsRead; ++g) {
        const auto &group = storedGroups[g];
        const auto found = copies.find(group.name);
        if (found != copies.end() && isReadable(group)) {
            if (written.insert(group.name).second) {
                const auto savedGroup = savedGroups.find(group.name);
                auto [mergedGroup, itemsRead] = mergeGroup(
                    found->second, *inUse.at(group.name),
                    savedGroup == savedGroups.end() ? nullptr : savedGroup->second, isUnusable);
                add(std::move(mergedGroup), itemsRead);
            } else {
                passOn(group);
            }
        } else if (!isReadable(group) || !wasRead(group.name)) {
            add(group, stored.itemsRead[g]);
            keptGroups.insert(group.name);
        } else {
            passOn(group);
        }
    }
    for (const auto &group : current.groups) {
        if (!written.contains(group.name)) {
            add(group, group.items.size());
        }
    }
    merged.groupsRead = groups.size();
    for (std::size_t g = stored.groupsRead; g < storedGroups.size(); ++g) {
        groups.push_back(storedGroups[g]);
        keptGroups.insert(storedGroups[g].name);
    }
    auto &order = merged.profile.groupOrder;
    order = mergeInPlace(
        storedOrder(stored), current.groupOrder, std::identity(),
        [&](const std::string &name) { return keptGroups.contains(name); },
        [](std::string &, const std::string &) {});
    merged.orderRead = order.size();
    const auto &storedNames = stored.profile.groupOrder;
    order.insert(order.end(), storedNames.begin() + static_cast<std::ptrdiff_t>(stored.orderRead),
                 storedNames.end());
    return merged;
}

StoredProfile outsideGroups(const StoredProfile &stored) {
    StoredProfile outside;
    outside.top = stored.top;
    outside.order = stored.order;
    for (const auto &group : stored.profile.groups) {
        append(outside.top.sections, group.following);
    }
    return outside;
}

} // namespace kemro
