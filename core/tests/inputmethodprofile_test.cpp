// The group profile: the golden file, what is unusable dropped or kept in place, and saving.

#include "inputmethodprofile.h"

#include <kemro/testing/globalhome.h>
#include <kemro/testing/killedsave.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/profileconfig.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <set>

namespace kemro {
namespace {

using test::readFile;

// GOLDEN_DIR has to be a macro that expands to a string literal, because it is joined to "/" by
// adjacency before the name is appended.
std::string golden(const std::string &name) { return readFile(GOLDEN_DIR "/" + name); }

/// "name[layout]:item/layout,item/layout(default) " for each group in the order.
std::string outline(const ProfileGroups &profile) {
    std::string text;
    for (const auto &name : profile.order) {
        const auto found = profile.groups.find(name);
        // A name in the order with no group of that name is printed as "Gone? ", and a name listed
        // twice prints its group twice. A group the order misses does not appear at all, so this
        // text cannot show that it exists.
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

StoredProfile storedOf(std::string_view text) { return readStoredProfile(text, "profile"); }

// Four input methods count as installed here, and any other name is refused by the predicate. The
// predicate holds a reference to the local set, so it must not be kept beyond this call.
ProfileGroups fromText(std::string_view text) {
    const std::set<std::string> known{"keyboard-us", "keyboard-de", "pinyin", "mozc"};
    return groupsFromProfile(storedOf(text),
                             [&](const std::string &name) { return known.contains(name); });
}

std::string textOf(const Profile &profile) { return profileText(profile).value(); }

/// Saves the text as the profile.
bool saveText(const std::string &text) {
    return StandardPath::global().safeSave(StandardPath::Type::PkgConfig, "profile", [&](int fd) {
        // The size is cast to the signed type of the result, so a negative result compares as
        // unequal instead of turning into a huge unsigned number. A short write also yields false,
        // which tells safeSave that the text is incomplete.
        return fs::safeWrite(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    });
}

// Items without setLayout show an empty layout in the outline, as in "pinyin/". The default of
// Asian is its third item, mozc, which differs from what a group without a DefaultIM ends up with
// in the cases below: its second usable item, or its first when there is just one. A default lost
// on the way would therefore show.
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
    // The order is the reverse of the order in which the sample groups were made, so the file has
    // to follow the list: Asian becomes the first group and Latin the second.
    const auto profile = profileFromGroups(groups, order);
    ASSERT_TRUE(saveText(textOf(profile)));
    const auto saved = home.read(".config/kemro5/profile");
    EXPECT_EQ(saved, golden("profile"));
    EXPECT_EQ(test::configText(profile).value(), saved);

    const auto read = fromText(saved);
    EXPECT_EQ(outline(read), "Asian[us]:keyboard-us/,pinyin/,mozc/jp,(mozc) "
                             "Latin[us]:keyboard-us/,keyboard-de/de,(keyboard-de) ");
    // The outline leaves out the layout of the text itself, so the groups that were read are
    // turned into text again and compared byte for byte. Reading and saving without a change must
    // leave the file as it was.
    EXPECT_EQ(textOf(profileFromGroups(read.groups, read.order)), saved);
}

/// The groups and the group order up to their gaps, as the configuration classes read the INI
/// reader's tree of the text.
Profile configProfile(std::string_view text) {
    InputMethodConfig config;
    config.load(test::fromIni(text));
    Profile profile{.groups = {}, .groupOrder = *config.groupOrder};
    for (const auto &group : *config.groups) {
        // The reference is used up to the end of this pass, and nothing else is appended to
        // profile.groups meanwhile. Appending another group while it is in use could move the
        // elements and leave it dangling.
        auto &read = profile.groups.emplace_back(ProfileGroup{
            .name = *group.name,
            .defaultLayout = *group.defaultLayout,
            .defaultInputMethod = *group.defaultInputMethod,
        });
        for (const auto &item : *group.items) {
            read.items.push_back({.name = *item.name, .layout = *item.layout});
        }
    }
    return profile;
}

/// The values of the groups, items and names of the order that come before gaps.
Profile readValues(const StoredProfile &stored) {
    const auto &order = stored.profile.groupOrder;
    // The first orderRead names are the ones before the first gap. With "0=A" and "2=C" the copy
    // holds A, while C stays behind in stored.profile. The cast is there because iterator
    // arithmetic takes a signed offset.
    Profile profile{.groups = {},
                    .groupOrder = {order.begin(),
                                   order.begin() + static_cast<std::ptrdiff_t>(stored.orderRead)}};
    for (std::size_t g = 0; g < stored.groupsRead; ++g) {
        const auto &group = stored.profile.groups[g];
        auto &read = profile.groups.emplace_back(ProfileGroup{
            .name = group.name,
            .defaultLayout = group.defaultLayout,
            .defaultInputMethod = group.defaultInputMethod,
        });
        // itemsRead runs parallel to the groups: entry g is the number of items of group g that
        // come before a gap. Items beyond that number are still in group.items, so looping over
        // the whole list would compare values that a run does not use.
        for (std::size_t i = 0; i < stored.itemsRead[g]; ++i) {
            read.items.push_back({.name = group.items[i].name, .layout = group.items[i].layout});
        }
    }
    return profile;
}

// No expected values are written out. Each text is read by two routes, by readStoredProfile and by
// the configuration classes over the INI tree, and both results must give the same profile text. A
// new case needs just a name and a text, but it proves agreement between the two readers, not that
// a given value is right.
TEST(InputMethodProfile, ReadsWhatTheConfigurationClassesReadFromTheTreeOfTheFile) {
    using namespace std::string_literals;
    // The texts are std::string because one case contains NUL characters. Its literal has the s
    // suffix, which keeps the full length; converted from a plain literal, that text would end
    // after "Default Layout=u" and the rest of the case would never reach the readers.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"sections in order", "[Groups/0]\nName=A\nDefault Layout=us\nDefaultIM=x\n"
                              "[Groups/0/Items/0]\nName=x\nLayout=de\n[GroupOrder]\n0=A\n"},
        {"sections out of order", "[Groups/1/Items/1]\nName=d\n[Groups/1/Items/0]\nName=c\n"
                                  "[Groups/0/Items/0]\nName=a\n[Groups/1]\nName=B\n"
                                  "[Groups/0]\nName=A\n[GroupOrder]\n1=A\n0=B\n"},
        {"keys that reach below their section", "Groups/0/Name=A\nGroupOrder/0=A\n[Groups/0]\n"
                                                "Items/0/Name=x\nItems/1/Layout=de\n"},
        {"a header alone makes its node", "[Groups/0/Items/0]\n[Groups/1]\nName=B\n"
                                          "[GroupOrder/0/x]\n[GroupOrder]\n1=B\n"},
        {"a bad escape makes no node", "[Groups/0]\nName=A\\q\n[Groups/1]\nName=B\n"
                                       "[Groups/0/Items/0]\nName=x\\q\n"},
        {"[] is the top of the file", "[Groups/0]\nName=A\n[]\nGroups/0/Default Layout=us\n"},
        {"gaps end the lists", "[Groups/0]\nName=A\n[Groups/0/Items/0]\nName=x\n"
                               "[Groups/0/Items/2]\nName=y\n[Groups/2]\nName=C\n"
                               "[GroupOrder]\n0=A\n2=C\n"},
        {"names that are not numbers", "[Groups/00]\nName=A\n[Groups/x]\nName=B\n"
                                       "[Groups/0/Items/+1]\n[Groups/0/Items/0]\nName=x\n"},
        {"the last value wins, keys are not trimmed",
         "[Groups/0]\nName=A\nName =B\nName=C\n#Name=D\n Name = E \n"},
        {"a mark, carriage returns and NULs",
         "\xEF\xBB\xBF[Groups/0]\r\nName=A\r\nDefault Layout=u\0s\n[Groups/1]\0\n"s},
        {"empty segments",
         "[Groups//0]\nName=A\n[Groups/0/]\nName=B\n[Groups/0]\nItems//0/Name=x\n"},
        {"trimmed headers and deep keys", "  [Groups/0]  \nName=A\nItems/0/Name/x=y\n"
                                          "Items/0/Layout/z=w\n"},
    };
    for (const auto &[name, text] : cases) {
        EXPECT_EQ(textOf(readValues(storedOf(text))), textOf(configProfile(text))) << name;
    }
}

// The wording must match the logged line exactly, since the tests compare whole messages. One
// section is named even when several follow gaps: in the case "sections after gaps" it is
// Groups/0/Items/3, although Groups/0/Items/5 and Groups/4 are also out of reach.
std::string gapWarning(const std::string &section) {
    return "Section " + section +
           " of profile follows a gap in the numbering and is not read, nor is any other section "
           "after a gap. Kept, and numbered on from the others by the next save that writes the "
           "file, so that the run after reads them.";
}

TEST(InputMethodProfile, DropsWhatIsNotUsable) {
    // A group that loses all its items is removed from the map but stays in the order, hence "A? "
    // in the third case. A group without a name or layout enters neither, so nothing is printed
    // for it. When a name is repeated, the items are added up while the later layout and default
    // win: A gets layout de and default pinyin, and is printed twice because the order holds its
    // name twice.
    const struct {
        const char *name;
        const char *text;
        const char *groups;
        std::string log;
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
        {"a gap ends a list", "[Groups/1]\nName=A\nDefault Layout=us\n", "",
         gapWarning("Groups/1")},
        {"damaged text", "\x01\n[Groups/0\nName=\xff\n[GroupOrder]\n0\n", "", ""},
    };
    for (const auto &[name, text, groups, log] : cases) {
        // The capture is made anew in each pass and before the text is read, so the messages
        // compared below belong to this case alone. Several messages are joined by line breaks,
        // with none after the last.
        const test::LogCapture capture;
        EXPECT_EQ(outline(fromText(text)), groups) << name;
        EXPECT_EQ(capture.messages(), log) << name;
    }
}

/// "name[layout]:item,item,(default) " for each group in file order, then "|" and the order.
std::string outline(const Profile &profile) {
    // This overload walks the groups as they are stored, so two sections with the same name are
    // printed separately and unusable items are included. Item layouts are left out; a test that
    // depends on them has to compare the written text.
    std::string text;
    for (const auto &group : profile.groups) {
        text += group.name + "[" + group.defaultLayout + "]:";
        for (const auto &item : group.items) {
            text += item.name + ",";
        }
        text += "(" + group.defaultInputMethod + ") ";
    }
    text += "|";
    for (const auto &name : profile.groupOrder) {
        text += " " + name;
    }
    return text;
}

/// Groups in the compact form "A:item,item;B:item", each with layout us and no default.
StoredProfile profileOf(std::string_view groups, std::string_view order) {
    // The compact form is turned into INI text and read back, so that the result carries the
    // counts of what was read as well as the values. "A:gone,pinyin" becomes [Groups/0] with
    // Name=A, then [Groups/0/Items/0] with Name=gone and [Groups/0/Items/1] with Name=pinyin.
    std::string text;
    int index = 0;
    for (const auto &group : stringutils::split(groups, ";")) {
        // Each group needs a colon. Without one, find gives npos, and colon + 1 wraps around to 0,
        // so the whole text would serve both as the name and as the list of items.
        const auto colon = group.find(':');
        const auto prefix = "Groups/" + std::to_string(index++);
        text += "[" + prefix + "]\nName=" + group.substr(0, colon) + "\nDefault Layout=us\n";
        int item = 0;
        for (const auto &name : stringutils::split(group.substr(colon + 1), ",")) {
            text += "[" + prefix + "/Items/" + std::to_string(item++) + "]\nName=" + name + "\n";
        }
    }
    text += "[GroupOrder]\n";
    // The same counter now numbers the names of the order, which must start at 0 again. Going on
    // from the number of groups would leave a gap at the front, and the names would count as not
    // read.
    index = 0;
    for (const auto &name : stringutils::split(order, ",")) {
        text += std::to_string(index++) + "=" + name + "\n";
    }
    return storedOf(text);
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
    // These are the groups the run is said to have read. The list decides what a stored group that
    // is no longer in use means: B was read, so its absence is a removal and it stays gone, while
    // T was not read, so it is kept with its item. Default is not listed either, yet it is in use,
    // and its two item lists are merged into one group.
    const std::set<std::string> read{"A", "B"};
    for (const auto &[name, stored, storedOrder, inUse, order, merged] : cases) {
        // The same profile is passed as the one in use and as the one from before any change, so
        // no default counts as changed. In the first case pinyin was moved to the front: gone
        // stays behind keyboard-us, which preceded it in the file, and gone2 comes last. An item
        // that is both stored and in use, as in "A:gone,keyboard-us", must not be doubled.
        const auto current = profileOf(inUse, order).profile;
        const auto profile = keepUnusable(
            profileOf(stored, storedOrder), current, current,
            [&](const std::string &group) { return read.contains(group); },
            [](const std::string &inputMethod) { return inputMethod.starts_with("gone"); });
        EXPECT_EQ(outline(profile.profile), merged) << name;
    }
}

/// A profile of the groups G0, G1, ..., each of the given number of items, a third of them
/// missing, and its outline once the last group is made current.
std::pair<std::string, std::string> longProfile(int groups, int items) {
    std::string text;
    std::string outline;
    for (int g = 0; g < groups; ++g) {
        const auto section = "[Groups/" + std::to_string(g);
        text += section + "]\nName=G" + std::to_string(g) + "\nDefault Layout=us\n";
        outline += "G" + std::to_string(g) + "[us]:";
        for (int i = 0; i < items; ++i) {
            // Items 1, 4, 7 and so on are missing, so each group begins im0, gone1, im2.
            const auto name = (i % 3 == 1 ? "gone" : "im") + std::to_string(i);
            text += section + "/Items/" + std::to_string(i) + "]\nName=" + name + "\n";
            outline += name + ",";
        }
        // The text sets no DefaultIM, so the default is the second usable item. This is im2 as
        // long as a group has at least three items; a smaller number would make the expected
        // outline wrong.
        outline += "(im2) ";
    }
    // The last group leads the order and the others follow by number: three groups give "G2 G0
    // G1". The caller has to make the same change to the order for the outline to match.
    outline += "| G" + std::to_string(groups - 1);
    for (int g = 0; g + 1 < groups; ++g) {
        outline += " G" + std::to_string(g);
    }
    return {text, outline};
}

/// The outline and the text of what a run saves from the profile in `text` after `change`, in
/// which every input method is there but those whose names begin with "gone". A second save in the
/// same run must write the same.
std::pair<std::string, std::string> savedAfter(std::string_view text,
                                               const std::function<void(ProfileGroups &)> &change) {
    const auto stored = storedOf(text);
    std::set<std::string> unusable;
    auto read = groupsFromProfile(stored, [&](const std::string &name) {
        // An empty name is refused too, and recorded like a missing input method. This occurs when
        // an item has no key that reads as Name, as with "Name = test-im", whose key includes the
        // space. The merge then keeps the item, seen as the empty entry in "B[us]:,pinyin,".
        if (name.empty() || name.starts_with("gone")) {
            unusable.insert(name);
            return false;
        }
        return true;
    });
    // The names are collected before the change is made. A group that the change removes is then
    // still known as read, so the merge drops it; collected afterwards, the group would look like
    // one the run never saw and would come back.
    std::set<std::string> readGroups;
    for (const auto &[name, group] : read.groups) {
        readGroups.insert(name);
    }
    // This is the state before the change. Compared with the state after it, it shows whether a
    // default was picked during the run or merely resulted from reading, so it must be taken
    // before change() alters the groups in place.
    const auto saved = profileFromGroups(read.groups, read.order);
    change(read);
    const auto current = profileFromGroups(read.groups, read.order);
    const auto merge = [&](const StoredProfile &from) {
        return keepUnusable(
            from, current, saved,
            [&](const std::string &name) { return readGroups.contains(name); },
            [&](const std::string &name) { return unusable.contains(name); });
    };
    const auto first = merge(stored);
    // The second save starts from the result of the first, as the next save of the same run would,
    // while the groups in use, the earlier state and the recorded names stay the same. Kept items
    // must be neither doubled nor moved by it.
    const auto again = merge(first);
    const auto once = outline(first.profile);
    const auto written = profileText(first).value();
    // A difference between the two saves is added to the returned text, so it makes the caller's
    // comparison fail and shows up in its message.
    return {again.profile == first.profile ? once : once + " then " + outline(again.profile),
            profileText(again) == written ? written : written + " then differs"};
}

/// "" when the texts are equal, else where they part, briefly: a long one would flood the log.
std::string difference(const std::string &text, const std::string &expected) {
    if (text == expected) {
        return {};
    }
    // When one text is the beginning of the other, the mismatch lies at the end of the shorter
    // one. The position is thus never beyond either text, and both substr calls below stay in
    // range. Parting at 100 prints characters 60 to 179 of each text, as far as they go.
    const auto at = std::ranges::mismatch(text, expected).in1 - text.begin();
    const auto start = at < 40 ? 0 : at - 40;
    return "at " + std::to_string(at) + ": \"" + text.substr(start, 120) + "\" instead of \"" +
           expected.substr(start, 120) + "\"";
}

/// The log lines but those of items that are not valid.
std::string warnings(const test::LogCapture &capture) {
    std::vector<std::string> lines;
    for (auto &line : stringutils::split(capture.messages(), "\n")) {
        // The long profiles give thousands of such lines: 3,333 of the 10,000 items in each group
        // of the first case are missing. Other messages, such as the one for a group that became
        // empty, pass through and fail a case that expects none.
        if (!line.starts_with("Group Item ")) {
            lines.push_back(line);
        }
    }
    return stringutils::join(lines.begin(), lines.end(), "\n");
}

TEST(InputMethodProfile, KeepsWhatTheUserWroteWhateverItsShape) {
    const auto [longText, longOutline] = longProfile(2, 10000);
    const auto [manyText, manyOutline] = longProfile(2000, 3);
    const auto makeCurrent = [](const char *group) {
        return [group](ProfileGroups &read) {
            // The name is erased before it is inserted at the front, so that it appears once. For
            // a group that already stands alone in the order, as in the case with carriage
            // returns, this changes nothing, and the case shows what a plain save does to the
            // file.
            std::erase(read.order, group);
            read.order.insert(read.order.begin(), group);
        };
    };
    // The changes work on the groups as the run sees them, without what was dropped or stands
    // after a gap. The expected outline shows the saved file, with those entries back in it.
    const struct {
        const char *name;
        std::string text;
        std::function<void(ProfileGroups &)> change;
        std::string saved;
        /// The section that the Warn line of a gap names, "" for none.
        const char *gapAt;
        /// The file written, when it is given.
        const char *written = nullptr;
    } cases[] = {
        {"20,000 items", longText, makeCurrent("G1"), longOutline, ""},
        {"2,000 groups", manyText, makeCurrent("G1999"), manyOutline, ""},
        {"a group name written twice",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/0/Items/1]\nName=gone1\n"
         "[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName=pinyin\n"
         "[Groups/2]\nName=A\nDefault Layout=us\n[Groups/2/Items/0]\nName=gone2\n"
         "[Groups/2/Items/1]\nName=mozc\n[Groups/2/Items/2]\nName=gone3\n",
         [](ProfileGroups &read) {
             // Both sections named A are one group in use, holding keyboard-us, mozc and now
             // keyboard-de. The save writes a single section for it, with gone1, gone2 and gone3
             // in their places and the new item at the end, but the order keeps its repeated name:
             // A B A.
             read.groups.at("A").inputMethodList().emplace_back("keyboard-de");
         },
         "A[us]:keyboard-us,gone1,gone2,mozc,gone3,keyboard-de,(mozc) "
         "B[us]:pinyin,(pinyin) | A B A",
         ""},
        {"sections after gaps",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/0/Items/1]\nName=gone\n[Groups/0/Items/3]\nName=mozc\n"
         "[Groups/0/Items/5]\nName=pinyin\n"
         "[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName=pinyin\n"
         "[Groups/4]\nName=D\nDefault Layout=us\n[Groups/4/Items/0]\nName=keyboard-us\n"
         "[Groups/3]\nName=C\nDefault Layout=us\n[Groups/3/Items/0]\nName=keyboard-us\n"
         "[Groups/3/Items/2]\nName=keyboard-de\n",
         [](ProfileGroups &read) {
             // The run sees just keyboard-us in A, because the items 3 and 5 follow gaps. The new
             // item therefore comes after gone and before mozc and pinyin. Groups 3 and 4 are
             // numbered on as C and D, by their numbers and not by their place in the file, and
             // their defaults stay empty because they were never read.
             read.groups.at("A").inputMethodList().emplace_back("keyboard-de");
         },
         "A[us]:keyboard-us,gone,keyboard-de,mozc,pinyin,(keyboard-us) B[us]:pinyin,(pinyin) "
         "C[us]:keyboard-us,keyboard-de,() D[us]:keyboard-us,() | A B C D",
         "Groups/0/Items/3"},
        {"an item listed twice",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/0/Items/1]\nName=gone1\n[Groups/0/Items/2]\nName=mozc\n"
         "[Groups/0/Items/3]\nName=keyboard-us\n[Groups/0/Items/4]\nName=gone2\n"
         "[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName=pinyin\n",
         makeCurrent("B"),
         "A[us]:keyboard-us,gone1,mozc,keyboard-us,gone2,(mozc) B[us]:pinyin,(pinyin) | B A", ""},
        {"what the reader does not take",
         "# Written by hand\n[Notes]\nRemember=this\n\n"
         "[Groups/0]\n# Group Name\nName=A\nMyKey=1\nDefault Layout=us\n"
         "[Groups/0/Items/0]\n# the US layout\nName=keyboard-us\n"
         "[Groups/0/Items/01]\nName=pinyin\n[Groups/0/Items/x]\nName=mozc\n"
         "[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName = test-im\n"
         "[Groups/1/Items/1]\nName=pinyin\nLayout=cn\n"
         "[GroupOrder]\n0=A\n1=B\n# the end\n",
         makeCurrent("B"), "A[us]:keyboard-us,(keyboard-us) B[us]:,pinyin,(pinyin) | B A", "",
         "# Written by hand\n\n[Notes]\nRemember=this\n\n"
         "[Groups/0]\n# Group Name\nName=A\nMyKey=1\n# Layout\nDefault Layout=us\n"
         "# Default Input Method\nDefaultIM=keyboard-us\n\n"
         "[Groups/0/Items/0]\n# the US layout\n# Name\nName=keyboard-us\n# Layout\nLayout=\n\n"
         "[Groups/0/Items/01]\nName=pinyin\n\n[Groups/0/Items/x]\nName=mozc\n\n"
         "[Groups/1]\n# Group Name\nName=B\n# Layout\nDefault Layout=us\n"
         "# Default Input Method\nDefaultIM=pinyin\n\n"
         "[Groups/1/Items/0]\nName = test-im\n\n"
         "[Groups/1/Items/1]\n# Name\nName=pinyin\n# Layout\nLayout=cn\n\n"
         "[GroupOrder]\n0=B\n1=A\n# the end\n\n"},
        {"a file with carriage returns",
         "# Written by hand\r\n[Groups/0]\r\nName=A\r\nMyKey=1\r\nDefault Layout=us\r\n"
         "[Groups/0/Items/0]\r\nName=keyboard-us\r\n[Notes]\r\nKeep=me\r\n\r\n# the end\r",
         makeCurrent("A"), "A[us]:keyboard-us,(keyboard-us) | A", "",
         "# Written by hand\n\n"
         "[Groups/0]\n# Group Name\nName=A\nMyKey=1\n# Layout\nDefault Layout=us\n"
         "# Default Input Method\nDefaultIM=keyboard-us\n\n"
         "[Groups/0/Items/0]\n# Name\nName=keyboard-us\n# Layout\nLayout=\n\n"
         "[Notes]\nKeep=me\n\n# the end\n\n[GroupOrder]\n0=A\n\n"},
        {"a group order with a gap",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName=pinyin\n"
         "[GroupOrder]\n0=B\n2=A\n",
         [](ProfileGroups &read) {
             // The name at 2 follows a gap in the order, but group A itself was read from its own
             // section. The save must therefore keep A after B in the order and not treat it as
             // removed. The default of B stays pinyin, as it was settled before the second item
             // was added.
             read.groups.at("B").inputMethodList().emplace_back("keyboard-de");
         },
         "A[us]:keyboard-us,(keyboard-us) B[us]:pinyin,keyboard-de,(pinyin) | B A", "GroupOrder/2"},
        {"sections beside a group that was removed",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName=pinyin\n# about B\n"
         "MyKey=2\n[Notes]\nKeep=me\n[Groups/1/Items/x]\nName=mozc\n",
         [](ProfileGroups &read) {
             // Both places have to be cleared, since a name left in the order would be saved
             // without its group. With B go its item, its own key, the comment in its section and
             // the section Groups/1/Items/x, while [Notes], which stands between them in the file,
             // is kept.
             read.groups.erase("B");
             std::erase(read.order, "B");
         },
         "A[us]:keyboard-us,(keyboard-us) | A", "",
         "[Groups/0]\n# Group Name\nName=A\n# Layout\nDefault Layout=us\n"
         "# Default Input Method\nDefaultIM=keyboard-us\n\n"
         "[Groups/0/Items/0]\n# Name\nName=keyboard-us\n# Layout\nLayout=\n\n"
         "[Notes]\nKeep=me\n\n[GroupOrder]\n0=A\n\n"},
        {"keys of other sections that reach a group or an item",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
         "[Groups/2]\nName=C\nDefault Layout=us\n[Groups/2/Items/0]\nName=pinyin\n"
         "[Groups]\n2/Note=c\n2/Items/0=d\n",
         [](ProfileGroups &read) {
             // Group C moves from number 2 to 1 because of the gap. The keys "2/Note" and
             // "2/Items/0" in [Groups] belong to it by their full path, so they have to move
             // along: they end up as Note=c and Items/0=d in [Groups/1]. Left where they were,
             // they would name a group number that is no longer in the file.
             read.groups.at("A").inputMethodList().emplace_back("keyboard-de");
         },
         "A[us]:keyboard-us,keyboard-de,(keyboard-us) C[us]:pinyin,() | A C", "Groups/2",
         "[Groups/0]\n# Group Name\nName=A\n# Layout\nDefault Layout=us\n"
         "# Default Input Method\nDefaultIM=keyboard-us\n\n"
         "[Groups/0/Items/0]\n# Name\nName=keyboard-us\n# Layout\nLayout=\n\n"
         "[Groups/0/Items/1]\n# Name\nName=keyboard-de\n# Layout\nLayout=\n\n"
         "[Groups/1]\n# Group Name\nName=C\n# Layout\nDefault Layout=us\n"
         "# Default Input Method\nDefaultIM=\nItems/0=d\nNote=c\n\n"
         "[Groups/1/Items/0]\n# Name\nName=pinyin\n# Layout\nLayout=\n\n"
         "[GroupOrder]\n0=A\n1=C\n\n"},
    };
    for (const auto &[name, text, change, saved, gapAt, written] : cases) {
        const test::LogCapture capture;
        const auto [outline, file] = savedAfter(text, change);
        EXPECT_EQ(difference(outline, saved), "") << name;
        // A null pointer means that the case checks the outline alone. The written text is given
        // where comments, foreign keys, blank lines or line ends matter, which the outline cannot
        // show.
        if (written) {
            EXPECT_EQ(difference(file, written), "") << name;
        }
        // An empty gapAt expects no warning at all. Otherwise the warning must come exactly once,
        // although savedAfter merges twice.
        EXPECT_EQ(warnings(capture), *gapAt ? gapWarning(gapAt) : "") << name;
    }
}

