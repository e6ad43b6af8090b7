// The Gaia information builder on records the test fills: the edition decides the table,
// the EDR3 variability block, the flags that give "--", and the failures.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;
using vur::catalog::GaiaStar;
using vur::catalog::GaiaVariability;

// The values are picked so that their formatting can be recognised in a cell: 10.4 comes out as
// "10" in the DR2 table and as "10.4" in the EDR3 one, and the error 0.0123 as "0.01230".
GaiaStar fullStar()
{
    GaiaStar s;
    s.hasParallax = s.hasPmRa = s.hasPmDec = s.hasRuwe = s.hasG = s.hasBp = s.hasRp = true;
    s.parallax = 2.5;
    s.parallaxError = 0.03;
    s.pmRa = 10.4;
    s.pmDec = -5.6;
    s.pmRaError = 0.02;
    s.pmDecError = 0.025;
    s.raError = 0.0123;
    s.decError = 0.0234;
    s.ruwe = 1.01;
    s.g = 12.5;
    s.bp = 13.1;
    s.rp = 11.9;
    s.hasAstrophysics = true;
    // Zero counts as no measurement here: the DR2 table gives "--" in cell 15 and leaves out the
    // detail line.
    s.radialVelocity = 0.0;
    s.teff = 5700.0;
    s.radius = 1.2;
    s.luminosity = 1.5;
    return s;
}

// What one build sees. Left as it is, it means edition 2, a look-up that succeeds and no
// variability, so a test sets just the fields it is about.
struct GaiaCase {
    // 0 gives no table at all, 1 the DR2 table and 2 the EDR3 table.
    std::int16_t edition = 2;
    GaiaStar star = fullStar();
    std::int16_t status = 0;
    bool trovikVar = false;
    // 1 is a star listed as variable, 0 one that is not listed, and a negative value a failed
    // look-up.
    std::int16_t varStatus = 1;
    GaiaVariability variability;
    QLocale locale = QLocale::c();
    int varCalls = 0;
};

// The case is taken by non-const reference because the variability look-up counts its calls in it.
// The lambdas also hold references to it, which is enough since the builder runs before this
// function returns.
CatalogueInfo build(GaiaCase &s)
{
    InfoObject o;
    std::strcpy(o.designation, "4472832130942575872");
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = s.locale;
    sv.trovikVar = s.trovikVar;
    sv.gaiaCatalogueType = [&] { return s.edition; };
    sv.infoGaia = [&](const QString &id, double, double, GaiaStar &out, std::int32_t &e) {
        EXPECT_EQ(id, QStringLiteral("4472832130942575872"));
        // The record is handed over even when the status is a failure, so the failure test also
        // shows that none of its fields reach the result.
        out = s.star;
        e = s.status ? 8799 : 0;
        return s.status;
    };
    sv.infoTrovikVar = [&](const QString &, GaiaVariability &out, std::int32_t &e) {
        ++s.varCalls;
        out = s.variability;
        // Status 0 carries no error number: a star that is not listed is an ordinary answer.
        e = s.varStatus < 0 ? 8949 : 0;
        return s.varStatus;
    };
    return BuildGaiaInformation(o, sv);
}

TEST(GaiaInfo, EditionsAndFailures)
{
    GaiaCase none;
    // Without an edition the builder stops before it adds the catalogue cell, unlike a failed
    // look-up, which leaves that cell in place.
    none.edition = 0;
    CatalogueInfo r = build(none);
    EXPECT_EQ(r.messageFirst, 8912);
    EXPECT_TRUE(r.cells.empty()) << "not even row 1";

    GaiaCase dr2;
    dr2.edition = 1;
    r = build(dr2);
    EXPECT_EQ(cell(r, 1)->text, texts()(8798));
    EXPECT_EQ(cell(r, 29)->text, QStringLiteral("10")) << "DR2 proper motions are integers";
    EXPECT_EQ(cell(r, 15)->text, QStringLiteral("--")) << "radial velocity 0";
    EXPECT_EQ(lineStarting(r, texts()(8816)), QStringLiteral("<none>"));
    EXPECT_EQ(cell(r, 16)->text, QStringLiteral("5700"));
    EXPECT_EQ(cell(r, 13)->tip, texts()(8809) + QStringLiteral("2.5") + texts()(8810));
    // The record does hold a right ascension error, but cell 27 belongs to the EDR3 table.
    EXPECT_EQ(cell(r, 27), nullptr);

    GaiaCase failed;
    failed.status = -1;
    r = build(failed);
    EXPECT_EQ(r.messageFirst, 8799);
    EXPECT_EQ(r.messageSecond, 8799);
    EXPECT_EQ(r.cells.size(), 1u) << "only row 1";
    EXPECT_TRUE(r.detailLines.isEmpty());
}

