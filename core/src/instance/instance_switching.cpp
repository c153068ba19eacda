// Which input method each context types with, the operations that switch it, the hand-over
// between engines, and the popup that names the input method after a switch.

#include "callout.h"
#include "generations.h"
#include "inputstate.h"
#include "instanceprivate.h"
#include "translation.h"

#include <kemro/core/addoninfo.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/statusarea.h>
#include <kemro/utils/log.h>

#include <fmt/format.h>

#include <algorithm>
#include <list>

namespace kemro {

namespace {

const std::vector<InputMethodGroupItem> noItems;

bool groupContains(const InputMethodGroup &group, const std::string &name) {
    return std::ranges::any_of(group.inputMethodList(),
                               [&name](const auto &item) { return item.name() == name; });
}

/// Why the addon of an input method gives no engine: the user who chose it sees every key
/// forwarded and would otherwise not learn why.
const char *whyNoEngine(const AddonManager &addons, const std::string &addon) {
    const auto *info = addons.addonInfo(addon);
    if (!info) {
        return "failed to load";
    }
    if (!info->isEnabled()) {
        return "is disabled";
    }
    if (addons.lookupAddon(addon)) {
        return "is not an input method engine";
    }
    return "waits for a dependency that never loaded, as in a dependency cycle";
}

} // namespace

const InputMethodGroup *InstancePrivate::currentGroup() const {
    // Before the input method manager loaded there is no group at all.
    return imManager.groupCount() > 0 ? &imManager.currentGroup() : nullptr;
}

const std::vector<InputMethodGroupItem> &InstancePrivate::currentItems() const {
    const auto *group = currentGroup();
    return group ? group->inputMethodList() : noItems;
}

bool InstancePrivate::groupHolds(std::size_t count) const { return currentItems().size() >= count; }

void InstancePrivate::withFocusedGuards(const std::function<void()> &work) {
    // Closed last made first, as a stack of scopes would be.
    std::list<CheckInputMethodChanged> guards;
    icManager.foreachFocused([this, &guards](InputContext *ic) {
        guards.emplace_back(ic, *this);
        return true;
    });
    work();
    while (!guards.empty()) {
        guards.pop_back();
    }
}

bool InstancePrivate::keyboardOnly(InputContext *ic) const {
    const auto flags = ic->capabilityFlags();
    return flags.test(CapabilityFlag::DisableInputMethod) ||
           (flags.test(CapabilityFlag::Password) && !globalConfig.allowInputMethodForPassword());
}

std::string InstancePrivate::chooseInputMethod(const InputState *state, bool keyboardOnly) const {
    if (state && !state->deactivating().empty()) {
        return state->deactivating();
    }
    const auto *group = currentGroup();
    if (keyboardOnly) {
        if (group) {
            if (const auto *layout = entry("keyboard-" + group->defaultLayout())) {
                return layout->uniqueName();
            }
        }
        const auto *fallback = entry("keyboard-us");
        return fallback ? fallback->uniqueName() : std::string();
    }
    if (!group || group->inputMethodList().empty()) {
        return {};
    }
    if (state && state->isActive()) {
        if (!state->localInputMethod().empty() &&
            groupContains(*group, state->localInputMethod())) {
            return state->localInputMethod();
        }
        return group->defaultInputMethod();
    }
    return group->inputMethodList().front().name();
}

ResolvedInputMethod &InstancePrivate::resolveForChange(InputContext *ic) {
    auto *state = inputState(ic);
    const ResolutionInputs inputs{generationOf(imManager), generationOf(addonManager),
                                  state ? state->localChanges() : 0, keyboardOnly(ic)};
    if (state && state->resolvedFrom == inputs) {
        return state->resolved;
    }
    auto &resolved = state ? state->resolved : *stateless;
    resolved.name = chooseInputMethod(state, inputs.keyboardOnly);
    resolved.entry = entry(resolved.name);
    resolved.engine = nullptr;
    resolved.engineLookedUp = false;
    const auto *group = currentGroup();
    resolved.layout =
        group ? customLayoutFor(group->layoutFor(resolved.name), resolved.name) : std::string();
    resolved.defaultLayout = group ? group->defaultLayout() : std::string();
    resolved.generation = ++resolutions;
    if (state) {
        state->resolvedFrom = inputs;
    }
    return resolved;
}

const ResolvedInputMethod &InstancePrivate::resolve(InputContext *ic) {
    return resolveForChange(ic);
}

const std::string &InstancePrivate::inputMethod(InputContext *ic) { return resolve(ic).name; }

const InputMethodEntry *InstancePrivate::inputMethodEntry(InputContext *ic) {
    return resolve(ic).entry;
}

InputMethodEngine *InstancePrivate::inputMethodEngine(InputContext *ic) {
    return engineOf(ic).engine;
}

InputMethodEngine *InstancePrivate::inputMethodEngine(const std::string &name) {
    const auto *found = entry(name);
    if (!found) {
        return nullptr;
    }
    return dynamic_cast<InputMethodEngine *>(addonManager.addon(found->addon(), true));
}

EngineOfContext InstancePrivate::engineOf(InputContext *ic) {
    for (;;) {
        auto &resolved = resolveForChange(ic);
        if (resolved.engineLookedUp || !resolved.entry) {
            return {resolved.entry, resolved.engine};
        }
        const auto loads = generationOf(addonManager);
        auto *engine =
            dynamic_cast<InputMethodEngine *>(addonManager.addon(resolved.entry->addon(), true));
        // A load may have changed what decides the input method: then it is worked out again.
        if (generationOf(addonManager) == loads) {
            resolved.engine = engine;
            resolved.engineLookedUp = true;
            return {resolved.entry, engine};
        }
    }
}

InputMethodEngine *InstancePrivate::loadedEngine(InputContext *ic) {
    const auto &resolved = resolve(ic);
    if (resolved.engineLookedUp || !resolved.entry) {
        return resolved.engine;
    }
    return dynamic_cast<InputMethodEngine *>(addonManager.lookupAddon(resolved.entry->addon()));
}

bool InstancePrivate::canTrigger() const { return groupHolds(2); }

bool InstancePrivate::canAltTrigger(InputContext *ic) const {
    if (!canTrigger()) {
        return false;
    }
    const auto *state = inputState(ic);
    return state && (state->isActive() || state->lastSwitchAltTrigger);
}

bool InstancePrivate::canEnumerate(InputContext *ic) const {
    if (!canTrigger()) {
        return false;
    }
    if (!globalConfig.enumerateSkipFirst()) {
        return true;
    }
    const auto *state = inputState(ic);
    return state && state->isActive() && groupHolds(3);
}

bool InstancePrivate::canChangeGroup() const { return imManager.groupCount() > 1; }

bool InstancePrivate::makeActive(InputContext *ic, bool active, InputMethodSwitchedReason reason) {
    auto *state = inputState(ic);
    if (!state || !groupHolds(2)) {
        return false;
    }
    if (state->isActive() != active) {
        // First: sharing the change may reach code that deletes the context, and its state.
        setSwitchReason(*state, reason);
        state->setActive(active);
    }
    return true;
}

bool InstancePrivate::toggle(InputContext *ic, InputMethodSwitchedReason reason) {
    auto *state = inputState(ic);
    if (!state || !canTrigger()) {
        return false;
    }
    // First: sharing the change may reach code that deletes the context, and its state.
    setSwitchReason(*state, reason);
    state->setActive(!state->isActive());
    return true;
}

bool InstancePrivate::trigger(InputContext *ic, bool totallyReleased) {
    auto *state = inputState(ic);
    if (!state || !canTrigger()) {
        return false;
    }
    // Noted before the switch, which may reach code that deletes the context, and its state.
    if (totallyReleased) {
        state->triggeredOnce = true;
        toggle(ic, InputMethodSwitchedReason::Trigger);
        return true;
    }
    const bool toggles = !globalConfig.enumerateWithTriggerKeys() ||
                         (state->triggeredOnce && state->isActive()) ||
                         (globalConfig.enumerateSkipFirst() && !groupHolds(3));
    state->triggeredOnce = false;
    if (toggles) {
        toggle(ic, InputMethodSwitchedReason::Trigger);
    } else {
        enumerate(ic, true);
    }
    return true;
}

bool InstancePrivate::altTrigger(InputContext *ic) {
    if (!canAltTrigger(ic)) {
        return false;
    }
    toggle(ic, InputMethodSwitchedReason::AltTrigger);
    return true;
}

bool InstancePrivate::enumerate(InputContext *ic, bool forward) {
    auto *state = inputState(ic);
    const bool skipFirst = globalConfig.enumerateSkipFirst();
    if (!state || !canTrigger() || (skipFirst && !groupHolds(3))) {
        return false;
    }
    const auto &items = currentItems();
    const auto &current = inputMethod(ic);
    const auto found = std::ranges::find_if(
        items, [&current](const auto &item) { return item.name() == current; });
    if (found == items.end()) {
        return false;
    }
    const auto count = items.size();
    const auto step = forward ? 1 : count - 1;
    auto index = (static_cast<std::size_t>(found - items.begin()) + step) % count;
    if (index == 0 && skipFirst) {
        index = step % count;
    }
    // First: the switches of the others, and the sharing of the change, may reach code that
    // deletes the context, and its state with it.
    setSwitchReason(*state, InputMethodSwitchedReason::Enumerate);
    if (index != 0) {
        const auto name = items[index].name();
        // Inside the guards of every focused context the state travels without a switch event:
        // nothing runs that could delete the context before they close.
        withFocusedGuards([this, state, &name] {
            imManager.setDefaultInputMethod(name);
            state->setActive(true);
            state->setLocalIM({});
        });
    } else if (state->isActive()) {
        state->setActive(false);
    }
    return true;
}

void InstancePrivate::setCurrentInputMethod(InputContext *ic, const std::string &name, bool local) {
    const auto *group = currentGroup();
    if (!canTrigger() || !group || !groupContains(*group, name)) {
        return;
    }
    const bool isFirst = group->inputMethodList().front().name() == name;
    const auto makeDefault = [this, &name] {
        withFocusedGuards([this, &name] { imManager.setDefaultInputMethod(name); });
    };
    if (!ic) {
        if (!local && !isFirst) {
            makeDefault();
        }
        return;
    }
    auto *state = inputState(ic);
    if (!state) {
        return;
    }
    CheckInputMethodChanged guard(ic, *this);
    if (inputMethod(ic) == name) {
        return;
    }
    if (isFirst) {
        state->setActive(false);
    } else {
        // Sharing the choice, or the switches of the others, may delete the context.
        const CallOut<InputContext> context(ic);
        const bool lives = context.run([&] {
            if (local) {
                state->setLocalIM(name);
            } else {
                state->setLocalIM({});
                makeDefault();
            }
        });
        if (lives) {
            state->setActive(true);
        }
    }
    guard.setReason(InputMethodSwitchedReason::Other);
}

void InstancePrivate::activateInputMethod(InputContextEvent &event) {
    KEMRO_LOG(Debug) << "Instance::activateInputMethod";
    auto *ic = event.inputContext();
    const auto *entry = inputMethodEntry(ic);
    if (!entry) {
        return;
    }
    auto *state = inputState(ic);
    const auto name = entry->uniqueName();
    if (state) {
        KEMRO_LOG(Debug) << "Activate: "
                         << "[Last]:" << state->lastActivated << " [Activating]:" << name;
        state->lastActivated = name;
    }
    auto *engine = inputMethodEngine(ic);
    if (!engine) {
        // Said at a switch and when the context first gets the input method, rather than at
        // every focus change of the fields after it.
        const bool firstTime = state && state->toldWithoutEngine != name;
        if (event.type() == EventType::InputContextSwitchInputMethod || firstTime) {
            if (state) {
                state->toldWithoutEngine = name;
            }
            const auto &addon = entry->addon();
            KEMRO_LOG(Warn) << "Input method " << name << " has no engine: its addon " << addon
                            << " " << whyNoEngine(addonManager, addon) << ".";
        }
        return;
    }
    refreshCustomLayout(ic);
    // The redraw that clearing asks for and what the engine reaches may delete the context:
    // nothing is left to announce then.
    const CallOut<InputContext> context(ic);
    if (!context.run([ic] { ic->statusArea().clearGroup(StatusGroup::InputMethod); }) ||
        !context.run([&] { engine->activate(*entry, event); })) {
        return;
    }
    InputMethodActivatedEvent activated(name, ic);
    postEvent(activated);
}

void InstancePrivate::deactivateInputMethod(InputContextEvent &event) {
    KEMRO_LOG(Debug) << "Instance::deactivateInputMethod event_type="
                     << static_cast<std::uint32_t>(event.type());
    auto *ic = event.inputContext();
    const InputMethodEntry *leaving = nullptr;
    // Asked by its class, not its type: an addon may pass any event here.
    if (const auto *switched = dynamic_cast<const InputContextSwitchInputMethodEvent *>(&event)) {
        KEMRO_LOG(Debug) << "Switch reason: " << static_cast<std::uint32_t>(switched->reason());
        KEMRO_LOG(Debug) << "Old Input method: " << switched->oldInputMethod();
        leaving = entry(switched->oldInputMethod());
    } else {
        leaving = inputMethodEntry(ic);
    }
    auto *state = inputState(ic);
    InputMethodEngine *engine = nullptr;
    if (leaving) {
        KEMRO_LOG(Debug) << "Deactivate: "
                         << "[Last]:" << (state ? state->lastActivated : "")
                         << " [Deactivating]:" << leaving->uniqueName();
        engine =
            leaving == inputMethodEntry(ic)
                ? loadedEngine(ic)
                : dynamic_cast<InputMethodEngine *>(addonManager.lookupAddon(leaving->addon()));
    }
    if (state) {
        state->lastActivated.clear();
    }
    if (!leaving || !engine) {
        return;
    }
    const auto name = leaving->uniqueName();
    if (state) {
        state->setDeactivating(name);
    }
    // The context's state goes with it, if what the engine reaches deletes it.
    const CallOut<InputContext> context(ic);
    if (!context.run([&] { engine->deactivate(*leaving, event); })) {
        return;
    }
    if (state) {
        state->setDeactivating({});
    }
    InputMethodDeactivatedEvent deactivated(name, ic);
    postEvent(deactivated);
}

void InstancePrivate::announceInputMethod(InputContext *ic) {
    KEMRO_LOG(Debug) << "Input method switched";
    if (globalConfig.showInputMethodInformation()) {
        showInputMethodInformation(ic);
    }
}

void InstancePrivate::showInputMethodInformation(InputContext *ic) {
    auto *state = inputState(ic);
    if (!state || (!state->isActive() && !globalConfig.showFirstInputMethodInformation())) {
        return;
    }
    const bool compact = globalConfig.compactInputMethodInformation();
    const auto *shown = inputMethodEntry(ic);
    auto *engine = inputMethodEngine(ic);
    std::string text;
    if (shown && engine) {
        // The engine's answers are call outs too; the state goes with a context they delete.
        const CallOut<InputContext> context(ic);
        std::string subMode;
        std::string subModeLabel;
        if (!context.run([&] { subMode = engine->subMode(*shown, *ic); }) ||
            !context.run([&] { subModeLabel = engine->subModeLabel(*shown, *ic); })) {
            return;
        }
        const auto &name = compact && !shown->label().empty() ? shown->label() : shown->name();
        if (compact && !subModeLabel.empty()) {
            text = subModeLabel;
        } else if (subMode.empty()) {
            text = name;
        } else {
            text = fmt::format(fmt::runtime(tr("{0} ({1})")), name, subMode);
        }
    } else if (shown) {
        text = fmt::format(fmt::runtime(tr("{0} (Not available)")), shown->name());
    } else {
        text = tr("(Not available)");
    }
    if (!compact && imManager.groupCount() >= 2) {
        text =
            fmt::format(fmt::runtime(tr("Group {0}: {1}")), imManager.currentGroup().name(), text);
    }
    state->showInputMethodInformation(text);
}

// The public face: each forwards, and the forms without a context take the most recent one.

namespace {

/// Runs `operation` on the most recent context inside a change guard of it.
template <typename Operation>
void onMostRecent(InstancePrivate &d, Operation operation) {
    if (auto *ic = d.icManager.mostRecentInputContext()) {
        CheckInputMethodChanged guard(ic, d);
        operation(ic);
    }
}

} // namespace

std::string Instance::inputMethod(InputContext *ic) { return d_->inputMethod(ic); }

bool Instance::canTrigger() const { return d_->canTrigger(); }

bool Instance::canAltTrigger(InputContext *ic) const { return d_->canAltTrigger(ic); }

bool Instance::canEnumerate(InputContext *ic) const { return d_->canEnumerate(ic); }

bool Instance::canChangeGroup() const { return d_->canChangeGroup(); }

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
    const auto *entry = d_->inputMethodEntry(ic);
    return entry ? entry->uniqueName() : std::string();
}

