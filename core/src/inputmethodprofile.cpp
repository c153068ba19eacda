// Reading the group profile, and the profile of the groups in use.

#include "inputmethodprofile.h"

#include <kemro/internal/inilines.h>
#include <kemro/utils/stringutils.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <numeric>
#include <span>
#include <unordered_map>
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

/// The keys that the configuration classes read.
struct ProfileKeys {
    std::string groups;
    std::string groupOrder;
    std::string groupName;
    std::string defaultLayout;
    std::string defaultInputMethod;
    std::string items;
    std::string itemName;
    std::string layout;
};

const ProfileKeys &profileKeys() {
    static const ProfileKeys keys = [] {
        const InputMethodConfig profile;
        const InputMethodGroupConfig group;
        const InputMethodGroupItemConfig item;
        return ProfileKeys{.groups = profile.groups.path(),
                           .groupOrder = profile.groupOrder.path(),
                           .groupName = group.name.path(),
                           .defaultLayout = group.defaultLayout.path(),
                           .defaultInputMethod = group.defaultInputMethod.path(),
                           .items = group.items.path(),
                           .itemName = item.name.path(),
                           .layout = item.layout.path()};
    }();
    return keys;
}

/// The first segments of a node's path, and how many it has, counting no further than one past
/// those kept.
struct NodePath {
    static constexpr std::size_t kept = 5;
    std::array<std::string_view, kept> segment{};
    std::size_t count = 0;

    /// The segments of `path` after those held: a tree's node has one per '/'.
    void append(std::string_view path) {
        for (std::size_t start = 0;;) {
            const auto end = std::min(path.find('/', start), path.size());
            if (count < kept) {
                segment[count] = path.substr(start, end - start);
            }
            count = std::min(count + 1, kept + 1);
            if (end == path.size()) {
                return;
            }
            start = end + 1;
        }
    }

    /// Whether the path has `length` segments, the last of them `name`.
    bool ends(std::size_t length, std::string_view name) const {
        return count == length && segment[length - 1] == name;
    }
};

/// The entries of a list by their numbers, in the order that the file first names them; found in
/// constant time, also when the file names them out of order.
template <typename T>
class Numbered {
public:
    /// The entry of the number, and whether it was made now.
    std::pair<T &, bool> at(std::size_t number) {
        if (!numbers.empty() && numbers.back() == number) {
            return {values.back(), false};
        }
        if (index_.empty()) {
            if (numbers.empty() || number > numbers.back()) {
                return add(number);
            }
            if (const auto found = std::ranges::lower_bound(numbers, number); *found == number) {
                return {values[static_cast<std::size_t>(found - numbers.begin())], false};
            }
            // Out of order from here on: those before are indexed once.
            index_.reserve(numbers.size() + 1);
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                index_.emplace(numbers[i], i);
            }
        }
        if (const auto [found, added] = index_.try_emplace(number, numbers.size()); !added) {
            return {values[found->second], false};
        }
        return add(number);
    }

    /// Puts the entries in the order of their numbers.
    void sort() {
        if (index_.empty()) {
            return;
        }
        index_ = {};
        std::vector<std::size_t> order(numbers.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::ranges::sort(order, {}, [this](std::size_t i) { return numbers[i]; });
        std::vector<std::size_t> sortedNumbers;
        std::vector<T> sortedValues;
        sortedNumbers.reserve(order.size());
        sortedValues.reserve(order.size());
        for (const auto i : order) {
            sortedNumbers.push_back(numbers[i]);
            sortedValues.push_back(std::move(values[i]));
        }
        numbers = std::move(sortedNumbers);
        values = std::move(sortedValues);
    }

    /// How many of the sorted entries are numbered from 0 on without a gap.
    std::size_t beforeGap() const {
        std::size_t count = 0;
        while (count < numbers.size() && numbers[count] == count) {
            ++count;
        }
        return count;
    }

    std::vector<std::size_t> numbers;
    std::vector<T> values;

private:
    std::pair<T &, bool> add(std::size_t number) {
        numbers.push_back(number);
        return {values.emplace_back(), true};
    }

    std::unordered_map<std::size_t, std::size_t> index_;
};

struct GroupRead {
    ProfileGroup group;
    Numbered<ProfileItem> items;
};

/// Reads the parts of the profile from its lines, as the INI reader makes them nodes of a tree and
/// the configuration classes read that, without the tree: only the nodes that they read are made.
class PartsReader {
public:
    void read(std::string_view text) {
        ini::forEachLine(text, [this](std::string_view line) { readLine(line); });
    }

