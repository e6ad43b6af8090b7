// Chart label texts: SAO stars from the real star details, the deep-sky, Hipparcos and
// other catalogues from their chart records.
#include "chart/labels/labeltexts.h"
#include "core/uitexts.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

using namespace qor::chart;

namespace {

vur::ChartObject record(std::int16_t catalogue, const char *designation, std::size_t length = 0)
{
    vur::ChartObject o;
    o.Catalogue = catalogue;
    std::memcpy(o.Designation, designation, length ? length : std::strlen(designation));
    return o;
}

const ConstellationNameTable &constellations()
{
    static const ConstellationNameTable table = [] {
        ConstellationNameTable t;
        qor::core::UiTexts texts;
        LoadConstellationNames(t, QStringLiteral("/nonexistent/constellations_fr.txt"), texts);
        return t;
    }();
    return table;
}

} // namespace

TEST(LabelTexts, GreekLetterNamesFollowTheLibraryCodes)
{
    EXPECT_EQ(GreekId(1), QStringLiteral("alpha"));
    EXPECT_EQ(GreekId(12), QStringLiteral("mu"));
    EXPECT_EQ(GreekId(15), QStringLiteral("omicron"));
    EXPECT_EQ(GreekId(24), QStringLiteral("omega"));
    EXPECT_TRUE(GreekId(0).isEmpty());
    EXPECT_TRUE(GreekId(25).isEmpty());
}

// SAO stars looked up in the real star details.
TEST(LabelTexts, SaoStarsOfTheCatalogue)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(QDir(data).filePath(QStringLiteral("vur.b98"))))
        GTEST_SKIP() << "no catalogue data in " << data.toStdString();
    vur::catalog::libraryStore().setFolder(data.toStdString());

    const struct {
        const char *name;
        const char *designation;
        bool appendConstellation;
        QString text;
        double distance;
    } rows[] = {
        {"proper name, French", "SAO 113271", true, QString::fromUtf8("Bételgeuse"), 498},
        {"proper name wins over Bayer", "SAO 131907", true, QStringLiteral("Rigel"), 863},
        {"Bayer letter and constellation", "SAO 113389", true, QStringLiteral("mu Ori"), 152},
        {"Bayer letter alone", "SAO 113389", false, QStringLiteral("mu"), 152},
        {"Flamsteed and constellation", "SAO 70919", true, QStringLiteral("61 Cyg"), 11},
        {"Flamsteed alone", "SAO 70919", false, QStringLiteral("61"), 11},
        {"no name, no constellation", "SAO 100000", true, QStringLiteral("SAO 100000"), 465},
        {"double star's SAO number from the supplement", "SAO 252838", true, QStringLiteral("Rigil Kentaurus"), 4},
        {"no details", "SAO 252839", true, QStringLiteral("SAO 252839"), -1},
    };
    for (const auto &r : rows) {
        LabelTextSources sources;
        sources.constellations = &constellations();
        sources.appendConstellation = r.appendConstellation;
        double distance = 0;
        EXPECT_EQ(GetObjectLabelText(record(vur::CatalogueCode::Sao, r.designation), distance, sources), r.text)
            << r.name;
        EXPECT_EQ(distance, r.distance) << r.name;
    }
}

