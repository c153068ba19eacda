#include "inputmethodprofile.h"

#include <kemro/config/iniparser.h>
#include <kemro/testing/globalhome.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/killedsave.h>
#include <kemro/testing/logcapture.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>

#include <set>

namespace kemro {
namespace {

using test::readFile;

std::string golden(const std::string &name) { return readFile(GOLDEN_DIR "/" + name); }

/// "name[layout]:item/layout,item/layout(default) " for each group in the order.
std::string outline(const ProfileGroups &profile) {
    std::string text;
    for (const auto &name : profile.order) {
        const auto found = profile.groups.find(name);
        if (found == profile.groups.end()) {
            text += name + "? ";
            continue;
        }
        const auto &group = found->second;
        text += name + "[" + group.defaultLayout() + "]:";
        for (const auto &item : group.inputMethodList()) {
            text += item.name() + "/" + item.layout() + ",";
        }
        text += "(" + group.defaultInputMethod() + ") ";
    }
    return text;
}

ProfileGroups fromText(std::string_view text) {
    InputMethodConfig profile;
    profile.load(test::fromIni(text));
    const std::set<std::string> known{"keyboard-us", "keyboard-de", "pinyin", "mozc"};
    return groupsFromProfile(profile,
                             [&](const std::string &name) { return known.contains(name); });
}

InputMethodGroupMap sampleGroups() {
    InputMethodGroupMap groups;
    InputMethodGroup latin("Latin");
    latin.setDefaultLayout("us");
    latin.inputMethodList().emplace_back("keyboard-us");
    latin.inputMethodList().emplace_back("keyboard-de").setLayout("de");
    latin.setDefaultInputMethod("keyboard-de");
    InputMethodGroup asian("Asian");
    asian.setDefaultLayout("us");
    asian.inputMethodList().emplace_back("keyboard-us");
    asian.inputMethodList().emplace_back("pinyin");
    asian.inputMethodList().emplace_back("mozc").setLayout("jp");
    asian.setDefaultInputMethod("mozc");
    groups.emplace("Latin", latin);
    groups.emplace("Asian", asian);
    return groups;
}

TEST(InputMethodProfile, RoundTripsThroughTheGoldenFile) {
    const auto &home = test::globalHome();
    const auto groups = sampleGroups();
    const std::vector<std::string> order{"Asian", "Latin"};
    ASSERT_TRUE(safeSaveAsIni(profileFromGroups(groups, order), "profile"));
    const auto saved = home.read(".config/kemro5/profile");
    EXPECT_EQ(saved, golden("profile"));

    const auto read = fromText(saved);
    EXPECT_EQ(outline(read), "Asian[us]:keyboard-us/,pinyin/,mozc/jp,(mozc) "
                             "Latin[us]:keyboard-us/,keyboard-de/de,(keyboard-de) ");
    EXPECT_EQ(test::toIni([&] {
                  RawConfig tree;
                  profileFromGroups(read.groups, read.order).save(tree);
                  return tree;
              }()),
              saved);
}

TEST(InputMethodProfile, DropsWhatIsNotUsable) {
    const struct {
        const char *name;
        const char *text;
        const char *groups;
        const char *log;
    } cases[] = {
        {"no GroupOrder keeps the file order",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/1]\nName=B\nDefault Layout=de\n[Groups/1/Items/0]\nName=pinyin\n",
         "A[us]:keyboard-us/,(keyboard-us) B[de]:pinyin/,(pinyin) ", ""},
        {"GroupOrder is taken as it is",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/1]\nName=B\nDefault Layout=de\n[Groups/1/Items/0]\nName=pinyin\n"
         "[GroupOrder]\n0=B\n1=Gone\n",
         "B[de]:pinyin/,(pinyin) Gone? ", ""},
        {"unknown items and the empty group",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=gone\n"
         "[Groups/0/Items/1]\nName=also-gone\n"
         "[Groups/1]\nName=B\nDefault Layout=us\nDefaultIM=mozc\n[Groups/1/Items/0]\nName=lost\n"
         "[Groups/1/Items/1]\nName=keyboard-us\n[Groups/1/Items/2]\nName=mozc\nLayout=jp\n",
         "A? B[us]:keyboard-us/,mozc/jp,(mozc) ",
         "Group Item gone in group A is not valid. Removed.\n"
         "Group Item also-gone in group A is not valid. Removed.\n"
         "Group A is empty. Removed.\n"
         "Group Item lost in group B is not valid. Removed."},
        {"no name or no layout is dropped silently",
         "[Groups/0]\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/1]\nName=B\n[Groups/1/Items/0]\nName=keyboard-us\n"
         "[Groups/2]\nName=C\nDefault Layout=us\n[Groups/2/Items/0]\nName=keyboard-us\n",
         "C[us]:keyboard-us/,(keyboard-us) ", ""},
        {"a repeated name adds to its first group",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/1]\nName=A\nDefault Layout=de\nDefaultIM=pinyin\n"
         "[Groups/1/Items/0]\nName=pinyin\n",
         "A[de]:keyboard-us/,pinyin/,(pinyin) A[de]:keyboard-us/,pinyin/,(pinyin) ", ""},
        {"a gap ends a list", "[Groups/1]\nName=A\nDefault Layout=us\n", "", ""},
        {"damaged text", "\x01\n[Groups/0\nName=\xff\n[GroupOrder]\n0\n", "", ""},
    };
    for (const auto &[name, text, groups, log] : cases) {
        const test::LogCapture capture;
        EXPECT_EQ(outline(fromText(text)), groups) << name;
        EXPECT_EQ(capture.messages(), log) << name;
    }
}

