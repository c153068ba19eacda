// The group profile read from any file, as the configuration classes read the INI reader's tree of
// it, its usable groups taken, and the profile to save made from them: what the file held comes
// back, whatever its shape, and again at the save after. The file is read also with lines that the
// reader does not take put between its own, and each of them comes back once.

#include "fuzzer.h"

#include "inputmethodprofile.h"

#include <kemro/testing/profileconfig.h>

#include <algorithm>
#include <map>
#include <string>

using namespace kemro;

namespace {

/// Input methods whose name begins with "x" are missing in this run.
bool isKnown(const std::string &name) { return !name.empty() && name.front() != 'x'; }

/// How often each item name occurs in the profile's readable groups.
std::map<std::string, int> itemCounts(const Profile &profile) {
    std::map<std::string, int> counts;
    for (const auto &group : profile.groups) {
        if (isReadable(group)) {
            for (const auto &item : group.items) {
                ++counts[item.name];
            }
        }
    }
    return counts;
}

/// What a save of the groups of `stored` keeps, as the input method manager makes it.
StoredProfile save(const StoredProfile &stored) {
    const auto usable = groupsFromProfile(stored, isKnown);
    const auto current = profileFromGroups(usable.groups, usable.order);
    return keepUnusable(
        stored, current, current,
        [&usable](const std::string &group) { return usable.groups.contains(group); },
        [](const std::string &name) { return !isKnown(name); });
}

/// The profile's values alone, as a file that holds nothing else gives them.
Profile valuesOf(Profile profile) {
    for (auto &group : profile.groups) {
        group.kept = {};
        group.following = {};
        for (auto &item : group.items) {
            item.kept = {};
            item.named = true;
        }
    }
    return profile;
}

/// The children of the node that a list's reader numbers, in the order of their numbers.
std::vector<std::pair<std::size_t, const RawConfig *>> numbered(const RawConfig *list) {
    std::vector<std::pair<std::size_t, const RawConfig *>> children;
    if (list) {
        list->visitSubItems([&](const RawConfig &child, const std::string &name) {
            if (const auto number = listIndex(name)) {
                children.emplace_back(*number, &child);
            }
            return true;
        });
    }
    std::ranges::sort(children, {}, &std::pair<std::size_t, const RawConfig *>::first);
    return children;
}

/// How many of the children are numbered from 0 on without a gap.
std::size_t beforeGap(const std::vector<std::pair<std::size_t, const RawConfig *>> &children) {
    std::size_t count = 0;
    while (count < children.size() && children[count].first == count) {
        ++count;
    }
    return count;
}

/// The profile's parts as the configuration classes read them from the INI reader's tree: the
/// lists up to their gaps, and every numbered group and item after them, as the stored profile
/// holds them.
void checkAgainstTheTree(std::string_view input, const StoredProfile &stored) {
    const auto tree = test::fromIni(input);
    InputMethodConfig config;
    config.load(tree);
    const auto groupNodes = numbered(tree.get("Groups").get());
    FUZZ_CHECK(stored.groupsRead == config.groups->size() &&
               stored.groupsRead == beforeGap(groupNodes) &&
               stored.profile.groups.size() == groupNodes.size());
    InputMethodGroupConfig groupConfig;
    InputMethodGroupItemConfig itemConfig;
    for (std::size_t g = 0; g < groupNodes.size(); ++g) {
        const auto &group = stored.profile.groups[g];
        groupConfig.load(*groupNodes[g].second);
        FUZZ_CHECK(group.name == *groupConfig.name &&
                   group.defaultLayout == *groupConfig.defaultLayout &&
                   group.defaultInputMethod == *groupConfig.defaultInputMethod)
            << groupNodes[g].first;
        const auto itemNodes = numbered(groupNodes[g].second->get("Items").get());
        FUZZ_CHECK(group.items.size() == itemNodes.size() &&
                   (g >= stored.groupsRead || stored.itemsRead[g] == beforeGap(itemNodes)))
            << groupNodes[g].first;
        for (std::size_t i = 0; i < itemNodes.size(); ++i) {
            const auto &item = group.items[i];
            itemConfig.load(*itemNodes[i].second);
            FUZZ_CHECK(item.name == *itemConfig.name && item.layout == *itemConfig.layout &&
                       item.named == (itemNodes[i].second->get("Name") != nullptr))
                << groupNodes[g].first << "/" << itemNodes[i].first;
        }
    }
    auto order = *config.groupOrder;
    const auto orderNodes = numbered(tree.get("GroupOrder").get());
    FUZZ_CHECK(stored.orderRead == order.size() && order.size() == beforeGap(orderNodes));
    for (auto node = orderNodes.begin() + static_cast<std::ptrdiff_t>(order.size());
         node != orderNodes.end(); ++node) {
        // After a gap, a name that is empty names no group.
        if (!node->second->value().empty()) {
            order.push_back(node->second->value());
        }
    }
    FUZZ_CHECK(stored.profile.groupOrder == order);
}

/// A word that the input does not hold. A save may write the input's own keys in another shape
/// ("0/Kept1=1" under [Groups] comes back as "Kept1=1" under [Groups/0]), so only lines made with
/// a word the input lacks can be counted as the ones that were added.
std::string absentWord(std::string_view input) {
    std::string word = "Kept";
    while (input.find(word) != input.npos) {
        word += 'K';
    }
    return word;
}

/// The input with, after each line, a line that the reader does not take, chosen by the line's
/// first byte: a comment, a key or a section. Each is unique, and counted in `added`.
std::string withForeignLines(std::string_view input, std::vector<std::string> &added) {
    const auto word = absentWord(input);
    std::string text;
    while (!input.empty()) {
        const auto end = input.find('\n');
        const auto line = input.substr(0, end);
        input.remove_prefix(end == input.npos ? input.size() : end + 1);
        text.append(line).append("\n");
        const auto n = std::to_string(added.size());
        switch ((line.empty() ? 0 : static_cast<unsigned char>(line.front())) % 4) {
        case 0:
            added.push_back("# " + word + " " + n);
            break;
        case 1:
            added.push_back(word + n + "=" + n);
            break;
        case 2:
            added.push_back("[" + word + "/" + n + "]");
            break;
        default:
            continue;
        }
        text.append(added.back()).append("\n");
    }
    return text;
}

/// The text as the reader reads it, which drops a byte-order mark at the start: a line after one
/// starts the file.
std::string_view asRead(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(byteOrderMark) ? text.substr(byteOrderMark.size()) : text;
}

std::size_t occurrences(std::string_view text, const std::string &line) {
    std::size_t count = 0;
    for (auto at = text.find(line + "\n"); at != text.npos; at = text.find(line + "\n", at + 1)) {
        count += at == 0 || text[at - 1] == '\n';
    }
    return count;
}

} // namespace

