// The addon manager: dependency order, enable and disable lists, on-demand addons and unloading.

#include <kemro/core/addonmanager.h>

#include <kemro/core/addonfactory.h>
#include <kemro/core/addoninstance.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

using Trace = std::vector<std::string>;

/// What a test addon does while it is being made.
enum class Make {
    // No side effect on the way: create() goes straight on to construct a TestAddon.
    Addon,
    Nothing,         ///< The factory gives null.
    Throw,           ///< The factory throws a standard exception.
    ThrowOther,      ///< The factory throws something else.
    RequestInCreate, ///< The constructor asks for the on-demand addon `target`.
    LoadInCreate,    ///< The constructor reads the descriptions again.
};

// Writes what happens to it into a trace shared by the whole test, so the expectations can compare
// saves and destructions of several addons in one sequence. It keeps references to the trace and
// the manager, and both are used in the destructor, so they must still exist when the manager
// destroys its addons.
class TestAddon : public AddonInstance {
public:
    TestAddon(Trace &trace, std::string name, AddonManager *manager)
        : trace_(trace), name_(std::move(name)), manager_(manager) {}

    // Without a watched name this adds the one line "destroy a". With watchOnDestruction("b") on
    // addon "a" it also asks the manager about both names and adds "a sees itself gone, b loaded",
    // which shows the state of the manager's records in the middle of an unload.
    ~TestAddon() override {
        trace_.push_back("destroy " + name_);
        if (!watched_.empty()) {
            // Its own record is gone; what it depends on is still there.
            trace_.push_back(name_ + " sees itself " + seen(name_) + ", " + watched_ + " " +
                             seen(watched_));
            // Calls back into the manager while it is unloading. If that call saved anything,
            // "save ..." lines would appear in the trace between the "destroy" lines, and the
            // exact comparison in the unload test would fail.
            manager_->saveAll();
        }
    }

    void save() override { trace_.push_back("save " + name_); }
    // Has to be called before the addon is destroyed; until then the name stays empty and the
    // destructor skips its questions to the manager.
    void watchOnDestruction(std::string name) { watched_ = std::move(name); }

private:
    std::string seen(const std::string &name) const {
        return manager_->lookupAddon(name) ? "loaded" : "gone";
    }

    // Held by reference: the destructor still writes to it, so its owner must outlive the addon.
    Trace &trace_;
    std::string name_;
    AddonManager *manager_;
    std::string watched_;
};

class TestFactory : public AddonFactory {
public:
    TestFactory(Trace &trace, std::string name, Make make, std::string target = {})
        : trace_(trace), name_(std::move(name)), make_(make), target_(std::move(target)) {}

    // The two cases that call the manager do so before the `new` below. When that call throws, as
    // the graph cases expect, no TestAddon exists yet, so nothing is left behind and no "destroy"
    // line appears for it.
    AddonInstance *create(AddonManager *manager) override {
        switch (make_) {
        case Make::Nothing:
            return nullptr;
        case Make::Throw:
            throw std::runtime_error("boom");
        case Make::ThrowOther:
            // An int has no what(), so the log line expected for it ends after the name, "Failed
            // to create addon: a", while the standard exception above gives "Failed to create
            // addon: c boom".
            throw 7;
        case Make::RequestInCreate:
            // The result is dropped on purpose of the case: what counts is how the manager answers
            // a request that arrives while it is still loading. Its exception passes through
            // create() unhandled.
            manager->addon(target_, true);
            break;
        case Make::LoadInCreate:
            manager->load({}, {});
            break;
        case Make::Addon:
            break;
        }
        return new TestAddon(trace_, name_, manager);
    }

private:
    Trace &trace_;
    std::string name_;
    Make make_;
    std::string target_;
};

// Written as an aggregate in the test tables, so the order of the fields matters: in {"b", {}, {},
// "Enabled=False\n"} the fourth value is `keys`. The defaults let a plain addon be written as
// {"c"}.
struct AddonPlan {
    std::string name;
    std::vector<std::string> dependencies = {};
    std::vector<std::string> optional = {};
    // Must end with a newline when it is not empty, because description() puts the next section
    // header directly after it.
    std::string keys = {}; ///< Further lines of the section "Addon".
    Make make = Make::Addon;
    std::string target = {};
};

