// The instance's hotkeys and group navigation, with the test host's addons ("keyboard-us",
// "test-im") and a "notifications" addon that notes the tips they show.

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/event.h>
#include <kemro/core/inputcontext.h>
#include <kemro/core/inputmethodmanager.h>
#include <kemro/core/instance.h>
#include <kemro/testing/groupprofile.h>
#include <kemro/testing/hostinstance.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;

const std::string threeGroups = test::groupProfile({"A", "B", "C"}, {"keyboard-us", "test-im"});
// With a third input method of the test engine.
const std::string threeInputMethods =
    test::groupProfile({"A"}, {"keyboard-us", "test-im", "test-im2"});

std::string reasonName(InputMethodSwitchedReason reason) {
    static constexpr std::array names{"Trigger",   "Deactivate",  "AltTrigger",        "Activate",
                                      "Enumerate", "GroupChange", "CapabilityChanged", "Other"};
    const auto index = static_cast<std::size_t>(reason);
    return index < names.size() ? names[index] : std::to_string(index);
}

using Tips = std::vector<std::string>;

/// A "notifications" addon that notes its tips, or one that offers no tip function at all.
class Notifications final : public AddonInstance {
public:
    explicit Notifications(Tips &tips) : tips_(tips) {}

    void showTip(const std::string &id, const std::string &appName, const std::string &icon,
                 const std::string &summary, const std::string &body, int timeout) {
        tips_.push_back(id + "|" + appName + "|" + icon + "|" + summary + "|" + body + "|" +
                        std::to_string(timeout));
    }

private:
    Tips &tips_;
    AddonFunctionAdaptor<Notifications, void, const std::string &, const std::string &,
                         const std::string &, const std::string &, const std::string &, int>
        showTipAdaptor_{"Notifications::showTip", this, &Notifications::showTip};
};

struct NotificationsFactory final : AddonFactory {
    AddonInstance *create(AddonManager *) override {
        return withFunction ? static_cast<AddonInstance *>(new Notifications(tips))
                            : new AddonInstance;
    }
    Tips tips;
    bool withFunction = true;
};

class InstanceHotkeys : public testing::Test, protected test::HostInstance {
protected:
    InstanceHotkeys() {
        data_.write("inputmethod/test-im2.conf",
                    "[InputMethod]\nName=Second\nLabel=S\nLangCode=*\nAddon=testim\n");
    }

    void start(const std::string &config = {}, const std::string &profile = {}) {
        if (!config.empty()) {
            home_.write("config", config);
        }
        if (!profile.empty()) {
            home_.write("profile", profile);
        }
        HostInstance::start();
        switches_ =
            instance_->watchEvent(EventType::InputContextSwitchInputMethod,
                                  EventWatcherPhase::PostInputMethod, [this](Event &event) {
                                      auto &switched =
                                          static_cast<InputContextSwitchInputMethodEvent &>(event);
                                      log_ << ' ' << reasonName(switched.reason()) << ':'
                                           << instance_->inputMethod(switched.inputContext());
                                  });
    }

    /// "+KEY" presses, "-KEY" releases; each step notes "-" when the key went on to the
    /// engine's filter, "f" when something filtered it, then the switches it made.
    std::string type(const std::vector<std::string> &steps) {
        std::string result;
        auto seen = instance_->connect<Instance::KeyEventResult>(
            [this](const KeyEvent &) { reachedEngine_ = true; });
        for (const auto &step : steps) {
            log_.str("");
            reachedEngine_ = false;
            KeyEvent event(ic_, Key(step.substr(1)), step[0] == '-');
            ic_->keyEvent(event);
            if (!result.empty()) {
                result += ' ';
            }
            result += reachedEngine_ ? '-' : 'f';
            result += log_.str();
        }
        return result;
    }

