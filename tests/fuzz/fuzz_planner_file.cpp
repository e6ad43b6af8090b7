// The planner's object lists (*.qor): read through ParsePlannerFile; every entry read is
// written again and must read back to the same line.
#include "fuzzsupport.h"

#include "planner/plannergrid.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::writeInput("liste.qor", data, size);
    static qor::planner::PlannerList list;
    std::int16_t error = 0, line = 0;
    const vur::PlannerSky sky;
    vur::ParsePlannerFile(path, list.entries.data(), 0, list.count, qor::planner::kPlannerCapacity, error, line, sky);
    for (int i = 0; i < list.count; ++i) {
        const QString written = qor::planner::PlannerFileLine(list.at(i));
        vur::PlannerEntry back;
        if (!written.isEmpty() && (!vur::ParsePlannerLine(written.toLatin1().toStdString(), back) ||
                                   qor::planner::PlannerFileLine(back) != written))
            std::abort();
    }
    return 0;
}