// Numbers the entries from zero: key "Dependencies" with the items b and c gives
// "[Addon/Dependencies]", "0=b" and "1=c", a line for each. An empty list still gives the header,
// so a description has both sections in any case.
std::string listSection(const std::string &key, const std::vector<std::string> &items) {
    std::string text = "[Addon/" + key + "]\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += std::to_string(i) + "=" + items[i] + "\n";
    }
    return text;
}

/// The Library key differs from the unique name: the static table goes by the latter.
std::string description(const AddonPlan &plan) {
    // The extra keys come before the list sections so that they still belong to "Addon". They also
    // follow the fixed Type line, and the case with "Type=Elsewhere" depends on the later of two
    // equal keys being the one that counts.
    return "[Addon]\nType=StaticLibrary\nLibrary=lib" + plan.name + "\n" + plan.keys +
           listSection("Dependencies", plan.dependencies) +
           listSection("OptionalDependencies", plan.optional);
}

/// Descriptions in a directory of their own, and a static table that makes them.
class Addons {
public:
    explicit Addons(const std::vector<AddonPlan> &plans) {
        for (const auto &plan : plans) {
            add(plan);
        }
    }

    // May be called after manager() too. The manager was given the address of the table, and the
    // test that loads a second time expects an addon added in between to be found there.
    void add(const AddonPlan &plan) {
        dir_.write("addon/" + plan.name + ".conf", description(plan));
        // The table stores plain pointers to the factories, so they are held through unique_ptr:
        // the vector may move its elements when it grows, but the factories themselves stay where
        // they are.
        factories_.push_back(
            std::make_unique<TestFactory>(trace, plan.name, plan.make, plan.target));
        table_[plan.name] = factories_.back().get();
    }

    // The manager refers to this object's table, factories and trace, so it has to be destroyed
    // before this object. The tests get that by declaring the manager after the Addons.
    std::unique_ptr<AddonManager> manager() {
        auto manager = std::make_unique<AddonManager>(dir_ / "addon");
        manager->registerDefaultLoader(&table_);
        return manager;
    }

    std::string directory() const { return dir_ / "addon"; }
    StaticAddonTable *table() { return &table_; }

    // Declared ahead of the factories, which hold references to it, and so destroyed after them.
    Trace trace;

private:
    test::TempDir dir_;
    std::vector<std::unique_ptr<TestFactory>> factories_;
    StaticAddonTable table_;
};

enum class State { Loaded, Pending, Failed };

// Reads the state from the two public queries: an instance means loaded, a record without an
// instance means pending, and neither means failed. Disabled and idle on-demand addons therefore
// count as pending, and a name that has no description at all would count as failed.
State stateOf(const AddonManager &manager, const std::string &name) {
    if (manager.lookupAddon(name)) {
        return State::Loaded;
    }
    return manager.addonInfo(name) ? State::Pending : State::Failed;
}

/// The lines, less those that say where files are looked for, which every load gives.
std::vector<std::string> lines(const std::string &messages) {
    auto all = stringutils::split(messages, "\n");
    std::erase_if(all, [](const std::string &line) {
        return line.find(" directories, in search order: ") != std::string::npos;
    });
    return all;
}

/// The line of an addon that a dependency keeps from loading.
std::string unmet(const std::string &addon, const std::string &needs, const std::string &why) {
    // For example, "a", "b 2.0.0" and "b is 1.0.0" give "Addon a cannot load: it needs b 2.0.0 or
    // later, and b is 1.0.0." A dependency written without a version shows up in the expected
    // lines as 0.1.0.
    return "Addon " + addon + " cannot load: it needs " + needs + " or later, and " + why + ".";
}

// An addon that is in neither list is expected to be pending, so the cycles need no entry of their
// own. The order within `loaded` has no meaning; the test derives the required order from the
// dependencies.
struct GraphCase {
    const char *what;
    std::vector<AddonPlan> addons;
    std::vector<std::string> loaded;
    std::vector<std::string> failed;
    /// The log lines at Info and above besides each "Loaded addon" line.
    std::vector<std::string> log = {};
};

