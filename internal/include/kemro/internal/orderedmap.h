// OrderedMap, values by name in insertion order with a hash index.
#pragma once

#include <kemro/internal/pageallocator.h>

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kemro {

/// Values by name, found in constant time and iterated in insertion order.
///
/// The index is an open-addressing table of hashes and list positions: a lookup touches one slot
/// run and the one item whose hash matches, and growing never visits the items.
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
        if (slots_.empty()) {
            return nullptr;
        }
        const auto &slot = slots_[lookUp(name, hashOf(name))];
        return slot.hash != 0 ? &slot.item->second : nullptr;
    }

    /// Appends a value, unless its name is taken. Gives the name's value and whether it is new.
    std::pair<const Value &, bool> emplace(std::string_view name, Value value) {
        return findOrEmplace(name, [&value] { return std::move(value); });
    }

    /// As `emplace`, but makes the value only when the name is new; the name is looked up once.
    template <typename Make>
    std::pair<const Value &, bool> findOrEmplace(std::string_view name, Make make) {
        // Kept at most half full, so that runs stay short.
        if (2 * (items_.size() + 1) > slots_.size()) {
            grow();
        }
        const auto hash = hashOf(name);
        auto &slot = slots_[lookUp(name, hash)];
        if (slot.hash != 0) {
            return {slot.item->second, false};
        }
        // Made before the slot is taken, so that a failure leaves the map as it was.
        items_.emplace_back(name, make());
        slot = {hash, std::prev(items_.end())};
        return {slot.item->second, true};
    }

    void erase(std::string_view name) {
        if (slots_.empty()) {
            return;
        }
        auto hole = lookUp(name, hashOf(name));
        if (slots_[hole].hash == 0) {
            return;
        }
        items_.erase(slots_[hole].item);
        // Moves back each later slot of the run that may live in the hole, so no run is cut.
        for (auto next = (hole + 1) & mask(); slots_[next].hash != 0; next = (next + 1) & mask()) {
            if (((next - home(slots_[next].hash)) & mask()) >= ((next - hole) & mask())) {
                slots_[hole] = slots_[next];
                hole = next;
            }
        }
        slots_[hole] = {};
    }

    /// Empties the map without destroying its items.
    Items takeAll() noexcept {
        slots_.clear();
        return std::exchange(items_, Items());
    }

private:
    struct Slot {
        std::size_t hash = 0; // 0 for a free slot.
        typename Items::iterator item;
    };

    static std::size_t hashOf(std::string_view name) {
        return std::hash<std::string_view>()(name) | 1;
    }

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t home(std::size_t hash) const { return (hash >> 1) & mask(); }

    /// The slot holding `name`, or the free slot where it belongs.
    std::size_t lookUp(std::string_view name, std::size_t hash) const {
        auto position = home(hash);
        while (slots_[position].hash != 0 &&
               (slots_[position].hash != hash || slots_[position].item->first != name)) {
            position = (position + 1) & mask();
        }
        return position;
    }

    void grow() {
        auto old = std::exchange(slots_, Slots(slots_.empty() ? 8 : 2 * slots_.size()));
        for (const auto &slot : old) {
            if (slot.hash != 0) {
                auto position = home(slot.hash);
                while (slots_[position].hash != 0) {
                    position = (position + 1) & mask();
                }
                slots_[position] = slot;
            }
        }
    }

    using Slots = std::vector<Slot, PageAllocator<Slot>>;

    Items items_;
    Slots slots_; // A power of two in size, or empty.
};

} // namespace kemro
