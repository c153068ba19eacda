// Icon themes: inherits, lookups with and without caches, changed files, and the desktop's theme.

#include "icontheme/icontheme_desktop.h"
#include "icontheme/iconthemecache.h"
#include "icontheme/iconthemefileaccess.h"
#include "iconthemefiles.h"

#include <kemro/config/iniparser.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/icontheme.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/fs.h>
#include <kemro/utils/standardpath.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kemro::IconTheme;
using kemro::IconThemeCache;
using kemro::IconThemeDirectory;
using kemro::IconThemeDirectoryType;
using kemro::RawConfig;
using kemro::StandardPath;
using kemro::test::ScopedEnvironment;
using kemro::test::setModifiedTime;
using kemro::test::TempDir;
using kemro::test::Throws;
using kemro::test::updateIconCache;
using kemro::test::writeTheme;

// Tests how icon themes are read and searched, mostly in scratch trees that stand in for the home
// and data directories. One table of lookups runs through the index, through single file probes,
// and with valid, stale and damaged caches, and must give the same paths each time. A clock passed
// in by the test and directory times set by hand decide when a theme looks at its files again, so
// no test has to wait. Further tests search the themes installed under /usr/share and choose a
// theme name for each desktop from its settings files.
const std::vector<std::string> pngOrSvg{".png", ".svg"};

std::vector<std::string> inheritNames(const IconTheme &theme) {
    std::vector<std::string> names;
    for (const auto &inherit : theme.inherits()) {
        names.push_back(inherit.internalName());
    }
    return names;
}

/// A home, a user data directory and two system data directories in a scratch tree.
class IconThemeTest : public testing::Test {
protected:
    // The order of the members matters: the scratch directory exists first, the isolating
    // environment is set next, the data variables go on top of it, and `standardPath` is built
    // last, while all of them are in force. The destructors undo this in reverse.
    IconThemeTest()
        : isolated_(kemro::test::isolatePaths(dir / "home", dir / "tmp")),
          dataDirs_({{"XDG_DATA_HOME", dir / "data-home"},
                     {"XDG_DATA_DIRS", dir / "data1" + ":" + dir / "data2"},
                     {"XDG_CONFIG_HOME", dir / "config-home"},
                     {"XDG_CONFIG_DIRS", dir / "config1"}}),
          standardPath(true) {}

    TempDir dir;

private:
    ScopedEnvironment isolated_;
    ScopedEnvironment dataDirs_;

protected:
    const StandardPath standardPath;
};

// Parses the text through a stream over the string's own memory, which is opened for reading only,
// so the cast away from const writes nothing. A null `section` passes the nameless root instead.
// The result always holds a value, because a section that is refused throws from the constructor.
std::optional<IconThemeDirectory> readDirectory(const std::string &ini, const char *section) {
    RawConfig config;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(
        fmemopen(const_cast<char *>(ini.data()), ini.size(), "r"), std::fclose);
    kemro::readFromIni(config, file.get());
    return IconThemeDirectory(section ? *config.get(section) : config);
}

TEST(IconThemeDirectory, ReadsItsSection) {
    using Type = IconThemeDirectoryType;
    // Each row gives a section body and what it must read as. Missing or unreadable numbers fall
    // back: scale to 1, threshold to 2, and the lowest and highest size to `Size`, as also happens
    // to `MinSize=0` and `MaxSize=-3` in the fixed row. The type is matched with its case, so
    // `scalable` counts as unknown and becomes a threshold directory.
    struct Case {
        const char *ini;
        Type type;
        int size, scale, minSize, maxSize, threshold;
    } cases[] = {
        {"Size=48\nScale=2\nContext=Apps", Type::Threshold, 48, 2, 48, 48, 2},
        {"Size=48\nType=scalable", Type::Threshold, 48, 1, 48, 48, 2},
        {"Size=48\nType=Scalable\nMinSize=8\nMaxSize=512", Type::Scalable, 48, 1, 8, 512, 2},
        {"Size=16\nType=Fixed\nMinSize=0\nMaxSize=-3\nThreshold=5", Type::Fixed, 16, 1, 16, 16, 5},
        {"Size=24\nScale=two\nThreshold=x", Type::Threshold, 24, 1, 24, 24, 2},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.ini);
        const auto directory =
            readDirectory(std::string("[48x48@2/apps]\n") + entry.ini, "48x48@2/apps");
        EXPECT_EQ(directory->path(), "48x48@2/apps");
        EXPECT_EQ(directory->type(), entry.type);
        EXPECT_EQ(directory->size(), entry.size);
        EXPECT_EQ(directory->scale(), entry.scale);
        EXPECT_EQ(directory->minSize(), entry.minSize);
        EXPECT_EQ(directory->maxSize(), entry.maxSize);
        EXPECT_EQ(directory->threshold(), entry.threshold);
    }
    EXPECT_EQ(readDirectory("[a]\nSize=1\nContext=Apps", "a")->context(), "Apps");

    using E = std::invalid_argument;
    // Zero, negative and missing sizes are refused, unlike the other numbers, which have defaults
    // to fall back on.
    EXPECT_THAT([] { readDirectory("[a]\nSize=0", "a"); }, Throws<E>("Invalid size"));
    EXPECT_THAT([] { readDirectory("[a]\nSize=-4", "a"); }, Throws<E>("Invalid size"));
    EXPECT_THAT([] { readDirectory("[a]\nScale=2", "a"); }, Throws<E>("Invalid size"));
    // A path must be relative to the theme, so a leading slash is refused, and so is the root
    // below, which has no name at all.
    EXPECT_THAT([] { readDirectory("[/a]\nSize=16", "/a"); }, Throws<E>("Invalid path."));
    EXPECT_THAT([] { readDirectory("Size=16", nullptr); }, Throws<E>("Invalid path."));
}

