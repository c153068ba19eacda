// The instance with the test host's static addons: the test engine ("keyboard-us", "test-im")
// and the printing user interface, driven through test front ends of its input context manager.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/core/userinterface.h>
#include <kemro/core/userinterfacemanager.h>
#include <kemro/testing/groupprofile.h>
#include <kemro/testing/hostinstance.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/matchers.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace kemro {
namespace {

using test::Throws;
using testing::ElementsAre;
using Trace = std::vector<std::string>;

// Drives a complete instance through its front end contexts. The configuration is written in the
// constructor, so it is on disk before a test calls start(), and press() sends keys to the host's
// context unless another is given.
class InstanceTest : public testing::Test, protected test::HostInstance {
protected:
    explicit InstanceTest(const std::string &config = {}) {
        if (!config.empty()) {
            home_.write("config", config);
        }
    }

    // Sends a press without a release and returns whether the key was taken, in which case the
    // client should not handle it. ic_ is read at each call, so a test that replaces it needs
    // nothing more.
    bool press(const char *key, InputContext *ic = nullptr) {
        KeyEvent event(ic ? ic : ic_, Key(key));
        return (ic ? ic : ic_)->keyEvent(event);
    }
};

TEST_F(InstanceTest, TheFirstGroupIsTheKeyboardThenTheLocalesInputMethod) {
    start();
    // No profile was written, so this is the group that the instance makes by itself.
    const auto &group = instance_->inputMethodManager().currentGroup();
    ASSERT_EQ(group.inputMethodList().size(), 2U);
    EXPECT_EQ(group.inputMethodList()[0].name(), "keyboard-us");
    EXPECT_EQ(group.inputMethodList()[1].name(), "test-im");
    EXPECT_EQ(instance_->inputMethod(ic_), "keyboard-us");
    EXPECT_EQ(instance_->state(), 1);
    EXPECT_STREQ(Instance::version(), "5.1.11");
}

TEST_F(InstanceTest, AKeyPassesThePhasesInOrderAndTheCommitReachesTheClient) {
    start();
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    Trace phases;
    std::vector<EventWatcher> watchers;
    // Registered in the reverse of the expected order, so the result can only come from the phases
    // and not from the order of registration.
    for (const auto &[phase, name] : {std::pair{EventWatcherPhase::PostInputMethod, "post"},
                                      {EventWatcherPhase::InputMethod, "im"},
                                      {EventWatcherPhase::PreInputMethod, "pre"}}) {
        watchers.push_back(instance_->watchEvent(
            EventType::Key, phase, [&phases, name = name](Event &) { phases.push_back(name); }));
    }
    auto result = instance_->connect<Instance::KeyEventResult>(
        [&phases](const KeyEvent &) { phases.push_back("result"); });

    // The engine takes a letter: the addon watchers after it never see the key.
    EXPECT_TRUE(press("a"));
    // The result handler is missing too: a key that the engine took does not reach it.
    EXPECT_THAT(phases, ElementsAre("pre"));
    phases.clear();
    // A key the engine leaves alone passes every phase, then the engine's filter.
    EXPECT_FALSE(press("F1"));
    EXPECT_THAT(phases, ElementsAre("pre", "im", "post", "result"));
    // The engine holds "a" back as composing text, and the space makes it commit that.
    EXPECT_TRUE(press("space"));
    EXPECT_THAT(*trace_, testing::Contains("commit a"));
}

TEST_F(InstanceTest, AWatcherThatAcceptsTheOutputKeepsItFromTheClient) {
    start();
    auto watcher = instance_->watchEvent(
        EventType::CommitString, EventWatcherPhase::PreInputMethod, [](Event &event) {
            // Only the one text is accepted, so the second commit shows that the watcher does not
            // stop output in general.
            if (static_cast<CommitStringEvent &>(event).text() == "secret") {
                event.accept();
            }
        });
    ic_->commitString("secret");
    ic_->commitString("plain");
    EXPECT_THAT(*trace_, ElementsAre("commit plain"));
}

TEST_F(InstanceTest, ReservedPhasesAreRefused) {
    start();
    // The first and last phases frame those open to callers, and asking for either must throw
    // before anything is registered.
    for (const auto phase : {EventWatcherPhase::ReservedFirst, EventWatcherPhase::ReservedLast}) {
        EXPECT_THAT([&] { (void)instance_->watchEvent(EventType::Key, phase, [](Event &) {}); },
                    Throws<std::invalid_argument>("Reserved Phase is only for internal use"));
    }
}

TEST_F(InstanceTest, AWatcherMayRemoveItselfOrThrowAndTheInstanceGoesOn) {
    start();
    Trace calls;
    // Declared ahead of the assignment, because the function refers to it in order to remove
    // itself.
    EventWatcher self;
    self = instance_->watchEvent(EventType::Key, EventWatcherPhase::PreInputMethod, [&](Event &) {
        calls.push_back("self");
        // May end the very function that is running, so it is the last thing done there.
        self.reset();
    });
    auto later = instance_->watchEvent(EventType::Key, EventWatcherPhase::PreInputMethod,
                                       [&](Event &) { calls.push_back("later"); });
    press("F1");
    // The first press reaches both watchers in turn, the second only the one that is left: "self",
    // "later", "later".
    press("F1");
    EXPECT_THAT(calls, ElementsAre("self", "later", "later"));

    auto thrower = instance_->watchEvent(EventType::Key, EventWatcherPhase::PostInputMethod,
                                         [](Event &) { throw std::runtime_error("watcher"); });
    // The exception passes through the instance to whoever sent the key. The commit further down
    // shows that nothing was left half done.
    EXPECT_THROW(press("F1"), std::runtime_error);
    // Without this, the keys below that reach the last phase would throw as well.
    thrower.reset();
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    press("b");
    press("Return");
    EXPECT_THAT(*trace_, testing::Contains("commit b"));
}

TEST_F(InstanceTest, SwitchingPostsOneEventWithItsReasonAndTheOldInputMethod) {
    start();
    std::vector<std::pair<InputMethodSwitchedReason, std::string>> switches;
    auto watcher = instance_->watchEvent(
        EventType::InputContextSwitchInputMethod, EventWatcherPhase::PostInputMethod,
        [&](Event &event) {
            auto &switched = static_cast<InputContextSwitchInputMethodEvent &>(event);
            switches.emplace_back(switched.reason(), switched.oldInputMethod());
        });
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    // Already the current input method, so no event is posted: five calls make four events.
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    // In this group of two, enumerating leaves test-im for keyboard-us. The toggles then go to
    // test-im and back, which gives the old names keyboard-us, test-im, keyboard-us, test-im.
    instance_->enumerate(true);
    instance_->toggle();
    instance_->toggle();
    EXPECT_THAT(switches, ElementsAre(std::pair{InputMethodSwitchedReason::Other, "keyboard-us"},
                                      std::pair{InputMethodSwitchedReason::Enumerate, "test-im"},
                                      std::pair{InputMethodSwitchedReason::Trigger, "keyboard-us"},
                                      std::pair{InputMethodSwitchedReason::Trigger, "test-im"}));
    EXPECT_EQ(instance_->inputMethod(ic_), "keyboard-us");
}

TEST_F(InstanceTest, ThePopupNamesTheInputMethodUntilTheNextPress) {
    start();
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    ASSERT_EQ(ic_->inputPanel().auxUp().size(), 1U);
    // The popup shows the label of the input method, not its unique name.
    EXPECT_EQ(ic_->inputPanel().auxUp().stringAt(0), "T");
    // The engine leaves F1 alone, so it is the press itself that clears the popup.
    press("F1");
    EXPECT_TRUE(ic_->inputPanel().auxUp().empty());
}

TEST_F(InstanceTest, APasswordFieldTypesWithTheKeyboard) {
    start();
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    ic_->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) | CapabilityFlag::Password);
    // The field overrides the context's choice without erasing it: once the flag is gone, test-im
    // is back with no further switch.
    EXPECT_EQ(instance_->inputMethod(ic_), "keyboard-us");
    EXPECT_FALSE(press("a"));
    ic_->setCapabilityFlags(CapabilityFlag::Preedit);
    EXPECT_EQ(instance_->inputMethod(ic_), "test-im");
    EXPECT_TRUE(press("a"));
}

