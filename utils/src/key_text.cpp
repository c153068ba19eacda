// Keys from and to text: modifiers, key names and single characters.

#include <kemro/utils/key.h>

#include "keynameindex.h"
#include "keytables.h"

#include <kemro/internal/leadingint.h>

#include <kemro/utils/i18n.h>
#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>
#include <kemro/utils/utf8.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kemro {
namespace {

struct Modifier {
    const char *name;
    std::array<std::string_view, 2> tokens; // The present one and the legacy one.
    KeyState state;
    KeyStates printedFor;
};

/// In the order in which they are printed.
constexpr std::array<Modifier, 5> modifiers = {{
    {"Control", {"Control+", "CTRL_"}, KeyState::Ctrl, KeyState::Ctrl},
    {"Alt", {"Alt+", "ALT_"}, KeyState::Alt, KeyState::Alt},
    {"Shift", {"Shift+", "SHIFT_"}, KeyState::Shift, KeyState::Shift},
    {"Super", {"Super+", "SUPER_"}, KeyState::Super, {KeyState::Super, KeyState::Super2}},
    {"Hyper", {"Hyper+", "HYPER_"}, KeyState::Hyper, {KeyState::Hyper, KeyState::Hyper2}},
}};

/// Takes everything up to the end of the last modifier token off `text`.
KeyStates takeModifiers(std::string_view &text) {
    KeyStates states;
    std::size_t nameStart = 0;
    for (const auto &modifier : modifiers) {
        for (const auto token : modifier.tokens) {
            if (const auto at = text.find(token); at != std::string_view::npos) {
                states |= modifier.state;
                nameStart = std::max(nameStart, at + token.size());
            }
        }
    }
    text.remove_prefix(nameStart);
    return states;
}

/// The symbol of a text that is exactly one character, or 0.
KeySym keySymFromCharacter(std::string_view text) {
    constexpr std::size_t longestCharacter = 4;
    if (text.empty() || text.size() > longestCharacter) {
        return KemroKey_None;
    }
    const auto size = static_cast<int>(text.size());
    int length = 0;
    const auto unicode = kemro_utf8_get_char_validated(text.data(), size, &length);
    if (length != size) {
        return KemroKey_None;
    }
    return length == 1 ? static_cast<KeySym>(unicode) : Key::keySymFromUnicode(unicode);
}

const char *translateKeyName(const char *name) {
    return translateDomainCtx(frameworkDomain, "Key name", name);
}

std::unordered_map<std::uint32_t, const char *> makeLookupKeyNameMap() {
    std::unordered_map<std::uint32_t, const char *> names(keyname.size());
    for (const auto &row : keyname) {
        names.emplace(row.value, row.text);
    }
    return names;
}

/// The untranslated display name, or null.
const char *lookupName(KeySym sym) {
    static const auto &names = *new auto(makeLookupKeyNameMap());
    const auto found = names.find(sym);
    return found == names.end() ? nullptr : found->second;
}

/// Empty for a symbol that has no character, or a control character.
std::string printableCharacter(KeySym sym) {
    const auto unicode = Key::keySymToUnicode(sym);
    return unicode >= 0x20 && unicode != 0x7F ? utf8::UCS4ToUTF8(unicode) : "";
}

/// The text of a symbol. It may point into `character`, which is too short ever to allocate.
std::string_view symbolText(KeySym sym, KeyStringFormat format, std::string &character) {
    if (format == KeyStringFormat::Translated) {
        if (const char *name = lookupName(sym)) {
            return translateKeyName(name);
        }
        if (character = printableCharacter(sym); !character.empty()) {
            return character;
        }
    }
    if (const auto name = findPrintedKeyName(sym)) {
        return *name;
    }
    // The character parses too, so a hotkey whose symbol has no name survives being saved.
    return character = printableCharacter(sym);
}

std::string withModifiers(KeyStates states, std::string_view name, KeyStringFormat format) {
    std::array<std::string_view, modifiers.size() + 1> words;
    auto end = words.begin();
    for (const auto &modifier : modifiers) {
        if (states.testAny(modifier.printedFor)) {
            *end++ = format == KeyStringFormat::Translated ? translateKeyName(modifier.name)
                                                           : modifier.name;
        }
    }
    *end++ = name;
    return stringutils::join(words.begin(), end, "+");
}

} // namespace

Key::Key(std::string_view text) noexcept : states_(takeModifiers(text)) {
    if (text.starts_with('<') && text.ends_with('>')) {
        code_ = parseLeadingInt(text.substr(1)).value_or(0);
    } else {
        sym_ = keySymFromString(text);
    }
}

std::string Key::toString(KeyStringFormat format) const {
    if (sym_ == KemroKey_None) {
        return code_ == 0
                   ? ""
                   : withModifiers(states_, stringutils::concat("<", std::to_string(code_), ">"),
                                   format);
    }
    std::string character;
    const auto name =
        symbolText(sym_ == KemroKey_ISO_Left_Tab ? KemroKey_Tab : sym_, format, character);
    // To a user, a pressed Control key is "Left Control" and not "Control+Left Control".
    const auto states =
        format == KeyStringFormat::Translated ? states_.unset(keySymToStates(sym_)) : states_;
    return name.empty() ? "" : withModifiers(states, name, format);
}

KeySym Key::keySymFromString(std::string_view name) noexcept {
    if (const auto value = findKeyNameValue(name)) {
        return static_cast<KeySym>(*value);
    }
    return keySymFromCharacter(name);
}

std::string Key::keySymToString(KeySym sym, KeyStringFormat format) {
    std::string character;
    return std::string(symbolText(sym, format, character));
}

KeyList Key::keyListFromString(std::string_view text) {
    KeyList keys;
    for (const auto &piece : stringutils::split(text, stringutils::whitespace)) {
        if (const Key key(piece); key.sym() != KemroKey_None) {
            keys.push_back(key);
        }
    }
    return keys;
}

std::string Key::keyListToString(const KeyList &keys, KeyStringFormat format) {
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    for (const auto &key : keys) {
        texts.push_back(key.toString(format));
    }
    return stringutils::join(texts.begin(), texts.end(), " ");
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const Key &key) {
    return log << "Key(" << key.toString() << " states=" << key.states().toInteger() << ")";
}

} // namespace kemro
