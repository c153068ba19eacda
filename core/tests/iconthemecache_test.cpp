// Icon theme caches: the desktop tool's files, staleness, chains, damage and shrinking files.

#include "icontheme/iconthemecache.h"
#include "iconthemefiles.h"

#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using kemro::IconThemeCache;
using kemro::test::setModifiedTime;
using kemro::test::TempDir;
using kemro::test::updateIconCache;
using kemro::test::writeTheme;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// Ends a chain of entries in these caches. Zero ends one too, so tests that care about the
// difference pass `chainEnd` to `buildCache`.
constexpr std::uint32_t endMarker = 0xFFFFFFFF;

// Stores the value big-endian, highest byte first: 12 becomes 00 00 00 0C. It overwrites in place,
// so the four bytes must already exist.
void put32(std::string &bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

// Returns the offset of the new field, so that a caller can append a placeholder and fill it in
// with `put32` once the target's position is known. Offsets stay good while the string grows;
// pointers into it would not.
std::size_t append32(std::string &bytes, std::uint32_t value) {
    const auto offset = bytes.size();
    bytes.append(4, '\0');
    put32(bytes, offset, value);
    return offset;
}

// The padding is one to four NULs and never none, so the text is always terminated and an aligned
// start leaves an aligned end: "48" gets two NULs, a text of four characters gets four.
std::size_t appendString(std::string &bytes, std::string_view text) {
    const auto offset = bytes.size();
    bytes += text;
    bytes.append(4 - text.size() % 4, '\0');
    return offset;
}

/// Where a hand-made cache keeps the fields that the cases below damage.
struct Layout {
    std::string bytes;
    std::size_t bucketCount = 0;
    std::size_t firstBucket = 0;
    // Offset of each icon's entry, by icon name. An entry is three fields: next entry at 0, icon
    // name at 4, image list at 8.
    std::map<std::string, std::size_t> entries;
    // Offset of each icon's image list: a count, then eight bytes per image, with the directory
    // index in the upper half of the first four. The second image of a list thus starts at 12.
    std::map<std::string, std::size_t> imageLists;
    std::size_t directoryList = 0;
};

/// A cache of one bucket, so that every icon is on one chain, newest first.
Layout buildCache(const std::vector<std::string> &directories,
                  const std::vector<std::pair<std::string, std::vector<std::uint16_t>>> &icons,
                  std::uint32_t chainEnd = endMarker) {
    Layout layout;
    auto &bytes = layout.bytes;
    // The explicit length is needed because the text starts with a NUL. The hash table offset
    // follows at 4 and the directory list offset at 8, which puts the table itself at 12.
    bytes = std::string("\0\1\0\0", 4);
    append32(bytes, 12);
    const auto directoryListField = append32(bytes, 0);
    layout.bucketCount = append32(bytes, 1);
    layout.firstBucket = append32(bytes, chainEnd);
    for (const auto &[name, indices] : icons) {
        const auto entry = append32(bytes, 0);
        append32(bytes, 0);
        append32(bytes, 0);
        // Links to the entry with the greatest name so far. That is the one added before as long
        // as all icons but the last are given in ascending order: with a, b, ab the chain runs ab,
        // b, a.
        put32(bytes, entry,
              static_cast<std::uint32_t>(
                  layout.entries.empty() ? chainEnd : std::prev(layout.entries.end())->second));
        put32(bytes, entry + 4, static_cast<std::uint32_t>(appendString(bytes, name)));
        const auto images = append32(bytes, static_cast<std::uint32_t>(indices.size()));
        for (const auto index : indices) {
            append32(bytes, std::uint32_t{index} << 16);
            append32(bytes, 0);
        }
        put32(bytes, entry + 8, static_cast<std::uint32_t>(images));
        // Each new entry becomes the head of the chain. Without icons the bucket keeps `chainEnd`.
        put32(bytes, layout.firstBucket, static_cast<std::uint32_t>(entry));
        layout.entries[name] = entry;
        layout.imageLists[name] = images;
    }
    layout.directoryList = append32(bytes, static_cast<std::uint32_t>(directories.size()));
    put32(bytes, directoryListField, static_cast<std::uint32_t>(layout.directoryList));
    // The name offsets must lie side by side after the count, so all are reserved before the first
    // name is appended. The last directory's name therefore ends the file, which two of the damage
    // cases rely on.
    std::vector<std::size_t> nameFields;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        nameFields.push_back(append32(bytes, 0));
    }
    for (std::size_t i = 0; i < directories.size(); ++i) {
        put32(bytes, nameFields[i],
              static_cast<std::uint32_t>(appendString(bytes, directories[i])));
    }
    return layout;
}

