// Loading plug-ins: exported symbols, each failure reported, later copies and bad library names.

#include "addonloaders.h"

#include <kemro/config/rawconfig.h>
#include <kemro/core/addoninfo.h>
#include <kemro/core/addoninstance.h>
#include <kemro/core/addonmanager.h>
#include <kemro/testing/environment.h>
#include <kemro/testing/initext.h>
#include <kemro/testing/logcapture.h>
#include <kemro/testing/matchers.h>
#include <kemro/testing/tempdir.h>
#include <kemro/utils/library.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kemro {
namespace {

using test::Throws;
using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

/// The lines, less those that say where files are looked for, which every load gives.
std::vector<std::string> lines(const std::string &messages) {
    auto all = stringutils::split(messages, "\n");
    std::erase_if(all, [](const std::string &line) {
        return line.find(" directories, in search order: ") != std::string::npos;
    });
    return all;
}

/// Plug-ins in two addon directories, and descriptions in a third.
class SharedLibraryLoading : public testing::Test {
protected:
    std::string first() const { return dir_ / "first"; }
    std::string second() const { return dir_ / "second"; }

    /// Puts a copy of a module where the addon directory's `name`.so is.
    std::string install(const std::string &directory, const std::string &name,
                        const char *module) const {
        const auto path = directory + "/" + name + ".so";
        std::filesystem::create_directories(directory);
        std::filesystem::copy_file(module, path);
        return path;
    }

    std::string installText(const std::string &directory, const std::string &name) const {
        return dir_.write(std::filesystem::relative(directory, dir_.path()).string() + "/" + name +
                              ".so",
                          "not a shared object\n");
    }

    void describe(const std::string &name, const std::string &library,
                  const std::string &dependency = {}) const {
        auto text = "[Addon]\nType=SharedLibrary\nLibrary=" + library + "\n";
        if (!dependency.empty()) {
            text += "[Addon/Dependencies]\n0=" + dependency + "\n";
        }
        dir_.write("addon/" + name + ".conf", text);
    }

    std::unique_ptr<AddonManager> loadAll() const {
        auto manager = std::make_unique<AddonManager>(dir_ / "addon");
        manager->registerDefaultLoader(nullptr);
        manager->load({}, {});
        return manager;
    }

    test::TempDir dir_;
    test::ScopedEnvironment environment_{{"KEMRO_ADDON_DIRS", first() + ":" + second()}};
};

/// The error that the dynamic linker gives for the library, opened as the loader opens it, or for
/// its factory symbol.
std::string linkerError(const std::string &path, bool resolveFactory) {
    Library library(path);
    if (library.load({LibraryLoadHint::PreventUnload, LibraryLoadHint::ResolveAllSymbols}) &&
        resolveFactory) {
        library.resolve("kemro_addon_factory_instance");
    }
    return library.error();
}

TEST_F(SharedLibraryLoading, LoadsAPluginWhoseFunctionsAreCalledByName) {
    install(second(), "good", GOOD_ADDON);
    describe("good", "good");
    const auto manager = loadAll();
    auto *good = manager->lookupAddon("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->addonInfo(), manager->addonInfo("good"));
    // The adaptor was made in the plug-in; its type is still the caller's.
    EXPECT_EQ(good->callWithSignature<std::string(const std::string &)>("Good::greet", "you"),
              "Hello, you");
    EXPECT_THAT([&] { good->callWithSignature<std::string(std::string)>("Good::greet", "x"); },
                Throws<std::runtime_error>("Good::greet signature mismatch"));
}

// A plug-in whose symbols were made global keeps them so for the life of the process, and would
// lend them to every later plug-in: it loads in a process of its own.
using SharedLibraryLoadingDeathTest = SharedLibraryLoading;

TEST_F(SharedLibraryLoadingDeathTest, ExportedSymbolsReachLaterPlugins) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    install(first(), "good", GOOD_ADDON);
    install(first(), "consumer", CONSUMER_ADDON);
    describe("good", "export:good");
    describe("consumer", "consumer", "good");
    const auto loadBoth = [this] {
        const auto manager = loadAll();
        const auto &names = manager->loadedAddonNames();
        auto *consumer = manager->lookupAddon("consumer");
        std::fprintf(stderr, "[%s] read %d\n",
                     stringutils::join(names.begin(), names.end(), " ").c_str(),
                     consumer ? consumer->callWithSignature<int()>("Consumer::value") : 0);
        std::_Exit(0);
    };
    EXPECT_EXIT(loadBoth(), testing::ExitedWithCode(0), "\\[good consumer\\] read 42\n");
}

TEST_F(SharedLibraryLoading, SymbolsStayPrivateWithoutExport) {
    install(first(), "good", GOOD_ADDON);
    const auto consumer = install(first(), "consumer", CONSUMER_ADDON);
    describe("good", "good");
    describe("consumer", "consumer", "good");
    const test::LogCapture log("default=4");
    const auto manager = loadAll();
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("good"));
    const auto error = linkerError(consumer, false);
    EXPECT_THAT(error, testing::HasSubstr("kemroGoodExportedValue"));
    EXPECT_THAT(lines(log.messages()), ElementsAre("Loaded addon good",
                                                   "Failed to load library for addon consumer on " +
                                                       consumer + ". Error: " + error,
                                                   "Could not load addon consumer"));
}