TEST_F(InstanceTest, KeysOnUnfocusedOrDestroyedContextsLoseNothing) {
    start();
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    // Stays as composing text until the focus leaves, which must commit it.
    press("x");
    // Focus out commits what the client shows as typed.
    ic_->focusOut();
    EXPECT_THAT(*trace_, testing::Contains("commit x"));
    // Without focus the engine is not given the key, so the client keeps it.
    EXPECT_FALSE(press("y"));
    ic_->focusIn();
    // Ends the context but not the object, so the next press arrives at a destroyed context and
    // must do nothing.
    ic_->destroy();
    press("z");
    EXPECT_THAT(*trace_, testing::Not(testing::Contains("commit z")));
    delete ic_;
    // A live context takes the place of the deleted one, since press() uses ic_.
    ic_ = newContext("other");
    ic_->focusIn();
    EXPECT_FALSE(press("F1"));
}

TEST_F(InstanceTest, StrictKeyOrderForwardsAKeyBehindTheHeldBackOutput) {
    start();
    ic_->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) |
                            CapabilityFlag::StrictKeyEventOrder);
    {
        // Holds back all output of the context until the end of this block.
        InputContextEventBlocker blocker(ic_);
        ic_->commitString("held");
        // The engine does not want F1, yet the key is reported as taken. Otherwise the client
        // would act on it before "held" has arrived. The key joins the held output and is
        // forwarded after the text.
        EXPECT_TRUE(press("F1"));
        EXPECT_TRUE(trace_->empty());
    }
    EXPECT_THAT(*trace_, ElementsAre("commit held", "forward F1"));
}

