// The group profile read from any file, its usable groups taken, and the profile to save made from
// them: what the file held comes back, whatever its shape, and again at the save after.

#include "fuzzer.h"

#include "inputmethodprofile.h"

#include <kemro/testing/initext.h>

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

} // namespace

void fuzz(std::string_view input) {
    const auto stored = readStoredProfile(test::fromIni(input), "profile");
    FUZZ_CHECK(stored.groupsRead <= stored.profile.groups.size());
    FUZZ_CHECK(stored.itemsRead.size() == stored.groupsRead);

    // Every item that a readable group holds is saved, as often: a name written twice merges the
    // copies of its group, and an item listed twice stays twice.
    const auto keepsEverything = [](const StoredProfile &from) {
        const auto saved = save(from);
        const auto after = itemCounts(saved.profile);
        for (const auto &[name, count] : itemCounts(from.profile)) {
            const auto found = after.find(name);
            FUZZ_CHECK(found != after.end() && found->second >= count) << name;
        }
        return saved;
    };
    const auto saved = keepsEverything(stored);
    keepsEverything(readStoredProfile(profileTree(saved.profile), "profile"));
}