TEST_F(SharedLibraryLoading, ReportsEachFailureAndLoadsTheOtherAddons) {
    install(first(), "good", GOOD_ADDON);
    const auto corrupt = installText(first(), "corrupt");
    const auto noFactory = install(first(), "nofactory", NOFACTORY_ADDON);
    install(second(), "nullfactory", NULLFACTORY_ADDON);
    install(second(), "throwing", THROWING_ADDON);
    for (const char *name :
         {"good", "missing", "corrupt", "nofactory", "nullfactory", "throwing"}) {
        describe(name, name);
    }
    const test::LogCapture log("default=4");
    const auto manager = loadAll();
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("good"));
    EXPECT_THAT(
        lines(log.messages()),
        UnorderedElementsAreArray({
            std::string("Loaded addon good"),
            std::string("Could not locate library missing.so for addon missing."),
            "Looked for missing.so in the addon directories: " + first() + ", " + second() + ".",
            std::string("Could not load addon missing"),
            "Failed to load library for addon corrupt on " + corrupt +
                ". Error: " + linkerError(corrupt, false),
            std::string("Could not load addon corrupt"),
            "Failed to initialize addon factory for addon nofactory. Error: " +
                linkerError(noFactory, true),
            std::string("Could not load addon nofactory"),
            std::string("Failed to initialize addon factory for addon nullfactory. "
                        "Error: Failed to get a factory"),
            std::string("Could not load addon nullfactory"),
            std::string("Failed to create addon: throwing refused"),
            std::string("Could not load addon throwing"),
        }));
    // Where plug-ins are looked for is said at the start, for a directory that is off by a level.
    EXPECT_THAT(
        stringutils::split(log.messages(), "\n"),
        testing::Contains("Addon directories, in search order: " + first() + ", " + second()));
}

// Bound lazily, the plug-in would load and the call below would end the process.
TEST_F(SharedLibraryLoading, APluginMissingAFunctionFailsToLoadInsteadOfEndingTheProcess) {
    const auto unresolved = install(first(), "unresolved", UNRESOLVED_ADDON);
    install(first(), "good", GOOD_ADDON);
    describe("unresolved", "unresolved");
    describe("good", "good");
    const test::LogCapture log("default=4");
    const auto manager = loadAll();
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("good"));
    EXPECT_EQ(manager->lookupAddon("unresolved"), nullptr);
    const auto error = linkerError(unresolved, false);
    EXPECT_THAT(error, testing::HasSubstr("kemroFunctionOfANewerCore"));
    EXPECT_THAT(lines(log.messages()),
                UnorderedElementsAreArray({std::string("Loaded addon good"),
                                           "Failed to load library for addon unresolved on " +
                                               unresolved + ". Error: " + error,
                                           std::string("Could not load addon unresolved")}));
}

TEST_F(SharedLibraryLoading, TriesLaterCopiesOnlyUntilOneOpens) {
    const auto corrupt = installText(first(), "good");
    install(second(), "good", GOOD_ADDON);
    // The first copy opens but is no plug-in: the good copy behind it is not tried.
    install(first(), "hidden", NOFACTORY_ADDON);
    install(second(), "hidden", GOOD_ADDON);
    describe("good", "good");
    describe("hidden", "hidden");
    const test::LogCapture log("default=2");
    const auto manager = loadAll();
    EXPECT_THAT(manager->loadedAddonNames(), ElementsAre("good"));
    const auto messages = lines(log.messages());
    EXPECT_EQ(
        std::ranges::count_if(
            messages, [](const auto &line) { return line.starts_with("Failed to load library"); }),
        1);
    EXPECT_EQ(std::ranges::count_if(messages,
                                    [](const auto &line) {
                                        return line.starts_with(
                                            "Failed to initialize addon factory for addon hidden");
                                    }),
              1);
}

TEST_F(SharedLibraryLoading, RefusesLibraryNamesWithADirectory) {
    install(first(), "good", GOOD_ADDON);
    // Each names the good plug-in, from outside the addon directories or through them.
    const std::string names[] = {"../first/good", first() + "/good", "export:../first/good"};
    SharedLibraryLoader loader;
    for (const auto &name : names) {
        SCOPED_TRACE(name);
        AddonInfo info("outside");
        info.load(test::fromIni("[Addon]\nType=SharedLibrary\nLibrary=" + name + "\n"));
        const test::LogCapture log("default=2");
        EXPECT_EQ(loader.load(info, nullptr), nullptr);
        EXPECT_THAT(lines(log.messages()),
                    ElementsAre("Refused library " + name +
                                " for addon outside: a library is named by its file in the "
                                "addon directories, without \"/\"."));
    }
}

TEST_F(SharedLibraryLoading, SearchesAgainAfterAFactoryFailed) {
    AddonInfo info("late");
    info.load(test::fromIni("[Addon]\nType=SharedLibrary\nLibrary=late\n"));
    const auto noFactory = install(first(), "late", NOFACTORY_ADDON);
    SharedLibraryLoader loader;
    EXPECT_EQ(loader.type(), "SharedLibrary");
    {
        const test::LogCapture log("default=2");
        EXPECT_EQ(loader.load(info, nullptr), nullptr);
        EXPECT_THAT(lines(log.messages()),
                    ElementsAre("Failed to initialize addon factory for addon late. Error: " +
                                linkerError(noFactory, true)));
    }
    std::filesystem::remove(noFactory);
    install(second(), "late", GOOD_ADDON);
    const std::unique_ptr<AddonInstance> late(loader.load(info, nullptr));
    EXPECT_NE(late, nullptr);
    // Cached now: the library is not looked for again.
    std::filesystem::remove(second() + "/late.so");
    const std::unique_ptr<AddonInstance> again(loader.load(info, nullptr));
    EXPECT_NE(again, nullptr);
}

} // namespace
} // namespace kemro
