// The installer window: installing, failing or cancelled scripts, the log, and the build time.

#include "contentview.h"
#include "installcommand.h"

#include <kemro/buildsettings.h>
#include <kemro/platform/user.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kemro::installer {
namespace {

using namespace std::string_literals;
using platform::View;

class Installer : public testing::Test {
protected:
    void SetUp() override {
        root.write("tmp/.keep");
        root.write("Kemro5.app/Contents/InputSources.ini",
                   "BundleID=" + bundleId +
                       "\nInputModes=" + source.id.substr(bundleId.size() + 1));
        registry.registerBundle("/Kemro5.app");
        registry.enable(source);
        writeScript("echo installing\n");
    }

    void writeScript(const std::string &body) {
        const auto path = root.write("Resources/install.sh", "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }

    View body() { return view->body(); }
    bool press(std::string_view id) { return platform::press(body(), id); }
    std::string installLabel() { return platform::findButton(body(), "install")->text; }

    /// Presses "Install" and waits for the install to end.
    void install() {
        ASSERT_TRUE(press("install"));
        EXPECT_EQ(view->state(), InstallationState::installing);
        EXPECT_TRUE(platform::isOverlayPresented(body()));
        EXPECT_FALSE(platform::findButton(body(), "install")->enabled);
        ASSERT_TRUE(
            mainQueue.runUntil([&] { return view->state() != InstallationState::installing; },
                               std::chrono::seconds(20)));
        EXPECT_FALSE(platform::isOverlayPresented(body()));
    }

    std::vector<std::string> alertButtons() {
        std::vector<std::string> labels;
        const auto root = body();
        if (const auto *alert = platform::presentedAlert(root)) {
            for (const auto &button : alert->buttons) {
                labels.push_back(button.label);
            }
        }
        return labels;
    }

    std::string alertMessage() { return platform::presentedAlert(body())->message; }
    std::string log() { return root / "tmp/Kemro5Installer.log"; }

    test::TempDir root;
    test::ScopedEnvironment environment{{"KEMRO_BUNDLE_ROOT", root.path()},
                                        {"KEMRO_INSTALLER_RESOURCES", root / "Resources"},
                                        {"KEMRO_INPUT_SOURCE_REGISTRY", root / "registry"},
                                        {"TZ", "UTC"}};
    const std::string bundleId{build::bundleIdentifier};
    const platform::InputSource source{std::string(build::inputSourceIdentifier), bundleId, true};
    const platform::InputSourceRegistry registry{root / "registry"};
    platform::MainQueue mainQueue;
    platform::Pasteboard pasteboard;
    int terminated = 0;
    // Last: its thread is joined before anything that its work uses goes away.
    platform::WorkQueue globalQueue;
    std::shared_ptr<ContentView> view = std::make_shared<ContentView>(
        Services{mainQueue, globalQueue, pasteboard, {}, registry, [this] { ++terminated; }});
};

TEST_F(Installer, AFreshWindowOffersToInstall) {
    const auto revision = std::string(build::revision.substr(0, 7));
    EXPECT_EQ(platform::renderText(body()), "VStack\n"
                                            "  Text \"Kemro5 macOS\" size 20\n"
                                            "  Spacer 10\n"
                                            "  Text \"" +
                                                std::string(build::edition) +
                                                "\" size 13\n"
                                                "  Spacer 5\n"
                                                "  Button revision \"" +
                                                revision +
                                                "\" blue on clear\n"
                                                "  Spacer 5\n"
                                                "  Text \"" +
                                                getDate(build::buildTime) +
                                                "\" size 13\n"
                                                "  Spacer 50\n"
                                                "  Button install \"Install\" white on blue\n");
    root.write("Resources/kemro.icns", "icns\0\0\0\x08"s);
    EXPECT_EQ(body().children.front().kind, platform::ViewKind::Image);
}

TEST_F(Installer, SaysOnceThatItLeavesOutAFileThatIsNoIcon) {
    const auto icon = root / "Resources/kemro.icns";
    const auto rejected = "'" + icon + "' is not an icon file; no icon is shown.\n";
    // Each body is a redraw; the line comes again only after an icon file or none was there.
    const std::tuple<std::optional<std::string>, std::string, bool> redraws[] = {
        {"a picture", rejected, false}, // a file that is no icon
        {"a picture", "", false},       // the same file, redrawn
        {"icns\0\0\0\x09"s, "", false}, // another that is no icon either, at the same name
        {"icns\0\0\0\x08"s, "", true},  // an icon file
        {"a picture", rejected, false}, // no icon again
        {std::nullopt, "", false},      // no file at all
        {"icns", rejected, false},      // one cut short
    };
    for (const auto &[file, said, shown] : redraws) {
        if (file) {
            root.write("Resources/kemro.icns", *file);
        } else {
            std::filesystem::remove(icon);
        }
        testing::internal::CaptureStdout();
        const auto kind = body().children.front().kind;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), said) << file.value_or("none");
        EXPECT_EQ(kind == platform::ViewKind::Image, shown) << file.value_or("none");
    }
}

TEST_F(Installer, SucceedsThenSelectsTheInputMethodAndQuits) {
    install();
    EXPECT_EQ(view->state(), InstallationState::success);
    EXPECT_EQ(installLabel(), "Start typing");
    EXPECT_EQ(platform::findButton(body(), "install")->background, platform::Color::Green);
    EXPECT_EQ(platform::presentedAlert(body()), nullptr);

    EXPECT_TRUE(press("install"));
    EXPECT_EQ(terminated, 1);
    const auto selected = registry.list({std::nullopt, source.id}, true).value();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0].selected);
}

