// The input method manager: entries, the profile and its saves, and changing the groups.

#include <kemro/core/inputmethodmanager.h>

#include <kemro/config/iniparser.h>
#include <kemro/core/addonfactory.h>
#include <kemro/core/addonmanager.h>
#include <kemro/core/inputmethodengine.h>
#include <kemro/testing/globalhome.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/matchers.h>
#include <kemro/utils/stringutils.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Runs the manager on real files under a test home directory and on addons served from a static
// table. Tests write a profile or descriptions, call the fixture's load(), and then check the
// groups as text, the recorded signals and the captured log. Each load() replaces the manager and
// its addons, so references from an earlier one must not be used after it, and state passes from
// one manager to the next through the files alone.
std::string golden(const std::string &name) { return test::readFile(GOLDEN_DIR "/" + name); }

void writeProfile(std::string_view text) {
    test::globalHome().write(".config/kemro5/profile", text);
}
std::string savedProfile() { return test::globalHome().read(".config/kemro5/profile"); }

// The file's base name becomes the unique name of the entry. The section heading is added here, so
// the keys are just the lines below it.
void writeDescription(const std::string &uniqueName, std::string_view keys) {
    test::globalHome().write(".local/share/kemro5/inputmethod/" + uniqueName + ".conf",
                             "[InputMethod]\n" + std::string(keys));
}

// The name is never empty, even for an empty unique name, which gives "Engine ". An entry made
// that way is therefore dropped for its unique name and not for its name.
InputMethodEntry makeEntry(const std::string &uniqueName, const std::string &addon) {
    return InputMethodEntry(uniqueName, "Engine " + uniqueName, "", addon);
}

/// Lists the entries that it is given; handles no key.
class ListingEngine : public InputMethodEngine {
public:
    // Takes a function and not a vector, so that each call of listInputMethods can give away a
    // freshly built list.
    explicit ListingEngine(std::function<std::vector<InputMethodEntry>()> list)
        : list_(std::move(list)) {}
    std::vector<InputMethodEntry> listInputMethods() override { return list_(); }
    void keyEvent(const InputMethodEntry & /*entry*/, KeyEvent & /*event*/) override {}

private:
    std::function<std::vector<InputMethodEntry>()> list_;
};

// The function must make a new instance at each call, as the same factory serves every addon
// manager that the test loads.
class Factory : public AddonFactory {
public:
    explicit Factory(std::function<AddonInstance *()> make) : make_(std::move(make)) {}
    AddonInstance *create(AddonManager * /*manager*/) override { return make_(); }

private:
    std::function<AddonInstance *()> make_;
};

// The list function is copied into the factory and from there into each engine, so nothing refers
// back to the caller's object.
Factory listing(std::function<std::vector<InputMethodEntry>()> list) {
    return Factory([list] { return new ListingEngine(list); });
}

/// Addon descriptions and the factories of a static table.
class Addons {
public:
    // The extra keys are appended as they stand and need their own line ends. The name serves
    // three times, as file name, as library and as key of the table, and these have to agree for
    // the factory to be found.
    void add(const std::string &name, Factory factory, const std::string &keys = {}) {
        dir_.write("addon/" + name + ".conf",
                   "[Addon]\nType=StaticLibrary\nLibrary=" + name + "\n" + keys);
        factories_.push_back(std::make_unique<Factory>(std::move(factory)));
        // The table keeps a plain pointer. It stays good when the vector grows because the factory
        // is held by a unique_ptr and does not move itself.
        table_[name] = factories_.back().get();
    }

    // Can be called again: it starts a new addon manager over the same directory and table, with
    // the addons added since then. The reference from the call before ends with its manager.
    AddonManager &load() {
        manager_ = std::make_unique<AddonManager>(dir_ / "addon");
        // Has to come before load(), which needs the table to find the static libraries that the
        // descriptions name.
        manager_->registerDefaultLoader(&table_);
        manager_->load({}, {});
        return *manager_;
    }

private:
    test::TempDir dir_;
    std::vector<std::unique_ptr<Factory>> factories_;
    StaticAddonTable table_;
    // Declared last and so destroyed first, while the table and the factories that its loader
    // points to still exist.
    std::unique_ptr<AddonManager> manager_;
};

/// Engines for every input method that the profiles below name.
class InputMethodManager : public testing::Test {
protected:
    InputMethodManager() {
        test::globalHome();
        // The default group that is built in place of a missing profile holds keyboard-us, so even
        // tests that never mention a keyboard depend on this addon.
        addons.add("keyboard", listing([] {
                       std::vector<InputMethodEntry> entries;
                       entries.push_back(makeEntry("keyboard-us", "keyboard"));
                       entries.push_back(makeEntry("keyboard-de", "keyboard"));
                       return entries;
                   }));
        addons.add("engine", listing([] {
                       std::vector<InputMethodEntry> entries;
                       entries.push_back(makeEntry("pinyin", "engine"));
                       entries.push_back(makeEntry("mozc", "engine"));
                       return entries;
                   }));
    }

