// Contexts deleted while their own events run: by watchers of a key's phases, by the client's
// hooks that the engine or the core reaches, inside the walks over contexts (a group change, a
// reload, the sharing of the input state), and by watchers of the contexts that share the state
// of one that switches. Each case deletes a context where the core read it afterwards; the
// dispatch and the switch must stop there and the walks must go on with the others.

#include <kemro/core/event.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodgroup.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/instance.h>
#include <kemro/testing/groupprofile.h>
#include <kemro/testing/hostinstance.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class ContextDeletion;

struct DeletionCase {
    const char *name;
    /// The configuration and the group profile at start; empty for the defaults.
    std::string config;
    std::string profile;
    /// Chooses the victim and what deletes it, and prepares whatever else the case needs.
    void (*arrange)(ContextDeletion &test);
    /// What makes the core run into the deletion.
    void (*act)(ContextDeletion &test);
    /// What the survivors show afterwards; null when there is nothing to see but the victim gone.
    void (*check)(ContextDeletion &test);
};

class ContextDeletion : public testing::TestWithParam<DeletionCase>, public test::HostInstance {
public:
    ContextDeletion() {
        if (!GetParam().config.empty()) {
            home_.write("config", GetParam().config);
        }
        if (!GetParam().profile.empty()) {
            home_.write("profile", GetParam().profile);
        }
    }

    Instance &instance() { return *instance_; }
    /// The context that the host focused at start, in its focus group, of the program "editor".
    test::TestFrontend *first() { return ic_; }
    /// A context of `program` that has focus outside any group, beside the first one.
    test::TestFrontend *focusedOutsideTheGroup(const std::string &program) {
        auto *ic = new test::TestFrontend(instance_->inputContextManager(), program, trace_);
        ic->setCapabilityFlags(CapabilityFlag::Preedit);
        ic->focusIn();
        return ic;
    }
    test::TestFrontend *inTheGroup(const std::string &program) { return newContext(program); }

    void setVictim(InputContext *ic) {
        victim_ = ic;
        victimAlive_ = ic->watch();
    }
    /// `also` goes with the victim, as when a client closes all its fields at once.
    void deleteOn(EventType type, EventWatcherPhase phase, bool filter = false,
                  InputContext *also = nullptr) {
        watchers_.push_back(instance_->watchEvent(type, phase, [=, this](Event &event) {
            auto *ic = static_cast<InputContextEvent &>(event).inputContext();
            if (!victimAlive_.isValid() || ic != victim_) {
                return;
            }
            // Once: leaving its focus group on the way out, the context may come here again.
            victim_ = nullptr;
            delete also;
            delete ic;
            if (filter) {
                static_cast<KeyEvent &>(event).filterAndAccept();
            }
        }));
    }
    /// A watcher takes the focus from `other` first, which runs the same watchers for it, then
    /// deletes the victim.
    void unfocusThenDeleteOn(EventType type, InputContext *other) {
        watchers_.push_back(instance_->watchEvent(
            type, EventWatcherPhase::PostInputMethod, [=, this](Event &event) {
                if (victimAlive_.isValid() &&
                    static_cast<InputContextEvent &>(event).inputContext() == victim_) {
                    other->focusOut();
                    delete victim_;
                }
            }));
    }
    /// A watcher of the switches of `sharer`, which shares the victim's input state, deletes the
    /// victim, as a client may close one field when another changes.
    void deleteOnSwitchOf(InputContext *victim, InputContext *sharer) {
        setVictim(victim);
        survivor = sharer;
        watchers_.push_back(instance_->watchEvent(
            EventType::InputContextSwitchInputMethod, EventWatcherPhase::PostInputMethod,
            [=, this](Event &event) {
                if (victimAlive_.isValid() &&
                    static_cast<InputContextEvent &>(event).inputContext() == sharer) {
                    delete victim_;
                }
            }));
    }
    /// The victim's client deletes it when its hook receives `line`.
    void deleteOnHook(test::TestFrontend *victim, const std::string &line) {
        setVictim(victim);
        victim->onHook = [victim, line](const std::string &received) {
            if (received == line) {
                // Once: leaving its group on the way out, the context receives its preedit again.
                victim->onHook = nullptr;
                delete victim;
            }
        };
    }
    /// Notes the program of each context in `type` events after the deleter has seen them.
    void note(EventType type) {
        watchers_.push_back(
            instance_->watchEvent(type, EventWatcherPhase::PostInputMethod, [this](Event &event) {
                noted.push_back(static_cast<InputContextEvent &>(event).inputContext()->program());
            }));
    }
    /// Notes "result" for each key that reached the engine's filter.
    void noteKeyResults() {
        results_ = instance_->connect<Instance::KeyEventResult>(
            [this](const KeyEvent &) { noted.push_back("result"); });
    }
    void press(const char *key, bool isRelease = false) {
        KeyEvent event(ic_, Key(key), isRelease);
        ic_->keyEvent(event);
    }
    void release(const char *key) { press(key, true); }
    /// Makes the context type with the second input method while nothing shares state.
    void activate(InputContext *ic) { instance_->activate(ic); }
    void reloadWith(const std::string &config) {
        home_.write("config", config);
        instance_->reloadConfig();
    }
    const test::HookTrace &hooks() const { return *trace_; }
    FocusGroup &group() { return *group_; }

