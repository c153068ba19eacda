// The client's surrounding text: validation, positions in characters, and deletion.

#include <kemro/core/surroundingtext.h>

#include <kemro/utils/log.h>
#include <kemro/utils/utf8.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kemro {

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

SurroundingText::SurroundingText() = default;

SurroundingText::~SurroundingText() = default;

SurroundingText::SurroundingText(const SurroundingText &other) = default;

SurroundingText::SurroundingText(SurroundingText &&other) noexcept
    : anchor_(other.anchor_), cursor_(other.cursor_), text_(std::move(other.text_)),
      utf8Length_(other.utf8Length_), valid_(other.valid_) {
    other.invalidate();
}

SurroundingText &SurroundingText::operator=(const SurroundingText &other) = default;

SurroundingText &SurroundingText::operator=(SurroundingText &&other) noexcept {
    if (this != &other) {
        anchor_ = other.anchor_;
        cursor_ = other.cursor_;
        text_ = std::move(other.text_);
        utf8Length_ = other.utf8Length_;
        valid_ = other.valid_;
        other.invalidate();
    }
    return *this;
}

bool SurroundingText::isValid() const { return valid_; }

const std::string &SurroundingText::text() const { return text_; }

unsigned int SurroundingText::cursor() const { return cursor_; }

unsigned int SurroundingText::anchor() const { return anchor_; }

void SurroundingText::invalidate() {
    anchor_ = 0;
    cursor_ = 0;
    text_.clear();
    utf8Length_ = 0;
    valid_ = false;
}

void SurroundingText::setText(const std::string &text, unsigned int cursor, unsigned int anchor) {
    const auto length = validatedLength(text);
    if (length == utf8::invalidLength || cursor > length || anchor > length) {
        invalidate();
        return;
    }
    valid_ = true;
    text_ = text;
    cursor_ = cursor;
    anchor_ = anchor;
    utf8Length_ = length;
}

void SurroundingText::setCursor(unsigned int cursor, unsigned int anchor) {
    if (cursor > utf8Length_ || anchor > utf8Length_) {
        invalidate();
        return;
    }
    cursor_ = cursor;
    anchor_ = anchor;
}

std::string SurroundingText::selectedText() const {
    const auto [from, to] = std::minmax(cursor_, anchor_);
    const auto begin = skip(text_, 0, from);
    return text_.substr(begin, skip(text_, begin, to - from) - begin);
}

void SurroundingText::deleteText(int offset, unsigned int size) {
    if (!valid_) {
        return;
    }
    // In 64 bits, so that no cursor, offset or size can wrap the range back into the text.
    const std::int64_t start = std::int64_t{cursor_} + offset;
    if (start < 0 || start + size > static_cast<std::int64_t>(utf8Length_)) {
        text_.clear();
        cursor_ = 0;
        utf8Length_ = 0;
    } else {
        cursor_ = static_cast<unsigned int>(start);
        const auto begin = skip(text_, 0, cursor_);
        text_.erase(begin, skip(text_, begin, size) - begin);
        // Whole characters leave valid text valid.
        utf8Length_ -= size;
    }
    anchor_ = cursor_;
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const SurroundingText &text) {
    return log << "SurroundingText(text=" << text.text() << ",anchor=" << text.anchor()
               << ",cursor=" << text.cursor() << ")";
}

} // namespace kemro