    // The home directory is shared by the tests, so a profile or description left behind would be
    // read by the next one.
    ~InputMethodManager() override {
        std::filesystem::remove_all(test::globalHome() / ".config/kemro5");
        std::filesystem::remove_all(test::globalHome() / ".local/share/kemro5/inputmethod");
    }

    /// A new manager over newly loaded addons; the log of its loading is in `capture`.
    kemro::InputMethodManager &
    load(const kemro::InputMethodManager::BuildGroupCallback &callback = {}) {
        manager = std::make_unique<kemro::InputMethodManager>(&addons.load());
        // Connects before loading, so the signals of the load itself are recorded too. A test that
        // wants just the later ones calls takeLog() first.
        trace();
        capture.reset();
        // Starts after addons.load() has run, so lines logged while the addons were loaded are not
        // in it, and starts empty, so lines of an earlier manager are not either.
        capture.emplace();
        manager->load(callback);
        return *manager;
    }

    /// The log lines so far, less those that count the entries of each engine.
    std::string messages(bool withCounts = false) const {
        std::vector<std::string> kept;
        for (auto &line : stringutils::split(capture->messages(), "\n")) {
            if (withCounts || !line.starts_with("Found ")) {
                kept.push_back(line);
            }
        }
        return stringutils::join(kept.begin(), kept.end(), "\n");
    }

    /// Records the four signals of the manager from now on.
    void trace() {
        // Destroying the scoped connections ends them, so a second call does not record each
        // signal twice.
        connections.clear();
        // The outer function fixes the signal's label and the inner one receives the group's name.
        // About carries the group that is left and Changed the one that is entered, so a switch
        // from A to C reads "About(A) Changed(C)". During the first load there is nothing to
        // leave, which gives "About()".
        const auto record = [this](const char *what) {
            return [this, what](const std::string &name) {
                log.push_back(std::string(what) + "(" + name + ")");
            };
        };
        connections.emplace_back(
            manager->connect<kemro::InputMethodManager::CurrentGroupAboutToChange>(
                record("About")));
        connections.emplace_back(
            manager->connect<kemro::InputMethodManager::CurrentGroupChanged>(record("Changed")));
        connections.emplace_back(
            manager->connect<kemro::InputMethodManager::GroupAdded>(record("Added")));
        connections.emplace_back(
            manager->connect<kemro::InputMethodManager::GroupRemoved>(record("Removed")));
    }

    // Empties the record as well, so the next check covers just what happened after this one.
    std::string takeLog() {
        auto text = stringutils::join(log.begin(), log.end(), " ");
        log.clear();
        return text;
    }

    // Declared before the manager, which points into it and so has to be destroyed first.
    Addons addons;
    std::unique_ptr<kemro::InputMethodManager> manager;
    std::vector<ScopedConnection> connections;
    std::vector<std::string> log;
    std::optional<test::LogCapture> capture;
};

// Writes a group as in "Asian[us]:keyboard-us,mozc/jp,(mozc)": the default layout, then the items,
// then the default input method. An item shows a layout just when it has its own, and each item
// ends with a comma, so an empty group reads "C[de]:()".
std::string groupText(const InputMethodGroup &group) {
    std::string text = group.name() + "[" + group.defaultLayout() + "]:";
    for (const auto &item : group.inputMethodList()) {
        text += item.name() + (item.layout().empty() ? "" : "/" + item.layout()) + ",";
    }
    return text + "(" + group.defaultInputMethod() + ")";
}

/// Sections for groups named "A", "B", ..., each with the item keyboard-us.
std::string profileOf(const std::string &names, const std::string &order = {}) {
    // Every character is a group name of its own. The names "AB" with the order "BA" give the
    // sections Groups/0 for A and Groups/1 for B, followed by 0=B and 1=A.
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto g = "Groups/" + std::to_string(i);
        text += "[" + g + "]\nName=" + names[i] + "\nDefault Layout=us\n[" + g +
                "/Items/0]\nName=keyboard-us\n";
    }
    // An empty order writes no section at all, so the profile then says nothing about the order.
    if (!order.empty()) {
        text += "[GroupOrder]\n";
        for (std::size_t i = 0; i < order.size(); ++i) {
            text += std::to_string(i) + "=" + order[i] + "\n";
        }
    }
    return text;
}