TEST_F(InstanceTest, ExitBeforeExecReturnsItsCodeWithoutRunningTheLoop) {
    start();
    // The code is remembered, so exec() hands it back at once and the loop never counts as
    // running.
    instance_->exit(3);
    EXPECT_EQ(instance_->exec(), 3);
    EXPECT_FALSE(instance_->isRunning());
}

TEST_F(InstanceTest, TheLastDisplayGoingExitsUnlessToldToKeepRunning) {
    // The same steps with and without the option, each time with a new instance. Only the expected
    // exit differs.
    for (const auto &[keep, exits] : {std::pair{false, true}, std::pair{true, false}}) {
        SCOPED_TRACE(keep ? "--keep" : "default");
        // Without the host's front end, whose group would stay.
        std::vector<std::string> arguments{"kemro5-test", "--disable=hostfrontend"};
        if (keep) {
            arguments.emplace_back("--keep");
        }
        start(arguments);
        // Opened after the start, so that the exit message is the only thing it can contain.
        test::LogCapture log("default=4");
        // Made before the host's group goes, so one display is always left at the first check and
        // only the second reset removes the last.
        auto other = std::make_unique<FocusGroup>("other:", instance_->inputContextManager());
        group_.reset();
        EXPECT_FALSE(instance_->exiting());
        other.reset();
        EXPECT_EQ(instance_->exiting(), exits);
        EXPECT_EQ(log.messages(), exits ? "All display connections are gone, exit now." : "");
        // The instance deletes the context that it leaves behind.
        instance_.reset();
    }
}

TEST_F(InstanceTest, WatchersSeeTheFocusMoveInsideAGroup) {
    start();
    Trace moves;
    auto watcher = instance_->watchEvent(
        EventType::FocusGroupFocusChanged, EventWatcherPhase::PostInputMethod, [&](Event &event) {
            auto &changed = static_cast<FocusGroupFocusChangedEvent &>(event);
            // Either side of the move may be null, when nothing had or nothing gets the focus.
            auto name = [](InputContext *ic) { return ic ? ic->program() : std::string("none"); };
            moves.push_back(name(changed.oldFocus()) + " -> " + name(changed.newFocus()));
        });
    auto *other = newContext("browser");
    // Taking the focus from the editor makes one event that names both contexts, not a loss
    // followed by a gain.
    other->focusIn();
    // Deleting the focused context also moves the focus, to none, and the event can still read the
    // program of the context that is going.
    delete other;
    EXPECT_THAT(moves, ElementsAre("editor -> browser", "browser -> none"));
}

TEST_F(InstanceTest, AddonsLoadOnTheInstancesLoopAndNotWhileItExits) {
    // The strings are kept in a vector of their own, as argv only points into them and the
    // instance is given those pointers.
    std::vector<std::string> arguments{"kemro5-test"};
    std::vector<char *> argv{arguments[0].data()};
    Instance instance(1, argv.data());
    EXPECT_EQ(instance.addonManager().eventLoop(), &instance.eventLoop());
    instance.addonManager().registerDefaultLoader(&addons_.table());
    // Asked before initialize(), which must then load nothing: the addon is unknown although its
    // loader is registered.
    instance.exit();
    instance.initialize();
    EXPECT_EQ(instance.addonManager().lookupAddon("testim"), nullptr);
}

