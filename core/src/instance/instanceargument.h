// InstanceArgument, what the host's command line asks of the instance.
#pragma once

#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace kemro {

/// What the command line of the host process asks of the instance.
struct InstanceArgument {
    /// Reads the options in order until the first argument that is no option, or "--". Help,
    /// version and a command line that does not parse set `quietQuit` and print on `out`; the
    /// complaint about a bad option goes to `err`. Every call starts again from the initial values.
    void parseOption(int argc, char **argv, std::ostream &out = std::cout,
                     std::ostream &err = std::cerr);
    void printUsage(std::ostream &out = std::cout) const;
    static void printVersion(std::ostream &out = std::cout);

    bool operator==(const InstanceArgument &) const = default;

    /// In seconds; not positive for no delay.
    int startDelay = -1;
    bool tryReplace = false;
    /// Construction ends without starting anything.
    bool quietQuit = false;
    bool runAsDaemon = false;
    bool exitWhenMainDisplayDisconnected = true;
    std::string uiName;
    std::vector<std::string> enableList;
    std::vector<std::string> disableList;
    /// Options for each addon, by its name.
    std::unordered_map<std::string, std::vector<std::string>> addonOptions;
    std::string argv0 = "kemro5";
};

} // namespace kemro
