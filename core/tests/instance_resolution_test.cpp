// The input method that the instance keeps resolved for each context against the same rule worked
// out afresh, after every kind of change that decides it, made between keys and from inside a key.

#include "instance/inputstate.h"
#include "instance/instanceprivate.h"

#include <kemro/config/rawconfig.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/instance.h>
#include <kemro/testing/hostinstance.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kemro {
namespace {

// One context's input method as three parts: the name chosen, the entry of that name and the
// engine behind it. The pointers compare by identity, so a kept entry or engine that has since
// been replaced or dropped counts as a difference even where the name still matches.
struct Resolution {
    std::string name;
    const InputMethodEntry *entry;
    InputMethodEngine *engine;

    bool operator==(const Resolution &) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints the name
// and both addresses instead of raw bytes.
void PrintTo(const Resolution &resolution, std::ostream *out) {
    *out << '"' << resolution.name << "\" entry " << resolution.entry << " engine "
         << resolution.engine;
}

// One kind of change, with the name that a failure reports. The function gets the instance and the
// context that types.
struct Step {
    const char *name;
    std::function<void(Instance &, InputContext *)> change;
};

class InputMethodResolution : public testing::Test, protected test::HostInstance {
protected:
    // Reads the record that the instance keeps. The engine is asked for first, so the name and
    // entry are those that stand after that lookup. The name is copied into the result, which a
    // later change of the record cannot alter.
    Resolution kept(InputContext *ic) {
        auto &d = *instance_->privateData();
        auto *engine = d.inputMethodEngine(ic);
        const auto &resolved = d.resolve(ic);
        return {resolved.name, resolved.entry, engine};
    }

    // Works the answer out again from its inputs: the context's state and whether it may use the
    // keyboard only. No entry gives no engine, and neither does an addon of another type, for
    // which the cast yields null.
    Resolution fresh(InputContext *ic) {
        auto &d = *instance_->privateData();
        const auto name = d.chooseInputMethod(d.inputState(ic), d.keyboardOnly(ic));
        const auto *entry = d.entry(name);
        auto *engine = entry ? dynamic_cast<InputMethodEngine *>(
                                   instance_->addonManager().addon(entry->addon(), true))
                             : nullptr;
        return {name, entry, engine};
    }

    // Checks the kept record and the public answer against the rule for both contexts, since a
    // change to the group concerns both while a local switch concerns one. Both are dereferenced,
    // so a test must set other_ before the first call.
    void expectFresh(const std::string &when) {
        for (auto *ic : {ic_, other_}) {
            EXPECT_EQ(kept(ic), fresh(ic)) << when << ", " << ic->program();
            EXPECT_EQ(instance_->inputMethod(ic), fresh(ic).name) << when;
        }
    }

    // Sends a press and a release of three keys to ic_, six events in all, and checks both
    // contexts after each one.
    void type(const std::string &when) {
        for (const char *name : {"a", "Return", "F1"}) {
            for (const bool release : {false, true}) {
                KeyEvent event(ic_, Key(name), release);
                ic_->keyEvent(event);
                expectFresh(when + ", after " + name);
            }
        }
    }

    // Runs before a test's own start(), so the entry is on disk when the instance comes up. The
    // steps that put keyboard-de into the group depend on it.
    void SetUp() override {
        // Typed by the core in its own layout, which the engine leaves alone.
        data_.write("inputmethod/keyboard-de.conf",
                    "[InputMethod]\nName=German\nLangCode=de\nAddon=testim\n");
    }

