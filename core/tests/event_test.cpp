// Events: their codes, filtering and accepting, normalised keys, and virtual keyboard keys.

#include <kemro/core/event.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace kemro;

// Fixes the numeric code of each event class in the table and the rules for its accepted and
// filtered flags, then checks how key events derive their keys. The kinds table pairs a class with
// a factory from make() and, where the class can be filtered, a setter wrapped by through(); one
// test walks all rows. The remaining tests build single events by hand. Most events get this null
// context, so neither their constructors nor the calls made here may use it.
InputContext *const context = nullptr;
// The checks read only the type and the flags, so which component is named makes no difference.
constexpr auto component = static_cast<UserInterfaceComponent>(1);

struct Kind {
    const char *name;
    // A factory rather than a finished event, so the table stays constant and each use starts from
    // fresh flags.
    std::function<std::unique_ptr<Event>()> make;
    std::uint32_t code;
    /// Sets the filtered flag in the way the class offers; empty when it has none.
    std::function<void(Event &)> filter;
};

// Only T has to be named, as the argument types are deduced. The arguments are copied into the
// closure and passed on as const values, so they must be copyable and the factory can be called
// again.
template <typename T, typename... Args>
std::function<std::unique_ptr<Event>()> make(Args... args) {
    return [=] { return std::make_unique<T>(args...); };
}

// Turns a member function of one class into a call on any Event. The cast to a reference throws if
// the event is of another class, so a row with the wrong setter fails.
template <typename T>
std::function<void(Event &)> through(void (T::*setter)()) {
    return [setter](Event &event) { (dynamic_cast<T &>(event).*setter)(); };
}

// The codes are written out as numbers instead of being taken from the enumeration, so renumbering
// a type fails the test. They are not consecutive: no row has 0x2003.
const std::vector<Kind> kinds = {
    {"InputContextCreated", make<InputContextCreatedEvent>(context), 0x1001, {}},
    {"InputContextDestroyed", make<InputContextDestroyedEvent>(context), 0x1002, {}},
    {"FocusIn", make<FocusInEvent>(context), 0x1003, {}},
    {"FocusOut", make<FocusOutEvent>(context), 0x1004, {}},
    {"Key", make<KeyEvent>(context, Key(KemroKey_a)), 0x1005, through(&KeyEvent::filter)},
    {"Reset", make<ResetEvent>(ResetReason::Requested, context), 0x1006, {}},
    {"SurroundingTextUpdated", make<SurroundingTextUpdatedEvent>(context), 0x1007, {}},
    {"CapabilityChanged",
     make<CapabilityChangedEvent>(context, CapabilityFlags(), CapabilityFlags()),
     0x1008,
     {}},
    {"CursorRectChanged", make<CursorRectChangedEvent>(context), 0x1009, {}},
    {"InputContextSwitchInputMethod",
     make<InputContextSwitchInputMethodEvent>(InputMethodSwitchedReason::Other, "old", context),
     0x100A,
     {}},
    {"InputMethodActivated", make<InputMethodActivatedEvent>("im", context), 0x100B, {}},
    {"InputMethodDeactivated", make<InputMethodDeactivatedEvent>("im", context), 0x100C, {}},
    {"CapabilityAboutToChange",
     make<CapabilityAboutToChangeEvent>(context, CapabilityFlags(), CapabilityFlags()),
     0x100D,
     {}},
    {"InvokeAction", make<InvokeActionEvent>(0U, 0, context), 0x100E,
     through(&InvokeActionEvent::filter)},
    {"VirtualKeyboard", make<VirtualKeyboardEvent>(context, false, 0), 0x100F, {}},
    {"ForwardKey", make<ForwardKeyEvent>(context, Key(KemroKey_a)), 0x2001, {}},
    {"CommitString", make<CommitStringEvent>("text", context), 0x2002, {}},
    {"UpdatePreedit", make<UpdatePreeditEvent>(context), 0x2004, {}},
    {"InputContextUpdateUI", make<InputContextUpdateUIEvent>(component, context, true), 0x2005, {}},
    {"CommitStringWithCursor", make<CommitStringWithCursorEvent>("text", 1U, context), 0x2006, {}},
    {"InputContextFlushUI", make<InputContextFlushUIEvent>(component, context), 0x2007, {}},
    {"InputMethodGroupChanged", make<InputMethodGroupChangedEvent>(), 0x3001, {}},
    {"InputMethodGroupAboutToChange", make<InputMethodGroupAboutToChangeEvent>(), 0x3002, {}},
    {"UIChanged", make<UIChangedEvent>(), 0x3003, {}},
    {"CheckUpdate", make<CheckUpdateEvent>(), 0x3004, through(&CheckUpdateEvent::setHasUpdate)},
    {"FocusGroupFocusChanged",
     make<FocusGroupFocusChangedEvent>(nullptr, context, context),
     0x3005,
     {}},
    {"InputMethodModeChanged", make<InputMethodModeChangedEvent>(), 0x3006, {}},
    {"GlobalConfigReloaded", make<GlobalConfigReloadedEvent>(), 0x3007, {}},
    {"VirtualKeyboardVisibilityChanged", make<VirtualKeyboardVisibilityChangedEvent>(), 0x3008, {}},
};