void fuzz(std::string_view input) {
    const auto stored = readStoredProfile(input, "profile");
    FUZZ_CHECK(stored.groupsRead <= stored.profile.groups.size());
    FUZZ_CHECK(stored.itemsRead.size() == stored.groupsRead);
    FUZZ_CHECK(stored.orderRead <= stored.profile.groupOrder.size());
    checkAgainstTheTree(input, stored);

    // Every item that a readable group holds is saved, as often: a name written twice merges the
    // copies of its group, and an item listed twice stays twice. A default input method that is
    // missing comes back.
    const auto keepsEverything = [](const StoredProfile &from) {
        const auto saved = save(from);
        const auto usable = groupsFromProfile(from, isKnown);
        const auto after = itemCounts(saved.profile);
        for (const auto &[name, count] : itemCounts(from.profile)) {
            const auto found = after.find(name);
            FUZZ_CHECK(found != after.end() && found->second >= count) << name;
        }
        std::map<std::string, std::string> defaults;
        for (std::size_t g = 0; g < from.groupsRead; ++g) {
            if (const auto &group = from.profile.groups[g];
                isReadable(group) && usable.groups.contains(group.name)) {
                defaults[group.name] = group.defaultInputMethod;
            }
        }
        for (const auto &group : saved.profile.groups) {
            const auto found = defaults.find(group.name);
            if (found != defaults.end() && isReadable(group) && !found->second.empty() &&
                !isKnown(found->second)) {
                FUZZ_CHECK(group.defaultInputMethod == found->second) << group.name;
                defaults.erase(found);
            }
        }
        return saved;
    };
    const auto saved = keepsEverything(stored);
    const auto text = profileText(saved);
    if (!text) {
        return;
    }
    // The values are laid out as the configuration writes them. The next run reads what followed
    // gaps and merges the copies of a group; from then on each save writes what it read.
    FUZZ_CHECK(profileText(valuesOf(saved.profile)) == test::configText(valuesOf(saved.profile)));
    const auto second = profileText(keepsEverything(readStoredProfile(*text, "profile")));
    FUZZ_CHECK(second);
    const auto third = profileText(save(readStoredProfile(*second, "profile")));
    FUZZ_CHECK(third == second) << *second << "\nthen\n" << third.value_or("");

    std::vector<std::string> added;
    const auto mixed = withForeignLines(input, added);
    const auto mixedText = profileText(save(readStoredProfile(mixed, "profile")));
    for (const auto &line : added) {
        if (mixedText) {
            FUZZ_CHECK(occurrences(*mixedText, line) == occurrences(asRead(mixed), line)) << line;
        }
    }
}
