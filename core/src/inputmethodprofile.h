// The group profile, "profile" in the package configuration directory: the groups with their
// items, and the group order whose first name is the current group.
#pragma once

#include <kemro/config/option.h>
#include <kemro/core/inputmethodgroup.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

/// A line of one of a part's own sections that the reader does not take, written back as read.
struct KeptLine {
    /// The key of the part that came after it in its section, before which it is written; when
    /// that key is not written, or none came, it goes at the end of the section.
    std::string before;
    /// As read, without its line feed.
    std::string text;

    bool operator==(const KeptLine &) const = default;
};

/// A section that the reader takes nothing from, written back as read.
struct KeptSection {
    /// The header line as read, or for a section below the part that holds it, its path below
    /// that part's ("/Items/x"), which follows the part when the save numbers it anew.
    std::string header;
    bool belowPart = false;
    std::vector<std::string> lines;

    bool operator==(const KeptSection &) const = default;
};

/// What a part of the profile (the top of the file, a group, an item, the group order) holds that
/// the reader does not take.
struct Kept {
    /// Of the part's own sections.
    std::vector<KeptLine> lines;
    /// Written after the part's own sections.
    std::vector<KeptSection> sections;
    /// A value that a line gave the part's own node, as read.
    std::optional<std::string> value;

    bool empty() const { return lines.empty() && sections.empty() && !value; }

    bool operator==(const Kept &) const = default;
};

/// A `Kept` that takes no more than a pointer while it is empty, as nearly every group's and item's
/// is: held twice for each item, it would take more than the rest of the item. Reading it through
/// a const reference never makes it; access through any other does.
class KeptBox {
public:
    KeptBox() = default;
    KeptBox(const KeptBox &other)
        : kept_(other.kept_ ? std::make_unique<Kept>(*other.kept_) : nullptr) {}
    KeptBox(KeptBox &&) noexcept = default;
    KeptBox &operator=(const KeptBox &other) {
        if (this != &other) {
            kept_ = other.kept_ ? std::make_unique<Kept>(*other.kept_) : nullptr;
        }
        return *this;
    }
    KeptBox &operator=(KeptBox &&) noexcept = default;
    ~KeptBox() = default;

    const Kept &operator*() const { return kept_ ? *kept_ : empty(); }
    const Kept *operator->() const { return &**this; }
    Kept &operator*() {
        if (!kept_) {
            kept_ = std::make_unique<Kept>();
        }
        return *kept_;
    }
    Kept *operator->() { return &**this; }

    bool operator==(const KeptBox &other) const { return **this == *other; }

private:
    static const Kept &empty() {
        static const Kept none;
        return none;
    }

    std::unique_ptr<Kept> kept_;
};

// A profile in plain values. The configuration classes above name the keys and lay out the file;
// its reader takes their values from the lines, without a tree, and saving copies and compares
// every item, which would cost a configuration object an allocation per option.
struct ProfileItem {
    std::string name;
    std::string layout;
    /// Its sections below it.
    KeptBox kept{};
    /// False when its section has no name that the reader takes: it is then written back without
    /// one, as it was.
    bool named = true;

    bool operator==(const ProfileItem &) const = default;
};

struct ProfileGroup {
    std::string name;
    std::string defaultLayout;
    std::string defaultInputMethod;
    std::vector<ProfileItem> items{};
    /// Its sections below it, written after its items.
    KeptBox kept{};
    /// The sections outside any part that followed its own, written after them.
    std::vector<KeptSection> following{};

    bool operator==(const ProfileGroup &) const = default;
};

struct Profile {
    std::vector<ProfileGroup> groups;
    std::vector<std::string> groupOrder;

    bool operator==(const Profile &) const = default;
};

/// A profile as its file holds it. Lists are read up to the first gap in their numbering; the
/// groups, items and names of the order after a gap are not offered, but are kept, after the
/// others, for the save, which numbers them on from those.
struct StoredProfile {
    /// Every group and item, each list in the order of its numbers.
    Profile profile;
    /// How many of the groups come before a gap.
    std::size_t groupsRead = 0;
    /// For each of those, how many of its items come before a gap.
    std::vector<std::size_t> itemsRead;
    /// How many names of the group order come before a gap.
    std::size_t orderRead = 0;
    /// The top of the file, before any section, and the sections outside any part before the
    /// first group.
    Kept top;
    /// The group order's own sections, and the sections outside any part that followed them.
    Kept order;
};

/// The number of a list's child, decimal without a leading zero as the list's reader names them.
std::optional<std::size_t> listIndex(std::string_view name);

/// The numbers that the file gives the groups, and the items of each, in the order of the stored
/// lists.
struct ProfileNumbers {
    std::vector<std::size_t> groups;
    std::vector<std::vector<std::size_t>> items;
};

/// Keeps with the parts of `stored`, read from `text` and numbered there as `numbers` says, what
/// the lines of `text` hold that the reader does not take.
void keepWhatIsNotRead(std::string_view text, ProfileNumbers numbers, StoredProfile &stored);

/// Whether the reader takes the group: one without a name or a default layout is passed over.
inline bool isReadable(const ProfileGroup &group) {
    return !group.name.empty() && !group.defaultLayout.empty();
}

/// The profile in `text`, read from `file`. A Warn line names the file and the first section
/// that follows a gap.
StoredProfile readStoredProfile(std::string_view text, const std::string &file);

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
/// rest: the groups after all others, the items after their group's, the names of the order after
/// its others. What the reader did not take stays with its part, and the sections outside any part
/// that followed a group that is not written follow the group before it. `saved` is the profile of
/// the groups in use when `stored` was read or written: a stored default input method that could
/// not be used comes back unless the group's default changed since.
StoredProfile keepUnusable(const StoredProfile &stored, const Profile &current,
                           const Profile &saved,
                           const std::function<bool(const std::string &group)> &wasRead,
                           const std::function<bool(const std::string &inputMethod)> &isUnusable);

/// What `stored` holds besides its groups and their order, for a save that replaces them: the
/// sections that followed a group follow the top of the file.
StoredProfile outsideGroups(const StoredProfile &stored);

/// The profile of the groups, each written once in the order given, and of the group order.
Profile profileFromGroups(const InputMethodGroupMap &groups, const std::vector<std::string> &order);

/// The text of the file: the parts as `InputMethodConfig::save` lays them out, with what each kept
/// in its place. Empty when a value cannot be written, as one with a NUL.
std::optional<std::string> profileText(const StoredProfile &profile);

/// The text of a file that holds only `profile`.
std::optional<std::string> profileText(const Profile &profile);

} // namespace kemro
