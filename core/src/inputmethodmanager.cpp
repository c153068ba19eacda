// The input method manager: construction, loading and saving, and the entry table. The group
// operations are in inputmethodmanager_groups.cpp, the collection of entries in
// inputmethodmanager_entries.cpp.

#include <kemro/core/inputmethodmanager.h>

#include "generations.h"
#include "inputmethodmanagerprivate.h"

#include <kemro/internal/writeall.h>
#include <kemro/utils/standardpath.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kemro {

namespace {

/// Saves a `Profile` or a `StoredProfile`.
template <typename Saved>
bool saveProfile(const Saved &profile) {
    // Kept until the error is reported, as freeing it could change errno.
    const auto text = profileText(profile);
    if (!text) {
        errno = EINVAL;
    }
    if (!text || !StandardPath::global().safeSave(StandardPath::Type::PkgConfig, "profile",
                                                  [&](int fd) { return writeAll(fd, *text); })) {
        KEMRO_LOG(Error) << "Could not save the input method profile: " << std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

InputMethodManager::InputMethodManager(AddonManager *addonManager)
    : d_(std::make_unique<InputMethodManagerPrivate>(this, addonManager)) {}

InputMethodManager::~InputMethodManager() = default;

void InputMethodManager::load(const BuildGroupCallback &buildDefaultGroup) {
    emit<CurrentGroupAboutToChange>(d_->currentName());
    d_->collectEntries();
    d_->readProfile(buildDefaultGroup);
    ++d_->generation;
    emit<CurrentGroupChanged>(d_->currentName());
}

void InputMethodManager::reset(const BuildGroupCallback &buildDefaultGroup) {
    // The user asked for the default list in place of the profile's groups; what the file holds
    // besides them stays.
    if (d_->storedProfile) {
        d_->storedProfile = outsideGroups(*d_->storedProfile);
        d_->savedProfile = {};
    }
    emit<CurrentGroupAboutToChange>(d_->currentName());
    d_->buildDefaultGroup(buildDefaultGroup);
    ++d_->generation;
    emit<CurrentGroupChanged>(d_->currentName());
}

void InputMethodManager::refresh() {
    d_->collectEntries();
    ++d_->generation;
}

bool InputMethodManager::save() {
    // Before `load` there are no groups, and saving would replace the user's with nothing.
    if (d_->groups.empty()) {
        return false;
    }
    // A run that changed nothing leaves the file as it is.
    auto current = d_->currentProfile();
    if (d_->storedProfile && current == d_->savedProfile) {
        return true;
    }
    if (d_->storedProfile) {
        auto profile = d_->profileToSave(current);
        if (!saveProfile(profile)) {
            return false;
        }
        d_->storedProfile = std::move(profile);
    } else if (!saveProfile(current)) {
        return false;
    }
    for (const auto &[name, group] : d_->groups) {
        d_->readGroups.insert(name);
    }
    d_->savedProfile = std::move(current);
    return true;
}

std::vector<std::string> InputMethodManager::groups() const {
    return {d_->groupOrder.begin(), d_->groupOrder.end()};
}

int InputMethodManager::groupCount() const { return static_cast<int>(d_->groups.size()); }

const InputMethodGroup &InputMethodManager::currentGroup() const {
    const auto found = d_->groups.find(d_->currentName());
    if (found == d_->groups.end()) {
        throw std::logic_error("InputMethodManager has no group before load");
    }
    return found->second;
}

const InputMethodGroup *InputMethodManager::group(const std::string &name) const {
    const auto found = d_->groups.find(name);
    return found == d_->groups.end() ? nullptr : &found->second;
}

const InputMethodEntry *InputMethodManager::entry(const std::string &name) const {
    const auto found = d_->entries.find(name);
    return found == d_->entries.end() ? nullptr : &found->second;
}

bool InputMethodManager::foreachEntries(
    const std::function<bool(const InputMethodEntry &entry)> &callback) {
    return std::ranges::all_of(d_->entries,
                               [&](const auto &item) { return callback(item.second); });
}

std::uint64_t generationOf(const InputMethodManager &manager) {
    return InputMethodManagerPrivate::of(manager).generation;
}

bool InputMethodManager::checkUpdate() const {
    return StandardPath::global().timestamp(StandardPath::Type::PkgData, "inputmethod") >
           d_->timestamp;
}

} // namespace kemro
