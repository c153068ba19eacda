// Which input method each context types with, the operations that switch it, the hand-over
// between engines, and the popup that names the input method after a switch.

#include "inputstate.h"
#include "instanceprivate.h"

#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/statusarea.h>
#include <kemro/utils/i18n.h>
#include <kemro/utils/log.h>

#include <fmt/format.h>

#include <algorithm>
#include <list>

namespace kemro {

namespace {

// Decides which input method a context types with and carries out the switches between them. Two
// parts of a context's state matter here, the active flag and an optional local choice; the group
// supplies the rest, its first item standing for inactive and its default for active, and
// inputMethod resolves these on each call. The switching operations change that state or the
// group's default, several of them inside CheckInputMethodChanged guards that span the change.
// activateInputMethod and deactivateInputMethod drive the engines, and the popup text is built
// from the entry and the engine's sub mode.
const std::vector<InputMethodGroupItem> noItems;

bool groupContains(const InputMethodGroup &group, const std::string &name) {
    return std::ranges::any_of(group.inputMethodList(),
                               [&name](const auto &item) { return item.name() == name; });
}

std::string tr(const char *message) { return translateDomain(frameworkDomain, message); }

} // namespace

const InputMethodGroup *InstancePrivate::currentGroup() const {
    // Before the input method manager loaded there is no group at all.
    return imManager.groupCount() > 0 ? &imManager.currentGroup() : nullptr;
}

const std::vector<InputMethodGroupItem> &InstancePrivate::currentItems() const {
    const auto *group = currentGroup();
    return group ? group->inputMethodList() : noItems;
}

bool InstancePrivate::makeActive(InputContext *ic, bool active, InputMethodSwitchedReason reason) {
    auto *state = inputState(ic);
    if (!state || !groupHolds(2)) {
        return false;
    }
    // The reason is recorded for a real change only, but a context that already matches still
    // returns true; false means that it has no state or the group holds fewer than two methods.
    if (state->isActive() != active) {
        state->setActive(active);
        setSwitchReason(*state, reason);
    }
    return true;
}

bool InstancePrivate::groupHolds(std::size_t count) const { return currentItems().size() >= count; }

// The default input method belongs to the group, so changing it can switch other focused contexts
// as well; each gets a guard made before work and dropped after it.
void InstancePrivate::withFocusedGuards(const std::function<void()> &work) {
    // Closed last made first, as a stack of scopes would be.
    std::list<CheckInputMethodChanged> guards;
    icManager.foreachFocused([this, &guards](InputContext *ic) {
        guards.emplace_back(ic, owner);
        return true;
    });
    work();
    while (!guards.empty()) {
        guards.pop_back();
    }
}

std::string Instance::inputMethod(InputContext *ic) {
    auto &d = *d_;
    auto *state = d.inputState(ic);
    // Set by deactivateInputMethod while the engine's deactivate runs, so an engine that asks then
    // still gets its own method and not the new one.
    if (state && !state->deactivating.empty()) {
        return state->deactivating;
    }
    const auto *group = d.currentGroup();
    const auto flags = ic->capabilityFlags();
    if (flags.test(CapabilityFlag::DisableInputMethod) ||
        (flags.test(CapabilityFlag::Password) && !d.globalConfig.allowInputMethodForPassword())) {
        // The plain keyboard of the group's default layout comes first, then keyboard-us; with
        // neither entry the result is empty.
        if (group) {
            if (const auto *entry = d.entry("keyboard-" + group->defaultLayout())) {
                return entry->uniqueName();
            }
        }
        const auto *entry = d.entry("keyboard-us");
        return entry ? entry->uniqueName() : std::string();
    }
    if (!group || group->inputMethodList().empty()) {
        return {};
    }
    // With the group keyboard-us, a, b and the default a, an active context types with a, or with
    // its local b; an inactive one uses keyboard-us. A local choice that has left the group is
    // passed over.
    if (state && state->isActive()) {
        if (!state->localInputMethod().empty() &&
            groupContains(*group, state->localInputMethod())) {
            return state->localInputMethod();
        }
        return group->defaultInputMethod();
    }
    return group->inputMethodList().front().name();
}

// One item is the inactive method, so a switch needs a second to go to.
bool Instance::canTrigger() const { return d_->groupHolds(2); }

bool Instance::canAltTrigger(InputContext *ic) const {
    if (!canTrigger()) {
        return false;
    }
    const auto *state = d_->inputState(ic);
    return state && (state->isActive() || state->lastSwitchAltTrigger);
}

bool Instance::canEnumerate(InputContext *ic) const {
    if (!canTrigger()) {
        return false;
    }
    if (!d_->globalConfig.enumerateSkipFirst()) {
        return true;
    }
    const auto *state = d_->inputState(ic);
    // With the first item left out, two others must remain to move between.
    return state && state->isActive() && d_->groupHolds(3);
}

bool Instance::canChangeGroup() const { return d_->imManager.groupCount() > 1; }

int Instance::state() {
    auto *ic = mostRecentInputContext();
    if (!ic) {
        return 0;
    }
    const auto *state = d_->inputState(ic);
    return state && state->isActive() ? 2 : 1;
}

std::string Instance::currentInputMethod() {
    auto *ic = mostRecentInputContext();
    if (!ic) {
        return {};
    }
    const auto *entry = inputMethodEntry(ic);
    return entry ? entry->uniqueName() : std::string();
}

std::string Instance::inputMethodIcon(InputContext *ic) {
    const auto *entry = inputMethodEntry(ic);
    if (!entry) {
        return "input-keyboard";
    }
    if (auto *engine = inputMethodEngine(ic)) {
        if (auto icon = engine->subModeIcon(*entry, *ic); !icon.empty()) {
            return icon;
        }
    }
    return entry->icon();
}

std::string Instance::inputMethodLabel(InputContext *ic) {
    const auto *entry = inputMethodEntry(ic);
    if (!entry) {
        return {};
    }
    if (auto *engine = inputMethodEngine(ic)) {
        if (auto label = engine->subModeLabel(*entry, *ic); !label.empty()) {
            return label;
        }
    }
    return entry->label();
}

namespace {

/// Runs `operation` on the most recent context inside a change guard of it.
template <typename Operation>
void onMostRecent(Instance &instance, Operation operation) {
    if (auto *ic = instance.mostRecentInputContext()) {
        // The guard is made before the operation and goes out of scope after it, so it spans the
        // whole change.
        CheckInputMethodChanged guard(ic, &instance);
        operation(ic);
    }
}

} // namespace

void Instance::activate() {
    onMostRecent(*this, [this](InputContext *ic) { activate(ic); });
}

bool Instance::activate(InputContext *ic) {
    return d_->makeActive(ic, true, InputMethodSwitchedReason::Activate);
}

void Instance::deactivate() {
    onMostRecent(*this, [this](InputContext *ic) { deactivate(ic); });
}

bool Instance::deactivate(InputContext *ic) {
    return d_->makeActive(ic, false, InputMethodSwitchedReason::Deactivate);
}

void Instance::toggle() {
    // Passing true makes this a plain toggle that also sets triggeredOnce, so it affects what the
    // next trigger call does.
    onMostRecent(*this, [this](InputContext *ic) { trigger(ic, true); });
}

bool Instance::toggle(InputContext *ic, InputMethodSwitchedReason reason) {
    auto *state = d_->inputState(ic);
    if (!state || !canTrigger()) {
        return false;
    }
    state->setActive(!state->isActive());
    setSwitchReason(*state, reason);
    return true;
}

// Take enumerateWithTriggerKeys on, the group keyboard-us, a, b and an inactive context.
// trigger(ic, true) activates it and sets triggeredOnce; trigger(ic, false) then toggles it back
// and clears the flag; the next trigger(ic, false) enumerates forward from keyboard-us to a.
bool Instance::trigger(InputContext *ic, bool totallyReleased) {
    auto *state = d_->inputState(ic);
    if (!state || !canTrigger()) {
        return false;
    }
    const auto &config = d_->globalConfig;
    if (totallyReleased) {
        toggle(ic, InputMethodSwitchedReason::Trigger);
        state->triggeredOnce = true;
        return true;
    }
    // The last condition matches the refusal in enumerate: with the first item skipped and only
    // two items there is nothing to step to, so the trigger falls back to toggling.
    if (!config.enumerateWithTriggerKeys() || (state->triggeredOnce && state->isActive()) ||
        (config.enumerateSkipFirst() && !d_->groupHolds(3))) {
        toggle(ic, InputMethodSwitchedReason::Trigger);
    } else {
        enumerate(ic, true);
    }
    state->triggeredOnce = false;
    return true;
}

bool Instance::altTrigger(InputContext *ic) {
    if (!canAltTrigger(ic)) {
        return false;
    }
    toggle(ic, InputMethodSwitchedReason::AltTrigger);
    return true;
}

void Instance::enumerate(bool forward) {
    onMostRecent(*this, [this, forward](InputContext *ic) { enumerate(ic, forward); });
}

bool Instance::enumerate(InputContext *ic, bool forward) {
    auto &d = *d_;
    auto *state = d.inputState(ic);
    const bool skipFirst = d.globalConfig.enumerateSkipFirst();
    if (!state || !canTrigger() || (skipFirst && !d.groupHolds(3))) {
        return false;
    }
    const auto &items = d.currentItems();
    const auto current = inputMethod(ic);
    const auto found = std::ranges::find_if(
        items, [&current](const auto &item) { return item.name() == current; });
    // A context limited to a plain keyboard, as for a password, may type with a method outside the
    // group, from which there is no next.
    if (found == items.end()) {
        return false;
    }
    const auto count = items.size();
    // Going back adds count - 1 so that the unsigned index never drops below zero: with three
    // items, 0 goes to (0 + 2) % 3 = 2.
    const auto step = forward ? 1 : count - 1;
    auto index = (static_cast<std::size_t>(found - items.begin()) + step) % count;
    // Landing on the skipped first item moves one step further: with three items, forward from 2
    // gives 0 and then 1, backward from 1 gives 0 and then 2.
    if (index == 0 && skipFirst) {
        index = step % count;
    }
    if (index != 0) {
        const auto name = items[index].name();
        d.withFocusedGuards([&d, state, &name] {
            d.imManager.setDefaultInputMethod(name);
            state->setActive(true);
            // The local choice is cleared because inputMethod prefers it to the group's default.
            state->setLocalIM({});
        });
    } else if (state->isActive()) {
        state->setActive(false);
    }
    setSwitchReason(*state, InputMethodSwitchedReason::Enumerate);
    return true;
}

bool Instance::enumerateGroup(bool forward) {
    const auto groups = d_->imManager.groups();
    if (groups.size() < 2) {
        return false;
    }
    // With two groups both directions pick the same one; the size check above keeps groups[1] in
    // range.
    d_->imManager.setCurrentGroup(forward ? groups[1] : groups.back());
    return true;
}

void Instance::setCurrentInputMethod(const std::string &name) {
    setCurrentInputMethod(mostRecentInputContext(), name, false);
}

void Instance::setCurrentInputMethod(InputContext *ic, const std::string &name, bool local) {
    auto &d = *d_;
    const auto *group = d.currentGroup();
    if (!canTrigger() || !group || !groupContains(*group, name)) {
        return;
    }
    const bool isFirst = group->inputMethodList().front().name() == name;
    const auto makeDefault = [&d, &name] {
        d.withFocusedGuards([&d, &name] { d.imManager.setDefaultInputMethod(name); });
    };
    if (!ic) {
        // The first item is not made the default, since it stands for the inactive state.
        if (!local && !isFirst) {
            makeDefault();
        }
        return;
    }
    auto *state = d.inputState(ic);
    if (!state) {
        return;
    }
    CheckInputMethodChanged guard(ic, this);
    if (inputMethod(ic) == name) {
        return;
    }
    if (isFirst) {
        // The local choice and the default stay as they are, so a later activation returns to
        // them.
        state->setActive(false);
    } else {
        if (local) {
            state->setLocalIM(name);
        } else {
            state->setLocalIM({});
            makeDefault();
        }
        state->setActive(true);
    }
    guard.setReason(InputMethodSwitchedReason::Other);
}

void Instance::resetInputMethodList() {
    d_->imManager.reset([this](InputMethodManager &manager) { d_->buildDefaultGroup(manager); });
}

void Instance::activateInputMethod(InputContextEvent &event) {
    KEMRO_LOG(Debug) << "Instance::activateInputMethod";
    auto *ic = event.inputContext();
    const auto *entry = inputMethodEntry(ic);
    if (!entry) {
        return;
    }
    auto *state = d_->inputState(ic);
    const auto name = entry->uniqueName();
    if (state) {
        KEMRO_LOG(Debug) << "Activate: "
                         << "[Last]:" << state->lastActivated << " [Activating]:" << name;
        state->lastActivated = name;
    }
    auto *engine = inputMethodEngine(ic);
    if (!engine) {
        return;
    }
    d_->refreshCustomLayout(ic);
    // Cleared before activate so that what the engine puts there itself is kept.
    ic->statusArea().clearGroup(StatusGroup::InputMethod);
    engine->activate(*entry, event);
    InputMethodActivatedEvent activated(name, ic);
    postEvent(activated);
}

void Instance::deactivateInputMethod(InputContextEvent &event) {
    KEMRO_LOG(Debug) << "Instance::deactivateInputMethod event_type="
                     << static_cast<std::uint32_t>(event.type());
    auto *ic = event.inputContext();
    const InputMethodEntry *entry = nullptr;
    // On a switch the context may already resolve to the new method, so the old one is taken from
    // the event. The type test also decides whether the static_cast may be made.
    if (event.type() == EventType::InputContextSwitchInputMethod) {
        const auto &switched = static_cast<const InputContextSwitchInputMethodEvent &>(event);
        KEMRO_LOG(Debug) << "Switch reason: " << static_cast<std::uint32_t>(switched.reason());
        KEMRO_LOG(Debug) << "Old Input method: " << switched.oldInputMethod();
        entry = d_->entry(switched.oldInputMethod());
    } else {
        entry = inputMethodEntry(ic);
    }
    auto *state = d_->inputState(ic);
    InputMethodEngine *engine = nullptr;
    if (entry) {
        KEMRO_LOG(Debug) << "Deactivate: "
                         << "[Last]:" << (state ? state->lastActivated : "")
                         << " [Deactivating]:" << entry->uniqueName();
        // Looked up from the entry and not from the context, for the same reason; the cast gives
        // null for an addon that is no engine.
        engine = dynamic_cast<InputMethodEngine *>(d_->addonManager.lookupAddon(entry->addon()));
    }
    if (state) {
        state->lastActivated.clear();
    }
    if (!entry || !engine) {
        return;
    }
    const auto name = entry->uniqueName();
    if (state) {
        // inputMethod answers with this name until the engine's deactivate returns; it is cleared
        // before the event is posted, so that handlers asking then get the method now in effect.
        state->deactivating = name;
    }
    engine->deactivate(*entry, event);
    if (state) {
        state->deactivating.clear();
    }
    InputMethodDeactivatedEvent deactivated(name, ic);
    postEvent(deactivated);
}

void Instance::showInputMethodInformation(InputContext *ic) {
    KEMRO_LOG(Debug) << "Input method switched";
    if (d_->globalConfig.showInputMethodInformation()) {
        d_->showInputMethodInformation(ic);
    }
}

void Instance::showCustomInputMethodInformation(InputContext *ic, const std::string &text) {
    KEMRO_LOG(Debug) << "Input method switched";
    if (auto *state = d_->inputState(ic)) {
        state->showInputMethodInformation(text);
    }
}

void InstancePrivate::showInputMethodInformation(InputContext *ic) {
    auto *state = inputState(ic);
    // An inactive context types with the first item, whose popup has a setting of its own.
    if (!state || (!state->isActive() && !globalConfig.showFirstInputMethodInformation())) {
        return;
    }
    const bool compact = globalConfig.compactInputMethodInformation();
    const auto *entry = owner->inputMethodEntry(ic);
    auto *engine = owner->inputMethodEngine(ic);
    std::string text;
    if (entry && engine) {
        const auto subMode = engine->subMode(*entry, *ic);
        const auto subModeLabel = engine->subModeLabel(*entry, *ic);
        // The full form for name A, sub mode b and one of several groups G is "Group G: A (b)"
        // before translation. The compact form is the sub mode label alone if there is one, else
        // the entry's label, or its name when that is empty, still followed by a sub mode in
        // brackets.
        const auto &name = compact && !entry->label().empty() ? entry->label() : entry->name();
        if (compact && !subModeLabel.empty()) {
            text = subModeLabel;
        } else if (subMode.empty()) {
            text = name;
        } else {
            text = fmt::format(fmt::runtime(tr("{0} ({1})")), name, subMode);
        }
    } else if (entry) {
        text = fmt::format(fmt::runtime(tr("{0} (Not available)")), entry->name());
    } else {
        text = tr("(Not available)");
    }
    if (!compact && imManager.groupCount() >= 2) {
        text =
            fmt::format(fmt::runtime(tr("Group {0}: {1}")), imManager.currentGroup().name(), text);
    }
    state->showInputMethodInformation(text);
}

} // namespace kemro
