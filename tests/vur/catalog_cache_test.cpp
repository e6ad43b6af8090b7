// The chart computation keeps, between calls, the stars carried to the last epoch
// (filled zone by zone and as deep in magnitude as needed) and the prepared object
// records of each listing. A computation that follows others must give exactly what
// the same computation gives on freshly loaded data.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "vur/computeobjects.h"

namespace {

constexpr double Deg = M_PI / 180.0;

std::string dataFolder()
{
    const QString d = qor::test::dataDir();
    return d.isEmpty() ? std::string() : QDir(d).absolutePath().toStdString();
}

enum class Listing { Sao, Hipparcos, Both };

struct Chart {
    const char *name;
    double raDeg, decDeg, fieldDeg;
    float magnitudeLimit;
    double epoch;
    Listing listing;
    bool fieldOnly;
    bool refraction = false;
    int capacity = 250000;
};

struct Result {
    std::int16_t status = 0;
    std::int16_t error = 0;
    std::vector<vur::ChartObject> objects;
};

Result compute(const std::string &data, const Chart &c)
{
    vur::ChartRequest r;
    r.Catalog_path = data;
    r.MilkyWayPath = data + "/vur.mkw";
    r.CentreRA = float(c.raDeg * Deg);
    r.CentreDE = float(c.decDeg * Deg);
    r.Field = float(c.fieldDeg * Deg);
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.SaoDisplayed = c.listing != Listing::Hipparcos ? 1 : 0;
    r.HipparcosDisplayed = c.listing != Listing::Sao ? 1 : 0;
    r.StarMagnitudeLimit = c.magnitudeLimit;
    r.ObjectCapacity = c.capacity;
    r.Refraction_used = c.refraction ? 1 : 0;
    r.GridCapacity = 13500;
    r.ConstellationLineCapacity = 7500;
    r.HorizonCapacity = 2800;
    r.MilkyWayCapacity = 3400;
    r.FieldOnly = c.fieldOnly ? 1 : 0;
    std::vector<double> grid(13500), lines(7500), horizon(2800), milkyWay(3400);
    Result out;
    out.objects.resize(std::size_t(r.ObjectCapacity));
    vur::ObserverSite site;
    site.Latitude = 48.8566 * Deg;
    site.Longitude = -2.3522 * Deg;
    out.status = vur::ComputeObjectsPositions(r, 1.3, c.epoch, site, out.objects.data(), grid.data(),
                                              lines.data(), horizon.data(), milkyWay.data());
    out.error = r.ErrorNumber;
    out.objects.resize(std::size_t(std::max(0, r.ObjectCount)));
    return out;
}

// The same chart on freshly loaded data: a computation on another (empty) folder
// drops everything the library kept.
Result computeCold(const std::string &data, const Chart &c, const std::string &emptyFolder)
{
    compute(emptyFolder, c);
    return compute(data, c);
}

std::string designation(const vur::ChartObject &o)
{
    return std::string(o.Designation, strnlen(o.Designation, sizeof o.Designation));
}

#define REQUIRE_DATA()                                                                      \
    const std::string data = dataFolder();                                                  \
    ASSERT_FALSE(data.empty()) << "No catalogue data folder: run tools/build-data.sh "     \
                                  "<build>/bin/catalog or set QOR_DATA_DIR";                \
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip")))                   \
        << "vur.hip missing in " << data

} // namespace

// Each sequence runs its charts in order on warm data; every chart must equal the same
// chart computed cold, record for record and byte for byte.
TEST(CatalogCache, ChartsAfterOthersEqualChartsOnFreshData)
{
    REQUIRE_DATA();
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const std::string emptyFolder = empty.path().toStdString();

    struct Sequence {
        const char *name;
        std::vector<Chart> charts;
    };
    const Sequence sequences[] = {
        {"a narrow field, then the whole sky at the same epoch",
         {{"Orion 5 deg", 84.0, -2.0, 5.0, 12.0f, 2026.04, Listing::Sao, true},
          {"whole sky", 90.0, 20.0, 180.0, 12.0f, 2026.04, Listing::Sao, false}}},
        {"bright stars, then fainter ones at the same epoch",
         {{"to 4", 270.0, -25.0, 60.0, 4.0f, 2026.04, Listing::Both, true},
          {"to 9", 270.0, -25.0, 60.0, 9.0f, 2026.04, Listing::Both, true},
          {"to 30", 270.0, -25.0, 60.0, 30.0f, 2026.04, Listing::Both, true}}},
        {"another epoch, then back",
         {{"2026", 266.0, 4.0, 30.0, 12.0f, 2026.04, Listing::Hipparcos, true},
          {"1900", 266.0, 4.0, 30.0, 12.0f, 1900.0, Listing::Hipparcos, true},
          {"2026 again", 266.0, 4.0, 30.0, 12.0f, 2026.04, Listing::Hipparcos, true}}},
        {"one listing, then the other",
         {{"Hipparcos", 10.0, 88.0, 40.0, 12.0f, 2010.0, Listing::Hipparcos, true},
          {"SAO", 10.0, 88.0, 40.0, 12.0f, 2010.0, Listing::Sao, true}}},
    };
    for (const Sequence &s : sequences) {
        SCOPED_TRACE(s.name);
        std::vector<Result> warm;
        compute(emptyFolder, s.charts.front());
        for (const Chart &c : s.charts)
            warm.push_back(compute(data, c));
        for (std::size_t k = 0; k < s.charts.size(); ++k) {
            SCOPED_TRACE(s.charts[k].name);
            const Result cold = computeCold(data, s.charts[k], emptyFolder);
            ASSERT_EQ(cold.status, 0) << "error " << cold.error;
            ASSERT_GT(cold.objects.size(), 0u);
            ASSERT_EQ(warm[k].status, cold.status);
            ASSERT_EQ(warm[k].objects.size(), cold.objects.size());
            for (std::size_t i = 0; i < cold.objects.size(); ++i)
                ASSERT_EQ(std::memcmp(&warm[k].objects[i], &cold.objects[i], sizeof(vur::ChartObject)), 0)
                    << "record " << i << " (" << designation(cold.objects[i]) << ")";
        }
    }
}

