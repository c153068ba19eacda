// Addon descriptions: defaults, every key, validity, dependency items and the enable override.

#include <kemro/core/addoninfo.h>

#include <kemro/config/rawconfig.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/logcapture.h>

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Pair;

std::vector<std::pair<std::string, std::string>>
withVersions(const AddonInfo::DependencyList &list) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto &[name, version] : list) {
        result.emplace_back(name, version.toString());
    }
    return result;
}

std::unique_ptr<AddonInfo> loaded(const std::string &uniqueName, const std::string &ini) {
    auto info = std::make_unique<AddonInfo>(uniqueName);
    info->load(test::fromIni(ini));
    return info;
}

TEST(AddonInfo, StartsInvalidWithEveryDefault) {
    const AddonInfo info("fresh");
    EXPECT_FALSE(info.isValid());
    EXPECT_EQ(info.uniqueName(), "fresh");
    EXPECT_EQ(info.version().toString(), "0.1.0");
    EXPECT_TRUE(info.isEnabled());
}

TEST(AddonInfo, TypeAndLibraryAloneMakeAValidDescription) {
    const auto info = loaded("minimal", "[Addon]\nType=SharedLibrary\nLibrary=minimal\n");
    EXPECT_TRUE(info->isValid());
    EXPECT_EQ(info->type(), "SharedLibrary");
    EXPECT_EQ(info->library(), "minimal");
    EXPECT_EQ(info->name().defaultString(), "");
    EXPECT_EQ(info->version().toString(), "0.1.0");
    EXPECT_TRUE(info->isDefaultEnabled());
    EXPECT_FALSE(info->isConfigurable());
    EXPECT_FALSE(info->onDemand());
    EXPECT_EQ(info->category(), AddonCategory::InputMethod);
    EXPECT_EQ(info->uiType(), UIType::PhyscialKeyboard);
    EXPECT_EQ(info->uiPriority(), 0);
    EXPECT_TRUE(info->dependencies().empty());
    EXPECT_TRUE(info->optionalDependenciesWithVersion().empty());
}

TEST(AddonInfo, ReadsEveryKey) {
    const auto info = loaded("full", R"([Addon]
Name=Full
Name[de]=Voll
Comment=Everything set
Version=2.3.4-beta
Type=StaticLibrary
Library=export:full
Configurable=True
Enabled=False
Category=UI
OnDemand=True
UIPriority=-7
UIType=OnScreenKeyboard
[Addon/Dependencies]
0=core:5.0.0
1=base
[Addon/OptionalDependencies]
0=extra:1.2.0
)");
    EXPECT_TRUE(info->isValid());
    EXPECT_EQ(info->name().defaultString(), "Full");
    EXPECT_EQ(info->name().match("de"), "Voll");
    EXPECT_EQ(info->comment().defaultString(), "Everything set");
    EXPECT_EQ(info->version().toString(), "2.3.4-beta");
    EXPECT_EQ(info->library(), "export:full");
    EXPECT_TRUE(info->isConfigurable());
    EXPECT_FALSE(info->isDefaultEnabled());
    EXPECT_EQ(info->category(), AddonCategory::UI);
    EXPECT_TRUE(info->onDemand());
    EXPECT_EQ(info->uiPriority(), -7);
    EXPECT_EQ(info->uiType(), UIType::OnScreenKeyboard);
    EXPECT_THAT(info->dependencies(), ElementsAre("core", "base"));
    EXPECT_THAT(withVersions(info->dependenciesWithVersion()),
                ElementsAre(Pair("core", "5.0.0"), Pair("base", "0.1.0")));
    EXPECT_THAT(info->optionalDependencies(), ElementsAre("extra"));
    EXPECT_THAT(withVersions(info->optionalDependenciesWithVersion()),
                ElementsAre(Pair("extra", "1.2.0")));
}

