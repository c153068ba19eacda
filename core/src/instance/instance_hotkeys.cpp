// The switching hotkeys of the instance (recognised as hotkeys.h says), the navigation through the
// groups while their hotkey's modifiers are held, and the hand-over of the focused contexts when
// the current group changes.

#include "callout.h"
#include "hotkeys.h"
#include "inputstate.h"
#include "instanceprivate.h"
#include "translation.h"

#include <kemro/core/inputcontext.h>
#include <kemro/utils/log.h>

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace kemro {

namespace {

constexpr const char *groupTipId = "enumerate-group";
constexpr const char *groupTipIcon = "input-keyboard";
constexpr int groupTipTimeoutMs = 3000;

/// What the hotkeys of one key event of a context do on the instance. Whatever they switch is
/// reported once, when the change guard closes; it opens only once a hotkey acts, so that the
/// other keys pay nothing for it.
class HotkeyActions {
public:
    HotkeyActions(InstancePrivate &d, InputContext *ic, const InputState &state)
        : d_(d), ic_(ic), state_(state) {}

    bool usable(Hotkey hotkey) const {
        switch (hotkey) {
        case Hotkey::Trigger:
            return d_.canTrigger();
        case Hotkey::AltTrigger:
            return d_.canAltTrigger(ic_);
        case Hotkey::Activate:
            return d_.canTrigger() && !state_.isActive();
        case Hotkey::Deactivate:
            return d_.canTrigger() && state_.isActive();
        case Hotkey::EnumerateForward:
        case Hotkey::EnumerateBackward:
            return d_.canEnumerate(ic_);
        case Hotkey::GroupForward:
        case Hotkey::GroupBackward:
            return d_.canChangeGroup();
        }
        return false;
    }

    bool run(Hotkey hotkey, const Key &key, bool allReleased) {
        const CallOut<InputContext> context(ic_);
        openGuard();
        switch (hotkey) {
        case Hotkey::Trigger:
            d_.trigger(ic_, allReleased);
            break;
        case Hotkey::AltTrigger:
            d_.altTrigger(ic_);
            break;
        case Hotkey::Activate:
            d_.makeActive(ic_, true, InputMethodSwitchedReason::Activate);
            break;
        case Hotkey::Deactivate:
            d_.makeActive(ic_, false, InputMethodSwitchedReason::Deactivate);
            break;
        case Hotkey::EnumerateForward:
        case Hotkey::EnumerateBackward:
            d_.enumerate(ic_, hotkey == Hotkey::EnumerateForward);
            break;
        case Hotkey::GroupForward:
        case Hotkey::GroupBackward:
            d_.navigateGroup(ic_, key, hotkey == Hotkey::GroupForward);
            break;
        }
        return context.lives();
    }

    bool acceptGroupChange(const Key &lastHotkey) {
        const CallOut<InputContext> context(ic_);
        // The group handlers hand the focused contexts over themselves.
        openGuard().ignore();
        return context.run([&] { d_.acceptGroupChange(ic_, lastHotkey); });
    }

private:
    CheckInputMethodChanged &openGuard() {
        if (!guard_) {
            guard_.emplace(ic_, d_);
        }
        return *guard_;
    }

    InstancePrivate &d_;
    InputContext *ic_;
    const InputState &state_;
    std::optional<CheckInputMethodChanged> guard_;
};

} // namespace

void InstancePrivate::handleSwitchingHotkeys(KeyEvent &event) {
    auto *ic = event.inputContext();
    auto *state = inputState(ic);
    if (!state) {
        return;
    }
    HotkeyActions actions(*this, ic, *state);
    watchHotkeys(event, hotkeyLists, *state, actions);
}

void InstancePrivate::navigateGroup(InputContext *ic, const Key &key, bool forward) {
    auto *state = inputState(ic);
    const auto groups = imManager.groups();
    if (!state || groups.empty()) {
        return;
    }
    const auto count = groups.size();
    state->groupCursor = (state->groupCursor + (forward ? 1 : count - 1)) % count;
    KEMRO_LOG(Debug) << "Switch to group " << state->groupCursor;
    // A lone modifier shows the group only once it is accepted.
    if (!notifications || isLoneModifier(key) || !key.hasModifier()) {
        return;
    }
    showTip(groupTipId, tr("Input Method"), groupTipIcon, tr("Switch group"),
            fmt::format(fmt::runtime(tr("Switch group to {0}")), groups[state->groupCursor]),
            groupTipTimeoutMs);
}

void InstancePrivate::acceptGroupChange(InputContext *ic, const Key &key) {
    KEMRO_LOG(Debug) << "Accept group change, isSingleKey: " << key;
    auto *state = inputState(ic);
    if (!state) {
        return;
    }
    // Taken first: the hand-over to the group may reach code that deletes the context.
    const auto cursor = std::exchange(state->groupCursor, 0);
    // A group that went away meanwhile is not chosen.
    if (const auto groups = imManager.groups(); cursor < groups.size()) {
        const auto &name = groups[cursor];
        if (!isLoneModifier(key) && key.hasModifier()) {
            KEMRO_LOG(Debug) << "SetCurrentGroup: " << cursor << " " << key;
            imManager.setCurrentGroup(name);
        } else {
            KEMRO_LOG(Debug) << "EnumerateGroupTo: " << cursor << " " << key;
            imManager.enumerateGroupTo(name);
        }
    }
}

void InstancePrivate::connectGroupSignals() {
    connections.emplace_back(imManager.connect<InputMethodManager::CurrentGroupAboutToChange>(
        [this](const std::string &name) { groupAboutToChange(name); }));
    connections.emplace_back(imManager.connect<InputMethodManager::CurrentGroupChanged>(
        [this](const std::string &name) { groupChanged(name); }));
}

void InstancePrivate::groupAboutToChange(const std::string &lastGroupName) {
    icManager.foreachFocused([this](InputContext *ic) {
        InputContextSwitchInputMethodEvent event(InputMethodSwitchedReason::GroupChange,
                                                 inputMethod(ic), ic);
        deactivateInputMethod(event);
        return true;
    });
    lastGroup = lastGroupName;
    InputMethodGroupAboutToChangeEvent event;
    postEvent(event);
}

void InstancePrivate::groupChanged(const std::string &groupName) {
    icManager.foreachFocused([this](InputContext *ic) {
        InputContextSwitchInputMethodEvent event(InputMethodSwitchedReason::GroupChange, "", ic);
        activateInputMethod(event);
        return true;
    });
    InputMethodGroupChangedEvent event;
    postEvent(event);
    if (!lastGroup.empty() && !groupName.empty() && lastGroup != groupName &&
        imManager.groupCount() > 1) {
        showTip(
            groupTipId, tr("Input Method"), groupTipIcon, tr("Switch group"),
            fmt::format(fmt::runtime(tr("Switched group to {0}")), imManager.currentGroup().name()),
            groupTipTimeoutMs);
    }
    lastGroup = groupName;
}

} // namespace kemro