// Must stay above the table below: both are initialised at run time, in the order of their
// definitions, and the table's log lines are built from this string.
const std::string notReentrant =
    "loadAddons is not reentrant, do not call addon(.., true) in constructor of addon";

// The two cycle cases belong together. With a and b needing one another, neither can come first
// and both stay pending without a log line. Once b also needs something that does not exist, b
// fails for that reason and a fails because of b.
const GraphCase graphCases[] = {
    {"chain", {{"a", {"b"}}, {"b", {"c"}}, {"c"}}, {"c", "b", "a"}, {}},
    {"diamond", {{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}, {"d"}}, {"d", "b", "c", "a"}, {}},
    {"cycle stays pending", {{"a", {"b"}}, {"b", {"a"}}, {"c"}}, {"c"}, {}},
    {"self dependency stays pending", {{"a", {"a"}}}, {}, {}},
    {"cycle with a failure fails all of it",
     {{"a", {"b"}}, {"b", {"missing", "a"}}},
     {},
     {"a", "b"},
     {unmet("b", "missing 0.1.0", "there is no addon of that name"),
      unmet("a", "b 0.1.0", "b failed to load")}},
    {"missing dependency fails its dependents too",
     {{"a", {"missing"}}, {"b", {"a"}}, {"c", {"b"}}, {"d"}},
     {"d"},
     {"a", "b", "c"},
     {unmet("a", "missing 0.1.0", "there is no addon of that name"),
      unmet("b", "a 0.1.0", "a failed to load"), unmet("c", "b 0.1.0", "b failed to load")}},
    {"disabled dependency",
     {{"a", {"b"}}, {"b", {}, {}, "Enabled=False\n"}},
     {},
     {"a"},
     {unmet("a", "b 0.1.0", "b is disabled")}},
    {"framework too old",
     {{"a", {"core:6.0.0"}}, {"b", {"core:5.1.11"}}, {"c", {"core", "a"}}},
     {"b"},
     {"a", "c"},
     {unmet("a", "core 6.0.0", "the framework is 5.1.11"),
      unmet("c", "a 0.1.0", "a failed to load")}},
    {"dependency too old",
     {{"a", {"b:2.0.0"}}, {"b", {}, {}, "Version=1.0.0\n"}, {"c", {"b:1.0.0"}}},
     {"b", "c"},
     {"a"},
     {unmet("a", "b 2.0.0", "b is 1.0.0")}},
    {"optional dependencies load first when they can",
     {{"a", {}, {"b", "missing", "off", "ondemand"}},
      {"b"},
      {"off", {}, {}, "Enabled=False\n"},
      {"ondemand", {}, {}, "OnDemand=True\n"}},
     {"b", "a"},
     {}},
    {"optional dependency that fails",
     {{"a", {}, {"b"}}, {"b", {"missing"}}},
     {"a"},
     {"b"},
     {unmet("b", "missing 0.1.0", "there is no addon of that name")}},
    {"on-demand dependency is requested",
     {{"a", {"b"}},
      {"b", {"c"}, {}, "OnDemand=True\n"},
      {"c", {}, {}, "OnDemand=True\n"},
      {"idle", {}, {}, "OnDemand=True\n"}},
     {"c", "b", "a"},
     {}},
    {"failed create fails every dependent",
     {{"a", {"b"}}, {"b", {"c"}}, {"c", {}, {}, {}, Make::Throw}, {"d"}},
     {"d"},
     {"a", "b", "c"},
     {"Failed to create addon: c boom", "Could not load addon c",
      unmet("b", "c 0.1.0", "c failed to load"), unmet("a", "b 0.1.0", "b failed to load")}},
    {"factory that gives nothing",
     {{"a", {"b"}}, {"b", {}, {}, {}, Make::Nothing}},
     {},
     {"a", "b"},
     {"Could not load addon b", unmet("a", "b 0.1.0", "b failed to load")}},
    {"factory that throws something else",
     {{"a", {}, {}, {}, Make::ThrowOther}},
     {},
     {"a"},
     {"Failed to create addon: a", "Could not load addon a"}},
    {"no loader of the type",
     {{"a", {}, {}, "Type=Elsewhere\n"}, {"b", {"a"}}},
     {},
     {"a", "b"},
     {"Failed to find addon loader for: Elsewhere", "Could not load addon a",
      unmet("b", "a 0.1.0", "a failed to load")}},
    {"constructor asks for an on-demand addon",
     {{"a", {}, {}, {}, Make::RequestInCreate, "x"},
      {"x", {"y"}, {}, "OnDemand=True\n"},
      {"y"},
      {"b", {"a"}}},
     {"y", "x"},
     {"a", "b"},
     {"Failed to create addon: a " + notReentrant, "Could not load addon a",
      unmet("b", "a 0.1.0", "a failed to load")}},
    {"constructor reads the descriptions again",
     {{"a", {}, {}, {}, Make::LoadInCreate}, {"b"}},
     {"b"},
     {"a"},
     {"Failed to create addon: a " + notReentrant, "Could not load addon a"}},
};

