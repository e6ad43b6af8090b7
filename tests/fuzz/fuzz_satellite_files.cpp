// The satellite file list vur.sat, and the ephemeris script's tle1 and tle2 answers (the
// script's output is outside input too: a broken or replaced script can print anything).
#include "fuzzsupport.h"

#include "chart/solarsystem/artificialsatellites.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::writeInput("vur.sat", data, size);
    qor::chart::SatelliteFileList list;
    (void)qor::chart::ReadSatelliteFileList(QString::fromStdString(path), list);

    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    qor::chart::SatellitePositionTable table;
    qor::chart::AppendSatelliteRecords(line, QStringLiteral("f.tle"), 0, table);
    double ra = 0, de = 0;
    (void)qor::chart::ParseSingleSatelliteRecord(line, ra, de);
    return 0;
}