TEST_F(Installer, AFailingScriptOffersItsLog) {
    writeScript("echo 'cannot copy' >&2\nexit 3\n");
    install();
    EXPECT_EQ(installLabel(), "Install");
    EXPECT_EQ(platform::findButton(body(), "install")->background, platform::Color::Blue);
    EXPECT_EQ(alertMessage(), "The command exited with status 3.");
    EXPECT_THAT(alertButtons(), testing::ElementsAre("OK", "Copy log"));
    ASSERT_TRUE(platform::pressAlertButton(body(), "Copy log"));
    EXPECT_EQ(pasteboard.string(), "cannot copy\n");
    EXPECT_EQ(platform::presentedAlert(body()), nullptr);

    // A log that is not UTF-8 copies as an empty text; "OK" clears the message.
    writeScript("printf 'bad \\377' >&2\nexit 1\n");
    install();
    EXPECT_EQ(view->logContent(), std::nullopt);
    ASSERT_TRUE(platform::pressAlertButton(body(), "Copy log"));
    EXPECT_EQ(pasteboard.string(), "");
    install();
    ASSERT_TRUE(platform::pressAlertButton(body(), "OK"));
    EXPECT_EQ(view->errorMsg(), std::nullopt);
    EXPECT_FALSE(view->hasError());
}

TEST_F(Installer, AnAuthorisationNotGivenOffersNoLog) {
    // A log of an earlier run, which the script of this one never wrote.
    writeScript("echo 'earlier run' >&2\nexit 1\n");
    install();
    ASSERT_THAT(alertButtons(), testing::ElementsAre("OK", "Copy log"));
    ASSERT_TRUE(platform::pressAlertButton(body(), "OK"));

    const std::tuple<int, std::string, bool> prompts[] = {
        {126, "User canceled.", true},
        {127, "Not authorised to run the command with administrator rights.", false},
    };
    // A dismissed and a refused prompt alike say nothing of a log that no one wrote.
    for (const bool earlierLog : {true, false}) {
        if (!earlierLog) {
            std::filesystem::remove(log());
        }
        for (const auto &[status, message, cancelled] : prompts) {
            const auto helper =
                root.write("helper", "#!/bin/sh\nexit " + std::to_string(status) + "\n");
            chmod(helper.c_str(), 0755);
            view = std::make_shared<ContentView>(
                Services{mainQueue, globalQueue, pasteboard, {{helper}}, registry, [] {}});
            testing::internal::CaptureStdout();
            install();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << status << earlierLog;
            EXPECT_EQ(view->state(), InstallationState::pending) << status;
            EXPECT_EQ(view->sudoError(), cancelled) << status;
            EXPECT_EQ(alertMessage(), message);
            EXPECT_THAT(alertButtons(), testing::ElementsAre("OK")) << status;
            EXPECT_EQ(view->logContent(), std::nullopt) << status;
            EXPECT_EQ(std::filesystem::exists(log()), earlierLog) << status;
            if (earlierLog) {
                EXPECT_EQ(root.read("tmp/Kemro5Installer.log"), "earlier run\n") << status;
            }
        }
    }
}

