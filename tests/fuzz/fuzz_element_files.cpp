// The element file readers (MPC, JPL, IAU, TheSky, Bowell, own format): the first byte picks
// the reader and its options, the rest is the file. Every record a reader writes holds values an
// orbit can have, and the skipped lines it names are among the lines it counted; what it writes
// is then exported.
#include "fuzzsupport.h"

#include "vur/acdomain.h"
#include "vur/acparsers.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string in = qor::fuzz::writeInput("elements.txt", data + 1, size - 1);
    const std::string out = qor::fuzz::folder() + "/vur.act";
    const std::int16_t kind = (mode >> 4) & 1;
    const std::int16_t ignore = (mode >> 5) & 1;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    std::int16_t result = 0;
    switch (mode & 7) {
    case 0: result = vur::ParseACmpc(kind, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored, &skipped); break;
    case 1:
        result = vur::ParseACjpl(kind, (mode >> 6) & 1, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored,
                                 &skipped);
        break;
    case 2: result = vur::ParseACiau(kind, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored, &skipped); break;
    case 3: result = vur::ParseACTheSky(kind, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored, &skipped); break;
    case 4:
        result = vur::ParseACBowell(ignore, static_cast<std::int16_t>(mode >> 6), (mode & 8) ? "Ceres" : "",
                                    in.c_str(), out.c_str(), 2460000.5, line, ignored, &skipped);
        break;
    default: result = vur::ParseACQor(kind, ignore, in.c_str(), out.c_str(), line, ignored, &skipped); break;
    }
    if (skipped.size() > vur::ACIgnoredLinesKept || std::int64_t(skipped.size()) > ignored)
        __builtin_trap();
    if (result == 1) {
        std::ifstream written(out, std::ios::binary);
        unsigned char record[vur::ACRecordSize];
        while (written.read(reinterpret_cast<char *>(record), sizeof record)) {
            vur::ACRecord r;
            vur::DecodeACRecord(record, r);
            if (!vur::ACElementsAllowed(r.IsAsteroid == 1, r.Elements, r.H, r.G))
                __builtin_trap();
        }
    }
    vur::ExportACQor(out.c_str(), 2, 0, 0, (qor::fuzz::folder() + "/export.qor").c_str());
    qor::fuzz::clearFolder();
    return 0;
}
