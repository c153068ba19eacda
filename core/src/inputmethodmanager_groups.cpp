// The groups of the input method manager: the profile, the default group, the group order and
// the operations on them. A change of the current group is always announced as
// CurrentGroupAboutToChange (old name), the change, CurrentGroupChanged (new name); GroupAdded and
// GroupRemoved follow the completed change.

#include "configfile.h"
#include "inputmethodmanagerprivate.h"

#include <kemro/utils/i18n.h>
#include <kemro/utils/log.h>
#include <kemro/utils/standardpath.h>

#include <fcntl.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kemro {

namespace {

// Keeps two structures in step: groups holds each group by name, and groupOrder ranks the names,
// the first one with a group being current. readProfile fills both from the profile file and falls
// back to buildDefaultGroup when no group is usable. The public operations change them afterwards
// and raise generation, which generationOf exposes; for readProfile and buildDefaultGroup, the
// callers load and reset do that. While buildingGroup is set, a callback may call setGroupOrder,
// and the signals for added and removed groups are held back.
constexpr const char *fallbackLayout = "us";

} // namespace

std::string InputMethodManagerPrivate::currentName() const {
    // Names without a group are passed over instead of being taken as current. The result is empty
    // when no name in the order has a group, as before load.
    const auto found = std::ranges::find_if(
        groupOrder, [&](const std::string &name) { return groups.contains(name); });
    return found == groupOrder.end() ? std::string() : *found;
}

// Unknown names are dropped and groups not mentioned go to the end, so every group has a place.
// With groups A, B and C, the names C, X, A give C, A, B. A repeated name stays repeated.
void InputMethodManagerPrivate::applyOrder(const std::vector<std::string> &names) {
    groupOrder.clear();
    std::unordered_set<std::string> placed;
    for (const auto &name : names) {
        if (groups.contains(name)) {
            groupOrder.push_back(name);
            placed.insert(name);
        }
    }
    for (const auto &[name, group] : groups) {
        if (!placed.contains(name)) {
            groupOrder.push_back(name);
        }
    }
}

void InputMethodManagerPrivate::readProfile(
    const InputMethodManager::BuildGroupCallback &callback) {
    auto file = openConfigFile(StandardPath::Type::PkgConfig, "profile");
    const auto path = file.path();
    auto stored = readStoredProfile(readConfigText(std::move(file)), path);
    // Must be emptied before groupsFromProfile runs, because the filter passed to it refills the
    // set.
    unusableInputMethods.clear();
    auto read = groupsFromProfile(stored, [this](const std::string &name) {
        if (hasEntry(name)) {
            return true;
        }
        // Remembered so that profileToSave can tell input methods that were unavailable from those
        // the user took out.
        unusableInputMethods.insert(name);
        return false;
    });
    groups = std::move(read.groups);
    // Recorded before any default group is built, so that a built group does not count as read
    // from the file.
    readGroups.clear();
    for (const auto &[name, group] : groups) {
        readGroups.insert(name);
    }
    if (!groups.empty()) {
        applyOrder(read.order);
    } else {
        KEMRO_LOG(Info) << "No valid input method group in configuration. Building a default one";
        buildDefaultGroup(callback);
    }
    // The baseline for save(), which writes nothing while the current profile still equals it and
    // a stored profile exists.
    savedProfile = currentProfile();
    storedProfile.reset();
    if (!stored.profile.groups.empty()) {
        storedProfile = std::move(stored);
    } else if (!stored.top.lines.empty() || !stored.top.sections.empty() ||
               !stored.order.lines.empty() || !stored.order.sections.empty()) {
        // Written at the first save, with the groups in use.
        storedProfile = std::move(stored);
        // An empty baseline differs from a profile with groups, which keeps save() from taking its
        // early return.
        savedProfile = {};
    }
}

// Requires storedProfile to be set, as it is dereferenced without a check; save() calls this only
// in that case.
StoredProfile InputMethodManagerPrivate::profileToSave(const Profile &current) const {
    return keepUnusable(
        *storedProfile, current, savedProfile,
        [this](const std::string &name) { return readGroups.contains(name); },
        // One that a refresh brought is in use now, and the user's to place or leave out.
        [this](const std::string &name) {
            return unusableInputMethods.contains(name) && !hasEntry(name);
        });
}

void InputMethodManagerPrivate::buildDefaultGroup(
    const InputMethodManager::BuildGroupCallback &callback) {
    // The old order would name groups that are gone, and the builder would take its layout from
    // one of them.
    groups.clear();
    groupOrder.clear();
    if (callback) {
        buildingGroup = true;
        try {
            callback(*owner);
        } catch (...) {
            // Without this an exception from the callback would leave the manager in building
            // mode, with setGroupOrder allowed and signals suppressed from then on.
            buildingGroup = false;
            throw;
        }
        buildingGroup = false;
    }
    // A callback that leaves no group, or no order, would leave no current group.
    if (groups.empty()) {
        buildBuiltInGroup();
    }
    // Passes a copy, since applyOrder clears groupOrder before it reads the names.
    applyOrder({groupOrder.begin(), groupOrder.end()});
}