// Barnard's star (HIP 87937) moves 10.4" a year: a chart of another epoch computed
// after one of 2026 must show it where that epoch puts it, not where 2026 did.
TEST(CatalogCache, AnEpochChangeMovesTheStars)
{
    REQUIRE_DATA();
    const Chart at2026{"2026", 269.45, 4.69, 10.0, 12.0f, 2026.0, Listing::Hipparcos, true};
    Chart at1900 = at2026;
    at1900.epoch = 1900.0;
    auto barnard = [](const Result &r) -> const vur::ChartObject * {
        for (const vur::ChartObject &o : r.objects)
            if (designation(o) == "87937")
                return &o;
        return nullptr;
    };
    const Result a = compute(data, at2026);
    const Result b = compute(data, at1900);
    const vur::ChartObject *pa = barnard(a), *pb = barnard(b);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    // 126 years of 10.33"/yr to the north: about 21.7'.
    EXPECT_NEAR((pa->Declination - pb->Declination) / Deg * 60.0, 21.7, 0.5);
    EXPECT_NE(pa->Y, pb->Y);
}

// Every record of large star listings, byte for byte, as the star loop wrote them when
// this test was made (SHA-256 of the records of the data folder that tools/build-data.sh
// makes from its pinned sources): a faster way of writing the records must give the same
// bytes, on its short way and on the careful one (refraction, a buffer that fills up).
// When the data folder's sources change (or, for the refracted row, the refraction rule), the
// digests are written anew. Refraction moves the plane position only: the refracted listing
// keeps the J2000 angles of the carried places.
TEST(CatalogCache, StarRecordsOfWholeListingsAsWritten)
{
    REQUIRE_DATA();
    const struct {
        Chart chart;
        int count;
        const char *sha256;
        std::int16_t error = 0;
        // Whole catalogues list the stars beside the point opposite the centre too, at no place
        // on the chart (1e6): without those, the records written before they were listed.
        const char *sha256WithPlace = nullptr;
    } rows[] = {
        {{"Hipparcos whole", 90.0, 0.0, 180.0, 30.0f, 2026.04, Listing::Hipparcos, false}, 118216,
         "b63d95e31a390cb6b6437062af860e03e587904102b64bad6d79c853cdafe346", 0,
         "e07168edf75978e9c858341216a2ec26961015e19936ab40278b88030e040cf6"},
        {{"SAO whole", 90.0, 0.0, 180.0, 30.0f, 2026.04, Listing::Sao, false}, 101330,
         "e01d994a57e1866c6dd97c45dd1ea06378d73e5f8cfc551c0adc9afac85a2128", 0,
         "2671d6c9931cd7e224bdaaaf0ad8a5d4e10222a26e699cf0813e7f05000e49bc"},
        {{"both, 60 deg to 9, 1950", 270.0, -25.0, 60.0, 9.0f, 1950.0, Listing::Both, true}, 10288,
         "4c41283fd3ad9113630d9e20c1f074911271c066f61b9cc8449bd6edccb0f29a"},
        {{"both, 60 deg low in the east, refracted", 145.0, 10.0, 60.0, 9.0f, 2026.04, Listing::Both, true, true},
         9094, "56f121a99b3259cef2d21ee5969a01de9412401b286d1f748d116ec7fff56b2c"},
        {{"Hipparcos whole, the buffer full", 90.0, 0.0, 180.0, 30.0f, 2026.04, Listing::Hipparcos, false, false, 50001},
         50001, "5ad230b3b702dbd26cdb3b60a6641a675fa6d07eef73655d96753ec93e32ee78", 109},
        {{"SAO whole, the buffer full", 90.0, 0.0, 180.0, 30.0f, 2026.04, Listing::Sao, false, false, 77777},
         77777, "b4becd9ce9af8e967c4e1d294329245f25d702d4634249d1379aeb064d99bb98", 109},
    };
    for (const auto &r : rows) {
        const Result res = compute(data, r.chart);
        if (r.error == 0)
            ASSERT_EQ(res.status, 0) << r.chart.name << ": error " << res.error;
        else
            ASSERT_EQ(res.error, r.error) << r.chart.name;
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(reinterpret_cast<const char *>(res.objects.data()),
                           qsizetype(res.objects.size() * sizeof(vur::ChartObject))),
            QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(int(res.objects.size()), r.count) << r.chart.name;
        EXPECT_EQ(digest.toStdString(), r.sha256) << r.chart.name;
        if (r.sha256WithPlace) {
            std::vector<vur::ChartObject> placed;
            for (const vur::ChartObject &o : res.objects)
                if (o.X != 1e6f || o.Y != 1e6f)
                    placed.push_back(o);
            EXPECT_LT(placed.size(), res.objects.size()) << r.chart.name;
            const QByteArray withPlace = QCryptographicHash::hash(
                QByteArrayView(reinterpret_cast<const char *>(placed.data()),
                               qsizetype(placed.size() * sizeof(vur::ChartObject))),
                QCryptographicHash::Sha256).toHex();
            EXPECT_EQ(withPlace.toStdString(), r.sha256WithPlace) << r.chart.name;
        }
    }
}
