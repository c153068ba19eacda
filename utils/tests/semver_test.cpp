// Semantic versions: printing, their parts, refused texts and precedence.

#include <kemro/utils/semver.h>

#include <kemro/testing/logcapture.h>
#include <kemro/utils/log.h>

#include <gmock/gmock.h>

namespace kemro {
namespace {

// Parses version texts, prints them back, takes them apart and compares them. This helper serves
// the tests that need a valid version: value() throws when the text was refused, so a bad sample
// fails its test instead of being compared. The refusals themselves are checked on the result of
// parse directly.
SemanticVersion version(const char *text) { return SemanticVersion::parse(text).value(); }

TEST(SemanticVersion, PrintsWhatItParsed) {
    // 4294967295 is the largest 32-bit number. "--.0a.0+-" holds the pre-release parts "-", "0a"
    // and "0" and the build part "-"; the long run of digits ending in x is text, so it cannot
    // overflow.
    for (const char *text : {"0.0.0", "4294967295.2.3", "1.2.3-alpha.1", "1.2.3+001.a-b",
                             "1.2.3--.0a.0+-", "1.2.3-99999999999x"}) {
        EXPECT_EQ(version(text).toString(), text);
    }
    const test::LogCapture log;
    KEMRO_LOG(Info) << SemanticVersion();
    EXPECT_EQ(log.messages(), "SemanticVersion(0.1.0)");
}

TEST(SemanticVersion, ExposesItsParts) {
    const auto parsed = version("1.2.3-alpha.7+b.01");
    EXPECT_EQ(std::tuple(parsed.major(), parsed.minor(), parsed.patch()), std::tuple(1U, 2U, 3U));
    EXPECT_THAT(parsed.buildIds(), testing::ElementsAre("b", "01"));
    // An identifier fills only one of its two forms: a numeric one has empty text, a textual one
    // has the number 0.
    const auto describe = [&](std::size_t index) {
        const auto &id = parsed.preReleaseIds().at(index);
        return std::tuple(id.isNumeric(), id.numericId(), id.id());
    };
    EXPECT_THAT(describe(0), testing::FieldsAre(false, 0, "alpha"));
    EXPECT_THAT(describe(1), testing::FieldsAre(true, 7, ""));
}

TEST(SemanticVersion, RefusesEverythingElse) {
    // 4294967296 is one more than 32 bits hold, and it is refused in a pre-release part too. A
    // leading zero is refused in "1.2.3-a.01", although a build part may have one.
    for (const char *text :
         {"",          "1.2",        "1.2.",       "1..3",     "1.2.3.4",          "01.2.3",
          "+1.2.3",    "v1.2.3",     " 1.2.3",     "1.2.3 ",   "4294967296.0.0",   "1.2.3-",
          "1.2.3+",    "1.2.3-a.01", "1.2.3-a..1", "1.2.3-a.", "1.2.3-4294967296", "1.2.3-a_b",
          "1.2.3+a+b", "1.2.3+a..b", "1.2.3+é"}) {
        EXPECT_FALSE(SemanticVersion::parse(text)) << text;
    }
}

TEST(SemanticVersion, OrdersByPrecedenceIgnoringTheBuild) {
    // The order of this list is the expectation. Numbers compare as numbers (9 before 10) and come
    // before text (10 before 1a), capitals come before small letters, a longer list follows its
    // own prefix, and a release follows its pre-releases.
    const char *const ascending[] = {
        "0.9.9",          "1.0.0-9",      "1.0.0-10",      "1.0.0-1a",
        "1.0.0-Z",        "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
        "1.0.0-alphabet", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0",
        "1.0.1-a",        "1.2.0",        "1.10.0",        "4294967295.0.0",
    };
    for (const auto &a : ascending) {
        for (const auto &b : ascending) {
            // Both references point into the array, so comparing their addresses gives the
            // expected order, including equality when a and b are the same element.
            EXPECT_TRUE((version(a) <=> version(b)) == (&a <=> &b)) << a << " against " << b;
        }
    }
    EXPECT_EQ(version("1.0.0+a").compare(version("1.0.0+b")), 0);
}

} // namespace
} // namespace kemro
