// The element file readers (MPC, JPL, IAU, TheSky, Bowell, own format): the first byte picks
// the reader and its options, the rest is the file. What a reader writes is then imported.
#include "fuzzsupport.h"

#include "vur/acparsers.h"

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
    switch (mode & 7) {
    case 0: vur::ParseACmpc(kind, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored); break;
    case 1: vur::ParseACjpl(kind, (mode >> 6) & 1, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored); break;
    case 2: vur::ParseACiau(kind, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored); break;
    case 3: vur::ParseACTheSky(kind, ignore, in.c_str(), out.c_str(), 2460000.5, line, ignored); break;
    case 4: vur::ParseACBowell(ignore, static_cast<std::int16_t>(mode >> 6), (mode & 8) ? "Ceres" : "", in.c_str(),
                               out.c_str(), 2460000.5, line, ignored); break;
    default: vur::ParseACQor(kind, ignore, in.c_str(), out.c_str(), line, ignored); break;
    }
    vur::ExportACQor(out.c_str(), 2, 0, 0, (qor::fuzz::folder() + "/export.qor").c_str());
    qor::fuzz::clearFolder();
    return 0;
}