// All names in here have lost the prefix of the run, so results from different prefixes compare
// directly with the names in the GraphCase.
struct Outcome {
    std::map<std::string, State> states;
    std::vector<std::string> loadOrder;
    std::vector<std::string> log;
    Trace destroyed;
};

// Removes the prefix wherever it occurs, not just at the start, since a log line can hold several
// names. A prefix must therefore not occur in the wording of a message or in a plain name: "p"
// works because none of the expected lines contains that letter.
std::string unprefixed(std::string text, const std::string &prefix) {
    return prefix.empty() ? text : stringutils::replaceAll(std::move(text), prefix, "");
}

/// Runs a case with every name prefixed, which changes the order in which passes visit them.
Outcome run(const GraphCase &c, const std::string &prefix) {
    // "b:2.0.0" becomes "pb:2.0.0" under the prefix "p", so the version stays at the end. "core"
    // and "core:6.0.0" are left alone, because they mean the framework itself and not one of the
    // described addons.
    const auto named = [&](const std::string &item) {
        return item == "core" || item.starts_with("core:") ? item : prefix + item;
    };
    // A copy, because the case is run again with the next prefix and must keep its plain names.
    std::vector<AddonPlan> plans = c.addons;
    for (auto &plan : plans) {
        plan.name = named(plan.name);
        std::ranges::transform(plan.dependencies, plan.dependencies.begin(), named);
        std::ranges::transform(plan.optional, plan.optional.begin(), named);
        // An empty target means that there is none; prefixing it would turn it into a name.
        plan.target = plan.target.empty() ? "" : named(plan.target);
    }
    Addons addons(plans);
    Outcome outcome;
    {
        const test::LogCapture log("default=4");
        auto manager = addons.manager();
        manager->load({}, {});
        for (const auto &plan : c.addons) {
            outcome.states[plan.name] = stateOf(*manager, prefix + plan.name);
        }
        // Taken before the manager goes, along with the states and the log; the unloading lines
        // that follow are therefore not part of the outcome.
        for (const auto &name : manager->loadedAddonNames()) {
            outcome.loadOrder.push_back(unprefixed(name, prefix));
        }
        for (auto &line : lines(log.messages())) {
            if (!line.starts_with("Loaded addon ")) {
                outcome.log.push_back(unprefixed(std::move(line), prefix));
            }
        }
        // Destroys the addons now, so that the trace is complete when it is copied below.
        manager.reset();
    }
    for (const auto &entry : addons.trace) {
        outcome.destroyed.push_back(unprefixed(entry, prefix));
    }
    return outcome;
}