TEST(IconThemeDirectory, MatchesAndMeasuresSizes) {
    // Distances are measured in real pixels, size times scale. A 48@2 directory has the default
    // threshold 2 and so covers 46 to 50 at scale 2: size 51 asks for 102 pixels against 50 * 2 =
    // 100, a distance of 2, and 48@1 falls short of 46 * 2 = 92 by 44.
    struct Case {
        const char *ini;
        int size, scale;
        // Needs the same scale as well as a size in range, while the distance looks at pixels
        // alone: 16@2 against a fixed 32 is 32 pixels on both sides, so the distance is 0 and
        // still there is no match.
        bool matches;
        int distance;
    } cases[] = {
        {"Size=48\nScale=2", 48, 2, true, 0},
        {"Size=48\nScale=2", 46, 2, true, 0},
        {"Size=48\nScale=2", 50, 2, true, 0},
        {"Size=48\nScale=2", 51, 2, false, 2},
        {"Size=48\nScale=2", 48, 1, false, 44},
        {"Size=24", 20, 1, false, 2},
        {"Size=24", 24, 1, true, 0},
        {"Size=24", 30, 1, false, 4},
        {"Size=32\nType=Fixed", 16, 2, false, 0},
        {"Size=32\nType=Fixed", 33, 1, false, 1},
        {"Size=32\nType=Fixed", 31, 1, false, 1},
        {"Size=64\nType=Scalable\nMinSize=16\nMaxSize=256", 8, 1, false, 8},
        {"Size=64\nType=Scalable\nMinSize=16\nMaxSize=256", 300, 1, false, 44},
        {"Size=64\nType=Scalable\nMinSize=16\nMaxSize=256", 100, 2, false, 0},
        {"Size=64\nType=Scalable\nMinSize=16\nMaxSize=256\nScale=2", 100, 2, true, 0},
        // Values that would overflow 32-bit arithmetic are clamped instead.
        {"Size=2000000000\nScale=2", 1, 2, false, INT_MAX},
        {"Size=2147483647\nThreshold=2147483647\nScale=2147483647", INT_MAX, INT_MAX, true, 0},
        {"Size=2147483647\nThreshold=-2147483648\nScale=-2147483648", INT_MAX, INT_MIN, false, 0},
        {"Size=2147483647\nType=Fixed\nScale=-2147483648", INT_MAX, INT_MAX, false, INT_MAX},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.ini << " at " << entry.size << "@" << entry.scale);
        const auto directory = readDirectory(std::string("[d]\n") + entry.ini, "d");
        EXPECT_EQ(directory->matchesSize(entry.size, entry.scale), entry.matches);
        EXPECT_EQ(directory->sizeDistance(entry.size, entry.scale), entry.distance);
    }
}

TEST_F(IconThemeTest, FlattensInheritsDeepestFirstAndLoadsEachThemeOnce) {
    const auto inherits = [this](const char *theme, const char *list) {
        dir.write(std::string("data1/icons/") + theme + "/index.theme",
                  std::string("[Icon Theme]\nInherits=") + list + "\n");
    };
    // The empty entry between the commas is skipped. The themes form a ring, as `d` leads back to
    // `top`, so a load that did not remember the themes already seen would never end.
    inherits("top", "b,,c");
    inherits("b", "d");
    inherits("d", "top");
    inherits("c", "b");
    inherits("hicolor", "hicolor");
    // From `top`, `b` comes first but its parent `d` is placed before it; `d` leads only back to
    // `top`, and `c` adds only itself because `b` is already there. `hicolor` closes the list
    // though none of these themes names it.
    EXPECT_THAT(inheritNames(IconTheme("top", standardPath)),
                testing::ElementsAre("d", "b", "c", "hicolor"));
    EXPECT_THAT(inheritNames(IconTheme("b", standardPath)),
                testing::ElementsAre("c", "top", "d", "hicolor"));
    // The last resort does not inherit itself, neither through its own line nor by default.
    EXPECT_THAT(inheritNames(IconTheme("hicolor", standardPath)), testing::IsEmpty());
    EXPECT_THAT(inheritNames(IconTheme("absent", standardPath)), testing::ElementsAre("hicolor"));
    EXPECT_THAT(inheritNames(IconTheme(standardPath)), testing::IsEmpty());
}

/// Runs `task` on a thread with a stack of `bytes`, much smaller than a process's main stack.
void runOnSmallStack(std::size_t bytes, const std::function<void()> &task) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread{};
    const auto run = [](void *argument) -> void * {
        (*static_cast<const std::function<void()> *>(argument))();
        return nullptr;
    };
    // The cast only fits the task through the `void *` parameter; the thread turns it back into a
    // const reference and does not change it.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()> *>(&task)),
              0);
    pthread_attr_destroy(&attributes);
    // Joining before the return keeps `task` and the locals it refers to alive while the thread
    // runs, and lets the caller read what it wrote.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

