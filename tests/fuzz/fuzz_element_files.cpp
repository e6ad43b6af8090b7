// The element file readers (MPC, JPL, IAU, TheSky, Bowell, own format): the first byte picks
// the reader and its options, the rest is the file. Every record a reader writes holds values an
// orbit can have, and the skipped lines it names are among the lines it counted; the MPC file
// reader's records are those its line reader makes of the file's lines one by one; what it
// writes is then exported.
#include "fuzzsupport.h"

#include "vur/acdomain.h"
#include "vur/acparsers.h"

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

// The records the MPC line reader makes of the file's lines: after the header ending in a line
// of dashes (within the first 60 lines), without a byte-order mark on a first line read, a line's
// carriage return, blank lines and lines beyond 4,096 bytes.
std::vector<vur::ACRecord> mpcAsteroidsLineByLine(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        std::string_view l = text.substr(from, end - from);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        from = end + 1;
    }
    std::size_t first = 0;
    for (std::size_t i = 0; i < lines.size() && i < 60; ++i)
        if (lines[i].substr(0, 5) == "-----") {
            first = i + 1;
            break;
        }
    if (first == 0 && !lines.empty() && lines[0].substr(0, 3) == "\xEF\xBB\xBF")
        lines[0].remove_prefix(3);
    std::vector<vur::ACRecord> records;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        if (l.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        vur::ACRecord r;
        if (l.size() <= 4096 && vur::ParseMpcAsteroidLine(l, r))
            records.push_back(r);
    }
    return records;
}

} // namespace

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
        const bool mpcAsteroids = (mode & 7) == 0 && kind == 1 && ignore == 1;
        const std::vector<vur::ACRecord> expected =
            mpcAsteroids ? mpcAsteroidsLineByLine(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1))
                         : std::vector<vur::ACRecord>();
        std::size_t n = 0;
        std::ifstream written(out, std::ios::binary);
        unsigned char record[vur::ACRecordSize];
        while (written.read(reinterpret_cast<char *>(record), sizeof record)) {
            vur::ACRecord r;
            vur::DecodeACRecord(record, r);
            if (!vur::ACElementsAllowed(r.IsAsteroid == 1, r.Elements, r.H, r.G))
                __builtin_trap();
            if (mpcAsteroids) {
                unsigned char want[vur::ACRecordSize];
                if (n >= expected.size())
                    __builtin_trap();
                vur::EncodeACRecord(expected[n++], want);
                if (std::memcmp(want, record, sizeof record) != 0)
                    __builtin_trap();
            }
        }
        if (mpcAsteroids && n != expected.size())
            __builtin_trap();
    }
    vur::ExportACQor(out.c_str(), 2, 0, 0, (qor::fuzz::folder() + "/export.qor").c_str());
    qor::fuzz::clearFolder();
    return 0;
}