    NotificationsFactory &notifications_ = addAddon<NotificationsFactory>(
        "notifications", "[Addon]\nName=Notifications\nCategory=Module\nType="
                         "StaticLibrary\nLibrary=notifications\n");
    EventWatcher switches_;
    std::ostringstream log_;
    bool reachedEngine_ = false;
};
struct HotkeyCase {
    const char *name;
    const char *config;
    const std::string *profile;
    std::vector<std::string> steps;
    const char *trace;
};

const char *enumerateKeys = "[Hotkey/EnumerateForwardKeys]\n0=Control+Tab\n"
                            "[Hotkey/EnumerateBackwardKeys]\n0=Control+Shift+Tab\n";
const std::string noProfile;

const std::vector<HotkeyCase> hotkeyCases = {
    {"Control+Shift_L toggles, toggles, then enumerates while Control is held",
     "",
     &noProfile,
     {"+Control_L", "+Control+Shift_L", "-Control+Shift+Shift_L", "+Control+Shift_L",
      "-Control+Shift+Shift_L", "+Control+Shift_L", "-Control+Shift+Shift_L", "-Control+Control_L"},
     "- f f Trigger:test-im f f Trigger:keyboard-us f f Enumerate:test-im -"},
    {"the alternative trigger acts on an active context, then on its own switches",
     "",
     &noProfile,
     {"+Shift_L", "-Shift+Shift_L", "+Zenkaku_Hankaku", "+Shift_L", "-Shift+Shift_L", "+Shift_L",
      "-Shift+Shift_L"},
     "- - f Trigger:test-im f f AltTrigger:keyboard-us f f AltTrigger:test-im"},
    {"another key between the press and release of Shift_L",
     "",
     &noProfile,
     {"+Zenkaku_Hankaku", "+Shift_L", "+Shift+a", "-Shift+a", "-Shift+Shift_L"},
     "f Trigger:test-im f f - -"},
    {"activate and deactivate only where they change something",
     "[Hotkey/ActivateKeys]\n0=F5\n[Hotkey/DeactivateKeys]\n0=F6\n",
     &noProfile,
     {"+F6", "+F5", "+F5", "+F6"},
     "- f Activate:test-im - f Deactivate:keyboard-us"},
    {"enumerate forward and back",
     enumerateKeys,
     &noProfile,
     {"+Control+Tab", "+Control+Shift+Tab"},
     "f Enumerate:test-im f Enumerate:keyboard-us"},
    {"enumerate forward and back through three",
     enumerateKeys,
     &threeInputMethods,
     {"+Control+Tab", "+Control+Tab", "+Control+Tab", "+Control+Shift+Tab"},
     "f Enumerate:test-im f Enumerate:test-im2 f Enumerate:keyboard-us f Enumerate:test-im2"},
    {"enumerate skipping the first needs an active context",
     "[Hotkey]\nEnumerateSkipFirst=True\n[Hotkey/EnumerateForwardKeys]\n0=Control+Tab\n"
     "[Hotkey/EnumerateBackwardKeys]\n0=Control+Shift+Tab\n",
     &threeInputMethods,
     {"+Control+Tab", "+Zenkaku_Hankaku", "+Control+Tab", "+Control+Tab", "+Control+Shift+Tab"},
     "- f Trigger:test-im f Enumerate:test-im2 f Enumerate:test-im f Enumerate:test-im2"},
    {"enumerate skipping the first with two input methods passes the keys on",
     "[Hotkey]\nEnumerateSkipFirst=True\n[Hotkey/EnumerateForwardKeys]\n0=Control+Tab\n",
     &noProfile,
     {"+Zenkaku_Hankaku", "+Control+Tab"},
     "f Trigger:test-im -"},
    {"group keys with one group reach the engine",
     "",
     &noProfile,
     {"+Super+space", "-Super+space", "-Super+Super_L"},
     "- - -"},
    {"keys of no list reach the engine", "", &noProfile, {"+a", "-a", "+Control+F1"}, "- - -"},
};

