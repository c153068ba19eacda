// The global configuration: defaults, its file and atomic saves, bad values, and descriptions.

#include <kemro/core/globalconfig.h>

#include <kemro/config/configuration.h>
#include <kemro/config/iniparser.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/globalhome.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/killedsave.h>
#include <kemro/testing/localedir.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kemro {
namespace {

using testing::ElementsAre;

// Checks the global configuration by turning whole configurations into INI text and comparing that
// text with golden files or with other configurations. Several tests start from a text in which no
// option has its default, so that an option that is lost or reset shows up by its path. Tests that
// save to disk share the process's one home directory, which their fixture empties after each
// test; the others keep the configuration in memory.
std::string golden(const std::string &name) { return test::readFile(GOLDEN_DIR "/" + name); }

std::string saved(const GlobalConfig &config) {
    RawConfig tree;
    config.save(tree);
    return test::toIni(tree).value();
}

// Loads in place and hands back the same object, so that a load can stand inside a check. With
// `partial` false, options missing from the text go back to their defaults; with true they keep
// their values.
GlobalConfig &loaded(GlobalConfig &config, const std::string &ini, bool partial = false) {
    config.load(test::fromIni(ini), partial);
    return config;
}

/// Every option at a value other than its default, the bounds of the ranges among them.
const std::string everythingChanged = R"(
[Hotkey]
EnumerateWithTriggerKeys=False
EnumerateSkipFirst=True
[Hotkey/TriggerKeys]
0=Shift_L
1=Control+space
[Hotkey/AltTriggerKeys]
0=Control_R
[Hotkey/EnumerateForwardKeys]
0=Alt+Shift_L
[Hotkey/EnumerateBackwardKeys]
0=Alt+Shift_R
[Hotkey/EnumerateGroupForwardKeys]
0=Super+Tab
[Hotkey/EnumerateGroupBackwardKeys]
0=Super+Shift+Tab
[Hotkey/ActivateKeys]
0=F1
[Hotkey/DeactivateKeys]
0=F2
[Hotkey/PrevPage]
0=minus
1=Control+Up
[Hotkey/NextPage]
0=equal
[Hotkey/PrevCandidate]
0=Left
[Hotkey/NextCandidate]
0=Right
[Hotkey/TogglePreedit]
0=Control+Alt+E
[Behavior]
ActiveByDefault=True
resetStateWhenFocusIn=Program
ShareInputState=All
PreeditEnabledByDefault=False
ShowInputMethodInformation=False
showInputMethodInformationWhenFocusIn=True
CompactInputMethodInformation=False
ShowFirstInputMethodInformation=False
DefaultPageSize=10
OverrideXkbOption=True
CustomXkbOption=compose:ralt
PreloadInputMethod=False
AllowInputMethodForPassword=True
ShowPreeditForPassword=True
AutoSavePeriod=0
[Behavior/EnabledAddons]
0=clipboard
[Behavior/DisabledAddons]
0=spell
1=emoji
)";

/// The paths "Section/Key" of the options whose saved form is that of the defaults.
std::vector<std::string> optionsAtTheirDefault(const GlobalConfig &config) {
    RawConfig tree;
    RawConfig defaults;
    config.save(tree);
    GlobalConfig().save(defaults);
    std::vector<std::string> paths;
    // Goes through the keys of the defaults, so the paths come in saved order, and relies on every
    // configuration saving all its options, changed or not.
    for (const auto *section : {"Hotkey", "Behavior"}) {
        for (const auto &key : defaults.get(section)->subItems()) {
            const auto path = std::string(section) + "/" + key;
            // A single value such as DefaultPageSize sits on the node itself, while a list such as
            // TriggerKeys has its entries in numbered sub-items, so an option counts as default
            // only when both parts agree.
            if (test::toIni(*tree.get(path)) == test::toIni(*defaults.get(path)) &&
                tree.get(path)->value() == defaults.get(path)->value()) {
                paths.push_back(path);
            }
        }
    }
    return paths;
}

/// The home of the process's one `StandardPath::global()`, empty for every test.
class GlobalConfigFile : public testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so the next test starts with an empty home
    // again.
    ~GlobalConfigFile() override { home_.clear(); }

    const test::TempDir &home_ = test::globalHome();
};

