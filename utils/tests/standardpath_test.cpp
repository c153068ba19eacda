// The standard paths: directories from the environment, the runtime directory, and files.

#include <kemro/utils/standardpath.h>

#include <kemro/internal/atomicsave.h>
#include <kemro/testing/descriptors.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/unixfd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace kemro {
namespace {

using enum StandardPath::Type;
using std::filesystem::create_directories;
using std::filesystem::create_symlink;
using test::ScopedEnvironment;
using testing::ElementsAre;
using testing::Pair;
using Paths = std::vector<std::string>;

// The built-in paths expected below are built from this prefix: "/share" for data, "/lib/kemro5"
// for addons and "/bin" for tools. It has to match the prefix that the library gives.
const std::string bundle = "/Library/Input Methods/Kemro5.app/Contents";

// Follows links, so a link gives the mode of its target. A missing file gives perms::unknown,
// which equals none of the modes expected here, so a comparison fails instead of throwing.
mode_t permissionsOf(const std::string &path) {
    return static_cast<mode_t>(std::filesystem::status(path).permissions());
}

/// Makes a directory the working directory for as long as it lives.
class ScopedWorkingDirectory {
public:
    // Remembers the old directory before the change. If the change throws, the destructor does not
    // run, and nothing needs to be put back.
    explicit ScopedWorkingDirectory(const std::string &path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    // The old directory must still exist here: current_path throws when it cannot change, and an
    // exception leaving a destructor ends the process.
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }

    // A copy would go back to the old directory a second time, at the end of its own life.
    ScopedWorkingDirectory(const ScopedWorkingDirectory &) = delete;
    ScopedWorkingDirectory &operator=(const ScopedWorkingDirectory &) = delete;

private:
    std::filesystem::path previous_;
};

// Gives each test an environment of its own and a temporary directory. Members are initialized in
// the order written, so dir comes first: the two below it are made from its path. Tests set
// further variables on top, for one scope each.
class StandardPathDirectories : public testing::Test {
protected:
    // Builds a new instance for each call, so a variable or a mode that a test has just changed is
    // taken into account.
    static std::string runtimeDirectory() { return StandardPath(true).userDirectory(Runtime); }

