// The element table's storage: blocks of 4 MiB and more are mapped on their own and marked for
// huge pages; a process or kernel without huge pages gets the same table in small pages.
#include "core/largepages.h"
#include "core/orbitalelementtable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/prctl.h>

namespace {

using qor::core::OrbitalElementRecord;
using qor::core::OrbitalElementRecords;

// The kB of huge pages /proc/self/smaps counts in the mapping that holds `p`; -1 when none is found.
long hugeKbAt(const void *p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) { // a mapping's first line
            inside = at >= from && at < to;
            continue;
        }
        long kb = 0;
        if (inside && std::sscanf(line.c_str(), "AnonHugePages: %ld kB", &kb) == 1)
            return kb;
    }
    return -1;
}

// Grows a table record by record past the size from which it is mapped (as an import appends),
// each record marked by its index, and checks every record afterwards.
void fillAndCheck(OrbitalElementRecords &records, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        OrbitalElementRecord r{};
        r.Elements.SemiMajorAxis = double(i);
        r.Number = std::int32_t(i);
        records.push_back(r);
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < n; ++i)
        wrong += records[i].Elements.SemiMajorAxis != double(i) || records[i].Number != std::int32_t(i);
    EXPECT_EQ(wrong, 0u);
}

constexpr std::size_t Records = (std::size_t(48) << 20) / sizeof(OrbitalElementRecord); // 48 MiB

TEST(LargePages, TableGrowsPastTheMappedSizeRecordForRecord)
{
    OrbitalElementRecords records;
    fillAndCheck(records, Records);
    ASSERT_GE(records.capacity() * sizeof(OrbitalElementRecord), qor::core::largepages::MappedFrom);
    // A mapped block starts on a 2 MiB boundary, where the kernel can place a huge page.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(records.data()) % (std::uintptr_t(2) << 20), 0u);
    records.clear();
    records.shrink_to_fit();
    fillAndCheck(records, 1000); // back below: the ordinary allocator
}

// A process for which huge pages are refused (as under a kernel set to "never"): the same table,
// in small pages.
TEST(LargePages, WithoutHugePagesTheTableWorksInSmallPages)
{
    ASSERT_EQ(::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    {
        OrbitalElementRecords records;
        fillAndCheck(records, Records);
        const long huge = hugeKbAt(records.data());
        EXPECT_EQ(huge, 0) << "the block is in huge pages although the process refuses them";
        OrbitalElementRecords copy = records; // a second block, as a table copied for an undo
        EXPECT_EQ(copy.size(), Records);
        EXPECT_EQ(copy.back().Number, std::int32_t(Records - 1));
    }
    ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

TEST(LargePages, ASizeBeyondMemoryIsRefusedAsTheStandardAllocatorRefusesIt)
{
    qor::core::LargePageAllocator<OrbitalElementRecord> allocator;
    EXPECT_THROW((void)allocator.allocate(std::size_t(-1) / sizeof(OrbitalElementRecord) + 1), std::bad_array_new_length);
    EXPECT_THROW((void)allocator.allocate(std::size_t(1) << 50), std::bad_alloc);
}

} // namespace
