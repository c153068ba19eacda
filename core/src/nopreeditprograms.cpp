// Matches client programs against the patterns of KEMRO_NO_PREEDIT_APPS.

#include "nopreeditprograms.h"

#include <kemro/internal/environment.h>
#include <kemro/utils/stringutils.h>

#include <algorithm>
#include <regex>
#include <vector>

namespace kemro {

namespace {

constexpr const char *defaultPatterns = "gvim.*,wps.*,wpp.*,et.*";

std::vector<std::regex> compilePatterns() {
    std::vector<std::regex> patterns;
    const auto programs = environmentValue("KEMRO_NO_PREEDIT_APPS", defaultPatterns);
    for (const auto &piece : stringutils::split(programs, ",")) {
        try {
            patterns.emplace_back(piece,
                                  std::regex::extended | std::regex::icase | std::regex::nosubs);
        } catch (const std::regex_error &) {
            // A pattern that does not compile names no program.
        }
    }
    return patterns;
}

} // namespace

bool isNoPreeditProgram(const std::string &program) {
    static const std::vector<std::regex> patterns = compilePatterns();
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::regex &pattern) {
        return std::regex_match(program, pattern);
    });
}

} // namespace kemro
