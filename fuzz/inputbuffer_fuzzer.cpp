// Runs a sequence of operations on a buffer and on a plain model of it, which must agree.

#include "fuzzer.h"

#include <kemro/utils/inputbuffer.h>
#include <kemro/utils/utf8.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <numeric>
#include <stdexcept>

using namespace kemro;

namespace {

class Session {
public:
    explicit Session(std::string_view input)
        : data_(reinterpret_cast<const std::uint8_t *>(input.data()), input.size()),
          buffer_(InputBufferOptions(data_.ConsumeIntegralInRange(0U, 3U))) {
        buffer_.setMaxSize(data_.ConsumeIntegral<std::uint8_t>());
    }

    void run() {
        while (data_.remaining_bytes() > 0) {
            try {
                (this->*data_.PickValueInArray({&Session::type, &Session::erase, &Session::move,
                                                &Session::inspect}))();
            } catch (const std::logic_error &) {
                // A refused operation must leave the buffer as the model still is.
            }
            FUZZ_CHECK(buffer_.size() == characters_.size() && buffer_.cursor() == cursor_);
        }
        FUZZ_CHECK(buffer_.userInput() == prefix(characters_.size()));
    }

private:
    /// Now and then one beyond the end.
    std::size_t position() {
        return data_.ConsumeIntegralInRange<std::size_t>(0, characters_.size() + 1);
    }

    std::string prefix(std::size_t count) const {
        return std::accumulate(characters_.begin(), characters_.begin() + count, std::string());
    }

    void type() {
        const auto bytes = data_.ConsumeBytes<char>(data_.ConsumeIntegralInRange(0, 8));
        if (buffer_.typeImpl(bytes.data(), bytes.size())) {
            for (const auto c : utf8::MakeUTF8StringViewRange({bytes.data(), bytes.size()})) {
                characters_.insert(characters_.begin() + cursor_++, utf8::UCS4ToUTF8(c));
            }
        }
    }

    void erase() {
        const auto from = position();
        const auto to = position();
        buffer_.erase(from, to);
        const bool fixed = buffer_.options().test(InputBufferOption::FixedCursor);
        if (fixed ? to == characters_.size() : to <= characters_.size()) {
            for (auto i = from; i < to; ++i) {
                characters_.erase(characters_.begin() + from);
                cursor_ -= cursor_ > from ? 1 : 0;
            }
        }
    }

    void move() {
        const auto target = position();
        buffer_.setCursor(target);
        cursor_ = target;
    }

    // An operation of its own, so that edits also meet a cache that is only partly filled.
    void inspect() {
        const auto index = position();
        const auto view = buffer_.viewAt(index);
        FUZZ_CHECK(index < characters_.size() && view == characters_[index]);
        FUZZ_CHECK(buffer_.rangeAt(index).first == prefix(index).size());
        FUZZ_CHECK(buffer_.cursorByChar() == prefix(cursor_).size());
    }

    FuzzedDataProvider data_;
    InputBuffer buffer_;
    std::vector<std::string> characters_;
    std::size_t cursor_ = 0;
};

} // namespace

void fuzz(std::string_view input) { Session(input).run(); }
