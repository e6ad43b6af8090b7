#include "core/largepages.h"

#include <cstdint>

#include <sys/mman.h>

namespace qor::core::largepages {

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t roundUp(std::size_t bytes) { return (bytes + HugePage - 1) & ~(HugePage - 1); }
} // namespace

void *Map(std::size_t bytes)
{
    const std::size_t size = roundUp(bytes);
    // One huge page more than needed, then the unaligned ends given back: the block starts
    // on a 2 MiB boundary, where the kernel can place a huge page.
    void *raw = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + size + HugePage - (aligned + size); tail > 0)
        ::munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *block = reinterpret_cast<void *>(aligned);
    // Advice only: a kernel without transparent huge pages refuses it, and the block then
    // fills in small pages.
    (void)::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void Unmap(void *block, std::size_t bytes)
{
    if (block)
        ::munmap(block, roundUp(bytes));
}

} // namespace qor::core::largepages
