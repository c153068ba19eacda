// Configurations and options: saving, describing, bad and partial loads, copies, constraints.

#include <kemro/config/configuration.h>

#include <kemro/testing/globalhome.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/sampleconfig.h>

namespace kemro {
namespace {

using namespace test;

// GOLDEN_DIR has to be a macro for a string literal, since it is joined to "/" before `name` is
// appended.
std::string golden(const std::string &name) { return readFile(GOLDEN_DIR "/" + name); }

/// Gives every option that holds a value another one than its default.
constexpr const char *everythingChanged = R"(
Enabled=False
Period=0
Title=Other
Title[fr]=Autre
Version=2.0.0-rc.1
Color=1 2 3
Side=Both
Toggle=<36>
Hidden=
Panel/Rows=9
Panel/Items/0/Name="first item"
Panel/Items/1=
Hotkeys/0=Control+€
Hotkeys/1=CTRL_ALT_DELETE
Extras/0/Items/0/Name=deep
)";

// Loads into a fresh config, so an option that `ini` does not name ends at its default.
SampleConfig loaded(const std::string &ini) {
    SampleConfig config;
    config.load(fromIni(ini));
    return config;
}

// The pointers reach into `c`, which must outlive them. An option left out of this list escapes
// every test that goes through `optionsAtTheirDefault`.
std::vector<const OptionBase *> valueOptions(const SampleConfig &c) {
    return {&c.enabled, &c.panel,   &c.period, &c.title,  &c.version, &c.color,
            &c.side,    &c.hotkeys, &c.toggle, &c.hidden, &c.extras};
}

// Paths come in the order of `valueOptions`, not in that of the file.
std::vector<std::string> optionsAtTheirDefault(const SampleConfig &config) {
    std::vector<std::string> paths;
    for (const auto *option : valueOptions(config)) {
        if (option->isDefault()) {
            paths.push_back(option->path());
        }
    }
    return paths;
}

TEST(Configuration, SavesOptionsInOrderWithTheirDescriptionsEvenTwice) {
    RawConfig tree;
    for (int i = 0; i < 2; ++i) {
        // The second pass saves into the tree that the first one filled, so a key that was added
        // twice or moved would differ from the same golden text.
        SampleConfig().save(tree);
        EXPECT_EQ(toIni(tree).value(), golden("sample.ini"));
    }
}

TEST(Configuration, DescribesItselfAndWhatIsNestedEvenTwice) {
    RawConfig tree;
    for (int i = 0; i < 2; ++i) {
        loaded(everythingChanged).dumpDescription(tree);
        EXPECT_EQ(toIni(tree).value(), golden("sample-description.ini"));
    }
    // The INI form cannot show where a key with children stands among those without.
    EXPECT_THAT(tree.get("SampleConfig/Hotkeys")->subItems(),
                testing::ElementsAre("Type", "Description", "DefaultValue", "ListConstrain"));
}

TEST(Configuration, EveryKindOfOptionSurvivesAFileAndAMissingFileResetsThem) {
    const auto &home = globalHome();
    const auto original = loaded(everythingChanged);
    // Guards the test itself: an option still at its default could not show whether the file was
    // read back or the option was never touched.
    EXPECT_THAT(optionsAtTheirDefault(original), testing::IsEmpty());
    ASSERT_TRUE(safeSaveAsIni(original, "sample"));
    // The exact list also shows that the save left no temporary file beside its target.
    EXPECT_THAT(home.list(".config/kemro5"), testing::ElementsAre("sample"));

    SampleConfig config;
    readAsIni(config, "sample");
    EXPECT_EQ(config, original);
    // Names are normalized on the way: CTRL_ALT_DELETE in the text comes out as
    // Control+Alt+Delete.
    EXPECT_EQ(Key::keyListToString(*config.hotkeys), "Control+€ Control+Alt+Delete");
    EXPECT_EQ(*config.panel->items->at(0).name, "first item");
    // `Panel/Items/1=` gives no name, yet the key alone makes an element, which has the default
    // name of its class.
    EXPECT_EQ(*config.panel->items->at(1).name, "unnamed");

    // `config` still holds the changed values here, so equality with a new SampleConfig proves a
    // reset and not merely that nothing was loaded.
    readAsIni(config, "missing");
    EXPECT_EQ(config, SampleConfig());
}

TEST(Configuration, ABadValueResetsOnlyItsOwnOption) {
    // Each line breaks one option. Period accepts 0 to 1440, so -1 and 1441 lie just outside. In
    // Hotkeys the item 0 stays valid, but one bad item resets the whole list.
    const std::pair<std::string, std::string> cases[] = {
        {"Enabled=yes", "Enabled"}, {"Period=1441", "Period"},  {"Period=-1", "Period"},
        {"Period=soon", "Period"},  {"Version=2", "Version"},   {"Color=red", "Color"},
        {"Side=both", "Side"},      {"Hotkeys/1=a", "Hotkeys"}, {"Hotkeys/1=nonsense", "Hotkeys"},
    };
    for (const auto &[line, path] : cases) {
        // A partial load keeps the options that are absent, but one that is present with a bad
        // value is reset in both modes.
        for (const bool partial : {false, true}) {
            auto config = loaded(everythingChanged);
            // The appended line wins because the last value of a key counts: `Period=0` is
            // followed by `Period=1441`. This relies on `everythingChanged` ending with a line
            // break.
            config.load(fromIni(everythingChanged + line), partial);
            EXPECT_THAT(optionsAtTheirDefault(config), testing::ElementsAre(path)) << line;
        }
    }
}

// Whatever the type, a value that does not take says so once, with where it stands and what is
// used instead; a value that takes, or a key that is absent, says nothing.
TEST(Configuration, AValueThatFallsBackSaysWhereItStandsAndWhatIsUsed) {
    const auto &home = globalHome();
    const struct {
        const char *lines; ///< after a first line of comment
        const char *option;
        const char *text;
        const char *used;
        const char *line;
    } cases[] = {
        {"Enabled=true", "Enabled", R"("true")", R"("True")", " (line 2)"},
        {"Enabled= True", "Enabled", R"(" True")", R"("True")", " (line 2)"},
        {"Enabled=False # off", "Enabled", R"("False # off")", R"("True")", " (line 2)"},
        {"Period=1441", "Period", R"("1441")", R"("30")", " (line 2)"},
        {"Period=soon", "Period", R"("soon")", R"("30")", " (line 2)"},
        {"Version=v1.0.0", "Version", R"("v1.0.0")", R"("0.1.0")", " (line 2)"},
        {"Side=both", "Side", R"("both")", R"("Right")", " (line 2)"},
        {"[Panel]\nRows=0", "Panel/Rows", R"("0")", R"("1")", " (line 3)"},
        // A list is refused as a whole, and shown as its items.
        {"[Hotkeys]\n0=Alt+x\n1=a", "Hotkeys", "[Alt+x, a]", "[Shift+Super+space]", " (line 2)"},
        {"Period=15\nTitle=Any", nullptr, nullptr, nullptr, nullptr},
    };
    const std::string file = home / ".config/kemro5/sample";
    for (const auto &c : cases) {
        home.write(".config/kemro5/sample", "# A comment\n" + std::string(c.lines) + "\n");
        // A new capture for each case, begun before the load, holds the messages of that case
        // alone. Comparing the whole text then also catches a message that is given twice.
        const LogCapture log;
        SampleConfig config;
        readAsIni(config, "sample");
        EXPECT_EQ(log.messages(), c.option ? "Option " + std::string(c.option) + " of " + file +
                                                 " cannot take " + c.text + c.line +
                                                 ": it falls back to its default " + c.used + "."
                                           : "")
            << c.lines;
    }

    // A tree that no file gave names no file.
    const LogCapture log;
    SampleConfig().load(fromIni("Enabled=yes"));
    EXPECT_EQ(log.messages(),
              R"(Option Enabled cannot take "yes" (line 1): it falls back to its default "True".)");
}

TEST(Configuration, APartialLoadKeepsWhatIsAbsentButReplacesLists) {
    auto config = loaded(everythingChanged);
    auto expected = config;
    // Only Rows changes within the panel; its Items must survive, as the partial load also applies
    // inside nested sections.
    expected.panel.mutableValue().rows.setValue(3);
    expected.hotkeys.setValue({Key("Alt+x")});

    // `Hotkeys/0` alone replaces both old keys. Were lists merged by item, Control+Alt+Delete
    // would remain at position 1. The unknown key is ignored.
    config.load(fromIni("Panel/Rows=3\nHotkeys/0=Alt+x\nUnknown=1"), true);
    EXPECT_EQ(config, expected);
}

TEST(Configuration, ANestedSectionThatIsPresentStartsFromTheDefaultsOfItsClass) {
    // Without the section, the panel is the default that SampleConfig gives it, with 5 rows. An
    // empty `[Panel]` is enough to start from the default of PanelConfig instead, which is 1.
    EXPECT_EQ(*loaded("").panel->rows, 5);
    EXPECT_EQ(*loaded("[Panel]").panel->rows, 1);
}

TEST(Configuration, CopiesAreIndependentAndCompareByValue) {
    auto original = loaded(everythingChanged);
    SampleConfig assigned;
    assigned = original;
    const SampleConfig copy(original);
    EXPECT_EQ(copy, original);

    // The change is made two lists deep, where a copy that shared its nested values with the
    // original would show it.
    original.extras.mutableValue().at(0).items.mutableValue().at(0).name.setValue("other");
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy, assigned);
    // Assignment brought over the value 0 but left the default of the option alone.
    EXPECT_EQ(assigned.period.defaultValue(), 30);
}

TEST(Configuration, ValuesCanBecomeTheDefaults) {
    auto config = loaded(everythingChanged);
    // From here on the changed values are the defaults, nested ones included, so loading an empty
    // tree below brings them back instead of those declared in the class.
    config.syncDefaultValueToCurrent();
    EXPECT_EQ(optionsAtTheirDefault(config).size(), valueOptions(config).size());
    EXPECT_TRUE(config.panel->rows.isDefault());
    config.load(RawConfig());
    EXPECT_EQ(config, loaded(everythingChanged));
}

// Has no options of its own, so a test can attach exactly those it needs by passing the config as
// their parent.
class EmptyConfig : public Configuration {
    KEMRO_CONFIGURATION(EmptyConfig);
};

TEST(Configuration, OptionsOfAnotherClassAreNeitherEqualNorCopied) {
    EmptyConfig other;
    // PanelConfig has a Rows too, but as a number. The path matches and the type does not, so a
    // comparison by path alone would go wrong. The EmptyConfig without options below covers the
    // absent path.
    const Option<std::string> sameKey(&other, "Rows", "", "text");
    auto panel = PanelConfig::withRows(4);
    EXPECT_FALSE(panel.compareHelper(other));
    EXPECT_FALSE(panel.compareHelper(EmptyConfig()));
    panel.copyHelper(other);
    EXPECT_EQ(panel, PanelConfig::withRows(4));
}

TEST(Option, RefusesToBeDeclaredWrongly) {
    // Returns a function, so that the constructor throws inside the matcher and not while its
    // argument is built. The copies are needed because the parameters of `declare` are gone by
    // then.
    const auto declare = [](const char *path, int defaultValue) {
        return [=] {
            ItemConfig parent;
            const Option<int, IntConstrain> option(&parent, path, "", defaultValue,
                                                   IntConstrain(0, 9));
        };
    };
    EXPECT_THAT(declare("a/b", 0),
                Throws<std::invalid_argument>("/ is not allowed in option, option path is a/b"));
    // ItemConfig already has a Name. The default 0 is within 0 to 9, so only the path can be at
    // fault; with 10 below, only the default can.
    EXPECT_THAT(declare("Name", 0), Throws<std::logic_error>("Duplicate option path"));
    EXPECT_THAT(declare("Size", 10),
                Throws<std::invalid_argument>("defaultValue doesn't satisfy constrain"));
}

TEST(Option, KeepsItsValueWhenTheConstraintRefusesAnother) {
    SampleConfig config;
    EXPECT_TRUE(config.period.setValue(1440));
    EXPECT_FALSE(config.period.setValue(1441));
    // Called directly, `unmarshall` reports the refusal and keeps 1440. The fallback to the
    // default comes only with a load of the whole configuration.
    EXPECT_FALSE(config.period.unmarshall(*fromIni("K=-1").get("K"), false));
    EXPECT_EQ(*config.period, 1440);

    EXPECT_TRUE(config.hotkeys.setValue({}));
    // Alt+a would pass alone, but the key without a modifier refuses the list as a whole, so the
    // empty list set before stays.
    EXPECT_FALSE(config.hotkeys.setValue({Key("Alt+a"), Key("a")}));
    EXPECT_THAT(*config.hotkeys, testing::IsEmpty());
}

TEST(Option, UsesItsOwnMarshaller) {
    // Writes a number as that many bars and reads it back as the length of the text, a form that
    // no ordinary number would produce.
    struct Tally {
        void marshall(RawConfig &node, int value) const { node.setValue(std::string(value, '|')); }
        bool unmarshall(int &value, const RawConfig &node, bool) const {
            value = static_cast<int>(node.value().size());
            return true;
        }
    };
    EmptyConfig config;
    Option<int, NoConstrain<int>, Tally> count(&config, "Count", "", 2);
    config.load(fromIni("Count=|||"));
    EXPECT_EQ(*count, 3);

    RawConfig tree;
    config.save(tree);
    // Both calls can share the tree: values go to its top level, descriptions under the name of
    // the class.
    config.dumpDescription(tree);
    EXPECT_EQ(tree.get("Count")->value(), "|||");
    // The default passes through the same marshaller, so 2 is described as two bars.
    EXPECT_EQ(tree.get("EmptyConfig/Count/DefaultValue")->value(), "||");
}

TEST(KeyConstrain, EachFlagLiftsOneRestriction) {
    using enum KeyConstrainFlag;
    const std::pair<KeyConstrainFlags, const char *> cases[] = {
        {{}, "Control+a"},
        {AllowModifierLess, "Control+a a"},
        {AllowModifierOnly, "Control+a Control+Shift_L"},
        {{AllowModifierLess, AllowModifierOnly}, "Control+a a Control+Shift_L Shift_L"},
    };
    for (const auto &[flags, accepted] : cases) {
        // The four keys are all the combinations of with or without a modifier, and ordinary key
        // or modifier as the key itself. With no flag only Control+a passes, and with both flags
        // all four do.
        auto keys = Key::keyListFromString("Control+a a Control+Shift_L Shift_L");
        std::erase_if(keys,
                      [constrain = KeyConstrain(flags)](Key key) { return !constrain.check(key); });
        EXPECT_EQ(Key::keyListToString(keys), accepted);
    }
}

} // namespace
} // namespace kemro
