// The general pasteboard, which tells the back end of each change.

#include <kemro/platform/pasteboard.h>

#include "backend.h"

namespace kemro::platform {

Pasteboard &Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::clearContents() {
    {
        const std::lock_guard lock(mutex_);
        text_.reset();
    }
    backend::pasteboardChanged(*this);
}

void Pasteboard::setString(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    backend::pasteboardChanged(*this);
}

std::optional<std::string> Pasteboard::string() const {
    const std::lock_guard lock(mutex_);
    return text_;
}

} // namespace kemro::platform
