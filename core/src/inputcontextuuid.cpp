// Makes input context identifiers from a per-thread counter.

#include "inputcontextuuid.h"

#include <kemro/utils/eventloop.h>

#include <ctime>

namespace kemro {

void incrementUUID(InputContextUUID &uuid) noexcept {
    for (auto byte = uuid.rbegin(); byte != uuid.rend(); ++byte) {
        if (++*byte != 0) {
            return;
        }
    }
}

void seedUUID(InputContextUUID &uuid, std::uint64_t value) noexcept {
    for (auto byte = uuid.rbegin(); value != 0 && byte != uuid.rend(); ++byte, value >>= 8) {
        *byte = static_cast<std::uint8_t>(value & 0xFF);
    }
}

InputContextUUID nextInputContextUUID() {
    thread_local InputContextUUID counter{};
    thread_local bool seeded = false;
    if (!seeded) {
        seedUUID(counter, now(CLOCK_MONOTONIC));
        seeded = true;
    }
    incrementUUID(counter);
    return counter;
}

} // namespace kemro