    /// The profile read, and the numbers of its groups and items. `firstAfterGap` is the path of
    /// the first section that follows a gap, "" when there is none.
    StoredProfile take(ProfileNumbers &numbers, std::string &firstAfterGap) && {
        StoredProfile stored;
        groups_.sort();
        stored.groupsRead = groups_.beforeGap();
        numbers.groups = std::move(groups_.numbers);
        auto &groups = stored.profile.groups;
        groups.reserve(groups_.values.size());
        numbers.items.reserve(groups_.values.size());
        for (std::size_t g = 0; g < groups_.values.size(); ++g) {
            auto &[group, items] = groups_.values[g];
            items.sort();
            const auto section = [&] { return "Groups/" + std::to_string(numbers.groups[g]); };
            if (g < stored.groupsRead) {
                const auto read = items.beforeGap();
                stored.itemsRead.push_back(read);
                if (read < items.numbers.size() && firstAfterGap.empty()) {
                    firstAfterGap = section() + "/Items/" + std::to_string(items.numbers[read]);
                }
            } else if (firstAfterGap.empty()) {
                firstAfterGap = section();
            }
            group.items = std::move(items.values);
            numbers.items.push_back(std::move(items.numbers));
            groups.push_back(std::move(group));
        }
        groups_ = {};
        order_.sort();
        stored.orderRead = order_.beforeGap();
        auto &order = stored.profile.groupOrder;
        order.reserve(order_.values.size());
        for (std::size_t i = 0; i < order_.values.size(); ++i) {
            // After a gap, a name that is empty names no group; a key below it may have made it.
            if (i >= stored.orderRead && order_.values[i].empty()) {
                continue;
            }
            if (i >= stored.orderRead && firstAfterGap.empty()) {
                firstAfterGap = "GroupOrder/" + std::to_string(order_.numbers[i]);
            }
            order.push_back(std::move(order_.values[i]));
        }
        return stored;
    }

private:
    void readLine(std::string_view text) {
        const auto line = ini::classify(text);
        if (line.kind == ini::Line::Kind::Section) {
            section_ = {};
            section_.append(line.name);
            reach(section_, nullptr);
            // "[]" is the top of the file.
            if (line.name.empty()) {
                section_ = {};
            }
        } else if (line.kind == ini::Line::Kind::Key) {
            // A value that cannot be unescaped makes no node.
            if (const auto value = stringutils::unescapeForValue(line.value)) {
                auto path = section_;
                path.append(line.name);
                reach(path, &*value);
            }
        }
    }

    /// The nodes of the path are made, and a key line's `value` is given to the last of them.
    void reach(const NodePath &path, const std::string *value) {
        const auto &keys = profileKeys();
        const auto &segment = path.segment;
        const auto number = path.count >= 2 ? listIndex(segment[1]) : std::nullopt;
        if (!number) {
            return;
        }
        if (segment[0] == keys.groupOrder) {
            if (auto &name = order_.at(*number).first; value && path.count == 2) {
                name = *value;
            }
            return;
        }
        if (segment[0] != keys.groups) {
            return;
        }
        auto &[group, items] = groups_.at(*number).first;
        if (value) {
            for (const auto &[key, field] :
                 {std::pair{&keys.groupName, &group.name},
                  std::pair{&keys.defaultLayout, &group.defaultLayout},
                  std::pair{&keys.defaultInputMethod, &group.defaultInputMethod}}) {
                if (path.ends(3, *key)) {
                    *field = *value;
                }
            }
        }
        const auto itemNumber =
            path.count >= 4 && segment[2] == keys.items ? listIndex(segment[3]) : std::nullopt;
        if (!itemNumber) {
            return;
        }
        auto [item, made] = items.at(*itemNumber);
        item.named = (item.named && !made) || (path.count >= 5 && segment[4] == keys.itemName);
        if (value && path.ends(5, keys.itemName)) {
            item.name = *value;
        } else if (value && path.ends(5, keys.layout)) {
            item.layout = *value;
        }
    }

    NodePath section_;
    Numbered<GroupRead> groups_;
    Numbered<std::string> order_;
};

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

StoredProfile readStoredProfile(std::string_view text, const std::string &file) {
    PartsReader reader;
    reader.read(text);
    ProfileNumbers numbers;
    std::string firstAfterGap;
    auto stored = std::move(reader).take(numbers, firstAfterGap);
    if (!firstAfterGap.empty()) {
        KEMRO_LOG(Warn) << "Section " << firstAfterGap << " of " << file
                        << " follows a gap in the numbering and is not read, nor is any other "
                           "section after a gap. Kept, and numbered on from the others by the "
                           "next save that writes the file, so that the run after reads them.";
    }
    keepWhatIsNotRead(text, std::move(numbers), stored);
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