/// "name[layout]:item,item,(default) " for each group in file order, then "|" and the order.
std::string outline(const InputMethodConfig &profile) {
    std::string text;
    for (const auto &group : *profile.groups) {
        text += *group.name + "[" + *group.defaultLayout + "]:";
        for (const auto &item : *group.items) {
            text += *item.name + ",";
        }
        text += "(" + *group.defaultInputMethod + ") ";
    }
    text += "|";
    for (const auto &name : *profile.groupOrder) {
        text += " " + name;
    }
    return text;
}

/// Groups in the compact form "A:item,item;B:item", each with layout us and no default.
InputMethodConfig profileOf(std::string_view groups, std::string_view order) {
    std::string text;
    int index = 0;
    for (const auto &group : stringutils::split(groups, ";")) {
        const auto colon = group.find(':');
        const auto prefix = "Groups/" + std::to_string(index++);
        text += "[" + prefix + "]\nName=" + group.substr(0, colon) + "\nDefault Layout=us\n";
        int item = 0;
        for (const auto &name : stringutils::split(group.substr(colon + 1), ",")) {
            text += "[" + prefix + "/Items/" + std::to_string(item++) + "]\nName=" + name + "\n";
        }
    }
    text += "[GroupOrder]\n";
    index = 0;
    for (const auto &name : stringutils::split(order, ",")) {
        text += std::to_string(index++) + "=" + name + "\n";
    }
    InputMethodConfig profile;
    profile.load(test::fromIni(text));
    return profile;
}

