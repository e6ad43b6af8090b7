// The SAC, PGC and WDS information on the default data, through the library's look-ups:
// the texts the data build keeps beside the deep-sky lists, and the double stars of the
// data build's subset when no published summary is installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "builderfixture.h"
#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/deepskyinfo.h"
#include "vur/objectinfo.h"
#include "vur/wdssummary.h"

namespace {

using namespace builder_fixture;
using qor::info::CatalogueInfo;
using qor::info::CatalogueInfoServices;
using qor::info::InfoObject;

constexpr double Deg = M_PI / 180.0;

// A chart of the default data, 2 degrees wide, of catalogue `code` (Deepsky_database).
struct DataChart {
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(20000);
    std::vector<double> grid = std::vector<double>(3500), lines = std::vector<double>(2500),
                        horizon = std::vector<double>(800), milky = std::vector<double>(1400);
    vur::ChartRequest r;
    DataChart(double raDeg, double decDeg, void (*set)(vur::ChartRequest &))
    {
        const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
        r.ProgramFolder = r.Catalog_path = data;
        r.CentreRA = float(raDeg * Deg);
        r.CentreDE = float(decDeg * Deg);
        r.Field = float(2.0 * Deg);
        r.AspectX = 1.0f;
        r.AspectY = 0.75f;
        r.StarMagnitudeLimit = 6.0f;
        r.DeepSkyMagnitudeLimit = 1000.0f;
        r.Dsadv_inmo = 1;
        r.ObjectCapacity = 20000;
        r.GridCapacity = 3500;
        r.ConstellationLineCapacity = 2500;
        r.HorizonCapacity = 800;
        r.MilkyWayCapacity = 1400;
        r.FieldOnly = 1;
        set(r);
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        status = vur::ComputeObjectsPositions(r, 1.0, 2024.0, site, objects.data(), grid.data(), lines.data(),
                                              horizon.data(), milky.data());
    }
    std::int16_t status = 0;
    const vur::ChartObject *find(std::int16_t catalogue, const char *designation) const
    {
        for (int i = 0; i < r.ObjectCount; ++i)
            if (objects[std::size_t(i)].Catalogue == catalogue &&
                std::string(objects[std::size_t(i)].Designation) == designation)
                return &objects[std::size_t(i)];
        return nullptr;
    }
};

bool defaultData()
{
    return QFile::exists(qor::test::dataDir() + QStringLiteral("/vur.sac"));
}

CatalogueInfoServices libraryServices()
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    return sv;
}

TEST(DeepSkyDefaultData, SacAndPgcRecordsHaveTheirTexts)
{
    ASSERT_TRUE(defaultData()) << "no data folder with the deep-sky texts";
    {
        // The Pleiades in the SAC list: another designation, the constellation, the class.
        const DataChart chart(56.75, 24.117, [](vur::ChartRequest &q) { q.SacDisplayed = 1; });
        const vur::ChartObject *o = chart.find(vur::CatalogueCode::Sac, "M 45");
        ASSERT_NE(o, nullptr);
        vur::SacRecord s;
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoSac(float(o->RightAscension), float(o->Declination), s, error), 0) << error;
        EXPECT_EQ(s.otherDesignation, "Mel 22");
        EXPECT_EQ(s.objectClass, "I3rn");
        char latin[32], genitive[32], common[32], abbreviation[32];
        ASSERT_EQ(vur::ConstellationName(s.constellation, 0, latin, genitive, common, abbreviation), 0);
        EXPECT_STREQ(abbreviation, "Tau");
        CatalogueInfoServices sv = libraryServices();
        const CatalogueInfo info = qor::info::BuildSacInformation(InfoObject::from(*o), sv);
        EXPECT_EQ(cellText(info, 19), QStringLiteral("Mel 22"));
        EXPECT_EQ(cellText(info, 18), QStringLiteral("I3rn"));
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Autre désignation : Mel 22"))) << dump(info);
        // The list gives no atlas pages: neither line nor cell, no "0".
        EXPECT_FALSE(hasLineStarting(info, QStringLiteral("Uranometria"))) << dump(info);
        EXPECT_FALSE(hasLineStarting(info, QStringLiteral("Tirion"))) << dump(info);
        EXPECT_EQ(cell(info, 16), nullptr);
        EXPECT_EQ(cell(info, 17), nullptr);
    }
    {
        // M 31 in the PGC list: its morphological type and other names.
        const DataChart chart(10.6848, 41.2690, [](vur::ChartRequest &q) { q.PgcDisplayed = 1; });
        const vur::ChartObject *o = chart.find(vur::CatalogueCode::Pgc, "PGC 2557");
        ASSERT_NE(o, nullptr);
        const CatalogueInfo info = qor::info::BuildPgcInformation(InfoObject::from(*o), libraryServices());
        EXPECT_EQ(cellText(info, 17), QStringLiteral("Galaxie"));
        EXPECT_NE(cellText(info, 18), QStringLiteral("<none>")) << dump(info);
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Autres noms :"))) << dump(info);
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("  M 31"))) << dump(info);
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("  NGC 224"))) << dump(info);
        EXPECT_TRUE(cellText(info, 19).contains(QStringLiteral("UGC 454"))) << dump(info);
    }
}

