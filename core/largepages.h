#pragma once
// Storage for tables of hundreds of megabytes (the element table holds up to 1.6 million
// records of 192 bytes): a block of 4 MiB or more is mapped on its own, aligned to 2 MiB and
// marked for the kernel's transparent huge pages, so that filling it faults one 2 MiB page
// at a time instead of 512 pages of 4 KiB (the faults, not the copying, were most of the
// time of a first import of MPCORB into an empty table: each costs microseconds, tens of
// them under a virtual machine). Without huge pages (a kernel set to "never") the block
// works as any other; smaller blocks come from the ordinary allocator.
#include <cstddef>
#include <limits>
#include <new>

namespace qor::core {

namespace largepages {
// Bytes from which a block is mapped on its own.
inline constexpr std::size_t MappedFrom = std::size_t(4) << 20;
// A block of `bytes` (at least MappedFrom) aligned to 2 MiB, marked for huge pages; null
// when the system refuses the mapping.
void *Map(std::size_t bytes);
void Unmap(void *block, std::size_t bytes);
} // namespace largepages

template <class T> class LargePageAllocator {
public:
    using value_type = T;
    LargePageAllocator() noexcept = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < largepages::MappedFrom)
            return static_cast<T *>(::operator new(bytes, std::align_val_t(alignof(T))));
        void *block = largepages::Map(bytes);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T *>(block);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < largepages::MappedFrom)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            largepages::Unmap(p, bytes);
    }
    template <class U> bool operator==(const LargePageAllocator<U> &) const noexcept { return true; }
};

} // namespace qor::core
