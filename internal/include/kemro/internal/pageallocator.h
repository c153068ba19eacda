// PageAllocator, which maps large blocks on their own.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>

namespace kemro {

/// An allocator that takes large blocks straight from the system and the rest from the heap.
///
/// Freeing a large block of the heap makes glibc merge all free chunks and give the heap's top
/// back to the system, so that the next small allocations fault those pages in again. A block
/// mapped on its own returns just itself.
template <typename T>
class PageAllocator {
public:
    using value_type = T;

    PageAllocator() = default;
    template <typename Other>
    PageAllocator(const PageAllocator<Other> &) noexcept {}

    T *allocate(std::size_t count) {
        if (!isLarge(count)) {
            return std::allocator<T>().allocate(count);
        }
        void *block = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
        if (block == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return static_cast<T *>(block);
    }

    void deallocate(T *block, std::size_t count) noexcept {
        if (isLarge(count)) {
            munmap(block, count * sizeof(T));
        } else {
            std::allocator<T>().deallocate(block, count);
        }
    }

    friend bool operator==(const PageAllocator &, const PageAllocator &) noexcept { return true; }

private:
    // A table is written whole as soon as it is made, so its pages are best filled in one call.
#ifdef MAP_POPULATE
    static constexpr int populate = MAP_POPULATE;
#else
    static constexpr int populate = 0;
#endif
    // The size from which glibc merges free chunks when one is freed.
    static constexpr std::size_t largeBytes = 64 * 1024;

    static bool isLarge(std::size_t count) { return count >= largeBytes / sizeof(T); }
};

} // namespace kemro
