// The instance's command line: every option, fresh parses, help, version and log rules.

#include "instance/instanceargument.h"

#include <kemro/testing/tempdir.h>
#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>

namespace kemro {
namespace {

using Options = std::unordered_map<std::string, std::vector<std::string>>;

/// The outcome of one parse: the settings and what was printed.
struct Parsed {
    InstanceArgument settings;
    std::string out;
    std::string err;
};

/// `commandLine` is split at spaces, as a shell would without quotes.
Parsed parse(const std::string &commandLine) {
    auto words = stringutils::split(commandLine, " ");
    std::vector<char *> argv;
    for (auto &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    Parsed parsed;
    std::ostringstream out;
    std::ostringstream err;
    parsed.settings.parseOption(static_cast<int>(words.size()), argv.data(), out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

std::string usage() { return test::readFile(GOLDEN_DIR "/usage.txt"); }

enum class Printed { Nothing, Usage, Version };

struct Case {
    const char *name;
    const char *commandLine;
    std::function<void(InstanceArgument &)> change;
    Printed printed = Printed::Nothing;
    const char *complaint = "";
};

void quit(InstanceArgument &a) { a.quietQuit = true; }

TEST(InstanceArgument, ParsesEachCommandLineIntoItsSettings) {
    const Case cases[] = {
        {"nothing", "prog", [](auto &) {}},
        {"every short option", "prog -r -u ui -d -s 5 -o a=x:y,b=z",
         [](auto &a) {
             a.tryReplace = a.runAsDaemon = true;
             a.uiName = "ui";
             a.startDelay = 5;
             a.addonOptions = Options{{"a", {"x", "y"}}, {"b", {"z"}}};
         }},
        {"every long option",
         "prog --replace --ui ui --keep --enable a,,b --disable c --option a=x",
         [](auto &a) {
             a.tryReplace = true;
             a.exitWhenMainDisplayDisconnected = false;
             a.uiName = "ui";
             a.enableList = {"a", "b"};
             a.disableList = {"c"};
             a.addonOptions = Options{{"a", {"x"}}};
         }},
        {"long arguments after =", "prog --ui=ui --enable=a",
         [](auto &a) {
             a.uiName = "ui";
             a.enableList = {"a"};
         }},
        {"grouped short options", "prog -rdu ui -s10",
         [](auto &a) {
             a.tryReplace = a.runAsDaemon = true;
             a.uiName = "ui";
             a.startDelay = 10;
         }},
        {"abbreviated long option", "prog --rep --ke",
         [](auto &a) {
             a.tryReplace = true;
             a.exitWhenMainDisplayDisconnected = false;
         }},
        {"an argument that looks like an option", "prog -u -r --ui --keep",
         [](auto &a) { a.uiName = "--keep"; }},
        {"daemon and then not", "prog -d -D", [](auto &) {}},
        {"repeated lists", "prog --enable a --enable b --disable c --disable d",
         [](auto &a) {
             a.enableList = {"b"};
             a.disableList = {"d"};
         }},
        {"repeated addon options", "prog -o a=x:y -o b=z",
         [](auto &a) {
             a.addonOptions = Options{{"b", {"z"}}};
         }},
        {"addon named twice", "prog -o a=x,a=y",
         [](auto &a) {
             a.addonOptions = Options{{"a", {"y"}}};
         }},
        {"malformed addon options", "prog -o a=,=x,a=b=c,,c=1::2",
         [](auto &a) {
             a.addonOptions = Options{{"c", {"1", "2"}}};
         }},
        {"start delay that is no number", "prog -s soon", [](auto &a) { a.startDelay = 0; }},
        {"start delay with text after it", "prog -s 12s", [](auto &a) { a.startDelay = 12; }},
        {"start delay above int", "prog -s 99999999999999999999",
         [](auto &a) { a.startDelay = INT_MAX; }},
        {"start delay below int", "prog -s -99999999999", [](auto &a) { a.startDelay = INT_MIN; }},
        {"options after a plain argument", "prog -r file -d --keep",
         [](auto &a) { a.tryReplace = true; }},
        {"options after --", "prog -- -r", [](auto &) {}},
        {"options after a lone -", "prog - -r", [](auto &) {}},

        {"help", "prog -h", quit, Printed::Usage},
        {"help stops the parse", "prog --help -r -o a=x", quit, Printed::Usage},
        {"version", "prog -v", quit, Printed::Version},
        {"version stops the parse", "prog -r --version -d",
         [](auto &a) { a.tryReplace = a.quietQuit = true; }, Printed::Version},
        {"addon options before help count", "prog -o a=x -h",
         [](auto &a) {
             a.quietQuit = true;
             a.addonOptions = Options{{"a", {"x"}}};
         },
         Printed::Usage},
        {"keep has no short form", "prog -k", quit, Printed::Usage,
         "prog: invalid option -- 'k'\n"},
        {"unknown short option in a group", "prog -rx -d",
         [](auto &a) { a.tryReplace = a.quietQuit = true; }, Printed::Usage,
         "prog: invalid option -- 'x'\n"},
        {"colon is no option", "prog -:", quit, Printed::Usage, "prog: invalid option -- ':'\n"},
        {"unknown long option", "prog --frobnicate=1", quit, Printed::Usage,
         "prog: unrecognized option '--frobnicate=1'\n"},
        {"ambiguous abbreviation", "prog --ver", quit, Printed::Usage,
         "prog: option '--ver' is ambiguous; possibilities: '--verbose' '--version'\n"},
        {"missing short argument", "prog -s", quit, Printed::Usage,
         "prog: option requires an argument -- 's'\n"},
        {"missing long argument", "prog --enable", quit, Printed::Usage,
         "prog: option '--enable' requires an argument\n"},
        {"argument to a flag", "prog --keep=yes", quit, Printed::Usage,
         "prog: option '--keep' doesn't allow an argument\n"},
    };
    const std::string printed[] = {"", usage(), "5.1.11\n"};
    for (const auto &c : cases) {
        InstanceArgument expected;
        expected.argv0 = "prog";
        c.change(expected);
        const auto parsed = parse(c.commandLine);
        EXPECT_EQ(parsed.settings, expected) << c.name;
        EXPECT_EQ(parsed.out, printed[static_cast<int>(c.printed)]) << c.name;
        EXPECT_EQ(parsed.err, c.complaint) << c.name;
    }
}

TEST(InstanceArgument, ParsesAfreshOnEveryCall) {
    const auto first = parse("prog -r --enable a -o a=x");
    parse("other --keep -s 3 --disable b");
    EXPECT_EQ(parse("prog -r --enable a -o a=x").settings, first.settings);

    auto reused = first.settings;
    char program[] = "again";
    char *argv[] = {program, nullptr};
    std::ostringstream out;
    reused.parseOption(1, argv, out, out);
    InstanceArgument expected;
    expected.argv0 = "again";
    EXPECT_EQ(reused, expected);
}

TEST(InstanceArgument, NamesTheFrameworkWithoutAProgramName) {
    InstanceArgument settings;
    settings.parseOption(0, nullptr);
    EXPECT_EQ(settings, InstanceArgument());
    std::ostringstream out;
    settings.printUsage(out);
    auto expected = usage();
    expected.replace(0, expected.find('\n'), "Usage: kemro5 [Option]");
    EXPECT_EQ(out.str(), expected);
}

TEST(InstanceArgument, AppliesALogRuleGivenBeforeHelp) {
    parse("prog --help --verbose *=5");
    EXPECT_FALSE(Log::defaultCategory().checkLogLevel(LogLevel::Debug));
    parse("prog --verbose *=5 --help");
    EXPECT_TRUE(Log::defaultCategory().checkLogLevel(LogLevel::Debug));
}

} // namespace
} // namespace kemro
