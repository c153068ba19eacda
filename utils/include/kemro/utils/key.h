// Key, a key symbol with modifier states, and its states and text forms.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/flags.h>
#include <kemro/utils/keysym.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kemro {

class LogMessageBuilder;

/// Front ends may set further bits, for locks and pointer buttons.
enum class KeyState : std::uint32_t {
    Shift = 0x1,
    Ctrl = 0x4,
    Alt = 0x8,
    Hyper = 0x20,
    Super = 0x40,
    /// Compares and prints as `Super`.
    Super2 = 0x4000000,
    /// Prints as `Hyper`, but does not compare as it.
    Hyper2 = 0x8000000,
    /// Counted by `Key::hasModifier` only.
    ExtraModifier = 0x10000000,
    /// The key of an on-screen keyboard.
    Virtual = 0x20000000,
};
using KeyStates = Flags<KeyState>;

enum class KeyStringFormat {
    /// The form that configuration files store, such as "Control+Alt+Delete".
    Plain = 0,
    /// The form shown to users.
    Translated = 1,
};

class Key;
using KeyList = std::vector<Key>;

/// A key symbol with modifier states and, for keys that have no symbol, a raw key code.
class KEMRO_EXPORT Key {
public:
    constexpr Key() noexcept = default;
    constexpr explicit Key(KeySym sym, KeyStates states = {}, int code = 0) noexcept
        : sym_(sym), states_(states), code_(code) {}

    /// Parses the plain form: modifier prefixes, then a name, a character or "<code>". Text that
    /// names no key gives a key that is not valid.
    explicit Key(std::string_view text) noexcept;
    explicit Key(const char *text) noexcept : Key(std::string_view(text ? text : "")) {}

    constexpr KeySym sym() const noexcept { return sym_; }
    constexpr KeyStates states() const noexcept { return states_; }
    constexpr int code() const noexcept { return code_; }

    /// Empty for a key that has neither a name, nor a printable character, nor a code.
    std::string toString(KeyStringFormat format = KeyStringFormat::Plain) const;

    /// Whether this key, as it arrived, matches the `configured` hotkey.
    bool check(const Key &configured) const noexcept;
    /// Whether this key is one whose release lets go of the modifier hotkey `configured`.
    bool isReleaseOfModifier(const Key &configured) const noexcept;
    /// The canonical form: lock states are dropped, a letter with modifiers becomes a capital, and
    /// Shift is dropped where it only selected the character.
    Key normalize() const noexcept;

    /// Whether it has a symbol or a code.
    bool isValid() const noexcept;
    /// Whether the key itself is Shift, Control, Meta, Alt, Super or Hyper.
    bool isModifier() const noexcept;
    /// Whether a modifier is held.
    bool hasModifier() const noexcept;
    bool isVirtual() const noexcept;
    /// Whether it moves the cursor and has no state but Shift and Control.
    bool isCursorMove() const noexcept;
    bool isKeyPad() const noexcept;

    // These hold only for a key without any state.
    bool isSimple() const noexcept; ///< Printable ASCII.
    bool isUAZ() const noexcept;    ///< "A" to "Z".
    bool isLAZ() const noexcept;    ///< "a" to "z".
    bool isDigit() const noexcept;  ///< "0" to "9", on the keypad too.

    /// The value of a key that `isDigit`, else -1.
    int digit() const noexcept;
    /// The index that a digit selects when exactly the modifiers `states` are held: "1" to "9"
    /// give 0 to 8 and "0" gives 9. Otherwise -1.
    int digitSelection(KeyStates states = {}) const noexcept;

    /// The symbol of a name, a legacy name or a single character; 0 when there is none.
    static KeySym keySymFromString(std::string_view name) noexcept;
    static std::string keySymToString(KeySym sym, KeyStringFormat format = KeyStringFormat::Plain);
    /// 0 for a value that is no character.
    static KeySym keySymFromUnicode(std::uint32_t unicode) noexcept;
    /// 0 for a symbol that has no character.
    static std::uint32_t keySymToUnicode(KeySym sym) noexcept;
    static std::string keySymToUTF8(KeySym sym);
    /// The state that a modifier key sets; none for other keys.
    static KeyStates keySymToStates(KeySym sym) noexcept;

    /// Parses keys separated by white space, leaving out those without a symbol.
    static KeyList keyListFromString(std::string_view text);
    static std::string keyListToString(const KeyList &keys,
                                       KeyStringFormat format = KeyStringFormat::Plain);

    friend constexpr bool operator==(const Key &, const Key &) noexcept = default;

private:
    KeySym sym_ = KemroKey_None;
    KeyStates states_;
    std::int32_t code_ = 0;
};

KEMRO_EXPORT LogMessageBuilder &operator<<(LogMessageBuilder &log, const Key &key);

} // namespace kemro