TEST(GaiaInfo, Edr3TableAndItsDashes)
{
    GaiaCase s;
    CatalogueInfo r = build(s);
    EXPECT_EQ(cell(r, 1)->text, texts()(8917));
    EXPECT_EQ(s.varCalls, 0) << "Staradv_trovikvar 0: no variability call";
    EXPECT_EQ(cell(r, 29)->text, QStringLiteral("10.4"));
    EXPECT_EQ(cell(r, 27)->text, QStringLiteral("0.01230"));
    EXPECT_FALSE(cell(r, 27)->setCaption) << "default caption";
    EXPECT_EQ(cell(r, 27)->tip, QStringLiteral("0.01230 mas"));
    // Cell 15 depends on the edition: DR2 has the radial velocity there, EDR3 the RUWE.
    EXPECT_EQ(cell(r, 15)->tip, QStringLiteral("RUWE 1.01"));
    EXPECT_EQ(lineStarting(r, QStringLiteral("RUWE")), QStringLiteral("RUWE: 1.01"));
    EXPECT_TRUE(r.otherItems.isEmpty());
    // The temperature is still in the record, yet cell 16 stays absent: DR2 fills it, EDR3 does
    // not.
    for (int row : {16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_EQ(cell(r, row), nullptr) << row;

    // Two cleared flags turn eight cells into "--", among them cell 15, although the RUWE flag
    // itself is still set. Cell 24 keeps its value and shows the French comma.
    s.star.hasPmRa = false;
    s.star.hasBp = false;
    s.locale = QLocale(QLocale::French, QLocale::France);
    r = build(s);
    for (int row : {29, 30, 31, 32, 13, 14, 15, 25})
        EXPECT_EQ(cell(r, row)->text, QStringLiteral("--")) << row;
    EXPECT_EQ(cell(r, 24)->text, QStringLiteral("12,5"));
    EXPECT_EQ(lineStarting(r, texts()(6021)), QStringLiteral("<none>"));
}

TEST(GaiaInfo, VariabilityBlock)
{
    struct Row {
        const char *name;
        std::int16_t status, cls;
        bool classShown;
    };
    // Class 9 has a label, while 0 and 26 have none and so give neither cell 18 nor cell 23. The
    // last row keeps the valid class 9 with status 0, to show that the record is ignored when the
    // star is not listed.
    const Row rows[] = {{"listed, class ECL", 1, 9, true}, {"listed, class 0", 1, 0, false},
                        {"listed, class 26", 1, 26, false}, {"not listed", 0, 9, false}};
    for (const Row &row : rows) {
        GaiaCase s;
        s.trovikVar = true;
        s.varStatus = row.status;
        s.variability.bestClass = row.cls;
        // The score is a fraction of 255: 128 / 255 = 0.50196, shown as "0.502".
        s.variability.score255 = 128;
        s.variability.flags[0] = 1;
        s.variability.flags[5] = 1;
        s.variability.stats[0][0] = 5;
        // Magnitudes are stored in thousandths, so 12345 is shown as 12.345; the maximum, left
        // unset, is shown as 0.000.
        s.variability.stats[0][1] = 12345;
        CatalogueInfo r = build(s);
        ASSERT_NE(cell(r, 22), nullptr) << row.name;
        EXPECT_EQ(cell(r, 22)->text, row.status ? texts()(5954) : texts()(8953)) << row.name;
        EXPECT_EQ(cell(r, 18) != nullptr, row.classShown) << row.name;
        EXPECT_EQ(cell(r, 23) != nullptr, row.classShown) << row.name;
        if (row.classShown) {
            EXPECT_EQ(cell(r, 18)->text, QStringLiteral("ECL"));
            EXPECT_EQ(cell(r, 23)->text, QStringLiteral("0.502"));
        }
        // Cell 22 is the one trace of a star that is not listed, so the checks on the flags and
        // the table are skipped.
        if (row.status == 0) {
            EXPECT_EQ(cell(r, 19), nullptr) << row.name;
            EXPECT_TRUE(r.otherItems.isEmpty()) << row.name;
            continue;
        }
        EXPECT_EQ(cell(r, 19)->text, QStringLiteral("rrlyrae, eclipsing binary")) << row.name;
        ASSERT_EQ(r.otherItems.size(), 1) << row.name;
        // The whole statistics table is a single item, with CRLF between its nine lines and
        // columns aligned by spaces.
        const QStringList table = r.otherItems[0].split(QStringLiteral("\r\n"));
        ASSERT_EQ(table.size(), 9) << row.name;
        EXPECT_EQ(table[1], QStringLiteral("        nb   min     max"));
        EXPECT_EQ(table[2], QStringLiteral("mag G   5    12.345   0.000  ")) << row.name;
        EXPECT_EQ(table[5], QStringLiteral("        mean    median"));
        EXPECT_EQ(cell(r, 29)->text, QStringLiteral("10.4")) << "the EDR3 table follows";
    }
    GaiaCase failing;
    failing.trovikVar = true;
    // The star itself is found, but a failed variability look-up ends the build before the EDR3
    // table, with the builder's message first and the look-up's error second.
    failing.varStatus = -1;
    CatalogueInfo r = build(failing);
    EXPECT_EQ(r.messageFirst, 8952);
    EXPECT_EQ(r.messageSecond, 8949);
    EXPECT_EQ(r.cells.size(), 1u) << "only row 1";
}

} // namespace
