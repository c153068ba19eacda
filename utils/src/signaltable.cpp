// The open-addressing table of an object's signals by name.

#include "signaltable.h"

#include <utility>

namespace kemro {
namespace {

constexpr std::size_t minimumSize = 8;

} // namespace

SignalTable::Slot *SignalTable::find(const SignalKey &key) noexcept {
    if (slots_.empty()) {
        return nullptr;
    }
    for (std::size_t i = key.hash & mask();; i = (i + 1) & mask()) {
        Slot &slot = slots_[i];
        if (!slot.used) {
            return nullptr;
        }
        // A kind's own key, once matched, names the slot's signal for as long as both exist.
        if (slot.hash == key.hash && (slot.lastKey == &key || slot.name == key.name)) {
            return &slot;
        }
    }
}

void SignalTable::insert(std::string name, std::unique_ptr<SignalBase> signal) {
    const SignalKey key(name);
    if (find(key)) {
        return;
    }
    if ((count_ + 1) * 2 > slots_.size()) {
        grow();
    }
    place({.used = true, .hash = key.hash, .name = std::move(name), .signal = std::move(signal)});
    ++count_;
}

std::unique_ptr<SignalBase> SignalTable::extract(std::string_view name) noexcept {
    Slot *slot = find(SignalKey(name));
    if (!slot) {
        return nullptr;
    }
    auto signal = std::move(slot->signal);
    closeGap(static_cast<std::size_t>(slot - slots_.data()));
    --count_;
    return signal;
}

void SignalTable::grow() {
    std::vector<Slot> old(std::max(minimumSize, slots_.size() * 2));
    slots_.swap(old);
    for (Slot &slot : old) {
        if (slot.used) {
            place(std::move(slot));
        }
    }
}

void SignalTable::place(Slot slot) noexcept {
    std::size_t i = slot.hash & mask();
    while (slots_[i].used) {
        i = (i + 1) & mask();
    }
    slots_[i] = std::move(slot);
}

// Moves back every later slot of the run whose probe would otherwise start past the gap.
void SignalTable::closeGap(std::size_t gap) noexcept {
    for (std::size_t i = (gap + 1) & mask(); slots_[i].used; i = (i + 1) & mask()) {
        const std::size_t home = slots_[i].hash & mask();
        const bool reachableWithoutGap =
            gap <= i ? gap < home && home <= i : gap < home || home <= i;
        if (!reachableWithoutGap) {
            slots_[gap] = std::move(slots_[i]);
            gap = i;
        }
    }
    slots_[gap] = Slot();
}

} // namespace kemro
