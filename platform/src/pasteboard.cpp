#include <kemro/platform/pasteboard.h>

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
    changed();
}

void Pasteboard::setString(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }
    changed();
}

std::optional<std::string> Pasteboard::string() const {
    const std::lock_guard lock(mutex_);
    return text_;
}

void Pasteboard::setChangeHandler(std::function<void()> handler) {
    const std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void Pasteboard::changed() {
    std::function<void()> handler;
    {
        const std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (handler) {
        handler();
    }
}

} // namespace kemro::platform