// The prefixes vary the names and with them the visiting order, while the expected result stays
// the same. A rule that works just by luck of the order shows up as a failure under some of them,
// and the message names the case and the prefix.
TEST(AddonManager, LoadsDependencyGraphsTheSameWayInAnyOrder) {
    for (const auto &c : graphCases) {
        for (const std::string prefix : {"", "p", "zz_", "q7", "m-", "long_prefix_"}) {
            const auto outcome = run(c, prefix);
            const auto where = std::string(c.what) + " with prefix '" + prefix + "'";

            for (const auto &[name, state] : outcome.states) {
                const bool loaded = std::ranges::count(c.loaded, name) > 0;
                const bool failed = std::ranges::count(c.failed, name) > 0;
                // Loaded is tested first and pending is what remains.
                const auto expected = loaded   ? State::Loaded
                                      : failed ? State::Failed
                                               : State::Pending;
                EXPECT_EQ(state, expected) << where << ": " << name;
            }
            EXPECT_THAT(outcome.loadOrder, UnorderedElementsAreArray(c.loaded)) << where;
            // Gives the size of the list for a name that is not in it. A dependency that did not
            // load thus sorts behind its dependent, and the comparison below fails as it should.
            const auto position = [&](const std::string &name) {
                return std::ranges::find(outcome.loadOrder, name) - outcome.loadOrder.begin();
            };
            for (const auto &plan : c.addons) {
                if (outcome.states.at(plan.name) != State::Loaded) {
                    continue;
                }
                for (const auto &item : plan.dependencies) {
                    // Cuts off the version: "b:1.0.0" gives "b". Without a colon, find() gives
                    // npos and substr() keeps the whole item. The framework is left out because it
                    // has no place in the load order.
                    if (const auto dependency = item.substr(0, item.find(':'));
                        dependency != "core") {
                        EXPECT_LT(position(dependency), position(plan.name)) << where;
                    }
                }
                for (const auto &dependency : plan.optional) {
                    // The look-up has to come first: an optional dependency such as "missing" has
                    // no addon in the case, and at() would throw for it.
                    if (outcome.states.contains(dependency) &&
                        outcome.states.at(dependency) == State::Loaded) {
                        EXPECT_LT(position(dependency), position(plan.name)) << where;
                    }
                }
            }
            // Compared without order, because the order in which failures are found depends on the
            // visiting order that the prefixes change.
            EXPECT_THAT(outcome.log, UnorderedElementsAreArray(c.log)) << where;

            // With the load order c, b, a the expected trace is "destroy a", "destroy b", "destroy
            // c". The comparison is exact, so a failed addon must leave no line and none may be
            // destroyed twice.
            Trace reverse;
            for (auto name = outcome.loadOrder.rbegin(); name != outcome.loadOrder.rend(); ++name) {
                reverse.push_back("destroy " + *name);
            }
            EXPECT_EQ(outcome.destroyed, reverse) << where;
        }
    }
}

// No addon "c" exists; as an optional dependency it is just listed in the line. The two entries
// show a version that was written, 1.0.0, next to the one that stands in when none is given,
// 0.1.0.
TEST(AddonManager, LogsEachDependencyCheckAtDebug) {
    Addons addons({{"a", {"b:1.0.0"}, {"c"}}, {"b", {}, {}, "Version=1.0.0\n"}});
    auto manager = addons.manager();
    const test::LogCapture log("default=5");
    manager->load({}, {});
    EXPECT_THAT(lines(log.messages()),
                testing::Contains("Call loadAddon() with a checkDependencies() returns 0 Dep: "
                                  "[(b, SemanticVersion(1.0.0))] OptDep: "
                                  "[(c, SemanticVersion(0.1.0))]"));
}

// "on" is enabled by its description and "off" is not. With "off" enabled and "all" disabled, just
// "off" loads; with the same name in both lists, the addon loads.
TEST(AddonManager, TheEnableListWinsOverTheDisableList) {
    struct Case {
        std::unordered_set<std::string> enabled;
        std::unordered_set<std::string> disabled;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {{}, {}, {"on"}},
        {{"all"}, {}, {"on", "off"}},
        {{"off"}, {}, {"on", "off"}},
        {{}, {"all"}, {}},
        {{}, {"on"}, {}},
        {{"off"}, {"all"}, {"off"}},
        {{"on"}, {"on"}, {"on"}},
        {{"all"}, {"all"}, {"on", "off"}},
    };
    for (const auto &c : cases) {
        Addons addons({{"on"}, {"off", {}, {}, "Enabled=False\n"}});
        auto manager = addons.manager();
        manager->load(c.enabled, c.disabled);
        EXPECT_THAT(manager->loadedAddonNames(), UnorderedElementsAreArray(c.loaded))
            << testing::PrintToString(c.enabled) << " " << testing::PrintToString(c.disabled);
        EXPECT_NE(manager->addonInfo("off"), nullptr) << "a disabled addon is still known";
    }
}

