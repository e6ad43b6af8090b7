// The SAC, PGC and WDS information on the default data, through the library's look-ups:
// the texts the data build keeps beside the deep-sky lists, and the double stars of the
// data build's subset when no published summary is installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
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
    } rows[] = {
        {"06451-1643", "AGC   1", true},   // Sirius
        {"00315-6257", "I   260", true},   // beta Tucanae: the 0.4" pair, not the 999.9 ones
        {"00030-2003", "", false},         // only a separation the source does not hold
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
        EXPECT_GT(p.lastYear, 1800) << row.identifier;
    }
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
    CatalogueInfoServices sv = libraryServices();
    sv.infoWds = [&](const QString &id, float, float, qor::info::WdsRecord &out, std::int32_t &error) {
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

} // namespace