TEST_F(IconThemeTest, LoadsALongInheritChainInBoundedStack) {
    // Each theme inherits the next; a load that nests one theme in the other needs far more
    // stack than the thread has.
    constexpr int chain = 1000;
    const auto theme = [](int i) {
        std::string name = "t";
        name += std::to_string(i);
        return name;
    };
    // The last theme written, t999, names t1000, which has no index file and still counts as a
    // link of the chain.
    for (int i = 0; i < chain; ++i) {
        dir.write(kemro::stringutils::joinPath("data1/icons", theme(i), "index.theme"),
                  kemro::stringutils::concat("[Icon Theme]\nInherits=", theme(i + 1), "\n"));
    }
    std::vector<std::string> names;
    // 128 << 10 is 131072 bytes, about 131 for each of the 1000 themes, too little for one nested
    // load per theme. The theme is a temporary, built and destroyed on that thread, so its
    // destruction has to stay within the limit as well.
    runOnSmallStack(128 << 10, [&] { names = inheritNames(IconTheme(theme(0), standardPath)); });
    // t1 to t1000 make 1000 names, and `hicolor` is one more.
    ASSERT_EQ(names.size(), chain + 1);
    EXPECT_EQ(names.front(), theme(chain));
    EXPECT_EQ(names[chain - 1], theme(1));
    EXPECT_EQ(names.back(), "hicolor");
}

TEST_F(IconThemeTest, LetsTheUsersIndexOverrideTheSystemOnes) {
    // The files are written from the lowest rank to the highest: second system directory, first
    // one, user data, then `.icons` in the home.
    dir.write("data2/icons/t/index.theme",
              "[Icon Theme]\nName=System\nComment=Kept\nName[de]=System\nExample=x\n");
    dir.write("data1/icons/t/index.theme", "[Icon Theme]\nName=Vendor\n");
    dir.write("data-home/icons/t/index.theme", "[Icon Theme]\nName=User\n");
    dir.write("home/.icons/t/index.theme", "[Icon Theme]\nName=Home\n");
    const IconTheme theme("t", standardPath);
    EXPECT_EQ(theme.internalName(), "t");
    // The files are merged key by key: the plain name comes from the home, while the German name,
    // the comment and the example are set by the lowest file alone and show through.
    EXPECT_EQ(theme.name().defaultString(), "Home");
    EXPECT_EQ(theme.name().match("de"), "System");
    EXPECT_EQ(theme.comment().defaultString(), "Kept");
    EXPECT_EQ(theme.example(), "x");
}

/// A theme "test" inheriting "parent" and "hicolor", with icons outside any theme too.
class IconLookupTest : public IconThemeTest {
protected:
    void SetUp() override {
        // Size ranges that overlap make the order of the directories count, and some entries are
        // odd: `unlisted` has no section, `16x16@2/apps` is named by `ScaledDirectories` alone,
        // `absurd` has values whose products overflow 32 bits, and the file `bare` has no
        // extension.
        writeTheme(dir, "data1/icons/test",
                   "[Icon Theme]\nInherits=parent\n"
                   "Directories=16x16/apps,24x24/apps,32x32/apps,scalable/apps,32x32@2/apps,"
                   "unlisted,absurd\n"
                   "ScaledDirectories=16x16@2/apps\n"
                   "[16x16/apps]\nSize=16\nType=Fixed\n"
                   "[24x24/apps]\nSize=24\n"
                   "[32x32/apps]\nSize=32\nType=Fixed\n"
                   "[scalable/apps]\nSize=64\nType=Scalable\nMinSize=8\nMaxSize=512\n"
                   "[32x32@2/apps]\nSize=32\nScale=2\nType=Fixed\n"
                   "[16x16@2/apps]\nSize=16\nScale=2\nType=Fixed\n"
                   "[absurd]\nSize=2147483647\nScale=-2147483648\nThreshold=-2147483648\n"
                   "MinSize=2147483647\n",
                   {"16x16/apps/app.png", "24x24/apps/app.png", "32x32/apps/app.png",
                    "scalable/apps/app.svg", "16x16@2/apps/app.png", "16x16/apps/small.png",
                    "scalable/apps/vector.svg", "16x16/apps/both.svg", "16x16/apps/both.png",
                    "32x32@2/apps/retina.png", "absurd/odd.png", "16x16/apps/bare"});
        // The parent lies in another data directory than its child, so a lookup that falls back to
        // it has to cross from one to the other.
        writeTheme(dir, "data2/icons/parent",
                   "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\nType=Fixed\n",
                   {"48x48/apps/app.png", "48x48/apps/parent-only.png"});
        writeTheme(dir, "data2/icons/hicolor",
                   "[Icon Theme]\nDirectories=48x48/apps\n[48x48/apps]\nSize=48\n",
                   {"48x48/apps/hicolor-only.png"});
        dir.write("data1/icons/loose.png");
        dir.write("home/.icons/homeloose.svg");
    }

    std::vector<std::string> baseDirectories() const {
        return {dir / "data1/icons/test", dir / "data2/icons/parent", dir / "data2/icons/hicolor"};
    }