TEST_F(InputMethodManager, EntriesComeFromDescriptionFilesFirstAndThenFromEngines) {
    // The engine of the fixture lists "pinyin" too, so this file also decides which source wins:
    // name and icon must come from here.
    writeDescription("pinyin", "Name=Pinyin from a file\nAddon=engine\nIcon=py\n");
    // Left out without a message: the expected log below has no line for a description that is
    // switched off.
    writeDescription("off", "Name=Off\nAddon=engine\nEnable=False\n");
    writeDescription("orphan", "Name=Orphan\nAddon=missing\n");
    writeDescription("panel", "Name=Panel\nAddon=panel\n");
    writeDescription("nameless", "Addon=engine\n");
    writeDescription("addonless", "Name=Addonless\n");
    writeDescription("lazy", "Name=Lazy\nAddon=ondemand\n");
    // Files without the .conf ending are not read. This one has no Addon, so reading it would show
    // as another "Skipped" line.
    test::globalHome().write(".local/share/kemro5/inputmethod/notes.txt",
                             "[InputMethod]\nName=N\n");
    // Section names are matched by case, and a subsection such as [InputMethod/More] does not
    // stand in for the section itself.
    test::globalHome().write(".local/share/kemro5/inputmethod/lowercase.conf",
                             "[inputmethod]\nName=Lower\nAddon=engine\n[InputMethod/More]\n");
    addons.add("panel", Factory([] { return new AddonInstance(); }), "Category=UI\n");
    // An addon loaded on demand is good enough for the description "lazy", but its engine is not
    // asked for a list here: "never" is not among the names, and no line counts its entries.
    addons.add("ondemand", listing([] {
                   std::vector<InputMethodEntry> entries;
                   entries.push_back(makeEntry("never", "ondemand"));
                   return entries;
               }),
               "OnDemand=True\n");
    addons.add("disabled", listing([] { return std::vector<InputMethodEntry>(); }),
               "Enabled=False\n");
    addons.add("nothing", listing([] { return std::vector<InputMethodEntry>(); }));
    addons.add("notanengine", Factory([] { return new AddonInstance(); }));
    addons.add("misfiled", listing([] {
                   std::vector<InputMethodEntry> entries;
                   entries.push_back(makeEntry("lost", "misfiled"));
                   return entries;
               }),
               "Category=Module\n");
    // One good entry among four that are dropped, each for a different reason, so the count for
    // this addon is 1 and not 5.
    addons.add("greedy", listing([] {
                   std::vector<InputMethodEntry> entries;
                   entries.push_back(makeEntry("mine", "greedy"));
                   entries.push_back(makeEntry("theirs", "engine"));
                   entries.push_back(makeEntry("", "greedy"));
                   entries.push_back(InputMethodEntry("unnamed", "", "", "greedy"));
                   entries.push_back(makeEntry("pinyin", "greedy"));
                   return entries;
               }));

    auto &manager = load();
    std::vector<std::string> names;
    EXPECT_TRUE(manager.foreachEntries([&](const InputMethodEntry &entry) {
        names.push_back(entry.uniqueName());
        return true;
    }));
    // Compared in any order, as the walk over the entries promises none here.
    EXPECT_THAT(names, UnorderedElementsAre("pinyin", "lazy", "keyboard-us", "keyboard-de", "mozc",
                                            "mine"));
    EXPECT_EQ(manager.entry("pinyin")->name(), "Pinyin from a file");
    EXPECT_EQ(manager.entry("pinyin")->icon(), "py");
    EXPECT_EQ(manager.entry("theirs"), nullptr);

    // Each file and entry that is left out says why; an engine counts only what it offers.
    const auto skipped = [](const std::string &name, const std::string &why) {
        return "Skipped the input method description " +
               test::globalHome() / (".local/share/kemro5/inputmethod/" + name + ".conf") + ": " +
               why + ".";
    };
    const auto needs = "an input method needs Name and Addon, and it has ";
    const auto dropped = [](const std::string &name, const std::string &why) {
        return "Dropped the input method \"" + name + "\" that addon greedy lists: " + why + ".";
    };
    // Keeps the counting lines, unlike the other tests. The engine counts 2 although the entry
    // offered for "pinyin" is the one from the file.
    const auto lines = stringutils::split(messages(true), "\n");
    EXPECT_THAT(
        lines,
        UnorderedElementsAre(
            skipped("addonless", needs + std::string("no Addon")),
            skipped("lowercase", needs + std::string("no [InputMethod] section")),
            skipped("nameless", needs + std::string("no Name")),
            skipped("orphan", "its Addon missing names no addon that has a valid description and "
                              "did not fail to load"),
            skipped("panel", "its Addon panel has Category UI, and only an addon of Category "
                             "InputMethod provides input methods"),
            "Addon misfiled is an input method engine, but its Category is Module: none of its "
            "input methods is offered, as only an addon of Category InputMethod provides them.",
            "Found 2 input method(s) in addon keyboard", "Found 2 input method(s) in addon engine",
            "Found 0 input method(s) in addon nothing",
            dropped("theirs", "it names the addon \"engine\", and an engine lists only its own"),
            dropped("", "it has no unique name"), dropped("unnamed", "it has no name"),
            dropped("pinyin", "addon engine offers an input method of that name first"),
            "Found 1 input method(s) in addon greedy",
            "Failed to load input method addon: disabled",
            "Input method addon notanengine is not an input method engine",
            "No valid input method group in configuration. Building a default one"));

    int visited = 0;
    // Returning false stops the walk and becomes its result. The second entry makes ++visited < 2
    // false, so the count ends at 2 even though there are more entries.
    EXPECT_FALSE(manager.foreachEntries([&](const InputMethodEntry &) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);
}

TEST_F(InputMethodManager, RefreshAddsNewEntriesAndKeepsTheKnownOnes) {
    writeDescription("pinyin", "Name=First\nAddon=engine\n");
    auto &manager = load();
    EXPECT_FALSE(manager.checkUpdate());

    // Changes a known entry and adds an unknown one, so that the two can be told apart after the
    // refresh.
    writeDescription("pinyin", "Name=Second\nAddon=engine\n");
    writeDescription("wubi", "Name=Wubi\nAddon=engine\n");
    // Moves the directory's time far ahead, so that it differs from what the load saw however
    // quickly the writes followed. Otherwise both could carry the same time and the update would
    // go unnoticed.
    const timespec later[] = {{4000000000, 0}, {4000000000, 0}};
    utimensat(AT_FDCWD, (test::globalHome() / ".local/share/kemro5/inputmethod").c_str(), later, 0);
    EXPECT_TRUE(manager.checkUpdate());
    manager.refresh();
    // The refresh has taken note of the new state, so asking again without another change gives
    // false.
    EXPECT_FALSE(manager.checkUpdate());
    EXPECT_EQ(manager.entry("pinyin")->name(), "First");
    ASSERT_NE(manager.entry("wubi"), nullptr);
    // These are the signals of the load alone; a refresh announces no change of group.
    EXPECT_EQ(takeLog(), "About() Changed(Default)");
}

TEST_F(InputMethodManager, TheProfileRoundTripsByteForByte) {
    writeProfile(golden("profile"));
    auto &manager = load();
    EXPECT_THAT(manager.groups(), ElementsAre("Asian", "Latin"));
    // The default layout is us, and only mozc has a layout of its own.
    EXPECT_EQ(groupText(manager.currentGroup()), "Asian[us]:keyboard-us,pinyin,mozc/jp,(mozc)");
    EXPECT_EQ(groupText(*manager.group("Latin")),
              "Latin[us]:keyboard-us,keyboard-de/de,(keyboard-de)");
    EXPECT_EQ(takeLog(), "About() Changed(Asian)");
    // A save without a change leaves the file alone; one after a change writes it as it was read.
    writeProfile("");
    ASSERT_TRUE(manager.save());
    EXPECT_EQ(savedProfile(), "");
    // Leaves the first group and comes back, since a save writes just after a change. The file is
    // empty at this point, so all that ends up in it, equal to the first text byte for byte, comes
    // from what the manager kept in memory.
    manager.setCurrentGroup("Latin");
    ASSERT_TRUE(manager.save());
    manager.setCurrentGroup("Asian");
    ASSERT_TRUE(manager.save());
    EXPECT_EQ(savedProfile(), golden("profile"));
}

TEST_F(InputMethodManager, AnInputMethodThatArrivesDuringTheRunIsTheUsersToRemove) {
    // No addon or description offers "late" when the profile is loaded, so it is both an unknown
    // item and an unknown default.
    writeProfile("[Groups/0]\nName=A\nDefault Layout=us\nDefaultIM=late\n"
                 "[Groups/0/Items/0]\nName=keyboard-us\n[Groups/0/Items/1]\nName=late\n"
                 "[Groups/0/Items/2]\nName=pinyin\n[Groups/0/Items/3]\nName=mozc\n");
    auto &manager = load();
    writeDescription("late", "Name=Late\nAddon=engine\n");
    manager.refresh();
    ASSERT_NE(manager.entry("late"), nullptr);
    // The user leaves out the input method that is there now, and picks another default.
    InputMethodGroup chosen("A");
    chosen.setDefaultLayout("us");
    chosen.inputMethodList().emplace_back("keyboard-us");
    chosen.inputMethodList().emplace_back("pinyin");
    chosen.inputMethodList().emplace_back("mozc");
    chosen.setDefaultInputMethod("mozc");
    manager.setGroup(chosen);
    ASSERT_TRUE(manager.save());
    // A missing input method is kept in the profile, but this one had arrived before the group was
    // replaced. Leaving it out is then a removal, and the next load must bring it back neither as
    // an item nor as the default.
    EXPECT_EQ(groupText(*load().group("A")), "A[us]:keyboard-us,pinyin,mozc,(mozc)");
}

TEST_F(InputMethodManager, ADefaultInputMethodThatIsMissingStaysUntilTheUserPicksAnother) {
    writeProfile("[Groups/0]\nName=A\nDefault Layout=us\nDefaultIM=gone\n"
                 "[Groups/0/Items/0]\nName=keyboard-us\n[Groups/0/Items/1]\nName=pinyin\n"
                 "[Groups/0/Items/2]\nName=mozc\n[Groups/0/Items/3]\nName=gone\n");
    // A pointer, because the test loads several times and each load gives another manager.
    auto *manager = &load();
    // With "gone" left out, the items are keyboard-us, pinyin and mozc. The default cannot be the
    // first of several, so it falls to the second.
    EXPECT_EQ(manager->currentGroup().defaultInputMethod(), "pinyin");
    manager->addEmptyGroup("B");
    ASSERT_TRUE(manager->save());
    EXPECT_THAT(savedProfile(), testing::HasSubstr("DefaultIM=gone\n"));

    manager = &load();
    // An explicit choice does replace it. The item "gone" remains in the file all the same, as the
    // last check shows.
    manager->setDefaultInputMethod("mozc");
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(groupText(load().currentGroup()), "A[us]:keyboard-us,pinyin,mozc,(mozc)");
    EXPECT_THAT(savedProfile(), testing::HasSubstr("Name=gone\n"));
}

TEST_F(InputMethodManager, SectionsAfterAGapAreNotOfferedButSavedAfterTheOthers) {
    const auto path = test::globalHome() / ".config/kemro5/profile";
    const auto warning = [&](const std::string &section) {
        return "Section " + section + " of " + path +
               " follows a gap in the numbering and is not read, nor is any other section after "
               "a gap. Kept, and numbered on from the others by the next save that writes the "
               "file, "
               "so that the run after reads them.";
    };
    // Both the items of the first group and the groups themselves skip number 1. The groups
    // offered end before the gap, and the log gives a single warning, for Groups/0/Items/2, whose
    // text covers Groups/2 as well.
    writeProfile("[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=keyboard-us\n"
                 "[Groups/0/Items/2]\nName=mozc\n"
                 "[Groups/2]\nName=B\nDefault Layout=us\n[Groups/2/Items/0]\nName=pinyin\n");
    auto *manager = &load();
    EXPECT_THAT(manager->groups(), ElementsAre("A"));
    EXPECT_EQ(groupText(manager->currentGroup()), "A[us]:keyboard-us,(keyboard-us)");
    EXPECT_EQ(messages(), warning("Groups/0/Items/2"));
    // Reading past a gap is not a change in itself, so a save right after the load must not
    // renumber the file.
    const auto asWritten = savedProfile();
    ASSERT_TRUE(manager->save());
    EXPECT_EQ(savedProfile(), asWritten);

    auto group = manager->currentGroup();
    // The change that makes the save write. The new item takes number 1 and the kept mozc follows
    // it as number 2, which closes the gap; group B moves up to number 1 in the same way.
    group.inputMethodList().emplace_back("keyboard-de");
    manager->setGroup(group);
    ASSERT_TRUE(manager->save());
    manager = &load();
    EXPECT_THAT(manager->groups(), ElementsAre("A", "B"));
    // The default was keyboard-us while it was the single item. With more items the first cannot
    // be the default, so the second, keyboard-de, takes its place.
    EXPECT_EQ(groupText(manager->currentGroup()),
              "A[us]:keyboard-us,keyboard-de,mozc,(keyboard-de)");
    EXPECT_EQ(messages(), "");

    // With nothing before the gap the default group is offered, and the save keeps the rest, in
    // the order of the file, which has it first.
    writeProfile("[Groups/1]\nName=B\nDefault Layout=us\n[Groups/1/Items/0]\nName=pinyin\n");
    manager = &load();
    EXPECT_EQ(messages(),
              warning("Groups/1") +
                  "\nNo valid input method group in configuration. Building a default one");
    // Serves as the change that makes the save write. C has no items, and a load removes empty
    // groups, so it does not appear among the groups below.
    manager->addEmptyGroup("C");
    ASSERT_TRUE(manager->save());
    EXPECT_THAT(load().groups(), ElementsAre("B", "Default"));
}

TEST_F(InputMethodManager, AFailedSaveKeepsTheOldProfile) {
    writeProfile(golden("profile"));
    auto &manager = load();
    manager.setCurrentGroup("Latin");
    // Runs in the child process of EXPECT_EXIT, so the lowered limit and the ignored signal do not
    // reach the other tests.
    const auto saveWithLittleSpace = [&] {
        const test::LogCapture log("default=2");
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Ten bytes are fewer than the profile needs, so the write cannot finish. Keeping the hard
        // limit as it was allows the soft one to be raised again afterwards.
        const rlimit little{10, limit.rlim_max};
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with an error that save() can report.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &little);
        const bool saved = manager.save();
        // The complaint is written once there is room for it.
        setrlimit(RLIMIT_FSIZE, &limit);
        // EXPECT_EXIT matches its pattern against the child's error output, so the captured log
        // has to be passed on there.
        std::cerr << log.messages() << std::flush;
        // Leaves without running destructors or exit handlers, so the child cleans up nothing that
        // the parent still uses. The status carries the result: 4 means that save() returned
        // false.
        std::_Exit(saved ? 3 : 4);
    };
    EXPECT_EXIT(saveWithLittleSpace(), testing::ExitedWithCode(4),
                "Could not save the input method profile: File too large");
    // The child worked on the same directory, so the parent can see what it left: the old content,
    // and in the listing below no half-written file beside it.
    EXPECT_EQ(savedProfile(), golden("profile"));
    EXPECT_THAT(test::globalHome().list(".config/kemro5"), ElementsAre("profile"));
}

