#include <kemro/core/surroundingtext.h>

#include <kemro/internal/lazyprivate.h>
#include <kemro/utils/log.h>
#include <kemro/utils/utf8.h>

#include <algorithm>
#include <cstdint>

namespace kemro {

class SurroundingTextPrivate {
public:
    unsigned int anchor = 0;
    unsigned int cursor = 0;
    std::string text;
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

// A context whose client never reports its text keeps no private part: the invalid, empty
// state needs none.

SurroundingText::SurroundingText() = default;

SurroundingText::~SurroundingText() = default;

SurroundingText::SurroundingText(const SurroundingText &other) : d_(lazyCopy(other.d_)) {}

SurroundingText::SurroundingText(SurroundingText &&other) noexcept = default;

SurroundingText &SurroundingText::operator=(const SurroundingText &other) {
    if (this != &other && !lazyAssign(d_, other.d_)) {
        invalidate();
    }
    return *this;
}

SurroundingText &SurroundingText::operator=(SurroundingText &&other) noexcept = default;

bool SurroundingText::isValid() const { return lazyState(d_.get()).valid; }

const std::string &SurroundingText::text() const { return lazyState(d_.get()).text; }

unsigned int SurroundingText::cursor() const { return lazyState(d_.get()).cursor; }

unsigned int SurroundingText::anchor() const { return lazyState(d_.get()).anchor; }

void SurroundingText::invalidate() {
    if (d_) {
        *d_ = SurroundingTextPrivate();
    }
}

void SurroundingText::setText(const std::string &text, unsigned int cursor, unsigned int anchor) {
    const auto length = validatedLength(text);
    if (length == utf8::invalidLength || cursor > length || anchor > length) {
        invalidate();
        return;
    }
    auto &state = lazyMade(d_);
    state.valid = true;
    state.text = text;
    state.cursor = cursor;
    state.anchor = anchor;
    state.utf8Length = length;
}

void SurroundingText::setCursor(unsigned int cursor, unsigned int anchor) {
    const auto length = lazyState(d_.get()).utf8Length;
    if (cursor > length || anchor > length) {
        invalidate();
        return;
    }
    auto &state = lazyMade(d_);
    state.cursor = cursor;
    state.anchor = anchor;
}

std::string SurroundingText::selectedText() const {
    const auto &state = lazyState(d_.get());
    const auto [from, to] = std::minmax(state.cursor, state.anchor);
    const auto begin = skip(state.text, 0, from);
    return state.text.substr(begin, skip(state.text, begin, to - from) - begin);
}

void SurroundingText::deleteText(int offset, unsigned int size) {
    if (!isValid()) {
        return;
    }
    // In 64 bits, so that no cursor, offset or size can wrap the range back into the text.
    const std::int64_t start = std::int64_t{d_->cursor} + offset;
    if (start < 0 || start + size > static_cast<std::int64_t>(d_->utf8Length)) {
        d_->text.clear();
        d_->cursor = 0;
        d_->utf8Length = 0;
    } else {
        d_->cursor = static_cast<unsigned int>(start);
        const auto begin = skip(d_->text, 0, d_->cursor);
        d_->text.erase(begin, skip(d_->text, begin, size) - begin);
        // Whole characters leave valid text valid.
        d_->utf8Length -= size;
    }
    d_->anchor = d_->cursor;
}

LogMessageBuilder &operator<<(LogMessageBuilder &log, const SurroundingText &text) {
    return log << "SurroundingText(text=" << text.text() << ",anchor=" << text.anchor()
               << ",cursor=" << text.cursor() << ")";
}

} // namespace kemro
