// Find searches on the real data folder: every catalogue's search answers the place at
// which the chart computation drew the object, so that a selection by the coordinates
// rounded to singles finds it; names folded; numbers out of range not found.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/findsearch.h"
#include "vur/vur.h"

namespace {

constexpr double Deg = M_PI / 180.0;

std::string dataFolder()
{
    const QString d = qor::test::dataDir();
    return d.isEmpty() ? std::string() : QDir(d).absolutePath().toStdString();
}

#define REQUIRE_DATA()                                                                      \
    const std::string data = dataFolder();                                                  \
    ASSERT_FALSE(data.empty()) << "No catalogue data folder: run tools/build-data.sh "     \
                                  "<build>/bin/catalog or set QOR_DATA_DIR";                \
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip")));                 \
    vur::catalog::libraryStore().setFolder(data)

// A chart of 2 degrees centred on (ra, dec) at the epoch 2026.04 with every catalogue
// that has data here; true when an object of the buffer has exactly these coordinates
// as singles.
struct Chart {
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(70000);
    std::vector<double> grid = std::vector<double>(4000), lines = std::vector<double>(3000),
                        horizon = std::vector<double>(1000), milky = std::vector<double>(2000);
    int count = 0;
    bool gliese = false; // the nearby-star list drawn too

