// The planner's object lists (*.qor): read through ParsePlannerFile; every entry read is
// written again (Windows-1252, as the list is saved) and must read back to the same kind,
// place and name bytes, and to the same line.
#include "fuzzsupport.h"

#include "core/textcodec.h"
#include "planner/plannergrid.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::writeInput("liste.qor", data, size);
    static qor::planner::PlannerList list;
    std::int16_t error = 0, line = 0;
    const vur::PlannerSky sky;
    vur::ParsePlannerFile(path, list.entries.data(), 0, list.count, qor::planner::kPlannerCapacity, error, line, sky);
    for (int i = 0; i < list.count; ++i) {
        const vur::PlannerEntry &read = list.at(i);
        const QString written = qor::planner::PlannerFileLine(read);
        if (written.isEmpty())
            continue;
        vur::PlannerEntry back;
        if (!vur::ParsePlannerLine(qor::core::encodeWindows1252(written).toStdString(), back) ||
            qor::planner::PlannerFileLine(back) != written || back.Kind != read.Kind || back.RA != read.RA ||
            back.DE != read.DE || std::memcmp(back.Name, read.Name, sizeof back.Name) != 0)
            std::abort();
    }
    return 0;
}