    // The extra character cut off is the slash. Paths outside the scratch tree and the empty
    // answer pass through unchanged, so tables can hold them as they are.
    std::string relative(const std::string &path) const {
        return path.starts_with(dir.path()) ? path.substr(dir.path().size() + 1) : path;
    }
};

TEST_F(IconLookupTest, GivesTheSameIconsWithAndWithoutCaches) {
    using namespace std::string_literals;
    struct Case {
        std::string icon;
        unsigned int size;
        int scale;
        std::vector<std::string> extensions;
        std::string found;
    };
    // The first rows trace the choice of a directory. Size 26 still lies within 24 plus threshold
    // 2; 28 does not, so the scalable range 8 to 512 takes it; 1000 fits nowhere and goes to the
    // nearest, again the scalable one. Within one directory the order of the extensions decides,
    // as `both` shows. Names lose dashed parts from the end only, so `input-parent-only` does not
    // become `parent-only`.
    std::vector<Case> cases = {
        {"app", 16, 1, pngOrSvg, "data1/icons/test/16x16/apps/app.png"},
        {"app", 26, 1, pngOrSvg, "data1/icons/test/24x24/apps/app.png"},
        {"app", 32, 1, pngOrSvg, "data1/icons/test/32x32/apps/app.png"},
        {"app", 28, 1, pngOrSvg, "data1/icons/test/scalable/apps/app.svg"},
        {"app", 1000, 1, pngOrSvg, "data1/icons/test/scalable/apps/app.svg"},
        {"app", 16, 2, pngOrSvg, "data1/icons/test/16x16@2/apps/app.png"},
        {"retina", 32, 2, pngOrSvg, "data1/icons/test/32x32@2/apps/retina.png"},
        {"small", 48, 1, pngOrSvg, "data1/icons/test/16x16/apps/small.png"},
        {"small", 16, 3, pngOrSvg, "data1/icons/test/16x16/apps/small.png"},
        {"vector", 16, 1, {".png"}, ""},
        {"vector", 16, 1, pngOrSvg, "data1/icons/test/scalable/apps/vector.svg"},
        {"both", 16, 1, {".svg", ".png"}, "data1/icons/test/16x16/apps/both.svg"},
        {"odd", UINT_MAX, INT_MIN, pngOrSvg, "data1/icons/test/absurd/odd.png"},
        {"odd", 0, 0, pngOrSvg, "data1/icons/test/absurd/odd.png"},
        {"parent-only", 16, 1, pngOrSvg, "data2/icons/parent/48x48/apps/parent-only.png"},
        {"hicolor-only", 16, 1, pngOrSvg, "data2/icons/hicolor/48x48/apps/hicolor-only.png"},
        {"loose", 16, 1, pngOrSvg, "data1/icons/loose.png"},
        {"homeloose", 16, 1, pngOrSvg, "home/.icons/homeloose.svg"},
        {"app-symbolic-rtl", 16, 1, pngOrSvg, "data1/icons/test/16x16/apps/app.png"},
        {"input-parent-only", 16, 1, pngOrSvg, ""},
        {"missing", 16, 1, pngOrSvg, ""},
        {"", 16, 1, pngOrSvg, ""},
        {"/usr/share/pixmaps/x.png", 16, 1, pngOrSvg, "/usr/share/pixmaps/x.png"},
        // The file system reads a name only up to a NUL byte: "bare" is not the icon asked for.
        {"bare\0.png"s, 16, 1, pngOrSvg, ""},
        {"/usr/share/pixmaps/x.png\0"s, 16, 1, pngOrSvg, ""},
        {"app", 16, 1, {".png\0.svg"s}, ""},
        {"both", 16, 1, {".svg\0"s, ".png"}, "data1/icons/test/16x16/apps/both.png"},
    };
    // Caches record only some extensions; the directories answer for the others. Each icon here
    // has a file of one extension only, and the split ones a PNG in another directory too, which
    // a cache lists.
    for (const std::string extension :
         {".png", ".svg", ".xpm", ".jpg", ".svgz", ".PNG", "-symbolic.svg", ".own"}) {
        std::string tag;
        // Dots and dashes are dropped because a dash in the icon name would bring the shortening
        // of names into play: `-symbolic.svg` gives `symbolicsvg`. The parameter is unsigned
        // because `std::isalnum` is undefined for most negative values.
        std::ranges::copy_if(extension, std::back_inserter(tag),
                             [](unsigned char c) { return std::isalnum(c) != 0; });
        const auto single = "single" + tag;
        const auto split = "split" + tag;
        const std::string theme = "data1/icons/test/";
        dir.write(theme + "32x32/apps/" + single + extension);
        dir.write(theme + "32x32/apps/" + split + extension);
        dir.write(theme + "16x16/apps/" + split + ".png");
        // The directory counts before the extension: at size 32 the split icon comes from
        // 32x32/apps even when `.png` is asked for first, and at 16 the PNG is taken although it
        // is asked for last. The single icon has no fitting directory at 16 and comes from the
        // only one that has it.
        cases.insert(
            cases.end(),
            {
                {single, 32, 1, {extension}, theme + "32x32/apps/" + single + extension},
                {single, 16, 1, {extension}, theme + "32x32/apps/" + single + extension},
                {split, 32, 1, {extension}, theme + "32x32/apps/" + split + extension},
                {split, 32, 1, {".png", extension}, theme + "32x32/apps/" + split + extension},
                {split, 16, 1, {extension, ".png"}, theme + "16x16/apps/" + split + ".png"},
            });
    }
    const auto checkAll = [&](const char *mode) {
        SCOPED_TRACE(mode);
        for (const bool useIndex : {true, false}) {
            SCOPED_TRACE(useIndex ? "from the index" : "probing each file");
            // A new theme for each pass, so that nothing remembered from an earlier state of the
            // caches can answer.
            IconTheme theme("test", standardPath);
            kemro::setIconThemeFileAccess(theme, {.useIndex = useIndex});
            for (const auto &entry : cases) {
                SCOPED_TRACE(testing::Message()
                             << entry.icon << " " << entry.size << "@" << entry.scale);
                EXPECT_EQ(
                    relative(theme.findIcon(entry.icon, entry.size, entry.scale, entry.extensions)),
                    entry.found);
            }
        }
    };
    checkAll("without caches");
    for (const auto &base : baseDirectories()) {
        kemro::test::updateIconCache(base);
        // Without this check a cache that was refused would go unnoticed, since the directories
        // give the same answers.
        ASSERT_TRUE(IconThemeCache(base + "/icon-theme.cache").isValid()) << base;
    }
    checkAll("with the desktop tool's caches");
    // A directory newer than its cache makes the cache stale, and 1000 seconds into the future is
    // far beyond the time at which the cache was written.
    setModifiedTime(dir / "data2/icons/parent/48x48/apps", std::time(nullptr) + 1000);
    ASSERT_FALSE(IconThemeCache(dir / "data2/icons/parent/icon-theme.cache").isValid());
    checkAll("with a stale cache beside current ones");
    for (const auto &base : baseDirectories()) {
        // The length is passed because the content starts with a zero byte, where a C string would
        // end. It replaces current and stale caches alike.
        dir.write(relative(base) + "/icon-theme.cache", std::string("\0\1\0\0\0\0\0\4", 8));
        ASSERT_FALSE(IconThemeCache(base + "/icon-theme.cache").isValid()) << base;
    }
    checkAll("with damaged caches");
}