    // The context that no step changes directly. Null until the test has started the instance and
    // made it.
    test::TestFrontend *other_ = nullptr;
};

// Changes the option in memory through a RawConfig that holds this one path; no file is written
// and nothing is reloaded from disk.
void setAllowPassword(Instance &instance, bool allow) {
    RawConfig config;
    config.setValueByPath("Behavior/AllowInputMethodForPassword", allow ? "True" : "False");
    instance.globalConfig().load(config, true);
}

// Builds a whole group by value. Steps that rework the current group pass its own name, so that
// setGroup replaces that group.
InputMethodGroup groupOf(const std::string &name, const std::vector<std::string> &items,
                         const std::string &defaultInputMethod, const std::string &layout) {
    InputMethodGroup group(name);
    for (const auto &item : items) {
        group.inputMethodList().emplace_back(item);
    }
    group.setDefaultInputMethod(defaultInputMethod);
    group.setDefaultLayout(layout);
    return group;
}

// The order matters, as each step acts on what the earlier ones left. Both tests walk the same
// list, so the functions capture nothing and start from a new instance each time. The unload comes
// last because the steps before it work with the engine.
const std::vector<Step> steps = {
    {"a local switch",
     [](Instance &instance, InputContext *ic) {
         instance.setCurrentInputMethod(ic, "test-im", true);
     }},
    {"a toggle", [](Instance &instance, InputContext *) { instance.toggle(); }},
    {"a second toggle", [](Instance &instance, InputContext *) { instance.toggle(); }},
    {"an enumeration", [](Instance &instance, InputContext *) { instance.enumerate(true); }},
    {"more in the group",
     [](Instance &instance, InputContext *) {
         auto &manager = instance.inputMethodManager();
         manager.setGroup(groupOf(manager.currentGroup().name(),
                                  {"keyboard-us", "test-im", "keyboard-de"}, "test-im", "us"));
     }},
    {"an activation",
     [](Instance &instance, InputContext *ic) {
         // The same context and name as in the first step, but with the last argument false, so
         // both forms of the call are held against the rule.
         instance.setCurrentInputMethod(ic, "test-im", false);
     }},
    {"the group's default",
     [](Instance &instance, InputContext *) {
         // Relies on the step that added keyboard-de to the group.
         instance.inputMethodManager().setDefaultInputMethod("keyboard-de");
     }},
    {"less in the group",
     [](Instance &instance, InputContext *) {
         auto &manager = instance.inputMethodManager();
         // Takes away test-im, which earlier steps chose for the context, and keyboard-de, the
         // default until now, so that an answer kept from before would name something outside the
         // group.
         manager.setGroup(
             groupOf(manager.currentGroup().name(), {"keyboard-us"}, "keyboard-us", "us"));
     }},
    {"the group as it was",
     [](Instance &instance, InputContext *) {
         auto &manager = instance.inputMethodManager();
         manager.setGroup(
             groupOf(manager.currentGroup().name(), {"keyboard-us", "test-im"}, "test-im", "us"));
     }},
    {"a new current group",
     [](Instance &instance, InputContext *) {
         auto &manager = instance.inputMethodManager();
         // Added and filled before it becomes current. It lists test-im first with keyboard-us as
         // default, the reverse of the group before it.
         manager.addEmptyGroup("Other");
         manager.setGroup(groupOf("Other", {"test-im", "keyboard-us"}, "keyboard-us", "de"));
         manager.setCurrentGroup("Other");
     }},
    {"the group order", [](Instance &instance, InputContext *) { instance.enumerateGroup(true); }},
    {"a password field",
     [](Instance &, InputContext *ic) {
         // Sets the whole set of flags. The context stays a password field through the next two
         // steps, which turn the option on and off.
         ic->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) |
                                CapabilityFlag::Password);
     }},
    {"passwords allowed",
     [](Instance &instance, InputContext *) { setAllowPassword(instance, true); }},
    {"passwords kept from input methods",
     [](Instance &instance, InputContext *) { setAllowPassword(instance, false); }},
    {"a disabled field",
     [](Instance &, InputContext *ic) {
         ic->setCapabilityFlags(CapabilityFlags(CapabilityFlag::Preedit) |
                                CapabilityFlag::DisableInputMethod);
     }},
    {"a plain field",
     [](Instance &, InputContext *ic) { ic->setCapabilityFlags(CapabilityFlag::Preedit); }},
    {"a local switch in the new group",
     [](Instance &instance, InputContext *ic) {
         instance.setCurrentInputMethod(ic, "keyboard-us", true);
     }},
    {"the default groups",
     [](Instance &instance, InputContext *) { instance.resetInputMethodList(); }},
    {"the addons unloaded",
     [](Instance &instance, InputContext *) { instance.addonManager().unload(); }},
};

