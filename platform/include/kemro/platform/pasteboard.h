// Pasteboard, the general pasteboard holding one plain text.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace kemro::platform {

/// The general pasteboard, holding at most one plain text.
class Pasteboard {
public:
    static Pasteboard &general();

    void clearContents();
    void setString(std::string text);
    std::optional<std::string> string() const;

private:
    mutable std::mutex mutex_; // Guards the text.
    std::optional<std::string> text_;
};

} // namespace kemro::platform
