// LogCapture, which collects the log under given rules.
#pragma once

#include <sstream>
#include <string>

namespace kemro::test {

/// Collects the log, under the given rules, for as long as it lives.
class LogCapture {
public:
    explicit LogCapture(const std::string &rule = "");
    ~LogCapture();

    std::string text() const { return stream_.str(); }
    /// The lines so far, without their headers and without the last line break.
    std::string messages() const;

private:
    std::ostream &previous_;
    std::ostringstream stream_;
};

} // namespace kemro::test
