// Redirects the log into a string under given rules.

#include <kemro/testing/logcapture.h>

#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

namespace kemro::test {

// The old stream is fetched in the initialiser, before the body replaces it, so that the
// destructor can put it back.
LogCapture::LogCapture(const std::string &rule) : previous_(Log::logStream()) {
    Log::setLogRule(rule);
    Log::setLogStream(stream_);
}

LogCapture::~LogCapture() {
    Log::setLogStream(previous_);
    Log::setLogRule("");
}

std::string LogCapture::messages() const {
    constexpr std::string_view headerEnd = "] ";
    auto lines = stringutils::split(text(), "\n");
    for (auto &line : lines) {
        // Cuts through the first "] " only: "[a] b] c" becomes "b] c".
        line.erase(0, line.find(headerEnd) + headerEnd.size());
    }
    return stringutils::join(lines.begin(), lines.end(), "\n");
}

} // namespace kemro::test