TEST_F(Installer, ShowsAScriptKilledByASignalAsSuch) {
    const auto helper = root.write("helper", "#!/bin/sh\nexec \"$@\"\n");
    chmod(helper.c_str(), 0755);
    // As the current user, and through a helper that runs the command as pkexec does.
    for (const auto &elevation : {platform::Elevation{}, platform::Elevation{{helper}}}) {
        view = std::make_shared<ContentView>(
            Services{mainQueue, globalQueue, pasteboard, elevation, registry, [] {}});
        for (const int signal : {SIGTERM, SIGKILL, SIGHUP}) {
            writeScript("echo ending >&2\nkill -" + std::to_string(signal) + " $$\n");
            install();
            EXPECT_EQ(alertMessage(),
                      "The command was killed by signal " + std::to_string(signal) + ".");
            EXPECT_THAT(alertButtons(), testing::ElementsAre("OK", "Copy log")) << signal;
            EXPECT_EQ(view->logContent(), "ending\n") << signal;
            ASSERT_TRUE(platform::pressAlertButton(body(), "OK"));
        }
    }
}

TEST_F(Installer, WithoutTheScriptOrResourcesNothingRuns) {
    std::filesystem::remove(root / "Resources/install.sh");
    testing::internal::CaptureStdout();
    install();
    setenv("KEMRO_INSTALLER_RESOURCES", (root / "missing").c_str(), 1);
    install();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "install.sh not found\nResources not found\n");
    EXPECT_EQ(view->state(), InstallationState::pending);
    EXPECT_EQ(platform::presentedAlert(body()), nullptr);
}

TEST_F(Installer, ReportsAScriptThatExitsAsTheHelperWouldAsAFailure) {
    // A helper that runs the command, as pkexec does once authorised.
    const auto helper = root.write("helper", "#!/bin/sh\nexec \"$@\"\n");
    chmod(helper.c_str(), 0755);
    view = std::make_shared<ContentView>(
        Services{mainQueue, globalQueue, pasteboard, {{helper}}, registry, [] {}});
    const std::tuple<std::string, mode_t, std::string> scripts[] = {
        {"echo 'cannot run' >&2\nexit 126\n", 0755, "cannot run\n"},
        {"echo 'no tool' >&2\nexit 127\n", 0755, "no tool\n"},
        {"exit 0\n", 0644, "Permission denied"},
    };
    for (const auto &[script, mode, logged] : scripts) {
        writeScript(script);
        chmod((root / "Resources/install.sh").c_str(), mode);
        install();
        EXPECT_FALSE(view->sudoError()) << script;
        EXPECT_THAT(alertMessage(), testing::StartsWith("The command exited with status 12"));
        EXPECT_THAT(alertButtons(), testing::ElementsAre("OK", "Copy log")) << script;
        ASSERT_TRUE(platform::pressAlertButton(body(), "Copy log"));
        EXPECT_THAT(pasteboard.string().value_or(""), testing::HasSubstr(logged)) << script;
    }
}