    InputContext *victim() const { return victimAlive_.get(); }
    bool victimAlive() const { return victimAlive_.isValid(); }

    std::vector<std::string> noted;
    InputContext *survivor = nullptr;

private:
    InputContext *victim_ = nullptr;
    TrackableObjectReference<InputContext> victimAlive_;
    std::vector<EventWatcher> watchers_;
    ScopedConnection results_;
};

const std::string twoGroups = test::groupProfile({"A", "B"}, {"keyboard-us", "test-im"});
const std::string sharedWithAll = "[Behavior]\nShareInputState=All\n";

const DeletionCase deletionCases[] = {
    {"AKeyWatcherAfterTheEngine", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::Key, EventWatcherPhase::PostInputMethod);
         t.noteKeyResults();
     },
     [](ContextDeletion &t) { t.press("F1"); },
     [](ContextDeletion &t) { EXPECT_THAT(t.noted, IsEmpty()); }},
    {"AKeyWatcherBeforeTheEngine", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::Key, EventWatcherPhase::PreInputMethod);
         t.noteKeyResults();
     },
     [](ContextDeletion &t) { t.press("F1"); },
     [](ContextDeletion &t) { EXPECT_THAT(t.noted, IsEmpty()); }},
    {"AKeyWatcherBeforeTheEngineThatFiltersTheKey", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::Key, EventWatcherPhase::PreInputMethod, true);
     },
     [](ContextDeletion &t) { t.press("F1"); }, nullptr},
    {"ACapabilityWatcherOnTheTogglePreeditKey", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::CapabilityChanged, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.press("Control+Alt+P"); }, nullptr},
    {"TheClientOnTheCommitOfAKey", "", "",
     [](ContextDeletion &t) {
         t.instance().setCurrentInputMethod(t.first(), "test-im", true);
         t.press("a");
         t.deleteOnHook(t.first(), "commit a");
         t.noteKeyResults();
     },
     [](ContextDeletion &t) { t.press("Return"); },
     [](ContextDeletion &t) {
         EXPECT_THAT(t.hooks(), Contains("commit a"));
         EXPECT_THAT(t.noted, IsEmpty());
     }},
    {"TheClientOnThePreeditOfAKey", "", "",
     [](ContextDeletion &t) {
         t.instance().setCurrentInputMethod(t.first(), "test-im", true);
         t.deleteOnHook(t.first(), "preedit");
     },
     [](ContextDeletion &t) { t.press("a"); },
     [](ContextDeletion &t) { EXPECT_THAT(t.hooks(), Contains("preedit")); }},
    {"TheOldContextsClientWhenFocusMovesWithinItsGroup", "", "",
     [](ContextDeletion &t) {
         t.instance().setCurrentInputMethod(t.first(), "test-im", true);
         t.press("a");
         t.survivor = t.inTheGroup("viewer");
         t.deleteOnHook(t.first(), "commit a");
     },
     [](ContextDeletion &t) { t.survivor->focusIn(); },
     [](ContextDeletion &t) {
         EXPECT_THAT(t.hooks(), Contains("commit a"));
         EXPECT_EQ(t.group().focusedInputContext(), t.survivor);
         EXPECT_TRUE(t.survivor->hasFocus());
     }},
    {"AnActivationWatcherOnFocusIn", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.inTheGroup("viewer"));
         t.deleteOn(EventType::InputMethodActivated, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.victim()->focusIn(); },
     [](ContextDeletion &t) { EXPECT_EQ(t.group().focusedInputContext(), nullptr); }},
    {"ADeactivationWatcherOnFocusOut", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::InputMethodDeactivated, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.first()->focusOut(); }, nullptr},
    {"AFocusOutWatcherWhenTheContextLeavesItsGroup", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::FocusOut, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.first()->setFocusGroup(nullptr); },
     [](ContextDeletion &t) { EXPECT_EQ(t.group().size(), 0u); }},
    // The other context's focus-out makes it the last unfocused one while the victim's runs.
    {"ADeactivationWatcherThatTakesTheFocusFromAnotherFirst", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.survivor = t.focusedOutsideTheGroup("viewer");
         t.unfocusThenDeleteOn(EventType::InputMethodDeactivated, t.survivor);
     },
     [](ContextDeletion &t) { t.first()->focusOut(); },
     [](ContextDeletion &t) { EXPECT_FALSE(t.survivor->hasFocus()); }},
    {"ASwitchWatcher", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::InputContextSwitchInputMethod, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.instance().setCurrentInputMethod(t.first(), "test-im", true); },
     nullptr},
    // The walk over the focused contexts meets the victim first, as the most recently focused.
    {"ADeactivationWatcherDuringAGroupChange", "", twoGroups,
     [](ContextDeletion &t) {
         t.survivor = t.first();
         t.setVictim(t.focusedOutsideTheGroup("viewer"));
         t.deleteOn(EventType::InputMethodDeactivated, EventWatcherPhase::PostInputMethod);
         t.note(EventType::InputMethodDeactivated);
     },
     [](ContextDeletion &t) { t.instance().enumerateGroup(true); },
     [](ContextDeletion &t) { EXPECT_THAT(t.noted, ElementsAre("editor")); }},
    {"ACapabilityWatcherDuringAReloadThatTurnsPreeditOff", "", "",
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.survivor = t.focusedOutsideTheGroup("viewer");
         t.deleteOn(EventType::CapabilityChanged, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.reloadWith("[Behavior]\nPreeditEnabledByDefault=False\n"); },
     [](ContextDeletion &t) { EXPECT_FALSE(t.survivor->isPreeditEnabled()); }},
    // The program's list goes with its last context, while the walk over it is at that one.
    {"ASwitchWatcherWhileSharingWithinAProgramThatGoes", "", "",
     [](ContextDeletion &t) {
         auto *victim = t.focusedOutsideTheGroup("editor");
         t.activate(victim);
         t.reloadWith("[Behavior]\nShareInputState=Program\n");
         t.setVictim(victim);
         t.deleteOn(EventType::InputContextSwitchInputMethod, EventWatcherPhase::PostInputMethod,
                    false, t.first());
     },
     [](ContextDeletion &t) { t.first()->updateProperty("inputState"); }, nullptr},
    {"ADeactivationWatcherWhileSharingWithAllContexts", "", "",
     [](ContextDeletion &t) {
         auto *victim = t.focusedOutsideTheGroup("viewer");
         t.survivor = t.focusedOutsideTheGroup("player");
         t.activate(victim);
         t.activate(t.survivor);
         t.reloadWith("[Behavior]\nShareInputState=All\n");
         t.setVictim(victim);
         t.deleteOn(EventType::InputMethodDeactivated, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) { t.first()->updateProperty("inputState"); },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.survivor), "keyboard-us"); }},
    // The victim's own switch, shared with a focused context, posts that one's switch, whose
    // watcher deletes the victim before the operation that switched it is over.
    {"ASharersSwitchWatcherOnTheTriggerKey", sharedWithAll, "",
     [](ContextDeletion &t) { t.deleteOnSwitchOf(t.first(), t.focusedOutsideTheGroup("viewer")); },
     [](ContextDeletion &t) {
         t.press("Control_L");
         t.press("Control+Shift_L");
         t.release("Control+Shift+Shift_L");
     },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.survivor), "test-im"); }},
    {"ASharersSwitchWatcherOnToggle", sharedWithAll, "",
     [](ContextDeletion &t) { t.deleteOnSwitchOf(t.focusedOutsideTheGroup("viewer"), t.first()); },
     [](ContextDeletion &t) { t.instance().toggle(); },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.first()), "test-im"); }},
    {"ASharersSwitchWatcherOnActivate", sharedWithAll, "",
     [](ContextDeletion &t) { t.deleteOnSwitchOf(t.first(), t.focusedOutsideTheGroup("viewer")); },
     [](ContextDeletion &t) { t.instance().activate(t.first()); },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.survivor), "test-im"); }},
    {"ASharersSwitchWatcherOnEnumerate", sharedWithAll, "",
     [](ContextDeletion &t) { t.deleteOnSwitchOf(t.first(), t.focusedOutsideTheGroup("viewer")); },
     [](ContextDeletion &t) { t.instance().enumerate(t.first(), true); },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.survivor), "test-im"); }},
    // The local choice travels first and switches the sharer back to the layout.
    {"ASharersSwitchWatcherOnSetCurrentInputMethod", "", "",
     [](ContextDeletion &t) {
         t.deleteOnSwitchOf(t.first(), t.focusedOutsideTheGroup("viewer"));
         t.activate(t.survivor);
         t.reloadWith(sharedWithAll);
     },
     [](ContextDeletion &t) { t.instance().setCurrentInputMethod(t.first(), "test-im", true); },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.survivor), "keyboard-us"); }},
    {"ASharersSwitchWatcherOnAFocusInThatResetsTheState",
     sharedWithAll + "resetStateWhenFocusIn=All\n", "",
     [](ContextDeletion &t) {
         t.deleteOnSwitchOf(t.inTheGroup("player"), t.focusedOutsideTheGroup("viewer"));
         t.activate(t.survivor);
     },
     [](ContextDeletion &t) { t.victim()->focusIn(); },
     [](ContextDeletion &t) { EXPECT_EQ(t.instance().inputMethod(t.survivor), "keyboard-us"); }},
    // Accepting the group that the hotkey chose hands the focused contexts over to it.
    {"ADeactivationWatcherOnTheReleaseThatAcceptsAGroup", "", twoGroups,
     [](ContextDeletion &t) {
         t.setVictim(t.first());
         t.deleteOn(EventType::InputMethodDeactivated, EventWatcherPhase::PostInputMethod);
     },
     [](ContextDeletion &t) {
         t.press("Super+space");
         t.release("Super+space");
         t.release("Super+Super_L");
     },
     [](ContextDeletion &t) {
         EXPECT_EQ(t.instance().inputMethodManager().currentGroup().name(), "B");
     }},
};

TEST_P(ContextDeletion, NothingReadsTheContextAgainAndTheOthersGoOn) {
    start();
    GetParam().arrange(*this);
    ASSERT_TRUE(victimAlive());
    GetParam().act(*this);
    EXPECT_FALSE(victimAlive());
    if (GetParam().check) {
        GetParam().check(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(Deleters, ContextDeletion, testing::ValuesIn(deletionCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kemro
