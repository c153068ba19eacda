// Input contexts: output through the hooks, holding it back, keys and focus, and preedit.

#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/text.h>

#include <kemro/testing/matchers.h>
#include <kemro/testing/testfrontend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace kemro {
namespace {

using test::HookTrace;
using test::TestFrontend;
using test::TestFrontendV2;
using test::Throws;
using testing::ElementsAre;
using testing::IsEmpty;

// The text expected with the std::invalid_argument thrown both when holding back starts a second
// time and when it is ended a second time.
constexpr const char *blockMisuse =
    "setBlockEventToClient has invalid argument. Probably a bug in the implementation.";

Text textOf(const std::string &string) {
    Text text;
    text.append(string);
    return text;
}

// The fixture takes the name of the class under test and hides it inside this namespace, which is
// why the tests below write kemro::InputContext for the real type.
class InputContext : public testing::Test {
protected:
    // Contexts declared in a test body are destroyed before the fixture's members, so the manager
    // outlives them. GoogleTest builds a new fixture for each test, so no context carries over.
    InputContextManager manager;
};

// Both front ends get the same four calls with nothing holding them back, so each call must show
// up in the trace as one line. The two traces differ in the second line alone.
TEST_F(InputContext, OutputReachesTheHooksAtOnceWithoutAnInstance) {
    TestFrontendV2 v2(manager);
    TestFrontend plain(manager);
    // The casts give the list one element type; the two front ends are of different classes, and
    // their pointers would not deduce to a common one.
    for (kemro::InputContext *context :
         {static_cast<kemro::InputContext *>(&v2), static_cast<kemro::InputContext *>(&plain)}) {
        context->commitString("a");
        context->commitStringWithCursor("xyz", 1);
        context->forwardKey(Key("b"), true);
        context->deleteSurroundingText(-1, 2);
    }
    EXPECT_THAT(v2.trace(),
                ElementsAre("commit a", "commit xyz cursor 1", "forward b release", "delete -1 2"));
    // A front end that cannot place the cursor gets a plain commit.
    EXPECT_THAT(plain.trace(),
                ElementsAre("commit a", "commit xyz", "forward b release", "delete -1 2"));
}

// The cursor may stand from 0 up to the number of characters, end included: "ab" takes 2 and
// refuses 3. The two-byte string is a single character, so 1 is its end and 2 is refused although
// the string has two bytes. A refused commit must throw before its hook runs, as the empty trace
// shows.
TEST_F(InputContext, TheCursorOfACommitCountsCharacters) {
    const struct {
        const char *text;
        std::size_t cursor;
        bool accepted;
    } cases[] = {{"ab", 2, true},
                 {"ab", 3, false},
                 {"\xc3\xa9", 1, true},
                 {"\xc3\xa9", 2, false},
                 {"", 0, true}};
    for (const auto &c : cases) {
        // A new front end for each case starts with an empty trace, so one accepted commit gives
        // exactly one line.
        TestFrontendV2 context(manager);
        const auto commit = [&] { context.commitStringWithCursor(c.text, c.cursor); };
        if (c.accepted) {
            EXPECT_NO_THROW(commit()) << c.text << " " << c.cursor;
            EXPECT_EQ(context.trace().size(), 1u);
        } else {
            EXPECT_THAT(commit, Throws<std::invalid_argument>(c.text)) << c.cursor;
            EXPECT_THAT(context.trace(), IsEmpty());
        }
    }
}

// An update reaches the hook only with the capability set and preedit enabled. An empty preedit is
// passed on once after a non-empty one, to clear it, and then skipped until there is text again.
TEST_F(InputContext, PreeditUpdatesNeedTheCapabilityAndSkipRepeatedEmptiness) {
    TestFrontend context(manager);
    context.inputPanel().setClientPreedit(textOf("a"));
    context.updatePreedit();
    EXPECT_THAT(context.trace(), IsEmpty()) << "without the Preedit capability";

    context.setCapabilityFlags(CapabilityFlag::Preedit);
    // The update with "a" above was never delivered, so the client has nothing to clear and this
    // empty update is skipped as well.
    context.inputPanel().setClientPreedit(Text());
    context.updatePreedit();
    EXPECT_THAT(context.trace(), IsEmpty()) << "the first empty update is skipped";
    // Four updates follow and three arrive: "a", "a" again, and the first empty one. Repeats are
    // dropped for empty text, not for equal text.
    context.inputPanel().setClientPreedit(textOf("a"));
    context.updatePreedit();
    context.updatePreedit();
    context.inputPanel().setClientPreedit(Text());
    context.updatePreedit();
    context.updatePreedit();
    EXPECT_THAT(context.trace(), ElementsAre("preedit", "preedit", "preedit"));

    context.setEnablePreedit(false);
    context.inputPanel().setClientPreedit(textOf("b"));
    context.updatePreedit();
    EXPECT_EQ(context.trace().size(), 3u) << "with preedit switched off";
}

// While output is held back, neighbouring plain commits join into one. A preedit update, a key or
// a commit with a cursor ends the run: a, b, preedit, c comes out as "commit ab", "preedit",
// "commit c".
TEST_F(InputContext, HeldBackOutputComesInOrderWithConsecutiveCommitsMerged) {
    using Step = std::function<void(kemro::InputContext &)>;
    // The step runs after this call has returned, so the inner lambda must hold its own copy of
    // the text.
    const auto commit = [](std::string text) {
        return [text](kemro::InputContext &c) { c.commitString(text); };
    };
    const Step preedit = [](kemro::InputContext &c) { c.updatePreedit(); };
    const Step key = [](kemro::InputContext &c) { c.forwardKey(Key("k")); };
    // This commit is not joined to the ones before it, even on the plain front end, where it
    // arrives without its cursor.
    const Step cursor = [](kemro::InputContext &c) { c.commitStringWithCursor("xy", 1); };
    const struct {
        const char *what;
        std::vector<Step> steps;
        HookTrace v2;
        HookTrace plain;
    } cases[] = {
        {"commits around a preedit",
         {commit("a"), commit("b"), preedit, commit("c")},
         {"commit ab", "preedit", "commit c"},
         {"commit ab", "preedit", "commit c"}},
        {"a key splits the commits",
         {commit("a"), key, commit("b"), commit("c")},
         {"commit a", "forward k", "commit bc"},
         {"commit a", "forward k", "commit bc"}},
        {"a commit with cursor after two commits",
         {commit("a"), commit("b"), cursor},
         {"commit ab", "commit xy cursor 1"},
         {"commit ab", "commit xy"}},
        {"nothing", {}, {}, {}},
    };
    for (const auto &c : cases) {
        TestFrontendV2 v2(manager);
        TestFrontend plain(manager);
        for (kemro::InputContext *context : {static_cast<kemro::InputContext *>(&v2),
                                             static_cast<kemro::InputContext *>(&plain)}) {
            context->setCapabilityFlags(CapabilityFlag::Preedit);
            // The preedit needs text and the capability; otherwise the queued update would be
            // skipped on delivery and "preedit" would be absent from the traces.
            context->inputPanel().setClientPreedit(textOf("p"));
            {
                // The inner scope decides when delivery happens: the blocker's destructor ends the
                // hold and sends the queue, so the check for pending events inside it and the one
                // after it see different states.
                InputContextEventBlocker blocker(context);
                for (const auto &step : c.steps) {
                    step(*context);
                }
                EXPECT_EQ(context->hasPendingEvents(), !c.steps.empty()) << c.what;
            }
            EXPECT_FALSE(context->hasPendingEvents()) << c.what;
        }
        EXPECT_EQ(v2.trace(), c.v2) << c.what;
        EXPECT_EQ(plain.trace(), c.plain) << c.what;
    }
}

// Delivery calls hooks, and a hook may commit, hold back again, or destroy or delete the context.
// New output is sent before the rest of the queue, a new hold does not stop the delivery under
// way, and a destroyed or deleted context drops what is left.
TEST_F(InputContext, HooksMayChangeAnythingWhileHeldBackOutputIsDelivered) {
    // Held back: commit a, preedit, commit b. The hook that receives "commit a" acts once.
    struct Scene {
        std::unique_ptr<TestFrontend> context;
        // Kept outside the hook so that the new hold lasts beyond the delivery, until the test
        // resets it.
        std::optional<InputContextEventBlocker> laterBlocker;
    };
    const struct {
        const char *what;
        std::function<void(Scene &)> action;
        HookTrace trace;
    } cases[] = {
        {"nothing", [](Scene &) {}, {"commit a", "preedit", "commit b", "end"}},
        {"commit at once",
         [](Scene &s) { s.context->commitString("x"); },
         {"commit a", "commit x", "preedit", "commit b", "end"}},
        {"hold back again and commit",
         [](Scene &s) {
             s.laterBlocker.emplace(s.context.get());
             s.context->commitString("x");
         },
         {"commit a", "preedit", "commit b", "end", "commit x"}},
        {"destroy", [](Scene &s) { s.context->destroy(); }, {"commit a", "end"}},
        {"delete", [](Scene &s) { s.context.reset(); }, {"commit a", "end"}},
    };
    for (const auto &c : cases) {
        Scene scene;
        scene.context = std::make_unique<TestFrontend>(manager);
        // The trace is shared because the "delete" case frees the context before the trace is
        // compared.
        const auto trace = scene.context->sharedTrace();
        scene.context->setCapabilityFlags(CapabilityFlag::Preedit);
        scene.context->inputPanel().setClientPreedit(textOf("p"));
        {
            InputContextEventBlocker blocker(scene.context.get());
            scene.context->commitString("a");
            scene.context->updatePreedit();
            scene.context->commitString("b");
            // The hook is set during the hold, so it first runs when the blocker's scope ends,
            // with the preedit and "commit b" still to be delivered.
            scene.context->onHook = [&](const std::string &line) {
                if (line == "commit a") {
                    scene.context->onHook = nullptr;
                    c.action(scene);
                }
            };
        }
        // Marks the end of the first delivery. In the case that holds back again, "commit x" must
        // come after this line, once the later blocker is reset; in the others nothing may follow
        // it.
        trace->push_back("end");
        scene.laterBlocker.reset();
        EXPECT_EQ(*trace, c.trace) << c.what;
    }
}

// The commit calls the hook, which frees the context while commitString is still running on it.
// The manager must then no longer find it by UUID, by focus or in a walk.
TEST_F(InputContext, AContextDeletedFromItsOwnHookLeavesNothingBehind) {
    auto context = std::make_unique<TestFrontend>(manager, "editor");
    // Taken as a copy, since the context it came from is gone when the lookup is made.
    const auto uuid = context->uuid();
    context->focusIn();
    context->onHook = [&](const std::string &) { context.reset(); };
    context->commitString("a");
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(manager.findByUUID(uuid), nullptr);
    EXPECT_EQ(manager.lastFocusedInputContext(), nullptr);
    int registered = 0;
    // The returned count is at least 1 and so converts to true, which keeps the walk going.
    manager.foreach ([&](kemro::InputContext *) { return ++registered; });
    EXPECT_EQ(registered, 1) << "only the dummy";
}

TEST_F(InputContext, HoldingBackDoesNotNest) {
    TestFrontend context(manager);
    InputContextEventBlocker blocker(&context);
    // The second constructor throws, so its destructor never runs and cannot end the hold of the
    // first.
    EXPECT_THAT([&] { InputContextEventBlocker second(&context); },
                Throws<std::invalid_argument>(blockMisuse));
    EXPECT_THAT([&] { context.setBlockEventToClient(true); },
                Throws<std::invalid_argument>(blockMisuse));
    context.commitString("a");
    EXPECT_THAT(context.trace(), IsEmpty()) << "the first blocker still holds";
    // Ending the hold by hand delivers the commit at once and leaves nothing for the blocker to
    // end.
    context.setBlockEventToClient(false);
    EXPECT_THAT(context.trace(), ElementsAre("commit a"));
    EXPECT_THAT([&] { context.setBlockEventToClient(false); },
                Throws<std::invalid_argument>(blockMisuse));
    // The blocker ends without throwing although holding back already ended.
}

// The held commit is dropped with its context rather than delivered. The blocker's destructor then
// runs at the end of the test, when the context no longer exists.
TEST_F(InputContext, ABlockerMayOutliveItsContext) {
    auto context = std::make_unique<TestFrontend>(manager);
    const auto trace = context->sharedTrace();
    InputContextEventBlocker blocker(context.get());
    context->commitString("a");
    context.reset();
    EXPECT_THAT(*trace, IsEmpty());
}

// A queued preedit update counts as pending only if there is preedit text. The first update was
// queued with "a", yet once the text is empty the answer turns false; a queued key makes it true
// whatever the preedit.
TEST_F(InputContext, PendingOutputInStrictOrderIgnoresAnEmptyPreeditUpdate) {
    TestFrontend context(manager);
    context.setCapabilityFlags(CapabilityFlag::Preedit);
    InputContextEventBlocker blocker(&context);
    EXPECT_FALSE(context.hasPendingEventsStrictOrder());
    context.inputPanel().setClientPreedit(textOf("a"));
    context.updatePreedit();
    EXPECT_TRUE(context.hasPendingEventsStrictOrder()) << "a preedit is shown";
    context.inputPanel().setClientPreedit(Text());
    context.updatePreedit();
    EXPECT_FALSE(context.hasPendingEventsStrictOrder()) << "only preedit updates, now empty";
    context.forwardKey(Key("a"));
    EXPECT_TRUE(context.hasPendingEventsStrictOrder());
}

// Destroying ends output while the object lives on: what was held is dropped and later calls reach
// no hook. The first commit was sent before that, so it alone stays in the trace.
TEST_F(InputContext, ADestroyedContextDeliversNothing) {
    auto context = std::make_unique<TestFrontend>(manager);
    const auto trace = context->sharedTrace();
    context->setHasFocus(true);
    context->commitString("kept back");
    {
        InputContextEventBlocker blocker(context.get());
        context->commitString("held");
        context->destroy();
        // A second destroy has to be harmless.
        context->destroy();
    }
    context->commitString("late");
    context->forwardKey(Key("a"));
    context->deleteSurroundingText(0, 1);
    KeyEvent key(context.get(), Key("a"));
    // A destroyed context with focus reports the key as accepted, whereas a live one without an
    // instance reports false.
    EXPECT_TRUE(context->keyEvent(key)) << "destroyed but focused";
    EXPECT_THAT(*trace, ElementsAre("commit kept back"));
}

// The answer is false both without focus and with it, since no instance is there to take the key.
TEST_F(InputContext, KeysNeedFocusAndAreNotAcceptedWithoutAnInstance) {
    TestFrontend context(manager);
    KeyEvent key(&context, Key("a"));
    EXPECT_FALSE(context.keyEvent(key));
    context.focusIn();
    EXPECT_FALSE(context.keyEvent(key));
    VirtualKeyboardEvent virtualKey(&context, false, 0);
    EXPECT_FALSE(context.virtualKeyboardEvent(virtualKey));
    // Nor is there an on-screen keyboard to show.
    context.showVirtualKeyboard();
    context.hideVirtualKeyboard();
    EXPECT_FALSE(context.isVirtualKeyboardVisible());
}

// With preedit off, the bits of 0x12 are cleared from the flags and the rest pass through: 0x1A
// becomes 0x8. The rows with bit 40 and with all bits set show that the upper half of the 64-bit
// value survives.
TEST_F(InputContext, PreeditOffMasksThePreeditCapabilities) {
    const struct {
        std::uint64_t raw;
        bool preedit;
        std::uint64_t effective;
    } cases[] = {{0x2, true, 0x2},        {0x2, false, 0x0},  {0x12, false, 0x0},
                 {0x1A, false, 0x8},      {0x1A, true, 0x1A}, {1ULL << 40, false, 1ULL << 40},
                 {~0ULL, false, ~0x12ULL}};
    for (const auto &c : cases) {
        TestFrontend context(manager);
        context.setEnablePreedit(c.preedit);
        context.setCapabilityFlags(CapabilityFlags(c.raw));
        EXPECT_EQ(context.capabilityFlags().toInteger(), c.effective) << std::hex << c.raw;
        context.setEnablePreedit(!c.preedit);
        EXPECT_EQ(context.isPreeditEnabled(), !c.preedit);
    }
}

// The default is read when a context is made. Changing it later leaves "off" as it was, and
// sharing a program name does not carry the setting over.
TEST_F(InputContext, NewContextsTakeThePreeditDefault) {
    manager.setPreeditEnabledByDefault(false);
    TestFrontend off(manager, "editor");
    manager.setPreeditEnabledByDefault(true);
    TestFrontend on(manager, "editor");
    EXPECT_FALSE(off.isPreeditEnabled());
    EXPECT_TRUE(on.isPreeditEnabled());
}

TEST_F(InputContext, TheCursorRectangleAndScaleAreStored) {
    TestFrontend context(manager);
    EXPECT_EQ(context.cursorRect(), Rect{});
    EXPECT_EQ(context.scaleFactor(), 1.0);
    context.setCursorRect({1, -2, 3, 4}, 2.0);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(context.cursorRect(), (Rect{1, -2, 3, 4}));
    EXPECT_EQ(context.scaleFactor(), 2.0);
    // Leaving out the scale puts it back to 1.0; the earlier 2.0 is not kept.
    context.setCursorRect({5, 6, 7, 8});
    EXPECT_EQ(context.scaleFactor(), 1.0);
}

} // namespace
} // namespace kemro
