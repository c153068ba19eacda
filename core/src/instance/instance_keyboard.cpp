// The keyboard layouts of the contexts' own and Compose, as the instance offers them: what front
// ends report of their displays, the Compose calls of engines, and the key steps that type
// through a context's layout. xkbkeyboard.cpp and xkbkeyboard_context.cpp do the work.

#include "inputstate.h"
#include "instanceprivate.h"
#include "keytrace.h"

#include <kemro/core/inputcontext.h>
#include <kemro/utils/log.h>
#include <kemro/utils/utf8.h>

#include <algorithm>
#include <array>

namespace kemro {

namespace {

// Backspace, tab, line feed, carriage return, escape and delete stay keys for the client.
constexpr std::array<std::uint32_t, 6> controlCharacters = {8, 9, 10, 13, 27, 127};

bool isControlCharacter(std::uint32_t character) {
    return std::ranges::find(controlCharacters, character) != controlCharacters.end();
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const XkbStateMask &mask) {
    return log << mask.depressed << ' ' << mask.latched << ' ' << mask.locked;
}

} // namespace

void Instance::setXkbParameters(const std::string &display, const std::string &rules,
                                const std::string &model, const std::string &options) {
    auto &d = *d_;
    if (!d.keyboard.setParameters(display, {rules, model, options}) ||
        !d.inputStateFactory.registered()) {
        return;
    }
    d.icManager.foreach ([&d, &display](InputContext *ic) {
        if (d.keyboard.reachedBy(ic->display(), display)) {
            d.inputState(ic)->resetXkbState();
        }
        return true;
    });
}

void Instance::updateXkbStateMask(const std::string &display, std::uint32_t depressedMods,
                                  std::uint32_t latchedMods, std::uint32_t lockedMods) {
    d_->keyboard.updateStateMask(display, {depressedMods, latchedMods, lockedMods});
}

void Instance::clearXkbStateMask(const std::string &display) {
    d_->keyboard.clearStateMask(display);
}

std::uint32_t Instance::processCompose(InputContext *ic, KeySym keyval) {
    auto *state = d_->inputState(ic);
    return state ? state->xkb().processCompose(keyval) : 0;
}

std::optional<std::string> Instance::processComposeString(InputContext *ic, KeySym keyval) {
    auto *state = d_->inputState(ic);
    return state ? state->xkb().processComposeString(keyval) : std::string();
}

bool Instance::isComposing(InputContext *ic) {
    auto *state = d_->inputState(ic);
    return state && state->xkb().isComposing();
}

void Instance::resetCompose(InputContext *ic) {
    if (auto *state = d_->inputState(ic)) {
        state->xkb().resetCompose();
    }
}

void InstancePrivate::translateThroughCustomLayout(KeyEvent &event) {
    auto *ic = event.inputContext();
    // A key that carries only its symbol has nothing to translate.
    if (event.rawKey().code() == 0) {
        return;
    }
    auto *state = inputState(ic);
    if (!state || !state->customXkbState(false)) {
        return;
    }
    auto &xkb = state->xkb();
    if (const auto *mask = keyboard.stateMask(ic->display())) {
        KEMRO_LOGC(keyTrace, Debug) << "Update mask to customXkbState";
        xkb.applyKeyMask(*mask);
        KEMRO_LOG(Debug) << xkb.modifiers();
    }
    const auto translated = xkb.translate(event.rawKey());
    KEMRO_LOGC(keyTrace, Debug) << "Current mods: " << xkb.modifiers();
    KEMRO_LOGC(keyTrace, Debug) << "Custom Xkb translated Key: " << translated.toString();
    event.setRawKey(translated);
    event.setKey(translated.normalize());
    event.setLayoutTranslated(true);
}

void InstancePrivate::commitThroughCustomLayout(KeyEvent &event) {
    if (!event.isLayoutTranslated()) {
        return;
    }
    // The client would type the release's key in its own layout.
    if (event.isRelease()) {
        event.filter();
        return;
    }
    auto *ic = event.inputContext();
    auto *state = inputState(ic);
    if (!state || !state->customXkbState(false)) {
        return;
    }
    const auto character = state->xkb().utf32(event.key().code());
    const bool control = event.key().states().test(KeyState::Ctrl);
    const bool changed = event.origKey().sym() != event.rawKey().sym();
    if (character == 0) {
        // A dead key of the layout must not type the client's character.
        if (!control && changed && Key::keySymToUnicode(event.origKey().sym()) != 0) {
            event.filterAndAccept();
        }
        return;
    }
    if (isControlCharacter(character) || control || !changed) {
        return;
    }
    KEMRO_LOGC(keyTrace, Debug) << "Will commit char: " << character;
    ic->commitString(utf8::UCS4ToUTF8(character));
    event.filterAndAccept();
}

void InstancePrivate::feedCustomLayout(KeyEvent &event) {
    if (!event.isLayoutTranslated() && event.origKey().code() == 0) {
        return;
    }
    auto *state = inputState(event.inputContext());
    if (state && state->customXkbState(false)) {
        state->xkb().feedKey(event.origKey().code(), event.isRelease());
    }
}

void InstancePrivate::refreshCustomLayout(InputContext *ic) {
    auto *state = inputState(ic);
    if (!state || !state->customXkbState(true)) {
        return;
    }
    if (const auto *mask = keyboard.stateMask(ic->display())) {
        KEMRO_LOGC(keyTrace, Debug) << "Update mask to customXkbState " << *mask;
        state->xkb().applyActivationMask(*mask);
    }
}

void InstancePrivate::resetKeyboardLayouts() {
    keyboard.clearKeymaps();
    if (!inputStateFactory.registered()) {
        return;
    }
    icManager.foreach ([this](InputContext *ic) {
        inputState(ic)->resetXkbState();
        return true;
    });
}

} // namespace kemro