TEST_F(InputMethodManager, ASaveBeforeLoadKeepsTheProfile) {
    writeProfile(golden("profile"));
    // Built by hand, since the fixture's load() would read the profile. This manager has no groups
    // yet, so a save that went ahead would replace the user's groups with none.
    kemro::InputMethodManager manager(&addons.load());
    EXPECT_FALSE(manager.save());
    EXPECT_EQ(savedProfile(), golden("profile"));
}

TEST_F(InputMethodManager, ProfilesNamingWhatDoesNotExist) {
    // Unknown items go first, and a group left without items goes with them; when no group
    // remains, the default one is built. In the order XBYB the unknown X and Y are skipped, B
    // keeps both of its places, and A, which is not named, is added at the end.
    const struct {
        const char *name;
        std::string profile;
        const char *groups;
        const char *log;
    } cases[] = {
        {"unknown items and an empty group",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=gone\n"
         "[Groups/1]\nName=B\nDefault Layout=de\nDefaultIM=mozc\n[Groups/1/Items/0]\nName=lost\n"
         "[Groups/1/Items/1]\nName=keyboard-us\n[Groups/1/Items/2]\nName=mozc\n",
         "B[de]:keyboard-us,mozc,(mozc)",
         "Group Item gone in group A is not valid. Removed.\nGroup A is empty. Removed.\n"
         "Group Item lost in group B is not valid. Removed."},
        {"only unknown items",
         "[Groups/0]\nName=A\nDefault Layout=us\n[Groups/0/Items/0]\nName=gone\n"
         "[Groups/0/Items/1]\nName=lost\n",
         "Default[us]:keyboard-us,(keyboard-us)",
         "Group Item gone in group A is not valid. Removed.\n"
         "Group Item lost in group A is not valid. Removed.\nGroup A is empty. Removed.\n"
         "No valid input method group in configuration. Building a default one"},
        {"an order naming unknown groups", profileOf("AB", "XBYB"),
         "B[us]:keyboard-us,(keyboard-us) B[us]:keyboard-us,(keyboard-us) "
         "A[us]:keyboard-us,(keyboard-us)",
         ""},
        {"no profile", "", "Default[us]:keyboard-us,(keyboard-us)",
         "No valid input method group in configuration. Building a default one"},
        {"a damaged profile", "\x01[Groups/0\n=\xff\n[Groups/0/Items/0]\nName=mozc\n",
         "Default[us]:keyboard-us,(keyboard-us)",
         "No valid input method group in configuration. Building a default one"},
    };
    for (const auto &[name, profile, groups, log] : cases) {
        writeProfile(profile);
        auto &manager = load();
        std::vector<std::string> texts;
        for (const auto &group : manager.groups()) {
            texts.push_back(groupText(*manager.group(group)));
        }
        EXPECT_EQ(stringutils::join(texts.begin(), texts.end(), " "), groups) << name;
        // Compares the whole log, so an empty expectation also shows that nothing was reported:
        // unknown names in the order are skipped silently.
        EXPECT_EQ(messages(), log) << name;
    }
}