TEST_F(IconLookupTest, SkipsTheDirectoriesThatAValidCacheDoesNotList) {
    const auto base = dir / "data1/icons/test";
    kemro::test::updateIconCache(base);
    // An icon added after the cache, in a directory that keeps its time, so the cache stays valid.
    const auto time = std::filesystem::last_write_time(base + "/32x32/apps");
    // Adding a file changes the time of its directory, so the old time is written back below;
    // otherwise the cache would count as stale.
    dir.write("data1/icons/test/32x32/apps/late.png");
    std::filesystem::last_write_time(base + "/32x32/apps", time);
    ASSERT_TRUE(IconThemeCache(base + "/icon-theme.cache").isValid());

    // The cache is believed over the file system: the file exists, but the cache does not name it.
    EXPECT_EQ(IconTheme("test", standardPath).findIcon("late", 32, 1, pngOrSvg), "");
    std::filesystem::remove(base + "/icon-theme.cache");
    EXPECT_EQ(relative(IconTheme("test", standardPath).findIcon("late", 32, 1, pngOrSvg)),
              "data1/icons/test/32x32/apps/late.png");
}

TEST_F(IconLookupTest, ReadsADirectoryOfACachedThemeOnlyWhenTheCacheNamesIt) {
    const auto base = dir / "data1/icons/test";
    updateIconCache(base);
    IconTheme theme("test", standardPath);
    // The clock stands still, so no recheck falls due and the theme keeps to the cache it has
    // seen, even after a file is removed.
    kemro::setIconThemeFileAccess(
        theme, {.clock = [] { return std::chrono::steady_clock::time_point(); }});

    // Answered by the cache, without reading a directory: 16x16/apps is first read below, after
    // the icon has gone from it, so the next size holds the answer.
    EXPECT_EQ(theme.findIcon("missing", 16, 1, pngOrSvg), "");
    std::filesystem::remove(base + "/16x16/apps/app.png");
    // The cache still places `app` in 16x16/apps, where it is gone. The 24x24 directory begins at
    // 22, so the scalable one, with its range 8 to 512, is the next that covers 16.
    EXPECT_EQ(relative(theme.findIcon("app", 16, 1, pngOrSvg)),
              "data1/icons/test/scalable/apps/app.svg");
}

