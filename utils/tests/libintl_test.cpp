// The message catalogue reader: lookups, languages, reloads, damaged files and the C names.

#include <kemro/utils/libintl.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/localedir.h>
#include <kemro/utils/library.h>

#include <gmock/gmock.h>

#ifdef __GLIBC__
#include <libintl.h>
#endif

#include <cstdint>
#include <cstring>

namespace libintllite {
namespace {

using kemro::test::poEntry;
using kemro::test::ScopedEnvironment;

// Runs the message catalogue reader on catalogues that the tests write into a locale directory,
// with LANGUAGE set to "de" unless a test overrides it. A test adds or patches a file, loads it
// with bindtextdomain or loadMessageCatalog, and then looks messages up by domain. Loaded
// catalogues and the default domain outlive a single call, so the destructor closes them all to
// keep one test from answering for the next. Unqualified names mean the reader in this namespace,
// while a leading :: means the C library.
class MessageCatalog : public testing::Test {
protected:
    ~MessageCatalog() override { closeAllLoadedMessageCatalogs(); }

    // Writes to the same file and domain on each call, so a second call is a reload of "app". The
    // result is the loader's own: 1 for accepted, 0 for refused.
    int loadBytes(const std::string &bytes) {
        return loadMessageCatalog("app", dir.write("patched.mo", bytes).c_str());
    }

    /// Two entries in this machine's byte order: the header and "one".
    std::string smallCatalog() { return dir.read(dir.add("de", "app", poEntry("one", "eins"))); }

    // Works on a copy, so the caller can patch the same good bytes again. The value is written in
    // the machine's byte order, which has to match the order of the file.
    static std::string patched(std::string bytes, std::size_t offset, std::uint32_t value) {
        std::memcpy(&bytes[offset], &value, sizeof(value));
        return bytes;
    }

