// The global operator new and delete that count what the program allocates.

#include <kemro/testing/allocations.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> count{0};
std::atomic<std::uint64_t> bytes{0};
} // namespace

// Out of line, so that the compiler does not pair an inlined `free` with a `new`.
[[gnu::noinline]] void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    count.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size);
}

[[gnu::noinline]] void *operator new(std::size_t size) {
    void *memory = operator new(size, std::nothrow);
    return memory ? memory : throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void *memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }

namespace kemro::test {

Allocations allocationsSoFar() {
    return {count.load(std::memory_order_relaxed), bytes.load(std::memory_order_relaxed)};
}

} // namespace kemro::test