TEST(DeepSkyDefaultData, DoubleStarsWithoutThePublishedSummary)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wds-subset.txt"))) << "no WDS subset";
    ASSERT_FALSE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wdsweb_summ.txt")));
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    const struct {
        const char *identifier;
        const char *discoverer;
        bool separation;
        bool dated;
    } rows[] = {
        // Sirius: its AB pair, whose companion has no place in the data: no separation
        // rather than the source's 125.7" of another pair.
        {"06451-1643", "AGC   1", false, false},
        {"00315-6257", "I   260", true, true},   // beta Tucanae: the 0.4" pair, not the 999.9 ones
        {"00030-2003", "", false, true},         // only a separation the source does not hold
    };
    for (const auto &row : rows) {
        vur::WdsPair p;
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoWDS(row.identifier, data, p, error), 0) << row.identifier << " " << error;
        if (*row.discoverer) {
            EXPECT_EQ(p.discoverer, std::string(row.discoverer)) << row.identifier;
        }
        if (row.separation) {
            EXPECT_GE(p.lastSeparation, 0.0f) << row.identifier;
            EXPECT_LT(p.lastSeparation, 999.9f) << row.identifier;
        } else {
            EXPECT_LT(p.lastSeparation, 0.0f) << row.identifier << " shows " << p.lastSeparation;
        }
        if (row.dated) {
            EXPECT_GT(p.lastYear, 1800) << row.identifier;
        }
    }
}

// The information services of the running program over the default data folder: the
// library's InfoWDS as the information window calls it.
CatalogueInfoServices wdsServices(const std::string &data)
{
    CatalogueInfoServices sv = libraryServices();
    sv.infoWds = [data](const QString &id, float, float, qor::info::WdsRecord &out, std::int32_t &error) {
        vur::WdsPair p;
        const std::int16_t r = vur::InfoWDS(id.toStdString(), data, p, error);
        auto q = [](const std::string &t) { return QString::fromLatin1(t.data(), qsizetype(t.size())); };
        out = qor::info::WdsRecord{q(p.discoverer),  q(p.components),    q(p.spectralType),   q(p.notes),
                                   q(p.durchmusterung), p.firstYear,      p.lastYear,          p.measures,
                                   p.firstAngle,     p.lastAngle,         p.firstSeparation,   p.lastSeparation,
                                   p.secondaryMagnitude, p.pmRaPrimary,   p.pmDecPrimary,      p.pmRaSecondary,
                                   p.pmDecSecondary, p.pairs};
        return r;
    };
    return sv;
}

// The WDS star of the chart at a system's primary (HIP number), WDS stars shown.
struct WdsChartStar {
    bool found = false;
    std::string designation;
    int angle = -1;
    double separation = -1.0;
};

