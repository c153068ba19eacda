// The user interface manager: choosing one, the on-screen keyboard, and the batched redraws.

#include <kemro/core/userinterfacemanager.h>

#include "instance/instanceprivate.h"

#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/event.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputpanel.h>
#include <kemro/core/instance.h>
#include <kemro/core/simpleaction.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/tempdir.h>
#include <kemro/testing/testfrontend.h>

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Trace = std::vector<std::string>;

// Runs the user interface manager against small addons that note each call in one shared trace, so
// a test can compare the order of calls across objects. The addons are described by files in a
// temporary directory and loaded by a real addon manager, with a real but unstarted instance
// supplying the mode and receiving the events. One group of tests checks which addon is chosen. A
// second marks components of contexts as changed and flushes them, with flush events and client
// calls noted in the same trace. The last registers actions and needs no addons.
std::string componentName(UserInterfaceComponent component) {
    switch (component) {
    case UserInterfaceComponent::InputPanel:
        return "panel";
    case UserInterfaceComponent::StatusArea:
        return "status";
    }
    return "component " + std::to_string(static_cast<std::uint32_t>(component));
}

/// Notes every call in the shared trace as "<what> <addon>".
template <typename Base>
class BasicTestUI : public Base {
public:
    BasicTestUI(Trace &trace, std::string name) : trace_(trace), name_(std::move(name)) {}
    // Writes to the trace even while the addons are being destroyed, so the trace must outlive
    // them.
    ~BasicTestUI() override { note("destroy"); }

    void update(UserInterfaceComponent component, InputContext *ic) override {
        // Noted before the callback runs, so whatever the callback sets off comes after this line
        // in the trace.
        note("update " + componentName(component) + " " + ic->program());
        if (onUpdate) {
            // A copy is called, so the callback may replace or clear onUpdate without destroying
            // itself while it runs.
            auto callback = onUpdate;
            callback(component, ic);
        }
    }
    bool available() override {
        note("available");
        return isAvailable;
    }
    void suspend() override { note("suspend"); }
    void resume() override { note("resume"); }

    bool isAvailable = true;
    std::function<void(UserInterfaceComponent, InputContext *)> onUpdate;

protected:
    // The addon's name goes last: a panel update for the program A by the addon ui reads "update
    // panel A ui".
    void note(const std::string &what) const { trace_.push_back(what + " " + name_); }

private:
    Trace &trace_;
    std::string name_;
};

using TestUI = BasicTestUI<UserInterface>;

// Showing and hiding only leave a line in the trace. The visible flag changes only when a test
// sets it, so a test decides when there is a change for the manager to find.
class TestKeyboardUI : public BasicTestUI<VirtualKeyboardUserInterface> {
public:
    using BasicTestUI::BasicTestUI;

    bool isVirtualKeyboardVisible() const override { return visible; }
    void showVirtualKeyboard() override { note("show"); }
    void hideVirtualKeyboard() override { note("hide"); }

    bool visible = false;
};

/// What the factory of a test addon makes.
enum class Kind {
    UI,
    Keyboard,   ///< An on-screen keyboard user interface.
    NotUI,      ///< An addon that is no user interface at all.
    NoInstance, ///< The factory gives null.
};

struct UISpec {
    std::string name;
    int priority = 0;
    UIType type = UIType::PhyscialKeyboard;
    Kind kind = Kind::UI;
    bool available = true;
    // Added as it stands to the end of the addon's description file, so each key needs its own
    // newline.
    std::string extraKeys = {};
};

class TestFactory : public AddonFactory {
public:
    TestFactory(Trace &trace, UISpec spec) : trace_(trace), spec_(std::move(spec)) {}

    AddonInstance *create(AddonManager *) override {
        switch (spec_.kind) {
        case Kind::UI:
            return configure(new TestUI(trace_, spec_.name));
        case Kind::Keyboard:
            return configure(new TestKeyboardUI(trace_, spec_.name));
        case Kind::NotUI:
            // A valid addon, but not a UserInterface, so the manager has to find out by the type
            // of the object and not by a null pointer.
            return new AddonInstance;
        case Kind::NoInstance:
            break;
        }
        return nullptr;
    }

private:
    // A template because the two test user interfaces have no common base that holds isAvailable:
    // each comes from its own instance of BasicTestUI.
    template <typename UI>
    UI *configure(UI *ui) const {
        ui->isAvailable = spec_.available;
        return ui;
    }

    Trace &trace_;
    UISpec spec_;
};

// An empty brace for the type in a case table gives the enumerator of value zero, not the default
// in UISpec. Any value but OnScreenKeyboard is written as the physical type.
const char *typeName(UIType type) {
    return type == UIType::OnScreenKeyboard ? "OnScreenKeyboard" : "PhyscialKeyboard";
}