TEST_F(InstanceTest, DefaultFocusGroupScoresDisplays) {
    start();
    // The host's own group would otherwise take part in the choice.
    group_.reset();
    InputContextManager &manager = instance_->inputContextManager();
    FocusGroup x11("x11:", manager);
    FocusGroup wayland("wayland:", manager);
    FocusGroup wayland0("wayland:0", manager);
    // With no hint, "wayland:" wins over both "x11:" and the numbered "wayland:0". A hint may
    // leave out the colon, as "x11" does, a full name finds exactly that group, and a hint that
    // fits none gives null.
    EXPECT_EQ(instance_->defaultFocusGroup(), &wayland);
    EXPECT_EQ(instance_->defaultFocusGroup("x11"), &x11);
    EXPECT_EQ(instance_->defaultFocusGroup("wayland:0"), &wayland0);
    EXPECT_EQ(instance_->defaultFocusGroup("mir"), nullptr);
}

/// An engine that notes the keys it is given and those it filters after the phases.
class RecordingEngine final : public InputMethodEngine {
public:
    explicit RecordingEngine(Trace &calls) : calls_(calls) {}

    void keyEvent(const InputMethodEntry &, KeyEvent &event) override {
        calls_.push_back("key " + event.key().toString());
        // Takes "a" alone, so every other key goes on through the phases and comes back to
        // filterKey.
        if (event.key().check(Key("a"))) {
            event.filterAndAccept();
        }
    }
    void filterKey(const InputMethodEntry &, KeyEvent &event) override {
        calls_.push_back("filter " + event.key().toString());
    }

private:
    // Belongs to the factory, so it can be read without reaching the engine itself.
    Trace &calls_;
};

// Holds the trace because a test gets hold of the factory, while the engine is made later, when
// the manager asks for it.
struct RecordingEngineFactory final : AddonFactory {
    AddonInstance *create(AddonManager *) override { return new RecordingEngine(calls); }
    Trace calls;
};

TEST_F(InstanceTest, TheEngineThatHadAKeyFiltersWhatNoPhaseFiltered) {
    // The addon, its input method and a group that contains it are all set up before start(),
    // which reads them.
    auto &engine = addAddon<RecordingEngineFactory>(
        "recorder", "[Addon]\nName=Recorder\nCategory=InputMethod\nType=StaticLibrary\n"
                    "Library=recorder\n");
    data_.write("inputmethod/recorder.conf", "[InputMethod]\nName=Recorder\nAddon=recorder\n");
    home_.write("profile", test::groupProfile({"A"}, {"keyboard-us", "recorder", "test-im"}));
    start();
    instance_->setCurrentInputMethod(ic_, "recorder", true);
    ASSERT_EQ(instance_->inputMethod(ic_), "recorder");
    // A watcher after the engine hands the context to another input method on F2.
    auto watcher = instance_->watchEvent(
        EventType::Key, EventWatcherPhase::PostInputMethod, [this](Event &event) {
            if (static_cast<KeyEvent &>(event).key().check(Key("F2"))) {
                // The switch happens while F2 is still on its way, after the recorder has already
                // been given the key.
                instance_->setCurrentInputMethod(ic_, "test-im", true);
            }
        });
    press("a");
    press("F1");
    press("F2");
    EXPECT_EQ(instance_->inputMethod(ic_), "test-im");
    // "a" is accepted by the engine, so no filter call follows. F1 comes back to the recorder, and
    // so does F2, although the context has test-im by then: the filter call goes to the engine
    // that had the key.
    EXPECT_THAT(engine.calls, ElementsAre("key a", "key F1", "filter F1", "key F2", "filter F2"));
}

/// An on-screen keyboard that notes when it is shown and hidden.
class Keyboard final : public VirtualKeyboardUserInterface {
public:
    explicit Keyboard(Trace &calls) : calls_(calls) {}

