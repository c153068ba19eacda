// Translation: contexts, the default domain, domain binding, and texts matched to a locale.

#include <kemro/utils/i18n.h>
#include <kemro/utils/i18nstring.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/localedir.h>
#include <kemro/testing/logcapture.h>
#include <kemro/utils/libintl.h>

#include <gtest/gtest.h>

namespace kemro {
namespace {

using namespace std::string_literals;
using test::poEntry;

// A domain stays registered for the life of the process, so every test has its own.
class Translation : public testing::Test {
protected:
    void registerCatalog(const char *domain) {
        // "Open" has one entry without a context and one under "state", while "Close" has none
        // under "state". The tests rely on that gap to see what a missing context entry gives.
        dir_.add("de", domain,
                 poEntry("Open", "Öffnen") + poEntry("Open", "Offen", "state") +
                     poEntry("Close", "Schließen"));
        registerDomain(domain, dir_.path().c_str());
    }

private:
    const test::LocaleDir dir_{};
    // Translating must not depend on a home directory.
    const test::ScopedEnvironment environment_{{"LANGUAGE", "de"}, {"HOME", std::nullopt}};
};

TEST_F(Translation, AContextSelectsItsOwnEntryOrNone) {
    registerCatalog("contexts");
    EXPECT_EQ(translateDomain("contexts", "Open"s), "Öffnen");
    EXPECT_EQ(translateDomainCtx("contexts", "state", "Open"s), "Offen");
    const char *message = "Close";
    // Both sides are char pointers, so this compares addresses: an untranslated message comes back
    // as the very pointer passed in. The entry without a context, "Schließen", is not used as a
    // substitute.
    EXPECT_EQ(translateDomainCtx("contexts", "state", message), message);
}

TEST_F(Translation, UsesTheDefaultDomainOnceThereIsOne) {
    registerCatalog("standard");
    // Registering a domain does not make it the default, so this must run before textdomain(). The
    // default belongs to the process and outlives this test.
    EXPECT_STREQ(translate("Open"), "Open");
    libintllite::textdomain("standard");
    EXPECT_EQ(translate("Open"s), "Öffnen");
    EXPECT_EQ(translateCtx("state", "Open"s), "Offen");
    EXPECT_STREQ(translateCtx("state", "Close"), "Close");
}

TEST_F(Translation, FirstUseBindsADomainToTheBuiltInDirectoryForGood) {
    // The capture must exist before the first lookup, because that lookup binds the domain and
    // logs it. The later registration neither rebinds the domain nor logs a second line, so a
    // program has to register a domain before translating from it.
    const test::LogCapture log("default=5");
    EXPECT_STREQ(translateDomain("early", "Open"), "Open");
    registerCatalog("early");
    EXPECT_STREQ(translateDomain("early", "Open"), "Open");
    EXPECT_EQ(
        log.messages(),
        "Add gettext domain early at /Library/Input Methods/Kemro5.app/Contents/share/locale");
}

TEST(I18NString, MatchesTheMostSpecificLocale) {
    I18NString text("default");
    for (const char *locale : {"de", "de_DE", "de_DE@euro", "sr", "sr@latin", "zh", "zh_", "_DE"}) {
        text.set(locale, locale);
    }
    // The codeset is ignored, and the modifier is dropped before the territory. "sr_RS@latin"
    // therefore ends at "sr" and not "sr@latin", as the modifier is not tried again without the
    // territory. A lower-case territory reads as empty, which takes "zh_cn" to "zh_", and a locale
    // without a language gets the default despite the "_DE" entry.
    const std::pair<const char *, const char *> cases[] = {
        {"de_DE.UTF-8@euro", "de_DE@euro"},
        {"de_DE@other", "de_DE"},
        {"de_DE.ISO_8859-1", "de_DE"},
        {"de_DE.x!@euro", "de_DE"},
        {"de_AT@euro", "de"},
        {"de DE", "de"},
        {"sr.UTF-8@latin", "sr@latin"},
        {"sr_RS@latin", "sr"},
        {"zh_cn", "zh_"},
        {"zh_CN", "zh"},
        {"fr", "default"},
        {"_DE", "default"},
        {" de", "default"},
        {"", "default"},
    };
    for (const auto &[locale, expected] : cases) {
        EXPECT_EQ(text.match(locale), expected) << locale;
        const test::ScopedEnvironment system{{"KEMRO_LOCALE", locale}};
        EXPECT_EQ(text.match("system"), expected) << locale;
    }
    // "system" takes its locale from KEMRO_LOCALE, and LANG is not a fallback for it.
    const test::ScopedEnvironment unset{{"KEMRO_LOCALE", std::nullopt}, {"LANG", "de"}};
    EXPECT_EQ(text.match("system"), "default");
}

} // namespace
} // namespace kemro
