// The registry file: its operations, foreign lines kept, and no change lost between processes.

#include <kemro/platform/inputsources.h>

#include "registryformat.h"
#include "registrylocation.h"

#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

namespace kemro::platform {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

// Exercises the registry of input sources through real files: bundles are described by small ini
// files under a temporary root, registered, enabled and selected, and the outcome is read back
// both through `list` and as the bytes of the registry file. Most expectations use the short form
// built here, the id followed by "+" when enabled and "*" when selected, so "org.a.x+*" is both. A
// list that could not be read makes `value()` throw and fails the test. The later tests fork
// processes that write at once, or are killed while saving, to check locking, replacement and
// clean-up.
std::vector<std::string> ids(const std::optional<std::vector<InputSource>> &sources) {
    std::vector<std::string> result;
    for (const auto &source : sources.value()) {
        result.push_back(source.id + (source.enabled ? "+" : "") + (source.selected ? "*" : ""));
    }
    return result;
}

// The registry file does not exist at first; the first change creates it along with its directory.
// Bundle paths such as "/B.app" are looked up below the temporary root.
class InputSources : public testing::Test {
protected:
    void SetUp() override {
        // The two files differ in their spacing around "=" and after commas, and both must be read
        // alike.
        root.write("Library/Input Methods/A.app/Contents/InputSources.ini",
                   "BundleID = org.a\nInputModes = x, y\n");
        root.write("B.app/Contents/InputSources.ini", "BundleID=org.b\nInputModes=x\n");
    }