class IconThemeCacheTest : public testing::Test {
protected:
    /// Writes the cache into a base directory that has the subdirectories 16 and 48, newer than
    /// both of them.
    std::string writeCache(const std::string &bytes) const {
        dir.write("base/16/.keep");
        dir.write("base/48/.keep");
        const auto path = dir.write("base/icon-theme.cache", bytes);
        // Creating files changes the times of the directories that hold them, so the times are set
        // only after the last write.
        for (const auto *name : {"base", "base/16", "base/48"}) {
            setModifiedTime(dir / name, 1000);
        }
        setModifiedTime(path, 2000);
        return path;
    }

    TempDir dir;
};

TEST_F(IconThemeCacheTest, ReadsTheCachesOfTheDesktopTool) {
    std::vector<std::string> manyIcons;
    for (int i = 0; i < 200; ++i) {
        manyIcons.push_back("48x48/apps/icon" + std::to_string(i) + ".png");
    }
    // `scalable/apps` is left out of `Directories` on purpose: the lookup below still finds it,
    // since the tool's cache covers what is on disk.
    writeTheme(dir, "theme", "[Icon Theme]\nDirectories=16x16/apps,48x48/apps\n",
               {"16x16/apps/both.png", "48x48/apps/both.png", "scalable/apps/only-svg.svg"});
    for (const auto &icon : manyIcons) {
        dir.write("theme/" + icon);
    }
    // Has to follow the last icon written, or the cache would lack icons and be older than its
    // directories.
    updateIconCache(dir / "theme");

    const IconThemeCache cache(dir / "theme/icon-theme.cache");
    ASSERT_TRUE(cache.isValid());
    EXPECT_THAT(cache.lookup("both"), UnorderedElementsAre("16x16/apps", "48x48/apps"));
    EXPECT_THAT(cache.lookup("only-svg"), UnorderedElementsAre("scalable/apps"));
    // Every bucket and chain is walked to its end without taking the tool's end marker for an
    // offset.
    for (int i = 0; i < 200; ++i) {
        EXPECT_THAT(cache.lookup("icon" + std::to_string(i)), UnorderedElementsAre("48x48/apps"));
    }
    EXPECT_THAT(cache.lookup("missing"), IsEmpty());
    // Extends a stored name by one character, so comparing only the stored name's length would
    // wrongly match.
    EXPECT_THAT(cache.lookup("both-"), IsEmpty());
    EXPECT_TRUE(cache.isValid());
}

TEST_F(IconThemeCacheTest, IsNotUsedWhenOlderThanItsDirectories) {
    const auto path = writeCache(buildCache({"16", "48"}, {{"a", {0}}}).bytes);
    EXPECT_TRUE(IconThemeCache(path).isValid());

    for (const auto *changed : {"base", "base/48"}) {
        SCOPED_TRACE(changed);
        // The round before left the cache at 4000, which would hide the change to 3000.
        setModifiedTime(path, 2000);
        setModifiedTime(dir / changed, 3000);
        EXPECT_FALSE(IconThemeCache(path).isValid());
        EXPECT_THAT(IconThemeCache(path).lookup("a"), IsEmpty());
        setModifiedTime(path, 4000);
        EXPECT_TRUE(IconThemeCache(path).isValid());
        // Put back so that the next round is stale through its own directory alone.
        setModifiedTime(dir / changed, 1000);
    }
    EXPECT_FALSE(IconThemeCache(dir / "base/none.cache").isValid());
}