    const test::TempDir dir;
    // The slash at the end of the home is deliberate input: the expected paths, such as
    // "/home/u/.config", have a single slash there.
    const ScopedEnvironment isolated = test::isolatePaths("/home/u/", dir.path());
    // Where the runtime directory is expected when XDG_RUNTIME_DIR gives none. The name carries
    // the effective user id, so users who share a base directory get different ones.
    const std::string defaultRuntime = dir / ("kemro-runtime-" + std::to_string(geteuid()));
};

using StandardPathDirectoriesDeathTest = StandardPathDirectories;

// Each row sets its variables over the isolated environment and compares both the user directory
// and the ordered system list for one type. Rows without variables show the defaults.
TEST_F(StandardPathDirectories, FollowTheEnvironment) {
    const auto share = bundle + "/share";
    // A "." in a list is expected to come out as this absolute path.
    const auto working = std::filesystem::current_path().string();
    // For example, "/a::/b/:.:/a" in XDG_DATA_DIRS gives "/a", "/b", the working directory and
    // then the built-in share: the empty entry is dropped, the slash trimmed, "." resolved and the
    // second "/a" left out. A built-in directory that the list already names keeps its place there
    // and is not added again.
    const struct {
        ScopedEnvironment::Variables variables;
        // The package types add "kemro5" to directories from XDG variables, but take those from
        // KEMRO variables as they are: "/c" stays "/c". A value outside the enumeration, such as
        // 7, gives empty results.
        StandardPath::Type type;
        // An empty home variable counts as unset and gives the default below the home. A slash at
        // the end stays when the directory is returned as given, "/c/", but is not doubled when a
        // name follows, "/c/kemro5".
        std::string user;
        // An empty list variable, unlike an empty home variable, does not bring the defaults back:
        // it leaves an empty list, to which the data types still add the built-in directory.
        Paths system;
    } cases[] = {
        {{}, Config, "/home/u/.config", {"/etc/xdg"}},
        {{}, PkgConfig, "/home/u/.config/kemro5", {"/etc/xdg/kemro5"}},
        {{}, Data, "/home/u/.local/share", {"/usr/local/share", "/usr/share", share}},
        {{},
         PkgData,
         "/home/u/.local/share/kemro5",
         {"/usr/local/share/kemro5", "/usr/share/kemro5", share + "/kemro5"}},
        {{}, Cache, "/home/u/.cache", {}},
        {{}, Addon, "", {bundle + "/lib/kemro5"}},
        {{}, static_cast<StandardPath::Type>(7), "", {}},

        {{{"XDG_CONFIG_HOME", "/c/"}, {"XDG_CONFIG_DIRS", "/a:/b"}}, Config, "/c/", {"/a", "/b"}},
        {{{"XDG_CONFIG_HOME", "/c/"}, {"XDG_CONFIG_DIRS", "/a"}},
         PkgConfig,
         "/c/kemro5",
         {"/a/kemro5"}},
        {{{"XDG_CONFIG_HOME", ""}, {"XDG_CONFIG_DIRS", ""}},
         PkgConfig,
         "/home/u/.config/kemro5",
         {}},
        {{{"KEMRO_CONFIG_HOME", "/c"}, {"KEMRO_CONFIG_DIRS", "/a"}}, PkgConfig, "/c", {"/a"}},
        {{{"KEMRO_CONFIG_HOME", ""}, {"KEMRO_CONFIG_DIRS", ""}},
         PkgConfig,
         "/home/u/.config/kemro5",
         {}},
        {{{"XDG_DATA_HOME", "/d"}, {"XDG_DATA_DIRS", "/a::/b/:.:/a"}},
         Data,
         "/d",
         {"/a", "/b", working, share}},
        {{{"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", ""}}, Data, "/home/u/.local/share", {share}},
        {{{"XDG_DATA_HOME", "/d"}, {"XDG_DATA_DIRS", share + ":/a"}},
         PkgData,
         "/d/kemro5",
         {share + "/kemro5", "/a/kemro5"}},
        {{{"KEMRO_DATA_HOME", "/d"}, {"KEMRO_DATA_DIRS", "/a"}},
         PkgData,
         "/d",
         {"/a", share + "/kemro5"}},
        {{{"XDG_CACHE_HOME", "/t"}}, Cache, "/t", {}},
        {{{"XDG_CACHE_HOME", ""}}, Cache, "/home/u/.cache", {}},
        {{{"KEMRO_ADDON_DIRS", "/a:/b"}}, Addon, "", {"/a", "/b"}},
        {{{"KEMRO_ADDON_DIRS", ""}}, Addon, "", {}},
    };
    for (const auto &c : cases) {
        // The distance from the start of the array is the row's index, which works because c is a
        // reference into it and not a copy.
        SCOPED_TRACE(&c - cases);
        // Must be set before the instance below is made, since that reads the environment.
        const ScopedEnvironment environment(c.variables);
        const StandardPath paths(false);
        EXPECT_EQ(paths.userDirectory(c.type), c.user);
        EXPECT_EQ(paths.directories(c.type), c.system);
    }
}

// The package name decides which variables count. For "other", KEMRO_CONFIG_HOME and
// KEMRO_DATA_DIRS have no effect, while KEMRO_ADDON_DIRS still sets the addon directories.
TEST_F(StandardPathDirectories, OtherPackagesHaveTheirOwnBuiltInsAndShareOnlyTheAddonVariable) {
    const ScopedEnvironment environment{{"XDG_DATA_DIRS", "/a"},
                                        {"KEMRO_CONFIG_HOME", "/k"},
                                        {"KEMRO_DATA_DIRS", "/k"},
                                        {"KEMRO_ADDON_DIRS", "/k"}};
    // The map takes the place of the bundle's directories. "datadir" gets the package name added,
    // so "/opt/" becomes "/opt/other", while "pkgdatadir" is listed as it is, after it.
    const StandardPath paths("other", {{"datadir", "/opt/"}, {"pkgdatadir", "/own"}}, false, false);
    EXPECT_EQ(paths.userDirectory(PkgConfig), "/home/u/.config/other");
    EXPECT_THAT(paths.directories(PkgData), ElementsAre("/a/other", "/opt/other", "/own"));
    EXPECT_THAT(paths.directories(Addon), ElementsAre("/k"));
}

// The first flag leaves out the built-in directories and the second the user's.
TEST_F(StandardPathDirectories, CanSkipTheBuiltInAndUserDirectories) {
    const StandardPath paths(true, true);
    // The defaults of XDG_DATA_DIRS remain; the bundle's share, which would come last, is gone.
    EXPECT_THAT(paths.directories(PkgData),
                ElementsAre("/usr/local/share/kemro5", "/usr/share/kemro5"));
    // The addon directory is listed in spite of the first flag.
    EXPECT_THAT(paths.directories(Addon), ElementsAre(bundle + "/lib/kemro5"));
    EXPECT_EQ(paths.userDirectory(Config), "");
    // Without a user directory a write has to fail. Joining the empty directory and the name could
    // otherwise put "file" in the working directory or the root.
    EXPECT_FALSE(paths.openUser(Config, "file", O_WRONLY | O_CREAT).isValid());
    // The callback reports success, so the failure can come only from the lack of a directory.
    EXPECT_FALSE(paths.safeSave(Config, "file", [](int) { return true; }));
}

// The global instance is made once for a process, so each pair of flags needs a process of its
// own. EXPECT_EXIT runs the call in a child and checks its exit code.
TEST_F(StandardPathDirectoriesDeathTest, TheGlobalInstanceTakesItsFlagsFromTheEnvironment) {
    const auto exitWithFlags = [](const char *skipBuiltIn, const char *skipUser) {
        const ScopedEnvironment flags{{"SKIP_KEMRO_PATH", skipBuiltIn},
                                      {"SKIP_KEMRO_USER_PATH", skipUser}};
        const auto &paths = StandardPath::global();
        // Packs both flags into the exit code, the built-in one as tens and the user one as units.
        // _Exit ends the child without running exit handlers or static destructors, which belong
        // to the parent's test run.
        std::_Exit(10 * paths.skipBuiltInPath() + paths.skipUserPath());
    };
    // The code 10 means that "1" sets a flag and "yes" does not.
    EXPECT_EXIT(exitWithFlags("1", "yes"), testing::ExitedWithCode(10), "");
    // The code 1 means that an empty value leaves a flag unset and "true" sets it.
    EXPECT_EXIT(exitWithFlags("", "true"), testing::ExitedWithCode(1), "");
}

TEST_F(StandardPathDirectories, NeedAHomeUnlessEveryUserDirectoryIsGiven) {
    // A home that is unset and one that is empty must be treated alike.
    for (const auto &home : {std::optional<std::string>(), std::optional<std::string>("")}) {
        // Configuration and data have directories of their own here, so the cache is what still
        // needs the home.
        const ScopedEnvironment homeless{
            {"HOME", home}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}};
        EXPECT_THAT([] { StandardPath(false); },
                    test::Throws<std::runtime_error>("Home is not set"));
        // Added to the variables above, this gives the last directory that depended on the home,
        // so the same construction now succeeds.
        const ScopedEnvironment cache{{"XDG_CACHE_HOME", "/t"}};
        EXPECT_NO_THROW(StandardPath(false));
    }
}

