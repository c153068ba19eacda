// How option values are stored: booleans, integers, keys, enumerations, translations and lists.

#include <kemro/config/marshall.h>

#include <kemro/testing/initext.h>
#include <kemro/testing/outline.h>
#include <kemro/testing/sampleconfig.h>

#include <gmock/gmock.h>

#include <optional>

namespace kemro {
namespace {

using test::fromIni;
using test::outline;
using test::Side;

/// What the node "K" of an INI text unmarshals to.
template <typename T>
std::optional<T> read(const std::string &ini, T value = T()) {
    const auto tree = fromIni(ini);
    return unmarshallOption(value, *tree.get("K"), true) ? std::optional(value) : std::nullopt;
}

/// The tree of an INI text after a value is marshalled into its node "K".
std::string written(const auto &value, const std::string &ini = "") {
    auto tree = fromIni(ini);
    marshallOption(*tree.get("K", true), value);
    return outline(tree);
}

TEST(Marshall, BooleansAreExact) {
    EXPECT_EQ(read<bool>("K=True"), true);
    EXPECT_EQ(read<bool>("K=False", true), false);
    for (const char *ini : {"K=true", "K=TRUE", "K=1", "K=", "K= True"}) {
        EXPECT_EQ(read<bool>(ini), std::nullopt) << ini;
    }
    EXPECT_EQ(written("not a boolean"), "K=not a boolean;");
}

TEST(Marshall, IntegersAreLenientAboutWhatSurroundsThem) {
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"K= +7", 7},
        {"K=12abc", 12},
        {"K=010", 10},
        {"K=-2147483648", -2147483648},
        {"K=", std::nullopt},
        {"K=abc", std::nullopt},
        {"K=2147483648", std::nullopt},
    };
    for (const auto &[ini, value] : cases) {
        EXPECT_EQ(read<int>(ini), value) << ini;
    }
}

TEST(Marshall, AnUnknownKeyNameGivesNoKey) { EXPECT_EQ(read("K=nonsense", Key("a")), Key()); }

TEST(Marshall, EnumerationsGoByName) {
    EXPECT_EQ(read<Side>("K=Both"), Side::Both);
    EXPECT_EQ(read<Side>("K=2"), std::nullopt);
    EXPECT_EQ(written(std::vector{Side::Left, Side{3}, Side{-1}}), "K=;K/0=Left;K/1=;K/2=;");
}

TEST(Marshall, TranslationsAreSiblings) {
    EXPECT_EQ(written(test::sampleTitle()), "K=Title;K[de]=Titel;");

    I18NString stale("stale");
    stale.set("stale", "it");
    EXPECT_EQ(read("K[de]=Titel\nK=replaced\nK[]=Title\nKK[fr]=x\nK[fr=x\nK[=x", stale),
              test::sampleTitle());

    RawConfig orphan;
    marshallOption(orphan, test::sampleTitle());
    EXPECT_TRUE(unmarshallOption(stale, orphan, false));
    EXPECT_EQ(stale, I18NString("Title"));
}

TEST(Marshall, ListsAreReadUpToTheFirstGapAndRefusedAsAWhole) {
    const std::pair<const char *, std::optional<std::vector<int>>> cases[] = {
        {"[K]\n1=11\n0=10\n3=13\nx=bad", {{10, 11}}},
        {"[K]\n1=11", std::vector<int>()},
        {"[K]\n0=10\n1=bad", std::nullopt},
    };
    for (const auto &[ini, values] : cases) {
        EXPECT_EQ(read(ini, std::vector{99}), values) << ini;
    }
}

TEST(Marshall, ListsReplaceTheChildrenOfTheirNodeAndMayNest) {
    const std::vector<std::vector<bool>> nested{{true, false}, {}};
    EXPECT_EQ(written(nested, "K=kept\nK/2=old"), "K=kept;K/0=;K/0/0=True;K/0/1=False;K/1=;");
    EXPECT_EQ(read<std::vector<std::vector<bool>>>("K/0/0=True\nK/0/1=False\nK/1="), nested);
}

} // namespace
} // namespace kemro
