// Sets a client's text and positions, then runs deletions and cursor moves on it and on a plain
// model of its characters, which must agree after every step.

#include "fuzzer.h"

#include <kemro/core/surroundingtext.h>
#include <kemro/utils/utf8.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kemro;

namespace {

// Drives a SurroundingText and a model of it, a vector with one UTF-8 string per character,
// through the same input-chosen operations and crashes once they differ. The input first gives the
// text, cursor and anchor; each later round picks a deletion or a cursor move until the bytes run
// out. An operation draws its arguments, applies them to the real object and then to the model,
// and check() compares the full state.
class Session {
public:
    explicit Session(std::string_view input)
        : data_(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()) {}

    void run() {
        const auto text = data_.ConsumeRandomLengthString(64);
        const auto cursor = position();
        const auto anchor = position();
        surrounding_.setText(text, cursor, anchor);
        // model() has to run first, since it fills characters_, whose size bounds both positions.
        // A position equal to the size is valid: for "abc", 3 is accepted and 4 is not.
        valid_ = model(text) && cursor <= characters_.size() && anchor <= characters_.size();
        if (valid_) {
            cursor_ = cursor;
            anchor_ = anchor;
        } else {
            invalidate();
        }
        check();
        while (data_.remaining_bytes() > 0) {
            data_.ConsumeBool() ? deleteText() : setCursor();
            check();
        }
    }

private:
    /// The characters of a valid, NUL-free text.
    bool model(const std::string &text) {
        if (text.find('\0') != std::string::npos) {
            return false;
        }
        try {
            for (const auto c : utf8::MakeUTF8StringViewRange(text)) {
                characters_.push_back(utf8::UCS4ToUTF8(c));
            }
            return true;
        } catch (const std::runtime_error &) {
            // Characters decoded before the bad sequence are still in characters_; run() drops
            // them through invalidate().
            return false;
        }
    }

    /// Mostly near the text, now and then anywhere.
    unsigned int position() {
        // The text has at most 64 bytes, so a range up to 70 also tries positions just past its
        // end.
        return data_.ConsumeBool() ? data_.ConsumeIntegral<unsigned int>()
                                   : data_.ConsumeIntegralInRange<unsigned int>(0, 70);
    }

    int offset() {
        return data_.ConsumeBool() ? data_.ConsumeIntegral<int>()
                                   : data_.ConsumeIntegralInRange<int>(-70, 70);
    }

    std::string join(std::size_t from, std::size_t to) const {
        return std::accumulate(characters_.begin() + static_cast<std::ptrdiff_t>(from),
                               characters_.begin() + static_cast<std::ptrdiff_t>(to),
                               std::string());
    }

    void deleteText() {
        const auto at = offset();
        const auto size = position();
        surrounding_.deleteText(at, size);
        if (!valid_) {
            return;
        }
        // Widened to 64 bits, because adding a negative offset to an unsigned cursor, or a huge
        // size to the start, would wrap.
        const auto start = std::int64_t{cursor_} + at;
        // A range outside the text empties it but leaves it valid. With 5 characters, cursor 2,
        // offset -1 and size 2, start is 1: characters 1 and 2 go, and cursor and anchor both end
        // at 1.
        if (start < 0 || start + size > static_cast<std::int64_t>(characters_.size())) {
            characters_.clear();
            cursor_ = 0;
        } else {
            cursor_ = static_cast<unsigned int>(start);
            characters_.erase(characters_.begin() + cursor_, characters_.begin() + cursor_ + size);
        }
        anchor_ = cursor_;
    }

    void setCursor() {
        const auto cursor = position();
        const auto anchor = position();
        surrounding_.setCursor(cursor, anchor);
        // After an invalidation characters_ is empty, so only 0 and 0 pass here, and even then
        // valid_ stays false.
        if (cursor > characters_.size() || anchor > characters_.size()) {
            invalidate();
        } else {
            cursor_ = cursor;
            anchor_ = anchor;
        }
    }

    void invalidate() {
        valid_ = false;
        characters_.clear();
        cursor_ = anchor_ = 0;
    }

    void check() const {
        FUZZ_CHECK(surrounding_.isValid() == valid_);
        FUZZ_CHECK(surrounding_.text() == join(0, characters_.size()));
        FUZZ_CHECK(surrounding_.cursor() == cursor_ && surrounding_.anchor() == anchor_);
        // The anchor may lie on either side of the cursor, while join() needs its bounds in
        // ascending order.
        const auto [from, to] = std::minmax(cursor_, anchor_);
        FUZZ_CHECK(surrounding_.selectedText() == join(from, to));
        FUZZ_CHECK(kemro_utf8_check_string(surrounding_.text().c_str()));
    }

    FuzzedDataProvider data_;
    SurroundingText surrounding_;
    std::vector<std::string> characters_;
    unsigned int cursor_ = 0;
    unsigned int anchor_ = 0;
    bool valid_ = false;
};

} // namespace

void fuzz(std::string_view input) { Session(input).run(); }
