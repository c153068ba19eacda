// The three input source tools on a scratch registry, and that they link no framework library.

#include <kemro/buildsettings.h>
#include <kemro/platform/inputsources.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/program.h>
#include <kemro/testing/tempdir.h>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

namespace kemro {
namespace {

using platform::InputSource;

// The tools run as child processes and share state with the test through files in `dir`: the
// environment points them at the same registry file that `registry` uses. `dir` must stay declared
// first, because the next two members are built from it.
class Tools : public testing::Test {
protected:
    /// The exit status, with the output that the tool printed, which must be none.
    int run(std::vector<std::string> words) {
        const auto output = dir / "output";
        // Truncating drops what an earlier run printed. Close-on-exec keeps this descriptor out of
        // the child, which gets duplicates of it as its standard output and error.
        const int descriptor = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int status =
            test::runProgram({.words = words, .output = descriptor, .errorsToOutput = true});
        close(descriptor);
        EXPECT_EQ(test::readFile(output), "") << words[0];
        return status;
    }

    std::vector<InputSource> sources() { return registry.list({}, true).value(); }

    test::TempDir dir;
    test::ScopedEnvironment environment{{"KEMRO_BUNDLE_ROOT", dir.path()},
                                        {"KEMRO_INPUT_SOURCE_REGISTRY", dir / "registry"}};
    platform::InputSourceRegistry registry{dir / "registry"};
    const std::string bundleId{build::bundleIdentifier};
};

TEST_F(Tools, EnrolAndActivateTheBundle) {
    EXPECT_EQ(run({ENROL_BUNDLE}), 0) << "nothing installed yet";
    EXPECT_THAT(sources(), testing::IsEmpty());

    // This is the fixed path in the enrolling tool, placed below KEMRO_BUNDLE_ROOT. The mode
    // becomes a second source, named by the bundle identifier, a dot and the mode.
    dir.write("Library/Input Methods/Kemro5.app/Contents/InputSources.ini",
              "BundleID=" + bundleId + "\nInputModes=Kemro");
    EXPECT_EQ(run({ENROL_BUNDLE, "ignored"}), 0);
    EXPECT_EQ(sources(),
              (std::vector<InputSource>{{bundleId, bundleId}, {bundleId + ".Kemro", bundleId}}));

    // Only the bundle's own source is enabled; its mode comes with it.
    EXPECT_EQ(run({ACTIVATE_SOURCE, "ignored"}), 0);
    // The tool filters by source identifier as well as by bundle, so only the first line gets a 1
    // in its third column. The mode's line keeps its 0, yet the listing below reports it as
    // enabled.
    EXPECT_EQ(test::readFile(dir / "registry"), bundleId + "\t" + bundleId + "\t1\t0\n" + bundleId +
                                                    ".Kemro\t" + bundleId + "\t0\t0\n");
    EXPECT_EQ(sources(), (std::vector<InputSource>{{bundleId, bundleId, true},
                                                   {bundleId + ".Kemro", bundleId, true}}));
}

TEST_F(Tools, PickTheFirstSourceOfAnIdentifier) {
    dir.write("A.app/Contents/InputSources.ini", "BundleID=org.a\nInputModes=x");
    dir.write("B.app/Contents/InputSources.ini", "BundleID=org.b\nInputModes=x");
    for (const auto *bundle : {"/A.app", "/B.app"}) {
        registry.registerBundle(bundle);
    }
    for (const auto &source : sources()) {
        registry.enable(source);
    }
    // Without an identifier the tool fails; an unknown one is no error and selects nothing.
    EXPECT_EQ(run({PICK_SOURCE}), 1);
    EXPECT_EQ(run({PICK_SOURCE, "org.none"}), 0);
    EXPECT_THAT(registry.list({}, true).value(),
                testing::Each(testing::Field(&InputSource::selected, false)));

    // Lists the sources afresh on each call, because another process changes the selection.
    const auto selected = [&] {
        std::vector<std::string> result;
        for (const auto &source : sources()) {
            if (source.selected) {
                result.push_back(source.id + "@" + source.bundleId);
            }
        }
        return result;
    };
    // Only the first argument counts, so `org.b` is not selected. The run after it shows that a
    // new selection replaces the old one.
    EXPECT_EQ(run({PICK_SOURCE, "org.a.x", "org.b"}), 0);
    EXPECT_THAT(selected(), testing::ElementsAre("org.a.x@org.a"));
    EXPECT_EQ(run({PICK_SOURCE, "org.a"}), 0);
    EXPECT_THAT(selected(), testing::ElementsAre("org.a@org.a"));
}

TEST(Programs, LinkNoneOfTheFrameworkLibraries) {
    for (const char *tool : {PICK_SOURCE, ACTIVATE_SOURCE, ENROL_BUNDLE, INSTALLER}) {
        const std::string command = std::string("ldd '") + tool + "' | grep -c Kemro5";
        std::FILE *pipe = popen(command.c_str(), "r");
        char count[16] = {};
        // With no match, grep -c still prints 0 but exits with 1, so the printed count is compared
        // and the status from pclose is ignored.
        ASSERT_TRUE(std::fgets(count, sizeof count, pipe));
        pclose(pipe);
        EXPECT_STREQ(count, "0\n") << tool;
    }
}

} // namespace
} // namespace kemro
