// How the switching hotkeys are recognised in the keys of one input context, apart from what they
// do: instance_hotkeys.cpp gives them their actions. A hotkey of modifiers alone acts when it is
// released with no other key in between; any other hotkey acts on its press.
#pragma once

#include "generations.h"

#include <kemro/core/event.h>
#include <kemro/core/globalconfig.h>
#include <kemro/utils/key.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <concepts>
#include <cstddef>
#include <cstdint>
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

// The table follows the enumeration, whose values index it.
static_assert(hotkeyTable.size() == static_cast<std::size_t>(Hotkey::GroupBackward) + 1);
static_assert(std::ranges::all_of(hotkeyTable, [](const HotkeyEntry &entry) {
    return &entry - hotkeyTable.data() == static_cast<int>(entry.hotkey);
}));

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

/// The hotkey lists of a configuration, with a summary of the keys they name: most keys are no
/// hotkey, and the summary tells so without a look at the lists. It is made again on the first
/// question after the configuration changed.
class HotkeyLists {
public:
    explicit HotkeyLists(const GlobalConfig &config) : config_(config) {}

    const KeyList &keys(const HotkeyEntry &entry) const { return (config_.*entry.keys)(); }

    /// False only for a key that no list names; true may still be none.
    bool mayName(const Key &key) {
        if (generation_ != generationOf(config_)) {
            summarise();
        }
        return codes_.test(slot(static_cast<std::uint32_t>(key.code()))) ||
               syms_.test(slot(key.sym()));
    }

private:
    // As `mayMatch` compares: the code of a hotkey that names one, else its symbol.
    void summarise() {
        codes_.reset();
        syms_.reset();
        for (const auto &entry : hotkeyTable) {
            for (const auto &hotkey : keys(entry)) {
                if (hotkey.code() != 0) {
                    codes_.set(slot(static_cast<std::uint32_t>(hotkey.code())));
                } else {
                    syms_.set(slot(hotkey.sym()));
                }
            }
        }
        generation_ = generationOf(config_);
    }

    /// Spreads neighbouring values, such as the letters, over the whole set.
    static std::size_t slot(std::uint32_t value) {
        return static_cast<std::size_t>((value * std::uint64_t{0x9E3779B97F4A7C15}) >> 56);
    }

    const GlobalConfig &config_;
    std::uint64_t generation_ = ~std::uint64_t{0};
    std::bitset<256> codes_;
    std::bitset<256> syms_;
};

/// What the hotkeys act on: whether a hotkey can act now, carrying it out (`key` is the key that
/// ran it), and making the group at the cursor current (`lastHotkey` is the last group hotkey).
/// The last two answer false when what they reached deleted the context, and its state with it.
template <typename T>
concept HotkeyTarget = requires(T &target, const T &constTarget, Hotkey hotkey, const Key &key,
                                bool allReleased) {
    { constTarget.usable(hotkey) } -> std::convertible_to<bool>;
    { target.run(hotkey, key, allReleased) } -> std::convertible_to<bool>;
    { target.acceptGroupChange(key) } -> std::convertible_to<bool>;
};

/// Runs the hotkeys of one key event of a context. `State` holds the context's `hotkeyIndex`,
/// `hotkeyKey`, `allReleased` and `groupCursor`; once the target deleted the context, nothing
/// touches the state again.
template <typename State, HotkeyTarget Target>
void watchHotkeys(KeyEvent &event, HotkeyLists &lists, State &state, Target &target) {
    const Key key = event.origKey().normalize();
    // Every key ends the wait for the release of a modifier hotkey.
    const int previousIndex = std::exchange(state.hotkeyIndex, -1);
    const Key previousKey = state.hotkeyKey;
    // False when the action deleted the context; the key is marked before, so that it stays
    // filtered then.
    const auto runAction = [&](Hotkey hotkey) {
        if (!target.run(hotkey, key, state.allReleased)) {
            return false;
        }
        if (key.hasModifier()) {
            state.allReleased = false;
        }
        return true;
    };

    if (event.isRelease()) {
        if (previousIndex >= 0 && previousIndex < static_cast<int>(hotkeyTable.size()) &&
            key.isReleaseOfModifier(previousKey) &&
            target.usable(hotkeyTable[previousIndex].hotkey)) {
            event.filter();
            if (key.isModifier() && !runAction(hotkeyTable[previousIndex].hotkey)) {
                return;
            }
        }
        if (isLoneModifier(key)) {
            state.allReleased = true;
        }
    }

    if (state.groupCursor != 0 && state.allReleased) {
        if (!target.acceptGroupChange(previousKey)) {
            return;
        }
        state.hotkeyKey = Key();
    }

    if (event.isRelease() || event.filtered() || !lists.mayName(key)) {
        return;
    }
    for (const auto &entry : hotkeyTable) {
        const auto &keys = lists.keys(entry);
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
            event.filterAndAccept();
            runAction(entry.hotkey);
        }
        return;
    }
}

} // namespace kemro
