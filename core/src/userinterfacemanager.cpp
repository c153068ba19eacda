// The choice of user interface and the on-screen keyboard; the batched redraws are in
// userinterfacemanager_flush.cpp, the action registry in userinterfacemanager_actions.cpp.

#include "generations.h"
#include "instance/ownevents.h"
#include "userinterfacemanagerprivate.h"

#include <kemro/core/addonmanager.h>
#include <kemro/core/event.h>
#include <kemro/core/instance.h>
#include <kemro/utils/log.h>

#include <algorithm>

namespace kemro {

namespace {

/// Higher priority first; without a description last; equal priorities by descending name.
std::vector<std::string> inTrialOrder(const AddonManager &addonManager,
                                      const std::unordered_set<std::string> &names) {
    std::vector<std::string> order(names.begin(), names.end());
    std::sort(order.begin(), order.end(), [&](const std::string &a, const std::string &b) {
        const auto *infoA = addonManager.addonInfo(a);
        const auto *infoB = addonManager.addonInfo(b);
        // A described addon goes before one without a description; two without compare as equal,
        // so their order is unspecified. Among described ones, "a" and "b" at priority 10 and "c"
        // at 5 give b, a, c.
        if (!infoA || !infoB) {
            return infoA && !infoB;
        }
        if (infoA->uiPriority() != infoB->uiPriority()) {
            return infoA->uiPriority() > infoB->uiPriority();
        }
        return a > b;
    });
    return order;
}

} // namespace

// Use this rather than `ui`, which keeps its value after the addon manager has dropped the addon;
// the result is then null.
UserInterface *UserInterfaceManagerPrivate::chosen() const {
    refreshChoiceCheck();
    return choiceCheck.loaded ? ui : nullptr;
}

void UserInterfaceManagerPrivate::refreshChoiceCheck() const {
    const auto generation = generationOf(*addonManager);
    // The name lookups are repeated only when the choice or the addon manager's generation has
    // changed.
    if (choiceCheck.ui == ui && choiceCheck.generation == generation) {
        return;
    }
    // The stored pointer is only compared with what the manager now holds under that name, never
    // followed, so it may already be dangling.
    choiceCheck = {ui, generation, ui && addonManager->lookupAddon(uiName) == ui,
                   ui && isOnScreenKeyboard(uiName)};
}

bool UserInterfaceManagerPrivate::isOnScreenKeyboard(const std::string &name) const {
    const auto *info = addonManager->addonInfo(name);
    return info && info->uiType() == UIType::OnScreenKeyboard;
}

VirtualKeyboardUserInterface *UserInterfaceManagerPrivate::chosenVirtualKeyboard() const {
    // chosen() has to run first, because it refreshes the onScreenKeyboard flag read next.
    auto *current = chosen();
    return current && choiceCheck.onScreenKeyboard
               ? dynamic_cast<VirtualKeyboardUserInterface *>(current)
               : nullptr;
}

InputMethodMode UserInterfaceManagerPrivate::mode() const {
    const auto *instance = addonManager->instance();
    return instance ? instance->inputMethodMode() : InputMethodMode::PhysicalKeyboard;
}

void UserInterfaceManagerPrivate::post(Event &event) const {
    if (auto *instance = addonManager->instance()) {
        postOwnEvent(*instance, event);
    }
}

UserInterface *UserInterfaceManagerPrivate::validUserInterface(const std::string &name,
                                                               InputMethodMode mode) {
    auto *addon = addonManager->addon(name, true);
    const auto *info = addonManager->addonInfo(name);
    // The two enumerations are compared by number, so UIType and InputMethodMode must keep
    // matching values for matching kinds.
    if (!addon || !info ||
        static_cast<std::uint32_t>(info->uiType()) != static_cast<std::uint32_t>(mode)) {
        return nullptr;
    }
    // The description decides what the addon is taken for; a plug-in that does not match it
    // is passed over rather than called as something it is not.
    auto *userInterface = info->uiType() == UIType::OnScreenKeyboard
                              ? dynamic_cast<VirtualKeyboardUserInterface *>(addon)
                              : dynamic_cast<UserInterface *>(addon);
    if (!userInterface) {
        // Every availability update tries the names again, so the set keeps this warning to one
        // per name.
        if (misfits.insert(name).second) {
            KEMRO_LOG(Warn) << "Addon " << name << " does not implement the user interface of its "
                            << "description";
        }
        return nullptr;
    }
    return userInterface->available() ? userInterface : nullptr;
}

UserInterfaceManager::UserInterfaceManager(AddonManager *addonManager)
    : d_(std::make_unique<UserInterfaceManagerPrivate>(addonManager)) {}

UserInterfaceManager::~UserInterfaceManager() = default;

void UserInterfaceManager::load(const std::string &ui) {
    const auto names = d_->addonManager->addonNames(AddonCategory::UI);
    d_->uis.clear();
    // A requested interface that can be had becomes the only candidate, so nothing replaces it
    // while it is unavailable or of the wrong kind for the mode. Otherwise all the names are
    // candidates.
    if (names.contains(ui) && d_->addonManager->addon(ui, true)) {
        d_->uis.push_back(ui);
    } else {
        d_->uis = inTrialOrder(*d_->addonManager, names);
    }
    updateAvailability();
}

// Picks the first candidate that fits the current mode and switches to it if it differs from the
// present choice. When none fits, `next` stays null and the name empty, which switches to no
// interface at all.
void UserInterfaceManager::updateAvailability() {
    const auto mode = d_->mode();
    UserInterface *next = nullptr;
    std::string nextName;
    for (const auto &name : d_->uis) {
        if ((next = d_->validUserInterface(name, mode))) {
            nextName = name;
            break;
        }
    }
    // Asked after the trials, so an interface whose addon is gone by now comes back null and is
    // not suspended.
    auto *previous = d_->chosen();
    // The name is compared too: when the old addon has gone and nothing replaces it, both pointers
    // are null, but the stored name still differs from the empty one, so the stale choice is
    // cleared and announced.
    if (next != previous || nextName != d_->uiName) {
        KEMRO_LOG(Debug) << "Switching UI addon to " << nextName;
        if (previous) {
            previous->suspend();
        }
        if (next) {
            next->resume();
        }
        // Stored before the event is posted, so that its watchers already get the new interface
        // from currentUI().
        d_->ui = next;
        d_->uiName = nextName;
        UIChangedEvent event;
        d_->post(event);
    }
    // Runs without a switch as well, since the same keyboard may have been shown or hidden since
    // the last call.
    updateVirtualKeyboardVisibility();
}

std::string UserInterfaceManager::currentUI() const { return d_->chosen() ? d_->uiName : ""; }

// Answers from the state last recorded by updateVirtualKeyboardVisibility, without asking the
// keyboard.
bool UserInterfaceManager::isVirtualKeyboardVisible() const { return d_->isVirtualKeyboardVisible; }

// Does nothing unless the chosen interface is an on-screen keyboard. The recorded visibility is
// left alone here.
void UserInterfaceManager::showVirtualKeyboard() const {
    if (auto *keyboard = d_->chosenVirtualKeyboard()) {
        keyboard->showVirtualKeyboard();
    }
}

void UserInterfaceManager::hideVirtualKeyboard() const {
    if (auto *keyboard = d_->chosenVirtualKeyboard()) {
        keyboard->hideVirtualKeyboard();
    }
}

void UserInterfaceManager::updateVirtualKeyboardVisibility() {
    const auto *keyboard = d_->chosenVirtualKeyboard();
    // Having no on-screen keyboard counts as hidden, so switching away from a visible one posts a
    // change.
    const bool visible = keyboard && keyboard->isVirtualKeyboardVisible();
    if (visible != d_->isVirtualKeyboardVisible) {
        // Recorded before posting, so a watcher reads the new value, and a nested call that finds
        // the same visibility posts nothing.
        d_->isVirtualKeyboardVisible = visible;
        VirtualKeyboardVisibilityChangedEvent event;
        d_->post(event);
    }
}

} // namespace kemro