/// A real instance, never started, that records the types of the user interface events posted
/// to it, which `onEvent` may act on.
class RecordingInstance {
public:
    // The argument array is declared before instance_, so it is filled in by the time the instance
    // is built from it.
    RecordingInstance() : instance_(1, arguments_) {
        for (auto type : {EventType::UIChanged, EventType::VirtualKeyboardVisibilityChanged,
                          EventType::InputContextFlushUI}) {
            watchers_.push_back(
                instance_.watchEvent(type, EventWatcherPhase::PreInputMethod, [this](Event &event) {
                    // Recorded before onEvent is called, so the list has the event even if the
                    // callback causes others.
                    events.push_back(event.type());
                    if (onEvent) {
                        // Copied for the same reason as in update: the callback may replace
                        // onEvent.
                        auto callback = onEvent;
                        callback(event);
                    }
                }));
        }
    }

    Instance *instance() { return &instance_; }
    // Writes the field directly. A test then calls load or updateAvailability for the manager to
    // choose by the new mode.
    void setMode(InputMethodMode mode) { instance_.privateData()->inputMethodMode = mode; }

    std::vector<EventType> events;
    std::function<void(Event &)> onEvent;

private:
    // Twelve is the 11 characters of the name and its closing NUL. The array is writable because
    // the instance takes its arguments as plain char pointers.
    char program_[12] = "kemro5-test";
    char *arguments_[2] = {program_, nullptr};
    Instance instance_;
    // Declared after the instance, so the watchers are gone before the instance they watch.
    std::vector<EventWatcher> watchers_;
};

/// User interface addons, described in a directory of their own and made from a static table,
/// with the manager that chooses among them and an instance behind both.
class UserInterfaces {
public:
    // Writes a description and adds a factory for each spec, and only then sets the instance and
    // loads, since loading reads both the directory and the table. The manager has chosen nothing
    // when this returns; a test calls load on it.
    explicit UserInterfaces(const std::vector<UISpec> &specs,
                            InputMethodMode mode = InputMethodMode::PhysicalKeyboard) {
        // A module that is not a user interface is never a candidate.
        dir_.write("addon/module.conf",
                   "[Addon]\nType=StaticLibrary\nLibrary=libmodule\nCategory=Module\n");
        // This factory would make a working user interface, so only the category in its
        // description keeps it from being chosen.
        factories_.push_back(std::make_unique<TestFactory>(trace, UISpec{"module"}));
        table_["module"] = factories_.back().get();
        for (const auto &spec : specs) {
            dir_.write("addon/" + spec.name + ".conf",
                       "[Addon]\nType=StaticLibrary\nLibrary=lib" + spec.name +
                           "\nCategory=UI\nUIPriority=" + std::to_string(spec.priority) +
                           "\nUIType=" + typeName(spec.type) + "\n" + spec.extraKeys);
            factories_.push_back(std::make_unique<TestFactory>(trace, spec));
            // The table holds bare pointers; the factories belong to factories_.
            table_[spec.name] = factories_.back().get();
        }
        instance.setMode(mode);
        addons.setInstance(instance.instance());
        addons.registerDefaultLoader(&table_);
        addons.load({}, {});
        // A test's trace starts with what the manager does, not with what loading did.
        trace.clear();
    }

    // Gives null for an unknown name and for an object of another type. A keyboard must be asked
    // for as TestKeyboardUI, as it is no TestUI.
    template <typename UI = TestUI>
    UI *ui(const std::string &name) {
        return dynamic_cast<UI *>(addons.lookupAddon(name));
    }

    // The first member, so it is destroyed last and can still take the "destroy" lines of the
    // addons.
    Trace trace;
    RecordingInstance instance;

private:
    // Must stay above addons, whose initialiser uses its path.
    test::TempDir dir_;
    std::vector<std::unique_ptr<TestFactory>> factories_;
    StaticAddonTable table_;

public:
    // Destroyed before the table and the instance it uses.
    AddonManager addons{dir_ / "addon"};
    // Keeps a pointer to addons, so it is declared after it and destroyed before it.
    UserInterfaceManager manager{&addons};
};

struct ChoiceCase {
    const char *name;
    std::vector<UISpec> addons;
    // Passed to load; empty when nothing is asked for.
    std::string requested;
    InputMethodMode mode;
    // The name of the current user interface, empty when none could be chosen.
    std::string chosen;
    /// The availability checks, in the order of trial.
    Trace tried;
};

const InputMethodMode physical = InputMethodMode::PhysicalKeyboard;
const InputMethodMode onScreen = InputMethodMode::OnScreenKeyboard;
const UIType keyboardType = UIType::OnScreenKeyboard;