void InputMethodManagerPrivate::buildBuiltInGroup() {
    const auto name = translateDomain("kemro5", "Default");
    InputMethodGroup group(name);
    group.inputMethodList().emplace_back("keyboard-us");
    // The item must be in the list by now. With one item any argument selects it, so the empty
    // string gives "keyboard-us"; on an empty list the default would stay empty.
    group.setDefaultInputMethod("");
    group.setDefaultLayout(fallbackLayout);
    groups.insert_or_assign(name, std::move(group));
    groupOrder.assign({name});
}

// Brings one group to the front and leaves the others in their order: from A, B, C, D, choosing C
// gives C, A, B, D. An unknown name or the current group changes nothing and emits nothing.
void InputMethodManager::setCurrentGroup(const std::string &name) {
    auto &order = d_->groupOrder;
    const auto found = std::ranges::find(order, name);
    if (found == order.end() || found == order.begin()) {
        return;
    }
    emit<CurrentGroupAboutToChange>(order.front());
    order.splice(order.begin(), order, found);
    ++d_->generation;
    emit<CurrentGroupChanged>(name);
}

// Rotates the order instead of lifting out one group: from A, B, C, D, going to C gives C, D, A,
// B, so stepping onwards keeps the same cycle.
void InputMethodManager::enumerateGroupTo(const std::string &name) {
    auto &order = d_->groupOrder;
    const auto found = std::ranges::find(order, name);
    if (found == order.end() || found == order.begin()) {
        return;
    }
    emit<CurrentGroupAboutToChange>(order.front());
    order.splice(order.end(), order, order.begin(), found);
    ++d_->generation;
    emit<CurrentGroupChanged>(name);
}

// From A, B, C, a forward step gives B, C, A and a backward step C, A, B. With fewer than two
// groups there is nothing to step to.
void InputMethodManager::enumerateGroup(bool forward) {
    auto &order = d_->groupOrder;
    if (d_->groups.size() < 2) {
        return;
    }
    emit<CurrentGroupAboutToChange>(order.front());
    if (forward) {
        order.splice(order.end(), order, order.begin());
    } else {
        order.splice(order.begin(), order, std::prev(order.end()));
    }
    ++d_->generation;
    emit<CurrentGroupChanged>(order.front());
}

void InputMethodManager::setDefaultInputMethod(const std::string &name) {
    const auto found = d_->groups.find(d_->currentName());
    if (found != d_->groups.end()) {
        // The group has the last word: asking for its first item or an unlisted one selects the
        // second. No signal follows, only a new generation.
        found->second.setDefaultInputMethod(name);
        ++d_->generation;
    }
}

// Replaces a group that exists; an unknown name is ignored, not added.
void InputMethodManager::setGroup(InputMethodGroup group) {
    const auto stored = d_->groups.find(group.name());
    if (stored == d_->groups.end()) {
        return;
    }
    const bool isCurrent = !d_->buildingGroup && group.name() == d_->currentName();
    if (isCurrent) {
        emit<CurrentGroupAboutToChange>(group.name());
    }
    // Items without an entry go first, and the default is chosen from what is left. If the list
    // keyboard-us, x, y has default x and x has no entry, keyboard-us and y remain and y becomes
    // the default.
    std::erase_if(group.inputMethodList(),
                  [&](const InputMethodGroupItem &item) { return !d_->hasEntry(item.name()); });
    // Passes a copy because the method takes a reference and writes to the very string that
    // defaultInputMethod() refers to.
    group.setDefaultInputMethod(std::string(group.defaultInputMethod()));
    stored->second = std::move(group);
    ++d_->generation;
    if (isCurrent) {
        // Uses the key in the table, as the group's own data has been moved away.
        emit<CurrentGroupChanged>(stored->first);
    }
}

void InputMethodManager::addEmptyGroup(const std::string &name) {
    if (d_->groups.contains(name)) {
        return;
    }
    InputMethodGroup group(name);
    const auto current = d_->groups.find(d_->currentName());
    const bool hasLayout = current != d_->groups.end() && !current->second.defaultLayout().empty();
    group.setDefaultLayout(hasLayout ? current->second.defaultLayout() : fallbackLayout);
    d_->groups.emplace(name, std::move(group));
    // Placed last, so an existing current group stays current.
    d_->groupOrder.push_back(name);
    ++d_->generation;
    d_->emitUnlessBuilding<GroupAdded>(name);
}

void InputMethodManager::removeGroup(const std::string &groupName) {
    // The last group cannot be removed, which keeps a current group available once there is one.
    if (d_->groups.size() == 1 || !d_->groups.contains(groupName)) {
        return;
    }
    // The argument may be the name held by the group that goes.
    const std::string name = groupName;
    // Determined before the erasure, after which currentName() would already answer with the next
    // group in the order.
    const bool isCurrent = d_->currentName() == name;
    if (isCurrent) {
        emit<CurrentGroupAboutToChange>(name);
    }
    d_->groups.erase(name);
    // Every mention goes: the order may repeat a name, and a name left behind would have no group.
    d_->groupOrder.remove(name);
    ++d_->generation;
    if (isCurrent) {
        emit<CurrentGroupChanged>(d_->currentName());
    }
    d_->emitUnlessBuilding<GroupRemoved>(name);
}

// Usable only from within the callback that buildDefaultGroup runs; elsewhere it throws before
// changing anything.
void InputMethodManager::setGroupOrder(const std::vector<std::string> &groups) {
    if (!d_->buildingGroup) {
        throw std::runtime_error("Called not within building group");
    }
    d_->applyOrder(groups);
    ++d_->generation;
}

} // namespace kemro
