// Url, a web address that parsed, and opening it with the desktop's handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kemro::platform {

/// A web address that parsed: a scheme, ":" and at least one more character, all printable
/// ASCII without blanks.
class Url {
public:
    static std::optional<Url> parse(std::string_view text);

    const std::string &text() const { return text_; }

private:
    explicit Url(std::string_view text) : text_(text) {}

    std::string text_;
};

/// Opens the address with the desktop's handler for it, passed as one argument, never through a
/// shell. False when the handler could not be started.
bool openUrl(const Url &url);

} // namespace kemro::platform
