// Observation-program files (*.tarv): read; a program read is written and read back to the
// same program line, its positions are read for the chart's marks and its time table is made.
#include "fuzzsupport.h"

#include "observatory/programs/positions.h"
#include "observatory/programs/programfile.h"
#include "observatory/programs/timetable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qor::observatory;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProgramFileResult r = ReadProgramText(bytes, 0.5f, -1.25f);
    if (!r.ok())
        return 0;
    if (r.program->sequences.empty() || r.program->sequences.size() > std::size_t(kMaxObservationSequences))
        std::abort();
    const ProgramFileResult back = ReadProgramText(ProgramFileBytes(*r.program, 0.5f, -1.25f), 0.5f, -1.25f);
    if (!back.ok() || back.saved.programString != r.saved.programString)
        std::abort();
    for (const ProgramPositionMark &m : ProgramPositionMarks(r.program->sequences))
        if (m.sequence < 1 || m.sequence > int(r.program->sequences.size()))
            std::abort();
    const TimeTable table = ProduceTimeTable(*r.program, TimeTableInput{});
    if (table.entries.size() > r.program->sequences.size() + 1)
        std::abort();
    for (const TimeTableEntry &e : table.entries)
        if (e.start < 0 || e.start >= 86400)
            std::abort();
    return 0;
}
