// Input context identifiers: counting up, seeding, and the next one of this thread.
#pragma once

#include <kemro/core/inputcontext.h>

#include <cstdint>

namespace kemro {

/// Adds one to the identifier read as a 128-bit big-endian number, wrapping at the top.
void incrementUUID(InputContextUUID &uuid) noexcept;

/// Writes `value` into the last bytes, least significant byte last.
void seedUUID(InputContextUUID &uuid, std::uint64_t value) noexcept;

/// The next identifier of this thread: a per-thread counter, seeded from the monotonic clock
/// on first use, so that identifiers of one thread increase strictly.
InputContextUUID nextInputContextUUID();

} // namespace kemro
