// The client's surrounding text: validation, positions in characters, and deletion.

#include <kemro/core/surroundingtext.h>

#include <kemro/utils/log.h>
#include <kemro/utils/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace kemro {

class SurroundingTextPrivate {
public:
    unsigned int anchor = 0;
    unsigned int cursor = 0;
    std::string text;
    /// The characters of the text when it was last set or edited.
    std::size_t utf8Length = 0;
    bool valid = false;
};

namespace {

/// The number of characters, or `utf8::invalidLength`. The counting functions stop at a NUL byte,
/// so a text holding one would have characters that no position can reach: it counts as invalid.
std::size_t validatedLength(const std::string &text) {
    if (text.find('\0') != std::string::npos) {
        return utf8::invalidLength;
    }
    return kemro_utf8_strnlen_validated(text.data(), text.size());
}

/// The byte offset of the character `count` characters after the byte offset `from` of a valid
/// text.
std::size_t skip(const std::string &text, std::size_t from, unsigned int count) {
    const char *start = text.c_str() + from;
    return from + static_cast<std::size_t>(kemro_utf8_get_nth_char(start, count) - start);
}

} // namespace

// Every constructor makes the state: `text` hands out a reference into it, which follows every
// change, and a moved-from object keeps its own, emptied.
SurroundingText::SurroundingText() : d_(std::make_unique<SurroundingTextPrivate>()) {}

SurroundingText::~SurroundingText() = default;

SurroundingText::SurroundingText(const SurroundingText &other)
    : d_(std::make_unique<SurroundingTextPrivate>(*other.d_)) {}

SurroundingText::SurroundingText(SurroundingText &&other)
    : d_(std::make_unique<SurroundingTextPrivate>(std::move(*other.d_))) {
    other.invalidate();
}

// Into the state that this object has, so that a reference taken before reads the new text.
SurroundingText &SurroundingText::operator=(const SurroundingText &other) {
    *d_ = *other.d_;
    return *this;
}

SurroundingText &SurroundingText::operator=(SurroundingText &&other) noexcept {
    if (this != &other) {
        *d_ = std::move(*other.d_);
        other.invalidate();
    }
    return *this;
}

bool SurroundingText::isValid() const { return d_->valid; }

const std::string &SurroundingText::text() const { return d_->text; }

unsigned int SurroundingText::cursor() const { return d_->cursor; }

unsigned int SurroundingText::anchor() const { return d_->anchor; }

void SurroundingText::invalidate() {
    d_->anchor = 0;
    d_->cursor = 0;
    d_->text.clear();
    d_->utf8Length = 0;
    d_->valid = false;
}

void SurroundingText::setText(const std::string &text, unsigned int cursor, unsigned int anchor) {
    const auto length = validatedLength(text);
    if (length == utf8::invalidLength || cursor > length || anchor > length) {
        invalidate();
        return;
    }
    d_->valid = true;
    d_->text = text;
    d_->cursor = cursor;
    d_->anchor = anchor;
    d_->utf8Length = length;
}

void SurroundingText::setCursor(unsigned int cursor, unsigned int anchor) {
    if (cursor > d_->utf8Length || anchor > d_->utf8Length) {
        invalidate();
        return;
    }
    d_->cursor = cursor;
    d_->anchor = anchor;
}

std::string SurroundingText::selectedText() const {
    const auto &text = d_->text;
    const auto [from, to] = std::minmax(d_->cursor, d_->anchor);
    const auto begin = skip(text, 0, from);
    return text.substr(begin, skip(text, begin, to - from) - begin);
}

void SurroundingText::deleteText(int offset, unsigned int size) {
    auto &d = *d_;
    if (!d.valid) {
        return;
    }
    // In 64 bits, so that no cursor, offset or size can wrap the range back into the text.
    const std::int64_t start = std::int64_t{d.cursor} + offset;
    if (start < 0 || start + size > static_cast<std::int64_t>(d.utf8Length)) {
        d.text.clear();
        d.cursor = 0;
        d.utf8Length = 0;
    } else {
        d.cursor = static_cast<unsigned int>(start);
        const auto begin = skip(d.text, 0, d.cursor);
        d.text.erase(begin, skip(d.text, begin, size) - begin);
        // Whole characters leave valid text valid.
        d.utf8Length -= size;
    }
    d.anchor = d.cursor;
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const SurroundingText &text) {
    return log << "SurroundingText(text=" << text.text() << ",anchor=" << text.anchor()
               << ",cursor=" << text.cursor() << ")";
}

} // namespace kemro
