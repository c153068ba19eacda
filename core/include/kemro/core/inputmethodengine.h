// InputMethodEngine, the addon interface of engines, in its successive steps.
#pragma once

#include <kemro/core/addoninstance.h>
#include <kemro/core/event.h>
#include <kemro/core/export.h>
#include <kemro/core/inputmethodentry.h>

#include <string>
#include <vector>

namespace kemro {

class InputContext;

/// An addon of category InputMethod that implements one or more input methods. Every operation
/// gets the entry of the input method concerned, so that one engine serves several. Which
/// calls arrive when, filtering and accepting keys, and per-context state: docs/addons.md,
/// installed as share/doc/Kemro5/addons.md, section 5.
///
/// The interface grew in steps, `InputMethodEngineV2` to `V4`. Callers use the dispatchers
/// (`subModeIcon`, `subModeLabel`, `invokeAction`, `virtualKeyboardEvent`), which call the newest
/// step that the engine has and fall back to a default for older engines.
class KEMRO_EXPORT InputMethodEngine : public AddonInstance {
public:
    ~InputMethodEngine() override;

    /// The entries that the engine offers when input methods are collected.
    virtual std::vector<InputMethodEntry> listInputMethods();
    /// A key for the active input method of a context; the engine marks the event filtered or
    /// accepted when it consumes it.
    virtual void keyEvent(const InputMethodEntry &entry, KeyEvent &keyEvent) = 0;
    virtual void activate(const InputMethodEntry &entry, InputContextEvent &event);
    /// Calls `reset` by default.
    virtual void deactivate(const InputMethodEntry &entry, InputContextEvent &event);
    /// Drops the composition state.
    virtual void reset(const InputMethodEntry &entry, InputContextEvent &event);
    /// Sees every key after all phases of its dispatch.
    virtual void filterKey(const InputMethodEntry &entry, KeyEvent &event);
    /// The surrounding text of the context changed.
    virtual void updateSurroundingText(const InputMethodEntry &entry);
    virtual std::string subMode(const InputMethodEntry &entry, InputContext &inputContext);
    virtual std::string overrideIcon(const InputMethodEntry &entry);
    /// The addon's configuration by default.
    virtual const Configuration *getConfigForInputMethod(const InputMethodEntry &entry) const;
    virtual void setConfigForInputMethod(const InputMethodEntry &entry, const RawConfig &config);

    /// The sub-mode icon of a V2 engine; `overrideIcon` otherwise.
    std::string subModeIcon(const InputMethodEntry &entry, InputContext &inputContext);
    /// The sub-mode label of a V2 engine; empty otherwise.
    std::string subModeLabel(const InputMethodEntry &entry, InputContext &inputContext);
    /// A V3 engine's own handling; `defaultInvokeActionBehavior` otherwise.
    void invokeAction(const InputMethodEntry &entry, InvokeActionEvent &event);
    /// A V4 engine's own handling. Otherwise the event's key goes to `keyEvent`, and when the
    /// engine does not accept it, the event's text is committed.
    void virtualKeyboardEvent(const InputMethodEntry &entry, VirtualKeyboardEvent &event);
};

class KEMRO_EXPORT InputMethodEngineV2 : public InputMethodEngine {
public:
    ~InputMethodEngineV2() override;

    virtual std::string subModeIconImpl(const InputMethodEntry &entry, InputContext &inputContext);
    virtual std::string subModeLabelImpl(const InputMethodEntry &entry, InputContext &inputContext);
};

class KEMRO_EXPORT InputMethodEngineV3 : public InputMethodEngineV2 {
public:
    ~InputMethodEngineV3() override;

    /// `defaultInvokeActionBehavior` unless overridden.
    virtual void invokeActionImpl(const InputMethodEntry &entry, InvokeActionEvent &event);
};

class KEMRO_EXPORT InputMethodEngineV4 : public InputMethodEngineV3 {
public:
    ~InputMethodEngineV4() override;

    /// Throws `std::logic_error` "Not implemented virtualKeyboardEventImpl" unless overridden.
    virtual void virtualKeyboardEventImpl(const InputMethodEntry &entry,
                                          VirtualKeyboardEvent &event);
};

/// Commits the client preedit of the event's context, resets the context, and marks the event
/// filtered and accepted.
KEMRO_EXPORT void defaultInvokeActionBehavior(InvokeActionEvent &event);

} // namespace kemro
