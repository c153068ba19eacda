// The part of one input context of the keyboard layouts and Compose; xkbkeyboard.cpp has the
// instance-wide part.

#include "xkbkeyboard.h"

#include <kemro/utils/stringutils.h>
#include <kemro/utils/utf8.h>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace kemro {

namespace {

// Runs the keys of one input context through Compose, and through a keyboard state of its own when
// its layout differs from the group's default. customState makes or drops that state, and the
// operations on it hand it straight to libxkbcommon, so they need it to be non-null. translate and
// utf32 read whatever modifiers the masks and feedKey have left in the state. updateMask and
// feedKey share appliedMask_, which lets an unchanged mask be skipped.
constexpr std::string_view keyboardPrefix = "keyboard-";
constexpr auto repeatState = KeyStates(std::uint32_t{1} << 31);

/// What the Compose state holds after a key it took; null without a state or when it ignored
/// the key.
std::optional<xkb_compose_status> feed(xkb_compose_state *state, KeySym sym) {
    // An ignored key, such as a modifier, leaves a running sequence as it was; the callers turn
    // the missing value into XKB_COMPOSE_NOTHING and report the key as not handled.
    if (!state ||
        xkb_compose_state_feed(state, static_cast<xkb_keysym_t>(sym)) == XKB_COMPOSE_FEED_IGNORED) {
        return std::nullopt;
    }
    return xkb_compose_state_get_status(state);
}

/// The composed text, cut to what `buffer` holds, and the state ready for the next sequence.
template <std::size_t size>
const char *takeComposed(xkb_compose_state *state, std::array<char, size> &buffer) {
    xkb_compose_state_get_utf8(state, buffer.data(), buffer.size());
    xkb_compose_state_reset(state);
    return buffer.data();
}

} // namespace

std::string customLayoutFor(std::string_view itemLayout, std::string_view inputMethod) {
    // The item's layout wins; without one, keyboard-fr-oss gives fr-oss, in the form that
    // customState splits.
    if (itemLayout.empty() && stringutils::startsWith(inputMethod, keyboardPrefix)) {
        return std::string(inputMethod.substr(keyboardPrefix.size()));
    }
    return std::string(itemLayout);
}

XkbContextState::XkbContextState(const XkbKeyboard &keyboard) {
    if (auto *table = keyboard.composeTable()) {
        composeState_.reset(xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS));
    }
}

XkbContextState::~XkbContextState() = default;

std::uint32_t XkbContextState::processCompose(KeySym sym) {
    auto *state = composeState_.get();
    switch (feed(state, sym).value_or(XKB_COMPOSE_NOTHING)) {
    case XKB_COMPOSE_NOTHING:
        return 0;
    case XKB_COMPOSE_COMPOSING:
        return consumed;
    case XKB_COMPOSE_CANCELLED:
        // feed gives this status only with a state present, so state is not null here. The reset
        // returns the sequence to its start, and the key that broke it is swallowed.
        xkb_compose_state_reset(state);
        return consumed;
    case XKB_COMPOSE_COMPOSED:
        break;
    }
    // At most six bytes of one character and the terminator.
    std::array<char, 7> buffer{};
    const auto *text = takeComposed(state, buffer);
    if (!*text) {
        return consumed;
    }
    std::uint32_t character = 0;
    kemro_utf8_get_char(text, &character);
    return character;
}

std::optional<std::string> XkbContextState::processComposeString(KeySym sym) {
    auto *state = composeState_.get();
    switch (feed(state, sym).value_or(XKB_COMPOSE_NOTHING)) {
    case XKB_COMPOSE_NOTHING:
        return std::string();
    case XKB_COMPOSE_COMPOSING:
        return std::nullopt;
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(state);
        return std::nullopt;
    case XKB_COMPOSE_COMPOSED:
        break;
    }
    // libxkbcommon refuses longer texts when it reads a table.
    std::array<char, 256> buffer{};
    const auto *text = takeComposed(state, buffer);
    if (!*text || !kemro_utf8_check_string(text)) {
        return std::nullopt;
    }
    return std::string(text);
}

bool XkbContextState::isComposing() const {
    return composeState_ &&
           xkb_compose_state_get_status(composeState_.get()) == XKB_COMPOSE_COMPOSING;
}

