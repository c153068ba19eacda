// Shared by the sources of the input context (inputcontext.cpp, inputcontext_output.cpp) and
// the manager, which links, identifies and equips it.
#pragma once

#include "callout.h"

#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextproperty.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/statusarea.h>
#include <kemro/core/surroundingtext.h>
#include <kemro/utils/intrusivelist.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kemro {

/// The context's private state. Every call out (posting an event, a hook of the front end, the
/// instance's filters, the user interface) may destroy or delete the context, its input state,
/// its panels and its focus group: whatever the caller reads after one it watches through a
/// `CallOut`, and it stops at once when the call out says that one is gone.
class InputContextPrivate {
public:
    InputContextPrivate(InputContext *owner, InputContextManager &manager,
                        const std::string &program);

    /// The flags that the rest of the system sees: no preedit bits while preedit is off.
    static CapabilityFlags effectiveFlags(CapabilityFlags raw, bool preeditEnabled);

    /// Stores a change of the capabilities through `store`; when the change is `visible` in the
    /// effective flags, announces it before and after.
    void changeCapabilities(bool visible, CapabilityFlags oldFlags, CapabilityFlags newFlags,
                            const std::function<void()> &store);

    /// Watchers of the manager's instance see every event first; without an instance nothing
    /// is posted: the event stays unaccepted and output goes to the hooks.
    bool post(Event &event);

    /// Delivers an output event at once, or queues a copy while output is held back; `context`
    /// watches the owner.
    template <typename E, typename... Args>
    void push(const CallOut<InputContext> &context, Args &&...args) {
        if (destroyed) {
            return;
        }
        if (blockEventToClient) {
            blockedEvents.push_back(std::make_unique<E>(std::forward<Args>(args)...));
            return;
        }
        E event(std::forward<Args>(args)...);
        deliver(event, nullptr, context);
    }
    /// Hands the event to the watchers and, unless one accepted it, to the hook. With `merged`,
    /// unaccepted commits collect there and anything else first flushes them. False when the
    /// context was destroyed or deleted, by this delivery or before it.
    bool deliver(InputContextEvent &event, std::string *merged,
                 const CallOut<InputContext> &context);
    /// Delivers what was held back, in order.
    void drain();
    /// Takes the focus away and leaves the group, and any group that the focus-out's watchers
    /// moved the context to meanwhile. False when they deleted the context.
    bool leaveGroup();
    /// Takes the context out of its manager and group without a word: for a front end that
    /// deleted its context without `destroy`.
    void leaveSilently();
    /// Made on first use: most contexts never show a status area, and it is the largest part of
    /// a context.
    StatusArea &statusAreaOf() const;

    InputContext *owner;
    InputContextManager &manager;
    FocusGroup *group = nullptr;
    // The panels go after everything below: the queue and the properties may name them.
    InputPanel inputPanel;
    mutable std::unique_ptr<StatusArea> statusArea;
    std::string program;
    CapabilityFlags capabilityFlags;
    SurroundingText surroundingText;
    Rect cursorRect;
    double scale = 1.0;
    IntrusiveListNode listNode;
    IntrusiveListNode focusedNode;
    /// In the manager's list of the contexts of the same program.
    IntrusiveListNode programNode;
    InputContextUUID uuid{};
    /// Indexed by the factory's slot. Destroyed explicitly, last slot first.
    std::vector<std::unique_ptr<InputContextProperty>> properties;
    /// Held-back output, oldest first. Its events name the context but never touch it.
    std::vector<std::unique_ptr<InputContextEvent>> blockedEvents;
    // The flags last, side by side, so that they take no padding each.
    bool hasFocus = false;
    bool clientControlVirtualkeyboardShow = false;
    bool clientControlVirtualkeyboardHide = false;
    /// The program is one that types without preedit; the manager works it out once for the
    /// contexts of one program.
    bool noPreeditProgram = false;
    bool isPreeditEnabled = false;
    bool destroyed = false;
    bool blockEventToClient = false;
    bool lastPreeditUpdateIsEmpty = true;
};

} // namespace kemro
