// SurroundingText, the client's text around its cursor with the cursor and anchor.
#pragma once

#include <kemro/core/export.h>

#include <cstddef>
#include <string>

namespace kemro {

class LogMessageBuilder;

/// The client's text around its cursor, with the cursor and the selection anchor counted in
/// characters.
///
/// While valid, the text is valid UTF-8 without NUL bytes and both positions lie within it; an
/// invalid copy is empty. A moved-from object is left invalid and empty; it may only be destroyed
/// or assigned to.
class KEMRO_EXPORT SurroundingText {
public:
    SurroundingText();
    virtual ~SurroundingText();

    SurroundingText(const SurroundingText &other);
    SurroundingText(SurroundingText &&other) noexcept;
    SurroundingText &operator=(const SurroundingText &other);
    SurroundingText &operator=(SurroundingText &&other) noexcept;

    bool isValid() const;
    const std::string &text() const;
    unsigned int cursor() const;
    unsigned int anchor() const;

    /// Empties the copy and marks it invalid.
    void invalidate();
    /// Invalidates instead when the text is not valid UTF-8 or a position lies beyond it.
    void setText(const std::string &text, unsigned int cursor, unsigned int anchor);
    /// Invalidates when a position lies beyond the text; otherwise leaves the validity as it is.
    void setCursor(unsigned int cursor, unsigned int anchor);
    /// The characters between the cursor and the anchor.
    std::string selectedText() const;
    /// Mirrors the client's deletion of `size` characters that start `offset` characters after
    /// the cursor, and drops the selection. A range reaching past either end of the text empties
    /// it. Does nothing while invalid.
    void deleteText(int offset, unsigned int size);

private:
    // Held in the object itself, so that `text` always names this object's own string; an empty
    // string allocates nothing, so a client that never reports its text costs no allocation.
    unsigned int anchor_ = 0;
    unsigned int cursor_ = 0;
    std::string text_;
    /// The characters of the text when it was last set or edited.
    std::size_t utf8Length_ = 0;
    bool valid_ = false;
};

KEMRO_EXPORT LogMessageBuilder &operator<<(LogMessageBuilder &log, const SurroundingText &text);

} // namespace kemro