TEST_F(InputMethodManager, SwitchingGroupsSignalsAroundEachChange) {
    // The current group is the one at the front of the order. From ABCD, setCurrentGroup("C")
    // moves that one name and gives CABD, while enumerateGroupTo("C") turns the whole order until
    // C leads and gives CDAB. Signals come in pairs around a change of the current group or its
    // content; a call that changes neither gives none.
    const struct {
        const char *name;
        const char *groups;
        std::function<void(kemro::InputMethodManager &)> change;
        const char *order;
        const char *log;
    } cases[] = {
        {"set current", "ABC", [](auto &m) { m.setCurrentGroup("C"); }, "CAB",
         "About(A) Changed(C)"},
        {"set current moves one name", "ABCD", [](auto &m) { m.setCurrentGroup("C"); }, "CABD",
         "About(A) Changed(C)"},
        {"enumerate to rotates", "ABCD", [](auto &m) { m.enumerateGroupTo("C"); }, "CDAB",
         "About(A) Changed(C)"},
        {"set current to the current one", "ABC", [](auto &m) { m.setCurrentGroup("A"); }, "ABC",
         ""},
        {"set current to an unknown one", "ABC", [](auto &m) { m.enumerateGroupTo("X"); }, "ABC",
         ""},
        {"forward", "ABC", [](auto &m) { m.enumerateGroup(true); }, "BCA", "About(A) Changed(B)"},
        {"backward", "ABC", [](auto &m) { m.enumerateGroup(false); }, "CAB", "About(A) Changed(C)"},
        {"one group", "A", [](auto &m) { m.enumerateGroup(true); }, "A", ""},
        {"replace the current group", "AB",
         [](auto &m) {
             // Keeps the name but changes the items, so the signals name A on both sides.
             InputMethodGroup group("A");
             group.inputMethodList().emplace_back("keyboard-us");
             group.inputMethodList().emplace_back("gone");
             group.inputMethodList().emplace_back("mozc");
             m.setGroup(group);
         },
         "AB", "About(A) Changed(A)"},
        {"replace another group", "AB", [](auto &m) { m.setGroup(InputMethodGroup("B")); }, "AB",
         ""},
        {"replace an unknown group", "AB", [](auto &m) { m.setGroup(InputMethodGroup("X")); }, "AB",
         ""},
    };
    for (const auto &[name, groups, change, order, log] : cases) {
        // The same text serves as the names and as their order, so A is the current group in every
        // case.
        writeProfile(profileOf(groups, groups));
        auto &manager = load();
        // Drops the signals of the load, leaving those of the change alone.
        takeLog();
        change(manager);
        const auto names = manager.groups();
        EXPECT_EQ(stringutils::join(names.begin(), names.end(), ""), order) << name;
        EXPECT_EQ(takeLog(), log) << name;
    }
}