TEST_F(InstanceHotkeys, HotkeyTable) {
    for (const auto &c : hotkeyCases) {
        SCOPED_TRACE(c.name);
        start(c.config, *c.profile);
        EXPECT_EQ(type(c.steps), c.trace);
        switches_.reset();
        delete ic_;
        group_.reset();
        instance_.reset();
        std::filesystem::remove(home_ / "config");
        std::filesystem::remove(home_ / "profile");
    }
}

TEST_F(InstanceHotkeys, GroupNavigationChangesTheGroupOnceSuperIsReleased) {
    start({}, threeGroups);
    auto &manager = instance_->inputMethodManager();
    EXPECT_EQ(type({"+Super_L", "+Super+space", "-Super+space", "+Super+space", "-Super+space"}),
              "- f - f -");
    EXPECT_THAT(manager.groups(), ElementsAre("A", "B", "C"));
    // The context's own guard reports nothing: the group handlers hand it over.
    EXPECT_EQ(type({"-Super+Super_L"}), "-");
    EXPECT_THAT(manager.groups(), ElementsAre("C", "A", "B"));
    EXPECT_EQ(type({"+Super+Shift+space", "-Super+Shift+space", "-Super+Shift+Super_L",
                    "-Shift+Shift_L"}),
              "f - - -");
    EXPECT_THAT(manager.groups(), ElementsAre("B", "C", "A"));
}

TEST_F(InstanceHotkeys, ALoneModifierGroupKeyRotatesTheOrderAndNamesOnlyTheNewGroup) {
    start("[Hotkey/EnumerateGroupForwardKeys]\n0=Super_L\n", threeGroups);
    EXPECT_EQ(type({"+Super_L", "-Super+Super_L", "+Super_L", "-Super+Super_L"}), "f f f f");
    EXPECT_THAT(instance_->inputMethodManager().groups(), ElementsAre("C", "A", "B"));
    EXPECT_THAT(notifications_.tips,
                ElementsAre("enumerate-group|Input Method|input-keyboard|Switch group|Switched "
                            "group to B|3000",
                            "enumerate-group|Input Method|input-keyboard|Switch group|Switched "
                            "group to C|3000"));
}

TEST_F(InstanceHotkeys, GroupNavigationTipsNameTheGroupAtTheCursorThenTheNewGroup) {
    start({}, threeGroups);
    type({"+Super+space", "+Super+space", "-Super+Super_L"});
    EXPECT_THAT(
        notifications_.tips,
        ElementsAre(
            "enumerate-group|Input Method|input-keyboard|Switch group|Switch group to B|3000",
            "enumerate-group|Input Method|input-keyboard|Switch group|Switch group to C|3000",
            "enumerate-group|Input Method|input-keyboard|Switch group|Switched group to C|3000"));
    // Back and forth to the same group again names nothing new.
    notifications_.tips.clear();
    instance_->inputMethodManager().setCurrentGroup("C");
    EXPECT_TRUE(notifications_.tips.empty());
}

TEST_F(InstanceHotkeys, TheTogglePreeditKeyFlipsThePreeditAndSaysSo) {
    start("[Hotkey/TogglePreedit]\n0=Control+Alt+P\n");
    EXPECT_EQ(type({"+Control+Alt+p", "-Control+Alt+p"}), "f -");
    EXPECT_FALSE(ic_->isPreeditEnabled());
    EXPECT_EQ(type({"+Control+Alt+p"}), "f");
    EXPECT_TRUE(ic_->isPreeditEnabled());
    EXPECT_THAT(notifications_.tips,
                ElementsAre("toggle-preedit|Input Method||Preedit|Preedit disabled|3000",
                            "toggle-preedit|Input Method||Preedit|Preedit enabled|3000"));
}

TEST_F(InstanceHotkeys, ANotificationsAddonWithoutTheTipFunctionShowsNoTip) {
    notifications_.withFunction = false;
    start({}, threeGroups);
    EXPECT_EQ(type({"+Super+space", "-Super+Super_L"}), "f -");
    EXPECT_THAT(instance_->inputMethodManager().groups(), ElementsAre("B", "A", "C"));
}

} // namespace
} // namespace kemro