TEST_F(IconThemeCacheTest, TellsApartTheIconsOfOneChain) {
    for (const auto chainEnd : {0u, endMarker}) {
        SCOPED_TRACE(chainEnd);
        const IconThemeCache cache(writeCache(
            buildCache({"16", "48"}, {{"a", {0, 1}}, {"b", {1}}, {"ab", {}}}, chainEnd).bytes));
        ASSERT_TRUE(cache.isValid());
        EXPECT_THAT(cache.lookup("a"), UnorderedElementsAre("16", "48"));
        EXPECT_THAT(cache.lookup("b"), UnorderedElementsAre("48"));
        // This icon is on the chain but has no images, so finding it gives the same empty result
        // as not finding it.
        EXPECT_THAT(cache.lookup("ab"), IsEmpty());
        EXPECT_THAT(cache.lookup("c"), IsEmpty());
        EXPECT_TRUE(cache.isValid());
    }
}

struct DamageCase {
    const char *name;
    std::function<void(Layout &)> damage;
    // Opening checks the version, the size and the directory list. Damage to the hash table,
    // chains and images shows only in a lookup, which then turns `isValid` false even on a const
    // cache.
    bool validWhenOpened;
    std::vector<std::string> found; ///< What the lookup of `icon` gives.
    bool validAfterLookup;
    const char *icon = "a";
};