    void update(UserInterfaceComponent, InputContext *) override {}
    bool available() override { return true; }
    void suspend() override {}
    void resume() override {}
    bool isVirtualKeyboardVisible() const override { return visible_; }
    void showVirtualKeyboard() override { note("show", true); }
    void hideVirtualKeyboard() override { note("hide", false); }

private:
    // Records the call and then the state, which isVirtualKeyboardVisible() reports back.
    void note(const char *call, bool visible) {
        calls_.push_back(call);
        visible_ = visible;
    }

    Trace &calls_;
    bool visible_ = false;
};

struct KeyboardFactory final : AddonFactory {
    AddonInstance *create(AddonManager *) override { return new Keyboard(calls); }
    Trace calls;
};

TEST_F(InstanceTest, FocusShowsAndHidesTheOnScreenKeyboardUnlessTheClientDoesItself) {
    auto &keyboard = addAddon<KeyboardFactory>(
        "osk", "[Addon]\nName=Keyboard\nCategory=UI\nType=StaticLibrary\nLibrary=osk\n"
               "UIType=OnScreenKeyboard\n");
    start();
    instance_->setInputMethodMode(InputMethodMode::OnScreenKeyboard);
    // Fatal, as the calls below would never reach this keyboard if another user interface were
    // current.
    ASSERT_EQ(instance_->userInterfaceManager().currentUI(), "osk");
    // Each flag takes over one half. With both off the instance hides on focus out and shows on
    // focus in; a client that shows by itself leaves just "hide", and one that hides by itself
    // leaves just "show".
    const struct {
        bool clientShows;
        bool clientHides;
        Trace calls;
    } cases[] = {
        {false, false, {"hide", "show"}}, {true, false, {"hide"}}, {false, true, {"show"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "client shows " << c.clientShows << ", hides " << c.clientHides);
        ic_->setClientControlVirtualkeyboardShow(c.clientShows);
        ic_->setClientControlVirtualkeyboardHide(c.clientHides);
        // Drops what the start, the mode change or the case before has recorded.
        keyboard.calls.clear();
        ic_->focusOut();
        ic_->focusIn();
        EXPECT_EQ(keyboard.calls, c.calls);
    }
    // The context asks the instance's user interface manager what it last learnt.
    instance_->userInterfaceManager().updateVirtualKeyboardVisibility();
    // Visible, because the last case ended with "show" and no "hide" after it.
    EXPECT_TRUE(ic_->isVirtualKeyboardVisible());
}

// A value of the option, the program that takes the focus in between, and whether the first
// context keeps test-im when the focus returns.
struct FocusCase {
    const char *policy;
    const char *program;
    bool keepsActive;
};

class FocusInReset : public InstanceTest, public testing::WithParamInterface<FocusCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the policy can be written
    // to the configuration here, ahead of start().
    FocusInReset()
        : InstanceTest(std::string("[Behavior]\nresetStateWhenFocusIn=") + GetParam().policy +
                       "\n") {}
};

TEST_P(FocusInReset, FollowsThePolicy) {
    start();
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    // The host's context belongs to "editor". Under "Program" a detour through another editor
    // context keeps the input method, while one through "browser" resets it; "All" resets even for
    // the same program, and "No" not even for another.
    auto *other = newContext(GetParam().program);
    other->focusIn();
    // The reset is due on the way back in, so the result is read only after this.
    ic_->focusIn();
    EXPECT_EQ(instance_->inputMethod(ic_) == "test-im", GetParam().keepsActive);
}

INSTANTIATE_TEST_SUITE_P(
    Policies, FocusInReset,
    testing::Values(FocusCase{"All", "editor", false}, FocusCase{"No", "browser", true},
                    FocusCase{"Program", "editor", true}, FocusCase{"Program", "browser", false}),
    [](const auto &info) { return std::string(info.param.policy) + "_" + info.param.program; });

// An input method whose addon gives no engine stays in its group and can be switched to; the
// switch then says why every key goes to the client.
struct EnginelessCase {
    // Also the name of the test case, so it may hold only letters, digits and underscores.
    const char *name;
    const char *description; ///< more of the addon "broken"
    bool throws;             ///< whether making the addon fails
    bool cycle;              ///< whether "broken" and "partner" depend on each other
    // The end of the logged sentence, from after the addon's name up to the full stop.
    const char *why;
};

