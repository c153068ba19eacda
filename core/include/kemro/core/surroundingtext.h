// SurroundingText, the client's text around its cursor with the cursor and anchor.
#pragma once

#include <kemro/core/export.h>

#include <memory>
#include <string>

namespace kemro {

class LogMessageBuilder;
class SurroundingTextPrivate;

/// The client's text around its cursor, with the cursor and the selection anchor counted in
/// characters.
///
/// While valid, the text is valid UTF-8 without NUL bytes and both positions lie within it; an
/// invalid copy is empty. A moved-from object is left invalid and empty.
class KEMRO_EXPORT SurroundingText {
public:
    SurroundingText();
    virtual ~SurroundingText();

    SurroundingText(const SurroundingText &other);
    /// Makes the new object's state, as every constructor does, and moves the text into it.
    SurroundingText(SurroundingText &&other);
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
    std::unique_ptr<SurroundingTextPrivate> d_;
};

KEMRO_EXPORT LogMessageBuilder &operator<<(LogMessageBuilder &log, const SurroundingText &text);

} // namespace kemro
