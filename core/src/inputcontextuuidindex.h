// InputContextUUIDIndex, the input contexts by identifier in one flat table.
#pragma once

#include <kemro/core/inputcontext.h>

#include <cstddef>
#include <vector>

namespace kemro {

/// The contexts by identifier, in one flat table with open addressing: a lookup reads one run of
/// adjacent slots and a context costs no allocation of its own, however many there are.
class InputContextUUIDIndex {
public:
    /// False, leaving the table as it was, when the identifier is taken.
    bool insert(const InputContextUUID &uuid, InputContext *context);
    /// Removes the entry of `uuid` only while it names `context`.
    void erase(const InputContextUUID &uuid, const InputContext *context);
    InputContext *find(const InputContextUUID &uuid) const;

private:
    struct Slot {
        InputContextUUID uuid;
        /// Null while the slot is free.
        InputContext *context = nullptr;
    };

    std::size_t home(const InputContextUUID &uuid) const;
    std::size_t next(std::size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    /// The slot holding `uuid`, or the free slot that ends its run.
    std::size_t locate(const InputContextUUID &uuid) const;
    void grow();

    /// A power of two in size, at most half full, so that runs stay short.
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    unsigned int shift_ = 64;
};

} // namespace kemro