// Candidates are tried by descending priority, then by descending name, until one is available: of
// a and b at 10 and c at 5, b comes first and the rest are not asked. Those of the wrong type for
// the mode, or that do not implement their interface, are passed over without being asked. A
// request for a usable user interface is tried alone, with no fallback if it is unavailable. A
// request that is unknown, does not load or is no user interface is ignored, and the usual order
// applies.
TEST(UserInterfaceManager, ChoosesByRequestPriorityTypeAndAvailability) {
    const std::vector<UISpec> abc = {{"a", 10}, {"b", 10}, {"c", 5}};
    const ChoiceCase cases[] = {
        {"equal priorities by descending name", abc, "", physical, "b", {"available b"}},
        {"an unavailable one is passed over",
         {{"a", 10}, {"b", 10, {}, Kind::UI, false}, {"c", 5}},
         "",
         physical,
         "a",
         {"available b", "available a"}},
        {"none available",
         {{"a", 1, {}, Kind::UI, false}, {"b", 2, {}, Kind::UI, false}},
         "",
         physical,
         "",
         {"available b", "available a"}},
        {"the command line's choice alone", abc, "c", physical, "c", {"available c"}},
        {"the command line's choice unavailable",
         {{"a", 10}, {"c", 5, {}, Kind::UI, false}},
         "c",
         physical,
         "",
         {"available c"}},
        {"a choice that is no user interface", abc, "module", physical, "b", {"available b"}},
        {"an unknown choice", abc, "nosuch", physical, "b", {"available b"}},
        {"a choice that does not load",
         {{"a", 1}, {"dead", 9, {}, Kind::NoInstance}},
         "dead",
         physical,
         "a",
         {"available a"}},
        {"negative priorities last",
         {{"a", -1}, {"b", -5}, {"z", 0}},
         "",
         physical,
         "z",
         {"available z"}},
        {"on-screen keyboards are passed over for the physical keyboard",
         {{"osk", 99, keyboardType, Kind::Keyboard}, {"a", 1}},
         "",
         physical,
         "a",
         {"available a"}},
        {"only on-screen keyboards in their mode",
         {{"osk", 1, keyboardType, Kind::Keyboard}, {"a", 99}},
         "",
         onScreen,
         "osk",
         {"available osk"}},
        {"no physical one in on-screen mode, even alone", {{"a", 1}}, "a", onScreen, "", {}},
        {"an addon of the category that is no user interface",
         {{"notui", 9, {}, Kind::NotUI}, {"a", 1}},
         "",
         physical,
         "a",
         {"available a"}},
        {"an on-screen keyboard that does not implement one",
         {{"fake", 9, keyboardType, Kind::UI}, {"osk", 1, keyboardType, Kind::Keyboard}},
         "",
         onScreen,
         "osk",
         {"available osk"}},
        {"an on-demand one loads when tried",
         {{"lazy", 5, {}, Kind::UI, true, "OnDemand=True\n"}},
         "",
         physical,
         "lazy",
         {"available lazy"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no earlier choice affects the next one.
        UserInterfaces uis(c.addons, c.mode);
        uis.manager.load(c.requested);
        EXPECT_EQ(uis.manager.currentUI(), c.chosen);
        Trace tried;
        for (const auto &line : uis.trace) {
            // Drops the resume line that follows a successful choice, leaving just the
            // availability checks.
            if (line.starts_with("available")) {
                tried.push_back(line);
            }
        }
        EXPECT_EQ(tried, c.tried);
    }
}

// The choice is made twice and meets the same unsuitable addon both times; comparing the whole log
// shows that the second round adds no warning.
TEST(UserInterfaceManager, WarnsOnceAboutAnAddonOfTheWrongType) {
    UserInterfaces uis({{"notui", 9, {}, Kind::NotUI}});
    test::LogCapture log("default=3");
    uis.manager.load();
    uis.manager.updateAvailability();
    EXPECT_EQ(log.messages(),
              "Addon notui does not implement the user interface of its description");
}

// Each round asks from the top again, so b is asked first even while a is in use. The three rounds
// go from none to b, from b to a, and from a to none. The last one suspends without resuming
// anything and still posts UIChanged.
TEST(UserInterfaceManager, SuspendsTheOldChoiceBeforeResumingTheNew) {
    UserInterfaces uis({{"a", 1}, {"b", 2}});
    test::LogCapture log("default=5");
    uis.manager.load();
    uis.ui("b")->isAvailable = false;
    uis.manager.updateAvailability();
    uis.ui("a")->isAvailable = false;
    uis.manager.updateAvailability();
    EXPECT_THAT(uis.trace,
                ElementsAre("available b", "resume b", "available b", "available a", "suspend b",
                            "resume a", "available b", "available a", "suspend a"));
    EXPECT_THAT(uis.instance.events,
                ElementsAre(EventType::UIChanged, EventType::UIChanged, EventType::UIChanged));
    EXPECT_THAT(log.messages(), testing::HasSubstr("Switching UI addon to b\n"));
    EXPECT_THAT(log.messages(), testing::HasSubstr("Switching UI addon to a\n"));
    // The last switch is to no user interface, so the name is empty and nothing follows the last
    // space.
    EXPECT_THAT(log.messages(), testing::EndsWith("Switching UI addon to "));
}

TEST(UserInterfaceManager, ChoosingTheSameAgainChangesNothingButTheKeyboardVisibility) {
    UserInterfaces uis({{"osk", 1, keyboardType, Kind::Keyboard}}, onScreen);
    uis.manager.load();
    uis.trace.clear();
    uis.instance.events.clear();
    // Set behind the manager's back: the second choice has to notice the change although it
    // settles on the same addon.
    uis.ui<TestKeyboardUI>("osk")->visible = true;
    test::LogCapture log("default=5");
    uis.manager.updateAvailability();
    // The addon is asked again but neither suspended nor resumed.
    EXPECT_THAT(uis.trace, ElementsAre("available osk"));
    EXPECT_EQ(log.messages(), "");
    EXPECT_THAT(uis.instance.events, ElementsAre(EventType::VirtualKeyboardVisibilityChanged));
    EXPECT_TRUE(uis.manager.isVirtualKeyboardVisible());
}

TEST(UserInterfaceManager, TracksTheVirtualKeyboardOfAnOnScreenKeyboardOnly) {
    UserInterfaces uis({{"osk", 1, keyboardType, Kind::Keyboard}, {"a", 1}}, onScreen);
    uis.manager.load();
    auto *osk = uis.ui<TestKeyboardUI>("osk");
    uis.trace.clear();
    uis.instance.events.clear();

    uis.manager.showVirtualKeyboard();
    uis.manager.hideVirtualKeyboard();
    osk->visible = true;
    // Two calls for one change: the second finds the same value as before and must post no event,
    // as the list at the end of the test shows.
    uis.manager.updateVirtualKeyboardVisibility();
    uis.manager.updateVirtualKeyboardVisibility();
    EXPECT_THAT(uis.trace, ElementsAre("show osk", "hide osk"));
    EXPECT_TRUE(uis.manager.isVirtualKeyboardVisible());

    // Back to the physical keyboard: the keyboard goes, and with it its visibility.
    uis.instance.setMode(physical);
    // Switches from osk to a. The keyboard counted as visible until then, so the UIChanged event
    // is followed by a second visibility event.
    uis.manager.updateAvailability();
    uis.trace.clear();
    // The current user interface has no virtual keyboard now, so the call reaches nobody, osk
    // included.
    uis.manager.showVirtualKeyboard();
    EXPECT_THAT(uis.trace, IsEmpty());
    EXPECT_FALSE(uis.manager.isVirtualKeyboardVisible());
    EXPECT_THAT(uis.instance.events,
                ElementsAre(EventType::VirtualKeyboardVisibilityChanged, EventType::UIChanged,
                            EventType::VirtualKeyboardVisibilityChanged));
}

// The instance was set to on-screen mode, where osk would win, and is then taken away. The manager
// falls back to the physical mode, chooses a in spite of its lower priority, and has nobody to
// post an event to.
TEST(UserInterfaceManager, WithoutAnInstanceTheModeIsThePhysicalKeyboard) {
    UserInterfaces uis({{"osk", 9, keyboardType, Kind::Keyboard}, {"a", 1}}, onScreen);
    uis.addons.setInstance(nullptr);
    uis.manager.load();
    EXPECT_EQ(uis.manager.currentUI(), "a");
    EXPECT_THAT(uis.instance.events, IsEmpty());
}

/// Contexts named by their programs, with a user interface chosen among the addons.
class UserInterfaceManagerFlush : public testing::Test {
public:
    // The default arguments matter: TEST_F builds its fixture without arguments. The first choice
    // is made before onEvent is set, so its UIChanged is in the events list but leaves nothing in
    // the trace.
    explicit UserInterfaceManagerFlush(std::vector<UISpec> specs = {{"ui", 1}},
                                       InputMethodMode mode = physical)
        : uis(std::move(specs), mode) {
        uis.manager.load();
        uis.trace.clear();
        // Flush events are noted in the same trace as deliveries.
        uis.instance.onEvent = [this](Event &event) {
            if (event.type() == EventType::InputContextFlushUI) {
                // The cast rests on the type check just above, as the other watched events are of
                // other classes.
                auto &flush = static_cast<InputContextFlushUIEvent &>(event);
                uis.trace.push_back("event " + componentName(flush.component()) + " " +
                                    flush.inputContext()->program());
                // Called in place and not from a copy, so a test must not replace onFlushEvent
                // from within it.
                if (onFlushEvent) {
                    onFlushEvent(flush);
                }
            }
        };
    }

    // Creates the context or replaces the one of the same name, so a reference returned earlier
    // for that name is no longer valid. The same holds once the entry is erased from contexts.
    test::TestFrontend &context(const std::string &program) {
        auto &ic = contexts[program];
        ic = std::make_unique<test::TestFrontend>(icManager, program, hooks);
        // Calls the manager makes on the client land in the shared trace with the program after
        // them, as in "client ui A", and so can be ordered against events and updates.
        ic->onHook = [this, program](const std::string &line) {
            uis.trace.push_back(line + " " + program);
        };
        return *ic;
    }

    UserInterfaces uis;
    InputContextManager icManager;
    std::shared_ptr<test::HookTrace> hooks = std::make_shared<test::HookTrace>();
    // Declared after the manager, the context manager and the hooks, so the contexts are destroyed
    // before all three.
    std::map<std::string, std::unique_ptr<test::TestFrontend>> contexts;
    std::function<void(InputContextFlushUIEvent &)> onFlushEvent;
};

// Contexts are served in the order in which each was first marked, and all components of one
// before the next context. A was marked before B, so its status comes first although B's was
// marked earlier. Marking A's panel twice gives one delivery. The unknown component 7 gets its
// event but is not passed to the user interface.
TEST_F(UserInterfaceManagerFlush, DeliversContextsInTheOrderFirstMarkedEachComponentOnce) {
    auto &a = context("A");
    auto &b = context("B");
    uis.manager.update(UserInterfaceComponent::InputPanel, &a);
    uis.manager.update(UserInterfaceComponent::StatusArea, &b);
    uis.manager.update(UserInterfaceComponent::StatusArea, &a);
    uis.manager.update(UserInterfaceComponent::InputPanel, &a);
    uis.manager.update(static_cast<UserInterfaceComponent>(7), &b);
    // Marking only collects; nothing is delivered before the flush.
    EXPECT_THAT(uis.trace, IsEmpty());
    uis.manager.flush();
    EXPECT_THAT(uis.trace, ElementsAre("event panel A", "update panel A ui", "event status A",
                                       "update status A ui", "event status B", "update status B ui",
                                       "event component 7 B"));
    uis.trace.clear();
    // The first flush used up the marks, so a second has nothing to do.
    uis.manager.flush();
    EXPECT_THAT(uis.trace, IsEmpty());
}

TEST_F(UserInterfaceManagerFlush, ExpiredContextsGetNothing) {
    auto &a = context("A");
    auto &b = context("B");
    uis.manager.update(UserInterfaceComponent::InputPanel, &a);
    uis.manager.update(UserInterfaceComponent::InputPanel, &b);
    // Drops what was marked for A and leaves B's mark and place alone.
    uis.manager.expire(&a);
    uis.manager.flush();
    EXPECT_THAT(uis.trace, ElementsAre("event panel B", "update panel B ui"));
}

TEST_F(UserInterfaceManagerFlush, InputPanelGoesToTheFirstRouteThatApplies) {
    struct Route {
        const char *name;
        bool keyboardCallback;
        bool panelCallback;
        bool clientSide;
        const char *delivery;
    };
    // Each row switches off the winner of the row before and leaves the later routes on, so the
    // order among them is tested and not just each route by itself.
    const Route routes[] = {
        {"the keyboard callback wins over everything", true, true, true, "keyboard callback A"},
        {"then the panel callback", false, true, true, "panel callback A"},
        {"then a client that draws the panel", false, false, true, "client ui A"},
        {"then the user interface", false, false, false, "update panel A ui"},
    };
    auto &a = context("A");
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        auto &panel = a.inputPanel();
        // Removes the callbacks set for the previous row, which would otherwise still win in the
        // rows that expect the client or the user interface.
        panel.reset();
        if (route.keyboardCallback) {
            panel.setCustomVirtualKeyboardCallback([this](InputContext *ic) {
                uis.trace.push_back("keyboard callback " + ic->program());
            });
        }
        if (route.panelCallback) {
            panel.setCustomInputPanelCallback([this](InputContext *ic) {
                uis.trace.push_back("panel callback " + ic->program());
            });
        }
        a.setCapabilityFlags(route.clientSide
                                 ? CapabilityFlags(CapabilityFlag::ClientSideInputPanel)
                                 : CapabilityFlags());
        // Also drops lines the setup above may have caused, so only the flush is compared.
        uis.trace.clear();
        uis.manager.update(UserInterfaceComponent::InputPanel, &a);
        uis.manager.flush();
        EXPECT_THAT(uis.trace, ElementsAre("event panel A", route.delivery));
    }
}

TEST_F(UserInterfaceManagerFlush, ACallbackMayReplaceItselfWhileItRuns) {
    auto &a = context("A");
    a.inputPanel().setCustomInputPanelCallback([this](InputContext *ic) {
        // Empties the slot the running callback came from. The next line still uses the captured
        // this, which works only if the manager calls a copy and not the stored function.
        ic->inputPanel().setCustomInputPanelCallback({});
        uis.trace.push_back("replaced " + ic->program());
    });
    uis.manager.update(UserInterfaceComponent::InputPanel, &a);
    uis.manager.flush();
    EXPECT_THAT(uis.trace, ElementsAre("event panel A", "replaced A"));
}

// A class of its own because a test cannot hand arguments to its fixture: the same setup with one
// on-screen keyboard, in the mode that chooses it.
class UserInterfaceManagerFlushWithKeyboard : public UserInterfaceManagerFlush {
protected:
    UserInterfaceManagerFlushWithKeyboard()
        : UserInterfaceManagerFlush({{"osk", 1, keyboardType, Kind::Keyboard}}, onScreen) {}
};

// The panel callback and the client flag are both set and would win over an ordinary user
// interface, as the routes test shows. With an on-screen keyboard chosen neither is used.
TEST_F(UserInterfaceManagerFlushWithKeyboard,
       AnOnScreenKeyboardDrawsThePanelBeforeCallbacksAndClients) {
    auto &a = context("A");
    a.inputPanel().setCustomInputPanelCallback(
        [this](InputContext *) { uis.trace.push_back("panel callback"); });
    a.setCapabilityFlags(CapabilityFlag::ClientSideInputPanel);
    uis.manager.update(UserInterfaceComponent::InputPanel, &a);
    uis.manager.flush();
    EXPECT_THAT(uis.trace, ElementsAre("event panel A", "update panel A osk"));
}

TEST_F(UserInterfaceManagerFlush, WithoutAUserInterfaceOnlyCallbacksAndClientsDraw) {
    // The only addon becomes unavailable, so choosing again leaves the manager without a user
    // interface.
    uis.ui("ui")->isAvailable = false;
    uis.manager.updateAvailability();
    auto &a = context("A");
    auto &b = context("B");
    a.setCapabilityFlags(CapabilityFlag::ClientSideInputPanel);
    // The status is marked before the panel here, so the events come in that order too. They are
    // posted even when nobody draws: B gets both events and no delivery.
    for (auto *ic : {&a, &b}) {
        uis.manager.update(UserInterfaceComponent::StatusArea, ic);
        uis.manager.update(UserInterfaceComponent::InputPanel, ic);
    }
    uis.trace.clear();
    uis.manager.flush();
    EXPECT_THAT(uis.trace, ElementsAre("event status A", "event panel A", "client ui A",
                                       "event status B", "event panel B"));
}

// Each case marks A (panel, status) and B (panel), then does something during the flush.
TEST_F(UserInterfaceManagerFlush, WorkDuringTheFlushIsSafe) {
    struct Case {
        const char *name;
        /// Run once, at the first delivery to the user interface or at the first flush event.
        std::function<void(UserInterfaceManagerFlush &)> during;
        // True runs the step in the flush event, before that component is delivered; false runs it
        // in the user interface's update, when the delivery is under way. So expiring A at the
        // event cancels A's first delivery, while a step at the update can only affect what comes
        // after it.
        bool atEvent;
        Trace firstFlush;
        Trace secondFlush;
    };
    // The cases fix three rules. Marks made during a flush go to a new batch, even for a context
    // still waiting in the current one. Expiring or destroying a context removes it from the batch
    // being worked on as well. A nested flush delivers the new batch at once, and the outer one
    // then goes on where it was.
    const Case cases[] = {
        {"a watcher marks more work: it waits for the next flush",
         [](UserInterfaceManagerFlush &f) {
             // B is marked first, so it leads the second flush, although its panel is still to
             // come in the first.
             f.uis.manager.update(UserInterfaceComponent::StatusArea, f.contexts["B"].get());
             // A's panel is just being handled, yet the new mark is not swallowed: the panel is
             // delivered once more in the second flush.
             f.uis.manager.update(UserInterfaceComponent::InputPanel, f.contexts["A"].get());
         },
         true,
         {"event panel A", "update panel A ui", "event status A", "update status A ui",
          "event panel B", "update panel B ui"},
         {"event status B", "update status B ui", "event panel A", "update panel A ui"}},
        {"a watcher expires the context it is told about",
         [](UserInterfaceManagerFlush &f) { f.uis.manager.expire(f.contexts["A"].get()); },
         true,
         {"event panel A", "event panel B", "update panel B ui"},
         {}},
        {"the user interface expires a later context",
         [](UserInterfaceManagerFlush &f) { f.uis.manager.expire(f.contexts["B"].get()); },
         false,
         {"event panel A", "update panel A ui", "event status A", "update status A ui"},
         {}},
        {"a watcher destroys the context",
         [](UserInterfaceManagerFlush &f) { f.contexts.erase("A"); },
         true,
         {"event panel A", "event panel B", "update panel B ui"},
         {}},
        {"the user interface destroys a later context",
         [](UserInterfaceManagerFlush &f) { f.contexts.erase("B"); },
         false,
         {"event panel A", "update panel A ui", "event status A", "update status A ui"},
         {}},
        {"the user interface flushes again",
         [](UserInterfaceManagerFlush &f) {
             // The new mark for B is delivered inside A's panel update. That is why "status B"
             // comes before A's own status, and B's panel from the outer batch comes last.
             f.uis.manager.update(UserInterfaceComponent::StatusArea, f.contexts["B"].get());
             f.uis.manager.flush();
         },
         false,
         {"event panel A", "update panel A ui", "event status B", "update status B ui",
          "event status A", "update status A ui", "event panel B", "update panel B ui"},
         {}},
        {"a nested flush reaches the outer batch with expire",
         [](UserInterfaceManagerFlush &f) {
             // A's status is now in both batches, so it is delivered twice: once by the nested
             // flush and once by the outer one.
             f.uis.manager.update(UserInterfaceComponent::StatusArea, f.contexts["A"].get());
             f.uis.manager.flush();
             // Called after the nested flush has ended, when the outer batch must still be within
             // reach: B's panel is no longer delivered.
             f.uis.manager.expire(f.contexts["B"].get());
         },
         false,
         {"event panel A", "update panel A ui", "event status A", "update status A ui",
          "event status A", "update status A ui"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the contexts of the last case go before new ones with
        // the same names are made.
        contexts.clear();
        // The step of a case may destroy either context, so a and b are used only up to the first
        // flush.
        auto &a = context("A");
        auto &b = context("B");
        uis.manager.update(UserInterfaceComponent::InputPanel, &a);
        uis.manager.update(UserInterfaceComponent::StatusArea, &a);
        uis.manager.update(UserInterfaceComponent::InputPanel, &b);
        bool done = false;
        auto once = [&] {
            // The flag is set before the step runs. A step that flushes comes back through the
            // same hooks and would otherwise start itself again without end.
            if (!std::exchange(done, true)) {
                c.during(*this);
            }
        };
        onFlushEvent = [&](InputContextFlushUIEvent &) {
            if (c.atEvent) {
                once();
            }
        };
        uis.ui("ui")->onUpdate = [&](UserInterfaceComponent, InputContext *) {
            if (!c.atEvent) {
                once();
            }
        };
        uis.trace.clear();
        uis.manager.flush();
        EXPECT_EQ(uis.trace, c.firstFlush);
        // Both hooks refer to locals of this round of the loop, so they must be gone before it
        // ends. The second flush then shows only what the first one left behind.
        onFlushEvent = nullptr;
        uis.ui("ui")->onUpdate = nullptr;
        uis.trace.clear();
        uis.manager.flush();
        EXPECT_EQ(uis.trace, c.secondFlush);
    }
}

TEST_F(UserInterfaceManagerFlush, AUserInterfaceUnloadedWhileChosenIsNeverCalled) {
    auto &a = context("A");
    uis.manager.update(UserInterfaceComponent::StatusArea, &a);
    uis.manager.update(UserInterfaceComponent::InputPanel, &a);
    // Destroys the addons while one of them is chosen and has work marked for it. The lines they
    // leave on the way out are cleared next.
    uis.addons.unload();
    uis.trace.clear();
    EXPECT_EQ(uis.manager.currentUI(), "");
    uis.manager.flush();
    uis.manager.showVirtualKeyboard();
    uis.manager.updateVirtualKeyboardVisibility();
    // The flush events are still posted, but the updates and the keyboard calls find no user
    // interface and leave no line.
    EXPECT_THAT(uis.trace, ElementsAre("event status A", "event panel A"));
    // Choosing again neither suspends the dead one nor finds a new one.
    uis.instance.events.clear();
    // Going from the lost user interface to none counts as a change, so one UIChanged is posted.
    // The trace was not cleared, and the same two lines show that no addon was called.
    uis.manager.updateAvailability();
    EXPECT_THAT(uis.trace, ElementsAre("event status A", "event panel A"));
    EXPECT_THAT(uis.instance.events, ElementsAre(EventType::UIChanged));
}

// Three actions get the ids 1 to 3 and the names "$1" to "$3". Taking the second away frees 2, and
// the next action gets 2 and not 4. An unregistered action loses its name and has id 0, so it can
// no longer be found by either.
TEST(UserInterfaceManagerActions, HandsOutTheSmallestFreeId) {
    // The directory need not exist, as no addon is loaded; the manager just needs an addon manager
    // to point to.
    AddonManager addons("/nonexistent");
    UserInterfaceManager manager(&addons);
    SimpleAction first, second, third, fourth;
    for (auto *action : {&first, &second, &third}) {
        EXPECT_TRUE(manager.registerAction(action));
    }
    EXPECT_EQ(first.name(), "$1");
    EXPECT_EQ(third.id(), 3);
    manager.unregisterAction(&second);
    EXPECT_EQ(second.name(), "");
    EXPECT_EQ(second.id(), 0);
    EXPECT_EQ(manager.lookupAction("$2"), nullptr);
    EXPECT_EQ(manager.lookupActionById(2), nullptr);
    EXPECT_TRUE(manager.registerAction(&fourth));
    EXPECT_EQ(fourth.name(), "$2");
    EXPECT_EQ(manager.lookupAction("$2"), &fourth);
    EXPECT_EQ(manager.lookupActionById(2), &fourth);
}

TEST(UserInterfaceManagerActions, RefusesReservedTakenAndSecondRegistrations) {
    AddonManager addons("/nonexistent");
    UserInterfaceManager manager(&addons);
    SimpleAction named, other, reserved, byId;
    test::LogCapture log("default=2");
    EXPECT_TRUE(manager.registerAction("copy", &named));
    // An action can be registered once at a time: a second name and the call without a name are
    // both refused, and its first name stays.
    EXPECT_FALSE(manager.registerAction("paste", &named));
    EXPECT_FALSE(manager.registerAction(&named));
    EXPECT_FALSE(manager.registerAction("copy", &other));
    EXPECT_FALSE(manager.registerAction("", &other));
    EXPECT_FALSE(manager.registerAction("$9", &reserved));
    // The whole log is compared, so only the name with the dollar sign is reported; the other
    // refusals are silent.
    EXPECT_EQ(log.messages(), "Action name starts with $ is reserved.");
    EXPECT_EQ(named.name(), "copy");
    EXPECT_EQ(manager.lookupAction("paste"), nullptr);
    EXPECT_EQ(other.name(), "");
    // Refusals handed out no id.
    EXPECT_TRUE(manager.registerAction(&byId));
    // The only action registered so far has id 1, so 2 is the next free one.
    EXPECT_EQ(byId.id(), 2);
    // Unregistering an action under a name that is another's leaves that one alone.
    other.setName("copy");
    // Now other bears a name under which named is registered. The manager must compare the action
    // itself and not just look up the name, or it would remove the wrong one.
    manager.unregisterAction(&other);
    EXPECT_EQ(manager.lookupAction("copy"), &named);
    // Registering through the action gives the same refusal, as named is still registered as
    // "copy".
    EXPECT_FALSE(named.registerAction("x", &manager));
}

TEST(UserInterfaceManagerActions, ADestroyedActionLeavesAndFreesItsId) {
    AddonManager addons("/nonexistent");
    UserInterfaceManager manager(&addons);
    auto action = std::make_unique<SimpleAction>();
    ASSERT_TRUE(action->registerAction("gone", &manager));
    // Read now, since the action is gone when the id is looked up again.
    const int id = action->id();
    // The action has to take itself out of the manager as it is destroyed, or both lookups below
    // would find a dangling pointer.
    action.reset();
    EXPECT_EQ(manager.lookupAction("gone"), nullptr);
    EXPECT_EQ(manager.lookupActionById(id), nullptr);
    SimpleAction next;
    EXPECT_TRUE(manager.registerAction(&next));
    EXPECT_EQ(next.id(), id);
}

TEST(UserInterfaceManagerActions, ActionsOutliveTheManagerWithTheirNames) {
    // Declared outside the block, so it is destroyed after the manager and must not call back into
    // it then.
    SimpleAction action;
    {
        AddonManager addons("/nonexistent");
        UserInterfaceManager manager(&addons);
        manager.registerAction("kept", &action);
    }
    // Unlike unregistering, the end of the manager leaves the name and the id in place.
    EXPECT_EQ(action.name(), "kept");
    EXPECT_EQ(action.id(), 1);
}

} // namespace
} // namespace kemro