TEST(Event, EveryClassHasItsCodeAndOnlyThreeCanAnswerFiltered) {
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto event = kind.make();
        EXPECT_EQ(static_cast<std::uint32_t>(event->type()), kind.code);
        EXPECT_FALSE(event->isAccepted());
        EXPECT_FALSE(event->filtered());
        // An empty function tests as false, so rows without a setter end after the check of the
        // initial flags.
        if (kind.filter) {
            kind.filter(*event);
            EXPECT_TRUE(event->filtered());
        }
    }
}

TEST(Event, FilteringAKeyLeavesItUnacceptedWhileAnUpdateIsBoth) {
    KeyEvent key(context, Key(KemroKey_a));
    // Filtering alone sets only one of the two flags; filterAndAccept() sets both.
    key.filter();
    EXPECT_FALSE(key.isAccepted());
    key.filterAndAccept();
    EXPECT_TRUE(key.isAccepted() && key.filtered());

    InvokeActionEvent action(0, 0, context);
    action.filterAndAccept();
    EXPECT_TRUE(action.isAccepted() && action.filtered());

    CheckUpdateEvent update;
    // For this event a single call both filters and accepts.
    update.setHasUpdate();
    EXPECT_TRUE(update.isAccepted() && update.filtered());
}

TEST(Event, AKeyEventNormalizesItsKeyButKeepsTheOriginal) {
    const Key given(KemroKey_exclam, KeyState::Shift, 10);
    // Guards the test itself: if normalising left this key unchanged, the checks below could not
    // tell key() from origKey().
    ASSERT_NE(given.normalize(), given);
    KeyEvent event(context, given, true, 42);
    EXPECT_EQ(event.key(), given.normalize());
    EXPECT_EQ(event.origKey(), given);
    // The raw key starts out as the key given, not as the normalised one.
    EXPECT_EQ(event.rawKey(), given);
    EXPECT_TRUE(event.isRelease());
    EXPECT_EQ(event.time(), 42);
    EXPECT_FALSE(event.isLayoutTranslated());

    // Raw key and key can be replaced independently of each other, while the original key keeps
    // the constructor's value.
    event.setRawKey(Key(KemroKey_a));
    event.setKey(Key(KemroKey_a, KeyState::Shift));
    EXPECT_EQ(event.rawKey(), Key(KemroKey_a));
    EXPECT_EQ(event.key(), Key(KemroKey_a, KeyState::Shift));
    EXPECT_EQ(event.origKey(), given);
}

TEST(Event, AVirtualKeyboardKeyBecomesAVirtualKeyEvent) {
    int anyContext = 0;
    // Only the address matters: it is stored and compared but must never be used as a context. A
    // non-null value shows that the owner is really passed on.
    auto *const owner = reinterpret_cast<InputContext *>(&anyContext);
    VirtualKeyboardEvent event(owner, true, 7);
    // Without a key there is nothing to convert, so the result is null and callers have to check
    // it.
    EXPECT_EQ(event.toKeyEvent(), nullptr);

    event.setKey(Key(KemroKey_exclam, KeyState::Shift, 10));
    const auto key = event.toKeyEvent();
    ASSERT_NE(key, nullptr);
    // The Virtual state is added to the given states before the key event is built. The original
    // and raw keys therefore carry the mark, and key() is the normalised form of the marked key.
    const Key marked(KemroKey_exclam, KeyStates{KeyState::Shift, KeyState::Virtual}, 10);
    EXPECT_EQ(key->origKey(), marked);
    EXPECT_EQ(key->rawKey(), marked);
    EXPECT_EQ(key->key(), marked.normalize());
    EXPECT_EQ(key->inputContext(), owner);
    EXPECT_TRUE(key->isRelease());
    EXPECT_EQ(key->time(), 7);
    // The new event starts with clear flags of its own.
    EXPECT_FALSE(key->isAccepted() || key->filtered());
}

} // namespace
