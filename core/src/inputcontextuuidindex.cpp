// The flat open-addressing table of input contexts by identifier.

#include "inputcontextuuidindex.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kemro {

std::size_t InputContextUUIDIndex::home(const InputContextUUID &uuid) const {
    std::uint64_t high;
    std::uint64_t low;
    std::memcpy(&high, uuid.data(), sizeof high);
    std::memcpy(&low, uuid.data() + sizeof high, sizeof low);
    // Multiplicative hashing spreads the identifiers of one thread, which differ in their last
    // bytes, over the whole table; its top bits are the best mixed.
    const std::uint64_t mixed = (low ^ std::rotl(high, 32)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(mixed >> shift_);
}

std::size_t InputContextUUIDIndex::locate(const InputContextUUID &uuid) const {
    auto slot = home(uuid);
    while (slots_[slot].context && slots_[slot].uuid != uuid) {
        slot = next(slot);
    }
    return slot;
}

void InputContextUUIDIndex::grow() {
    auto old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 16 : slots_.size() * 2));
    shift_ = 64 - static_cast<unsigned int>(std::countr_zero(slots_.size()));
    for (const auto &entry : old) {
        if (entry.context) {
            slots_[locate(entry.uuid)] = entry;
        }
    }
}

bool InputContextUUIDIndex::insert(const InputContextUUID &uuid, InputContext *context) {
    if (2 * (used_ + 1) > slots_.size()) {
        grow();
    }
    auto &slot = slots_[locate(uuid)];
    if (slot.context) {
        return false;
    }
    slot = {uuid, context};
    ++used_;
    return true;
}

void InputContextUUIDIndex::erase(const InputContextUUID &uuid, const InputContext *context) {
    if (slots_.empty()) {
        return;
    }
    auto hole = locate(uuid);
    if (slots_[hole].context != context || !context) {
        return;
    }
    // Shifts back each later entry of the run that may fill the hole, so that no lookup stops
    // early at a free slot and no marker for removed entries is needed.
    for (auto slot = next(hole); slots_[slot].context; slot = next(slot)) {
        const auto wanted = home(slots_[slot].uuid);
        // The entry stays where its home lies cyclically within (hole, slot].
        const bool stays =
            hole <= slot ? hole < wanted && wanted <= slot : hole < wanted || wanted <= slot;
        if (!stays) {
            slots_[hole] = slots_[slot];
            hole = slot;
        }
    }
    slots_[hole].context = nullptr;
    --used_;
}

InputContext *InputContextUUIDIndex::find(const InputContextUUID &uuid) const {
    return slots_.empty() ? nullptr : slots_[locate(uuid)].context;
}

} // namespace kemro
