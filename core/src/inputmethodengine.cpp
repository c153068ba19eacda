// The defaults of an engine's operations, and the dispatchers to its newer interface steps.

#include "callout.h"

#include <kemro/core/inputmethodengine.h>

#include <kemro/core/inputcontext.h>
#include <kemro/core/inputpanel.h>

#include <stdexcept>

namespace kemro {

InputMethodEngine::~InputMethodEngine() = default;

std::vector<InputMethodEntry> InputMethodEngine::listInputMethods() { return {}; }

void InputMethodEngine::activate(const InputMethodEntry & /*entry*/,
                                 InputContextEvent & /*event*/) {}

void InputMethodEngine::deactivate(const InputMethodEntry &entry, InputContextEvent &event) {
    reset(entry, event);
}

void InputMethodEngine::reset(const InputMethodEntry & /*entry*/, InputContextEvent & /*event*/) {}

void InputMethodEngine::filterKey(const InputMethodEntry & /*entry*/, KeyEvent & /*event*/) {}

void InputMethodEngine::updateSurroundingText(const InputMethodEntry & /*entry*/) {}

std::string InputMethodEngine::subMode(const InputMethodEntry & /*entry*/,
                                       InputContext & /*inputContext*/) {
    return {};
}

std::string InputMethodEngine::overrideIcon(const InputMethodEntry & /*entry*/) { return {}; }

const Configuration *
InputMethodEngine::getConfigForInputMethod(const InputMethodEntry & /*entry*/) const {
    return getConfig();
}

void InputMethodEngine::setConfigForInputMethod(const InputMethodEntry & /*entry*/,
                                                const RawConfig &config) {
    setConfig(config);
}

std::string InputMethodEngine::subModeIcon(const InputMethodEntry &entry,
                                           InputContext &inputContext) {
    if (auto *v2 = dynamic_cast<InputMethodEngineV2 *>(this)) {
        return v2->subModeIconImpl(entry, inputContext);
    }
    return overrideIcon(entry);
}

std::string InputMethodEngine::subModeLabel(const InputMethodEntry &entry,
                                            InputContext &inputContext) {
    if (auto *v2 = dynamic_cast<InputMethodEngineV2 *>(this)) {
        return v2->subModeLabelImpl(entry, inputContext);
    }
    return {};
}

void InputMethodEngine::invokeAction(const InputMethodEntry &entry, InvokeActionEvent &event) {
    if (auto *v3 = dynamic_cast<InputMethodEngineV3 *>(this)) {
        v3->invokeActionImpl(entry, event);
        return;
    }
    defaultInvokeActionBehavior(event);
}

void InputMethodEngine::virtualKeyboardEvent(const InputMethodEntry &entry,
                                             VirtualKeyboardEvent &event) {
    if (auto *v4 = dynamic_cast<InputMethodEngineV4 *>(this)) {
        v4->virtualKeyboardEventImpl(entry, event);
        return;
    }
    const auto keyEvent = event.toKeyEvent();
    if (!keyEvent) {
        return;
    }
    // The engine may delete the context; its text then goes nowhere.
    const CallOut<InputContext> context(event.inputContext());
    if (!context.run([&] { this->keyEvent(entry, *keyEvent); })) {
        return;
    }
    if (keyEvent->isAccepted()) {
        event.accept();
    } else if (!event.text().empty()) {
        event.inputContext()->commitString(event.text());
    }
}

InputMethodEngineV2::~InputMethodEngineV2() = default;

std::string InputMethodEngineV2::subModeIconImpl(const InputMethodEntry & /*entry*/,
                                                 InputContext & /*inputContext*/) {
    return {};
}

std::string InputMethodEngineV2::subModeLabelImpl(const InputMethodEntry & /*entry*/,
                                                  InputContext & /*inputContext*/) {
    return {};
}

InputMethodEngineV3::~InputMethodEngineV3() = default;

void InputMethodEngineV3::invokeActionImpl(const InputMethodEntry & /*entry*/,
                                           InvokeActionEvent &event) {
    defaultInvokeActionBehavior(event);
}

InputMethodEngineV4::~InputMethodEngineV4() = default;

void InputMethodEngineV4::virtualKeyboardEventImpl(const InputMethodEntry & /*entry*/,
                                                   VirtualKeyboardEvent & /*event*/) {
    throw std::logic_error("Not implemented virtualKeyboardEventImpl");
}

void defaultInvokeActionBehavior(InvokeActionEvent &event) {
    auto *inputContext = event.inputContext();
    const auto text = inputContext->inputPanel().clientPreedit().toStringForCommit();
    // The client may delete its context on receiving the text; there is nothing to reset then.
    const CallOut<InputContext> context(inputContext);
    if (text.empty() || context.run([&] { inputContext->commitString(text); })) {
        inputContext->reset();
    }
    event.filterAndAccept();
}

} // namespace kemro
