// The troubleshooting table of the addon reference, row by row: each row's mistake is made with the
// example engine installed as a plug-in, and kemro5-host must print what the row quotes, at the
// row's level, by default or only with the row's --verbose rule. A row without a case here, or a
// case without its row, fails too, so that the table cannot drift from the program.

#include <kemro/testing/program.h>
#include <kemro/testing/tempdir.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kemro {
namespace {

/// One row of the table.
struct Row {
    // The first cell as written, backticks included. It is the key that cases() is searched by, so
    // the two texts must agree to the letter.
    std::string mistake;
    /// The texts quoted in the log column; none for a mistake that the log passes over.
    std::vector<std::string> messages;
    // The cell as plain text: "Error", "Warn", "Info" or "Debug" for a log line. linePattern does
    // not look at it for a message that opens with "kemro5-host: ".
    std::string level;
    /// The --verbose rule that shows them, or empty when the host shows them by default.
    std::string rule;
};

// Splits a table line at " | " after dropping the outer "| " and " |", which the line must have.
// "| a | b | Info | d |" gives "a", "b", "Info" and "d". An empty cell needs two blanks between
// its bars: with one, neighbouring separators share the blank and the row comes out a cell short.
std::vector<std::string> cells(std::string_view line) {
    std::vector<std::string> result;
    line.remove_prefix(2);
    line.remove_suffix(2);
    for (std::size_t end; (end = line.find(" | ")) != std::string_view::npos;) {
        result.emplace_back(line.substr(0, end));
        line.remove_prefix(end + 3);
    }
    result.emplace_back(line);
    return result;
}

/// The spans between backticks.
std::vector<std::string> quoted(const std::string &cell) {
    std::vector<std::string> result;
    // start sits on an opening backtick and end on the closing one, and the search goes on behind
    // the pair. "`a` or `b`" gives "a" and "b"; a cell without backticks gives an empty list,
    // which is how a row says that it has no message or no rule.
    for (std::size_t start = cell.find('`'); start != std::string::npos;) {
        const auto end = cell.find('`', start + 1);
        result.push_back(cell.substr(start + 1, end - start - 1));
        start = cell.find('`', end + 1);
    }
    return result;
}

/// The table that follows the header "| Mistake |" in the section on addons that do not load.
std::vector<Row> troubleshootingTable() {
    // A reference that cannot be opened reads as no lines at all and gives an empty table, which
    // the first test refuses before its loop.
    std::ifstream reference(KEMRO_REFERENCE);
    std::vector<Row> rows;
    bool inSection = false;
    bool inTable = false;
    for (std::string line; std::getline(reference, line);) {
        if (line.starts_with("## ")) {
            // Each "## " heading decides anew, so a table with the same header in another section
            // is not picked up.
            inSection = line.find("Why did my addon not load?") != std::string::npos;
        } else if (inSection && line.starts_with("| Mistake |")) {
            inTable = true;
        } else if (inTable && !line.starts_with("|")) {
            // The first line that does not open with a bar ends the table, and nothing after it is
            // read.
            break;
        } else if (inTable && !line.starts_with("| ---")) {
            const auto row = cells(line);
            if (row.size() == 4) {
                // Only the first span of the rule cell counts, since the host is run with a single
                // --verbose rule.
                const auto rule = quoted(row[3]);
                rows.push_back({row[0], quoted(row[1]), row[2], rule.empty() ? "" : rule[0]});
            } else {
                ADD_FAILURE() << "a row of the table without four cells: " << line;
            }
        }
    }
    return rows;
}

// Puts a backslash before each character that has a meaning in a regular expression, so that paths
// and versions match literally: "1.0" becomes "1\.0" and no longer matches "1x0".
std::string escapeForRegex(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
            result += '\\';
        }
        result += c;
    }
    return result;
}

