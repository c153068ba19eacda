// The events' constructors, accessors and out-of-line destructors.

#include <kemro/core/event.h>

namespace kemro {

// The destructors are out of line, so that the type information of every event is the core's
// alone and type tests agree on both sides of the library boundary.
Event::~Event() = default;
InputContextEvent::~InputContextEvent() = default;
KeyEventBase::~KeyEventBase() = default;
KeyEvent::~KeyEvent() = default;
ForwardKeyEvent::~ForwardKeyEvent() = default;
InputContextCreatedEvent::~InputContextCreatedEvent() = default;
InputContextDestroyedEvent::~InputContextDestroyedEvent() = default;
FocusInEvent::~FocusInEvent() = default;
FocusOutEvent::~FocusOutEvent() = default;
ResetEvent::~ResetEvent() = default;
SurroundingTextUpdatedEvent::~SurroundingTextUpdatedEvent() = default;
CapabilityEvent::~CapabilityEvent() = default;
CapabilityChangedEvent::~CapabilityChangedEvent() = default;
CapabilityAboutToChangeEvent::~CapabilityAboutToChangeEvent() = default;
CursorRectChangedEvent::~CursorRectChangedEvent() = default;
InputContextSwitchInputMethodEvent::~InputContextSwitchInputMethodEvent() = default;
InputMethodNotificationEvent::~InputMethodNotificationEvent() = default;
InputMethodActivatedEvent::~InputMethodActivatedEvent() = default;
InputMethodDeactivatedEvent::~InputMethodDeactivatedEvent() = default;
InvokeActionEvent::~InvokeActionEvent() = default;
CommitStringEvent::~CommitStringEvent() = default;
CommitStringWithCursorEvent::~CommitStringWithCursorEvent() = default;
UpdatePreeditEvent::~UpdatePreeditEvent() = default;
InputContextUpdateUIEvent::~InputContextUpdateUIEvent() = default;
InputContextFlushUIEvent::~InputContextFlushUIEvent() = default;
InputMethodGroupChangedEvent::~InputMethodGroupChangedEvent() = default;
InputMethodGroupAboutToChangeEvent::~InputMethodGroupAboutToChangeEvent() = default;
UIChangedEvent::~UIChangedEvent() = default;
CheckUpdateEvent::~CheckUpdateEvent() = default;
FocusGroupFocusChangedEvent::~FocusGroupFocusChangedEvent() = default;
InputMethodModeChangedEvent::~InputMethodModeChangedEvent() = default;
GlobalConfigReloadedEvent::~GlobalConfigReloadedEvent() = default;
VirtualKeyboardVisibilityChangedEvent::~VirtualKeyboardVisibilityChangedEvent() = default;

KeyEventBase::KeyEventBase(EventType type, InputContext *context, Key key, bool isRelease, int time)
    : InputContextEvent(context, type), key_(key.normalize()), origKey_(key), rawKey_(key),
      isRelease_(isRelease), time_(time) {}

class VirtualKeyboardEventPrivate {
public:
    VirtualKeyboardEventPrivate(bool isRelease, int time) : isRelease(isRelease), time(time) {}

    Key key;
    bool isRelease;
    int time;
    std::uint64_t userAction = 0;
    std::string text;
    bool longPress = false;
    float x = 0;
    float y = 0;
};

VirtualKeyboardEvent::VirtualKeyboardEvent(InputContext *context, bool isRelease, int time)
    : InputContextEvent(context, EventType::VirtualKeyboard),
      d_(std::make_unique<VirtualKeyboardEventPrivate>(isRelease, time)) {}

VirtualKeyboardEvent::~VirtualKeyboardEvent() = default;

const Key &VirtualKeyboardEvent::key() const { return d_->key; }
void VirtualKeyboardEvent::setKey(const Key &key) { d_->key = key; }
std::uint64_t VirtualKeyboardEvent::userAction() const { return d_->userAction; }
void VirtualKeyboardEvent::setUserAction(std::uint64_t action) { d_->userAction = action; }
const std::string &VirtualKeyboardEvent::text() const { return d_->text; }
void VirtualKeyboardEvent::setText(std::string text) { d_->text = std::move(text); }
bool VirtualKeyboardEvent::isLongPress() const { return d_->longPress; }
void VirtualKeyboardEvent::setLongPress(bool longPress) { d_->longPress = longPress; }
float VirtualKeyboardEvent::x() const { return d_->x; }
float VirtualKeyboardEvent::y() const { return d_->y; }
void VirtualKeyboardEvent::setPosition(float x, float y) {
    d_->x = x;
    d_->y = y;
}
int VirtualKeyboardEvent::time() const { return d_->time; }

std::unique_ptr<KeyEvent> VirtualKeyboardEvent::toKeyEvent() const {
    if (!d_->key.isValid()) {
        return nullptr;
    }
    const Key key(d_->key.sym(), d_->key.states() | KeyState::Virtual, d_->key.code());
    return std::make_unique<KeyEvent>(inputContext(), key, d_->isRelease, d_->time);
}

} // namespace kemro
