// The switching hotkeys as one table of keys and what each does, against a recording target.

#include "instance/hotkeys.h"

#include <kemro/testing/initext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kemro {
namespace {

constexpr const char *hotkeyNames[] = {"trigger",    "altTrigger", "activate", "deactivate",
                                       "enumerate+", "enumerate-", "group+",   "group-"};

/// A field of the state that fails the case when anything reads or writes it once its context
/// is gone.
template <typename T>
class Field {
public:
    Field(T value, const bool &gone) : value_(std::move(value)), gone_(gone) {}
    Field(const Field &) = default;

    Field &operator=(T value) {
        check();
        value_ = std::move(value);
        return *this;
    }
    operator T() const {
        check();
        return value_;
    }

private:
    void check() const { EXPECT_FALSE(gone_) << "the state of a deleted context was touched"; }

    T value_;
    const bool &gone_;
};

struct State {
    /// Set when an action deletes the context, and this state with it.
    bool gone = false;
    Field<int> hotkeyIndex{-1, gone};
    Field<Key> hotkeyKey{Key(), gone};
    Field<bool> allReleased{true, gone};
    Field<std::size_t> groupCursor{0, gone};
};

/// Records what the hotkeys do; group navigation moves the cursor as the instance's does. The
/// action named `deletedBy` (a hotkey's name or "accept") deletes the context.
struct Target {
    bool usable(Hotkey hotkey) const {
        EXPECT_FALSE(state->gone) << "a deleted context was asked";
        return !unusable.contains(hotkey);
    }
    bool run(Hotkey hotkey, const Key &key, bool allReleased) {
        EXPECT_FALSE(state->gone) << "a deleted context was switched";
        const char *name = hotkeyNames[static_cast<int>(hotkey)];
        trace << ' ' << name << '(' << key.toString() << (allReleased ? ",released)" : ")");
        if (hotkey == Hotkey::GroupForward || hotkey == Hotkey::GroupBackward) {
            state->groupCursor = state->groupCursor + 1;
        }
        return stays(name);
    }
    bool acceptGroupChange(const Key &lastHotkey) {
        EXPECT_FALSE(state->gone) << "a deleted context accepted a group";
        trace << " accept(" << lastHotkey.toString() << ','
              << static_cast<std::size_t>(state->groupCursor) << ')';
        state->groupCursor = 0;
        return stays("accept");
    }
    bool stays(const char *action) {
        state->gone = deletedBy == action;
        return !state->gone;
    }

    State *state;
    std::set<Hotkey> unusable;
    std::string deletedBy;
    std::ostringstream trace;
};

struct Step {
    const char *key;
    bool isRelease;
};

constexpr Step press(const char *key) { return {key, false}; }
constexpr Step release(const char *key) { return {key, true}; }

struct Case {
    const char *name;
    const char *config;
    std::set<Hotkey> unusable;
    std::vector<Step> steps;
    /// Per step: "-" passed on, "f" filtered only, "F" filtered and accepted; then what ran.
    const char *trace;
};

const char *defaults = "";
const char *enumerateKeys = R"(
[Hotkey/EnumerateForwardKeys]
0=Control+Tab
[Hotkey/EnumerateBackwardKeys]
0=Control+Shift+Tab
)";
const char *sharedKey = R"(
[Hotkey/TriggerKeys]
0=Control+space
[Hotkey/EnumerateForwardKeys]
0=Control+space
)";
const char *loneSuper = R"(
[Hotkey/EnumerateGroupForwardKeys]
0=Super_L
)";

