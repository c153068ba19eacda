// Classifying and comparing keys. Their text is in key_text.cpp, their characters in
// key_unicode.cpp.

#include <kemro/utils/key.h>

#include "inrange.h"

#include <algorithm>

namespace kemro {
namespace {

using enum KeyState;

constexpr KeyStates basicModifiers{Shift, Ctrl, Alt, Hyper, Super};

/// The states that matter to a hotkey.
KeyStates reduced(KeyStates states) {
    return (states & basicModifiers) | (states.test(Super2) ? Super : KeyStates());
}

bool isUpperCase(KeySym sym) { return inRange(sym, KemroKey_A, KemroKey_Z); }
bool isLowerCase(KeySym sym) { return inRange(sym, KemroKey_a, KemroKey_z); }
bool isRealSymbol(KeySym sym) { return sym != KemroKey_None && sym != KemroKey_VoidSymbol; }

int digitValue(KeySym sym) {
    for (const auto zero : {KemroKey_0, KemroKey_KP_0}) {
        if (sym >= zero && sym - zero <= 9) {
            return static_cast<int>(sym - zero);
        }
    }
    return -1;
}

/// Whether Shift, held together with `states`, did nothing but select the character of `sym`.
bool shiftIsRedundant(KeySym sym, KeyStates states) {
    if (isUpperCase(sym) || isLowerCase(sym)) {
        return states == Shift;
    }
    return sym != KemroKey_space && sym != KemroKey_Tab && sym != KemroKey_Return &&
           Key::keySymToUnicode(sym) != 0;
}

/// The keys that may be holding down some of the given states.
constexpr struct {
    KeyStates states;
    KeySym left, right;
} stateHolders[] = {
    {Ctrl, KemroKey_Control_L, KemroKey_Control_R},
    {Alt, KemroKey_Alt_L, KemroKey_Alt_R},
    {Alt, KemroKey_Meta_L, KemroKey_Meta_R},
    {Shift, KemroKey_Shift_L, KemroKey_Shift_R},
    {{Super, Super2}, KemroKey_Super_L, KemroKey_Super_R},
    {{Super, Hyper2}, KemroKey_Hyper_L, KemroKey_Hyper_R},
};

} // namespace

KeyStates Key::keySymToStates(KeySym sym) noexcept {
    switch (sym) {
    case KemroKey_Shift_L:
    case KemroKey_Shift_R:
        return Shift;
    case KemroKey_Control_L:
    case KemroKey_Control_R:
        return Ctrl;
    case KemroKey_Meta_L:
    case KemroKey_Meta_R:
    case KemroKey_Alt_L:
    case KemroKey_Alt_R:
        return Alt;
    case KemroKey_Super_L:
    case KemroKey_Super_R:
    case KemroKey_Hyper_L:
    case KemroKey_Hyper_R:
        return Super;
    default:
        return {};
    }
}

bool Key::check(const Key &configured) const noexcept {
    if (configured.code_ != 0) {
        return code_ == configured.code_ && reduced(states_) == configured.states_;
    }
    if (!isRealSymbol(configured.sym_) || sym_ != configured.sym_) {
        return false;
    }
    // A modifier key arrives without its own state when pressed, and with it when released.
    if (const auto own = keySymToStates(sym_)) {
        return configured.states_ == (states_ | own) || configured.states_ == states_.unset(own);
    }
    return reduced(states_) == configured.states_;
}

bool Key::isReleaseOfModifier(const Key &configured) const noexcept {
    if (!configured.isModifier()) {
        return false;
    }
    const auto held = configured.states_ | keySymToStates(configured.sym_);
    const auto releases = [&](KeySym sym) { return check(Key(sym, held)); };
    return releases(configured.sym_) || std::ranges::any_of(stateHolders, [&](const auto &holder) {
               return configured.states_.testAny(holder.states) &&
                      (releases(holder.left) || releases(holder.right));
           });
}

Key Key::normalize() const noexcept {
    auto sym = sym_ == KemroKey_ISO_Left_Tab ? KemroKey_Tab : sym_;
    auto states = reduced(states_);
    if (states.unset(Shift) && isLowerCase(sym)) {
        sym = static_cast<KeySym>(sym - KemroKey_a + KemroKey_A);
    }
    if (states.test(Shift) && shiftIsRedundant(sym, states)) {
        states = states.unset(Shift);
    }
    return Key(sym, states, code_);
}

bool Key::isValid() const noexcept { return isRealSymbol(sym_) || code_ != 0; }

bool Key::isModifier() const noexcept { return static_cast<bool>(keySymToStates(sym_)); }

bool Key::hasModifier() const noexcept {
    return states_.testAny(basicModifiers | Super2 | ExtraModifier);
}

bool Key::isVirtual() const noexcept { return states_.test(Virtual); }

bool Key::isCursorMove() const noexcept {
    return !states_.unset({Shift, Ctrl}) && (inRange(sym_, KemroKey_Home, KemroKey_End) ||
                                             inRange(sym_, KemroKey_KP_Home, KemroKey_KP_End));
}

bool Key::isKeyPad() const noexcept {
    return sym_ == KemroKey_KP_Space || sym_ == KemroKey_KP_Tab || sym_ == KemroKey_KP_Enter ||
           sym_ == KemroKey_KP_Equal || inRange(sym_, KemroKey_KP_F1, KemroKey_KP_Delete) ||
           inRange(sym_, KemroKey_KP_Multiply, KemroKey_KP_9);
}

bool Key::isSimple() const noexcept {
    return !states_ && inRange(sym_, KemroKey_space, KemroKey_asciitilde);
}

bool Key::isUAZ() const noexcept { return !states_ && isUpperCase(sym_); }

bool Key::isLAZ() const noexcept { return !states_ && isLowerCase(sym_); }

bool Key::isDigit() const noexcept { return digit() >= 0; }

int Key::digit() const noexcept { return states_ ? -1 : digitValue(sym_); }

int Key::digitSelection(KeyStates states) const noexcept {
    const int value = digitValue(sym_);
    return value >= 0 && (states_ & basicModifiers) == states ? (value + 9) % 10 : -1;
}

} // namespace kemro
