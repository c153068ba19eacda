// Formatted text: segments, their validation, the cursor, and the committed string.

#include <kemro/core/text.h>

#include <kemro/internal/lazyprivate.h>
#include <kemro/utils/utf8.h>

#include <iterator>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace kemro {

namespace {

// A run of bytes that share one format. The text holds valid UTF-8 without NUL: append checks it,
// and the other code here only joins or cuts texts that already passed that check.
struct Segment {
    std::string text;
    TextFormatFlags format;
};

// The validator stops at a NUL, so a NUL would let whatever follows it in unchecked.
bool isValidSegment(std::string_view text) {
    return kemro_utf8_strnlen_validated(text.data(), text.size()) != utf8::invalidLength &&
           text.find('\0') == std::string_view::npos;
}

} // namespace

class TextPrivate {
public:
    std::vector<Segment> segments;
    // -1 stands for no cursor, and it is also what cursor() gives for a text without a private
    // part.
    int cursor = -1;
};

namespace {

// A text that was never given a segment or a cursor has no private part: most texts of a
// context stay empty, and each would otherwise cost an allocation. It reads as no segments, so
// that no reference can lead anywhere but into the text's own part.
std::span<const Segment> segmentsOf(const TextPrivate *d) {
    return d ? std::span<const Segment>(d->segments) : std::span<const Segment>();
}

const Segment &segmentAt(const TextPrivate *d, int index) {
    const auto segments = segmentsOf(d);
    // A text without a private part has size 0 here, so every index into it throws, 0 included.
    if (index < 0 || static_cast<std::size_t>(index) >= segments.size()) {
        throw std::out_of_range("Text segment index out of range");
    }
    return segments[index];
}

} // namespace

Text::Text() = default;

// Delegating to the default constructor makes the object complete before append runs, so its
// destructor still runs if append throws on invalid text.
Text::Text(std::string text, TextFormatFlags format) : Text() { append(std::move(text), format); }

Text::Text(const Text &other) : d_(lazyCopy(other.d_)) {}

Text::Text(Text &&other) noexcept = default;

Text &Text::operator=(const Text &other) {
    if (this != &other && !lazyAssign(d_, other.d_)) {
        clear();
    }
    return *this;
}

Text &Text::operator=(Text &&other) noexcept = default;

Text::~Text() = default;

void Text::append(std::string text, TextFormatFlags format) {
    // Checked before lazyMade, so a rejected string leaves the text as it was, without even a new
    // private part.
    if (!isValidSegment(text)) {
        throw std::invalid_argument("Invalid utf8 string");
    }
    lazyMade(d_).segments.push_back({std::move(text), format});
}

void Text::append(Text other) {
    // An empty text may have no private part, so this return must come before the dereference of
    // other.d_.
    if (other.empty()) {
        return;
    }
    // The parameter is this call's own copy, so its segments can be moved out even when a text is
    // appended to itself. They were checked on entry to that text and are not checked again; the
    // cursor of `other` is dropped.
    auto &moved = other.d_->segments;
    auto &segments = lazyMade(d_).segments;
    segments.insert(segments.end(), std::make_move_iterator(moved.begin()),
                    std::make_move_iterator(moved.end()));
}

void Text::clear() {
    if (d_) {
        d_->segments.clear();
        d_->cursor = -1;
    }
}

int Text::cursor() const { return d_ ? d_->cursor : -1; }

void Text::setCursor(int position) {
    // Storing -1 in a text without a private part would change nothing that can be read, so it
    // allocates nothing. The position is kept as given, without a range check.
    if (d_ || position != -1) {
        lazyMade(d_).cursor = position;
    }
}

std::size_t Text::size() const { return segmentsOf(d_.get()).size(); }

bool Text::empty() const { return segmentsOf(d_.get()).empty(); }

// The reference leads into the segment vector, so a later append or clear can invalidate it.
const std::string &Text::stringAt(int index) const { return segmentAt(d_.get(), index).text; }

TextFormatFlags Text::formatAt(int index) const { return segmentAt(d_.get(), index).format; }

std::string Text::toString() const {
    std::string joined;
    joined.reserve(textLength());
    for (const auto &segment : segmentsOf(d_.get())) {
        joined += segment.text;
    }
    return joined;
}

std::string Text::toStringForCommit() const {
    std::string joined;
    for (const auto &segment : segmentsOf(d_.get())) {
        if (!segment.format.test(TextFormatFlag::NoCommit)) {
            joined += segment.text;
        }
    }
    return joined;
}

// Counts bytes, not characters: a segment "é" adds 2. toString reserves exactly this much.
std::size_t Text::textLength() const {
    std::size_t length = 0;
    for (const auto &segment : segmentsOf(d_.get())) {
        length += segment.text.size();
    }
    return length;
}

// Drops empty segments and joins neighbours of equal format: "a" and "b" of one format with an
// empty segment of another between them become the single segment "ab".
Text Text::normalize() const {
    Text result;
    std::vector<Segment> merged;
    Segment pending;
    for (const auto &segment : segmentsOf(d_.get())) {
        if (segment.text.empty()) {
            continue;
        }
        if (segment.format == pending.format) {
            pending.text += segment.text;
            continue;
        }
        // Empty only while nothing has been collected yet, when the first segment's format differs
        // from that of the fresh `pending`.
        if (!pending.text.empty()) {
            merged.push_back(std::move(pending));
        }
        pending = segment;
    }
    if (!pending.text.empty()) {
        merged.push_back(std::move(pending));
    }
    if (!merged.empty()) {
        lazyMade(result.d_).segments = std::move(merged);
    }
    // Merging leaves the result of toString unchanged, so the cursor carries over as it is.
    result.setCursor(cursor());
    return result;
}

// Gives at least one line, even for an empty text. The newlines are removed, formats are kept, and
// the lines have no cursor.
std::vector<Text> Text::splitByLine() const {
    std::vector<Text> lines(1);
    for (const auto &segment : segmentsOf(d_.get())) {
        if (segment.text.empty()) {
            continue;
        }
        std::string_view rest = segment.text;
        for (auto newline = rest.find('\n'); newline != std::string_view::npos;
             newline = rest.find('\n')) {
            // A newline byte never occurs inside a longer UTF-8 sequence, so both sides of the cut
            // stay valid and append's check is not needed.
            lazyMade(lines.back().d_)
                .segments.push_back({std::string(rest.substr(0, newline)), segment.format});
            lines.emplace_back();
            rest.remove_prefix(newline + 1);
        }
        // The last line stays open for the next segment: "a" then "b\nc" gives a line of "a" and
        // "b", and a line of "c". After a final newline this adds an empty segment, so that line's
        // empty() is false.
        lazyMade(lines.back().d_).segments.push_back({std::string(rest), segment.format});
    }
    return lines;
}

std::ostream &operator<<(std::ostream &out, const Text &text) {
    out << "Text(";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto index = static_cast<int>(i);
        if (i > 0) {
            out << ", ";
        }
        out << "<" << text.stringAt(index)
            << ", flag=" << static_cast<std::int32_t>(text.formatAt(index).toInteger()) << ">";
    }
    return out << ", cursor=" << text.cursor() << ")";
}

} // namespace kemro