TEST_F(IconThemeCacheTest, RefusesOrSurvivesDamage) {
    const auto resize = [](std::size_t size) {
        return [size](Layout &layout) { layout.bytes.resize(size); };
    };
    // Takes a pointer to member because the layout does not exist yet when the table is built; the
    // offset is read when the damage is done. The captures are copies, as the returned lambda
    // outlives this call.
    const auto at = [](std::size_t Layout::*field, std::size_t delta, std::uint32_t value) {
        return [=](Layout &layout) { put32(layout.bytes, layout.*field + delta, value); };
    };
    const auto ofEntry = [](const char *icon, std::size_t delta, std::uint32_t value) {
        return [=](Layout &layout) { put32(layout.bytes, layout.entries.at(icon) + delta, value); };
    };
    const auto ofImages = [](const char *icon, std::size_t delta, std::uint32_t value) {
        return
            [=](Layout &layout) { put32(layout.bytes, layout.imageLists.at(icon) + delta, value); };
    };
    // Values near 2^32 catch bounds checks that add first: 0xFFFFFFFC + 4 wraps to 0 in 32 bits.
    // With no directories the lookup is for c, as the images of a would have indices out of range.
    // The loop of two is searched for a missing name, so that no match can end the walk. Index 7
    // follows a valid index 0, and still nothing of the list is returned.
    const DamageCase cases[] = {
        {"intact", [](Layout &) {}, true, {"16", "48"}, true},
        {"major version 2", [](Layout &l) { l.bytes[1] = 2; }, false, {}, false},
        {"minor version 1", [](Layout &l) { l.bytes[3] = 1; }, false, {}, false},
        {"shorter than the header", resize(10), false, {}, false},
        {"empty", resize(0), false, {}, false},
        {"4097 directories", at(&Layout::directoryList, 0, 4097), false, {}, false},
        {"no directories", at(&Layout::directoryList, 0, 0), true, {}, true, "c"},
        {"a directory missing on disk",
         [](Layout &l) { l.bytes.replace(l.bytes.rfind("48"), 2, "64"); },
         false,
         {},
         false},
        {"directory list near 2^32",
         [](Layout &l) { put32(l.bytes, 8, 0xFFFFFFFC); },
         false,
         {},
         false},
        {"directory name beyond the file",
         at(&Layout::directoryList, 4, 0xFFFFFFF0),
         false,
         {},
         false},
        {"directory name not terminated in the file",
         [](Layout &l) { l.bytes.resize(l.bytes.size() - 2); },
         false,
         {},
         false},
        {"hash table near 2^32", [](Layout &l) { put32(l.bytes, 4, 0xFFFFFFFC); }, true, {}, false},
        {"hash table misaligned", [](Layout &l) { put32(l.bytes, 4, 13); }, true, {}, false},
        {"no buckets", at(&Layout::bucketCount, 0, 0), true, {}, true},
        {"chain entry near 2^32", at(&Layout::firstBucket, 0, 0xFFFFFFFC), true, {}, false},
        {"chain entry pointing at itself",
         [](Layout &l) { put32(l.bytes, l.entries.at("b"), l.entries.at("b")); },
         true,
         {},
         false},
        {"chain of two entries in a loop",
         [](Layout &l) { put32(l.bytes, l.entries.at("a"), l.entries.at("b")); },
         true,
         {},
         false,
         "missing"},
        {"icon name beyond the file", ofEntry("b", 4, 0xFFFFFFF0), true, {}, false},
        {"image list near 2^32", ofEntry("a", 8, 0xFFFFFFFC), true, {}, false},
        {"image count near 2^32", ofImages("a", 0, 0xFFFFFFFF), true, {}, false},
        {"a directory index out of range", ofImages("a", 12, 7u << 16), true, {}, false},
        {"a first directory index out of range", ofImages("a", 4, 2u << 16), true, {}, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // b is first on the chain, so a is reached only through b's next.
        auto layout = buildCache({"16", "48"}, {{"a", {0, 1}}, {"b", {1}}});
        entry.damage(layout);
        // `writeCache` sets all times anew, so a refusal comes from the damage and not from age.
        const IconThemeCache cache(writeCache(layout.bytes));
        EXPECT_EQ(cache.isValid(), entry.validWhenOpened);
        EXPECT_THAT(cache.lookup(entry.icon),
                    testing::UnorderedElementsAreArray(entry.found.begin(), entry.found.end()));
        EXPECT_EQ(cache.isValid(), entry.validAfterLookup);
    }
}

TEST_F(IconThemeCacheTest, SurvivesItsFileShrinkingInPlace) {
    const auto path = writeCache(buildCache({"16", "48"}, {{"a", {0, 1}}}).bytes);
    const IconThemeCache cache(path);
    ASSERT_TRUE(cache.isValid());
    EXPECT_TRUE(cache.isCurrent());
    // As a careless tool or a full disk leaves it: the same file, now empty.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    EXPECT_THAT(cache.lookup("a"), UnorderedElementsAre("16", "48"));
    EXPECT_FALSE(cache.isCurrent());
    EXPECT_FALSE(IconThemeCache(path).isValid());
}

TEST_F(IconThemeCacheTest, TellsWhetherReadingItAgainWouldGiveTheSame) {
    const auto path = writeCache(buildCache({"16", "48"}, {{"a", {0}}}).bytes);
    EXPECT_TRUE(IconThemeCache(path).isCurrent());
    // A cache that was not there counts as current until a file appears under its name.
    const IconThemeCache missing(dir / "base/none.cache");
    EXPECT_TRUE(missing.isCurrent());
    for (const auto *changed : {"base", "base/48", "base/icon-theme.cache"}) {
        SCOPED_TRACE(changed);
        const IconThemeCache cache(path);
        // 1500 is still older than the cache's 2000, so a changed directory leaves the cache valid
        // but no longer current: what counts is any difference from the times at opening, not
        // which is newer. Each round opens its own cache, so earlier changes need no undoing.
        setModifiedTime(dir / changed, 1500);
        EXPECT_FALSE(cache.isCurrent());
    }
    dir.write("base/none.cache");
    EXPECT_FALSE(missing.isCurrent());
}

} // namespace