TEST_F(InputMethodManager, AddingRemovingAndRenamingGroups) {
    // The second [Groups/0] section adds to the first: its layout "de" takes the place of "us",
    // and mozc becomes item 1 of group A.
    writeProfile(profileOf("AB", "AB") +
                 "[Groups/0]\nDefault Layout=de\n[Groups/0/Items/1]\nName=mozc\n");
    auto &manager = load();
    takeLog();

    // A exists already, so this call does nothing and sends no signal. The new group C takes over
    // the default layout "de" of the current group.
    manager.addEmptyGroup("A");
    manager.addEmptyGroup("C");
    EXPECT_EQ(takeLog(), "Added(C)");
    EXPECT_EQ(groupText(*manager.group("C")), "C[de]:()");

    // Renaming the current group A to N.
    manager.addEmptyGroup("N");
    auto renamed = manager.currentGroup();
    InputMethodGroup copy("N");
    copy.inputMethodList() = renamed.inputMethodList();
    copy.setDefaultLayout(renamed.defaultLayout());
    copy.setDefaultInputMethod(renamed.defaultInputMethod());
    // The order of these steps matters. setGroup ignores a name that it does not know, so N was
    // added first. A is removed last, once N is current, so that its removal does not change the
    // current group again and the position at the front is kept.
    manager.setGroup(copy);
    manager.setCurrentGroup("N");
    manager.removeGroup("A");
    EXPECT_EQ(takeLog(), "Added(N) About(A) Changed(N) Removed(A)");
    EXPECT_THAT(manager.groups(), ElementsAre("N", "B", "C"));
    EXPECT_EQ(groupText(manager.currentGroup()), "N[de]:keyboard-us,mozc,(mozc)");

    // The argument may be the name of the group that goes.
    manager.removeGroup(manager.currentGroup().name());
    // Removing the current group first switches to the next one, so Removed is the last of the
    // three signals.
    EXPECT_EQ(takeLog(), "About(N) Changed(B) Removed(N)");
    manager.removeGroup("C");
    manager.removeGroup("X");
    EXPECT_EQ(takeLog(), "Removed(C)");
    // The last group cannot be removed: no signal is sent and B stays, so there is a current group
    // at all times after a load.
    manager.removeGroup("B");
    EXPECT_EQ(takeLog(), "");
    EXPECT_THAT(manager.groups(), ElementsAre("B"));
    EXPECT_EQ(manager.groupCount(), 1);

    // The single item of B is keyboard-us, and a group with one item keeps that as its default
    // whatever is asked for.
    manager.setDefaultInputMethod("mozc");
    EXPECT_EQ(manager.currentGroup().defaultInputMethod(), "keyboard-us");
}