TEST(GlobalConfig, SavesItsDefaultsInTheirOrderWithTheirDescriptions) {
    EXPECT_EQ(saved(GlobalConfig()), golden("config.ini"));
}

TEST_F(GlobalConfigFile, SafeSaveWritesThePackageConfigurationFile) {
    GlobalConfig config;
    ASSERT_TRUE(config.safeSave());
    EXPECT_EQ(home_.read(".config/kemro5/config"), golden("config.ini"));

    loaded(config, everythingChanged);
    ASSERT_TRUE(config.safeSave("other/config"));
    RawConfig tree;
    readAsIni(tree, "other/config");
    GlobalConfig reread;
    reread.load(tree);
    EXPECT_EQ(saved(reread), saved(config));
}

TEST_F(GlobalConfigFile, ASaveThatCannotReplaceTheFileFailsAndLeavesIt) {
    // Writing a file below it turns `config` into a directory with content, which a plain file
    // cannot take the place of, so the save has to report failure.
    home_.write(".config/kemro5/config/keep", "kept");
    EXPECT_FALSE(GlobalConfig().safeSave());
    EXPECT_EQ(home_.read(".config/kemro5/config/keep"), "kept");
}

TEST_F(GlobalConfigFile, IsNeverTornByAProcessThatIsKilledWhileSaving) {
    GlobalConfig versions[2];
    loaded(versions[1], everythingChanged);
    // Both complete texts are made before any save begins; they differ in every option, so a file
    // that mixes the two or stops short equals neither.
    const std::string whole[] = {saved(versions[0]), saved(versions[1])};
    // An even `i` saves the defaults and an odd one the changed options, so saves with
    // neighbouring numbers write different content.
    const auto problem =
        test::killWhileSaving([&](int i) { return versions[i % 2].safeSave(); },
                              [&]() -> std::string {
                                  const auto onDisk = home_.read(".config/kemro5/config");
                                  return onDisk == whole[0] || onDisk == whole[1]
                                             ? ""
                                             : std::to_string(onDisk.size()) + " bytes";
                              },
                              30);
    EXPECT_EQ(problem, "");
}

TEST(GlobalConfig, AnEmptyFileGivesEveryDefaultAndAPartialOneKeepsTheValues) {
    GlobalConfig config;
    // Proves first that the text really changes every option, since the next check says little
    // about an option that sat at its default all along.
    ASSERT_THAT(optionsAtTheirDefault(loaded(config, everythingChanged)), testing::IsEmpty());
    EXPECT_THAT(optionsAtTheirDefault(loaded(config, "", true)), testing::IsEmpty());
    EXPECT_EQ(saved(loaded(config, "")), saved(GlobalConfig()));
}

TEST(GlobalConfig, ABadValueReturnsToItsDefaultAndTheOthersStay) {
    // Each pair holds lines to add to the changed text and the one option they spoil. Some numbers
    // lie just beyond a bound, such as 11 where 10 is accepted. One bad entry costs the whole
    // list: `1=P` beside the valid `0=Control+Alt+E` returns TogglePreedit to its default.
    const std::pair<const char *, const char *> cases[] = {
        {"[Hotkey]\nEnumerateSkipFirst=true", "Hotkey/EnumerateSkipFirst"},
        {"[Hotkey/TogglePreedit]\n1=P", "Hotkey/TogglePreedit"},
        {"[Hotkey/PrevPage]\n1=Control_L", "Hotkey/PrevPage"},
        {"[Hotkey/TogglePreedit]\n0=Control_L", "Hotkey/TogglePreedit"},
        {"[Hotkey/TogglePreedit]\n0=P", "Hotkey/TogglePreedit"},
        {"[Behavior]\nActiveByDefault=1", "Behavior/ActiveByDefault"},
        {"[Behavior]\nShareInputState=program", "Behavior/ShareInputState"},
        {"[Behavior]\nresetStateWhenFocusIn=Always", "Behavior/resetStateWhenFocusIn"},
        {"[Behavior]\nDefaultPageSize=11", "Behavior/DefaultPageSize"},
        {"[Behavior]\nDefaultPageSize=0", "Behavior/DefaultPageSize"},
        {"[Behavior]\nDefaultPageSize=many", "Behavior/DefaultPageSize"},
        {"[Behavior]\nAutoSavePeriod=1441", "Behavior/AutoSavePeriod"},
        {"[Behavior]\nAutoSavePeriod=-1", "Behavior/AutoSavePeriod"},
        {"[Behavior]\nAutoSavePeriod=99999999999", "Behavior/AutoSavePeriod"},
        {"[Behavior]\nPreloadInputMethod=", "Behavior/PreloadInputMethod"},
    };
    for (const auto &[lines, path] : cases) {
        GlobalConfig config;
        // The changed text ends in a newline, so the added lines open a section of their own;
        // where they repeat a key, the later value counts.
        loaded(config, everythingChanged + lines);
        // Exactly one path may come back: more would mean that a bad value reset its neighbours,
        // none that it was accepted or the old value kept.
        EXPECT_THAT(optionsAtTheirDefault(config), ElementsAre(path)) << lines;
    }
}

