// Text, formatted UTF-8 segments with a cursor, and the format flags.
#pragma once

#include <kemro/core/export.h>
#include <kemro/utils/flags.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kemro {

/// Format bits of a text segment. The core gives meaning to NoCommit alone; every other bit is for
/// engines and user interfaces to agree on, and the core carries it unchanged.
enum class TextFormatFlag : std::uint32_t {
    /// Shown, but left out of what is committed.
    NoCommit = 0x20,
};

using TextFormatFlags = Flags<TextFormatFlag>;

class TextPrivate;

/// Formatted text: UTF-8 segments, each with its format flags, and a cursor.
///
/// The cursor is a byte offset into `toString()`, or -1 for none; it is stored as given, never
/// checked. A moved-from text holds no state: it may only be destroyed or assigned to.
class KEMRO_EXPORT Text {
public:
    Text();
    /// Throws std::invalid_argument "Invalid utf8 string" as `append` does.
    explicit Text(std::string text, TextFormatFlags format = {});
    Text(const Text &other);
    Text(Text &&other) noexcept;
    Text &operator=(const Text &other);
    Text &operator=(Text &&other) noexcept;
    virtual ~Text();

    /// Adds a segment, also an empty one. Invalid UTF-8 or a NUL byte throws std::invalid_argument
    /// "Invalid utf8 string" and leaves the text as it was.
    void append(std::string text, TextFormatFlags format = {});
    /// Moves the segments of `other` to the end. The cursor of `other` is dropped; this one stays.
    void append(Text other);
    /// Removes every segment and the cursor.
    void clear();

    int cursor() const;
    void setCursor(int position);

    std::size_t size() const;
    /// True only without any segment: a text of empty strings is not empty.
    bool empty() const;
    /// The string and the flags of one segment; an index outside 0 to size() - 1 throws
    /// std::out_of_range.
    const std::string &stringAt(int index) const;
    TextFormatFlags formatAt(int index) const;

    std::string toString() const;
    /// The segments without NoCommit.
    std::string toStringForCommit() const;
    /// The length of `toString()` in bytes.
    std::size_t textLength() const;

    /// A copy without empty segments, in which neighbours of equal flags are merged.
    Text normalize() const;
    /// One text per line, without the newlines; every line has no cursor.
    std::vector<Text> splitByLine() const;

private:
    std::unique_ptr<TextPrivate> d_;
};

/// Prints "Text(<string, flag=n>, ..., cursor=n)", for diagnostics.
KEMRO_EXPORT std::ostream &operator<<(std::ostream &out, const Text &text);

} // namespace kemro
