// Parses an MO file, checking every offset, and looks translations up in it.

#include "messagecatalog.h"

#include <kemro/internal/findrow.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace libintllite::internal {
namespace {

constexpr std::uint32_t magic = 0x950412DE;

// Positions in the header. The hash table that follows them is not used.
constexpr std::uint64_t magicAt = 0;
constexpr std::uint64_t revisionAt = 4;
constexpr std::uint64_t countAt = 8;
constexpr std::uint64_t messageTableAt = 12;
constexpr std::uint64_t translationTableAt = 16;

/// A table entry is the length of a string followed by its offset.
constexpr std::uint64_t tableEntrySize = 8;

/// Reads numbers and strings in the file's byte order, checking every access against its size.
class MoReader {
public:
    explicit MoReader(std::string_view file) : file_(file) { swapped_ = number(magicAt) != magic; }

    std::optional<std::uint32_t> number(std::uint64_t offset) const {
        std::array<char, sizeof(std::uint32_t)> bytes{};
        if (offset + bytes.size() > file_.size()) {
            return std::nullopt;
        }
        file_.copy(bytes.data(), bytes.size(), offset);
        if (swapped_) {
            std::ranges::reverse(bytes);
        }
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data(), bytes.size());
        return value;
    }

    /// An entry of a string table. It is followed by a NUL.
    std::optional<std::string_view> string(std::uint64_t table, std::uint32_t index) const {
        const auto entry = table + index * tableEntrySize;
        const auto length = number(entry);
        const auto offset = number(entry + sizeof(std::uint32_t));
        if (!length || !offset) {
            return std::nullopt;
        }
        const auto end = std::uint64_t{*offset} + *length;
        if (end >= file_.size() || file_[end] != '\0') {
            return std::nullopt;
        }
        return file_.substr(*offset, *length);
    }

private:
    std::string_view file_;
    bool swapped_ = false;
};

} // namespace

std::unique_ptr<MessageCatalog> MessageCatalog::parse(std::string contents) {
    auto catalog = std::make_unique<MessageCatalog>(std::move(contents));
    return catalog->buildIndex() ? std::move(catalog) : nullptr;
}

bool MessageCatalog::buildIndex() {
    const MoReader reader(contents_);
    const auto count = reader.number(countAt);
    const auto messages = reader.number(messageTableAt);
    const auto translations = reader.number(translationTableAt);
    if (reader.number(magicAt) != magic || reader.number(revisionAt) != 0U || !count || !messages ||
        !translations || *count > contents_.size() / tableEntrySize) {
        return false;
    }
    entries_.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto message = reader.string(*messages, i);
        const auto translation = reader.string(*translations, i);
        if (!message || !translation) {
            return false;
        }
        entries_.push_back({*message, translation->data()});
    }
    return true;
}

const char *MessageCatalog::find(std::string_view message) const {
    const auto *entry = kemro::findRow(std::span(entries_), message, &Entry::message);
    return entry ? entry->translation : nullptr;
}

} // namespace libintllite::internal