// The addon is disabled so that the missing loader cannot add lines of its own. The whole log must
// then be the one warning, or nothing for "1.0.0".
TEST(AddonManager, AVersionThatDoesNotReadSaysWhatTheAddonCountsAs) {
    for (const std::string version : {"1.0", "v1.0.0", "1.0.0"}) {
        test::TempDir dir;
        const auto file =
            dir.write("addon/a.conf", "[Addon]\nType=StaticLibrary\nLibrary=a\nEnabled=False\n"
                                      "Version=" +
                                          version + "\n");
        const test::LogCapture log("default=3");
        AddonManager manager(dir / "addon");
        manager.load({}, {});
        EXPECT_EQ(log.messages(), version == "1.0.0"
                                      ? ""
                                      : "The Version \"" + version + "\" of addon a in " + file +
                                            " is not MAJOR.MINOR.PATCH: the addon counts as "
                                            "version 0.1.0.")
            << version;
    }
}

// Covers the ways a file can fail to become an addon: a reserved name, an empty name from ".conf",
// another file extension, and text without the needed keys. The one good description, "a", must
// load in spite of its neighbours.
TEST(AddonManager, SkipsCoreAndInvalidDescriptions) {
    test::TempDir dir;
    dir.write("addon/a.conf", description({"a"}));
    dir.write("addon/core.conf", description({"core"}));
    dir.write("addon/.conf", description({""}));
    dir.write("addon/notes.txt", description({"notes"}));
    // Mistakes that leave the lines looking present; the warning says what the reader found.
    const struct {
        const char *name;
        const char *text;
        // The end of the expected warning, after "and it has".
        const char *found;
    } invalid[] = {
        {"blanks", "[Addon]\nType = StaticLibrary\nLibrary = blanks\n", "no Type and no Library"},
        {"empty", "[Addon]\n[Addon/Dependencies]\n0=core\n", "no Type and no Library"},
        {"header", "[Addon\nType=StaticLibrary\nLibrary=header\n", "no [Addon] section"},
        {"lowercase", "[addon]\nType=StaticLibrary\nLibrary=lowercase\n", "no [Addon] section"},
        {"nolibrary", "[Addon]\nType=StaticLibrary\n", "no Library"},
        {"notype", "[Addon]\nLibrary=notype\n", "no Type"},
        {"subsection",
         "[addon]\nType=StaticLibrary\nLibrary=subsection\n[Addon/Dependencies]\n0=core\n",
         "no [Addon] section"},
    };
    std::vector<std::string> expected{"Skipped the description " + dir / "addon/.conf" +
                                      ": its file name gives no addon name."};
    // The rows must stay sorted by name, since the expected lines follow the files. The list
    // starts with ".conf" and "blanks", so the line about "core" goes in at index 2, ahead of
    // "empty".
    for (const auto &c : invalid) {
        const auto file = std::string("addon/") + c.name + ".conf";
        dir.write(file, c.text);
        expected.push_back("Skipped the description " + dir / file +
                           ": an addon needs both Type and Library, and it has " + c.found + ".");
    }
    // In the order of the file names.
    expected.insert(expected.begin() + 2, "\"core\" is not a valid addon name.");
    expected.emplace_back("Loaded addon a");
    Trace trace;
    TestFactory factory(trace, "a", Make::Addon);
    // "core" and "notes" have factories as well, so their absence comes from how their files are
    // treated and not from a gap in the table.
    StaticAddonTable table{{"a", &factory}, {"core", &factory}, {"notes", &factory}};
    AddonManager manager(dir / "addon");
    manager.registerDefaultLoader(&table);
    const test::LogCapture log("default=4");
    manager.load({}, {});
    EXPECT_THAT(lines(log.messages()), ElementsAreArray(expected));
    for (const char *name : {"core", "nolibrary", "", "notes", "notes.txt"}) {
        EXPECT_EQ(manager.addonInfo(name), nullptr) << name;
    }
}