std::string Instance::inputMethodIcon(InputContext *ic) {
    const auto *entry = d_->inputMethodEntry(ic);
    if (!entry) {
        return "input-keyboard";
    }
    if (auto *engine = d_->inputMethodEngine(ic)) {
        if (auto icon = engine->subModeIcon(*entry, *ic); !icon.empty()) {
            return icon;
        }
    }
    return entry->icon();
}

std::string Instance::inputMethodLabel(InputContext *ic) {
    const auto *entry = d_->inputMethodEntry(ic);
    if (!entry) {
        return {};
    }
    if (auto *engine = d_->inputMethodEngine(ic)) {
        if (auto label = engine->subModeLabel(*entry, *ic); !label.empty()) {
            return label;
        }
    }
    return entry->label();
}

void Instance::activate() {
    onMostRecent(*d_, [this](InputContext *ic) { activate(ic); });
}

bool Instance::activate(InputContext *ic) {
    return d_->makeActive(ic, true, InputMethodSwitchedReason::Activate);
}

void Instance::deactivate() {
    onMostRecent(*d_, [this](InputContext *ic) { deactivate(ic); });
}

bool Instance::deactivate(InputContext *ic) {
    return d_->makeActive(ic, false, InputMethodSwitchedReason::Deactivate);
}