// Modifier keys arrive without their own state when pressed and with it when released.
const std::vector<Case> cases = {
    {"a lone Shift_L acts on its release",
     defaults,
     {},
     {press("Shift_L"), release("Shift+Shift_L")},
     "f f altTrigger(Shift+Shift_L,released)"},
    {"another key between press and release cancels it",
     defaults,
     {},
     {press("Shift_L"), press("Shift+a"), release("Shift+a"), release("Shift+Shift_L")},
     "f - - -"},
    {"an unusable modifier hotkey is passed on",
     defaults,
     {Hotkey::AltTrigger},
     {press("Shift_L"), release("Shift+Shift_L")},
     "- -"},
    {"Control+Shift_L triggers on the release of Shift_L",
     defaults,
     {},
     {press("Control_L"), press("Control+Shift_L"), release("Control+Shift+Shift_L"),
      press("Control+Shift_L"), release("Control+Shift+Shift_L"), release("Control+Control_L"),
      press("Control+Shift_L"), release("Control+Shift+Shift_L")},
     "- f f trigger(Control+Shift+Shift_L,released) f f trigger(Control+Shift+Shift_L) - f f "
     "trigger(Control+Shift+Shift_L,released)"},
    {"a key hotkey acts on its press",
     defaults,
     {},
     {press("Zenkaku_Hankaku"), release("Zenkaku_Hankaku")},
     "F trigger(Zenkaku_Hankaku,released) -"},
    {"enumerate forward and back",
     enumerateKeys,
     {},
     {press("Control+Tab"), press("Control+Shift+Tab"), release("Control+Control_L"),
      press("Control+Tab")},
     "F enumerate+(Control+Tab,released) F enumerate-(Control+Shift+Tab) - F "
     "enumerate+(Control+Tab,released)"},
    {"enumerating that cannot act passes the key on",
     enumerateKeys,
     {Hotkey::EnumerateForward, Hotkey::EnumerateBackward},
     {press("Control+Tab"), press("Control+Shift+Tab")},
     "- -"},
    {"a key of two lists goes to the first usable one",
     sharedKey,
     {Hotkey::Trigger},
     {press("Control+space")},
     "F enumerate+(Control+space,released)"},
    {"a key of two lists goes to the first",
     sharedKey,
     {},
     {press("Control+space")},
     "F trigger(Control+space,released)"},
    {"a key of no list is passed on",
     defaults,
     {},
     {press("a"), release("a"), press("Control+Shift+space"), press("Super+Shift_L")},
     "- - - -"},
    {"groups forward twice, accepted when Super is released",
     defaults,
     {},
     {press("Super_L"), press("Super+space"), release("Super+space"), press("Super+space"),
      release("Super+space"), release("Super+Super_L")},
     "- F group+(Super+space,released) - F group+(Super+space) - - accept(Super+space,2)"},
    {"groups backward, still open while Shift is held",
     defaults,
     {},
     {press("Super+Shift+space"), release("Super+Shift+Super_L"), release("Shift+Shift_L")},
     "F group-(Shift+Super+space,released) - - accept(Shift+Super+space,1)"},
    {"unusable group keys reach the engine",
     defaults,
     {Hotkey::GroupForward},
     {press("Super+space"), release("Super+Super_L")},
     "- -"},
    {"a lone modifier group key acts and accepts on its release",
     loneSuper,
     {},
     {press("Super_L"), release("Super+Super_L")},
     "f f group+(Super+Super_L,released) accept(Super_L,1)"},
};

/// Feeds the steps to the hotkeys of one context. Per step: "-" passed on, "f" filtered only,
/// "F" filtered and accepted; then what ran.
std::string watchSteps(const char *ini, const std::set<Hotkey> &unusable,
                       const std::vector<Step> &steps, const char *deletedBy = "") {
    GlobalConfig config;
    config.load(test::fromIni(ini));
    HotkeyLists lists(config);
    State state;
    Target target{&state, unusable, deletedBy, {}};
    std::string results;
    for (const auto &step : steps) {
        const Key key(step.key);
        EXPECT_TRUE(key.isValid()) << step.key;
        KeyEvent event(nullptr, key, step.isRelease);
        target.trace.str("");
        watchHotkeys(event, lists, state, target);
        results += results.empty() ? "" : " ";
        results += !event.filtered() ? "-" : event.isAccepted() ? "F" : "f";
        results += target.trace.str();
    }
    return results;
}