// Star details the catalogue does not hold: a look-up that answers from a table.
TEST(LabelTexts, SaoStarRecordsRules)
{
    auto star = [](std::int16_t flamsteed, std::int16_t bayer, std::int16_t index, std::int16_t constellation,
                   std::int16_t distance) {
        vur::SaoStarRecord s;
        s.FlamsteedNumber = flamsteed;
        s.BayerLetter = bayer;
        s.BayerIndex = index;
        s.ConstellationNumber = constellation;
        s.DistanceLy = distance;
        return s;
    };
    const std::map<std::int32_t, vur::SaoStarRecord> stars = {
        {252838, star(0, 1, 1, 14, 4)},    // alpha1 Centauri
        {2, star(0, 1, 0, 14, 0)},         // superscript 0 counts
        {3, star(61, -1, -1, -1, 0)},      // Flamsteed but no constellation
        {4, star(5, 25, -1, 59, 0)},       // letter code the library does not know
        {5, star(0, -1, -1, 59, -3)},      // constellation only, distance unknown
        {8, star(0, 8, -1, 19, 0)},        // theta Canis Majoris
    };
    SaoLookup lookup = [&](std::int32_t sao, vur::SaoStarRecord &r, char *name, std::int32_t &, std::int32_t &) {
        std::memset(name, 0, 32);
        if (sao == 6)
            return std::int16_t(-1);
        const auto it = stars.find(sao);
        if (it == stars.end())
            return std::int16_t(1);
        r = it->second;
        return std::int16_t(0);
    };
    const struct {
        const char *name;
        const char *designation;
        bool appendConstellation;
        QString text;
        double distance;
    } rows[] = {
        {"letter, superscript, constellation", "SAO 252838", true, QStringLiteral("alpha 1 Cen"), 4},
        {"letter and superscript", "SAO 252838", false, QStringLiteral("alpha 1"), 4},
        {"superscript 0", "SAO 2", true, QStringLiteral("alpha 0 Cen"), -1},
        {"negative constellation hides Flamsteed", "SAO 3", true, QStringLiteral("SAO 3"), -1},
        {"unknown letter falls to Flamsteed", "SAO 4", true, QStringLiteral("5 Ori"), -1},
        {"neither letter nor Flamsteed", "SAO 5", true, QStringLiteral("SAO 5"), -1},
        {"look-up failure", "SAO 6", true, QString(), -1},
        {"not in the details", "SAO 7", true, QStringLiteral("SAO 7"), -1},
        {"abbreviation, not the genitive", "SAO 8", true, QStringLiteral("theta CMa"), -1},
    };
    for (const auto &r : rows) {
        LabelTextSources sources;
        sources.constellations = &constellations();
        sources.appendConstellation = r.appendConstellation;
        sources.infoSao = lookup;
        double distance = 0;
        EXPECT_EQ(GetObjectLabelText(record(vur::CatalogueCode::Sao, r.designation), distance, sources), r.text)
            << r.name;
        EXPECT_EQ(distance, r.distance) << r.name;
    }
}

TEST(LabelTexts, OtherCataloguesFromTheirRecords)
{
    auto with = [](vur::ChartObject o, std::int32_t number, double thirdValue, std::uint8_t flags) {
        o.Number = number;
        o.ThirdValue = thirdValue;
        o.Flags = flags;
        return o;
    };
    const struct {
        const char *name;
        vur::ChartObject object;
        QString text;
        double distance;
    } rows[] = {
        {"Messier in RNGC/IC", with(record(11, "NGC 224"), 224, 765.0, 31), QStringLiteral("M 31"), 2495},
        {"Messier without distance", with(record(6, "NGC 1976"), 1976, 0.0, 42), QStringLiteral("M 42"), 0},
        {"deep sky with distance", with(record(6, "NGC 2244"), 2244, 1500.0, 0), QStringLiteral("NGC 2244"), 4892},
        {"deep sky without distance", with(record(11, "IC 434"), -434, 0.0, 0), QStringLiteral("IC 434"), -1},
        {"Hipparcos 0.1 arcsec", with(record(17, "27989"), 100000, 0, 0), QStringLiteral("27989"), 32.6},
        {"Hipparcos 1 arcsec", with(record(17, "1"), 1000000, 0, 0), QStringLiteral("1"), 3.26},
        {"Hipparcos 0.01 arcsec", with(record(17, "2"), 10000, 0, 0), QStringLiteral("2"), 326},
        {"Hipparcos without parallax", with(record(17, "3"), 0, 0, 0), QStringLiteral("3"), -1},
        {"other catalogue cut at NUL", with(record(4, "TYC 1-2-3\0XYZ", 13), 0, 0, 0), QStringLiteral("TYC 1-2-3"), -1},
        {"other catalogue, 24 characters", with(record(19, "ABCDEFGHIJKLMNOPQRSTUVWX", 24), 0, 0, 0),
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"), -1},
        {"other catalogue ignores its number", with(record(2, "GSC 1-2"), 5000, 10, 7), QStringLiteral("GSC 1-2"), -1},
    };
    for (const auto &r : rows) {
        double distance = 0;
        EXPECT_EQ(GetObjectLabelText(r.object, distance, {}), r.text) << r.name;
        EXPECT_DOUBLE_EQ(distance, r.distance) << r.name;
    }
}