TEST_F(InputMethodManager, RemovingAGroupThatTheOrderRepeatsRemovesEveryMention) {
    // B is both the current group and named a second time further back. Both mentions have to go,
    // as the one left over would name a group that no longer exists.
    writeProfile(profileOf("ABC", "BABC"));
    auto &manager = load();
    EXPECT_THAT(manager.groups(), ElementsAre("B", "A", "B", "C"));
    takeLog();
    manager.removeGroup("B");
    EXPECT_EQ(takeLog(), "About(B) Changed(A) Removed(B)");
    EXPECT_THAT(manager.groups(), ElementsAre("A", "C"));

    // Now the repeated group is not the current one, which is the other way into the removal, and
    // one of its mentions is the last in the order.
    writeProfile(profileOf("ABC", "ABCB"));
    auto &other = load();
    other.removeGroup("B");
    EXPECT_THAT(other.groups(), ElementsAre("A", "C"));
    other.enumerateGroup(true);
    EXPECT_EQ(other.currentGroup().name(), "C");
}

TEST_F(InputMethodManager, TheDefaultGroupBuilder) {
    // load() calls this because there is no profile. The item "gone" is unknown and is dropped by
    // setGroup, as it would be from a profile.
    const auto builder = [](kemro::InputMethodManager &m) {
        m.addEmptyGroup("X");
        InputMethodGroup x("X");
        x.inputMethodList().emplace_back("keyboard-de");
        x.inputMethodList().emplace_back("gone");
        x.setDefaultLayout("de");
        m.setGroup(x);
        // X is the current group by now and its layout is "de", so Y starts with "de" as well.
        m.addEmptyGroup("Y");
        // The unknown Z is left out of the order. Y stays although it has no items, unlike an
        // empty group that is read from a profile.
        m.setGroupOrder({"Y", "X", "Z"});
    };
    auto &manager = load(builder);
    EXPECT_THAT(manager.groups(), ElementsAre("Y", "X"));
    EXPECT_EQ(groupText(*manager.group("X")), "X[de]:keyboard-de,(keyboard-de)");
    EXPECT_EQ(groupText(*manager.group("Y")), "Y[de]:()");
    // The whole build counts as one change: the groups that are added and reordered on the way are
    // not announced one by one.
    EXPECT_EQ(takeLog(), "About() Changed(Y)");

    // The order can be set just while a builder runs. The groups stay as they were after the
    // throw.
    EXPECT_THAT([&] { manager.setGroupOrder({"X"}); },
                test::Throws<std::runtime_error>("Called not within building group"));
    EXPECT_THAT(manager.groups(), ElementsAre("Y", "X"));
}