/// A quoted text as a pattern for the whole message: each "<placeholder>" takes its value from
/// the run, "…" stands for any text.
std::string messagePattern(const std::string &message,
                           const std::map<std::string, std::string> &values) {
    // Kept as a string because the character takes several bytes in UTF-8; the loop below walks
    // bytes, so it compares and skips the whole sequence.
    static const std::string ellipsis = "…";
    std::string pattern;
    for (std::size_t i = 0; i < message.size();) {
        if (message[i] == '<') {
            const auto end = message.find('>', i);
            const auto name = message.substr(i + 1, end - i - 1);
            const auto value = values.find(name);
            if (value == values.end()) {
                ADD_FAILURE() << "the case gives no value for <" << name << ">";
                // After the failure is recorded, this pattern fits nothing but an empty text, so
                // the caller can carry on without a half-made pattern.
                return "^$";
            }
            // The value is escaped too: a path holds dots, and a value such as "what()" stands for
            // could hold any character.
            pattern += escapeForRegex(value->second);
            i = end + 1;
        } else if (message.compare(i, ellipsis.size(), ellipsis) == 0) {
            pattern += ".*";
            i += ellipsis.size();
        } else {
            pattern += escapeForRegex(message.substr(i, 1));
            ++i;
        }
    }
    return pattern;
}

/// A log line opens with its level's letter and ends its header with "] "; the host's own
/// answers to its script stand alone.
std::regex linePattern(const std::string &message, const std::string &level,
                       const std::map<std::string, std::string> &values) {
    // Builds the pattern for a whole line. Level "Warn" and the message "no <name>" with name
    // "exampletable" give "^W.*\] no exampletable$", so a line with the right text at another
    // level does not match.
    static const std::map<std::string, std::string> letters{
        {"Error", "E"}, {"Warn", "W"}, {"Info", "I"}, {"Debug", "D"}};
    std::string header;
    if (!message.starts_with("kemro5-host: ")) {
        const auto letter = letters.find(level);
        if (letter == letters.end()) {
            ADD_FAILURE() << "a log line without a level: " << message;
            return std::regex("^$");
        }
        header = letter->second + ".*\\] ";
    }
    return std::regex("^" + header + messagePattern(message, values) + "$");
}

// Splits at newlines, so each pattern is tried on one line at a time; a last line without a
// newline is kept as well.
std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// One start of the host over a fresh copy of the example engine, installed as a user would:
/// the plug-in in an addon directory, its descriptions in a data directory, the example profile.
class Trial {
public:
    // Sets up a complete installation that works, which a case then spoils in one respect. The
    // directories match those that run() passes to the host: "home/.local/share/kemro5" lies under
    // the HOME given there, so a file in it plays the user's own copy.
    Trial() {
        copy(KEMRO_EXAMPLE_ENGINE, "lib/exampletable.so");
        copy(KEMRO_EXAMPLES "/engine/example-table.conf", "data/inputmethod/example-table.conf");
        copy(KEMRO_EXAMPLES "/config/profile", "config/profile");
        addon(exampleTable);
        values["lib"] = path("lib");
        values["data"] = path("data");
        values["home"] = path("home/.local/share/kemro5");
    }

    /// The description of the example engine, replaced.
    void addon(const std::string &text) const { write("data/addon/exampletable.conf", text); }
    std::string write(const std::string &name, const std::string &text) const {
        return dir_.write(name, text);
    }
    void remove(const std::string &name) const { std::filesystem::remove(dir_ / name); }
    void move(const std::string &from, const std::string &to) const {
        // A rename does not make directories, so the target's parent has to exist first.
        std::filesystem::create_directories(std::filesystem::path(dir_ / to).parent_path());
        std::filesystem::rename(dir_ / from, dir_ / to);
    }
    /// A built plug-in, as <name>.so in the addon directory; its path.
    std::string plugin(const std::string &name, const char *built) const {
        copy(built, "lib/" + name + ".so");
        return dir_ / ("lib/" + name + ".so");
    }
    std::string path(const std::string &name) const { return dir_ / name; }