void XkbContextState::resetCompose() {
    if (composeState_) {
        xkb_compose_state_reset(composeState_.get());
    }
}

xkb_state *XkbContextState::customState(const std::string &layout, const std::string &defaultLayout,
                                        XkbKeyboard &keyboard, const std::string &display,
                                        bool refresh) {
    if (layout.empty() || layout == defaultLayout) {
        // Clearing customLayout_ too makes a later return to the same layout build a new state
        // instead of matching the old name.
        resetXkbState();
        return nullptr;
    }
    // This also holds for a layout whose keymap failed: the null state is returned again without
    // another attempt until refresh is set.
    if (layout == customLayout_ && !refresh) {
        return customState_.get();
    }
    customLayout_ = layout;
    // Only the first dash splits: us-dvorak-intl becomes layout us with variant dvorak-intl, and a
    // plain us gets an empty variant.
    const auto dash = layout.find('-');
    const auto base = layout.substr(0, dash);
    const auto variant = dash == std::string::npos ? std::string() : layout.substr(dash + 1);
    auto *keymap = keyboard.keymap(display, base, variant);
    customState_.reset(keymap ? xkb_state_new(keymap) : nullptr);
    // The new state has seen no key, so the held modifiers must come from the display again.
    modifiersTaken_ = false;
    appliedMask_.reset();
    return customState_.get();
}

void XkbContextState::resetXkbState() {
    customState_.reset();
    customLayout_.clear();
    modifiersTaken_ = false;
    appliedMask_.reset();
}

void XkbContextState::updateMask(const XkbStateMask &mask) {
    // Most keys change no modifier, and recomputing the state is most of a key's cost.
    if (appliedMask_ == mask) {
        return;
    }
    xkb_state_update_mask(customState_.get(), mask.depressed, mask.latched, mask.locked, 0, 0, 0);
    appliedMask_ = mask;
}

void XkbContextState::applyActivationMask(const XkbStateMask &display) {
    updateMask(display);
    if (display.depressed == 0) {
        modifiersTaken_ = true;
    }
}

void XkbContextState::applyKeyMask(const XkbStateMask &display) {
    auto *state = customState_.get();
    // A fresh state missed the presses of modifiers already held. With Control held (4),
    // display.depressed 4 is applied; once the display reports 0, that 0 is applied and
    // modifiersTaken_ is set, so from the next call on the state's own presses count.
    const auto depressed = modifiersTaken_
                               ? xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED)
                               : display.depressed;
    if (display.depressed == 0) {
        modifiersTaken_ = true;
    }
    const auto latched = xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED);
    updateMask({depressed, latched, display.locked});
}

std::uint32_t XkbContextState::effectiveModifiers() const {
    return xkb_state_serialize_mods(customState_.get(), XKB_STATE_MODS_EFFECTIVE);
}

XkbStateMask XkbContextState::modifiers() const {
    auto *state = customState_.get();
    return {xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED)};
}

Key XkbContextState::translate(const Key &rawKey) const {
    auto *state = customState_.get();
    const auto code = static_cast<xkb_keycode_t>(rawKey.code());
    auto states = KeyStates(effectiveModifiers());
    if (rawKey.states().testAny(repeatState) &&
        xkb_keymap_key_repeats(xkb_state_get_keymap(state), code)) {
        states |= repeatState;
    }
    // xkb_state_key_get_one_sym gives no symbol for a key that has several, and the raw code is
    // passed on unchanged.
    return Key(static_cast<KeySym>(xkb_state_key_get_one_sym(state, code)), states, rawKey.code());
}

std::uint32_t XkbContextState::utf32(int code) const {
    return xkb_state_key_get_utf32(customState_.get(), static_cast<xkb_keycode_t>(code));
}

void XkbContextState::feedKey(int code, bool isRelease) {
    // A key without effect on the state returns 0 and keeps the mask shortcut valid; Shift, for
    // example, changes the held modifiers, so the next updateMask has to compare against nothing
    // and write again.
    if (xkb_state_update_key(customState_.get(), static_cast<xkb_keycode_t>(code),
                             isRelease ? XKB_KEY_UP : XKB_KEY_DOWN) != 0) {
        // The state moved away from the mask last applied.
        appliedMask_.reset();
    }
}

} // namespace kemro
