#pragma once

#include <functional>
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

    /// Called on the changing thread after each change; a window uses it to offer the text to
    /// other programs.
    void setChangeHandler(std::function<void()> handler);

private:
    void changed();

    mutable std::mutex mutex_; // Guards the fields below.
    std::optional<std::string> text_;
    std::function<void()> handler_;
};

} // namespace kemro::platform