    // Declared first because the two members below take their paths from it when they are
    // constructed; it also outlives them.
    test::TempDir root;
    test::ScopedEnvironment environment{{"KEMRO_BUNDLE_ROOT", root.path()}};
    InputSourceRegistry registry{root / "state/registry"};
};

TEST_F(InputSources, RegisterListEnableAndSelect) {
    // A registry file that does not exist yet reads as an empty list, not as a failure.
    EXPECT_THAT(ids(registry.list({}, true)), ElementsAre());
    ASSERT_EQ(registry.registerBundle("/Library/Input Methods/A.app"), noError);
    ASSERT_EQ(registry.registerBundle("/B.app"), noError);
    EXPECT_THAT(ids(registry.list({}, true)),
                ElementsAre("org.a", "org.a.x", "org.a.y", "org.b", "org.b.x"));
    // With false as the second argument only enabled sources are listed, and registering enables
    // none.
    EXPECT_THAT(ids(registry.list({}, false)), ElementsAre());

    const InputSource ax{"org.a.x", "org.a"};
    EXPECT_EQ(registry.select(ax), parameterError) << "disabled";
    // The id exists, but the bundle must match as well.
    EXPECT_EQ(registry.enable({"org.a.x", "org.b"}), parameterError) << "wrong bundle";
    EXPECT_EQ(registry.enable(ax), noError);
    // Enabling the bundle's own source also makes its mode org.b.x appear enabled below, whereas
    // enabling the mode org.a.x left org.a disabled.
    EXPECT_EQ(registry.enable({"org.b", "org.b"}), noError);
    EXPECT_EQ(registry.select(ax), noError);
    // A mode's source comes with its bundle's own.
    EXPECT_THAT(ids(registry.list({}, false)), ElementsAre("org.a.x+*", "org.b+", "org.b.x+"));
    // Only one source is selected at a time, so org.a.x loses its "*" but stays enabled.
    EXPECT_EQ(registry.select({"org.b", "org.b"}), noError);
    EXPECT_THAT(ids(registry.list({}, false)), ElementsAre("org.a.x+", "org.b+*", "org.b.x+"));

    EXPECT_THAT(ids(registry.list({"org.a", std::nullopt}, true)),
                ElementsAre("org.a", "org.a.x+", "org.a.y"));
    EXPECT_THAT(ids(registry.list({std::nullopt, "org.a.x"}, true)), ElementsAre("org.a.x+"));
    // Both parts of the filter must match: org.a.x exists but belongs to org.a.
    EXPECT_THAT(ids(registry.list({"org.b", "org.a.x"}, true)), ElementsAre());

    // Registering again keeps what the sources were.
    ASSERT_EQ(registry.registerBundle("/B.app"), noError);
    EXPECT_THAT(ids(registry.list({"org.b", std::nullopt}, true)),
                ElementsAre("org.b+*", "org.b.x+"));
}

TEST_F(InputSources, ModeSourcesComeWithTheirBundlesOwnSource) {
    ASSERT_EQ(registry.registerBundle("/Library/Input Methods/A.app"), noError);
    // This bundle's id starts with org.a.x, the id of a mode of org.a, so matching by prefix alone
    // would mix the two bundles up.
    root.write("C.app/Contents/InputSources.ini", "BundleID=org.a.x.c\nInputModes=m");
    ASSERT_EQ(registry.registerBundle("/C.app"), noError);
    // Refused until the bundle's own source is enabled; the same call succeeds two lines further
    // on.
    EXPECT_EQ(registry.select({"org.a.y", "org.a"}), parameterError);
    ASSERT_EQ(registry.enable({"org.a", "org.a"}), noError);
    EXPECT_EQ(registry.select({"org.a.y", "org.a"}), noError);
    EXPECT_THAT(ids(registry.list({}, false)), ElementsAre("org.a+", "org.a.x+", "org.a.y+*"));
    EXPECT_EQ(registry.select({"org.a.x.c.m", "org.a.x.c"}), parameterError)
        << "another bundle's mode, whose name only begins like one of org.a's";
    // Only the bundle's own source is stored as enabled.
    EXPECT_EQ(test::readFile(registry.location()), "org.a\torg.a\t1\t0\n"
                                                   "org.a.x\torg.a\t0\t0\n"
                                                   "org.a.y\torg.a\t0\t1\n"
                                                   "org.a.x.c\torg.a.x.c\t0\t0\n"
                                                   "org.a.x.c.m\torg.a.x.c\t0\t0\n");
}

TEST_F(InputSources, RefusesBadBundles) {
    // A tab inside the id would split it into two fields of the registry's lines. The next bundle
    // has no id at all, and Missing.app has no file to read.
    root.write("Bad.app/Contents/InputSources.ini", "BundleID=org.\tbad\n");
    root.write("Empty.app/Contents/InputSources.ini", "InputModes=x\n");
    for (const char *bundle : {"/Missing.app", "/Bad.app", "/Empty.app"}) {
        EXPECT_EQ(registry.registerBundle(bundle), parameterError) << bundle;
    }
    EXPECT_THAT(ids(registry.list({}, true)), ElementsAre());
}

TEST(InputSourceRegistryFile, ReadsSourcesAndKeepsEveryOtherLineInPlace) {
    // Only the first and the seventh line are sources. The others fail by being empty, having
    // three fields, a flag of 2, an empty id, a fifth field, a carriage return after the last
    // flag, or no fields at all.
    const std::string text = "a\tb\t1\t0\n\nonly\tthree\t1\na\tb\t2\t0\n\tb\t0\t0\n"
                             "c\td\t0\t1\te\nc\td\t0\t1\r\nc\td\t0\t1\n# end";
    const auto file = parseRegistry(text);
    EXPECT_EQ(file.sources,
              (std::vector<InputSource>{{"a", "b", true, false}, {"c", "d", false, true}}));
    // The number is how many sources come before the line: 1 for the lines between the two
    // sources, 2 for the one after both. That is enough to put each back in its place.
    EXPECT_EQ(file.foreignLines, (std::vector<ForeignLine>{{1, ""},
                                                           {1, "only\tthree\t1"},
                                                           {1, "a\tb\t2\t0"},
                                                           {1, "\tb\t0\t0"},
                                                           {1, "c\td\t0\t1\te"},
                                                           {1, "c\td\t0\t1\r"},
                                                           {2, "# end"}}));
    // The text had no newline at its end; formatting ends the last line with one and changes
    // nothing else.
    EXPECT_EQ(formatRegistry(file), text + "\n");
    EXPECT_EQ(parseRegistry(""), RegistryFile{});
}

TEST_F(InputSources, EveryChangeKeepsTheLinesItCannotRead) {
    const std::string foreignLines[] = {
        "org.c\torg.c\t1\t1\r",      // edited on a system that ends lines so
        "org.c\torg.c\t1\t1\tnewer", // a newer format's extra field
        "# sources of this machine", // a comment
        "other-program=org.e",       // another program's entry
        "",
    };
    for (const auto &foreign : foreignLines) {
        // The foreign line stands on both sides of the only source, so a change that moved, merged
        // or dropped either copy would show. New sources are appended after the second copy.
        root.write("state/registry", foreign + "\norg.a\torg.a\t0\t0\n" + foreign + "\n");
        EXPECT_EQ(registry.enable({"org.a", "org.a"}), noError);
        EXPECT_EQ(registry.select({"org.a", "org.a"}), noError);
        EXPECT_EQ(registry.registerBundle("/B.app"), noError);
        // The first two foreign lines look like an enabled and selected org.c, yet must not be
        // listed.
        EXPECT_THAT(ids(registry.list({}, true)), ElementsAre("org.a+*", "org.b", "org.b.x"));
        EXPECT_EQ(test::readFile(registry.location()), foreign + "\norg.a\torg.a\t1\t1\n" +
                                                           foreign +
                                                           "\norg.b\torg.b\t0\t0\n"
                                                           "org.b.x\torg.b\t0\t0\n")
            << foreign;
    }
}

TEST(InputSourceRegistryFile, DefaultsToTheStateDirectory) {
    // The steps below take the variables away one by one to show the order of preference:
    // XDG_STATE_HOME, then HOME, then the home directory in the password database.
    // KEMRO_INPUT_SOURCE_REGISTRY comes before them and is used as the whole path.
    test::ScopedEnvironment environment{{"KEMRO_INPUT_SOURCE_REGISTRY", std::nullopt},
                                        {"XDG_STATE_HOME", "/state"},
                                        {"HOME", "/home/u"}};
    EXPECT_EQ(InputSourceRegistry().location(), "/state/kemro5/inputsources");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(InputSourceRegistry().location(), "/home/u/.local/state/kemro5/inputsources");
    unsetenv("HOME");
    const passwd *account = getpwuid(getuid());
    ASSERT_TRUE(account);
    EXPECT_EQ(
        InputSourceRegistry().location(),
        (std::filesystem::path(account->pw_dir) / ".local/state/kemro5/inputsources").string());
    setenv("KEMRO_INPUT_SOURCE_REGISTRY", "/elsewhere", 1);
    EXPECT_EQ(InputSourceRegistry().location(), "/elsewhere");
}

/// Makes a directory the working directory, and sets the umask, for as long as it lives.
class ScopedWorkingDirectory {
public:
    // Both old values are taken in the initialiser list, before the directory changes. `umask`
    // returns the previous mask as it sets the new one.
    ScopedWorkingDirectory(const std::string &path, mode_t mask)
        : previous_(std::filesystem::current_path()), previousMask_(umask(mask)) {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory() {
        std::filesystem::current_path(previous_);
        umask(previousMask_);
    }

    // A copy would restore the directory and the mask a second time, at the end of its own life.
    ScopedWorkingDirectory(const ScopedWorkingDirectory &) = delete;
    ScopedWorkingDirectory &operator=(const ScopedWorkingDirectory &) = delete;

private:
    std::filesystem::path previous_;
    mode_t previousMask_;
};

TEST_F(InputSources, AreSavedInTheUsersStateDirectoryThroughLinksKeepingTheMode) {
    const auto state = [&](const std::string &home) {
        return home + "/.local/state/kemro5/inputsources";
    };
    // `chmod` sets the mode exactly, whatever the umask was when the file was written.
    const auto file = [&](const std::string &name, mode_t mode) {
        chmod(root.write(name).c_str(), mode);
    };
    // Paths in `holder` and `link` are relative to the temporary root. A new file is expected as
    // 0644, which is 0666 without the bits of the umask 022; an existing one keeps its own mode.
    // Relative values of the variables are passed over for the next choice, as they would
    // otherwise depend on the working directory.
    const struct {
        const char *what;
        test::ScopedEnvironment::Variables variables;
        std::optional<std::string> account; // the home of the password database
        std::function<void()> prepare;
        std::optional<std::string> holder; // the file saved, none when nothing may be
        mode_t mode;
        std::optional<std::string> link; // a link that must stay one
    } cases[] = {
        {"a new registry", {}, {}, [] {}, state("home"), 0644, {}},
        {"a registry with a mode of its own",
         {},
         {},
         [&] { file(state("home"), 0604); },
         state("home"),
         0604,
         {}},
        {"a registry that is a link",
         {},
         {},
         [&] {
             file("shared/registry", 0640);
             std::filesystem::create_directories(root / "home/.local/state/kemro5");
             // The target is resolved from the link's own directory, home/.local/state/kemro5, so
             // four steps up reach the temporary root.
             std::filesystem::create_symlink("../../../../shared/registry", root / state("home"));
         },
         "shared/registry",
         0640,
         state("home")},
        {"an absolute XDG_STATE_HOME",
         {{"XDG_STATE_HOME", root / "xdg"}},
         {},
         [] {},
         "xdg/kemro5/inputsources",
         0644,
         {}},
        {"a relative XDG_STATE_HOME",
         {{"XDG_STATE_HOME", "xdg"}},
         {},
         [] {},
         state("home"),
         0644,
         {}},
        {"a relative KEMRO_INPUT_SOURCE_REGISTRY",
         {{"KEMRO_INPUT_SOURCE_REGISTRY", "registry"}},
         {},
         [] {},
         state("home"),
         0644,
         {}},
        {"HOME unset",
         {{"HOME", std::nullopt}},
         root / "account",
         [] {},
         state("account"),
         0644,
         {}},
        {"a relative HOME",
         {{"HOME", "home"}},
         root / "account",
         [] {},
         state("account"),
         0644,
         {}},
        {"HOME unset and no account", {{"HOME", std::nullopt}}, {}, [] {}, {}, 0, {}},
    };
    // Creates the working directory with one known file, so that anything else found there was put
    // there by a save.
    root.write("work/.keep");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A common starting point for all cases. The case's own variables are set after it, so
        // they win where both name the same one.
        const test::ScopedEnvironment home{{"HOME", root / "home"},
                                           {"XDG_STATE_HOME", std::nullopt},
                                           {"KEMRO_INPUT_SOURCE_REGISTRY", std::nullopt}};
        const test::ScopedEnvironment environment(c.variables);
        const ScopedWorkingDirectory work(root / "work", 022);
        c.prepare();
        // The account's home comes from the case and not from the real password database, which
        // also allows a case with no account.
        const InputSourceRegistry system(defaultRegistryLocation([&] { return c.account; }));

        // Without a usable location the registry's path is empty and registering fails with
        // `ioError`.
        EXPECT_EQ(system.registerBundle("/B.app"), c.holder ? noError : ioError);
        EXPECT_EQ(system.location().empty(), !c.holder);
        EXPECT_THAT(root.list("work"), ElementsAre(".keep")) << "written in the working directory";
        if (c.holder) {
            EXPECT_EQ(root.read(*c.holder), "org.b\torg.b\t0\t0\norg.b.x\torg.b\t0\t0\n");
            struct stat status {};
            EXPECT_EQ(stat((root / *c.holder).c_str(), &status), 0);
            // Masks off the file type, leaving the permission bits.
            EXPECT_EQ(status.st_mode & 0777, c.mode) << std::oct << status.st_mode;
        }
        if (c.link) {
            EXPECT_TRUE(std::filesystem::is_symlink(root / *c.link));
        }
        // Clears whatever the case made, so the next one starts without a registry; removing a
        // path that does not exist is no error.
        for (const char *made : {"home", "account", "shared", "xdg"}) {
            std::filesystem::remove_all(root / made);
        }
    }
}

// Each change reads the file, alters it and writes it back. Without a lock around the whole of
// that, two writers could start from the same contents and the later save would drop the other's
// bundle.
TEST_F(InputSources, NoChangeIsLostWhenProcessesWriteAtOnce) {
    constexpr int writers = 6;
    constexpr int bundlesEach = 5;
    for (int w = 0; w < writers; ++w) {
        for (int b = 0; b < bundlesEach; ++b) {
            const auto name = std::to_string(w) + "-" + std::to_string(b);
            root.write(name + ".app/Contents/InputSources.ini", "BundleID=org." + name);
        }
    }
    std::filesystem::create_directories(root / "state");
    std::filesystem::create_directories(root / "links");
    std::filesystem::create_symlink("../state/registry", root / "links/registry");
    // Leads to links/registry and from there to state/registry, so two links must be followed to
    // reach the file.
    std::filesystem::create_symlink("registry", root / "links/chain");
    // Each writer goes through one of the names; every name of one file takes the same lock.
    const struct {
        const char *what;
        std::vector<std::string> names;
    } cases[] = {
        {"one name", {"state/registry"}},
        {"a link and its target", {"links/registry", "state/registry"}},
        {"a chain of links and the target", {"links/chain", "state/registry"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(root / "state/registry");
        std::vector<pid_t> children;
        for (int w = 0; w < writers; ++w) {
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                // Writers take the names in turn: with two names, writers 0, 2 and 4 use the first
                // and 1, 3 and 5 the second.
                const InputSourceRegistry writer(root / c.names[w % c.names.size()]);
                int failures = 0;
                for (int b = 0; b < bundlesEach; ++b) {
                    const auto name = std::to_string(w) + "-" + std::to_string(b);
                    failures += writer.registerBundle("/" + name + ".app") != noError;
                    failures += writer.enable({"org." + name, "org." + name}) != noError;
                }
                // Ends the child at once, so it neither runs the fixture's destructors nor goes on
                // with the remaining tests. The count is at most 10 and fits an exit status.
                std::_Exit(failures);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Only enabled sources are counted, so all 6 * 5 = 30 need both their registration and
        // their enabling to have survived.
        EXPECT_EQ(registry.list({}, false).value().size(), std::size_t{writers * bundlesEach});
        // Saving must replace the file the link leads to, not the link.
        EXPECT_TRUE(std::filesystem::is_symlink(root / "links/registry"));
    }
}

TEST_F(InputSources, AreNeverTornByAProcessThatIsKilledWhileSaving) {
    for (int b = 0; b < 200; ++b) {
        const auto n = std::to_string(b);
        // Four modes and the bundle's own source make five sources a bundle, the group size
        // checked below.
        root.write("k" + n + ".app/Contents/InputSources.ini",
                   "BundleID=org.k" + n + "\nInputModes=a,b,c,d");
    }
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Saves without end until the parent kills it.
            for (int b = 0;; b = (b + 1) % 200) {
                registry.registerBundle("/k" + std::to_string(b) + ".app");
            }
        }
        // Waits 2 to 6 milliseconds depending on the round, so the kill lands at different points
        // of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 5));
        kill(child, SIGKILL);
        // Once reaped, the child can no longer write while the file is examined.
        waitpid(child, nullptr, 0);
        // Whole sources in groups of five, as every save wrote them.
        const auto sources = registry.list({}, true);
        ASSERT_TRUE(sources);
        ASSERT_EQ(sources->size() % 5, 0u);
        // Formatting the sources alone must give the file byte for byte. Half a line would be kept
        // as foreign and missing from the formatted text, even where the count still divides by
        // five.
        ASSERT_EQ(formatRegistry({*sources, {}}), test::readFile(registry.location()));
    }
    EXPECT_EQ(registry.registerBundle("/k0.app"), noError) << "the lock died with its holder";
    // This last save also had to clear away what the killed ones left. The lock file stays.
    EXPECT_THAT(root.list("state"), ElementsAre("registry", "registry.lock"))
        << "a killed save left a temporary file behind";
}

TEST_F(InputSources, SavesRemoveOnlyTheTemporaryFilesOfSaversThatNoLongerRun) {
    const pid_t dead = fork();
    ASSERT_NE(dead, -1);
    if (dead == 0) {
        std::_Exit(0);
    }
    // Reaping matters: until then the ended child still occupies its process id.
    waitpid(dead, nullptr, 0);
    const auto deadPid = std::to_string(dead);
    const std::string tag = ".kemro5-save-";
    // A temporary file is named by a dot, the registry's name, the tag, the saver's process id and
    // a number.
    const std::vector<std::string> stale{".registry" + tag + deadPid + "-0",
                                         ".registry" + tag + deadPid + "-17"};
    // Each of these misses one condition: a saver that still runs (the parent process), another
    // file's name, no number after the process id, a negative id, an id that is not a number, and
    // a wholly different pattern.
    std::vector<std::string> kept{".registry" + tag + std::to_string(getppid()) + "-0",
                                  ".other" + tag + deadPid + "-0",
                                  ".registry" + tag + deadPid,
                                  ".registry" + tag + "-1-0",
                                  ".registry" + tag + "x-0",
                                  "registry_" + deadPid + "_0"};
    for (const auto &name : stale) {
        root.write("state/" + name, "torn");
    }
    for (const auto &name : kept) {
        root.write("state/" + name, "not a dead saver's");
    }
    ASSERT_EQ(registry.registerBundle("/B.app"), noError);
    // The save itself makes these two, and they are expected beside the kept files.
    kept.insert(kept.end(), {"registry", "registry.lock"});
    EXPECT_THAT(root.list("state"), UnorderedElementsAreArray(kept));
}

} // namespace
} // namespace kemro::platform