// The first load disables "a" by the list. The second passes no lists and still leaves "a"
// unloaded, while "c" is picked up and can depend on "b", which has been loaded since the first
// time.
TEST(AddonManager, LoadingAgainKeepsRecordsAndReadsNewDescriptions) {
    Addons addons({{"a"}, {"b"}});
    auto manager = addons.manager();
    manager->load({}, {"a"});
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("b"));
    addons.add({"c", {"b"}});
    manager->load({}, {});
    // The override that "a" was read with stays.
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("b", "c"));
}

TEST(AddonManager, LoadsOnDemandAddonsOnlyWhenAsked) {
    Addons addons({{"x", {"y"}, {}, "OnDemand=True\n"},
                   {"y", {}, {}, "OnDemand=True\n"},
                   {"off", {}, {}, "OnDemand=True\nEnabled=False\n"},
                   {"plain"}});
    auto manager = addons.manager();
    manager->load({}, {});
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("plain"));
    EXPECT_EQ(manager->addon("x"), nullptr);
    EXPECT_EQ(manager->addon("missing", true), nullptr);
    // Asking for an addon does not override its being disabled.
    EXPECT_EQ(manager->addon("off", true), nullptr);
    // Brings in the dependency first, which is why "y" stands before "x" in the list of loaded
    // names. Without the second argument, the same call above gave null.
    auto *x = manager->addon("x", true);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x, manager->lookupAddon("x"));
    EXPECT_EQ(x->addonInfo(), manager->addonInfo("x"));
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("plain", "y", "x"));
    EXPECT_EQ(manager->addon("plain", true), manager->lookupAddon("plain"));
}

// The chain of dependencies forces the load order c, b, a, which makes the exact sequences below
// independent of the visiting order. "never" fails to load and must leave no trace.
TEST(AddonManager, UnloadsInReverseOrderAndForgetsWhatItUnloaded) {
    Addons addons({{"a", {"b"}}, {"b", {"c"}}, {"c"}, {"never", {"missing"}}});
    auto manager = addons.manager();
    manager->load({}, {});
    // The cast holds because the static table makes this addon with a TestFactory, which creates a
    // TestAddon.
    static_cast<TestAddon *>(manager->lookupAddon("a"))->watchOnDestruction("b");
    manager->saveAll();
    EXPECT_THAT(addons.trace, ElementsAre("save a", "save b", "save c"));
    addons.trace.clear();
    {
        const test::LogCapture log("default=4");
        manager->unload();
        // The second call finds nothing left: the log holds three lines and not six.
        manager->unload();
        EXPECT_THAT(lines(log.messages()),
                    ElementsAre("Unloading addon a", "Unloading addon b", "Unloading addon c"));
    }
    // Saving from a destructor during unload does nothing.
    EXPECT_THAT(addons.trace,
                ElementsAre("destroy a", "a sees itself gone, b loaded", "destroy b", "destroy c"));
    EXPECT_THAT(manager->loadedAddonNames(), IsEmpty());
    EXPECT_EQ(manager->addonInfo("a"), nullptr);
    EXPECT_THAT(manager->addonNames(AddonCategory::InputMethod), IsEmpty())
        << "the failed one is not listed, the unloaded ones are forgotten";

    // The records are gone, so this reads the descriptions afresh, and a manager can be used again
    // after an unload.
    manager->load({}, {});
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("c", "b", "a"));
}

// "engine" names no category and is found under InputMethod. The disabled "idle" is still listed,
// while "broken" is not, as it failed for want of its dependency.
TEST(AddonManager, AnswersByCategoryWithoutFailedAddons) {
    Addons addons({{"ui", {}, {}, "Category=UI\n"},
                   {"idle", {}, {}, "Category=UI\nEnabled=False\n"},
                   {"broken", {"missing"}, {}, "Category=UI\n"},
                   {"engine"}});
    auto manager = addons.manager();
    manager->load({}, {});
    EXPECT_THAT(manager->addonNames(AddonCategory::UI), UnorderedElementsAre("ui", "idle"));
    EXPECT_THAT(manager->addonNames(AddonCategory::InputMethod), UnorderedElementsAre("engine"));
    EXPECT_THAT(manager->addonNames(AddonCategory::Frontend), IsEmpty());
    EXPECT_EQ(manager->addonInfo("broken"), nullptr);
    EXPECT_EQ(manager->lookupAddon("idle"), nullptr);
}

