// The input buffer: typing, erasing and moving the cursor in UTF-8 text.

#include <kemro/utils/inputbuffer.h>

#include <kemro/utils/utf8.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kemro {

class InputBufferPrivate {
public:
    explicit InputBufferPrivate(InputBufferOptions options) : options(options) {}

    bool isAsciiOnly() const { return options.test(InputBufferOption::AsciiOnly); }
    bool hasFixedCursor() const { return options.test(InputBufferOption::FixedCursor); }
    std::size_t size() const { return isAsciiOnly() ? input.size() : sizes.size(); }

    /// The byte offset of a character, or of the end.
    std::size_t offsetOf(std::size_t index) {
        if (isAsciiOnly()) {
            return index;
        }
        if (index == sizes.size()) {
            return input.size();
        }
        while (offsets.size() <= index) {
            offsets.push_back(offsets.back() + sizes[offsets.size() - 1]);
        }
        return offsets[index];
    }

    /// The offset of the changed character itself still holds.
    void forgetOffsetsAfter(std::size_t index) {
        offsets.resize(std::min(offsets.size(), index + 1));
    }

    /// The number of characters of a text that this buffer accepts.
    std::size_t validate(std::string_view text) const {
        const auto count = kemro_utf8_strnlen_validated(text.data(), text.size());
        if (count == utf8::invalidLength || text.find('\0') != std::string_view::npos) {
            throw std::invalid_argument("Invalid UTF-8 string");
        }
        if (isAsciiOnly() && count != text.size()) {
            throw std::invalid_argument("ascii only buffer only accept ascii only string");
        }
        return count;
    }

    void insertAtCursor(std::string_view text, std::size_t count) {
        const auto offset = offsetOf(cursor);
        input.insert(offset, text);
        if (!isAsciiOnly()) {
            // Measured in the buffer, because `text` may have pointed into its old storage.
            const char *character = input.c_str() + offset;
            std::generate_n(sizes.insert(sizes.begin() + cursor, count, 0), count, [&] {
                const int length = kemro_utf8_char_len(character);
                character += length;
                return length;
            });
            forgetOffsetsAfter(cursor);
        }
        cursor += count;
    }

    const InputBufferOptions options;
    std::string input;
    std::size_t cursor = 0;
    std::size_t maxSize = 0;
    /// The byte length of each character; unused for ASCII.
    std::vector<std::uint8_t> sizes;
    /// The byte offsets of the leading characters, as far as they were asked for and still hold.
    std::vector<std::size_t> offsets{0};
};

InputBuffer::InputBuffer(InputBufferOptions options)
    : d_(std::make_unique<InputBufferPrivate>(options)) {}

InputBuffer::~InputBuffer() = default;

InputBufferOptions InputBuffer::options() const { return d_->options; }

const std::string &InputBuffer::userInput() const { return d_->input; }

std::size_t InputBuffer::size() const { return d_->size(); }

std::size_t InputBuffer::cursor() const { return d_->cursor; }

std::size_t InputBuffer::cursorByChar() const { return d_->offsetOf(d_->cursor); }

std::size_t InputBuffer::maxSize() const { return d_->maxSize; }

void InputBuffer::setMaxSize(std::size_t maxSize) { d_->maxSize = maxSize; }

void InputBuffer::erase(std::size_t from, std::size_t to) {
    if (from >= to || to > size() || (d_->hasFixedCursor() && to != size())) {
        return;
    }
    const auto start = d_->offsetOf(from);
    d_->input.erase(start, d_->offsetOf(to) - start);
    if (!d_->isAsciiOnly()) {
        d_->sizes.erase(d_->sizes.begin() + from, d_->sizes.begin() + to);
        d_->forgetOffsetsAfter(from);
    }
    if (d_->cursor > from) {
        d_->cursor -= std::min(d_->cursor, to) - from;
    }
}

void InputBuffer::setCursor(std::size_t cursor) {
    if (d_->hasFixedCursor() && cursor != size()) {
        throw std::out_of_range("only valid position of cursor is size() for fixed cursor");
    }
    if (cursor > size()) {
        throw std::out_of_range("cursor position out of range");
    }
    d_->cursor = cursor;
}

bool InputBuffer::typeImpl(const char *text, std::size_t length) {
    const auto count = d_->validate({text, length});
    if (d_->maxSize != 0 && size() + count > d_->maxSize) {
        return false;
    }
    d_->insertAtCursor({text, length}, count);
    return true;
}

bool InputBuffer::type(std::uint32_t unicode) {
    const auto text = utf8::UCS4ToUTF8(unicode);
    return typeImpl(text.data(), text.size());
}

std::pair<std::size_t, std::size_t> InputBuffer::rangeAt(std::size_t i) const {
    const auto length = sizeAt(i);
    const auto start = d_->offsetOf(i);
    return {start, start + length};
}

std::string_view InputBuffer::viewAt(std::size_t i) const {
    const auto [start, end] = rangeAt(i);
    return std::string_view(d_->input).substr(start, end - start);
}

std::uint32_t InputBuffer::charAt(std::size_t i) const { return *utf8::UTF8Iterator(viewAt(i)); }

std::size_t InputBuffer::sizeAt(std::size_t i) const {
    if (i >= size()) {
        throw std::out_of_range("out of range");
    }
    return d_->isAsciiOnly() ? 1 : d_->sizes[i];
}

void InputBuffer::shrinkToFit() {
    d_->input.shrink_to_fit();
    d_->sizes.shrink_to_fit();
    d_->offsets.shrink_to_fit();
}

} // namespace kemro