// A relative home variable falls back to the same default as an unset one. It is not resolved
// against the working directory, as entries of the list variables are.
TEST_F(StandardPathDirectories, RelativeOnesInTheEnvironmentAreIgnoredAsUnset) {
    const struct {
        const char *variable;
        StandardPath::Type type;
        std::string user;
    } cases[] = {
        {"XDG_CONFIG_HOME", PkgConfig, "/home/u/.config/kemro5"},
        {"XDG_DATA_HOME", PkgData, "/home/u/.local/share/kemro5"},
        {"XDG_CACHE_HOME", Cache, "/home/u/.cache"},
        {"XDG_RUNTIME_DIR", Runtime, defaultRuntime},
        {"KEMRO_CONFIG_HOME", PkgConfig, "/home/u/.config/kemro5"},
        {"KEMRO_DATA_HOME", PkgData, "/home/u/.local/share/kemro5"},
    };
    for (const auto &c : cases) {
        // The third spelling shows that a tilde is not expanded: it is one more relative path.
        for (const char *value : {"relative", "./relative", "~/relative"}) {
            const ScopedEnvironment environment{{c.variable, value}};
            EXPECT_EQ(StandardPath(false).userDirectory(c.type), c.user) << c.variable << value;
        }
    }
    // The home follows the same rule. The isolated environment gives no other user directories, so
    // ignoring it leaves the constructor without a home, and it throws.
    const ScopedEnvironment relativeHome{{"HOME", "home/u"}};
    EXPECT_THAT([] { StandardPath(false); }, test::Throws<std::runtime_error>("Home is not set"));
}

// Entries of lists are made absolute when the instance is constructed, against the working
// directory of that moment.
TEST_F(StandardPathDirectories, RelativeOnesInListsLieInTheWorkingDirectoryOfTheStart) {
    const auto work = dir / "work";
    // In "share:../up:share/." the last entry resolves to the first and is dropped. In
    // "link/../data" the link leads to elsewhere/deep, so ".." gives elsewhere and the result is
    // elsewhere/data; cutting the text "link/.." would give work/data. A link that no ".." follows
    // keeps its own name, as work/link does.
    const struct {
        const char *variable;
        const char *value;
        StandardPath::Type type;
        Paths system;
    } cases[] = {
        {"XDG_CONFIG_DIRS", "etc:/abs", Config, {work + "/etc", "/abs"}},
        {"XDG_CONFIG_DIRS", "etc", PkgConfig, {work + "/etc/kemro5"}},
        {"KEMRO_CONFIG_DIRS", "./conf/", PkgConfig, {work + "/conf"}},
        {"XDG_DATA_DIRS", ".", Data, {work}},
        {"XDG_DATA_DIRS", "share", PkgData, {work + "/share/kemro5"}},
        {"KEMRO_DATA_DIRS", "share:../up:share/.", PkgData, {work + "/share", dir / "up"}},
        {"KEMRO_ADDON_DIRS", "lib/kemro5", Addon, {work + "/lib/kemro5"}},
        // Through a link, ".." leaves the link's target, as the system takes it.
        {"KEMRO_DATA_DIRS", "link/../data:link", PkgData, {dir / "elsewhere/data", work + "/link"}},
        {"KEMRO_DATA_DIRS", "link/sub/../../data/./x", PkgData, {dir / "elsewhere/data/x"}},
        {"KEMRO_ADDON_DIRS", "missing/../lib:lib", Addon, {work + "/lib"}},
    };
    create_directories(work);
    // The data directories expected below elsewhere are not created: an entry is listed whether or
    // not it exists.
    create_directories(dir / "elsewhere/deep/sub");
    // The target is relative to the directory that holds the link, so it means elsewhere/deep in
    // the temporary directory.
    create_symlink("../elsewhere/deep", work + "/link");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable + std::string("=") + c.value);
        const ScopedEnvironment environment{{c.variable, c.value}};
        // Only the construction runs inside the working directory. The lambda's guard has gone
        // back before directories() is asked, so an entry resolved that late would come out wrong.
        const auto paths = [&] {
            const ScopedWorkingDirectory start(work);
            return std::make_unique<StandardPath>(true);
        }();
        EXPECT_EQ(paths->directories(c.type), c.system);
    }
}