WdsChartStar wdsChartStar(double raDeg, double decDeg, std::int32_t hip)
{
    const DataChart chart(raDeg, decDeg, [](vur::ChartRequest &q) { q.WdsDisplayed = 1; });
    WdsChartStar s;
    for (int i = 0; i < chart.r.ObjectCount; ++i) {
        const vur::ChartObject &o = chart.objects[std::size_t(i)];
        if (o.Catalogue == vur::CatalogueCode::Wds && o.Number == hip) {
            s.found = true;
            s.designation = o.Designation;
            s.angle = o.Attribute3;
            s.separation = o.ThirdValue;
        }
    }
    return s;
}

// The best-known pairs show their AB pair from the default data, as the information
// window writes it: Mizar STF1744 AB and Albireo STFA 43 AB, whose separations the
// published summary gives as 14.4" and 34.6" (Hipparcos's places: 0.3" within); a count
// of measures the data does not hold is left out.
TEST(DeepSkyDefaultData, BestKnownDoubleStarsShowTheirAbPair)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wds-subset.txt"))) << "no WDS subset";
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    const struct {
        const char *name, *identifier, *discoverer;
        float separation;
        int angle;
    } rows[] = {
        {"Mizar", "13239+5456", "STF1744", 14.4f, 152},
        {"Albireo", "19307+2758", "STFA 43", 34.6f, 54},
    };
    const CatalogueInfoServices sv = wdsServices(data);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        vur::WdsPair p;
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoWDS(row.identifier, data, p, error), 0) << error;
        EXPECT_EQ(p.discoverer, row.discoverer);
        EXPECT_EQ(p.components, "AB");
        EXPECT_NEAR(p.lastSeparation, row.separation, 0.3);
        EXPECT_NEAR(p.lastAngle, row.angle, 1);
        InfoObject o;
        std::strncpy(o.designation, row.identifier, sizeof o.designation - 1);
        const CatalogueInfo info = qor::info::BuildWdsInformation(o, sv);
        EXPECT_EQ(info.messageFirst, 0) << info.messageSecond;
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Découvreur : ") + QLatin1String(row.discoverer)))
            << dump(info);
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Composantes : AB"))) << dump(info);
        EXPECT_TRUE(hasLineStarting(info, QStringLiteral("Séparation D. O. : "))) << dump(info);
        EXPECT_FALSE(hasLineStarting(info, QStringLiteral("Nombre de mesures"))) << dump(info);
    }
}

