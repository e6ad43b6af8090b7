// Observation-program files (*.tarv): read; a program read is written and read back to the
// same program line.
#include "fuzzsupport.h"

#include "observatory/programs/programfile.h"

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
    return 0;
}
