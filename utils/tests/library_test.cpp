// Dynamic libraries: failures, unloading, binding hints, damaged files and embedded data.

#include <kemro/utils/library.h>

#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>

namespace kemro {
namespace {

using enum LibraryLoadHint;
using testing::HasSubstr;

// Loads, unloads and searches small test modules, and damaged copies of one, through Library. The
// counter behind countCall lives in the mapped module, so its value tells whether an image was
// mapped afresh: 1 means new, 2 means the old one stayed. This helper returns -1 for a name that
// does not resolve, which cannot be mistaken for a count because counts start at 1.
int call(Library &library, const char *name) {
    auto *function = reinterpret_cast<int (*)()>(library.resolve(name));
    return function ? function() : -1;
}

// The text is copied inside the callback, so nothing here depends on the pointer once findData
// returns. The expectation ties the return value to whether the callback ran.
std::optional<std::string> dataAfter(Library &library, std::string_view magic) {
    std::optional<std::string> data;
    const bool found = library.findData("embeddedData", magic.data(), magic.size(),
                                        [&](const char *text) { data = text; });
    EXPECT_EQ(found, data.has_value());
    return data;
}

TEST(Library, ReportsFailuresReadably) {
    Library missing("/no/such/library.so");
    EXPECT_FALSE(missing.load());
    EXPECT_THAT(missing.error(), HasSubstr("/no/such/library.so"));
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(missing.unload());
    EXPECT_EQ(missing.resolve("malloc"), nullptr);

    // Without a path the object stands for the running program, through which the symbols of its
    // own libraries such as malloc can be found.
    Library program;
    ASSERT_TRUE(program.load());
    EXPECT_NE(program.resolve("malloc"), nullptr);
    EXPECT_EQ(program.resolve("noSuchSymbol"), nullptr);
    EXPECT_THAT(program.error(), HasSubstr("noSuchSymbol"));
}

TEST(Library, UnloadingUnmapsItUnlessPrevented) {
    // Returns the second count after a load, a call, an unload and another load. If the repeated
    // load held a reference of its own, one unload would leave the image mapped and the answer
    // would be 2.
    const auto callsAfterReload = [](const char *path, Flags<LibraryLoadHint> hints) {
        Library library(path);
        EXPECT_TRUE(library.load(hints));
        EXPECT_TRUE(library.load(hints)) << "loading twice must not pin the library";
        EXPECT_EQ(call(library, "countCall"), 1);
        EXPECT_TRUE(library.unload());
        EXPECT_FALSE(library.loaded());
        EXPECT_TRUE(library.load(hints));
        return call(library, "countCall");
    };
    EXPECT_EQ(callsAfterReload(PROVIDER_MODULE, NewNamespace), 1);
    // unload still reports success and loaded turns false, but the pinned image stays, so its
    // counter goes on to 2.
    EXPECT_EQ(callsAfterReload(PINNED_MODULE, PreventUnload), 2);
}

TEST(Library, HintsDecideWhenAndAgainstWhatSymbolsBind) {
    Library provider(PROVIDER_MODULE);
    Library consumer(CONSUMER_MODULE);
    ASSERT_TRUE(provider.load());
    // The provider was loaded without exporting its symbols, so binding everything at once cannot
    // find countCall.
    EXPECT_FALSE(consumer.load(ResolveAllSymbols));
    EXPECT_THAT(consumer.error(), HasSubstr("countCall"));
    // Without the hint the missing function is bound only when it is called, so the load succeeds.
    // The unload gives the next load a fresh start with other hints.
    EXPECT_TRUE(consumer.load() && consumer.unload());

    // The provider is already loaded; loading it again with this hint makes its symbols visible to
    // modules loaded later.
    ASSERT_TRUE(provider.load(ExportExternalSymbols));
    ASSERT_TRUE(consumer.load(ResolveAllSymbols));
    EXPECT_EQ(call(consumer, "callProvider"), 1);
}

TEST(Library, RefusesDamagedFilesBeforeTheLoaderMapsThem) {
    const test::TempDir dir;
    const auto whole = test::readFile(PROVIDER_MODULE);
    // Reading a mapped page that lies wholly past the end of its file raises SIGBUS, so a short
    // file has to be noticed before it is mapped.
    for (const std::size_t size : {2048, 8192, 12288}) {
        Library truncated(dir.write("cut" + std::to_string(size) + ".so", whole.substr(0, size)));
        EXPECT_FALSE(truncated.load());
        EXPECT_THAT(truncated.error(), HasSubstr("truncated")) << size;
    }
    const auto pipe = dir / "pipe.so";
    // An ordinary open for reading waits until a pipe has a writer, and here there is none.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Library named(pipe);
    EXPECT_FALSE(named.load());
    EXPECT_EQ(named.error(), pipe + ": not a regular file");

    // The intact copy loads from the same directory, so the refusals above come from the damage
    // and not from the place.
    Library copy(dir.write("copy.so", whole));
    EXPECT_TRUE(copy.load());
}

TEST(Library, FindsDataInTheFileAndInTheLoadedImage) {
    Library library(PROVIDER_MODULE);
    EXPECT_EQ(dataAfter(library, "MAGIC:"), "payload");
    EXPECT_EQ(dataAfter(library, "OTHER:"), std::nullopt);
    ASSERT_TRUE(library.load());
    EXPECT_EQ(dataAfter(library, "MAGIC:"), "payload");
    EXPECT_EQ(dataAfter(library, "OTHER:"), std::nullopt);
}

TEST(Library, FindDataCopesWithOddFiles) {
    const test::TempDir dir;
    // 6 + 4084 + 6 bytes make exactly 4096. With pages of that size no zero bytes follow the
    // mapped text, so its end has to come from the file size. The expected empty text is what
    // follows the last magic, not the first.
    Library endsWithMagic(dir.write("page", "MAGIC:" + std::string(4096 - 12, 'x') + "MAGIC:"));
    EXPECT_EQ(dataAfter(endsWithMagic, "MAGIC:"), "");

    // The message is the bare system error text, without the path in front.
    for (const auto &[path, error] : {std::pair{dir / "missing", ENOENT}, {dir.path(), EISDIR}}) {
        Library unreadable(path);
        EXPECT_EQ(dataAfter(unreadable, "MAGIC:"), std::nullopt);
        EXPECT_EQ(unreadable.error(), std::strerror(error));
    }
}

} // namespace
} // namespace kemro