TEST(GlobalConfig, AcceptsTheEndsOfItsRangesAndWhatTheKeyFlagsAllow) {
    GlobalConfig config;
    // These are the lower end of one range and the upper end of the other; the opposite ends, 10
    // and 0, are in the changed text. A lone Shift_L is allowed as a trigger key though Control_L
    // is refused for PrevPage, and Next needs no modifier though P is refused for TogglePreedit.
    loaded(config, "[Behavior]\nDefaultPageSize=1\nAutoSavePeriod=1440\n"
                   "[Hotkey/TriggerKeys]\n0=Shift_L\n[Hotkey/NextPage]\n0=Next");
    EXPECT_EQ(config.defaultPageSize(), 1);
    EXPECT_EQ(config.autoSavePeriod(), 1440);
    EXPECT_EQ(config.triggerKeys(), KeyList{Key("Shift_L")});
    EXPECT_EQ(config.defaultNextPage(), KeyList{Key("Next")});
}

TEST(GlobalConfig, EachAccessorReadsItsOwnOption) {
    GlobalConfig config;
    loaded(config, everythingChanged);
    const auto keys = [](const char *text) { return Key::keyListFromString(text); };
    // No two key lists in the changed text are equal, so an accessor that read another's list
    // would fail here.
    EXPECT_EQ(config.triggerKeys(), keys("Shift_L Control+space"));
    EXPECT_FALSE(config.enumerateWithTriggerKeys());
    EXPECT_EQ(config.altTriggerKeys(), keys("Control_R"));
    EXPECT_EQ(config.enumerateForwardKeys(), keys("Alt+Shift_L"));
    EXPECT_EQ(config.enumerateBackwardKeys(), keys("Alt+Shift_R"));
    EXPECT_TRUE(config.enumerateSkipFirst());
    EXPECT_EQ(config.enumerateGroupForwardKeys(), keys("Super+Tab"));
    EXPECT_EQ(config.enumerateGroupBackwardKeys(), keys("Super+Shift+Tab"));
    EXPECT_EQ(config.activateKeys(), keys("F1"));
    EXPECT_EQ(config.deactivateKeys(), keys("F2"));
    EXPECT_EQ(config.defaultPrevPage(), keys("minus Control+Up"));
    EXPECT_EQ(config.defaultNextPage(), keys("equal"));
    EXPECT_EQ(config.defaultPrevCandidate(), keys("Left"));
    EXPECT_EQ(config.defaultNextCandidate(), keys("Right"));
    EXPECT_EQ(config.togglePreeditKeys(), keys("Control+Alt+E"));

    EXPECT_TRUE(config.activeByDefault());
    EXPECT_EQ(config.resetStateWhenFocusIn(), PropertyPropagatePolicy::Program);
    EXPECT_EQ(config.shareInputState(), PropertyPropagatePolicy::All);
    EXPECT_FALSE(config.preeditEnabledByDefault());
    EXPECT_FALSE(config.showInputMethodInformation());
    EXPECT_TRUE(config.showInputMethodInformationWhenFocusIn());
    EXPECT_FALSE(config.compactInputMethodInformation());
    EXPECT_FALSE(config.showFirstInputMethodInformation());
    EXPECT_EQ(config.defaultPageSize(), 10);
    EXPECT_TRUE(config.overrideXkbOption());
    EXPECT_EQ(config.customXkbOption(), "compose:ralt");
    EXPECT_THAT(config.enabledAddons(), ElementsAre("clipboard"));
    EXPECT_THAT(config.disabledAddons(), ElementsAre("spell", "emoji"));
    EXPECT_FALSE(config.preloadInputMethod());
    EXPECT_TRUE(config.allowInputMethodForPassword());
    EXPECT_TRUE(config.showPreeditForPassword());
    EXPECT_EQ(config.autoSavePeriod(), 0);
}