TEST_F(Installer, ReplacesAnyLeftoverLogWithAPrivateFile) {
    writeScript("echo fresh >&2\nexit 1\n");
    root.write("target", "not the log's");
    const std::vector<std::pair<std::string, std::function<void()>>> leftovers = {
        {"a link to a file", [&] { std::filesystem::create_symlink(root / "target", log()); }},
        {"a link to nothing", [&] { std::filesystem::create_symlink(root / "absent", log()); }},
        {"a special file", [&] { ASSERT_EQ(mkfifo(log().c_str(), 0666), 0); }},
        {"another user's file",
         [&] {
             root.write("tmp/Kemro5Installer.log", "theirs");
             ASSERT_EQ(chown(log().c_str(), geteuid() + 1, getegid() + 1), 0);
         }},
        {"the user's readable by all",
         [&] {
             root.write("tmp/Kemro5Installer.log", "old run");
             chmod(log().c_str(), 0666);
         }},
        {"a file of two names", [&] { std::filesystem::create_hard_link(root / "target", log()); }},
    };
    for (const auto &[leftover, make] : leftovers) {
        if (leftover == "another user's file" && geteuid() != 0) {
            continue;
        }
        make();
        install();
        EXPECT_THAT(alertButtons(), testing::ElementsAre("OK", "Copy log")) << leftover;
        EXPECT_EQ(view->logContent(), "fresh\n") << leftover;
        struct stat status {};
        ASSERT_EQ(lstat(log().c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << leftover;
        EXPECT_EQ(status.st_mode & 07777, 0600u) << leftover;
        EXPECT_EQ(status.st_uid, geteuid()) << leftover;
        EXPECT_EQ(status.st_nlink, 1u) << leftover;
        EXPECT_EQ(root.read("target"), "not the log's") << leftover;
        EXPECT_FALSE(std::filesystem::exists(root / "absent")) << leftover;
        ASSERT_TRUE(platform::pressAlertButton(body(), "OK"));
        std::filesystem::remove(log());
    }
}

TEST_F(Installer, MovesADirectoryAtTheLogsNameAsideAndGoesOn) {
    const auto marker = root / "ran";
    writeScript("touch '" + marker + "'\n");
    root.write("tmp/Kemro5Installer.log/inside", "someone's");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(log().c_str(), geteuid() + 1, getegid() + 1), 0);
    }
    struct stat planted {};
    ASSERT_EQ(lstat(log().c_str(), &planted), 0);
    install();
    EXPECT_EQ(view->state(), InstallationState::success);
    EXPECT_TRUE(std::filesystem::exists(marker));

    struct stat fresh {};
    ASSERT_EQ(lstat(log().c_str(), &fresh), 0);
    EXPECT_TRUE(S_ISREG(fresh.st_mode));
    EXPECT_EQ(fresh.st_uid, geteuid());
    // The directory itself, as it was, in a directory of its own beside the log, which its
    // owner can enter.
    std::vector<std::filesystem::path> aside;
    for (const auto &entry : std::filesystem::directory_iterator(root / "tmp")) {
        if (entry.path() != log() && entry.path().filename() != ".keep") {
            aside.push_back(entry.path());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(aside[0].filename().string(), testing::StartsWith("Kemro5Installer.log."));
    struct stat holder {};
    ASSERT_EQ(lstat(aside[0].c_str(), &holder), 0);
    EXPECT_EQ(holder.st_mode & 07777, 0755u);
    const auto movedPath = aside[0] / "Kemro5Installer.log";
    struct stat moved {};
    ASSERT_EQ(lstat(movedPath.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_ino, planted.st_ino);
    EXPECT_EQ(moved.st_uid, planted.st_uid);
    EXPECT_EQ(moved.st_mode, planted.st_mode);
    EXPECT_EQ(test::readFile(movedPath / "inside"), "someone's");
}

TEST_F(Installer, TriesTheLogAgainWhileSomeoneTakesItsNameAndLeavesNoEmptyDirectory) {
    const auto marker = root / "ran";
    writeScript("touch '" + marker + "'\n");
    // Another user who makes a directory at the name again after each move aside, as long as
    // "races" counts; or a move that does not happen.
    const auto racing = "#!/bin/sh\n/bin/mv \"$@\" || exit\nn=$(cat " + shellQuote(root / "races") +
                        ")\n[ \"$n\" -gt 0 ] || exit 0\necho $((n - 1)) > " +
                        shellQuote(root / "races") + "\nmkdir " + shellQuote(log()) + "\n";
    const auto failing = "#!/bin/sh\nexit 1\n"s;
    const std::tuple<std::string, std::string, int, bool> races[] = {
        {"racing twice", racing, 2, true},
        {"racing on", racing, 1000, false},
        {"a move that fails", failing, 0, false},
    };
    const test::ScopedEnvironment path{{"PATH", root / "bin" + ":" + std::getenv("PATH")}};
    for (const auto &[race, mv, count, installs] : races) {
        view = std::make_shared<ContentView>(
            Services{mainQueue, globalQueue, pasteboard, {}, registry, [] {}});
        const auto standIn = root.write("bin/mv", mv);
        chmod(standIn.c_str(), 0755);
        root.write("races", std::to_string(count));
        std::filesystem::remove_all(root / "tmp");
        root.write("tmp/Kemro5Installer.log/inside", "someone's");
        install();
        EXPECT_EQ(view->state(), installs ? InstallationState::success : InstallationState::pending)
            << race;
        EXPECT_EQ(std::filesystem::exists(marker), installs) << race;
        if (!installs) {
            EXPECT_EQ(alertMessage(), "The log file '" + log() + "' cannot be made afresh.")
                << race;
            ASSERT_TRUE(platform::pressAlertButton(body(), "OK"));
        }
        // Every directory made to move the name aside holds what moved; none stays empty.
        int asides = 0;
        for (const auto &entry : std::filesystem::directory_iterator(root / "tmp")) {
            if (entry.path() != log()) {
                ++asides;
                EXPECT_TRUE(std::filesystem::is_directory(entry.path() / "Kemro5Installer.log"))
                    << race << " " << entry.path();
            }
        }
        const int moves = mv == failing ? 0 : std::min(count + 1, 5);
        EXPECT_EQ(asides, moves) << race;
        EXPECT_EQ(std::filesystem::is_regular_file(log()), installs) << race;
        std::filesystem::remove(marker);
    }
}

TEST_F(Installer, RunsNothingAndOffersNoLogWhenNoFreshLogCanBeMade) {
    const auto marker = root / "ran";
    writeScript("touch '" + marker + "'\n");
    // No private file can be made beside the name.
    const auto mktemp = root.write("bin/mktemp", "#!/bin/sh\nexit 1\n");
    chmod(mktemp.c_str(), 0755);
    const test::ScopedEnvironment path{{"PATH", root / "bin" + ":" + std::getenv("PATH")}};
    const std::vector<std::pair<std::string, std::function<void()>>> leftovers = {
        {"an earlier run's log", [&] { root.write("tmp/Kemro5Installer.log", "earlier run"); }},
        {"another user's file",
         [&] {
             root.write("tmp/Kemro5Installer.log", "theirs");
             ASSERT_EQ(chown(log().c_str(), geteuid() + 1, getegid() + 1), 0);
         }},
    };
    for (const auto &[leftover, make] : leftovers) {
        if (leftover == "another user's file" && geteuid() != 0) {
            continue;
        }
        make();
        testing::internal::CaptureStdout();
        install();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << leftover;
        EXPECT_EQ(alertMessage(), "The log file '" + log() + "' cannot be made afresh.")
            << leftover;
        EXPECT_THAT(alertButtons(), testing::ElementsAre("OK")) << leftover;
        EXPECT_EQ(view->logContent(), std::nullopt) << leftover;
        EXPECT_FALSE(std::filesystem::exists(marker)) << leftover;
        EXPECT_EQ(view->state(), InstallationState::pending) << leftover;
        ASSERT_TRUE(platform::pressAlertButton(body(), "OK"));
        std::filesystem::remove(log());
    }
}

TEST_F(Installer, HandsTheScriptItsArgumentsUnchanged) {
    const auto resources = root / "Re 'so\"ur\\ces $HOME `x`\n";
    std::filesystem::rename(root / "Resources", resources);
    setenv("KEMRO_INSTALLER_RESOURCES", resources.c_str(), 1);
    const auto record = root / "arguments";
    const auto script = resources + "/install.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record << "'\n";
    install();
    EXPECT_EQ(view->state(), InstallationState::success);
    EXPECT_EQ(test::readFile(record), "2|" + platform::userName() + "|" + resources + "|");
}

TEST(BuildTime, ShowsInTheMediumStyleOrUnknown) {
    test::ScopedEnvironment environment{{"TZ", "UTC"}};
    tzset();
    EXPECT_EQ(getDate("2024-03-05T14:03:09Z"), "Mar 5, 2024, 14:03:09");
    EXPECT_EQ(getDate("yesterday"), "Unknown");
    EXPECT_NE(getDate(build::buildTime), "Unknown");
}

} // namespace
} // namespace kemro::installer