// The twenty best-known doubles of both hemispheres whose AB pair has moved little since
// the Hipparcos epoch, against their published AB pair: discoverer, separation (arcsec)
// and position angle (degrees) of the Washington Double Star Catalog's summary
// (wdsweb_summ.txt, the last measures, of the 2010s, rounded; USNO; Mason et al. 2001,
// AJ 122, 3466).
// What a user sees: the first pair the information window shows (discoverer,
// components, last separation and angle) and the chart's WDS star at the system's
// primary (its separation and angle). Tolerances: 10 % or 1" on the separation,
// whichever is larger; 10 degrees on the angle.
TEST(DeepSkyDefaultData, TwentyBestKnownDoublesShowTheirPublishedAbPair)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wds-subset.txt"))) << "no WDS subset";
    ASSERT_FALSE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wdsweb_summ.txt")));
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    const struct {
        const char *name, *identifier, *discoverer;
        std::int32_t hip;
        double ra, dec; // J2000 place of the primary, degrees
        double separation;
        int angle;
    } rows[] = {
        // North
        {"zeta UMa (Mizar)", "13239+5456", "STF1744", 65378, 200.9814, 54.9254, 14.4, 152},
        {"beta Cyg (Albireo)", "19307+2758", "STFA 43", 95947, 292.6803, 27.9597, 34.6, 54},
        {"gamma And (Almach)", "02039+4220", "STF 205", 9640, 30.9748, 42.3297, 9.6, 63},
        {"61 Cyg", "21069+3845", "STF2758", 104214, 316.7248, 38.7494, 31.6, 152},
        {"gamma Ari", "01535+1918", "STF 180", 8832, 28.3826, 19.2939, 7.4, 1},
        {"alpha CVn (Cor Caroli)", "12560+3819", "STF1692", 63125, 194.0069, 38.3184, 19.3, 229},
        {"beta Mon", "06288-0702", "STF 919", 30867, 97.2045, -7.0331, 7.1, 132},
        {"nu Dra", "17322+5511", "STFA 35", 85829, 263.0668, 55.1730, 62.1, 311},
        {"lambda Ori", "05351+0956", "STF 738", 26207, 83.7845, 9.9342, 4.3, 44},
        {"beta Ori (Rigel)", "05145-0812", "STF 668", 24436, 78.6345, -8.2016, 9.5, 204},
        {"alpha Her", "17146+1423", "STF2140", 84345, 258.6619, 14.3903, 4.6, 103},
        {"gamma Leo (Algieba)", "10200+1950", "STF1424", 50583, 154.9931, 19.8415, 4.7, 126},
        {"epsilon1 Lyr", "18443+3940", "STF2382", 91919, 281.0848, 39.6701, 2.3, 347},
        {"zeta CrB", "15394+3638", "STF1965", 76669, 234.8445, 36.6358, 6.3, 305},
        {"eta Cas", "00491+5749", "STF  60", 3821, 12.2762, 57.8152, 13.4, 326},
        {"gamma Del", "20467+1607", "STF2727", 102532, 311.6646, 16.1243, 8.9, 265},
        // South
        {"alpha Cru (Acrux)", "12266-6306", "DUN 252", 60718, 186.6496, -63.0991, 4.0, 112},
        {"gamma Vel", "08095-4720", "DUN  65", 39953, 122.3831, -47.3366, 41.2, 220},
        {"theta Eri (Acamar)", "02583-4018", "PZ    2", 13847, 44.5653, -40.3047, 8.3, 90},
        {"alpha Lib (Zubenelgenubi)", "14509-1603", "SHJ 186", 72622, 222.7196, -16.0418, 231.0, 314},
    };
    const CatalogueInfoServices sv = wdsServices(data);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const double tolerance = std::max(1.0, 0.1 * row.separation);
        auto angleOff = [&](int angle) { return std::abs(std::remainder(double(angle - row.angle), 360.0)); };
        vur::WdsPair p;
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoWDS(row.identifier, data, p, error), 0) << error;
        EXPECT_EQ(p.discoverer, row.discoverer);
        EXPECT_EQ(p.components, "AB");
        EXPECT_NEAR(p.lastSeparation, row.separation, tolerance);
        EXPECT_LE(angleOff(p.lastAngle), 10.0) << p.lastAngle;
        // The information window's lines.
        const CatalogueInfo info = qor::info::BuildWdsInformation(objectOf(row.identifier), sv);
        EXPECT_EQ(info.messageFirst, 0) << info.messageSecond;
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Découvreur : ") + QLatin1String(row.discoverer).trimmed()))
            << dump(info);
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Composantes : AB"))) << dump(info);
        bool separationShown = false;
        for (const QString &line : info.detailLines)
            if (line.startsWith(QStringLiteral("Séparation D. O. : "))) {
                separationShown = true;
                EXPECT_NEAR(QLocale(QLocale::French).toDouble(line.mid(19)), row.separation, tolerance) << dump(info);
            }
        EXPECT_TRUE(separationShown) << dump(info);
        // The chart's WDS star at the primary.
        const WdsChartStar star = wdsChartStar(row.ra, row.dec, row.hip);
        ASSERT_TRUE(star.found);
        EXPECT_EQ(star.designation, row.identifier);
        EXPECT_NEAR(star.separation, row.separation, tolerance);
        EXPECT_LE(angleOff(star.angle), 10.0) << star.angle;
    }
}

