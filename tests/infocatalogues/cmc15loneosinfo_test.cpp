// The CMC15 and Loneos information builders on records the test fills, under the C and
// French locales.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

Cmc15Record plainCmc()
{
    Cmc15Record c;
    c.raDeviation = 0.05f;
    c.decDeviation = 0.06f;
    c.magDeviation = 0.02f;
    c.r = 12.5f;
    c.j = 11.0f;
    c.h = 10.5f;
    c.k = 10.25f;
    c.observations = 6;
    c.astrometric = 5;
    c.photometric = 4;
    c.photometricFlag = 1;
    return c;
}

CatalogueInfo cmc(const Cmc15Record &c, const QLocale &locale = QLocale::c(), std::int16_t status = 0,
                  QString *id = nullptr)
{
    InfoObject o;
    std::strcpy(o.designation, "CMC15 123 ");
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoCmc15 = [&](const QString &identifier, float, float, Cmc15Record &out, std::int32_t &e) {
        if (id)
            *id = identifier;
        out = c;
        e = status ? 8253 : 0;
        return status;
    };
    return BuildCmc15Information(o, sv);
}

TEST(Cmc15Info, TwelveLinesAndTheWholeIdentifier)
{
    QString id;
    const CatalogueInfo r = cmc(plainCmc(), QLocale::c(), 0, &id);
    EXPECT_EQ(id, QStringLiteral("CMC15 123 "));
    EXPECT_EQ(r.detailLines.size(), 12);
    EXPECT_TRUE(r.otherItems.isEmpty());
    for (int row : {13, 14, 15, 16, 17, 24, 25, 26, 29, 30, 31, 32}) {
        ASSERT_NE(cell(r, row), nullptr) << row;
        EXPECT_TRUE(cell(r, row)->setCaption) << row;
    }
    EXPECT_EQ(cell(r, 24)->tip, texts()(8280) + QStringLiteral("6"));
}

TEST(Cmc15Info, EdgeCases)
{
    struct Row {
        const char *name;
        void (*change)(Cmc15Record &);
        const char *locale;
        int row;
        const char *text;
        const char *tip; // nullptr: the text
    };
    const Row rows[] = {
        {"deviation 0 dashes", [](Cmc15Record &c) { c.raDeviation = 0; }, "C", 15, "---", nullptr},
        {"magnitude -1000 dashes", [](Cmc15Record &c) { c.j = -1000; }, "C", 30, "---", nullptr},
        {"magnitude -999.5 shown", [](Cmc15Record &c) { c.j = -999.5f; }, "C", 30, "-999.5", nullptr},
        {"magnitude French", [](Cmc15Record &) {}, "fr_FR", 29, "12,5", nullptr},
        {"day count 0", [](Cmc15Record &) {}, "C", 14, "26/03/1999", "26/03/1999 (0)"},
        {"negative day count", [](Cmc15Record &c) { c.epochDays = -1; }, "C", 14, "25/03/1999", "25/03/1999 (-1)"},
    };
    for (const Row &row : rows) {
        Cmc15Record c = plainCmc();
        row.change(c);
        const CatalogueInfo r = cmc(c, QLocale(QString::fromLatin1(row.locale)));
        ASSERT_NE(cell(r, row.row), nullptr) << row.name;
        EXPECT_EQ(cell(r, row.row)->text, QString::fromUtf8(row.text)) << row.name;
        EXPECT_EQ(cell(r, row.row)->tip, QString::fromUtf8(row.tip ? row.tip : row.text)) << row.name;
        EXPECT_EQ(r.detailLines.size(), 12) << row.name;
    }
}

TEST(Cmc15Info, FailureLeavesTheCatalogueCell)
{
    const CatalogueInfo r = cmc(plainCmc(), QLocale::c(), 1);
    EXPECT_EQ(r.messageFirst, 8255);
    EXPECT_EQ(r.messageSecond, 8253);
    EXPECT_EQ(r.cells.size(), 1u);
    EXPECT_TRUE(r.detailLines.isEmpty());
}

CatalogueInfo loneos(const LoneosRecord &l, const QLocale &locale = QLocale::c(), std::int16_t status = 0)
{
    InfoObject o;
    std::strcpy(o.designation, "LONEOS 1");
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoLoneos = [&](const QString &, float, float, LoneosRecord &out, std::int32_t &e) {
        out = l;
        e = status ? 6434 : 0;
        return status;
    };
    return BuildLoneosInformation(o, sv);
}

TEST(LoneosInfo, EdgeCases)
{
    struct Row {
        const char *name;
        void (*change)(LoneosRecord &);
        const char *locale;
        int lines;
        int row;
        const char *text; // nullptr = no cell
    };
    const Row rows[] = {
        {"V only", [](LoneosRecord &l) { l.v = 12.5f; l.bv = l.ub = l.vr = l.vi = -1000; }, "C", 1, 24, "12.5"},
        {"V only leaves row 25 empty", [](LoneosRecord &l) { l.v = 12.5f; l.bv = l.ub = l.vr = l.vi = -1000; }, "C",
         1, 25, nullptr},
        {"colour 0 written", [](LoneosRecord &l) { l.v = l.ub = l.vr = l.vi = -1000; }, "C", 1, 25, "0"},
        {"colour -999.5 written", [](LoneosRecord &l) { l.v = l.bv = l.ub = l.vr = -1000; l.vi = -999.5f; }, "fr_FR",
         1, 28, "-999,5"},
        {"sixteen-character GSC", [](LoneosRecord &l) { l.v = l.bv = l.ub = l.vr = l.vi = -1000; l.gsc = "0123456789ABCDEF"; },
         "C", 1, 14, "0123456789ABCDEF"},
        {"blank comment kept", [](LoneosRecord &l) { l.v = l.bv = l.ub = l.vr = l.vi = -1000; l.comment = "   "; }, "C",
         1, 16, "   "},
        {"empty comment nothing", [](LoneosRecord &l) { l.v = l.bv = l.ub = l.vr = l.vi = -1000; }, "C", 0, 16, nullptr},
    };
    for (const Row &row : rows) {
        LoneosRecord l;
        row.change(l);
        const CatalogueInfo r = loneos(l, QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(r.detailLines.size(), row.lines) << row.name;
        EXPECT_TRUE(r.otherItems.isEmpty()) << row.name;
        const InfoCell *c = cell(r, row.row);
        if (!row.text) {
            EXPECT_EQ(c, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->text, QString::fromUtf8(row.text)) << row.name;
        EXPECT_TRUE(c->setCaption) << row.name;
    }
    LoneosRecord l;
    l.v = 12.5f;
    EXPECT_EQ(cell(loneos(l), 24)->caption, texts()(5957));
}

TEST(LoneosInfo, FailureLeavesTheCatalogueCell)
{
    const CatalogueInfo r = loneos(LoneosRecord{}, QLocale::c(), 1);
    EXPECT_EQ(r.messageFirst, 6432);
    EXPECT_EQ(r.messageSecond, 6434);
    EXPECT_EQ(r.cells.size(), 1u);
}

} // namespace