    /// What the host printed on standard error.
    std::string run(const std::vector<std::string> &arguments) const {
        // The script is written at each run and not in the constructor, because cases add commands
        // to it after the Trial is built.
        const auto scriptFile = write("script.txt", script);
        const auto errors = dir_ / "errors.txt";
        // Truncating matters for a Trial that runs twice: the run with --verbose must not be
        // judged by lines left from the run without it.
        const int output = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Through env: a shell takes the last of two entries of a name, which is this process's.
        test::Program host{
            {"sh", "-c", "script=$1; shift; exec \"$@\" < \"$script\" 2>&1 >/dev/null", "sh",
             scriptFile, "env", "HOME=" + path("home"), "KEMRO_CONFIG_HOME=" + path("config"),
             "KEMRO_DATA_DIRS=" + path("data"), "KEMRO_ADDON_DIRS=" + path("lib"),
             "SKIP_KEMRO_PATH=1", "KEMRO_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
             "LANG=C", "LC_ALL=", "LC_MESSAGES=", KEMRO_HOST},
            {},
            output};
        // The list of words ends with the host's path, so whatever is added here becomes the
        // host's own arguments. The shell takes the second "sh" as $0 and the script file as $1;
        // after the shift, "$@" starts at env. Redirections apply from left to right: standard
        // error takes over the output file, then standard output goes to /dev/null. The other way
        // round, both would be lost.
        host.words.insert(host.words.end(), arguments.begin(), arguments.end());
        const int status = test::runProgram(host);
        close(output);
        // An expectation and not an assertion, so what the host printed is still returned and
        // shows up in the caller's messages.
        EXPECT_EQ(status, 0) << "the host failed";
        return test::readFile(errors);
    }

    // The text ends with a newline inside the [Addon] section, so a line added by exampleWith,
    // such as "Enabled=False", is a key of that section until the added text opens another header.
    static constexpr const char *exampleTable = "[Addon]\nName=Example table\nType=SharedLibrary\n"
                                                "Library=exampletable\nCategory=InputMethod\n";