TEST(GlobalConfig, AddonListsSetInMemoryGiveWayToTheNextLoad) {
    GlobalConfig config;
    config.setEnabledAddons({"a", "b"});
    // Passes the configuration its own list, which must survive being both the source and the
    // target of the assignment.
    config.setEnabledAddons(config.enabledAddons());
    config.setDisabledAddons({"c"});
    EXPECT_THAT(config.enabledAddons(), ElementsAre("a", "b"));
    EXPECT_THAT(config.disabledAddons(), ElementsAre("c"));

    loaded(config, "[Behavior/EnabledAddons]\n0=d");
    EXPECT_THAT(config.enabledAddons(), ElementsAre("d"));
    // The text has no section for this list, and a full load treats that as the default, so the
    // `c` set above is gone.
    EXPECT_THAT(config.disabledAddons(), testing::IsEmpty());
}

TEST(GlobalConfig, DescribesBothSectionsWithoutTheHiddenOptionsEvenTwice) {
    RawConfig tree;
    // The second round dumps into the tree that the first one filled, and has to leave it the same
    // instead of adding entries again.
    for (int i = 0; i < 2; ++i) {
        GlobalConfig().config()->dumpDescription(tree);
        EXPECT_EQ(test::toIni(tree).value(), golden("config-description.ini"));
    }
    EXPECT_THAT(tree.subItems(),
                ElementsAre("GlobalConfig", "Hotkey$HotkeyConfig", "Behavior$BehaviorConfig"));
    EXPECT_THAT(tree.get("GlobalConfig/Hotkey")->subItems(), ElementsAre("Type", "Description"));
    const auto behavior = tree.get("Behavior$BehaviorConfig")->subItems();
    // These three are loaded and saved like the other options, as the changed text shows, and are
    // left out of the description only.
    for (const auto *hidden : {"EnabledAddons", "DisabledAddons", "PreloadInputMethod"}) {
        EXPECT_THAT(behavior, testing::Not(testing::Contains(hidden)));
    }
    EXPECT_THAT(tree.get("Behavior$BehaviorConfig/ShareInputState")->subItems(),
                ElementsAre("Type", "Description", "DefaultValue", "EnumI18n", "Enum"));
}

TEST(GlobalConfig, TranslatesItsTextsWhenBuiltExceptTheInternalOnes) {
    const test::LocaleDir locales;
    locales.add("de", "kemro5",
                test::poEntry("Hotkey", "Tastenkürzel") + test::poEntry("Program", "Programm") +
                    test::poEntry("Default Next page", "Nächste Seite") +
                    test::poEntry("Force Enabled Addons", "Erzwungen"));
    // The language and the catalogue must be in place before the configuration below is built,
    // since texts fetched during its construction would otherwise stay English.
    const test::ScopedEnvironment language{{"LANGUAGE", "de"}};
    const test::ScopedCatalogue catalogue("kemro5", locales.path());

    const GlobalConfig config;
    RawConfig tree;
    config.save(tree);
    EXPECT_EQ(tree.get("Hotkey")->comment(), "Tastenkürzel");
    EXPECT_EQ(tree.get("Hotkey/NextPage")->comment(), "Nächste Seite");
    // The catalogue does hold a translation of this text, so English here means that the text is
    // left untranslated, not that an entry is missing.
    EXPECT_EQ(tree.get("Behavior/EnabledAddons")->comment(), "Force Enabled Addons");
    RawConfig description;
    config.config()->dumpDescription(description);
    EXPECT_EQ(description.get("Behavior$BehaviorConfig/ShareInputState/EnumI18n/1")->value(),
              "Programm");
}

} // namespace
} // namespace kemro