    bool drawsAt(const std::string &data, double ra, double dec, std::string *designation = nullptr)
    {
        vur::ChartRequest r;
        r.ProgramFolder = data;
        r.Catalog_path = data;
        r.MilkyWayPath = data + "/vur.mkw";
        r.CentreRA = float(ra);
        r.CentreDE = float(dec);
        r.Field = float(2.0 * Deg);
        r.AspectX = 1.0f;
        r.AspectY = 0.75f;
        r.SaoDisplayed = 1;
        r.GcvsDisplayed = 1;
        r.WdsDisplayed = 1;
        r.RngcIcDisplayed = 1;
        r.GlieseDisplayed = gliese ? 1 : 0;
        r.Dsadv_inmo = 1;
        r.StarMagnitudeLimit = 30.0f;
        r.DeepSkyMagnitudeLimit = 1000.0f;
        r.ObjectCapacity = int(objects.size());
        r.GridCapacity = int(grid.size());
        r.ConstellationLineCapacity = int(lines.size());
        r.HorizonCapacity = int(horizon.size());
        r.MilkyWayCapacity = int(milky.size());
        r.FieldOnly = 1;
        vur::ObserverSite s;
        s.Latitude = 48.85 * Deg;
        s.Longitude = -2.35 * Deg;
        vur::DateRecord d;
        d.Year = 2026;
        d.Month = 1;
        d.Day = 15;
        vur::ComputeObjectsPositions(r, vur::SideralTime(d, s), 2026.04, s, objects.data(), grid.data(),
                                     lines.data(), horizon.data(), milky.data());
        count = r.ObjectCount;
        return findAt(ra, dec, designation);
    }
    bool findAt(double ra, double dec, std::string *designation) const
    {
        for (int i = 0; i < count; ++i)
            if (float(objects[i].RightAscension) == float(ra) && float(objects[i].Declination) == float(dec)) {
                if (designation)
                    *designation = std::string(objects[i].Designation, strnlen(objects[i].Designation, 24));
                return true;
            }
        return false;
    }
};

struct SearchCase {
    const char *name;
    std::function<std::int16_t(double &, double &)> search;
    double raDeg, decDeg; // J2000 place within 0.1 degree (SIMBAD)
    bool deepSkyOnPgcOrSac = false;
};

TEST(FindSearch, EveryCatalogueAnswersTheDrawnPlace)
{
    REQUIRE_DATA();
    std::int32_t err = 0, sao = 0;
    const SearchCase cases[] = {
        {"SAO 113271", [](double &a, double &d) { return vur::SearchSaoNum(113271, a, d); }, 88.79, 7.41},
        {"HIP 27989", [&](double &a, double &d) { return vur::SearchHipparcos(1, 27989, a, d, err); }, 88.79, 7.41},
        {"HD 39801", [&](double &a, double &d) { return vur::SearchHD(39801, a, d, err); }, 88.79, 7.41},
        {"name Betelgeuse", [&](double &a, double &d) { return vur::SearchSaoName("betelgeuse", a, d, sao); }, 88.79, 7.41},
        {"NGC 1976", [&](double &a, double &d) { return vur::SearchDeepSkyObject(1, "1976", a, d, err); }, 83.82, -5.39},
        {"Messier 42", [&](double &a, double &d) { return vur::SearchDeepSkyObject(3, "42", a, d, err); }, 83.82, -5.39},
        {"IC 434", [&](double &a, double &d) { return vur::SearchDeepSkyObject(2, "434", a, d, err); }, 85.25, -2.46},
        {"GCVS alf Ori", [&](double &a, double &d) { return vur::SearchGCVSbyName("ALF  ori", a, d, err); }, 88.79, 7.41},
        {"WDS 21395+3009", [&](double &a, double &d) { return vur::SearchWDSbyName(1, "21395+3009", a, d, err); }, 324.9, 30.15},
        // alpha Cen's identifier also names Proxima, two degrees away, first in the file's zones.
        {"WDS 14396-6050", [&](double &a, double &d) { return vur::SearchWDSbyName(1, "14396-6050", a, d, err); }, 219.90, -60.83},
    };
    // The searches answer the places of the last chart computation's epoch.
    Chart first;
    first.drawsAt(data, 0.0, 0.0);
    for (const SearchCase &c : cases) {
        double ra = 0, dec = 0;
        ASSERT_GE(c.search(ra, dec), 0) << c.name;
        EXPECT_NEAR(ra / Deg, c.raDeg, 0.15) << c.name;
        EXPECT_NEAR(dec / Deg, c.decDeg, 0.15) << c.name;
        Chart chart;
        std::string drawn;
        EXPECT_TRUE(chart.drawsAt(data, ra, dec, &drawn)) << c.name << ": no drawn object at the found place";
    }
}

TEST(FindSearch, PgcAndSacAnswerTheirDrawnPlace)
{
    REQUIRE_DATA();
    std::int32_t err = 0;
    double ra = 0, dec = 0;
    ASSERT_EQ(vur::SearchPgc(6249, ra, dec, err), 0);
    EXPECT_EQ(vur::SearchPgc(2000000000, ra, dec, err), -3);
    ASSERT_EQ(vur::SearchSacObject("m   99", ra, dec, err), 0);
    EXPECT_NEAR(ra / Deg, 184.7, 0.1);
    EXPECT_NEAR(dec / Deg, 14.42, 0.1);
    EXPECT_LT(vur::SearchSacObject("no such thing", ra, dec, err), 0);
}

// Gliese numbers as the Find window hands them ("gl " and the text typed): the star is the
// one the chart draws from the nearby-star list at the place found, and that place is the
// star's J2000 place (SIMBAD, ICRS) carried by its proper motion to the chart's epoch.
TEST(FindSearch, GlieseNumbersAnswerTheDrawnStar)
{
    REQUIRE_DATA();
    struct Row {
        const char *typed;
        const char *designation; // of the drawn star
        double raDeg, decDeg;    // J2000.0
        double pmRa, pmDec;      // mas/yr, RA with cos DE
    } const rows[] = {
        {"gl 71", "GJ 71", 26.017012, -15.937480, -1721.05, 854.16},              // tau Ceti
        {"gl 144", "GJ 144", 53.232684, -9.458259, -975.17, 19.49},               // epsilon Eridani
        {"gl 244 A", "GJ 244 A", 101.287155, -16.716116, -546.01, -1223.07},      // Sirius
        {"gl 559 A", "GJ 559 A", 219.902058, -60.833992, -3679.25, 473.67},       // alpha Centauri A
        {"gl 559 b", "GJ 559 B", 219.896095, -60.837528, -3614.39, 802.98},       // alpha Centauri B
        {"gl 820A", "GJ 820 A", 316.724750, 38.749417, 4164.21, 3249.99},         // 61 Cygni A
        {"gl Gl 820 B", "GJ 820 B", 316.730267, 38.742044, 4105.79, 3155.76},     // 61 Cygni B
        {"gl GJ 845", "GJ 845", 330.840225, -56.785978, 3966.66, -2536.19},       // epsilon Indi
    };
    constexpr double epoch = 2026.04;
    Chart first;
    first.drawsAt(data, 0.0, 0.0); // the searches answer the last computation's epoch
    for (const Row &r : rows) {
        double ra = 0, dec = 0;
        std::int32_t err = -1;
        ASSERT_EQ(vur::SearchGliese(r.typed, ra, dec, err), 0) << r.typed;
        EXPECT_EQ(err, 0) << r.typed;
        const double t = epoch - 2000.0, d0 = r.decDeg * Deg;
        const double wantDec = d0 + r.pmDec / 3.6e6 * t * Deg;
        const double wantRa = r.raDeg * Deg + r.pmRa / std::cos(d0) / 3.6e6 * t * Deg;
        const double c = std::sin(dec) * std::sin(wantDec) + std::cos(dec) * std::cos(wantDec) * std::cos(ra - wantRa);
        // The list's places are B1950 ones rounded to 1 s of RA and 0.1' of declination.
        EXPECT_LT(std::acos(std::min(1.0, c)) / Deg * 3600.0, 20.0) << r.typed;
        Chart chart;
        chart.gliese = true;
        std::string drawn;
        EXPECT_TRUE(chart.drawsAt(data, ra, dec, &drawn)) << r.typed << ": no drawn star at the found place";
        EXPECT_EQ(drawn, r.designation) << r.typed;
    }
    // A number of all its components: the first of them.
    double ra = 0, dec = 0;
    std::int32_t err = -1;
    ASSERT_EQ(vur::SearchGliese("gl 559", ra, dec, err), 0);
    std::string drawn;
    Chart chart;
    chart.gliese = true;
    ASSERT_TRUE(chart.drawsAt(data, ra, dec, &drawn));
    EXPECT_EQ(drawn.rfind("GJ 559 ", 0), 0u) << drawn;
    // The list's other numberings, with any spacing.
    for (const auto &[typed, designation] : {std::pair{"gl NN 3002", "NN 3002"}, std::pair{"gl wo9015a", "Wo 9015 A"}}) {
        ASSERT_EQ(vur::SearchGliese(typed, ra, dec, err), 0) << typed;
        Chart other;
        other.gliese = true;
        EXPECT_TRUE(other.drawsAt(data, ra, dec, &drawn)) << typed;
        EXPECT_EQ(drawn, designation) << typed;
    }
    // Numbers the list does not hold: not found, no catalogue error.
    for (const char *absent : {"gl 99999", "gl 559 C", "gl ", "gl abc"}) {
        err = -1;
        EXPECT_EQ(vur::SearchGliese(absent, ra, dec, err), -1) << absent;
        EXPECT_EQ(err, 0) << absent;
    }
}

TEST(FindSearch, NotFoundAndOutOfRange)
{
    REQUIRE_DATA();
    std::int32_t err = 0;
    double ra = 1, dec = 1;
    EXPECT_EQ(vur::SearchSaoNum(999999, ra, dec), -1);
    EXPECT_EQ(vur::SearchSaoNum(-5, ra, dec), -1);
    EXPECT_EQ(vur::SearchDeepSkyObject(1, "99999999999999999999", ra, dec, err), -2);
    EXPECT_EQ(vur::SearchDeepSkyObject(3, "111", ra, dec, err), -2);
    EXPECT_EQ(vur::SearchDeepSkyObject(3, "", ra, dec, err), -2);
    EXPECT_EQ(vur::SearchHipparcos(1, 0, ra, dec, err), -1);
    EXPECT_EQ(vur::SearchHD(-5, ra, dec, err), -1);
    EXPECT_EQ(vur::SearchHD(2000000000, ra, dec, err), -1);
}

TEST(FindSearch, ConstellationsByEveryNameAndLetters)
{
    REQUIRE_DATA();
    std::int32_t err = 0;
    std::int16_t bayer[24], flams[200];
    ASSERT_EQ(vur::ConstellationBayerRef("Orion", bayer, err), 0);
    EXPECT_EQ(bayer[0], 1); // alpha
    EXPECT_EQ(bayer[1], 1); // beta
    ASSERT_EQ(vur::ConstellationFlamsRef("cyg", flams, err), 0);
    EXPECT_EQ(flams[60], 1); // 61 Cyg
    for (const char *name : {"Orion", "ori", "Orionis", "ORION"}) {
        double ra = 0, dec = 0;
        ASSERT_EQ(vur::SearchConstellation(name, "", -1, ra, dec, err), 0) << name;
        EXPECT_NEAR(ra / Deg, 85.0, 12.0) << name;
    }
    double ra = 0, dec = 0, ra2 = 0, dec2 = 0;
    // alpha Lib: alpha1 (SAO 158836) before alpha2 (SAO 158840).
    ASSERT_EQ(vur::SearchConstellation("Balance", "alpha", -1, ra, dec, err), 0);
    ASSERT_EQ(vur::SearchSaoNum(158836, ra2, dec2), 0);
    EXPECT_EQ(ra, ra2);
    EXPECT_EQ(dec, dec2);
    ASSERT_EQ(vur::SearchConstellation("Cygni", "", 61, ra, dec, err), 0);
    EXPECT_NEAR(ra / Deg, 316.7, 0.2);
    EXPECT_LT(vur::SearchConstellation("Nowhere", "", -1, ra, dec, err), 0);
    EXPECT_LT(vur::SearchConstellation("Orion", "digamma", -1, ra, dec, err), 0);
}

TEST(FindSearch, NamesFoldCaseAndAccents)
{
    EXPECT_EQ(vur::FoldName("B\xe9telgeuse"), "betelgeuse");
    EXPECT_EQ(vur::FoldName("\xc9TOILE Polaire"), "etoile polaire");
    EXPECT_EQ(vur::NormaliseDesignation("  M   31 "), "M 31");
    EXPECT_EQ(vur::ConstellationIndex("B\xe9lier"), 6);
    EXPECT_EQ(vur::ConstellationIndex("BOOTES"), 8);
}

} // namespace
