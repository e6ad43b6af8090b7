// The magnitude-band columns of the object export read through the real UCAC4 and NOMAD
// readers: small zone files in the published layouts, a chart computed on them, then the
// export of that chart's objects with its bands.
#include "../vur/publishedfixture.h"
#include "core/uitexts.h"
#include "output/export/magnitudebands.h"
#include "output/export/objectexport.h"
#include "vur/chartrecords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <map>

namespace {

using namespace qor;
using namespace published_fixture;

int zoneUcac4(double dec) { return std::min(900, int(std::floor((dec + 90.0) / 0.2)) + 1); }
int zoneNomad(double dec) { return std::min(1799, int(std::floor((dec + 90.0) * 10.0))); }

// One UCAC4 star: model 12.000, aperture 12.100, 2MASS J H K, APASS B V g r i (mmag).
std::string ucac4Record(double ra, double dec, const int jhk[3], const int apass[5])
{
    unsigned char r[78] = {};
    put32(r, std::llround(ra * 3.6e6));
    put32(r + 4, std::llround((dec + 90.0) * 3.6e6));
    put16(r + 8, 12000);
    put16(r + 10, 12100);
    r[12] = 5;
    for (int i = 0; i < 3; ++i)
        put16(r + 34 + 2 * i, jhk[i]);
    for (int i = 0; i < 5; ++i)
        put16(r + 46 + 2 * i, apass[i]);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// One NOMAD star of the full edition: B V R J H K (mmag, 30000 when absent).
std::string nomadRecord(double ra, double dec, const int mags[6])
{
    unsigned char r[88] = {};
    put32(r, std::llround(ra * 3.6e6));
    put32(r + 4, std::llround((dec + 90.0) * 3.6e6));
    for (int i = 0; i < 6; ++i)
        put32(r + 40 + 4 * i, mags[i]);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

void writeUcac4(const QTemporaryDir &dir, double ra, double dec, const int jhk[3], const int apass[5])
{
    writeBytes(dir.filePath(QStringLiteral("z%1").arg(zoneUcac4(dec), 3, 10, QLatin1Char('0'))).toStdString(),
               ucac4Record(ra, dec, jhk, apass));
}

// One star in its zone file with the accelerator of its 3.75-degree quarter.
void writeNomad(const QTemporaryDir &dir, double ra, double dec, const int mags[6])
{
    const int zone = zoneNomad(dec);
    const QString base = QString::asprintf("%03d/m%04d", zone / 10, zone);
    QDir(dir.path()).mkpath(QString::asprintf("%03d", zone / 10));
    writeBytes(dir.filePath(base + QStringLiteral(".cat")).toStdString(), nomadRecord(ra, dec, mags));
    std::string acc;
    int next = 1;
    for (int q = 0; q < 96; ++q) {
        const int n = int(ra / 3.75) == q ? 1 : 0;
        char line[64];
        std::snprintf(line, sizeof line, "%5.2f %8d %8d\n", q * 0.25, next, n);
        acc += line;
        next += n;
    }
    writeBytes(dir.filePath(base + QStringLiteral(".acc")).toStdString(), acc);
}

// The lines of the export of the chart's objects of `catalogue`, with their bands.
std::vector<std::string> exportLines(const ChartRun &run, const vur::ChartRequest &request, std::int16_t catalogue)
{
    std::vector<vur::ChartObject> objects;
    for (int i = 0; i < request.ObjectCount; ++i)
        if (run.objects[std::size_t(i)].Catalogue == catalogue)
            objects.push_back(run.objects[std::size_t(i)]);
    output::LibraryBandLookup bands;
    output::ExportInputs in;
    in.objects = objects;
    in.bands = &bands;
    in.settings.solsysDisplay = 0;
    const core::UiTexts texts;
    const std::string out = output::FormatFieldObjects(in, texts);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = out.find("\r\n", start);
        if (end == std::string::npos)
            break;
        lines.push_back(out.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string tail(const std::string &line, std::size_t fields)
{
    // The last `fields` blank-separated fields of a line (the names hold one blank).
    std::size_t at = line.size();
    for (std::size_t i = 0; i < fields && at != std::string::npos && at > 0; ++i)
        at = line.rfind(' ', at - 1);
    return at == std::string::npos ? line : line.substr(at + 1);
}

TEST(ObjectExportReaders, Ucac4AndNomadBandsFromTheirZoneFiles)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";

    QTemporaryDir ucac4Dir;
    const int jhk[3] = {10500, 10250, 10125};
    const int apass[5] = {13250, 12800, 20000, 12600, 12450};
    writeUcac4(ucac4Dir, 83.80, -5.45, jhk, apass);
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.Ucac4Displayed = 1;
    r.Ucac4_path = ucac4Dir.path().toStdString();
    ChartRun ucac4;
    ASSERT_EQ(ucac4.run(r), 0) << r.ErrorNumber;
    std::vector<std::string> lines = exportLines(ucac4, r, vur::CatalogueCode::Ucac4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "AD DE Type Magnitude Fit Model Mag Aperture Mag 2MASS J 2MASS H 2MASS K_s APASS B "
                        "APASS V APASS g APASS r APASS i Nom");
    // Magnitude, then the ten bands (APASS g at 20 is a dash), then the name.
    EXPECT_EQ(tail(lines[1], 13), "12 12 12,1 10,5 10,25 10,125 13,25 12,8 - 12,6 12,45 UCAC4 423-000001")
        << lines[1];

    QTemporaryDir nomadDir;
    const int mags[6] = {13100, 12000, 30000, 10500, 10200, 10100};
    writeNomad(nomadDir, 83.82, -5.43, mags);
    r = smallField(data, 83.82, -5.44, 0.5);
    r.NomadDisplayed = 1;
    r.Nomad_path = nomadDir.path().toStdString();
    ChartRun nomad;
    ASSERT_EQ(nomad.run(r), 0) << r.ErrorNumber;
    lines = exportLines(nomad, r, vur::CatalogueCode::Nomad);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "AD DE Type Magnitude Mag B Mag V Mag R Mag J Mag H Mag K Nom");
    // R absent (30000 in the file) is a dash.
    EXPECT_EQ(tail(lines[1], 9), "12 13,1 12 - 10,5 10,2 10,1 NOMAD 0845-0000001") << lines[1];

    // The zone file gone: the look-up fails (the line then takes the filler).
    QFile::remove(nomadDir.filePath(QStringLiteral("084/m0845.cat")));
    output::LibraryBandLookup bands;
    output::BandKey key;
    char designation[24] = "0845-0000001";
    ASSERT_TRUE(output::MakeBandKey(output::BandKeyRule::NomadZone, designation, key));
    float values[10];
    EXPECT_FALSE(bands.lookUp(vur::CatalogueCode::Nomad, key, 0.0f, 0.0f, values));
}

} // namespace