TEST(InputMethodProfile, KeepsADefaultInputMethodThatCouldNotBeUsed) {
    auto stored = profileOf("A:keyboard-us,gone", "A");
    stored.profile.groups[0].defaultInputMethod = "gone";
    auto inUse = profileOf("A:keyboard-us", "A").profile;
    inUse.groups[0].defaultInputMethod = "keyboard-us";
    // Just the state from before the change differs between the two calls; the stored profile with
    // default gone and the one in use with default keyboard-us stay the same.
    const auto merge = [&](const Profile &saved) {
        return outline(keepUnusable(
                           stored, inUse, saved, [](const std::string &) { return true; },
                           [](const std::string &inputMethod) { return inputMethod == "gone"; })
                           .profile);
    };
    // The default in use equals the earlier one, so keyboard-us merely stood in for the missing
    // input method, and the stored default gone is written back.
    EXPECT_EQ(merge(inUse), "A[us]:keyboard-us,gone,(gone) | A");
    // The user picked the default in use since it was read.
    auto read = inUse;
    // Now the earlier default is empty and the one in use is keyboard-us. This difference counts
    // as a choice, which must win over the stored default, while the item gone is still kept in
    // the list.
    read.groups[0].defaultInputMethod = "";
    EXPECT_EQ(merge(read), "A[us]:keyboard-us,gone,(keyboard-us) | A");
}