// Listing and opening must agree on where a relative entry lies, even after the working directory
// has changed.
TEST_F(StandardPathDirectories, ARelativeOneIsOpenedWhereItIsListed) {
    const auto description = dir.write("work/share/addon/x.conf", "[Addon]");
    const ScopedEnvironment environment{{"KEMRO_DATA_DIRS", "share"}};
    const auto paths = [&] {
        const ScopedWorkingDirectory start(dir / "work");
        return std::make_unique<StandardPath>(true);
    }();
    // Elsewhere now, as a host that changes its working directory after start.
    for (const auto &working : {dir / "work", dir.path()}) {
        SCOPED_TRACE(working);
        const ScopedWorkingDirectory now(working);
        // The result maps a file's name to its full path, which can be passed back to open() as it
        // is.
        const auto found = paths->locateWithFilter(PkgData, "addon", filter::Suffix(".conf"));
        EXPECT_THAT(found, ElementsAre(Pair("x.conf", description)));
        EXPECT_EQ(paths->open(PkgData, found.at("x.conf"), O_RDONLY).path(), description);
        EXPECT_EQ(paths->open(PkgData, "addon/x.conf", O_RDONLY).path(), description);
    }
}

// Runs in a child, as the global instance must be constructed there, with this environment, and
// the child's working directory is changed without being put back.
TEST_F(StandardPathDirectoriesDeathTest, TheGlobalInstanceResolvesRelativeOnesOnce) {
    const auto description = dir.write("work/share/addon/x.conf", "[Addon]");
    const auto exitWithTheDescriptionFound = [&] {
        // Without the built-in directories the list has exactly one entry, which the comparison
        // below relies on.
        const ScopedEnvironment environment{{"KEMRO_DATA_DIRS", "share"}, {"SKIP_KEMRO_PATH", "1"}};
        std::filesystem::current_path(dir / "work");
        const auto &paths = StandardPath::global();
        // The list is read and the file opened only after this move, so both depend on what was
        // resolved at the first call of global().
        std::filesystem::current_path("/");
        const auto file = StandardPath::global().open(PkgData, "addon/x.conf", O_RDONLY);
        // Both the listed directory and the path of the opened file must be right for the code 0.
        // An assertion that failed in the child would not reach the parent, so the exit code
        // carries the result.
        std::_Exit(paths.directories(PkgData) == Paths{dir / "work/share"} &&
                           file.path() == description
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(exitWithTheDescriptionFound(), testing::ExitedWithCode(0), "");
}

// With a key alone, an unknown or null one gives null. With a path as well, the result is a
// string, and an unknown key makes it empty instead of leaving the bare "tool". Slashes around the
// path are trimmed: "/tool/" gives "/bin/tool" below the bundle.
TEST_F(StandardPathDirectories, BuiltInOnesLieInTheBundle) {
    EXPECT_EQ(StandardPath::kemroPath("bindir", "/tool/"), bundle + "/bin/tool");
    EXPECT_EQ(StandardPath::kemroPath("unknown"), nullptr);
    EXPECT_EQ(StandardPath::kemroPath(nullptr), nullptr);
    EXPECT_EQ(StandardPath::kemroPath("unknown", "tool"), "");
}

TEST_F(StandardPathDirectories, TheRuntimeDirectoryIsCreatedPrivateAndRefusedOtherwise) {
    // An empty value counts as unset, so the default is used, and it does not exist yet.
    const ScopedEnvironment empty{{"XDG_RUNTIME_DIR", ""}};
    EXPECT_EQ(runtimeDirectory(), defaultRuntime);
    EXPECT_EQ(permissionsOf(defaultRuntime), 0700U);
    // A second call must accept the directory that the first one made.
    EXPECT_EQ(runtimeDirectory(), defaultRuntime);

    // Access for the group is enough to refuse the directory. It is neither repaired nor replaced
    // by another: the result is empty.
    chmod(defaultRuntime.c_str(), 0750);
    EXPECT_EQ(runtimeDirectory(), "");
    // Naming a directory does not relax the check of its mode, and a named one that is missing is
    // not created.
    for (const auto &given : {defaultRuntime, dir / "missing"}) {
        const ScopedEnvironment environment{{"XDG_RUNTIME_DIR", given}};
        EXPECT_EQ(runtimeDirectory(), "");
    }
    // The default needs a base that exists; only its last part is created. The loop's variable is
    // gone by now, so the empty XDG_RUNTIME_DIR applies again.
    const ScopedEnvironment missingBase{{"TMPDIR", dir / "missing"}};
    EXPECT_EQ(runtimeDirectory(), "");
}

TEST_F(StandardPathDirectories, ARuntimeDirectoryOfAnotherUserIsRefused) {
    // The mode is the accepted one, so the owner is the only reason left to refuse.
    mkdir(defaultRuntime.c_str(), 0700);
    if (chown(defaultRuntime.c_str(), geteuid() + 1, getegid()) != 0) {
        GTEST_SKIP() << "only root can give a directory away";
    }
    EXPECT_EQ(runtimeDirectory(), "");
}

TEST_F(StandardPathDirectories, ALinkIsARuntimeDirectoryOnlyWhenTheUserNamesIt) {
    // A private directory of this user would pass as a runtime directory itself, so the refusal
    // below is due to the link at the default place.
    mkdir((dir / "secrets").c_str(), 0700);
    create_symlink("secrets", defaultRuntime);
    EXPECT_EQ(runtimeDirectory(), "");
    // The same link is accepted once the variable names it, and the path returned is the link's,
    // not its target's.
    const ScopedEnvironment named{{"XDG_RUNTIME_DIR", defaultRuntime}};
    EXPECT_EQ(runtimeDirectory(), defaultRuntime);
}

// The copy in a comes first but cannot be executed, so the search goes on to b, which wins over c.
TEST_F(StandardPathDirectories, FindExecutableSearchesPathInOrder) {
    dir.write("a/tool");
    chmod(dir.write("b/tool").c_str(), 0700);
    chmod(dir.write("c/tool").c_str(), 0700);
    // The path also holds an empty entry, after a, and a slash after b, which must not be doubled
    // in the result.
    const ScopedEnvironment path{{"PATH", dir / "a::" + dir / "b/:" + dir / "c"}};
    EXPECT_EQ(StandardPath::findExecutable("tool"), dir / "b/tool");
    EXPECT_EQ(StandardPath::findExecutable(dir / "c/tool"), dir / "c/tool");
    // An empty name, a name in none of the listed directories, and an absolute path to a file
    // without execute permission.
    for (const auto &name : Paths{"", "sh", dir / "a/tool"}) {
        EXPECT_FALSE(StandardPath::hasExecutable(name)) << name;
    }
    // Without PATH the search uses a default that has "sh", while the PATH above did not find it.
    const ScopedEnvironment noPath{{"PATH", std::nullopt}};
    EXPECT_TRUE(StandardPath::hasExecutable("sh"));
}

/// The directories "user", "missing", "first" and "second", in that order.
class StandardPathFiles : public StandardPathDirectories {
protected:
    // Keeps the order of the files, so that a comparison also checks the order of the search.
    static Paths pathsOf(const std::vector<StandardPathFile> &files) {
        Paths result;
        for (const auto &file : files) {
            result.push_back(file.path());
        }
        return result;
    }

    static bool writeNew(int fd) { return test::writeText(fd, "new"); }

    /// The two routes of a save into the user directory, each writing "new".
    struct Route {
        const char *name;
        std::function<bool(const std::string &path)> save;
    };
    // Both routes look alike to a test: true means that the save has been completed. The lambdas
    // use the fixture's members, so they must not outlive it.
    std::vector<Route> routes() const {
        return {{"safeSave",
                 [&](const std::string &path) { return paths.safeSave(Config, path, writeNew); }},
                {"openUserTemp", [&](const std::string &path) {
                     auto file = paths.openUserTemp(Config, path);
                     // The explicit close puts the file in place and returns its result; left to
                     // the destructor, a failure would go unseen. The write is skipped if the file
                     // did not open.
                     return file.isValid() && writeNew(file.fd()) && file.close() == 0;
                 }}};
    }

    // Must be declared before paths, whose constructor reads these variables. "missing" is not
    // created, so each search through the list has to pass over it.
    const ScopedEnvironment layout{
        {"XDG_CONFIG_HOME", dir / "user/"},
        {"XDG_CONFIG_DIRS", dir / "missing:" + dir / "first:" + dir / "second"},
    };
    // Leaves out the built-in directories, so that no files but those in the temporary directory
    // can be found.
    const StandardPath paths{true};
};

TEST_F(StandardPathFiles, AreFoundInTheUserDirectoryFirst) {
    // Written in the order of the search, as the comparisons with the whole list expect.
    const Paths copies{dir.write("user/f"), dir.write("first/f"), dir.write("second/f")};
    EXPECT_EQ(paths.locate(Config, "f"), copies[0]);
    EXPECT_EQ(paths.locateAll(Config, "f"), copies);
    EXPECT_EQ(paths.open(Config, "f", O_RDONLY).path(), copies[0]);
    EXPECT_EQ(paths.openSystem(Config, "f", O_RDONLY).path(), copies[1]);
    EXPECT_EQ(pathsOf(paths.openAll(Config, "f", O_RDONLY)), copies);
    EXPECT_EQ(StandardPath(true, true).locate(Config, "f"), copies[1]);

    // An absolute path stands for itself: the other copies of the name are not added.
    EXPECT_THAT(paths.locateAll(Config, copies[2]), ElementsAre(copies[2]));
    // The system lookup leaves out the user directory for relative names, yet opens an absolute
    // path that lies in it.
    EXPECT_EQ(paths.openSystem(Config, copies[0], O_RDONLY).path(), copies[0]);

    // Only the copy in first gets this time, far later than the others. The result shows that the
    // timestamp looks past the copy that locate() returns and takes the later one.
    const utimbuf future{4'000'000'000, 4'000'000'000};
    utime(copies[1].c_str(), &future);
    EXPECT_EQ(paths.timestamp(Config, "f"), future.modtime);
}

TEST_F(StandardPathFiles, ThatAreMissingGiveEmptyResults) {
    // Makes "directory" exist as a directory, which locate() does not count as a file. The "f" in
    // it is not found by its bare name.
    dir.write("user/directory/f");
    EXPECT_EQ(paths.locate(Config, "directory"), "");
    EXPECT_EQ(paths.timestamp(Config, "f"), 0);
    const auto file = paths.open(Config, "f", O_RDONLY);
    EXPECT_EQ(file.fd(), -1);
    EXPECT_EQ(file.path(), "");
}

// Opening a pipe for reading normally waits until a writer appears, so a plain open here would
// hang the test.
TEST_F(StandardPathFiles, AreReadOnlyWhenTheyAreRegularAndNeverWaitForAWriter) {
    create_directories(dir / "user");
    ASSERT_EQ(mkfifo((dir / "user/f").c_str(), 0600), 0);
    create_directories(dir / "user/d");
    const auto copy = dir.write("first/f");
    // The pipe is passed over for the next copy, as the directory of the same name would be.
    EXPECT_EQ(paths.open(Config, "f", O_RDONLY).path(), copy);
    EXPECT_EQ(pathsOf(paths.openAll(Config, "f", O_RDONLY)), Paths{copy});
    for (const char *name : {"user/f", "user/d"}) {
        SCOPED_TRACE(name);
        // Cleared so that the value checked below comes from this call.
        errno = 0;
        // An absolute path has no next copy to pass on to, so the refusal itself reaches the
        // caller.
        EXPECT_FALSE(paths.open(Config, dir / name, O_RDONLY).isValid());
        EXPECT_EQ(errno, EINVAL);
    }
    // A writer of the pipe opens it as before.
    const auto reader = UnixFD::own(open((dir / "user/f").c_str(), O_RDONLY | O_NONBLOCK));
    // The reader above must be open first: opening a pipe for writing waits for a reader or,
    // without blocking, fails.
    EXPECT_TRUE(paths.open(Config, "f", O_WRONLY).isValid());
}

TEST_F(StandardPathFiles, ThatCannotBeListedAreAnError) {
    for (const char *name : {"user/sub/a", "first/sub/b"}) {
        dir.write(name);
    }
    EXPECT_THAT(
        [&] {
            // Keeps the process from opening anything more, and ends with the lambda, before the
            // exception is compared. The shortage must be reported, since an incomplete result
            // would look like missing files. The error names the user directory, which is listed
            // first.
            const test::NoNewDescriptors none;
            paths.locateWithFilter(Config, "sub", filter::Chainer<>());
        },
        test::Throws<std::system_error>("Could not list " + dir / "user/sub" +
                                        ": Too many open files"));
}

TEST_F(StandardPathFiles, InDirectoriesThatCannotBeOpenedAreSkipped) {
    dir.write("first/sub/b");
    std::filesystem::create_directories(dir / "user");
    // The link points to itself, so opening it fails however often it is tried. Such trouble
    // belongs to one directory, and the search goes on to the next.
    std::filesystem::create_symlink("sub", dir / "user/sub");
    EXPECT_EQ(paths.locateWithFilter(Config, "sub", filter::Chainer<>()),
              (std::map<std::string, std::string>{{"b", dir / "first/sub/b"}}));
}

TEST_F(StandardPathFiles, AreScannedUntilTheCallbackStops) {
    for (const char *name : {"user/sub/a", "first/sub/b", "second/sub/c"}) {
        dir.write(name);
    }
    std::vector<std::pair<std::string, bool>> seen;
    // The callback returns false at "b", so "c" in second is not reported. The flag is true for
    // the file in the user directory and false for the one in first.
    paths.scanFiles(Config, "sub", [&](const auto &name, const auto &directory, bool isUser) {
        seen.emplace_back(directory + "/" + name, isUser);
        return name != "b";
    });
    EXPECT_THAT(seen,
                ElementsAre(Pair(dir / "user/sub/a", true), Pair(dir / "first/sub/b", false)));
}

TEST_F(StandardPathFiles, FilteredLookupsTakeTheFirstUsableCopyOfEachName) {
    const Paths a{dir.write("user/sub/a.conf"), dir.write("second/sub/a.conf")};
    const auto b = dir.write("first/sub/b.conf");
    // The user's b.conf is met first but leads to no file, so the copy in first has to take its
    // place.
    create_symlink("nowhere", dir / "user/sub/b.conf");
    dir.write("first/sub/c.txt");
    // Every filter in a chain must accept a name, and an empty chain accepts all. The chain
    // therefore takes the .conf files and refuses c.txt.
    const filter::Chainer conf(filter::Suffix(".conf"), filter::Chainer<>());

    EXPECT_THAT(paths.locateWithFilter(Config, "sub", conf),
                ElementsAre(Pair("a.conf", a[0]), Pair("b.conf", b)));

    // Gives one open file for each name, the same that locateWithFilter() picks.
    const auto first = paths.multiOpenFilter(Config, "sub", O_RDONLY, conf);
    ASSERT_EQ(first.size(), 2U);
    EXPECT_EQ(first.at("a.conf").path(), a[0]);
    EXPECT_EQ(first.at("b.conf").path(), b);

    // Gives all copies of each name in the order of the search. The broken link is left out here
    // too.
    const auto all = paths.multiOpenAllFilter(Config, "sub", O_RDONLY, conf);
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(pathsOf(all.at("a.conf")), a);
    EXPECT_THAT(pathsOf(all.at("b.conf")), ElementsAre(b));
}

TEST_F(StandardPathFiles, OpenUserCreatesDirectoriesOnlyForWriting) {
    dir.write("first/sub/f");
    // The copy in first is not a substitute: openUser looks in the user directory alone, and
    // reading must not create that directory.
    EXPECT_FALSE(paths.openUser(Config, "sub/f", O_RDONLY).isValid());
    EXPECT_FALSE(fs::isdir(dir / "user"));

    // Creates "user" and "sub" on the way. The new file is open to its owner alone.
    auto file = paths.openUser(Config, "sub/f", O_RDWR | O_CREAT);
    EXPECT_EQ(permissionsOf(dir / "user/sub/f"), 0600U);
    // The descriptor passes to the stream, which leaves file without one, so that it is not closed
    // twice.
    EXPECT_TRUE(fs::openFD(file, "w"));
    EXPECT_FALSE(file.isValid());
}

TEST_F(StandardPathFiles, ATemporaryFileReplacesItsTargetWhenItGoes) {
    dir.write("user/a", "old");
    {
        auto file = paths.openUserTemp(Config, "a");
        // Where its caller sees it, by the name that mkstemp makes.
        EXPECT_THAT(file.tempPath(), testing::MatchesRegex(dir / "user/a_[A-Za-z0-9]{6}"));
        EXPECT_TRUE(fs::isreg(file.tempPath()));
        writeNew(file.fd());
        // The target keeps its old content for as long as the temporary file is open.
        EXPECT_EQ(dir.read("user/a"), "old");
        // The assignment first finishes the file held so far, which puts "a" in place. "b" follows
        // at the end of the scope, and the listing shows that no temporary names remain.
        file = paths.openUserTemp(Config, "b");
        EXPECT_EQ(dir.read("user/a"), "new");
    }
    EXPECT_THAT(dir.list("user"), ElementsAre("a", "b"));
}

// Replacing the mask to read it would give a file that another thread makes meanwhile the wrong
// mode, so it is read from what the system reports.
TEST(AtomicSave, ReadsTheUmaskThatTheSystemReports) {
    // umask() sets a mask and returns the one before it, which is needed to put it back.
    const mode_t previous = umask(027);
    EXPECT_EQ(atomicsave::detail::reportedUmask(), std::optional<mode_t>(027));
    EXPECT_EQ(atomicsave::currentUmask(), 027U);
    // Restoring the mask returns the one in force, which proves that the two reads did not change
    // it.
    EXPECT_EQ(umask(previous), 027U);
}

TEST_F(StandardPathFiles, BothRoutesOfASaveApplyTheUmaskToNewFilesOnly) {
    // syncUmask() records the mask while 027 is in force, and the process then gets its own mask
    // back. The expected modes therefore show that a save uses the recorded mask.
    const mode_t previous = umask(027);
    paths.syncUmask();
    umask(previous);
    const struct {
        const char *what;
        // No value means that there is no file before the save. A new file gets 0666 without the
        // bits of 027, which is 0640. An existing one keeps its mode, even 0644, whose read
        // permission for others the mask would remove.
        std::optional<mode_t> existing;
        mode_t mode;
    } files[] = {{"a new file", std::nullopt, 0640},
                 {"a read-only file", 0444, 0444},
                 {"a file that others read", 0644, 0644}};
    for (const auto &route : routes()) {
        for (const auto &file : files) {
            SCOPED_TRACE(route.name + (" on " + std::string(file.what)));
            // Without this the second route would find the file of the first, and "a new file"
            // would not be new.
            dir.clear();
            if (file.existing) {
                // Sets the mode outright, as the mode a file is created with depends on the
                // process's mask.
                chmod(dir.write("user/sub/f", "old").c_str(), *file.existing);
            }
            EXPECT_TRUE(route.save("sub/f"));
            EXPECT_EQ(dir.read("user/sub/f"), "new");
            EXPECT_EQ(permissionsOf(dir / "user/sub/f"), file.mode);
        }
    }
}

TEST_F(StandardPathFiles, SafeSaveReplacesWhatALinkPointsTo) {
    dir.write("repo/linked", "old");
    // Made by hand because the write above creates "repo" alone, and a link needs an existing
    // directory to lie in.
    mkdir((dir / "user").c_str(), 0700);
    create_symlink("../repo/linked", dir / "user/linked");
    // The target is missing but its directory exists, so the save can create the file there and
    // keep the link.
    create_symlink(dir / "repo/dangling", dir / "user/dangling");
    create_symlink("../nowhere/file", dir / "user/lost");
    for (const char *name : {"linked", "dangling", "lost"}) {
        EXPECT_TRUE(paths.safeSave(Config, name, writeNew)) << name;
    }
    EXPECT_TRUE(fs::islnk(dir / "user/linked"));
    EXPECT_TRUE(fs::islnk(dir / "user/dangling"));
    // Also shows that no temporary file is left beside the target.
    EXPECT_THAT(dir.list("repo"), ElementsAre("dangling", "linked"));
    EXPECT_EQ(dir.read("repo/linked"), "new");
    EXPECT_EQ(dir.read("repo/dangling"), "new");
    // Without the directory the link points into, the link itself is replaced.
    EXPECT_FALSE(fs::islnk(dir / "user/lost"));
    EXPECT_EQ(dir.read("user/lost"), "new");
    EXPECT_THAT(dir.list("user"), ElementsAre("dangling", "linked", "lost"));
}

TEST_F(StandardPathFiles, SavesKeepTheModeOfWhatTheyReplaceThroughLinks) {
    const mode_t previous = umask(027);
    paths.syncUmask();
    umask(previous);
    const auto file = [&](const char *name, mode_t mode) {
        chmod(dir.write(name, "old").c_str(), mode);
    };
    const auto link = [&](const std::string &target, const char *name) {
        create_symlink(target, dir / name);
    };
    // The holder is the file at the end of the links, which must get the content and have the
    // mode. Everything under links must still be a link after the save.
    const struct {
        const char *what;
        std::function<void()> prepare;
        const char *holder;
        mode_t mode;
        Paths links;
    } cases[] = {
        {"a read-only file", [&] { file("user/f", 0444); }, "user/f", 0444, {}},
        {"a link to a read-only file",
         [&] {
             file("repo/f", 0444);
             link("../repo/f", "user/f");
         },
         "repo/f",
         0444,
         {"user/f"}},
        {"a chain of links",
         [&] {
             file("repo/f", 0604);
             // Relative to "repo", where this link lies, so the chain runs from user/f to repo/g
             // to repo/f.
             link("f", "repo/g");
             link(dir / "repo/g", "user/f");
         },
         "repo/f",
         0604,
         {"user/f", "repo/g"}},
        {"a link to a new file",
         [&] {
             create_directories(dir / "repo");
             link("../repo/f", "user/f");
         },
         "repo/f",
         0640,
         {"user/f"}},
    };
    for (const auto &route : routes()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(route.name + (" on " + std::string(c.what)));
            dir.clear();
            // Needed before the preparation, which puts links into it.
            create_directories(dir / "user");
            c.prepare();
            EXPECT_TRUE(route.save("f"));
            EXPECT_EQ(dir.read(c.holder), "new");
            EXPECT_EQ(permissionsOf(dir / c.holder), c.mode);
            for (const auto &name : c.links) {
                EXPECT_TRUE(fs::islnk(dir / name)) << name;
            }
        }
    }
}

TEST_F(StandardPathFiles, SavesTakeNamesUpToTheLengthLimit) {
    // A name of exactly the longest length. A temporary name that adds anything to it would be
    // refused, so it has to be shortened.
    const std::string name(pathconf(dir.path().c_str(), _PC_NAME_MAX), 'n');
    for (const auto &route : routes()) {
        SCOPED_TRACE(route.name);
        dir.clear();
        EXPECT_TRUE(route.save(name));
        EXPECT_EQ(dir.read("user/" + name), "new");
        EXPECT_THAT(dir.list("user"), ElementsAre(name));
    }
}

// The name of a temporary file holds the id of the process that made it, so a later save can tell
// a leftover from a file in use.
TEST_F(StandardPathFiles, SafeSaveRemovesWhatSaversThatNoLongerRunLeftBehind) {
    const pid_t gone = fork();
    if (gone == 0) {
        std::_Exit(0);
    }
    // Until it is waited for, a child that has ended still holds its process id and would look as
    // if it ran.
    waitpid(gone, nullptr, 0);
    // With a count that the saves of this process, whose own count goes on from test to test,
    // do not reach.
    const auto rest = [](pid_t pid) { return ".kemro5-save-" + std::to_string(pid) + "-99999"; };
    const auto tempOf = [&](const std::string &name, pid_t pid) { return "." + name + rest(pid); };
    // A name is cut for its temporary files only where the whole would pass the length limit.
    const auto limit = static_cast<std::size_t>(pathconf(dir.path().c_str(), _PC_NAME_MAX));
    const std::string longest(limit, 'n');
    // With a limit of 255 and a process id of four digits, the rest has 23 characters, so 231 of
    // the name remain: 1 + 231 + 23 = 255.
    const auto cutTempOf = [&](const std::string &name, pid_t pid) {
        return "." + name.substr(0, limit - 1 - rest(pid).size()) + rest(pid);
    };
    // What must stay: the saved files, a temporary file of this running process, one for another
    // name, a name of another form, and one that starts like the longest name but is shorter than
    // its cut would be.
    const Paths kept = {"f",
                        tempOf("f", getpid()),
                        tempOf("g", gone),
                        "f_" + std::to_string(gone) + "_99999",
                        longest,
                        "." + longest.substr(0, 3) + rest(gone)};
    for (const auto &name : kept) {
        dir.write("user/" + name);
    }
    // These two belong to the process that has ended and to the names saved below, so they must
    // go.
    dir.write("user/" + tempOf("f", gone));
    dir.write("user/" + cutTempOf(longest, gone));
    EXPECT_TRUE(paths.safeSave(Config, "f", writeNew));
    EXPECT_TRUE(paths.safeSave(Config, longest, writeNew));
    // The order of the names depends on the digits of the process ids, so it is not compared.
    EXPECT_THAT(dir.list("user"), testing::UnorderedElementsAreArray(kept));
}

TEST_F(StandardPathFiles, AFailedSaveSaysSoAndLeavesOnlyTheOldFile) {
    dir.write("user/file", "old");
    dir.write("user/directory/file", "old");
    // A pipe in place of the file makes fsync fail.
    const auto breakSync = [](int fd) { return dup2(test::makePipe().writer.fd(), fd) == fd; };

    // The callback writes the new content before it reports failure, so the content must be
    // discarded with the temporary file.
    EXPECT_FALSE(paths.safeSave(Config, "file", [](int fd) { return !writeNew(fd); }));
    // An exception derived from std::exception becomes a failed save.
    EXPECT_FALSE(paths.safeSave(Config, "file", [](int) -> bool { throw std::bad_alloc(); }));
    // Any other exception passes through to the caller, but the temporary file still has to be
    // removed, as the listing below checks.
    EXPECT_THROW(paths.safeSave(Config, "file", [](int) -> bool { throw 42; }), int);
    EXPECT_FALSE(paths.safeSave(Config, "file", breakSync));
    // A file cannot take the place of a directory, nor, in the next case, lie below a regular
    // file.
    EXPECT_FALSE(paths.safeSave(Config, "directory", writeNew));
    EXPECT_FALSE(paths.safeSave(Config, "file/below", writeNew));

    EXPECT_THAT(dir.list("user"), ElementsAre("directory", "file"));
    EXPECT_EQ(dir.read("user/file"), "old");
    EXPECT_EQ(dir.read("user/directory/file"), "old");
}

} // namespace
} // namespace kemro
