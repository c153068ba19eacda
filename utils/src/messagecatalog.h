// MessageCatalog, the contents of one MO file and its index.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace libintllite::internal {

/// The contents of one MO file, and an index into them.
class MessageCatalog {
public:
    /// Null when `contents` is no well-formed catalogue.
    static std::unique_ptr<MessageCatalog> parse(std::string contents);

    explicit MessageCatalog(std::string contents) : contents_(std::move(contents)) {}
    MessageCatalog(const MessageCatalog &) = delete;
    MessageCatalog &operator=(const MessageCatalog &) = delete;

    bool empty() const { return entries_.empty(); }
    /// The translation, or null.
    const char *find(std::string_view message) const;

private:
    struct Entry {
        std::string_view message;
        const char *translation;
    };

    bool buildIndex();

    std::string contents_;
    std::vector<Entry> entries_; // In the file's order, which is sorted by message.
};

} // namespace libintllite::internal
