// The INI dialect: reading, writing, round trips, refused names and values, and atomic saves.

#include <kemro/config/iniparser.h>

#include <kemro/testing/descriptors.h>
#include <kemro/testing/globalhome.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/killedsave.h>
#include <kemro/testing/outline.h>

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>

namespace kemro {
namespace {

using namespace std::string_literals;
using test::fromIni;
using test::outline;
using test::toIni;

TEST(Ini, Reads) {
    // Spaces are trimmed at the ends of a line but kept around the equals sign: `K = v` gives the
    // name "K " and the value " v". A line with a bad escape is dropped whole, so `K=\t` leaves
    // the earlier 1 and `bad/L=\` does not even create `bad`. The `s` suffix keeps the text after
    // the embedded NUL.
    const std::pair<std::string, std::string> cases[] = {
        {" A=1 \r\n\n\t[G/H]\r\nB=2", "A=1;G=;G/H=;G/H/B=2;"},
        {"K = v", "K = v;"},
        {"K=a=b # c\n# X=1\n;Y=2\nno equals sign", "K=a=b # c;;Y=2;"},
        {"K=\" a\\\"b\\n \"", "K= a\"b\n ;"},
        {"K=1\nK=\\t\nbad/L=\\", "K=1;"},
        {"[G]\nA=1\n[H]\n[G]\nB=2\nA=3", "G=;G/A=3;G/B=2;H=;"},
        {"[G]\nA/B=1\n[]\nC=2", "G=;G/A=;G/A/B=1;=;C=2;"},
        {"[G/H]\nA=1\n[G/I]\nB=2\n[X/H]\n[G/H]\nC=3\n[G/]",
         "G=;G/H=;G/H/A=1;G/H/C=3;G/I=;G/I/B=2;G/=;X=;X/H=;"},
        {"[ G ]\n[A=1\n[B=2]", " G =; G /[A=1;B=2=;"},
        {"A=1\0ignored\nB=2"s, "A=1;B=2;"},
        {"\xEF\xBB\xBF[G]\nA=1\n\xEF\xBB\xBF"
         "B=2",
         "G=;G/A=1;G/\xEF\xBB\xBF"
         "B=2;"},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(outline(fromIni(text)), expected) << text;
    }
}

TEST(Ini, GroupsKeepTheirFirstLineAndKeysTheirLast) {
    const auto config = fromIni("A=1\n\n# comment\n[G/H]\nI/K=1\n[G]\n[]\nA=2\n");
    const std::pair<const char *, unsigned> lines[] = {
        {"A", 8}, {"G", 4}, {"G/H", 4}, {"G/H/I", 0}, {"G/H/I/K", 5}};
    for (const auto &[path, line] : lines) {
        EXPECT_EQ(config.get(path)->lineNumber(), line) << path;
        EXPECT_EQ(config.get(path)->comment(), "");
    }
}

TEST(Ini, WritesKeysBeforeGroups) {
    EXPECT_EQ(toIni(RawConfig()), "");

    // G has both a value and children, so it is written twice: as a key at the top and as a group.
    // Empty has neither and becomes a key, and G/b gets no header because it holds no keys of its
    // own.
    auto config = fromIni("G/a=1\nG/b/c/d=2\nG/e=3\nG=both\n[Empty]");
    config.setValue("never written");
    config.get("G/a")->setComment("one line");
    // A comment of more than one line is left out of the output, while its key is still written.
    config.get("G/e")->setComment("two\nlines");
    EXPECT_EQ(toIni(config), "G=both\nEmpty=\n\n[G]\n# one line\na=1\ne=3\n\n[G/b/c]\nd=2\n\n");
}

TEST(Ini, ValuesSurviveARoundTrip) {
    RawConfig config;
    for (const char *value : {"", " padded\t", "\"", "\"quoted\"", "back\\slash\\",
                              "\ntwo\nlines\r\n", "a=b", "#hash", "[group]", "中文"}) {
        // The number of children serves as the next free name: 0, 1, 2 and so on. The `true`
        // creates G on the first pass.
        config.setValueByPath("G/" + std::to_string(config.get("G", true)->subItemsSize()), value);
    }
    EXPECT_EQ(outline(fromIni(toIni(config).value())), outline(config));
}

TEST(Ini, AValueWithANulIsRefusedAsItCouldNotBeReadBack) {
    RawConfig config;
    // The `s` suffix matters: a plain literal would end at the NUL and the value would be a
    // harmless "1". One such value refuses the whole tree, B included.
    config.setValueByPath("A", "1\0lost"s);
    config.setValueByPath("B", "2");
    EXPECT_EQ(toIni(config), std::nullopt);
}

TEST(Ini, ANameCannotInjectLines) {
    // Written as they are, the first would give the lines `A` and `Injected=1`. The second splits
    // at the slash into a group and the key K, and its group would become the two headers `[G]`
    // and `[Injected]`.
    for (const char *path : {"A\nInjected", "G]\n[Injected/K"}) {
        RawConfig config;
        config.setValueByPath(path, "1");
        EXPECT_EQ(toIni(config), std::nullopt);
    }
}

TEST(Ini, AVeryDeepTreeDoesNotExhaustTheStack) {
    // Each slash opens one more level with an empty name. Reading, assigning, writing and
    // destroying such a tree must all avoid one stack frame per level.
    const auto text = "[a" + std::string(200'000, '/') + "]\nK=1\n\n";
    RawConfig copy;
    copy = fromIni(text);
    // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 200'000
    // characters.
    EXPECT_TRUE(toIni(copy) == text);
}

TEST(Ini, DescriptorsStayOpenAndReadingAddsToTheTree) {
    auto pipe = test::makePipe();
    EXPECT_TRUE(writeAsIni(fromIni("A=new"), pipe.writer.fd()));
    // A second write to the same descriptor succeeds only if the first left it open.
    EXPECT_TRUE(writeAsIni(fromIni("C=3"), pipe.writer.fd()));
    // The reader meets the end of the pipe only once the writing end is closed; with it open, the
    // read below would wait forever.
    pipe.writer.reset();

    auto config = fromIni("A=1\nB=2");
    readFromIni(config, pipe.reader.fd());
    EXPECT_EQ(outline(config), "A=new;B=2;C=3;");
    EXPECT_TRUE(test::isOpen(pipe.reader.fd()));
}

TEST(Ini, BadDescriptorsFailQuietly) {
    auto config = fromIni("A=1");
    const auto pipe = test::makePipe();
    // Relies on the process having no descriptor with this number. The pipe ends serve as
    // descriptors that are open, but for the other direction.
    constexpr int closed = 900;
    for (const int fd : {-1, -2, closed, pipe.writer.fd()}) {
        readFromIni(config, fd);
        EXPECT_EQ(outline(config), "A=1;");
    }
    for (const int fd : {-1, -2, closed, pipe.reader.fd()}) {
        EXPECT_FALSE(writeAsIni(config, fd));
    }
}

#ifdef __linux__
TEST(Ini, AFullDeviceIsReportedEvenForTextThatFitsTheBuffer) {
    const UniqueFilePtr full(std::fopen("/dev/full", "wb"));
    ASSERT_TRUE(full);
    // So short a text may stay in the buffer of the stream, where the device cannot refuse it yet.
    // The error appears only on flushing, which has to happen before the result is known.
    EXPECT_FALSE(writeAsIni(fromIni("A=1"), fileno(full.get())));
    EXPECT_FALSE(writeAsIni(fromIni("A=1"), full.get()));
}
#endif

class IniFiles : public testing::Test {
protected:
    // Makes 100 groups of 20 keys: key 39 goes to group 1, as 39 / 20 is 1.
    static RawConfig largeConfig(const std::string &value) {
        RawConfig config;
        for (int i = 0; i < 2000; ++i) {
            config.setValueByPath(std::to_string(i / 20) + "/Key" + std::to_string(i), value);
        }
        return config;
    }

    // All tests of the process share this directory and what they leave in it, so those that list
    // files use a subdirectory of their own.
    const test::TempDir &home = test::globalHome();
};

using IniFilesDeathTest = IniFiles;

TEST_F(IniFiles, LiveInThePackageConfigurationDirectoryByDefault) {
    ASSERT_TRUE(safeSaveAsIni(fromIni("A=1"), "conf/app"));
    ASSERT_TRUE(safeSaveAsIni(fromIni("B=2"), StandardPath::Type::Cache, "app"));
    EXPECT_EQ(home.read(".config/kemro5/conf/app"), "A=1\n\n");

    RawConfig config;
    readAsIni(config, "conf/app");
    // `app` was saved under Cache only, so reading it from the default place finds nothing and
    // adds nothing.
    readAsIni(config, "app");
    EXPECT_EQ(outline(config), "A=1;");
    readAsIni(config, StandardPath::Type::Cache, "app");
    EXPECT_EQ(outline(config), "A=1;B=2;");
}

TEST_F(IniFilesDeathTest, ASaveThatRunsOutOfSpaceKeepsTheOldFile) {
    const auto path = home.write("full/app", "Old=1\n");
    const auto saveWithLittleSpace = [&] {
        const rlimit limit{10, 10};
        // By default this signal kills a process that exceeds the file size limit. Ignored, it
        // lets the write fail, so that the save can return its result.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves without running static destructors, as the shared home belongs to the parent
        // process too.
        std::_Exit(safeSaveAsIni(fromIni("New=more than ten bytes"), path));
    };
    // The exit status is the result of the save, so the expected 0 means that it reported a
    // failure. The limit of 10 bytes applies to the child alone.
    EXPECT_EXIT(saveWithLittleSpace(), testing::ExitedWithCode(false), "");
    EXPECT_EQ(home.read("full/app"), "Old=1\n");
    EXPECT_THAT(home.list("full"), testing::ElementsAre("app"));
}

TEST_F(IniFiles, AreNeverTornByAProcessThatIsKilledWhileSaving) {
    // The values differ in letter and length, so a file that is cut short or mixes both versions
    // equals neither text.
    const RawConfig versions[] = {largeConfig(std::string(50, 'a')),
                                  largeConfig(std::string(70, 'b'))};
    const std::string whole[] = {toIni(versions[0]).value(), toIni(versions[1]).value()};
    const auto path = home / "killed/app";
    const auto problem =
        test::killWhileSaving([&](int i) { return safeSaveAsIni(versions[i % 2], path); },
                              [&]() -> std::string {
                                  const auto onDisk = home.read(path);
                                  if (onDisk != whole[0] && onDisk != whole[1]) {
                                      return std::to_string(onDisk.size()) + " bytes";
                                  }
                                  // At most what the last kill interrupted, which the next save
                                  // removes.
                                  return home.list("killed").size() > 2 ? "files left over" : "";
                              },
                              50);
    ASSERT_EQ(problem, "");
    // One save that runs to its end must also clear what the killed ones left behind.
    ASSERT_TRUE(safeSaveAsIni(versions[0], path));
    EXPECT_THAT(home.list("killed"), testing::ElementsAre("app"));
}

} // namespace
} // namespace kemro
