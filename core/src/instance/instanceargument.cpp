// Parses the host's command line for the instance, and prints its usage and version.

#include "instanceargument.h"

#include <kemro/core/version.h>
#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

// The options are read here rather than by getopt_long, whose state is global and whose order of
// arguments differs between C libraries: each parse starts afresh, and on every platform the first
// argument that is no option ends the options. Complaints are worded as getopt_long words them.
namespace kemro {
namespace {

constexpr std::string_view shortOptions = "ru:dDs:hvo:";

/// What `OptionReader` gives for an option that does not parse.
constexpr int invalidOption = '?';

enum LongOnlyOption { EnableOption = 0, DisableOption = 1, VerboseOption = 2 };

struct LongOption {
    std::string_view name;
    bool takesArgument;
    int id;
};

// "--keep" alone has the id 'k': "k" is not among the short options.
constexpr LongOption longOptions[] = {
    {"enable", true, EnableOption},
    {"disable", true, DisableOption},
    {"verbose", true, VerboseOption},
    {"keep", false, 'k'},
    {"ui", true, 'u'},
    {"replace", false, 'r'},
    {"version", false, 'v'},
    {"help", false, 'h'},
    {"option", true, 'o'},
};

constexpr std::string_view usageAfterFirstLine =
    "  --disable <addon names>\tA comma separated list of addons to be disabled.\n"
    "\t\t\t\t\"all\" can be used to disable all addons.\n"
    "  --enable <addon names>\tA comma separated list of addons to be enabled.\n"
    "\t\t\t\t\"all\" can be used to enable all addons.\n"
    "\t\t\t\tThis value will override the value in the flag --disable.\n"
    "  --verbose <logging rule>\tSet the logging rule for displaying message.\n"
    "\t\t\t\tSyntax: category1=level1,category2=level2, ...\n"
    "\t\t\t\tE.g. default=4,key_trace=5\n"
    "\t\t\t\tLevels are numbers ranging from 0 to 5.\n"
    "\t\t\t\t\t0 - NoLog\n"
    "\t\t\t\t\t1 - Fatal\n"
    "\t\t\t\t\t2 - Error\n"
    "\t\t\t\t\t3 - Warn\n"
    "\t\t\t\t\t4 - Info (default)\n"
    "\t\t\t\t\t5 - Debug\n"
    "\t\t\t\tSome built-in categories are:\n"
    "\t\t\t\t\tdefault - miscellaneous category used by kemro own library.\n"
    "\t\t\t\t\tkey_trace - print the key event received by kemro.\n"
    "\t\t\t\t\t\"*\" may be used to represent all logging category.\n"
    "  -u, --ui <addon name>\t\tSet the UI addon to be used.\n"
    "  -d\t\t\t\tRun as a daemon.\n"
    "  -D\t\t\t\tDo not run as a daemon (default).\n"
    "  -s <seconds>\t\t\tNumber of seconds to wait before start.\n"
    "  -k, --keep\t\t\tKeep running even the main display is disconnected.\n"
    "  -r, --replace\t\t\tReplace the existing instance.\n"
    "  -o --option <option>\t\tPass the option to addons\n"
    "\t\t\t\t<option> is in format like:\n"
    "\t\t\t\tname1=opt1a:opt1b,name2=opt2a:opt2b... .\n"
    "  -v, --version\t\t\tShow version and quit.\n"
    "  -h, --help\t\t\tShow this help message and quit.\n";

struct FoundOption {
    int id;
    std::string_view argument;
};

/// Walks the arguments after the program name as POSIX getopt_long does without reordering them:
/// grouped short options, an argument attached or in the next element, "--name=value", and
/// unambiguous abbreviations of long names.
class OptionReader {
public:
    OptionReader(std::span<char *const> arguments, std::string_view program, std::ostream &err)
        : arguments_(arguments), program_(program), err_(err) {}

    /// Empty at the end of the options.
    std::optional<FoundOption> next() {
        if (!group_.empty()) {
            return readShort();
        }
        if (index_ >= arguments_.size() || !arguments_[index_]) {
            return std::nullopt;
        }
        const std::string_view argument = arguments_[index_];
        if (argument == "--") {
            ++index_;
            return std::nullopt;
        }
        if (argument.starts_with("--")) {
            ++index_;
            return readLong(argument.substr(2));
        }
        if (argument.size() > 1 && argument.front() == '-') {
            ++index_;
            group_ = argument.substr(1);
            return readShort();
        }
        return std::nullopt;
    }

private:
    FoundOption readShort() {
        const char name = group_.front();
        group_.remove_prefix(1);
        const auto position = name == ':' ? std::string_view::npos : shortOptions.find(name);
        if (position == std::string_view::npos) {
            err_ << program_ << ": invalid option -- '" << name << "'\n";
            return {invalidOption, {}};
        }
        if (shortOptions.substr(position + 1).starts_with(':')) {
            if (const auto argument = std::exchange(group_, {}); !argument.empty()) {
                return {name, argument};
            }
            if (const auto argument = nextArgument()) {
                return {name, *argument};
            }
            err_ << program_ << ": option requires an argument -- '" << name << "'\n";
            return {invalidOption, {}};
        }
        return {name, {}};
    }