// The pairs the issue of wide companions named: the first pair shown is the one the
// designation names, "AB", never another pair's separation nor 0. Where the default
// data cannot measure the pair (the companion has no catalogue place: Sirius B, Polaris
// B) no separation is shown; where it can, the separation lies in the range the pair
// has had since the Hipparcos epoch (orbits of the Sixth Catalog of Orbits of Visual
// Binary Stars, USNO: Castor 3.1" in 1991 to 5.5" in 2020, gamma Vir 0.4" to 3.2",
// alpha Cen 4" to 22"; epsilon Boo 2.6" to 2.9", Polaris B 18.2" to 18.6", Sirius B 3"
// to 11.5").
TEST(DeepSkyDefaultData, DesignationsNameTheirOwnPair)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wds-subset.txt"))) << "no WDS subset";
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    const struct {
        const char *name, *identifier, *discoverer;
        double low, high;
    } rows[] = {
        {"alpha Gem (Castor)", "07346+3153", "STF1110", 3.0, 5.6},
        {"gamma Vir (Porrima)", "12417-0127", "STF1670", 0.3, 3.3},
        {"epsilon Boo (Izar)", "14450+2704", "STF1877", 2.4, 3.0},
        {"alpha UMi (Polaris)", "02318+8916", "STF  93", 18.0, 18.7},
        {"alpha CMa (Sirius)", "06451-1643", "AGC   1", 3.0, 11.6},
        {"alpha Cen", "14396-6050", "RHD   1", 4.0, 22.5},
        // Struve's 748 is listed on theta1 Ori D and names A-B (8.8" to 8.9" since 1830);
        // Schaeberle's companion of Procyon has no place (2.2" to 5.0" on its orbit).
        {"theta1 Ori (Trapezium)", "05353-0523", "STF 748", 8.5, 9.3},
        {"alpha CMi (Procyon)", "07393+0514", "SHB   1", 2.2, 5.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        vur::WdsPair p;
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoWDS(row.identifier, data, p, error), 0) << error;
        EXPECT_EQ(p.discoverer, row.discoverer);
        EXPECT_EQ(p.components, "AB");
        if (p.lastSeparation >= 0.0f) {
            EXPECT_GE(p.lastSeparation, row.low);
            EXPECT_LE(p.lastSeparation, row.high);
        }
    }
    // No pair of the default data shows a separation of 0 (a pair too close to be
    // measured has none), and no Struve main-catalogue pair one beyond its 32".
    QFile f(qor::test::dataDir() + QStringLiteral("/wds-subset.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int zero = 0, wideStruve = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        const QByteArray sep = line.mid(52, 5).trimmed();
        if (sep.isEmpty())
            continue;
        if (sep.toDouble() == 0.0)
            ++zero;
        // 32" of Struve's measures in the 1820s, 40" with the widening of pairs since.
        if (line.mid(10, 3) == "STF" && line.at(13) != 'A' && line.at(13) != 'B' && sep.toDouble() >= 40.0)
            ++wideStruve;
    }
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(wideStruve, 0);
}

// Position angle (degrees, from north through east) and separation (arcsec) of a visual
// binary's companion at `year` from its orbital elements: period P (years), time of
// periastron T (year), eccentricity e, semi-major axis a (arcsec), inclination i, node
// (position angle of the line of nodes) and argument of periastron w (degrees). Meeus,
// Astronomical Algorithms, 2nd ed., ch. 57 (Kepler's equation by Newton's iteration).
struct BinaryOrbit {
    double P, T, e, a, i, node, w;
};
std::pair<double, double> orbitMeasure(const BinaryOrbit &o, double year)
{
    const double rad = M_PI / 180.0;
    const double M = 2 * M_PI * (year - o.T) / o.P;
    double E = M;
    for (int k = 0; k < 50; ++k)
        E -= (E - o.e * std::sin(E) - M) / (1 - o.e * std::cos(E));
    const double r = o.a * (1 - o.e * std::cos(E));
    const double v = 2 * std::atan(std::sqrt((1 + o.e) / (1 - o.e)) * std::tan(E / 2));
    const double u = v + o.w * rad;
    const double theta = o.node * rad + std::atan2(std::sin(u) * std::cos(o.i * rad), std::cos(u));
    const double rho = r * std::cos(u) / std::cos(theta - o.node * rad);
    return {std::fmod(theta / rad + 720.0, 360.0), rho};
}