TEST(InputMethodProfile, KeepsWhatCouldNotBeUsedInItsPlace) {
    const struct {
        const char *name;
        const char *stored, *storedOrder, *inUse, *order, *merged;
    } cases[] = {
        {"items", "A:keyboard-us,gone,pinyin,gone2", "A", "A:pinyin,keyboard-us", "A",
         "A[us]:pinyin,keyboard-us,gone,gone2,() | A"},
        {"an item first", "A:gone,keyboard-us", "A", "A:keyboard-us,pinyin", "A",
         "A[us]:gone,keyboard-us,pinyin,() | A"},
        {"groups", "A:keyboard-us;T:gone;B:pinyin", "A,T,B", "A:keyboard-us;B:pinyin", "B,A",
         "A[us]:keyboard-us,() T[us]:gone,() B[us]:pinyin,() | B A T"},
        {"a removed group", "A:keyboard-us,gone;B:pinyin", "A,B", "A:keyboard-us", "A",
         "A[us]:keyboard-us,gone,() | A"},
        {"a new group", "T:gone", "T", "N:keyboard-us", "N",
         "T[us]:gone,() N[us]:keyboard-us,() | T N"},
        {"an input method that came back and was placed", "A:keyboard-us,gone", "A",
         "A:gone,keyboard-us", "A", "A[us]:gone,keyboard-us,() | A"},
        {"a group that was not read, in use again", "Default:gone", "Default",
         "Default:keyboard-us", "Default", "Default[us]:gone,keyboard-us,() | Default"},
    };
    const std::set<std::string> read{"A", "B"};
    for (const auto &[name, stored, storedOrder, inUse, order, merged] : cases) {
        const auto current = profileOf(inUse, order);
        const auto profile = keepUnusable(
            profileOf(stored, storedOrder), current, current,
            [&](const std::string &group) { return read.contains(group); },
            [](const std::string &inputMethod) { return inputMethod.starts_with("gone"); });
        EXPECT_EQ(outline(profile), merged) << name;
    }
}

TEST(InputMethodProfile, KeepsADefaultInputMethodThatCouldNotBeUsed) {
    auto stored = profileOf("A:keyboard-us,gone", "A");
    stored.groups.mutableValue()[0].defaultInputMethod.setValue("gone");
    auto inUse = profileOf("A:keyboard-us", "A");
    inUse.groups.mutableValue()[0].defaultInputMethod.setValue("keyboard-us");
    const auto merge = [&](const InputMethodConfig &saved) {
        return outline(keepUnusable(
            stored, inUse, saved, [](const std::string &) { return true; },
            [](const std::string &inputMethod) { return inputMethod == "gone"; }));
    };
    EXPECT_EQ(merge(inUse), "A[us]:keyboard-us,gone,(gone) | A");
    // The user picked the default in use since it was read.
    auto read = inUse;
    read.groups.mutableValue()[0].defaultInputMethod.setValue("");
    EXPECT_EQ(merge(read), "A[us]:keyboard-us,gone,(keyboard-us) | A");
}

TEST(InputMethodProfile, WritesEveryGroupOnceEvenWhenTheOrderMissesIt) {
    const auto groups = sampleGroups();
    const auto profile = profileFromGroups(groups, {"Latin", "Latin"});
    ASSERT_EQ(profile.groups->size(), 2u);
    EXPECT_EQ(*(*profile.groups)[0].name, "Latin");
    EXPECT_EQ(*(*profile.groups)[1].name, "Asian");
    EXPECT_EQ(*profile.groupOrder, (std::vector<std::string>{"Latin", "Latin"}));
}

TEST(InputMethodProfile, IsNeverTornByAProcessThatIsKilledWhileSaving) {
    const auto &home = test::globalHome();
    auto groups = sampleGroups();
    for (int i = 0; i < 40; ++i) {
        groups.at("Asian").inputMethodList().emplace_back("pinyin").setLayout(std::string(60, 'x'));
    }
    const InputMethodConfig versions[] = {profileFromGroups(groups, {"Asian", "Latin"}),
                                          profileFromGroups(groups, {"Latin", "Asian"})};
    std::vector<std::string> whole;
    for (const auto &version : versions) {
        RawConfig tree;
        version.save(tree);
        whole.push_back(test::toIni(tree).value());
    }
    const auto problem =
        test::killWhileSaving([&](int i) { return safeSaveAsIni(versions[i % 2], "profile"); },
                              [&]() -> std::string {
                                  const auto onDisk = home.read(".config/kemro5/profile");
                                  return onDisk == whole[0] || onDisk == whole[1]
                                             ? ""
                                             : std::to_string(onDisk.size()) + " bytes";
                              },
                              30);
    EXPECT_EQ(problem, "");
}

} // namespace
} // namespace kemro
