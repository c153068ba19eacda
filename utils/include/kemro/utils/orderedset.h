// OrderedSet, unique values in the order placed, with constant-time operations.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>

namespace kemro {

/// Unique values in the order in which they were placed. Every operation takes constant time.
template <typename T>
class OrderedSet {
public:
    using value_type = T;
    using const_iterator = typename std::list<T>::const_iterator;

    OrderedSet() = default;
    // Move-only: a copied index would point into the original.
    OrderedSet(OrderedSet &&) noexcept = default;
    OrderedSet &operator=(OrderedSet &&) noexcept = default;

    const std::list<T> &order() const noexcept { return order_; }
    const_iterator begin() const noexcept { return order_.begin(); }
    const_iterator end() const noexcept { return order_.end(); }
    std::size_t size() const noexcept { return order_.size(); }
    bool empty() const noexcept { return order_.empty(); }
    bool contains(const T &value) const { return positions_.contains(value); }

    /// Appends `value`. A value that is already present stays where it is and gives false.
    bool pushBack(const T &value) { return insertAt(end(), value); }

    /// As `pushBack`, but places `value` directly before `before` if that is a member.
    bool insert(const T &before, const T &value) {
        const auto found = positions_.find(before);
        return insertAt(found == positions_.end() ? end() : found->second, value);
    }

    bool remove(const T &value) {
        const auto found = positions_.find(value);
        if (found == positions_.end()) {
            return false;
        }
        order_.erase(found->second);
        positions_.erase(found);
        return true;
    }

private:
    bool insertAt(const_iterator position, const T &value) {
        if (contains(value)) {
            return false;
        }
        // Spliced in last, so that a failed allocation leaves the set as it was.
        std::list<T> node{value};
        positions_.emplace(value, node.begin());
        order_.splice(position, node);
        return true;
    }

    std::unordered_map<T, const_iterator> positions_;
    std::list<T> order_;
};

} // namespace kemro