    /// The values of the placeholders in the row's quotes.
    std::map<std::string, std::string> values{
        {"name", "exampletable"}, {"im", "example-table"}, {"group", "Example"}};
    // Commands stand one to a line, each with its newline, so that a case can append the next with
    // +=.
    std::string script = "wait 50\n";
    /// For a mistake that the log passes over: what no line may mention.
    std::string unmentioned;

private:
    void copy(const std::string &from, const std::string &to) const {
        std::filesystem::create_directories(std::filesystem::path(dir_ / to).parent_path());
        std::filesystem::copy_file(from, dir_ / to,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    test::TempDir dir_;
};

/// The example engine's description with more lines after it.
std::string exampleWith(const std::string &lines) { return Trial::exampleTable + lines; }

// Closes a ring of two: exampletable lists partner, and partner lists exampletable. Only a
// description is written for partner; the lib directory gets no plug-in for it.
void dependOnEachOther(Trial &trial) {
    trial.addon(exampleWith("[Addon/Dependencies]\n0=partner\n"));
    trial.write("data/addon/partner.conf",
                "[Addon]\nType=SharedLibrary\nLibrary=partner\n"
                "Category=Module\n[Addon/Dependencies]\n0=exampletable\n");
}

// Appends, so the wait comes first: the script reads "wait 50", then "switch example-table". A
// case that replaces the script instead would lose the wait.
void switchToTheExample(Trial &trial) { trial.script += "switch example-table\n"; }

// Two rows share this mistake and differ in what they quote and which rule they name. The trial
// holds no description of nosuch, so that is the name expected for <dependency>.
void dependOnWhatIsMissing(Trial &trial) {
    trial.addon(exampleWith("[Addon/Dependencies]\n0=core:5.1.0\n1=nosuch\n"));
    trial.values["dependency"] = "nosuch";
    trial.values["version"] = "0.1.0";
}

/// The example engine's description and its input method's, as a mistake leaves them.
void withCategory(Trial &trial, const std::string &category, const std::string &more = {}) {
    trial.addon("[Addon]\nType=SharedLibrary\nLibrary=exampletable\nCategory=" + category + "\n" +
                more);
    trial.values["category"] = category;
    // The path is that of the input method file, although the mistake is made in the addon's
    // description.
    trial.values["path"] = trial.path("data/inputmethod/example-table.conf");
}

// The description asks for a library called "missing" while exampletable.so stays in lib, so the
// lookup fails by name and not for want of an addon directory.
void withoutLibrary(Trial &trial) {
    trial.addon("[Addon]\nType=SharedLibrary\nLibrary=missing\nCategory=InputMethod\n");
    trial.values["Library"] = "missing";
}

/// Each row's mistake, by the row's first cell.
const std::map<std::string, std::function<void(Trial &)>> &cases() {
    // Keys are compared with the table's first cells character by character, so rewording a row
    // means rewording its key. A key given twice would not be noticed here: the map keeps one
    // entry and drops the other.
    static const std::map<std::string, std::function<void(Trial &)>> all{
        {"no `Type`, or a key that only looks like it (`type=`, `Type =`)",
         [](Trial &t) {
             t.addon("[Addon]\ntype=SharedLibrary\nLibrary=exampletable\n");
             t.values["path"] = t.path("data/addon/exampletable.conf");
         }},
        {"no `Library`, likewise",
         [](Trial &t) {
             // The blank before "=" is the mistake. Type is written properly, so Library is the
             // key that this case is about.
             t.addon("[Addon]\nType=SharedLibrary\nLibrary =exampletable\n");
             t.values["path"] = t.path("data/addon/exampletable.conf");
         }},
        {"no `[Addon]` header as the reader takes it: another case (`[addon]`), a broken one "
         "(`[Addon`)",
         [](Trial &t) {
             t.addon("[Addon\nType=SharedLibrary\nLibrary=exampletable\n");
             t.values["path"] = t.path("data/addon/exampletable.conf");
         }},
        {"`[addon]` above an `[Addon/Dependencies]` subsection, which makes an `[Addon]` section "
         "that holds no key",
         [](Trial &t) {
             // The lower-case header comes first and the subsection is spelled properly, so
             // [Addon] comes into being through its child alone, with no Type or Library in it.
             t.addon("[addon]\nType=SharedLibrary\nLibrary=exampletable\n"
                     "[Addon/Dependencies]\n0=core:5.1.0\n");
             t.values["path"] = t.path("data/addon/exampletable.conf");
         }},
        {"a `Version` that is not MAJOR.MINOR.PATCH (`1.0`, `v1.0.0`)",
         [](Trial &t) {
             t.addon(exampleWith("Version=1.0\n"));
             t.values["version"] = "1.0";
             t.values["path"] = t.path("data/addon/exampletable.conf");
         }},
        {"an engine whose `Category` is not InputMethod (`Frontend`, `Module`, …)",
         [](Trial &t) { withCategory(t, "Module"); }},
        {"`Category=UI` for an addon that is not a user interface",
         [](Trial &t) { withCategory(t, "UI", "UIPriority=1\n"); }},
        {"the file not named `*.conf`",
         [](Trial &t) {
             // Without this the proper description would still be there and the engine would be
             // found through it.
             t.remove("data/addon/exampletable.conf");
             t.write("data/addon/exampletable.ini", Trial::exampleTable);
             // The name with its extension, because the log may speak of exampletable for other
             // reasons; only a mention of this file breaks the row.
             t.unmentioned = "exampletable.ini";
         }},
        {"a dependency item that is neither NAME nor NAME:MAJOR.MINOR.PATCH",
         [](Trial &t) {
             // Two version numbers where three are needed. The <item> placeholder takes the whole
             // text, name and colon included.
             t.addon(exampleWith("[Addon/Dependencies]\n0=core:5.1\n"));
             t.values["item"] = "core:5.1";
         }},
        {"a boolean written other than \"True\"/\"False\"",
         [](Trial &t) {
             t.addon(exampleWith("Enabled=false\n"));
             t.values["path"] = t.path("data/addon/exampletable.conf");
             t.values["text"] = "false";
         }},
        {"a value that its option does not take: out of range, not a number, a blank after \"=\", "
         "a \"#\" comment after the value (here an engine's `PageSize=12`)",
         [](Trial &t) {
             // The file lies under the directory given as KEMRO_CONFIG_HOME. The "default" below
             // goes into the pattern as text, so it has to follow the engine's own default for
             // PageSize.
             t.values["path"] = t.write("config/conf/exampletable.conf", "PageSize=12\n");
             t.values["option"] = "PageSize";
             t.values["text"] = "12";
             t.values["default"] = "5";
         }},
        {"the same in the framework's own file \"config\" (here `[Behavior]` with "
         "`DefaultPageSize=0`, the page size of the engines that take the default)",
         [](Trial &t) {
             t.values["path"] = t.write("config/config", "[Behavior]\nDefaultPageSize=0\n");
             t.values["text"] = "0";
             t.values["default"] = "5";
         }},
        {"`KEMRO_DATA_DIRS` or `KEMRO_ADDON_DIRS` one level too high (`share` for `share/kemro5`, "
         "`lib` for `lib/kemro5`): nothing is found, and nothing fails",
         [](Trial &t) {
             // The variables stay as they are and the files move one level down, which comes to
             // the same as a variable set one level too high. The values "data" and "lib" still
             // name the directories that the host is given.
             t.move("data/addon", "data/kemro5/addon");
             t.move("data/inputmethod", "data/kemro5/inputmethod");
             t.move("lib/exampletable.so", "lib/kemro5/exampletable.so");
         }},
        {"a stale description of the same name in an earlier data directory (the user's, say)",
         [](Trial &t) {
             // The good description stays in the data directory, so there are two files of one
             // name: "stale" is the user's and "path" the shipped one.
             t.values["stale"] = t.write("home/.local/share/kemro5/addon/exampletable.conf",
                                         "[Addon]\nType=SharedLibrary\nLibrary=oldtable\n");
             t.values["path"] = t.path("data/addon/exampletable.conf");
         }},
        {"the same for an input method file",
         [](Trial &t) {
             t.values["stale"] = t.write("home/.local/share/kemro5/inputmethod/example-table.conf",
                                         "[InputMethod]\nName=Old table\nAddon=oldtable\n");
             t.values["path"] = t.path("data/inputmethod/example-table.conf");
         }},
        {"`Enabled=False` (or `--disable=<name>`)",
         [](Trial &t) {
             t.addon(exampleWith("Enabled=False\n"));
             // The switch makes the script ask for an engine that the description has just turned
             // off.
             switchToTheExample(t);
         }},
        {"a plug-in that no addon directory holds", withoutLibrary},
        {"a plug-in that does not open, or needs a symbol that is missing",
         [](Trial &t) {
             // The value is the path of the copied plug-in, not of the description, since plugin()
             // returns where it put the file.
             t.values["path"] = t.plugin("unresolved", KEMRO_UNRESOLVED_ADDON);
             t.addon("[Addon]\nType=SharedLibrary\nLibrary=unresolved\n");
         }},
        {"no `kemro_addon_factory_instance`, or it returns null",
         [](Trial &t) {
             t.plugin("nofactory", KEMRO_NOFACTORY_ADDON);
             t.addon("[Addon]\nType=SharedLibrary\nLibrary=nofactory\n");
         }},
        {"a constructor or `create` that throws",
         [](Trial &t) {
             t.plugin("throwing", KEMRO_THROWING_ADDON);
             t.addon("[Addon]\nType=SharedLibrary\nLibrary=throwing\n");
             // The key is whatever stands between the angle brackets in the quote, here "what()".
             // The value has to be the text that the throwing plug-in gives its exception.
             t.values["what()"] = "refused";
         }},
        {"an unknown `Type`",
         [](Trial &t) {
             t.addon("[Addon]\nType=SharedLib\nLibrary=exampletable\n");
             t.values["type"] = "SharedLib";
         }},
        {"any of the five above", withoutLibrary},
        {"a dependency that is missing, disabled, failed or too old, or \"core:<version>\" above "
         "the framework's",
         dependOnWhatIsMissing},
        {"the same, with every dependency listed", dependOnWhatIsMissing},
        {"a dependency cycle (A needs B, B needs A)", dependOnEachOther},
        {"an input method file whose `Addon` is no InputMethod addon that could load",
         [](Trial &t) {
             t.values["path"] = t.write("data/inputmethod/example-table.conf",
                                        "[InputMethod]\nName=Example table\nAddon=nosuch\n");
             t.values["addon"] = "nosuch";
         }},
        {"a `listInputMethods()` entry whose addon (the fourth argument of `InputMethodEntry`) is "
         "not the engine's own unique name",
         [](Trial &t) {
             // The example engine stays installed next to this one, because "other" names it.
             // "name" and "im" are replaced, since the constructor filled them in for the example
             // engine.
             t.plugin("lister", KEMRO_LISTER_ADDON);
             t.write("data/addon/lister.conf", "[Addon]\nType=SharedLibrary\nLibrary=lister\n");
             t.values["name"] = "lister";
             t.values["im"] = "borrowed";
             t.values["other"] = "exampletable";
         }},
        {"an engine that did not load when the input methods were collected: disabled, or "
         "waiting on a dependency",
         dependOnEachOther},
        {"a switch to an input method whose engine fails as it loads (`OnDemand=True`)",
         [](Trial &t) {
             t.addon("[Addon]\nType=SharedLibrary\nLibrary=missing\nOnDemand=True\n");
             switchToTheExample(t);
         }},
        {"a switch to an input method whose engine waits on a dependency cycle",
         [](Trial &t) {
             dependOnEachOther(t);
             // The switch is what sets this row apart from the plain dependency cycle.
             switchToTheExample(t);
         }},
        {"a context that starts on an input method whose engine is disabled (the first item of "
         "its group)",
         [](Trial &t) {
             t.addon(exampleWith("Enabled=False\n"));
             // The disabled engine's input method is item 0, so the context meets it at its start
             // and the script needs no switch.
             t.write("config/profile", "[Groups/0]\nName=Example\nDefault Layout=us\n"
                                       "[Groups/0/Items/0]\nName=example-table\n"
                                       "[Groups/0/Items/1]\nName=keyboard-us\n");
         }},
        {"a profile item naming an unknown input method",
         [](Trial &t) {
             // The misspelled "example-tabel" is intended. It comes second, so the group still
             // begins with an input method that is spelled properly.
             t.write("config/profile", "[Groups/0]\nName=Example\nDefault Layout=us\n"
                                       "[Groups/0/Items/0]\nName=keyboard-us\n"
                                       "[Groups/0/Items/1]\nName=example-tabel\n");
             t.values["im"] = "example-tabel";
         }},
        {"a mistake in an input method file (a broken `[InputMethod]` header, `Addon = …`, no "
         "`Name`)",
         [](Trial &t) {
             t.values["path"] = t.write("data/inputmethod/example-table.conf",
                                        "[InputMethod\nName=Example table\nAddon=exampletable\n");
             // The broken header leaves the engine's own description untouched; the switch asks
             // for the input method whose file was spoiled.
             switchToTheExample(t);
         }},
        {"\"switch NAME\" for a name that no input method has",
         [](Trial &t) {
             t.script += "switch example-tabel\n";
             t.values["im"] = "example-tabel";
         }},
        {"\"switch NAME\" for an input method whose engine did not load",
         [](Trial &t) {
             withoutLibrary(t);
             switchToTheExample(t);
         }},
        {"\"switch NAME\" for an input method not in the current group",
         [](Trial &t) {
             // The engine and its input method file stay in place; only the profile no longer
             // lists example-table.
             t.write("config/profile", "[Groups/0]\nName=Example\nDefault Layout=us\n"
                                       "[Groups/0/Items/0]\nName=keyboard-us\n");
             switchToTheExample(t);
         }},
    };
    return all;
}

// Each message of the row is looked for on its own: one matching line is enough, and their order
// is not checked. With shown false, a single matching line fails the row. The full output goes
// into the failure text, as the files of a Trial are temporary.
void expectShown(const Row &row, const Trial &trial, const std::string &errors, bool shown) {
    const auto lines = linesOf(errors);
    for (const auto &message : row.messages) {
        const auto pattern = linePattern(message, row.level, trial.values);
        // The match covers the whole line, so extra text before or after the quoted message counts
        // as a difference.
        const bool found = std::ranges::any_of(
            lines, [&pattern](const auto &line) { return std::regex_match(line, pattern); });
        EXPECT_EQ(found, shown) << (shown ? "missing: " : "shown: ") << message
                                << "\nstandard error:\n"
                                << errors;
    }
}

TEST(Troubleshooting, EveryRowIsWhatTheHostPrints) {
    const auto rows = troubleshootingTable();
    ASSERT_FALSE(rows.empty());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mistake);
        const auto made = cases().find(row.mistake);
        if (made == cases().end()) {
            ADD_FAILURE() << "no case makes this mistake";
            continue;
        }
        // A new Trial for each row, so one mistake cannot leave files behind for the next.
        Trial trial;
        made->second(trial);
        const auto errors = trial.run({});
        if (row.messages.empty()) {
            // This ends the whole test and not just the row, because an empty text is part of any
            // output and the check after it would mean nothing.
            ASSERT_FALSE(trial.unmentioned.empty()) << "the case says what the log passes over";
            EXPECT_THAT(errors, testing::Not(testing::HasSubstr(trial.unmentioned)));
            EXPECT_EQ(row.rule, "");
        } else if (row.rule.empty()) {
            expectShown(row, trial, errors, true);
        } else {
            // The quiet run comes first and must not show the messages. A row that names a rule
            // for something the host prints anyway therefore fails, as does one whose rule is too
            // weak to show it.
            expectShown(row, trial, errors, false);
            expectShown(row, trial, trial.run({"--verbose", row.rule}), true);
        }
    }
}

TEST(Troubleshooting, EveryCaseHasItsRow) {
    std::set<std::string> mistakes;
    for (const auto &row : troubleshootingTable()) {
        // insert reports false for a mistake already in the set, which catches two rows with the
        // same first cell; both would be run with one case.
        EXPECT_TRUE(mistakes.insert(row.mistake).second) << "two rows for " << row.mistake;
    }
    // The other direction of the comparison: the first test starts from the rows and would not
    // notice a case that no row leads to.
    for (const auto &[mistake, make] : cases()) {
        EXPECT_TRUE(mistakes.contains(mistake)) << "no row for " << mistake;
    }
}

// Without a mistake the log stays empty, so that a row of nothing means something.
TEST(Troubleshooting, TheExampleAsShippedLoadsWithoutAWord) {
    // The Trial is left as its constructor made it. If this fails, look at the installation or the
    // environment in run() before the rows, since each case starts from the same state.
    const Trial trial;
    EXPECT_EQ(trial.run({}), "");
}

} // namespace
} // namespace kemro
