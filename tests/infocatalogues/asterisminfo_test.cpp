// The asterism and artificial-satellite information builders on table entries the test
// fills, under the C and French locales; an index naming no entry writes nothing.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

double arcmin(double a) { return a / 60.0 * M_PI / 180.0; }

CatalogueInfo asterism(const AsterismEntry &entry, int count = 1, std::int16_t index = 1,
                       const QLocale &locale = QLocale::c())
{
    InfoObject o;
    o.attribute1 = index;
    CatalogueInfoServices sv;
    sv.locale = locale;
    sv.asterismEntry = [&](int i, AsterismEntry &e) {
        if (i < 1 || i > count)
            return false;
        e = entry;
        return true;
    };
    return BuildAsterismInformation(o, sv);
}

TEST(AsterismInfo, EdgeCases)
{
    struct Row {
        const char *name;
        AsterismEntry entry;
        const char *locale;
        QStringList lines;
        const char *size;   // cell 14
        const char *source; // cell 1, nullptr = none
        const char *page;   // cell 20, nullptr = none
    };
    const Row rows[] = {
        {"one size only", {{}, arcmin(25), -1, {}, -1, {}}, "C", {QStringLiteral("Taille : 25.0'")}, "25.0'", nullptr,
         nullptr},
        {"two sizes", {{}, arcmin(30), arcmin(12), QStringLiteral("Alvarez"), -1, {}}, "C",
         {QStringLiteral("Taille : 30.0' x 12.0'")}, "30.0' x 12.0'", "Alvarez", nullptr},
        {"half arcminute, no leading zero", {{}, arcmin(0.5), -1, {}, -1, {}}, "fr_FR",
         {QStringLiteral("Taille : ,5'")}, ",5'", nullptr, nullptr},
        {"page 0 and discoverer", {QStringLiteral("AL 12"), arcmin(12.34), -1, {}, 0, {}}, "fr_FR",
         {QStringLiteral("ID découvreur : AL 12"), QStringLiteral("Page : 0"), QStringLiteral("Taille : 12,3'")},
         "12,3'", nullptr, "0"},
        {"comment without label", {{}, arcmin(5), -1, {}, -1, QStringLiteral("joli")}, "C",
         {QStringLiteral("joli"), QStringLiteral("Taille : 5.0'")}, "5.0'", nullptr, nullptr},
    };
    for (const Row &row : rows) {
        const CatalogueInfo r = asterism(row.entry, 1, 1, QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(r.detailLines, row.lines) << row.name;
        ASSERT_NE(cell(r, 14), nullptr) << row.name;
        EXPECT_EQ(cell(r, 14)->text, QString::fromUtf8(row.size)) << row.name;
        EXPECT_EQ(cell(r, 14)->caption, QStringLiteral("Taille")) << row.name;
        if (row.source)
            EXPECT_EQ(cell(r, 1)->text, QString::fromUtf8(row.source)) << row.name;
        else
            EXPECT_EQ(cell(r, 1), nullptr) << row.name;
        if (row.page)
            EXPECT_EQ(cell(r, 20)->text, QString::fromUtf8(row.page)) << row.name;
        else
            EXPECT_EQ(cell(r, 20), nullptr) << row.name;
        EXPECT_EQ(r.otherItems.isEmpty(), row.entry.comment.isEmpty()) << row.name;
    }
}

TEST(AsterismInfo, IndexOutsideTheTableWritesNothing)
{
    const AsterismEntry e{QStringLiteral("x"), arcmin(5), -1, QStringLiteral("cat"), 3, QStringLiteral("c")};
    for (std::int16_t index : {std::int16_t(0), std::int16_t(2), std::int16_t(-1)}) {
        const CatalogueInfo r = asterism(e, 1, index);
        EXPECT_TRUE(r.detailLines.isEmpty()) << index;
        EXPECT_TRUE(r.cells.empty()) << index;
        EXPECT_TRUE(r.otherItems.isEmpty()) << index;
    }
}

TEST(ArtificialSatelliteInfo, FileNameInTheCatalogueCellAndNoLine)
{
    InfoObject o;
    CatalogueInfoServices sv;
    sv.satelliteFileName = [](int i, QString &f) {
        if (i != 2)
            return false;
        f = QStringLiteral("visual.txt");
        return true;
    };
    o.attribute1 = 2;
    CatalogueInfo r = BuildArtificialSatelliteInformation(o, sv);
    EXPECT_TRUE(r.detailLines.isEmpty());
    ASSERT_EQ(r.cells.size(), 1u);
    EXPECT_EQ(r.cells[0].row, 1);
    EXPECT_EQ(r.cells[0].text, QStringLiteral("visual.txt"));
    o.attribute1 = 3;
    r = BuildArtificialSatelliteInformation(o, sv);
    EXPECT_TRUE(r.cells.empty());
}

// A satellite gone from the positions (entry 0, or one the table no longer holds) says so in
// the program's French, in the details and the other information; one in the table says
// nothing of it.
TEST(ArtificialSatelliteInfo, AGoneSatelliteSaysSo)
{
    const QString gone = QStringLiteral("Ce satellite n'a plus de position pour la date de la carte (ses éléments ne "
                                        "la donnent plus, ou son fichier n'est plus affiché) : il reste à la place où "
                                        "il a été dessiné.");
    CatalogueInfoServices sv;
    sv.texts = &qor::core::EmbeddedUiTexts();
    sv.satelliteFileName = [](int i, QString &f) {
        f = QStringLiteral("stations.tle");
        return i == 1;
    };
    for (const std::int16_t entry : {0, 2, -1}) {
        InfoObject o;
        o.attribute1 = entry;
        const CatalogueInfo r = BuildArtificialSatelliteInformation(o, sv);
        EXPECT_EQ(r.detailLines, QStringList{gone}) << entry;
        EXPECT_EQ(r.otherItems, QStringList{gone}) << entry;
        EXPECT_TRUE(r.cells.empty()) << entry;
    }
    InfoObject o;
    o.attribute1 = 1;
    const CatalogueInfo r = BuildArtificialSatelliteInformation(o, sv);
    EXPECT_TRUE(r.detailLines.isEmpty());
    EXPECT_TRUE(r.otherItems.isEmpty());
}

} // namespace
