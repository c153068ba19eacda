// Dates, web addresses, UTF-8, bundle resources, files, the login name and the work queues.

#include <kemro/platform/bundle.h>
#include <kemro/platform/dates.h>
#include <kemro/platform/dispatch.h>
#include <kemro/platform/files.h>
#include <kemro/platform/text.h>
#include <kemro/platform/user.h>
#include <kemro/platform/workspace.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

namespace kemro::platform {
namespace {

using namespace std::string_literals;

// The first three texts name one instant: 16:03:09 at +02:00 minus two hours, and 13:33:09 at
// -00:30 plus thirty minutes, are both 14:03:09 UTC. 29 February is accepted in 2024 but not in
// 2023, which is no leap year. The refused forms include a missing offset, an offset without its
// colon and trailing text.
TEST(Dates, ParseInternetDateTimes) {
    const std::pair<std::string_view, std::optional<std::time_t>> cases[] = {
        {"2024-03-05T14:03:09Z", 1709647389},
        {"2024-03-05T16:03:09+02:00", 1709647389},
        {"2024-03-05T13:33:09-00:30", 1709647389},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"1970-01-01T00:00:00Z", 0},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T14:03:09", std::nullopt},
        {"2024-03-05T14:03:09+0200", std::nullopt},
        {"2024-03-05 14:03:09Z", std::nullopt},
        {"2024-03-05T14:03:09Zjunk", std::nullopt},
        {"+024-03-05T14:03:09Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, time] : cases) {
        EXPECT_EQ(parseIso8601(text), time) << text;
    }
}

TEST(Dates, FormatInTheMediumStyle) {
    test::ScopedEnvironment environment{{"TZ", "UTC"}};
    // The C library may keep using the previous zone until tzset reads TZ again.
    tzset();
    EXPECT_EQ(formatMediumDateTime(1709647389), "Mar 5, 2024, 14:03:09");
}

// A scheme must start with a letter, so "1http" fails; after that '+', '.' and '-' are allowed but
// '_' is not. Something must follow the colon, which rules out "https:".
TEST(Url, ParsesAddressesWithASchemeAndNoBlanks) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://example.org/a?b#c", true},
        {"mailto:x@y", true},
        {"a+b.c-d:x", true},
        {"https:", false},
        {":x", false},
        {"1http://x", false},
        {"no-scheme", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"ht_tp://x", false},
    };
    for (const auto &[text, valid] : cases) {
        EXPECT_EQ(Url::parse(text).has_value(), valid) << text;
    }
}

// Ill-formed input yields one replacement per byte, since toValidUtf8 moves on by a single byte:
// once e0 is refused because 80 follows it, 80 and af are each refused as leads, giving three. The
// two f4 cases lie on either side of U+10FFFF, and ed a0 80 would be a surrogate.
TEST(Text, ValidatesUtf8AndShowsAnyBytesAsUtf8) {
    const std::string replacement = "\xef\xbf\xbd";
    const std::tuple<std::string, bool, std::string> cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xc3\xa9\xe2\x82\xac", true, "\xc3\xa9\xe2\x82\xac"},
        {"\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf"},
        {"\xc3", false, replacement},
        {"\xc0\xaf", false, replacement + replacement},
        {"\xe0\x80\xaf", false, replacement + replacement + replacement},
        {"\xed\xa0\x80", false, replacement + replacement + replacement},
        {"\xf4\x90\x80\x80", false, replacement + replacement + replacement + replacement},
        {"\xff", false, replacement},
        {"a\x80", false, "a" + replacement},
        {"\xe2\x80\x98q\xe2\x80", false, "\xe2\x80\x98q" + replacement + replacement},
        {"\0"s, true, "\0"s},
    };
    for (const auto &[bytes, valid, shown] : cases) {
        EXPECT_EQ(isValidUtf8(bytes), valid) << testing::PrintToString(bytes);
        EXPECT_EQ(toValidUtf8(bytes), shown) << testing::PrintToString(bytes);
        EXPECT_TRUE(isValidUtf8(toValidUtf8(bytes))) << testing::PrintToString(bytes);
    }
}