TEST_F(InputMethodResolution, StaysThatOfTheRuleAfterEveryChangeBetweenKeys) {
    start();
    other_ = newContext("terminal");
    expectFresh("at the start");
    type("at the start");
    for (const auto &step : steps) {
        step.change(*instance_, ic_);
        // Checked before any key is typed, so a record that only the next key would bring up to
        // date is caught here.
        expectFresh(step.name);
        type(step.name);
    }
}

TEST_F(InputMethodResolution, StaysThatOfTheRuleAfterEveryChangeInsideAKey) {
    start();
    other_ = newContext("terminal");
    // Declared before the watcher, whose function refers to it, and so outlives that watcher.
    const Step *pending = nullptr;
    // Before the hotkeys and the engine, which then work with what the change left.
    auto watcher = instance_->watchEvent(
        EventType::Key, EventWatcherPhase::PreInputMethod, [this, &pending](Event &) {
            if (pending) {
                // Cleared before the change runs, so each step happens once, inside the press of
                // "a"; the five events after it find null and only pass through.
                std::exchange(pending, nullptr)->change(*instance_, ic_);
                expectFresh("inside the key");
            }
        });
    for (const auto &step : steps) {
        pending = &step;
        type(step.name);
    }
}

TEST_F(InputMethodResolution, ANameAnsweredStaysTheCallersAcrossASwitchAndOtherContexts) {
    start();
    // Held as a reference on purpose: if it led into the context's changing record, it would read
    // "test-im" after the switch.
    const auto &before = instance_->inputMethod(ic_);
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    EXPECT_EQ(before, "keyboard-us");
    EXPECT_EQ(instance_->inputMethod(ic_), "test-im");

    // The contexts of another manager have no input state here, and answer differently.
    auto &manager = instance_->inputMethodManager();
    manager.setGroup(
        groupOf(manager.currentGroup().name(), {"test-im", "keyboard-us"}, "test-im", "us"));
    // Declared before its two contexts, which are therefore destroyed first.
    InputContextManager elsewhere;
    test::TestFrontend plain(elsewhere);
    test::TestFrontend password(elsewhere);
    password.setCapabilityFlags(CapabilityFlag::Password);
    // Also a reference, taken before the password context is asked. One buffer shared by such
    // contexts would hold "keyboard-us" by the time plainName is compared.
    const auto &plainName = instance_->inputMethod(&plain);
    EXPECT_EQ(instance_->inputMethod(&password), "keyboard-us");
    EXPECT_EQ(plainName, "test-im");
}

TEST_F(InputMethodResolution, HoldsForTheContextsLeftWhenAKeyDestroysItsContext) {
    start();
    other_ = newContext("terminal");
    instance_->setCurrentInputMethod(ic_, "test-im", true);
    auto watcher = instance_->watchEvent(
        EventType::Key, EventWatcherPhase::PreInputMethod, [this](Event &event) {
            // Ends the context while its key is still being handled. The object itself stays until
            // the delete below, so expectFresh can still ask about it.
            static_cast<KeyEvent &>(event).inputContext()->destroy();
            expectFresh("the context destroyed");
        });
    KeyEvent event(ic_, Key("a"));
    ic_->keyEvent(event);
    // Removed before more keys are typed, as it would destroy the remaining context as well.
    watcher.reset();
    delete ic_;
    // The helpers use ic_, so it must point to a live context again; expectFresh now checks the
    // same one twice.
    ic_ = other_;
    other_->focusIn();
    instance_->setCurrentInputMethod(other_, "test-im", true);
    expectFresh("the other context focused");
    type("the other context focused");
}

} // namespace
} // namespace kemro