TEST_F(InputMethodManager, ABuilderThatLeavesNoGroupOrNoOrderStillLeavesACurrentGroup) {
    const struct {
        const char *name;
        kemro::InputMethodManager::BuildGroupCallback builder;
        const char *groups;
        const char *log;
    } cases[] = {
        {"nothing", [](kemro::InputMethodManager &) {}, "Default", "About() Changed(Default)"},
        {"no order", [](kemro::InputMethodManager &m) { m.addEmptyGroup("X"); }, "X",
         "About() Changed(X)"},
        {"an order of nothing", [](kemro::InputMethodManager &m) { m.setGroupOrder({"X"}); },
         "Default", "About() Changed(Default)"},
        // Removing the first group announces the change of the current group even then.
        {"removes its first group",
         [](kemro::InputMethodManager &m) {
             // Removing X makes Y current and sends its own pair of signals inside the pair of the
             // load, hence two of each. Y is then the last group, so removing it does nothing.
             m.addEmptyGroup("X");
             m.addEmptyGroup("Y");
             m.removeGroup("X");
             m.removeGroup("Y");
         },
         "Y", "About() About(X) Changed(Y) Changed(Y)"},
    };
    for (const auto &[name, builder, groups, log] : cases) {
        // No case writes a profile, so the builder is called every time.
        auto &manager = load(builder);
        const auto names = manager.groups();
        EXPECT_EQ(stringutils::join(names.begin(), names.end(), ","), groups) << name;
        EXPECT_EQ(manager.currentGroup().name(), groups) << name;
        EXPECT_EQ(takeLog(), log) << name;
    }
}

TEST_F(InputMethodManager, ResetBuildsAfreshWithoutTheOldOrder) {
    // The layout of the current group A becomes "de" through the repeated section. This matters
    // below, where a new group must not take it over.
    writeProfile("# Mine\n" + profileOf("AB", "AB") + "[Groups/0]\nDefault Layout=de\n" +
                 "[Notes]\nKeep=1\n");
    auto &manager = load();
    takeLog();
    std::string layoutSeen;
    manager.reset([&](kemro::InputMethodManager &m) {
        m.addEmptyGroup("X");
        // The old groups are gone by the time the builder runs, so X gets "us" and not the "de" of
        // group A.
        layoutSeen = m.group("X")->defaultLayout();
        m.setGroupOrder({"X"});
    });
    EXPECT_EQ(layoutSeen, "us");
    EXPECT_THAT(manager.groups(), ElementsAre("X"));
    EXPECT_EQ(takeLog(), "About(A) Changed(X)");

    manager.reset();
    EXPECT_THAT(manager.groups(), ElementsAre("Default"));
    EXPECT_EQ(takeLog(), "About(X) Changed(Default)");
    // A reset concerns the groups alone; the entries from descriptions and engines remain.
    EXPECT_NE(manager.entry("keyboard-us"), nullptr);
    // What the file held besides its groups stays.
    ASSERT_TRUE(manager.save());
    // The leading comment and the [Notes] section come first, and the new groups are written after
    // them with numbers from 0.
    EXPECT_THAT(savedProfile(), testing::StartsWith("# Mine\n\n[Notes]\nKeep=1\n\n[Groups/0]\n"));
}

TEST_F(InputMethodManager, HasNoCurrentGroupBeforeLoad) {
    // A null addon manager is enough here, as nothing is loaded.
    const kemro::InputMethodManager manager(nullptr);
    EXPECT_EQ(manager.groupCount(), 0);
    EXPECT_TRUE(manager.groups().empty());
    // Counting and listing groups work on an empty manager, but there is no group to refer to, so
    // asking for the current one throws. The cast to void drops the result on purpose.
    EXPECT_THAT([&] { (void)manager.currentGroup(); },
                test::Throws<std::logic_error>("InputMethodManager has no group before load"));
}

} // namespace
} // namespace kemro
