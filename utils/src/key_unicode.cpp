// Key symbols from and to Unicode characters.

#include <kemro/utils/key.h>

#include "inrange.h"
#include "keycharacterindex.h"
#include "keytables.h"

#include <kemro/internal/findrow.h>

#include <kemro/utils/utf8.h>

namespace kemro {
namespace {

/// A character without a legacy key symbol has this plus its code point as its symbol.
constexpr std::uint32_t unicodeSymbolBase = 0x1000000;

/// Function keys that stand for an ASCII character have it in their low bits.
constexpr std::uint32_t functionKeyBase = 0xFF00;
constexpr std::uint32_t asciiMask = 0x7F;

/// These characters are their own key symbols.
bool isPrintableLatin1(std::uint32_t value) {
    return inRange(value, 0x20, 0x7E) || inRange(value, 0xA0, 0xFF);
}

bool isControlCharacterKey(KeySym sym) {
    return inRange(sym, KemroKey_BackSpace, KemroKey_Clear) || sym == KemroKey_Return ||
           sym == KemroKey_Escape;
}

bool isKeyPadCharacterKey(KeySym sym) {
    return sym == KemroKey_KP_Tab || sym == KemroKey_KP_Enter || sym == KemroKey_KP_Equal ||
           inRange(sym, KemroKey_KP_Multiply, KemroKey_KP_9);
}

bool isNonCharacter(std::uint32_t unicode) {
    return (unicode & 0xFFFE) == 0xFFFE || inRange(unicode, 0xFDD0, 0xFDEF);
}

} // namespace

std::uint32_t Key::keySymToUnicode(KeySym sym) noexcept {
    if (isPrintableLatin1(sym)) {
        return sym;
    }
    if (sym == KemroKey_KP_Space) {
        return ' ';
    }
    if (isControlCharacterKey(sym) || isKeyPadCharacterKey(sym) || sym == KemroKey_Delete) {
        return sym & asciiMask;
    }
    if (sym >= unicodeSymbolBase) {
        const std::uint32_t unicode = sym - unicodeSymbolBase;
        return utf8::UCS4IsValid(unicode) ? unicode : 0;
    }
    return findLegacyKeyCharacter(sym);
}

KeySym Key::keySymFromUnicode(std::uint32_t unicode) noexcept {
    if (isPrintableLatin1(unicode)) {
        return static_cast<KeySym>(unicode);
    }
    if (unicode == (KemroKey_Delete & asciiMask)) {
        return KemroKey_Delete;
    }
    if (const auto sym = static_cast<KeySym>(functionKeyBase | unicode);
        unicode < ' ' && isControlCharacterKey(sym)) {
        return sym;
    }
    if (!utf8::UCS4IsValid(unicode) || isNonCharacter(unicode)) {
        return KemroKey_None;
    }
    const auto *row = findRow(unicode_to_keysym_tab, unicode, &KeySymUnicode::unicode);
    return static_cast<KeySym>(row ? row->keysym : unicodeSymbolBase | unicode);
}

std::string Key::keySymToUTF8(KeySym sym) { return utf8::UCS4ToUTF8(keySymToUnicode(sym)); }

} // namespace kemro