    FoundOption readLong(std::string_view text) {
        const auto equals = text.find('=');
        const auto *option = findLong(text, text.substr(0, equals));
        if (!option) {
            return {invalidOption, {}};
        }
        if (equals != std::string_view::npos) {
            if (option->takesArgument) {
                return {option->id, text.substr(equals + 1)};
            }
            err_ << program_ << ": option '--" << option->name << "' doesn't allow an argument\n";
            return {invalidOption, {}};
        }
        if (!option->takesArgument) {
            return {option->id, {}};
        }
        if (const auto argument = nextArgument()) {
            return {option->id, *argument};
        }
        err_ << program_ << ": option '--" << option->name << "' requires an argument\n";
        return {invalidOption, {}};
    }

    /// The option that `name` names in full, or else the only one that it abbreviates.
    const LongOption *findLong(std::string_view text, std::string_view name) const {
        const auto exact = std::ranges::find(longOptions, name, &LongOption::name);
        if (exact != std::end(longOptions)) {
            return exact;
        }
        const auto abbreviated = [name](const LongOption &option) {
            return option.name.starts_with(name);
        };
        const auto count = std::ranges::count_if(longOptions, abbreviated);
        if (count == 1) {
            return std::ranges::find_if(longOptions, abbreviated);
        }
        if (count == 0) {
            err_ << program_ << ": unrecognized option '--" << text << "'\n";
        } else {
            err_ << program_ << ": option '--" << text << "' is ambiguous; possibilities:";
            for (const auto &option : longOptions) {
                if (abbreviated(option)) {
                    err_ << " '--" << option.name << "'";
                }
            }
            err_ << "\n";
        }
        return nullptr;
    }

    std::optional<std::string_view> nextArgument() {
        if (index_ < arguments_.size() && arguments_[index_]) {
            return arguments_[index_++];
        }
        return std::nullopt;
    }

    std::span<char *const> arguments_;
    std::string_view program_;
    std::ostream &err_;
    /// Skips the program name.
    std::size_t index_ = 1;
    /// The rest of a group of short options such as "-rd".
    std::string_view group_;
};

/// As `atoi` does for any text that it can represent; beyond that, the nearest int.
int toSeconds(std::string_view text) {
    const long seconds = std::strtol(std::string(text).c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(seconds, INT_MIN, INT_MAX));
}

/// "name1=a:b,name2=c" gives name1 → [a, b] and name2 → [c]. A piece that is not one name, "="
/// and a value is left out; a later piece for the same name wins.
std::unordered_map<std::string, std::vector<std::string>> parseAddonOptions(std::string_view text) {
    std::unordered_map<std::string, std::vector<std::string>> options;
    for (const auto &piece : stringutils::split(text, ",")) {
        const auto nameAndValue = stringutils::split(piece, "=");
        if (nameAndValue.size() == 2) {
            options[nameAndValue[0]] = stringutils::split(nameAndValue[1], ":");
        }
    }
    return options;
}

} // namespace

void InstanceArgument::parseOption(int argc, char **argv, std::ostream &out, std::ostream &err) {
    *this = InstanceArgument();
    const auto arguments =
        argv ? std::span<char *const>(argv, std::max(argc, 0)) : std::span<char *const>();
    if (!arguments.empty() && arguments.front()) {
        argv0 = arguments.front();
    }

    std::string optionText;
    OptionReader reader(arguments, argv0, err);
    while (!quietQuit) {
        const auto found = reader.next();
        if (!found) {
            break;
        }
        const std::string_view argument = found->argument;
        switch (found->id) {
        case EnableOption:
            enableList = stringutils::split(argument, ",");
            break;
        case DisableOption:
            disableList = stringutils::split(argument, ",");
            break;
        case VerboseOption:
            Log::setLogRule(std::string(argument));
            break;
        case 'k':
            exitWhenMainDisplayDisconnected = false;
            break;
        case 'u':
            uiName = argument;
            break;
        case 'r':
            tryReplace = true;
            break;
        case 'o':
            optionText = argument;
            break;
        case 'd':
            runAsDaemon = true;
            break;
        case 'D':
            runAsDaemon = false;
            break;
        case 's':
            startDelay = toSeconds(argument);
            break;
        case 'v':
            quietQuit = true;
            printVersion(out);
            break;
        default: // 'h' and whatever did not parse
            quietQuit = true;
            printUsage(out);
            break;
        }
    }
    addonOptions = parseAddonOptions(optionText);
}

void InstanceArgument::printUsage(std::ostream &out) const {
    out << "Usage: " << argv0 << " [Option]\n" << usageAfterFirstLine << std::flush;
}

void InstanceArgument::printVersion(std::ostream &out) {
    out << KEMRO_VERSION_STRING "\n" << std::flush;
}

} // namespace kemro