// Fails in one of two ways: by throwing, or by returning a plain AddonInstance, which loads but is
// no input method engine.
struct BrokenFactory final : AddonFactory {
    explicit BrokenFactory(bool throws) : throws(throws) {}
    AddonInstance *create(AddonManager *) override {
        if (throws) {
            throw std::runtime_error("refused");
        }
        return new AddonInstance;
    }
    bool throws;
};

class EnginelessInputMethod : public InstanceTest,
                              public testing::WithParamInterface<EnginelessCase> {
protected:
    /// The addon "broken" and its input method broken-im, in a group of these items.
    void install(const std::vector<std::string> &items) {
        const auto &c = GetParam();
        addAddon<BrokenFactory>(
            "broken", std::string("[Addon]\nType=StaticLibrary\nLibrary=broken\n") + c.description,
            c.throws);
        // The case's own description makes "broken" depend on "partner", and this file makes
        // "partner" depend on "broken", so neither can be loaded first.
        if (c.cycle) {
            data_.write("addon/partner.conf", "[Addon]\nType=StaticLibrary\nLibrary=partner\n"
                                              "Category=Module\n[Addon/Dependencies]\n0=broken\n");
        }
        data_.write("inputmethod/broken-im.conf", "[InputMethod]\nName=Broken\nAddon=broken\n");
        // The order of the items matters: the context begins with the first one, which is how the
        // two tests differ.
        home_.write("profile", test::groupProfile({"Test"}, items));
    }
};

TEST_P(EnginelessInputMethod, SaysWhyAtTheSwitch) {
    const auto &c = GetParam();
    // The keyboard comes first, so the context starts on a working input method and the message
    // can only come from the switch.
    install({"keyboard-us", "broken-im"});
    start();
    const test::LogCapture log("default=3");
    instance_->setCurrentInputMethod(ic_, "broken-im", true);
    EXPECT_EQ(instance_->inputMethod(ic_), "broken-im");
    // Matched at the end, as lines about the addon's failure may come before it. The name above
    // has changed all the same: a missing engine does not undo the switch.
    EXPECT_THAT(log.messages(), testing::EndsWith("Input method broken-im has no engine: its addon "
                                                  "broken " +
                                                  std::string(c.why) + "."));
    // With no engine to take it, the key is left to the client.
    EXPECT_FALSE(press("a"));
    // Not again at every focus change.
    const auto said = log.messages();
    // Focusing again looks up the same input method, but the log must not grow by a single line.
    ic_->focusOut();
    ic_->focusIn();
    EXPECT_EQ(log.messages(), said);
}

// A context that starts on such an input method says so too, once for each context.
TEST_P(EnginelessInputMethod, SaysWhyWhenAContextFirstGetsIt) {
    const auto &c = GetParam();
    // Here the input method without an engine comes first, so the context has it from the
    // beginning, without a switch.
    install({"broken-im", "keyboard-us"});
    // Opened before start(), because the message is already due while the host sets up its
    // context.
    const test::LogCapture log("default=3");
    start();
    EXPECT_EQ(instance_->inputMethod(ic_), "broken-im");
    const auto line =
        "Input method broken-im has no engine: its addon broken " + std::string(c.why) + ".";
    // Counts the lines equal to the whole sentence, so other messages in the log do not matter and
    // a repeated one does.
    const auto times = [&log, &line] {
        const auto lines = stringutils::split(log.messages(), "\n");
        return std::ranges::count(lines, line);
    };
    EXPECT_EQ(times(), 1) << log.messages();
    ic_->focusOut();
    ic_->focusIn();
    EXPECT_EQ(times(), 1);
    // A second context gets its own message, while the refocus of the first one above added none.
    newContext("other")->focusIn();
    EXPECT_EQ(times(), 2);
}

// Four ways to end up without an engine: never enabled, failing when it is first needed, loaded
// but of the wrong type, and left waiting for a dependency. Each must be told apart in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Addons, EnginelessInputMethod,
    testing::Values(
        EnginelessCase{"Disabled", "Enabled=False\n", false, false, "is disabled"},
        EnginelessCase{"FailedOnDemand", "OnDemand=True\n", true, false, "failed to load"},
        EnginelessCase{"NoEngine", "", false, false, "is not an input method engine"},
        EnginelessCase{"InACycle", "[Addon/Dependencies]\n0=partner\n", false, true,
                       "waits for a dependency that never loaded, as in a dependency cycle"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kemro
