// allocationsSoFar, what a program that links the counting allocator has allocated.
#pragma once

#include <cstdint>

namespace kemro::test {

/// What the program has allocated through `operator new` since it started.
struct Allocations {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

/// Counted only in programs that link KemroCountingAllocator, which replaces the global
/// `operator new` and `operator delete`.
Allocations allocationsSoFar();

} // namespace kemro::test