TEST_F(IconLookupTest, AnswersFromTheDirectoriesOfBaseDirectoriesWhoseCacheIsStale) {
    const auto base = dir / "data1/icons/test";
    const auto parent = dir / "data2/icons/parent";
    updateIconCache(base);
    updateIconCache(parent);
    // An icon added to each after its cache: the test theme's directory keeps its time, so that
    // its cache stays current, while the parent's cache is now older than its directory.
    const auto time = std::filesystem::last_write_time(base + "/32x32/apps");
    dir.write("data1/icons/test/32x32/apps/late.png");
    std::filesystem::last_write_time(base + "/32x32/apps", time);
    dir.write("data2/icons/parent/48x48/apps/late-parent.png");
    setModifiedTime(parent + "/48x48/apps", std::time(nullptr) + 1000);
    ASSERT_TRUE(IconThemeCache(base + "/icon-theme.cache").isValid());
    ASSERT_FALSE(IconThemeCache(parent + "/icon-theme.cache").isValid());

    IconTheme theme("test", standardPath);
    auto now = std::chrono::steady_clock::time_point();
    // The clock reads the test's own variable, so time passes only when the test adds to it.
    kemro::setIconThemeFileAccess(theme, {.clock = [&now] { return now; }});
    const auto find = [&](const char *icon, unsigned int size) {
        return relative(theme.findIcon(icon, size, 1, pngOrSvg));
    };
    // Both icons are missing from their caches; only the one under the stale cache is found, so
    // staleness is judged for each theme by itself.
    EXPECT_EQ(find("late", 32), "");
    EXPECT_EQ(find("late-parent", 48), "data2/icons/parent/48x48/apps/late-parent.png");

    // A cache that turns stale gives way to its directories at the next look.
    setModifiedTime(base + "/32x32/apps", std::time(nullptr) + 1000);
    // The cache is stale by now, but the clock has not moved, so the theme has not checked it
    // again.
    EXPECT_EQ(find("late", 32), "");
    now += kemro::iconThemeCheckInterval;
    EXPECT_EQ(find("late", 32), "data1/icons/test/32x32/apps/late.png");
}

TEST_F(IconLookupTest, NoticesChangedFilesOnceTheIntervalHasPassed) {
    const auto base = dir / "data1/icons/test";
    const auto apps = base + "/16x16/apps";
    // The first pass removes the icon it added, so the second starts from the same icons, and only
    // the second writes a cache.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "with a cache" : "without a cache");
        // Each change sets a new time on the directory, older than the cache written after it.
        std::time_t changes = 1000;
        // The order matters: the edit itself changes the directory's time, so the fixed time is
        // set after it, and the cache is written last to be newer. The times count up from 1001,
        // so two edits within the same second still differ.
        const auto change = [&](const std::function<void()> &edit) {
            edit();
            setModifiedTime(apps, ++changes);
            if (cached) {
                updateIconCache(base);
            }
        };
        change([] {});
        IconTheme theme("test", standardPath);
        auto now = std::chrono::steady_clock::time_point();
        kemro::setIconThemeFileAccess(theme, {.clock = [&now] { return now; }});
        const auto find = [&](const char *icon) {
            return relative(theme.findIcon(icon, 16, 1, pngOrSvg));
        };
        const std::string added = "data1/icons/test/16x16/apps/added.png";

        EXPECT_EQ(find("added"), "");
        change([&] { dir.write(added); });
        // One millisecond short of the interval the old answer still stands; the next step reaches
        // the interval exactly, and that is enough for a new look.
        now += kemro::iconThemeCheckInterval - std::chrono::milliseconds(1);
        EXPECT_EQ(find("added"), "");
        now += std::chrono::milliseconds(1);
        EXPECT_EQ(find("added"), added);

        change([&] { std::filesystem::remove(dir / added); });
        EXPECT_EQ(find("added"), added);
        now += kemro::iconThemeCheckInterval;
        EXPECT_EQ(find("added"), "");
        EXPECT_EQ(find("app"), "data1/icons/test/16x16/apps/app.png");

        // Emptied in place, as a careless tool leaves it: no longer a cache, and no crash.
        if (cached) {
            // Truncating shrinks the same file instead of putting a new one in its place, so a
            // reader that has it mapped would get a SIGBUS when reading beyond the new end. The
            // lookup is tried both before and after the recheck.
            ASSERT_EQ(truncate((base + "/icon-theme.cache").c_str(), 0), 0);
            EXPECT_EQ(find("app"), "data1/icons/test/16x16/apps/app.png");
            now += kemro::iconThemeCheckInterval;
            EXPECT_EQ(find("app"), "data1/icons/test/16x16/apps/app.png");
        }
    }
}

TEST_F(IconLookupTest, LooksNamesWithASlashUpInTheFileSystem) {
    for (const bool useIndex : {true, false}) {
        IconTheme theme("test", standardPath);
        kemro::setIconThemeFileAccess(theme, {.useIndex = useIndex});
        // The name is joined to a directory as it is, and the path comes back with its `..` parts
        // unresolved. A list of the file names in a directory cannot hold such a name, yet both
        // modes must agree.
        EXPECT_EQ(relative(theme.findIcon("../../scalable/apps/vector", 16, 1, pngOrSvg)),
                  "data1/icons/test/16x16/apps/../../scalable/apps/vector.svg");
    }
}

TEST_F(IconLookupTest, AnEmptyThemeFindsOnlyIconsOutsideThemes) {
    const IconTheme theme(standardPath);
    EXPECT_EQ(theme.internalName(), "");
    // Shortening the name works outside themes too: `loose-big` is tried as `loose`.
    EXPECT_EQ(relative(theme.findIcon("loose-big", 16, 1, pngOrSvg)), "data1/icons/loose.png");
    EXPECT_EQ(theme.findIcon("app", 16, 1, pngOrSvg), "");
}

