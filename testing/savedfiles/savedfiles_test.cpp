// Every file that the framework saves, through the libraries, the test host and the three tools:
// a save leaves the user's files beside it alone, however much their names look like the
// temporary files of a save, and removes only what a saver that no longer runs left behind.

#include <kemro/buildsettings.h>
#include <kemro/config/iniparser.h>
#include <kemro/config/rawconfig.h>
#include <kemro/core/globalconfig.h>
#include <kemro/utils/standardpath.h>

#include <kemro/testing/descriptors.h>
#include <kemro/testing/program.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kemro {
namespace {

using testing::Contains;
using testing::Not;

const std::string tag = ".kemro5-save-";

/// A process number that no process has now.
pid_t deadProcess() {
    const pid_t child = fork();
    if (child == 0) {
        std::_Exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

/// Names that a user may give files beside `name`: dated and numbered copies, and names that
/// carry parts of the temporary files' form without being one.
std::vector<std::string> lookAlikes(const std::string &name, pid_t dead) {
    const auto d = std::to_string(dead);
    // The parent of this process, which is neither the process of a saver nor one of its own.
    const auto alive = std::to_string(getppid());
    return {
        name + "_2024_01",
        name + "_2023_12_31",
        name + "-2024-01-05",
        name + ".2024.01",
        name + "_1_2",
        name + "_" + d + "_0",
        name + ".1",
        name + "~",
        name + ".bak",
        name + "_a1B2c3",
        name + "_XXXXXX",
        "." + name,
        "." + name + ".swp",
        "." + name + tag + d,
        "." + name + tag + d + "-",
        "." + name + tag + d + "-1.bak",
        "." + name + tag + d + "-1x",
        "." + name + tag + "0" + d + "-1",
        "." + name + tag + d + "-01",
        "." + name + tag + "x-1",
        name + tag + d + "-1",
        // A saver that still runs.
        "." + name + tag + alive + "-1",
    };
}

/// A file that the framework saves, and how to make it save the file.
struct Saver {
    std::string what;
    std::string file; // its name in the directory
    std::function<void(const test::TempDir &)> prepare;
    std::function<bool(const test::TempDir &)> save;
};

bool writeNew(int fd) { return test::writeText(fd, "new"); }

int runQuietly(std::vector<std::string> words, std::vector<std::string> environment) {
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int status = test::runProgram(
        {.words = words, .environment = environment, .output = quiet, .errorsToOutput = true});
    close(quiet);
    return status;
}

/// A tool, with the registry "inputsources" and the bundle that `enrol_bundle` registers.
std::function<bool(const test::TempDir &)> tool(std::vector<std::string> words) {
    return [words](const test::TempDir &dir) {
        return runQuietly(words, {"KEMRO_BUNDLE_ROOT=" + dir / "root",
                                  "KEMRO_INPUT_SOURCE_REGISTRY=" + dir / "inputsources"}) == 0;
    };
}

/// The bundle that `enrol_bundle` registers, and a registry that holds its two sources, `enabled`
/// and the mode's `selected`, unless `enrolled` is false.
std::function<void(const test::TempDir &)> registry(bool enrolled, const std::string &enabled,
                                                    const std::string &selected) {
    return [=](const test::TempDir &dir) {
        const std::string bundle(build::bundleIdentifier);
        const std::string mode(build::inputSourceIdentifier.substr(bundle.size() + 1));
        dir.write("root/Library/Input Methods/Kemro5.app/Contents/InputSources.ini",
                  "BundleID=" + bundle + "\nInputModes=" + mode);
        dir.write("inputsources", enrolled ? bundle + "\t" + bundle + "\t" + enabled + "\t0\n" +
                                                 bundle + "." + mode + "\t" + bundle + "\t" +
                                                 enabled + "\t" + selected + "\n"
                                           : "");
    };
}

std::vector<Saver> savers() {
    const auto nothing = [](const test::TempDir &) {};
    return {
        {"StandardPath::safeSave", "file", nothing,
         [](const test::TempDir &dir) {
             return StandardPath(true).safeSave(StandardPath::Type::Config, dir / "file", writeNew);
         }},
        {"StandardPath::openUserTemp", "file", nothing,
         [](const test::TempDir &dir) {
             auto temp = StandardPath(true).openUserTemp(StandardPath::Type::Config, dir / "file");
             return temp.isValid() && writeNew(temp.fd()) && temp.close() == 0;
         }},
        {"safeSaveAsIni", "addon.conf", nothing,
         [](const test::TempDir &dir) {
             RawConfig config;
             config.setValueByPath("Key", "value");
             return safeSaveAsIni(config, dir / "addon.conf");
         }},
        {"GlobalConfig::safeSave", "config", nothing,
         [](const test::TempDir &dir) { return GlobalConfig().safeSave(dir / "config"); }},
        {"the test host's profile", "profile",
         [](const test::TempDir &dir) {
             std::filesystem::copy_file(KEMRO_HOST_PROFILES "/missing.profile", dir / "profile");
         },
         [](const test::TempDir &dir) {
             return runQuietly({"sh", "-c", "exec \"$0\" < \"$1\"", KEMRO_HOST,
                                KEMRO_HOST_PROFILES "/switch.txt"},
                               {"KEMRO_CONFIG_HOME=" + dir.path(), "XDG_CONFIG_HOME="}) == 0;
         }},
        {"enrol_bundle", "inputsources", registry(false, "0", "0"), tool({ENROL_BUNDLE})},
        {"activate_source", "inputsources", registry(true, "0", "0"), tool({ACTIVATE_SOURCE})},
        {"pick_source", "inputsources", registry(true, "1", "0"),
         tool({PICK_SOURCE, std::string(build::inputSourceIdentifier)})},
    };
}

TEST(SavedFiles, KeepTheUsersFilesBesideThemAndRemoveOnlyDeadSaversLeftovers) {
    const pid_t dead = deadProcess();
    for (const auto &saver : savers()) {
        SCOPED_TRACE(saver.what);
        const test::TempDir dir;
        saver.prepare(dir);
        const auto before = dir.read(saver.file);
        const auto users = lookAlikes(saver.file, dead);
        for (const auto &name : users) {
            dir.write(name, "the user's");
        }
        const auto leftover = "." + saver.file + tag + std::to_string(dead) + "-0";
        dir.write(leftover, "torn");

        ASSERT_TRUE(saver.save(dir));
        EXPECT_NE(dir.read(saver.file), before) << "nothing was saved";
        EXPECT_THAT(dir.list(), Not(Contains(leftover)));
        for (const auto &name : users) {
            EXPECT_EQ(dir.read(name), "the user's") << name;
        }
    }
}

} // namespace
} // namespace kemro
