// InputMethodManagerPrivate, the state of the input method manager shared by its sources.
#pragma once

#include <kemro/core/inputmethodmanager.h>

#include "inputmethodprofile.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kemro {

class InputMethodManagerPrivate {
public:
    explicit InputMethodManagerPrivate(InputMethodManager *owner, AddonManager *addonManager)
        : owner(owner), aboutToChange(owner), changed(owner), added(owner), removed(owner),
          addonManager(addonManager) {}

    static const InputMethodManagerPrivate &of(const InputMethodManager &manager) {
        return *manager.d_;
    }

    // In inputmethodmanager_entries.cpp.
    void collectEntries();
    void collectFromDescriptionFiles(const std::unordered_set<std::string> &addons);
    void collectFromEngines(const std::unordered_set<std::string> &addons);

    // In inputmethodmanager_groups.cpp.
    /// The first name of the order, which names an existing group; "" when there is none.
    std::string currentName() const;
    /// The given names that name groups, then every other group.
    void applyOrder(const std::vector<std::string> &names);
    void buildDefaultGroup(const InputMethodManager::BuildGroupCallback &callback);
    void buildBuiltInGroup();
    void readProfile(const InputMethodManager::BuildGroupCallback &callback);
    /// `current`, the profile of the groups in use, and what the stored profile holds that they
    /// could not use. Only with a stored profile.
    StoredProfile profileToSave(const Profile &current) const;
    bool hasEntry(const std::string &name) const { return entries.contains(name); }
    /// The profile of the groups in use.
    Profile currentProfile() const {
        return profileFromGroups(groups, {groupOrder.begin(), groupOrder.end()});
    }

    template <typename Kind>
    void emitUnlessBuilding(const std::string &name) const {
        if (!buildingGroup) {
            owner->emit<Kind>(name);
        }
    }

    InputMethodManager *owner;
    // Registered in this order and unregistered in reverse, after the state below is gone.
    SignalAdaptor<InputMethodManager::CurrentGroupAboutToChange> aboutToChange;
    SignalAdaptor<InputMethodManager::CurrentGroupChanged> changed;
    SignalAdaptor<InputMethodManager::GroupAdded> added;
    SignalAdaptor<InputMethodManager::GroupRemoved> removed;
    AddonManager *addonManager;
    std::list<std::string> groupOrder;
    bool buildingGroup = false;
    InputMethodGroupMap groups;
    std::unordered_map<std::string, InputMethodEntry> entries;
    // What the profile holds that this run cannot use is written back with it. The stored
    // profile is the one read or last saved; none when it had no group.
    std::optional<StoredProfile> storedProfile;
    /// The profile of the groups in use when it was read or last saved.
    Profile savedProfile;
    std::unordered_set<std::string> readGroups;
    std::unordered_set<std::string> unusableInputMethods;
    std::int64_t timestamp = 0;
    /// Counted up after each change, before it is announced as done.
    std::uint64_t generation = 0;
};

} // namespace kemro