/// Records its destruction, to tell which of two loaders of a type was kept.
class NamedLoader : public AddonLoader {
public:
    NamedLoader(Trace &trace, std::string name) : trace_(trace), name_(std::move(name)) {}
    ~NamedLoader() override { trace_.push_back("destroy " + name_); }

    std::string type() const override { return "StaticLibrary"; }
    AddonInstance *load(const AddonInfo & /*info*/, AddonManager * /*manager*/) override {
        // Giving null is enough here: the trace already tells which loader was asked, and no real
        // addon is needed.
        trace_.push_back("load with " + name_);
        return nullptr;
    }

private:
    Trace &trace_;
    std::string name_;
};

// The manager owns the loaders. The second one of the same type is destroyed at once, the first
// does the loading, and it goes with the manager at the end of the block.
TEST(AddonManager, KeepsOneLoaderPerType) {
    Addons addons({{"a"}});
    Trace loaders;
    {
        AddonManager manager(addons.directory());
        manager.registerLoader(std::make_unique<NamedLoader>(loaders, "first"));
        manager.registerLoader(std::make_unique<NamedLoader>(loaders, "second"));
        EXPECT_THAT(loaders, ElementsAre("destroy second"));
        manager.load({}, {});
        EXPECT_THAT(loaders, ElementsAre("destroy second", "load with first"));
    }
    EXPECT_THAT(loaders, ElementsAre("destroy second", "load with first", "destroy first"));
}

TEST(AddonManager, RegistersTheStaticLoaderOnlyWithATable) {
    Addons addons({{"a"}});
    {
        AddonManager manager(addons.directory());
        manager.registerDefaultLoader(nullptr);
        const test::LogCapture log("default=4");
        manager.load({}, {});
        EXPECT_THAT(lines(log.messages()),
                    ElementsAre("Failed to find addon loader for: StaticLibrary",
                                "Could not load addon a"));
    }
    AddonManager manager(addons.directory());
    manager.registerDefaultLoader(addons.table());
    // Registering twice, and removing a type that is not there, must both do no harm, and a type
    // that was removed can be registered again. The load at the end shows which state is left.
    manager.registerDefaultLoader(addons.table());
    manager.unregisterLoader("StaticLibrary");
    manager.unregisterLoader("NoSuchType");
    manager.registerDefaultLoader(addons.table());
    manager.load({}, {});
    EXPECT_THAT(manager.loadedAddonNames(), ElementsAre("a"));
}

TEST(AddonManager, NoticesChangedDescriptions) {
    Addons addons({{"a"}});
    auto manager = addons.manager();
    manager->load({}, {});
    EXPECT_FALSE(manager->checkUpdate());
    // Leaves the access time as it is and puts the modification time 100 seconds ahead, so the
    // change is visible however coarse the file system's time stamps are, and without waiting.
    const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 100, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, addons.directory().c_str(), later, 0), 0);
    EXPECT_TRUE(manager->checkUpdate());
}

// A new set of options replaces the old one as a whole: after the empty set, "a" has none left. An
// addon without options gives an empty list.
TEST(AddonManager, KeepsTheFrameworkVersionAndAddonOptions) {
    AddonManager manager;
    EXPECT_EQ(manager.version().toString(), "5.1.11");
    EXPECT_EQ(manager.instance(), nullptr);
    EXPECT_EQ(manager.eventLoop(), nullptr);
    manager.setAddonOptions({{"a", {"x=1", "y"}}});
    EXPECT_THAT(manager.addonOptions("a"), ElementsAre("x=1", "y"));
    EXPECT_THAT(manager.addonOptions("b"), IsEmpty());
    manager.setAddonOptions({});
    EXPECT_THAT(manager.addonOptions("a"), IsEmpty());
}

} // namespace
} // namespace kemro