// An icns file starts with its four-letter tag and its length as four big-endian bytes. Both
// samples are 8 bytes long, but broken.icns claims 9 and must be refused. dir.sh is a directory,
// so it does not count as a resource.
TEST(Bundle, FindsResourcesAndFixedPaths) {
    test::TempDir dir;
    dir.write("Resources/install.sh");
    dir.write("Resources/kemro.icns", "icns\0\0\0\x08"s);
    dir.write("Resources/broken.icns", "icns\0\0\0\x09"s);
    dir.write("Resources/dir.sh/x");
    test::ScopedEnvironment environment{{"KEMRO_INSTALLER_RESOURCES", dir / "Resources"},
                                        {"KEMRO_BUNDLE_ROOT", std::nullopt}};
    EXPECT_EQ(resourcePath(), dir / "Resources");
    EXPECT_EQ(pathForResource("install", "sh"), dir / "Resources/install.sh");
    EXPECT_EQ(pathForResource("dir", "sh"), std::nullopt);
    EXPECT_EQ(pathForResource("missing", "sh"), std::nullopt);
    EXPECT_EQ(imageResource("kemro", "icns"), dir / "Resources/kemro.icns");
    EXPECT_EQ(imageResource("broken", "icns"), std::nullopt);
    EXPECT_EQ(imageResource("install", "sh"), std::nullopt);
    EXPECT_EQ(fixedPath("/Library/x"), "/Library/x");

    // The same calls must now follow the new values, so a lookup may not keep an earlier answer.
    setenv("KEMRO_INSTALLER_RESOURCES", (dir / "missing").c_str(), 1);
    setenv("KEMRO_BUNDLE_ROOT", "/root", 1);
    EXPECT_EQ(resourcePath(), std::nullopt);
    EXPECT_EQ(pathForResource("install", "sh"), std::nullopt);
    EXPECT_EQ(fixedPath("/Library/x"), "/root/Library/x");
}

TEST(Files, ReadWholeFilesOrSayWhy) {
    test::TempDir dir;
    // 20004 bytes overrun the 8192-byte buffer in readToEnd, so at least three reads must be
    // joined; the zero byte shows that the text is not cut there.
    const auto big = std::string(20000, 'x') + "\0end"s;
    dir.write("big", big);
    dir.write("directory/x");
    std::filesystem::create_symlink(dir / "big", dir / "link");
    // Gives 0 on success, which cannot be mistaken for an errno value.
    const auto errorOf = [](const std::string &path) {
        const auto result = readWholeFile(path);
        return std::holds_alternative<std::error_code>(result)
                   ? std::get<std::error_code>(result).value()
                   : 0;
    };
    EXPECT_EQ(std::get<std::string>(readWholeFile(dir / "big")), big);
    EXPECT_EQ(std::get<std::string>(readWholeFile(dir / "link")), big);
    EXPECT_EQ(errorOf(dir / "missing"), ENOENT);
    EXPECT_EQ(errorOf(dir / "directory"), EISDIR) << "fails in read, not open";

    EXPECT_EQ(readExistingFile(dir / "big"), big);
    EXPECT_EQ(readExistingFile(dir / "missing"), "");
    EXPECT_EQ(readExistingFile(dir / "directory"), std::nullopt);
}

// Needs a user database entry for the account running the tests, or LOGNAME or USER set.
TEST(User, HasALoginName) { EXPECT_FALSE(userName().empty()); }

TEST(Dispatch, RunsWorkInOrderOnTheRightThreads) {
    MainQueue main;
    std::vector<int> order;
    std::thread::id mainThread = std::this_thread::get_id();
    bool allInBackground = true;
    {
        // The queue is destroyed at the end of this block, before allInBackground is read below;
        // the test counts on its work being finished by then.
        WorkQueue background;
        for (int i = 0; i < 50; ++i) {
            // i is copied because the loop may have moved on by the time the work runs.
            background.async([&, i] {
                allInBackground = allInBackground && std::this_thread::get_id() != mainThread;
                main.async([&, i] { order.push_back(i); });
            });
        }
    }
    EXPECT_TRUE(allInBackground);
    EXPECT_TRUE(main.runUntil([&] { return order.size() == 50; }, std::chrono::seconds(5)));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(order[i], i);
    }
    // A condition that never holds must end the wait with false once the time is up.
    EXPECT_FALSE(main.runUntil([] { return false; }, std::chrono::milliseconds(10)));
}

} // namespace
} // namespace kemro::platform