TEST(InputMethodProfile, WritesEveryGroupOnceEvenWhenTheOrderMissesIt) {
    const auto groups = sampleGroups();
    // The order names Latin twice and Asian not at all. Latin must be written once, and Asian has
    // to follow after the ordered groups, or saving would lose it. The order itself is passed on
    // unchanged, including the repetition.
    const auto profile = profileFromGroups(groups, {"Latin", "Latin"});
    // The size is asserted and not merely expected, because the lines below index the second group
    // and must not run when there are fewer.
    ASSERT_EQ(profile.groups.size(), 2u);
    EXPECT_EQ(profile.groups[0].name, "Latin");
    EXPECT_EQ(profile.groups[1].name, "Asian");
    EXPECT_EQ(profile.groupOrder, (std::vector<std::string>{"Latin", "Latin"}));
}

TEST(InputMethodProfile, IsNeverTornByAProcessThatIsKilledWhileSaving) {
    const auto &home = test::globalHome();
    auto groups = sampleGroups();
    for (int i = 0; i < 40; ++i) {
        // The forty items add 2,400 characters of layout names alone, so the file to be saved is
        // far longer than the sample. Repeating an input method within a group is allowed.
        groups.at("Asian").inputMethodList().emplace_back("pinyin").setLayout(std::string(60, 'x'));
    }
    // The two texts hold the same groups in opposite order, so they differ in content from the
    // first group on.
    const std::string whole[] = {textOf(profileFromGroups(groups, {"Asian", "Latin"})),
                                 textOf(profileFromGroups(groups, {"Latin", "Asian"}))};
    const auto problem =
        test::killWhileSaving([&](int i) { return saveText(whole[i % 2]); },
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
