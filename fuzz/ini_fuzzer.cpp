// Arbitrary INI text, which must write out and read back to the same values.

#include "fuzzer.h"

#include <kemro/testing/initext.h>
#include <kemro/utils/stringutils.h>

#include <map>

using namespace kemro;

namespace {

/// Names are stored unescaped, so these are the ones that the dialect can tell from its syntax.
/// A name written first that begins with a byte-order mark would read back as the mark.
bool hasPlainName(const RawConfig &node, const std::string & /*path*/) {
    const auto &name = node.name();
    return name.find('=') == std::string::npos && name.find_first_not_of("#[") == 0 &&
           name.find_first_not_of(stringutils::whitespace) == 0 &&
           !name.starts_with("\xEF\xBB\xBF");
}

/// Unordered, because the writer puts the keys of a group before its subgroups.
std::map<std::string, std::string> valuesByPath(const RawConfig &config) {
    std::map<std::string, std::string> values;
    const auto collect = [&](const RawConfig &node, const std::string &path) {
        return values.emplace(path, node.value()).second;
    };
    FUZZ_CHECK(config.visitSubItems(collect, "", true));
    return values;
}

} // namespace

void fuzz(std::string_view input) {
    const auto config = test::fromIni(input);
    const auto text = test::toIni(config);
    FUZZ_CHECK(text);
    const auto reread = test::fromIni(*text);
    if (config.visitSubItems(hasPlainName, "", true)) {
        FUZZ_CHECK(valuesByPath(reread) == valuesByPath(config)) << *text;
    }
}
