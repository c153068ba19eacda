#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kemro {

/// Values by name, found in constant time and iterated in insertion order.
template <typename Value>
class OrderedMap {
public:
    using Items = std::list<std::pair<const std::string, Value>>;

    OrderedMap() = default;
    // Move-only: a copied index would point into the original.
    OrderedMap(OrderedMap &&) noexcept = default;
    OrderedMap &operator=(OrderedMap &&) noexcept = default;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }
    std::size_t size() const { return items_.size(); }

    /// Null when there is no such name.
    const Value *find(std::string_view name) const {
        const auto found = index_.find(name);
        return found == index_.end() ? nullptr : &found->second->second;
    }

    /// Appends a value, unless its name is taken. Gives the name's value and whether it is new.
    std::pair<const Value &, bool> emplace(std::string_view name, Value value) {
        // Spliced in last, so that a failed allocation leaves the map as it was.
        Items item;
        item.emplace_back(name, std::move(value));
        const auto [entry, isNew] = index_.try_emplace(item.front().first, item.begin());
        if (isNew) {
            items_.splice(items_.end(), item);
        }
        return {entry->second->second, isNew};
    }

    void erase(std::string_view name) {
        if (const auto entry = index_.extract(name)) {
            items_.erase(entry.mapped());
        }
    }

    /// Empties the map without destroying its items.
    Items takeAll() noexcept {
        index_.clear();
        return std::exchange(items_, Items());
    }

private:
    Items items_;
    std::unordered_map<std::string_view, typename Items::iterator> index_; // Views into items_.
};

} // namespace kemro
