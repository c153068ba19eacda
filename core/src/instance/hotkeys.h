#pragma once

// How the switching hotkeys are recognised in the keys of one input context, apart from what they
// do: instance_hotkeys.cpp gives them their actions. A hotkey of modifiers alone acts when it is
// released with no other key in between; any other hotkey acts on its press.

#include <kemro/core/event.h>
#include <kemro/core/globalconfig.h>
#include <kemro/utils/key.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace kemro {

/// In the order in which a key is looked up; the value is the context's `hotkeyIndex`.
enum class Hotkey : int {
    Trigger = 0,
    AltTrigger = 1,
    Activate = 2,
    Deactivate = 3,
    EnumerateForward = 4,
    EnumerateBackward = 5,
    GroupForward = 6,
    GroupBackward = 7,
};

struct HotkeyEntry {
    Hotkey hotkey;
    const KeyList &(GlobalConfig::*keys)() const;
};

inline constexpr std::array<HotkeyEntry, 8> hotkeyTable = {{
    {Hotkey::Trigger, &GlobalConfig::triggerKeys},
    {Hotkey::AltTrigger, &GlobalConfig::altTriggerKeys},
    {Hotkey::Activate, &GlobalConfig::activateKeys},
    {Hotkey::Deactivate, &GlobalConfig::deactivateKeys},
    {Hotkey::EnumerateForward, &GlobalConfig::enumerateForwardKeys},
    {Hotkey::EnumerateBackward, &GlobalConfig::enumerateBackwardKeys},
    {Hotkey::GroupForward, &GlobalConfig::enumerateGroupForwardKeys},
    {Hotkey::GroupBackward, &GlobalConfig::enumerateGroupBackwardKeys},
}};

/// What `Key::check` asks first, inline: the hotkey's code when it names one, else its symbol.
/// Nearly every key fails it, which spares the call.
inline bool mayMatch(const Key &key, const Key &hotkey) {
    return hotkey.code() != 0 ? key.code() == hotkey.code() : key.sym() == hotkey.sym();
}

inline bool matches(const Key &key, const Key &hotkey) {
    return mayMatch(key, hotkey) && key.check(hotkey);
}

/// A modifier key with no other modifier held: its release leaves every modifier up.
inline bool isLoneModifier(const Key &key) {
    return key.isModifier() && (!key.states() || key.states() == Key::keySymToStates(key.sym()));
}

/// Runs the hotkeys of one key event of a context. `State` holds the context's `hotkeyIndex`,
/// `hotkeyKey`, `allReleased` and `groupCursor`; `Target` answers `usable(Hotkey)`, carries out
/// `run(Hotkey, const Key &key, bool allReleased)` and `acceptGroupChange(const Key &lastHotkey)`.
template <typename State, typename Target>
void watchHotkeys(KeyEvent &event, const GlobalConfig &config, State &state, Target &target) {
    const Key key = event.origKey().normalize();
    // Every key ends the wait for the release of a modifier hotkey.
    const int previousIndex = std::exchange(state.hotkeyIndex, -1);
    const Key previousKey = state.hotkeyKey;
    const auto runAction = [&](Hotkey hotkey) {
        target.run(hotkey, key, state.allReleased);
        if (key.hasModifier()) {
            state.allReleased = false;
        }
    };

    if (event.isRelease()) {
        if (previousIndex >= 0 && previousIndex < static_cast<int>(hotkeyTable.size()) &&
            key.isReleaseOfModifier(previousKey) &&
            target.usable(hotkeyTable[previousIndex].hotkey)) {
            if (key.isModifier()) {
                runAction(hotkeyTable[previousIndex].hotkey);
            }
            event.filter();
        }
        if (isLoneModifier(key)) {
            state.allReleased = true;
        }
    }

    if (state.groupCursor != 0 && state.allReleased) {
        target.acceptGroupChange(previousKey);
        state.hotkeyKey = Key();
    }

    if (event.isRelease() || event.filtered()) {
        return;
    }
    for (const auto &entry : hotkeyTable) {
        const auto &keys = (config.*entry.keys)();
        const auto found =
            std::ranges::find_if(keys, [&key](const Key &hotkey) { return matches(key, hotkey); });
        // A hotkey that cannot act now leaves the key to the later entries and the engine.
        if (found == keys.end() || !target.usable(entry.hotkey)) {
            continue;
        }
        state.hotkeyIndex = static_cast<int>(entry.hotkey);
        state.hotkeyKey = *found;
        if (key.isModifier()) {
            // Acts on the release, unless another key comes first.
            event.filter();
        } else {
            runAction(entry.hotkey);
            event.filterAndAccept();
        }
        return;
    }
}

} // namespace kemro