TEST(Hotkeys, Table) {
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watchSteps(c.config, c.unusable, c.steps), c.trace);
    }
}

struct DeletionCase {
    const char *name;
    const char *config;
    std::vector<Step> steps;
    /// The action that deletes the context, in the last step.
    const char *deletedBy;
    const char *trace;
};

const char *groupKeyAlone = R"(
[Hotkey/EnumerateGroupForwardKeys]
0=F5
)";

// An action may delete its context, and the context's state with it: the watch ends there,
// touching neither, and leaves the key filtered as the hotkey made it.
const std::vector<DeletionCase> deletionCases = {
    {"a key hotkey with a modifier, on its press",
     sharedKey,
     {press("Control+space")},
     "trigger",
     "F trigger(Control+space,released)"},
    {"a modifier hotkey, on its release",
     defaults,
     {press("Shift_L"), release("Shift+Shift_L")},
     "altTrigger",
     "f f altTrigger(Shift+Shift_L,released)"},
    {"a lone modifier group key, before it would accept",
     loneSuper,
     {press("Super_L"), release("Super+Super_L")},
     "group+",
     "f f group+(Super+Super_L,released)"},
    {"accepting a group on the press of a hotkey",
     groupKeyAlone,
     {press("F5"), press("F5")},
     "accept",
     "F group+(F5,released) - accept(F5,1)"},
};

TEST(Hotkeys, NothingTouchesAContextThatAnActionDeleted) {
    for (const auto &c : deletionCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watchSteps(c.config, {}, c.steps, c.deletedBy), c.trace);
    }
}

// The summary may let a key through that no list names, but never the reverse.
TEST(HotkeyLists, NoKeyThatAListNamesIsPassedOver) {
    GlobalConfig config;
    config.load(test::fromIni(R"(
[Hotkey/TriggerKeys]
0=Control+space
1=<36>
2=a
[Hotkey/EnumerateGroupForwardKeys]
0=Super_L
)"));
    HotkeyLists lists(config);
    std::vector<Key> keys;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        keys.emplace_back(std::string(1, letter));
        keys.emplace_back(std::string("Control+") + letter);
    }
    for (const char *name : {"space", "Control+space", "Super_L", "Super+Super_L", "Shift_L",
                             "Return", "F1", "Zenkaku_Hankaku", "<36>", "<37>", "Control+<36>"}) {
        keys.emplace_back(name);
    }
    // Every list of the configuration, read without the hotkey table, and compared by the
    // library's own check: a wrong table or matcher must not decide what counts as named.
    const KeyList *allLists[] = {
        &config.triggerKeys(),
        &config.altTriggerKeys(),
        &config.activateKeys(),
        &config.deactivateKeys(),
        &config.enumerateForwardKeys(),
        &config.enumerateBackwardKeys(),
        &config.enumerateGroupForwardKeys(),
        &config.enumerateGroupBackwardKeys(),
    };
    int passedOver = 0;
    for (const auto &key : keys) {
        const auto named = std::ranges::any_of(allLists, [&](const KeyList *list) {
            return std::ranges::any_of(*list, [&](const Key &hotkey) { return key.check(hotkey); });
        });
        if (named) {
            EXPECT_TRUE(lists.mayName(key)) << key.toString();
        }
        passedOver += lists.mayName(key) ? 0 : 1;
    }
    EXPECT_GT(passedOver, 0);
}

TEST(HotkeyLists, FollowTheConfigurationAfterALoad) {
    GlobalConfig config;
    HotkeyLists lists(config);
    State state;
    Target target{&state, {}, "", {}};
    const auto pressA = [&] {
        KeyEvent event(nullptr, Key("a"), false);
        target.trace.str("");
        watchHotkeys(event, lists, state, target);
        return target.trace.str();
    };
    EXPECT_EQ(pressA(), "");
    config.load(test::fromIni("[Hotkey/TriggerKeys]\n0=a\n"));
    EXPECT_EQ(pressA(), " trigger(a,released)");
}

} // namespace
} // namespace kemro