TEST(AddonInfo, NeedsAUniqueNameATypeAndALibrary) {
    struct Case {
        const char *what;
        std::string uniqueName;
        std::string ini;
    };
    const Case cases[] = {
        {"empty file", "a", ""},
        {"no Type", "a", "[Addon]\nLibrary=a\nName=A\n"},
        {"empty Type", "a", "[Addon]\nType=\nLibrary=a\n"},
        {"no Library", "a", "[Addon]\nType=SharedLibrary\n"},
        {"empty Library", "a", "[Addon]\nType=SharedLibrary\nLibrary=\n"},
        {"keys outside the section", "a", "Type=SharedLibrary\nLibrary=a\n"},
        {"no unique name", "", "[Addon]\nType=SharedLibrary\nLibrary=a\n"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(loaded(c.uniqueName, c.ini)->isValid()) << c.what;
    }
}

TEST(AddonInfo, MalformedAndUnknownValuesTakeTheirDefaults) {
    const auto info = loaded("odd", R"([Addon]
Type=SharedLibrary
Library=odd
Version=not a version
Configurable=maybe
Enabled=sometimes
Category=Bogus
UIPriority=high
UIType=PhysicalKeyboard
Unknown=ignored
)");
    EXPECT_TRUE(info->isValid());
    EXPECT_EQ(info->version().toString(), "0.1.0");
    EXPECT_FALSE(info->isConfigurable());
    EXPECT_TRUE(info->isDefaultEnabled());
    EXPECT_EQ(info->category(), AddonCategory::InputMethod);
    EXPECT_EQ(info->uiPriority(), 0);
    EXPECT_EQ(info->uiType(), UIType::PhyscialKeyboard);

    // The misspelt name is the stored one; the English word is not.
    EXPECT_EQ(loaded("ui", "[Addon]\nType=T\nLibrary=l\nUIType=OnScreenKeyboard\n")->uiType(),
              UIType::OnScreenKeyboard);
    EXPECT_EQ(loaded("ui", "[Addon]\nType=T\nLibrary=l\nUIType=PhyscialKeyboard\n")->uiType(),
              UIType::PhyscialKeyboard);
}

TEST(AddonInfo, ParsesDependencyItems) {
    struct Case {
        std::string item;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"foo", {{"foo", "0.1.0"}}},
        {"foo:1.2.3", {{"foo", "1.2.3"}}},
        {"foo:", {{"foo", "0.1.0"}}},
        {":1.0", {{"1.0", "0.1.0"}}},
        {"foo:bar", {}},
        {"a:b:c", {}},
        {":", {}},
        {"", {}},
        {"core:6.0.0", {{"core", "6.0.0"}}},
    };
    for (const auto &c : cases) {
        for (const char *key : {"Dependencies", "OptionalDependencies"}) {
            const auto info = loaded("a", "[Addon]\nType=T\nLibrary=l\n[Addon/" + std::string(key) +
                                              "]\n0=" + c.item + "\n");
            const bool required = std::string(key) == "Dependencies";
            const auto &names = required ? info->dependencies() : info->optionalDependencies();
            const auto &versions = required ? info->dependenciesWithVersion()
                                            : info->optionalDependenciesWithVersion();
            EXPECT_THAT(withVersions(versions), ElementsAreArray(c.expected))
                << key << " item '" << c.item << "'";
            ASSERT_EQ(names.size(), c.expected.size()) << key << " item '" << c.item << "'";
            for (std::size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(names[i], c.expected[i].first);
            }
        }
    }
}

TEST(AddonInfo, DroppedItemsKeepTheOthersInOrderAndAreNamedInTheLog) {
    const test::LogCapture log("default=3");
    const auto info =
        loaded("a", "[Addon]\nType=T\nLibrary=l\n[Addon/Dependencies]\n0=x\n1=y:bad\n2=z:2.0.0\n");
    EXPECT_EQ(log.messages(), "Ignored the dependency \"y:bad\" of addon a: it is not NAME or "
                              "NAME:MAJOR.MINOR.PATCH.");
    EXPECT_THAT(info->dependencies(), ElementsAre("x", "z"));
    EXPECT_THAT(withVersions(info->dependenciesWithVersion()),
                ElementsAre(Pair("x", "0.1.0"), Pair("z", "2.0.0")));
}

TEST(AddonInfo, LoadingAgainReplacesTheDependencies) {
    AddonInfo info("a");
    info.load(test::fromIni("[Addon]\nType=T\nLibrary=l\n[Addon/Dependencies]\n0=x\n"));
    info.load(test::fromIni("[Addon]\nType=T\nLibrary=l\n[Addon/Dependencies]\n0=y\n"));
    EXPECT_THAT(info.dependencies(), ElementsAre("y"));
    EXPECT_EQ(info.dependenciesWithVersion().size(), 1U);
}

TEST(AddonInfo, TheOverrideDecidesOnlyWhetherItIsEnabled) {
    struct Case {
        const char *enabledKey;
        OverrideEnabled override;
        bool defaultEnabled;
        bool enabled;
    };
    const Case cases[] = {
        {"True", OverrideEnabled::NotOverridden, true, true},
        {"False", OverrideEnabled::NotOverridden, false, false},
        {"True", OverrideEnabled::ForceDisabled, true, false},
        {"False", OverrideEnabled::ForceEnabled, false, true},
        {"True", OverrideEnabled::ForceEnabled, true, true},
    };
    for (const auto &c : cases) {
        auto info =
            loaded("a", std::string("[Addon]\nType=T\nLibrary=l\nEnabled=") + c.enabledKey + "\n");
        info->setOverrideEnabled(c.override);
        EXPECT_EQ(info->isDefaultEnabled(), c.defaultEnabled) << c.enabledKey;
        EXPECT_EQ(info->isEnabled(), c.enabled) << c.enabledKey << static_cast<int>(c.override);
    }
}

} // namespace
} // namespace kemro
