#pragma once

#include <kemro/utils/export.h>
#include <kemro/utils/intrusivelist.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kemro {

template <typename T>
class HandlerTable;
template <typename T>
class HandlerTableView;

/// Lets an owner hold the entries of tables of any handler type.
class KEMRO_EXPORT HandlerTableEntryBase {
public:
    HandlerTableEntryBase() = default;
    virtual ~HandlerTableEntryBase() = default;

    HandlerTableEntryBase(const HandlerTableEntryBase &) = delete;
    HandlerTableEntryBase &operator=(const HandlerTableEntryBase &) = delete;
};

/// Owns one registered handler. Destroying the entry unregisters and destroys the handler.
template <typename T>
class HandlerTableEntry : public HandlerTableEntryBase {
public:
    explicit HandlerTableEntry(T handler)
        : holder_(std::make_shared<std::optional<T>>(std::move(handler))) {}
    ~HandlerTableEntry() override { holder_->reset(); }

private:
    friend class HandlerTableView<T>;

    // Shared with the views, which find it empty once the entry is gone.
    std::shared_ptr<std::optional<T>> holder_;
};

template <typename T>
class ListHandlerTableEntry final : public HandlerTableEntry<T> {
public:
    using HandlerTableEntry<T>::HandlerTableEntry;

private:
    friend class HandlerTable<T>;

    IntrusiveListNode node_;
};

/// A snapshot of a table that can be walked while entries, or the table, come and go: handlers
/// added since are not in it, and handlers removed since are skipped.
///
/// It yields each handler in place. Call a copy if the handler may destroy its own entry.
template <typename T>
class HandlerTableView {
    using Holders = std::vector<std::shared_ptr<std::optional<T>>>;

public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T *;
        using reference = T &;

        iterator() = default;

        T &operator*() const noexcept { return ***position_; }
        T *operator->() const noexcept { return &**this; }
        iterator &operator++() noexcept { return *this = iterator(position_ + 1, end_); }
        iterator operator++(int) noexcept { return std::exchange(*this, {position_ + 1, end_}); }
        friend bool operator==(const iterator &, const iterator &) noexcept = default;

    private:
        friend class HandlerTableView;
        using Position = typename Holders::const_iterator;

        iterator(Position from, Position end) noexcept : position_(from), end_(end) {
            while (position_ != end_ && !(*position_)->has_value()) {
                ++position_;
            }
        }

        Position position_;
        Position end_;
    };

    using EntryIterator = IntrusiveListIterator<const ListHandlerTableEntry<T>>;

    HandlerTableView(EntryIterator first, EntryIterator last) {
        holders_.reserve(std::distance(first, last));
        for (; first != last; ++first) {
            holders_.push_back(first->holder_);
        }
    }

    iterator begin() const noexcept { return {holders_.begin(), holders_.end()}; }
    iterator end() const noexcept { return {holders_.end(), holders_.end()}; }

private:
    Holders holders_;
};

/// Handlers in the order of their registration, each owned by whoever registered it.
template <typename T>
class HandlerTable {
public:
    [[nodiscard]] std::unique_ptr<HandlerTableEntry<T>> add(T handler) {
        auto entry = std::make_unique<Entry>(std::move(handler));
        entries_.push_back(*entry);
        return entry;
    }

    HandlerTableView<T> view() const { return {entries_.begin(), entries_.end()}; }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

private:
    using Entry = ListHandlerTableEntry<T>;

    IntrusiveList<Entry, IntrusiveListMemberNodeGetter<Entry, &Entry::node_>> entries_;
};

} // namespace kemro
