// InputContext, one text field of a client, its capabilities, and the guard that holds events.
#pragma once

#include <kemro/core/event.h>
#include <kemro/core/export.h>
#include <kemro/core/userinterfacecomponent.h>
#include <kemro/utils/trackableobject.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kemro {

class InputContextManager;
class InputContextPrivate;
class InputPanel;
class StatusArea;
class SurroundingText;
class InputContextProperty;
class InputContextPropertyFactory;

/// The bits of `CapabilityFlags` that the core reads. Every other bit is stored and handed on.
enum class CapabilityFlag : std::uint64_t {
    /// The client shows a preedit.
    Preedit = 1ULL << 1,
    Password = 1ULL << 3,
    FormattedPreedit = 1ULL << 4,
    /// Losing focus does not commit the client preedit.
    KeepPreeditOnFocusOut = 1ULL << 5,
    /// A key that nothing accepted is forwarded behind the output held back.
    StrictKeyEventOrder = 1ULL << 37,
    /// The client draws the input panel itself.
    ClientSideInputPanel = 1ULL << 39,
    /// The context gets a keyboard layout and no input method.
    DisableInputMethod = 1ULL << 40,
};

/// A cursor rectangle in client coordinates. The core stores, compares and hands it on; what
/// the four values mean is agreed between front ends and user interfaces.
struct Rect {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;

    friend bool operator==(const Rect &, const Rect &) = default;
};

using InputContextUUID = std::array<std::uint8_t, 16>;

/// One text field of one client. A front end derives from it, creates one per field, forwards
/// the client's input to it and implements the hooks through which output reaches the client.
///
/// Output (commits, preedit updates, forwarded keys) is delivered to the hooks at once, or,
/// while the context holds it back, queued and delivered in order when holding back ends, with
/// consecutive commits merged into one.
///
/// Hooks and watchers may call back into the context, even delete it or its focus group, or move
/// it to another group: the context then stops at once and reads nothing of what went. The front
/// end calls `destroy` from its own destructor, while its hooks still work; a context deleted
/// without it leaves the manager and its focus group silently.
class KEMRO_EXPORT InputContext : public TrackableObject<InputContext> {
public:
    /// Registers the context; throws `std::runtime_error` once the manager is finalized.
    InputContext(InputContextManager &manager, const std::string &program);
    ~InputContext() override;

    /// The front end's name.
    virtual const char *frontend() const = 0;

    /// Announces the context once the derived object is complete.
    void created();
    /// Leaves the focus group and the manager; afterwards the context delivers nothing.
    void destroy();

    const InputContextUUID &uuid() const;
    const std::string &program() const;
    std::string frontendName() const;
    /// The display of the focus group, or "".
    std::string display() const;

    FocusGroup *focusGroup() const;
    /// Takes the focus away first. Null leaves every group.
    void setFocusGroup(FocusGroup *group);
    void focusIn();
    void focusOut();
    void setHasFocus(bool hasFocus);
    bool hasFocus() const;

    void setCapabilityFlags(CapabilityFlags flags);
    /// The flags as set, without the preedit bits while preedit is disabled.
    CapabilityFlags capabilityFlags() const;
    void setEnablePreedit(bool enable);
    bool isPreeditEnabled() const;

    void setCursorRect(Rect rect) { setCursorRect(rect, 1.0); }
    void setCursorRect(Rect rect, double scale);
    const Rect &cursorRect() const;
    double scaleFactor() const;

    /// Whether the key was accepted: false without focus, true once destroyed.
    bool keyEvent(KeyEvent &event);
    bool virtualKeyboardEvent(VirtualKeyboardEvent &event);
    void invokeAction(InvokeActionEvent &event);
    void reset();
    void reset(ResetReason reason);
    SurroundingText &surroundingText();
    const SurroundingText &surroundingText() const;
    /// The front end changes the surrounding text through `surroundingText` and then calls this.
    void updateSurroundingText();

    void commitString(const std::string &text);
    /// `cursor` counts characters inside `text`; beyond its end throws `std::invalid_argument`.
    void commitStringWithCursor(const std::string &text, std::size_t cursor);
    /// Asks the client at once; never held back.
    void deleteSurroundingText(int offset, unsigned int size);
    void forwardKey(const Key &key, bool isRelease = false, int time = 0);
    /// Shows the input panel's client preedit inside the client, when the client shows one.
    void updatePreedit();
    void updateUserInterface(UserInterfaceComponent component, bool immediate = false);

    /// Throws `std::invalid_argument` when `block` is the current state. Ending it delivers
    /// what was held back.
    void setBlockEventToClient(bool block);
    bool hasPendingEvents() const;
    /// Whether output waits that a key forwarded now would overtake.
    bool hasPendingEventsStrictOrder() const;

    InputPanel &inputPanel();
    const InputPanel &inputPanel() const;
    StatusArea &statusArea();
    const StatusArea &statusArea() const;

    /// Null when no factory has the name, or the factory is not registered with this
    /// context's manager.
    InputContextProperty *property(const std::string &name);
    InputContextProperty *property(const InputContextPropertyFactory *factory);
    /// Shares the property's state with other contexts, when it asks to be shared.
    void updateProperty(const std::string &name);
    void updateProperty(const InputContextPropertyFactory *factory);

    /// The instance's on-screen keyboard; false and nothing without an instance.
    bool isVirtualKeyboardVisible() const;
    void showVirtualKeyboard() const;
    void hideVirtualKeyboard() const;

    bool clientControlVirtualkeyboardShow() const;
    void setClientControlVirtualkeyboardShow(bool show);
    bool clientControlVirtualkeyboardHide() const;
    void setClientControlVirtualkeyboardHide(bool hide);

protected:
    virtual void commitStringImpl(const std::string &text) = 0;
    virtual void deleteSurroundingTextImpl(int offset, unsigned int size) = 0;
    virtual void forwardKeyImpl(const ForwardKeyEvent &key) = 0;
    virtual void updatePreeditImpl() = 0;
    /// The client draws the input panel itself and must redraw it.
    virtual void updateClientSideUIImpl();

private:
    friend class InputContextPrivate;
    friend class InputContextManager;
    friend class InputContextManagerPrivate;
    friend class InputContextEventBlocker;
    friend class UserInterfaceManagerPrivate;

    std::unique_ptr<InputContextPrivate> d_;
};

/// A front end that can place the client's cursor inside committed text.
class KEMRO_EXPORT InputContextV2 : public InputContext {
public:
    using InputContext::InputContext;
    ~InputContextV2() override;

protected:
    /// `cursor` counts characters inside `text`.
    virtual void commitStringWithCursorImpl(const std::string &text, std::size_t cursor) = 0;

private:
    friend class InputContextPrivate;
};

/// Holds back the output of a context for as long as it lives. Blockers for one context do not
/// nest: a second one throws `std::invalid_argument`.
class KEMRO_EXPORT InputContextEventBlocker {
public:
    explicit InputContextEventBlocker(InputContext *context);
    ~InputContextEventBlocker();

    InputContextEventBlocker(const InputContextEventBlocker &) = delete;
    InputContextEventBlocker &operator=(const InputContextEventBlocker &) = delete;

private:
    TrackableObjectReference<InputContext> context_;
};

} // namespace kemro