TEST_F(IconLookupTest, AnInheritedThemeAskedItselfFindsIconsOutsideThemes) {
    const IconTheme theme("test", standardPath);
    ASSERT_EQ(theme.inherits().front().internalName(), "parent");
    EXPECT_EQ(relative(theme.inherits().front().findIcon("loose", 16, 1, pngOrSvg)),
              "data1/icons/loose.png");
}

TEST(IconTheme, ResolvesIconsInTheInstalledThemes) {
    const TempDir home;
    const auto isolated = kemro::test::isolatePaths(home.path(), home.path());
    const ScopedEnvironment dataDirs{{"XDG_DATA_DIRS", "/usr/share"}};
    const StandardPath standardPath(true);
    const IconTheme theme("Adwaita", standardPath);
    ASSERT_THAT(inheritNames(theme), testing::ElementsAre("hicolor"));

    EXPECT_EQ(theme.findIcon("edit-copy", 24, 1, pngOrSvg),
              "/usr/share/icons/Adwaita/24x24/legacy/edit-copy.png");
    EXPECT_EQ(theme.findIcon("input-keyboard-symbolic", 16, 1, {".svg"}),
              "/usr/share/icons/Adwaita/scalable/devices/input-keyboard-symbolic.svg");
    // Two dashed parts are dropped until `edit-copy` is left; for `kemro-missing` below,
    // shortening ends at `kemro`, which is not found either.
    EXPECT_EQ(theme.findIcon("edit-copy-kemro-missing", 48, 1, pngOrSvg),
              "/usr/share/icons/Adwaita/48x48/legacy/edit-copy.png");
    EXPECT_EQ(theme.findIcon("kemro-missing", 48, 1, pngOrSvg), "");

    // The icons of hicolor depend on the packages installed; any one of them must be found there.
    for (const auto &entry :
         std::filesystem::directory_iterator("/usr/share/icons/hicolor/48x48/apps")) {
        // A file that Adwaita has at the same place would be found there first, so such names are
        // passed over. One icon that qualifies is enough, and the loop ends.
        if (entry.path().extension() == ".png" &&
            !kemro::fs::isreg("/usr/share/icons/Adwaita/48x48/apps/" +
                              entry.path().filename().string())) {
            EXPECT_EQ(theme.findIcon(entry.path().stem(), 48, 1, {".png"}), entry.path().string());
            break;
        }
    }
}

TEST(IconTheme, AnswersFromTheIndexAsFromTheFileSystem) {
    // Adwaita and hicolor as installed, and as trees of links to their directories without the
    // caches.
    const TempDir home;
    for (const auto *theme : {"Adwaita", "hicolor"}) {
        const std::filesystem::path source = std::filesystem::path("/usr/share/icons") / theme;
        const auto target = std::filesystem::path(home / "uncached/icons") / theme;
        std::filesystem::create_directories(target);
        for (const auto &entry : std::filesystem::directory_iterator(source)) {
            if (entry.path().filename() != "icon-theme.cache") {
                std::filesystem::create_symlink(entry.path(), target / entry.path().filename());
            }
        }
    }
    // A set drops repeated names and sorts them, so the sample below does not depend on the order
    // in which the file system lists files.
    std::set<std::string> stems;
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator("/usr/share/icons/Adwaita")) {
        stems.insert(entry.path().stem());
    }
    std::vector<std::string> names{"kemro-missing", "edit-copy-kemro-missing", "index"};
    std::size_t count = 0;
    for (const auto &stem : stems) {
        // Takes the stems numbered 0, 97, 194 and so on, which keeps the run short and still
        // spreads over the alphabet.
        if (count++ % 97 == 0) {
            names.push_back(stem);
        }
    }
    for (const auto &dataDirectory : {std::string("/usr/share"), home / "uncached"}) {
        SCOPED_TRACE(dataDirectory);
        const auto isolated = kemro::test::isolatePaths(home.path(), home.path());
        const ScopedEnvironment dataDirs{{"XDG_DATA_DIRS", dataDirectory}};
        const StandardPath standardPath(true);
        const IconTheme indexed("Adwaita", standardPath);
        IconTheme probing("Adwaita", standardPath);
        kemro::setIconThemeFileAccess(probing, {.useIndex = false});
        for (const auto &name : names) {
            for (const auto &[size, scale] : {std::pair{16u, 1}, {24u, 2}, {40u, 1}, {512u, 1}}) {
                SCOPED_TRACE(testing::Message() << name << " " << size << "@" << scale);
                // The two are compared with each other, not with fixed paths, so the check does
                // not depend on which icons the installed themes contain.
                EXPECT_EQ(indexed.findIcon(name, size, scale, pngOrSvg),
                          probing.findIcon(name, size, scale, pngOrSvg));
            }
        }
    }
}

TEST(IconTheme, NamesTheFrameworksIconsInASandbox) {
    // The framework's own name becomes the application's ID, and a longer name beginning with it
    // gets the ID and a dot in front. `input-keyboard`, which lacks that beginning, stays as it
    // is, and so does a name outside a sandbox.
    EXPECT_EQ(IconTheme::iconName("kemro", true), KEMRO_TEST_APPLICATION_ID);
    EXPECT_EQ(IconTheme::iconName("kemro-pinyin", true),
              std::string(KEMRO_TEST_APPLICATION_ID) + ".kemro-pinyin");
    EXPECT_EQ(IconTheme::iconName("kemro-pinyin", false), "kemro-pinyin");
    EXPECT_EQ(IconTheme::iconName("input-keyboard", true), "input-keyboard");
}

