// Typing through a layout of the context's own and Compose, with the keyboard component and with
// libxkbcommon alone doing the same calls.

#include "instance/xkbkeyboard.h"

#include <kemro/core/globalconfig.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

#include <benchmark/benchmark.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace kemro;

constexpr auto display = "x11:0";
// Nothing depressed, latched or locked. Both benchmarks use it: the component takes the whole
// mask, `Raw` its locked part.
constexpr XkbStateMask displayMask{0, 0, 0};

/// "Hallo Café, Grüße": the key codes of a PC keyboard in xkb's numbering, typed on "de", with
/// the accent through the dead key and Compose. 50 is the left Shift.
const std::vector<int> &typedCodes() {
    // For the accent, 21 is the dead acute and 26 the e, which Compose joins into one character.
    static const std::vector<int> codes{50, 43, 50, 38, 46, 46, 32, 65, 50, 54, 50, 38,
                                        41, 21, 26, 59, 65, 50, 42, 50, 27, 34, 20, 26};
    return codes;
}

/// The system tables of en_US.UTF-8, and no user file.
class Setting {
public:
    Setting()
        : paths_(test::isolatePaths(home_.path(), home_.path())),
          locale_({{"LC_ALL", "en_US.UTF-8"}, {"XCOMPOSEFILE", std::nullopt}}) {}

private:
    // Must stay the first member: members are initialised in the order of declaration, and
    // `paths_` needs the directory's path. Destruction runs the other way, so the directory goes
    // last.
    test::TempDir home_;
    test::ScopedEnvironment paths_;
    test::ScopedEnvironment locale_;
};

/// The component's part of one key, as the key watchers and an engine use it.
std::uint32_t typeThroughComponent(XkbContextState &context, int code, bool isRelease) {
    context.applyKeyMask(displayMask);
    // The key carries a code and no symbol; the symbol used for Compose below comes from the
    // translation.
    const auto key = context.translate(Key(KemroKey_None, {}, code));
    std::uint32_t result = 0;
    if (!isRelease) {
        // The sum means nothing in itself; it keeps the results of both calls in use. A release
        // skips them, so Compose sees each key once.
        result = context.processCompose(key.sym()) + context.utf32(code);
    }
    // Comes after the lookups, so a key is read under the state left by the keys before it: a
    // press of Shift affects the next key, not itself.
    context.feedKey(code, isRelease);
    return result;
}

void component(benchmark::State &state) {
    // Stands first so that the environment is in place before the keyboard is made, and stays
    // until it is gone.
    const Setting setting;
    GlobalConfig config;
    XkbKeyboard keyboard(config);
    XkbContextState context(keyboard);
    // Asking for both here keeps their first use out of the timing, and stops the benchmark if
    // either is missing, since the loop would then time keys that translate to nothing.
    if (!context.customState("de", "us", keyboard, display, false) || !keyboard.composeTable()) {
        state.SkipWithError("no keymap or Compose table");
        return;
    }
    context.applyActivationMask(displayMask);
    const auto &codes = typedCodes();
    // A pass counts as 24 iterations, one for each code, so the iterations below are already the
    // number of keys.
    while (state.KeepRunningBatch(std::ssize(codes))) {
        for (const auto code : codes) {
            benchmark::DoNotOptimize(typeThroughComponent(context, code, false));
            benchmark::DoNotOptimize(typeThroughComponent(context, code, true));
        }
    }
    state.SetItemsProcessed(state.iterations());
}

/// The same calls made directly.
struct Raw {
    // Members are destroyed from last to first, so each object is released before the one it was
    // made from.
    xkb::Ptr<xkb_context> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    xkb::Ptr<xkb_keymap> keymap;
    xkb::Ptr<xkb_state> state;
    xkb::Ptr<xkb_compose_table> table;
    xkb::Ptr<xkb_compose_state> compose;

    Raw() {
        const xkb_rule_names names{"evdev", "pc101", "de", "", ""};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        // A failed keymap leaves the state null, as a failed table does the Compose state, so the
        // caller has only these two to check.
        state.reset(keymap ? xkb_state_new(keymap.get()) : nullptr);
        table.reset(xkb_compose_table_new_from_locale(context.get(), "en_US.UTF-8",
                                                      XKB_COMPOSE_COMPILE_NO_FLAGS));
        compose.reset(table ? xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS)
                            : nullptr);
    }

    // Gives 0 for a key that Compose has no part in, 1 while a sequence is open or when it is
    // cancelled, and the first byte of the text when one is complete: 0xC3, or 195, for é.
    std::uint32_t composeKey(xkb_keysym_t sym) {
        auto *s = compose.get();
        // A modifier such as Shift is ignored and leaves the sequence as it was; the status read
        // below would be that of an earlier key.
        if (xkb_compose_state_feed(s, sym) == XKB_COMPOSE_FEED_IGNORED) {
            return 0;
        }
        switch (xkb_compose_state_get_status(s)) {
        case XKB_COMPOSE_NOTHING:
            return 0;
        case XKB_COMPOSE_COMPOSED: {
            std::array<char, 7> text{};
            xkb_compose_state_get_utf8(s, text.data(), text.size());
            // Only after the text has been copied, because a reset state has no text to give.
            xkb_compose_state_reset(s);
            // Without the cast, a signed char of 0xC3 would widen to 0xFFFFFFC3.
            return static_cast<unsigned char>(text[0]);
        }
        case XKB_COMPOSE_CANCELLED:
            xkb_compose_state_reset(s);
            return 1;
        case XKB_COMPOSE_COMPOSING:
            return 1;
        }
        return 0;
    }

    std::uint32_t type(int code, bool isRelease) {
        auto *s = state.get();
        // The depressed and latched modifiers are read back and passed in unchanged, because the
        // call replaces the whole mask: zeros there would let go of a Shift still held. Only the
        // locked ones come from the display.
        xkb_state_update_mask(s, xkb_state_serialize_mods(s, XKB_STATE_MODS_DEPRESSED),
                              xkb_state_serialize_mods(s, XKB_STATE_MODS_LATCHED),
                              displayMask.locked, 0, 0, 0);
        // Looked up for a release as well, since the component also translates both.
        const auto sym = xkb_state_key_get_one_sym(s, code);
        std::uint32_t result = xkb_state_serialize_mods(s, XKB_STATE_MODS_EFFECTIVE);
        if (!isRelease) {
            result += composeKey(sym) + xkb_state_key_get_utf32(s, code);
        }
        xkb_state_update_key(s, code, isRelease ? XKB_KEY_UP : XKB_KEY_DOWN);
        return result;
    }
};

void rawLibxkbcommon(benchmark::State &state) {
    const Setting setting;
    Raw raw;
    // Checked before the loop, because `type` uses both pointers without testing them.
    if (!raw.state || !raw.compose) {
        state.SkipWithError("no keymap or Compose table");
        return;
    }
    const auto &codes = typedCodes();
    while (state.KeepRunningBatch(std::ssize(codes))) {
        for (const auto code : codes) {
            benchmark::DoNotOptimize(raw.type(code, false));
            benchmark::DoNotOptimize(raw.type(code, true));
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Each iteration is one key pressed and released.
BENCHMARK(component);
BENCHMARK(rawLibxkbcommon);
