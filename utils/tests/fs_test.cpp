// File system helpers: paths, file tests, links, interrupted reads and opened streams.

#include <kemro/utils/fs.h>

#include <kemro/testing/descriptors.h>
#include <kemro/testing/tempdir.h>

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace kemro::fs {
namespace {

using std::filesystem::create_symlink;

TEST(Fs, CleanPath) {
    // A ".." removes the name before it and stays when no name is left: in "a/b/../../.." the
    // first two remove "b" and "a", and the third remains. Two leading slashes are kept while
    // later runs collapse to one, and "..." and "..a" are ordinary names.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"/", "/"},
        {"//a//b/", "//a/b"},
        {"//a/..", "//"},
        {".", ""},
        {"./a/./b", "a/b"},
        {"a/../b", "b"},
        {"/a/../b", "/b"},
        {"../a", "../a"},
        {"a/b/../../..", ".."},
        {"../../a/..", "../.."},
        {"/..", "/.."},
        {".../..a/..", "..."},
    };
    for (const auto &[path, cleaned] : cases) {
        EXPECT_EQ(cleanPath(path), cleaned) << path;
    }
}

TEST(Fs, DirNameAndBaseName) {
    const struct {
        const char *path, *dir, *base;
    } cases[] = {
        {"", "", ""},       {"a", "a", "a"},      {"abc", ".", "abc"}, {"a/", ".", "a"},
        {"/", "/", "/"},    {"//", "/", "/"},     {"/a", "/", "a"},    {"//a", "/", "a"},
        {"a//b", "a", "b"}, {"/a/b/", "/a", "b"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dirName(c.path), c.dir) << c.path;
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
    }
}

TEST(Fs, MakePath) {
    const test::TempDir dir;
    dir.write("file");
    create_symlink("nowhere", dir / "dangling");
    // The repeated "x/y/z" shows that an existing directory counts as success. A regular file or a
    // dangling link in the way is a failure, even as the last component.
    const std::pair<std::string, bool> cases[] = {
        {"x/y/z", true}, {"x/y/z", true},     {"a/../b//c/", true},
        {"file", false}, {"file/y/z", false}, {"dangling/y", false},
    };
    for (const auto &[path, made] : cases) {
        EXPECT_EQ(makePath(dir / path), made) << path;
        // The path is cleaned first because the system resolves "a/.." only if "a" exists, and
        // makePath() is not required to create "a".
        EXPECT_EQ(isdir(cleanPath(dir / path)), made) << path;
    }
    EXPECT_TRUE(makePath(""));
}

TEST(Fs, FileTestsFollowLinksExceptIslnk) {
    const test::TempDir dir;
    dir.write("dir/file");
    chmod(dir.write("program").c_str(), 0700);
    create_symlink("program", dir / "link");
    create_symlink("nowhere", dir / "dangling");
    // The four places stand for directory, regular file, executable and link. "link" gets r and x
    // from its target and l from itself, whereas "dangling" has no target to follow and keeps just
    // the l.
    const std::pair<const char *, std::string> cases[] = {
        {"dir", "d---"},  {"dir/file", "-r--"}, {"program", "-rx-"},
        {"link", "-rxl"}, {"dangling", "---l"}, {"missing", "----"},
    };
    for (const auto &[name, expected] : cases) {
        const auto path = dir / name;
        const std::string found = {isdir(path) ? 'd' : '-', isreg(path) ? 'r' : '-',
                                   isexe(path) ? 'x' : '-', islnk(path) ? 'l' : '-'};
        EXPECT_EQ(found, expected) << name;
        // Codes that start with "--" belong to paths that lead to no file, and for these the time
        // must be 0.
        EXPECT_EQ(modifiedTime(path) != 0, !expected.starts_with("--")) << name;
    }
}

TEST(Fs, ReadlinkGivesTargetsOfAnyLength) {
    const test::TempDir dir;
    // The system call cuts a target off silently when the buffer is too small, so long targets
    // check that the result is complete. The targets need not exist.
    for (const std::size_t length : {1, 256, 1000}) {
        const std::string target(length, 'x');
        const auto link = dir / std::to_string(length);
        create_symlink(target, link);
        EXPECT_EQ(readlink(link), target);
    }
    EXPECT_EQ(readlink(dir.path()), std::nullopt);
}

TEST(Fs, SafeReadOutlastsSignals) {
    // The empty braces zero sa_flags, so SA_RESTART is off and a signal makes a blocked read fail
    // with EINTR. Without a handler SIGUSR1 would end the process.
    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};
    ASSERT_EQ(sigaction(SIGUSR1, &interrupt, nullptr), 0);

    const auto pipe = test::makePipe();
    // The capture's initialiser runs in the thread that creates the lambda, so the signals reach
    // the reading thread. Calling pthread_self() in the body would signal the writer itself.
    std::thread writer([&, reader = pthread_self()] {
        for (int i = 0; i < 20; ++i) {
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        test::writeText(pipe.writer.fd(), "x");
    });
    char byte = 0;
    EXPECT_EQ(safeRead(pipe.reader.fd(), &byte, 1), 1);
    writer.join();
}

TEST(Fs, OpenFDTakesTheDescriptorOnlyOnSuccess) {
    auto fd = test::makePipe().reader;
    const int number = fd.fd();
    EXPECT_FALSE(openFD(fd, "w"));
    EXPECT_EQ(fd.fd(), number);

    EXPECT_TRUE(openFD(fd, "r"));
    // The stream returned above was a temporary, so it has already closed the descriptor it took
    // over. That is why the old number is no longer open.
    EXPECT_FALSE(fd.isValid() || test::isOpen(number));
    EXPECT_FALSE(openFD(fd, "r"));
}

} // namespace
} // namespace kemro::fs