TEST_F(IconThemeTest, FindsTheThemeOfEachDesktop) {
    // The user's file goes before the system's: `config-home` before `config1`, and `.gtkrc-2.0`
    // before `etc-gtk2`. A value that cannot be used does not end the search, as the empty
    // `Theme=` in the user's `kdeglobals` leaves the choice to `Papirus` in the next file.
    struct Case {
        const char *name;
        // An empty string is a case of its own: with the desktop set to "", the session decides.
        // For KDE, ` 4` with its leading space reads as 4 and leads to the file below `.kde`,
        // while `four` and a missing version are handled like 5.
        std::optional<std::string> currentDesktop, session, kdeVersion;
        std::vector<std::pair<std::string, std::string>> files; ///< Below the scratch tree.
        std::string theme;
        // The two rows that turn this off expect `gnome` and `oxygen`, although the system's
        // settings file is there and names another theme.
        bool withHome = true;
    } cases[] = {
        {"nothing set", {}, {}, {}, {}, "Tango"},
        {"unknown desktop", "cinnamon", {}, {}, {}, "Tango"},
        {"GNOME among others", "ubuntu:GNOME", {}, {}, {}, "Adwaita"},
        {"session when the desktop is empty", "", "gnome", {}, {}, "Adwaita"},
        {"Cinnamon", "X-Cinnamon", {}, {}, {}, "gnome"},
        {"Sway", "sway", {}, {}, {}, "gnome"},
        {"user settings first",
         "GNOME",
         {},
         {},
         {{"config-home/gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name = \"User\"\n"},
          {"config1/gtk-3.0/settings.ini", "gtk-icon-theme-name=System\n"}},
         "User"},
        {"a slash, an empty value or an extra = is skipped",
         "XFCE",
         {},
         {},
         {{"config-home/gtk-3.0/settings.ini",
           "gtk-icon-theme-name=../x\ngtk-icon-theme-name=\"\"\ngtk-icon-theme-name=a=b\n"
           "gtk-theme-name=Wrong\n"},
          {"etc-gtk3", "gtk-icon-theme-name=Etc3\n"}},
         "Etc3"},
        {"GTK 2 settings in the home",
         "mate",
         {},
         {},
         {{"home/.gtkrc-2.0", "gtk-icon-theme-name=\"Two\"\n"},
          {"etc-gtk2", "gtk-icon-theme-name=Etc2\n"}},
         "Two"},
        {"system GTK 2 settings",
         "LXDE",
         {},
         {},
         {{"etc-gtk2", "gtk-icon-theme-name=Etc2\n"}},
         "Etc2"},
        {"GTK 2 settings need a home",
         "LXDE",
         {},
         {},
         {{"etc-gtk2", "gtk-icon-theme-name=Etc2\n"}},
         "gnome",
         false},
        {"KDE 5 default", "KDE", {}, "5", {}, "breeze"},
        {"KDE 5 settings",
         "KDE",
         {},
         {},
         {{"config-home/kdeglobals", "[Icons]\nTheme=\n"},
          {"config1/kdeglobals", "[Icons]\nTheme=Papirus\n"},
          {"home/.kde4/share/config/kdeglobals", "[Icons]\nTheme=Old\n"}},
         "Papirus"},
        {"KDE with a version that is no number",
         "kde",
         {},
         "four",
         {{"config1/kdeglobals", "[Icons]\nTheme=Five\n"}},
         "Five"},
        {"KDE 4 settings",
         "KDE",
         {},
         " 4",
         {{"config1/kdeglobals", "[Icons]\nTheme=Five\n"},
          {"home/.kde/share/config/kdeglobals", "[Icons]\nTheme=Old\n"},
          {"etc-kde4", "[Icons]\nTheme=Etc\n"}},
         "Old"},
        {"KDE 4 system settings", "KDE", {}, "4", {{"etc-kde4", "[Icons]\nTheme=Etc\n"}}, "Etc"},
        {"KDE 4 without a home",
         "KDE",
         {},
         "4",
         {{"etc-kde4", "[Icons]\nTheme=Etc\n"}},
         "oxygen",
         false},
    };
    // Puts scratch files in the place of the system-wide settings, which the environment variables
    // do not move, so the machine's own settings have no say.
    const kemro::DesktopSettingsFiles files{.kde4Globals = dir / "etc-kde4",
                                            .gtk3Settings = dir / "etc-gtk3",
                                            .gtk2Settings = dir / "etc-gtk2"};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        for (const auto &[path, contents] : entry.files) {
            dir.write(path, contents);
        }
        const ScopedEnvironment environment{
            {"XDG_CURRENT_DESKTOP", entry.currentDesktop},
            {"DESKTOP_SESSION", entry.session},
            {"KDE_SESSION_VERSION", entry.kdeVersion},
            {"HOME", entry.withHome ? std::optional(dir / "home") : std::nullopt}};
        EXPECT_EQ(kemro::defaultIconThemeName(&standardPath, files), entry.theme);
        // Each case has to start without the files of the one before, which could answer in its
        // place.
        for (const auto &[path, contents] : entry.files) {
            std::filesystem::remove(dir / path);
        }
    }
}

} // namespace
