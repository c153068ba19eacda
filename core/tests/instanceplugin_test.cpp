// The instance with the test engine loaded as a plug-in, as an installed engine is: a key goes
// through every phase to the engine, and the engine's commit reaches the client.

#include <kemro/core/addonmanager.h>
#include <kemro/core/focusgroup.h>
#include <kemro/core/instance.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/tempdir.h>
#include <kemro/testing/testfrontend.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kemro {
namespace {

using testing::ElementsAre;

TEST(InstanceWithPlugin, AKeyPassesThePhasesAndThePluginsCommitReachesTheClient) {
    test::TempDir data;
    test::TempDir config;
    data.write("addon/testim.conf", "[Addon]\nType=SharedLibrary\nLibrary=testim\n"
                                    "Category=InputMethod\n");
    data.write("default/C", "[DefaultInputMethod]\n0=test-im\n");
    std::filesystem::create_directories(data / "lib");
    std::filesystem::copy_file(TESTIM_PLUGIN, data / "lib/testim.so");
    test::ScopedEnvironment environment{{"KEMRO_ADDON_DIRS", data / "lib"},
                                        {"KEMRO_CONFIG_HOME", config.path()},
                                        {"KEMRO_DATA_HOME", config / "data"},
                                        {"KEMRO_DATA_DIRS", data.path()},
                                        {"SKIP_KEMRO_PATH", "1"},
                                        {"LC_ALL", std::nullopt},
                                        {"LC_MESSAGES", std::nullopt},
                                        {"LANG", "C"}};

    std::string program = "kemro5-test";
    char *argv[] = {program.data(), nullptr};
    Instance instance(1, argv);
    instance.addonManager().registerDefaultLoader(nullptr);
    instance.initialize();
    ASSERT_NE(instance.addonManager().lookupAddon("testim"), nullptr);

    FocusGroup group("test:", instance.inputContextManager());
    auto trace = std::make_shared<test::HookTrace>();
    auto *ic = new test::TestFrontend(instance.inputContextManager(), "editor", trace);
    ic->setFocusGroup(&group);
    ic->setCapabilityFlags(CapabilityFlag::Preedit);
    ic->focusIn();
    instance.setCurrentInputMethod(ic, "test-im", true);
    ASSERT_EQ(instance.inputMethod(ic), "test-im");

    std::vector<std::string> phases;
    std::vector<EventWatcher> watchers;
    for (const auto &[phase, name] : {std::pair{EventWatcherPhase::PostInputMethod, "post"},
                                      {EventWatcherPhase::InputMethod, "im"},
                                      {EventWatcherPhase::PreInputMethod, "pre"}}) {
        watchers.push_back(instance.watchEvent(
            EventType::Key, phase, [&phases, name = name](Event &) { phases.push_back(name); }));
    }
    auto result = instance.connect<Instance::KeyEventResult>(
        [&phases](const KeyEvent &) { phases.push_back("result"); });

    // A key that the engine passes on goes through every phase and the engine's filter last.
    KeyEvent unhandled(ic, Key("F1"));
    EXPECT_FALSE(ic->keyEvent(unhandled));
    EXPECT_THAT(phases, ElementsAre("pre", "im", "post", "result"));
    // The engine takes a letter in its own phase, before the addons of that phase.
    phases.clear();
    for (const char *name : {"a", "b", "space"}) {
        KeyEvent key(ic, Key(name));
        EXPECT_TRUE(ic->keyEvent(key)) << name;
    }
    EXPECT_THAT(phases, ElementsAre("pre", "pre", "pre"));
    EXPECT_THAT(*trace, testing::Contains("commit ab"));
}

} // namespace
} // namespace kemro
