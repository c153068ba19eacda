// InputBuffer, typed text not yet committed, with its cursor.
#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/flags.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kemro {

enum class InputBufferOption : std::uint32_t {
    NoOption = 0,
    /// Accepts only ASCII, and so needs no table of its characters.
    AsciiOnly = 0x1,
    /// The cursor stays at the end, and only text that reaches the end can be erased.
    FixedCursor = 0x2,
};
using InputBufferOptions = Flags<InputBufferOption>;

class InputBufferPrivate;

/// What the user has typed and not yet committed: UTF-8 text with a cursor. Sizes and positions
/// count characters unless they say bytes. An operation that throws changes nothing.
class KEMRO_EXPORT InputBuffer {
public:
    explicit InputBuffer(InputBufferOptions options = InputBufferOption::NoOption);
    virtual ~InputBuffer();

    InputBuffer(const InputBuffer &) = delete;
    InputBuffer &operator=(const InputBuffer &) = delete;

    InputBufferOptions options() const;
    const std::string &userInput() const;
    std::size_t size() const;
    std::size_t cursor() const;
    /// The cursor as a byte offset into `userInput()`.
    std::size_t cursorByChar() const;

    /// The size that typing may not exceed; 0 for no limit.
    std::size_t maxSize() const;
    void setMaxSize(std::size_t maxSize);

    /// Erases the characters [from, to). A range that is empty or not allowed is ignored.
    virtual void erase(std::size_t from, std::size_t to);
    /// Throws `std::out_of_range` for a position that is not allowed.
    virtual void setCursor(std::size_t cursor);
    /// Inserts bytes at the cursor, or gives false when they do not fit. Throws
    /// `std::invalid_argument` for invalid UTF-8, a NUL, or text that `AsciiOnly` forbids.
    virtual bool typeImpl(const char *text, std::size_t length);
    /// Types one code point; 0 types nothing.
    bool type(std::uint32_t unicode);

    // These describe one character, and throw `std::out_of_range` unless `i < size()`.
    std::pair<std::size_t, std::size_t> rangeAt(std::size_t i) const; ///< Its bytes [start, end).
    std::string_view viewAt(std::size_t i) const;
    std::uint32_t charAt(std::size_t i) const;
    std::size_t sizeAt(std::size_t i) const; ///< Its length in bytes.

    void shrinkToFit();

private:
    std::unique_ptr<InputBufferPrivate> d_;
};

} // namespace kemro