    const kemro::test::LocaleDir dir{};
    const ScopedEnvironment language{{"LANGUAGE", "de"}};
};

TEST_F(MessageCatalog, TranslatesWholeMessagesInEitherByteOrder) {
    const auto entries =
        poEntry("Öl", "Oil") + poEntry("one", "eins") + poEntry("one more", "noch");
    for (const char *option : {"--endianness=little", "--endianness=big", "--no-hash"}) {
        SCOPED_TRACE(option);
        // Without this, a file that failed to load could go unnoticed because the catalogue of the
        // previous round would still answer.
        closeLoadedMessageCatalog("app");
        dir.add("de", "app", entries, option);
        ASSERT_EQ(bindtextdomain("app", dir.path().c_str()), 1);
        EXPECT_STREQ(dgettext("app", "one"), "eins");
        EXPECT_STREQ(dgettext("app", "Öl"), "Oil");
        EXPECT_THAT(dgettext("app", ""), testing::StartsWith("Content-Type"));
        // The misses surround the stored keys: "on" is a prefix of "one", "one m" falls between
        // "one" and "one more", and "\xFF" sorts after them all.
        for (const char *miss : {"on", "one m", "\xFF", static_cast<const char *>(nullptr)}) {
            // Compares pointers, not text: a miss has to hand back the very argument, null
            // included.
            EXPECT_EQ(dgettext("app", miss), miss);
        }
        EXPECT_STREQ(dgettext("other", "one"), "one");
    }
}

TEST_F(MessageCatalog, TakesTheFirstLanguageThatLoads) {
    dir.add("de", "app", poEntry("one", "eins"));
    dir.add("fr", "app", poEntry("one", "un"));
    dir.write("it/LC_MESSAGES/app.mo", "not a catalogue");
    // An empty element, a language without a file and a file that is no catalogue are passed over,
    // so ":es:it::de" ends at "de". A regional name does not fall back to its language: "de_DE"
    // finds nothing.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "one"},  {"", "one"}, {"de_DE", "one"}, {"fr:de", "un"},
        {":es:it::de", "eins"},
    };
    for (const auto &[languages, expected] : cases) {
        // LANG names a language that has a catalogue, yet an unset or empty LANGUAGE still gives
        // "one", which shows that LANG is not consulted.
        const ScopedEnvironment environment{{"LANGUAGE", languages}, {"LANG", "de"}};
        closeLoadedMessageCatalog("app");
        EXPECT_EQ(bindtextdomain("app", dir.path().c_str()), expected != "one");
        EXPECT_EQ(dgettext("app", "one"), expected);
    }
    EXPECT_EQ(loadMessageCatalog(nullptr, dir.path().c_str()), 0);
    EXPECT_EQ(loadMessageCatalog("app", nullptr), 0);
}

TEST_F(MessageCatalog, ALoadReplacesTheCatalogueUnlessItIsEmpty) {
    const auto first = smallCatalog();
    ASSERT_EQ(loadBytes(first), 1);
    ASSERT_EQ(loadMessageCatalog("app", dir.add("fr", "app", poEntry("two", "deux")).c_str()), 1);
    // Offset 8 holds the number of messages. With zero there the file is well formed and the load
    // reports 1, but the French catalogue stays in place.
    EXPECT_EQ(loadBytes(patched(first, 8, 0)), 1);
    EXPECT_STREQ(dgettext("app", "one"), "one");
    EXPECT_STREQ(dgettext("app", "two"), "deux");
}

TEST_F(MessageCatalog, DamagedFilesAreRefusedAndDisplaceNothing) {
    const auto good = smallCatalog();
    ASSERT_EQ(loadBytes(good), 1);
    // The message table starts at 28 with eight bytes per entry, and the header entry comes first.
    // So 36 and 40 are the length and the offset of "one"; a length of 2 leaves an "e" where the
    // closing NUL has to be.
    const struct {
        const char *field;
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {
        {"magic", 0, 0x12345678},         {"revision", 4, 1},
        {"count", 8, 0xFFFFFFFF},         {"message table", 12, 0xFFFFFFFC},
        {"translation table", 16, 10000}, {"length past the end", 36, 0xFFFFFFFF},
        {"length before the NUL", 36, 2}, {"string offset", 40, 0xFFFFFFFE},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(loadBytes(patched(good, c.offset, c.value)), 0) << c.field;
    }
    // Covers each shorter length, from an empty file to one that lacks only its last byte.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_EQ(loadBytes(good.substr(0, size)), 0) << "cut to " << size;
    }
    EXPECT_STREQ(dgettext("app", "one"), "eins");
}

TEST_F(MessageCatalog, PluralsAreLookedUpAsPlainMessagesInTheDefaultDomain) {
    dir.add(
        "de", "app",
        poEntry("file", "Datei") + poEntry("files", "Dateien") +
            "msgid \"key\"\nmsgid_plural \"keys\"\nmsgstr[0] \"Taste\"\nmsgstr[1] \"Tasten\"\n");
    bindtextdomain("app", dir.path().c_str());
    // Binding "app" does not make it the default domain, so gettext finds nothing until textdomain
    // is called.
    EXPECT_STREQ(gettext("file"), "file");

    EXPECT_STREQ(textdomain("app"), "app");
    // A null name returns null and leaves "app" selected, as the lookups below show.
    EXPECT_EQ(textdomain(nullptr), nullptr);
    // The count only chooses which of the two texts is looked up as a message of its own: 1 takes
    // "file", 0 takes "files".
    EXPECT_STREQ(ngettext("file", "files", 1), "Datei");
    EXPECT_STREQ(ngettext("file", "files", 0), "Dateien");
    // A real plural entry is stored under "key", a NUL and "keys" together, so a lookup of plain
    // "key" does not match it.
    EXPECT_STREQ(ngettext("key", "keys", 1), "key");

    // Closing everything also forgets the default domain: after binding again, gettext still
    // misses.
    closeAllLoadedMessageCatalogs();
    bindtextdomain("app", dir.path().c_str());
    EXPECT_STREQ(gettext("file"), "file");
}

TEST_F(MessageCatalog, TheStandardNamesReachTheReader) {
    kemro::Library module(STANDARD_NAMES_MODULE);
    ASSERT_TRUE(module.load()) << module.error();
    // The unnamed parameter serves only to deduce the signature, so the address resolved from the
    // module is called with the type declared in the header.
    const auto exported = [&]<typename Function>(Function &, const char *name) {
        return reinterpret_cast<Function *>(module.resolve(name));
    };
    // Called for its side effect of writing the German catalogue; the returned bytes are not
    // needed.
    smallCatalog();
    EXPECT_EQ(exported(bindtextdomain, "bindtextdomain")("app", dir.path().c_str()), 1);
    EXPECT_STREQ(exported(dngettext, "dngettext")("app", "x", "one", 2), "eins");
}

#ifdef __GLIBC__
TEST_F(MessageCatalog, AgreesWithTheCLibraryWithoutInterposingIt) {
    // An entry with a context is stored as the context, the byte 4 and the message. So
    // "menu\x04key 7" is found while plain "key 7" is not.
    std::string entries = poEntry("key 7", "mit Kontext", "menu");
    // Only even numbers get a translation, so the comparison below meets hits and misses in turn.
    for (int i = 0; i < 500; i += 2) {
        entries += poEntry("key " + std::to_string(i), "Schlüssel " + std::to_string(i));
    }
    dir.add("de", "app", entries);
    ASSERT_TRUE(dir.enableSystemTranslations());
    ::bindtextdomain("app", dir.path().c_str());
    ASSERT_STREQ(::dgettext("app", "key 2"), "Schlüssel 2");
    // The C library is bound and translates, but the reader has not been bound yet and must still
    // miss. This shows that the two keep separate state.
    EXPECT_STREQ(dgettext("app", "key 2"), "key 2");

    bindtextdomain("app", dir.path().c_str());
    for (int i = 0; i < 500; ++i) {
        for (const std::string prefix : {"key ", "menu\x04key "}) {
            const auto message = prefix + std::to_string(i);
            EXPECT_STREQ(dgettext("app", message.c_str()), ::dgettext("app", message.c_str()));
        }
    }
}
#endif

} // namespace
} // namespace libintllite
