// UserInterface and VirtualKeyboardUserInterface, the addon interfaces of user interfaces.
#pragma once

#include <kemro/core/addoninstance.h>
#include <kemro/core/export.h>
#include <kemro/core/userinterfacecomponent.h>

namespace kemro {

class InputContext;

/// An addon that draws what input contexts show. The user interface manager chooses one and
/// tells it what to redraw. Its key function lives in the core library, so that the manager's
/// type tests agree with plug-ins.
class KEMRO_EXPORT UserInterface : public AddonInstance {
public:
    ~UserInterface() override;

    /// Draws `component` of `ic` again, reading it from the context.
    virtual void update(UserInterfaceComponent component, InputContext *ic) = 0;
    /// Whether it can work now; one that cannot is passed over.
    virtual bool available() = 0;
    /// It is being replaced by another user interface, or by none.
    virtual void suspend() = 0;
    /// It has just been chosen.
    virtual void resume() = 0;
};

/// A user interface that is an on-screen keyboard. An addon described with the on-screen
/// keyboard type must derive from it.
class KEMRO_EXPORT VirtualKeyboardUserInterface : public UserInterface {
public:
    ~VirtualKeyboardUserInterface() override;

    virtual bool isVirtualKeyboardVisible() const = 0;
    virtual void showVirtualKeyboard() = 0;
    virtual void hideVirtualKeyboard() = 0;
};

} // namespace kemro