void Instance::toggle() {
    onMostRecent(*d_, [this](InputContext *ic) { d_->trigger(ic, true); });
}

bool Instance::toggle(InputContext *ic, InputMethodSwitchedReason reason) {
    return d_->toggle(ic, reason);
}

bool Instance::trigger(InputContext *ic, bool totallyReleased) {
    return d_->trigger(ic, totallyReleased);
}

bool Instance::altTrigger(InputContext *ic) { return d_->altTrigger(ic); }

void Instance::enumerate(bool forward) {
    onMostRecent(*d_, [this, forward](InputContext *ic) { d_->enumerate(ic, forward); });
}

bool Instance::enumerate(InputContext *ic, bool forward) { return d_->enumerate(ic, forward); }

bool Instance::enumerateGroup(bool forward) {
    const auto groups = d_->imManager.groups();
    if (groups.size() < 2) {
        return false;
    }
    d_->imManager.setCurrentGroup(forward ? groups[1] : groups.back());
    return true;
}

void Instance::setCurrentInputMethod(const std::string &name) {
    d_->setCurrentInputMethod(mostRecentInputContext(), name, false);
}

void Instance::setCurrentInputMethod(InputContext *ic, const std::string &name, bool local) {
    d_->setCurrentInputMethod(ic, name, local);
}

void Instance::resetInputMethodList() {
    d_->imManager.reset([this](InputMethodManager &manager) { d_->buildDefaultGroup(manager); });
}

void Instance::activateInputMethod(InputContextEvent &event) { d_->activateInputMethod(event); }

void Instance::deactivateInputMethod(InputContextEvent &event) { d_->deactivateInputMethod(event); }

void Instance::showInputMethodInformation(InputContext *ic) { d_->announceInputMethod(ic); }

void Instance::showCustomInputMethodInformation(InputContext *ic, const std::string &text) {
    KEMRO_LOG(Debug) << "Input method switched";
    if (auto *state = d_->inputState(ic)) {
        state->showInputMethodInformation(text);
    }
}

} // namespace kemro