// Orbiting pairs show the measure of the year they show as their last observation: the
// pair the star files hold of Castor, gamma Vir and delta Cyg is that of Hipparcos (1991),
// which the information window dates 1991, not an undated 1991 configuration taken for
// today's (Castor 5.5" at 52 degrees in 2021). Each shown measure is checked against its
// published orbit at the middle of the year shown: 0.15" (the 0.1" of the field) and 2
// degrees. 70 Oph's components in the star files are no configuration of a known year (2.9"
// at 165 degrees, where its orbit gives 1.6" at 208 degrees at the Hipparcos epoch): its AB
// pair is shown without a measure.
TEST(DeepSkyDefaultData, OrbitingDoublesShowTheMeasureOfTheYearTheyShow)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/wds-subset.txt"))) << "no WDS subset";
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    const struct {
        const char *name, *identifier, *discoverer;
        BinaryOrbit orbit;
        bool measured;
    } rows[] = {
        // Sixth Catalog of Orbits of Visual Binary Stars (USNO), STF1110AB, reference CIA2022d.
        {"alpha Gem (Castor)", "07346+3153", "STF1110", {459.1, 1959.59, 0.3382, 6.722, 115.107, 41.304, 251.84}, true},
        // Sixth Catalog, STF1670AB: the elements of its ephemeris for 2027 (350.0 degrees,
        // 3.664"), which they give to 0.1 degree and 0.001".
        {"gamma Vir (Porrima)", "12417-0127", "STF1670", {169.104, 2005.511, 0.8815, 3.639, 149.46, 35.34, 255.02}, true},
        // Sixth Catalog, STF2272AB: Pourbaix 2000 (A&AS 145, 215), 6.6" at 123 degrees in 2019.
        {"70 Oph", "18055+0230", "STF2272", {88.38, 1895.94, 0.4992, 4.554, 121.16, 302.12, 14.0}, false},
        // STF2579AB, the orbit of period 918 years (semi-major axis 178.8 AU at the Hipparcos
        // parallax, 19.77 mas), which gives the 2.8" at 217 degrees measured in the 2010s.
        {"delta Cyg", "19450+4508", "STF2579", {918.1, 1884.50, 0.52, 3.534, 146.9, 95.7, 129.7}, true},
    };
    const CatalogueInfoServices sv = wdsServices(data);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        vur::WdsPair p;
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoWDS(row.identifier, data, p, error), 0) << error;
        EXPECT_EQ(p.discoverer, row.discoverer);
        EXPECT_EQ(p.components, "AB");
        const CatalogueInfo info = qor::info::BuildWdsInformation(objectOf(row.identifier), sv);
        EXPECT_EQ(info.messageFirst, 0) << info.messageSecond;
        if (!row.measured) {
            EXPECT_LT(p.lastSeparation, 0.0f);
            EXPECT_FALSE(hasLineStarting(info, QStringLiteral("Séparation D. O. : "))) << dump(info);
            continue;
        }
        // A shown measure says when it holds.
        ASSERT_GT(p.lastYear, 0);
        EXPECT_TRUE(info.detailLines.contains(QStringLiteral("Dernière observation : %1").arg(p.lastYear))) << dump(info);
        const auto [angle, separation] = orbitMeasure(row.orbit, p.lastYear + 0.5);
        EXPECT_NEAR(p.lastSeparation, separation, 0.15) << "in " << p.lastYear;
        EXPECT_LE(std::abs(std::remainder(p.lastAngle - angle, 360.0)), 2.0)
            << p.lastAngle << " against " << angle << " in " << p.lastYear;
        bool shown = false;
        for (const QString &line : info.detailLines)
            if (line.startsWith(QStringLiteral("Séparation D. O. : "))) {
                shown = true;
                EXPECT_NEAR(QLocale(QLocale::French).toDouble(line.mid(19)), separation, 0.15) << dump(info);
            }
        EXPECT_TRUE(shown) << dump(info);
    }
}

} // namespace
