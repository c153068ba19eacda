// SignalTable, the signals of one object by name.
#pragma once

#include <kemro/utils/connectableobject.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kemro {

/// The signals of one object by name: open addressing with linear probing on the names' hashes,
/// so that a lookup with a precomputed hash is a mask, a load and one name comparison.
class SignalTable {
public:
    /// One registered signal, with the kind that was last looked up in it and the result of
    /// converting the signal to that kind's type.
    struct Slot {
        bool used = false;
        std::size_t hash = 0;
        std::string name;
        std::unique_ptr<SignalBase> signal;
        const SignalKey *lastKey = nullptr;
        void *lastTyped = nullptr;
    };

    Slot *find(const SignalKey &key) noexcept;
    /// A name that is already present keeps its signal; `signal` is then destroyed.
    void insert(std::string name, std::unique_ptr<SignalBase> signal);
    /// The signal taken out under `name`, or null; the caller destroys it once the table is whole.
    std::unique_ptr<SignalBase> extract(std::string_view name) noexcept;

private:
    std::size_t mask() const noexcept { return slots_.size() - 1; }
    void grow();
    void place(Slot slot) noexcept;
    void closeGap(std::size_t gap) noexcept;

    // The size is zero or a power of two, at least twice the count, so probes always end.
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

} // namespace kemro
