// The UCAC4 information builder on records the test fills, under the C and French
// locales.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"

namespace {

using namespace qor::info;
using vur::catalog::Ucac4Star;

// Checks BuildUcac4Information on stars that hold the catalogue's scaled integers, from the
// parsing of the identifier to the text of lines, cells and tips. Tests change plainStar, and
// build connects a lookup that notes the zone and number requested and answers with that star and
// a chosen status. The limits and codes of the format are gathered in one table of small changes,
// while separate tests cover the identifier, failures, the French locale and the captions. The
// texts live in a function-local static because the services hold a pointer to them.
const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}

// Values as the record holds them: mmag, 0.01 mag, 0.01 yr after 1900, 0.1 mas/yr.
Ucac4Star plainStar()
{
    Ucac4Star s;
    s.modelMmag = 12500;
    s.apertureMmag = 12600;
    s.magnitudeErrorCmag = 5;
    s.raError = 15;
    s.decError = 16;
    // In hundredths of a year after 1900, 10012 is 1900 + 100.12 = 2000.12, and 9950 below is
    // 1999.50.
    s.epochRa = 10012;
    s.epochDec = 9950;
    // In tenths of a mas per year, -123 is -12.3, the value that the French test reads as "-12,3
    // mas/an".
    s.pmRa = -123;
    s.pmDec = 45;
    s.pmRaError = 15;
    s.pmDecError = 25;
    for (int &a : s.apass)
        a = 13000;
    // 12 yields the Tycho2 line checked in the last test, whereas 40 in the table yields no
    // catalogue line.
    s.yaleFlags = 12;
    s.catalogueFlags = 300000000;
    return s;
}

struct BuildRun {
    CatalogueInfo info;
    int zone = 0, number = 0;
};

// The lookup lambda refers to run and star, both alive until the builder returns. An empty
// designation copies nothing, and one longer than the field is cut.
BuildRun build(const Ucac4Star &star, const char *designation = "451-000002", QLocale locale = QLocale::c(),
          std::int16_t status = 0)
{
    BuildRun run;
    InfoObject o;
    std::memcpy(o.designation, designation, std::min(std::strlen(designation), sizeof o.designation));
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoUcac4 = [&](std::int16_t zone, std::int32_t number, float, float, Ucac4Star &s, std::int32_t &e) {
        run.zone = zone;
        run.number = number;
        s = star;
        // The code accompanies a failing status; on success it is 0.
        e = status ? 7274 : 0;
        return status;
    };
    run.info = BuildUcac4Information(o, sv);
    return run;
}

// The loop runs to the end, so the last cell with this row number wins, and nullptr means that
// there is none. The pointer leads into i.cells, so the caller must keep the CatalogueInfo in a
// variable while using it.
const InfoCell *cell(const CatalogueInfo &i, int row)
{
    const InfoCell *found = nullptr;
    for (const InfoCell &c : i.cells)
        if (c.row == row)
            found = &c;
    return found;
}

bool hasLine(const CatalogueInfo &i, const QString &line) { return i.detailLines.contains(line); }
// Searching by the start proves a line absent whatever value it would have shown, which a
// whole-line comparison could not.
bool hasLineStarting(const CatalogueInfo &i, const QString &start)
{
    for (const QString &l : i.detailLines)
        if (l.startsWith(start))
            return true;
    return false;
}

TEST(Ucac4Info, IdentifierGivesZoneAndRunningNumber)
{
    // The leading zeros are padding: 007 must arrive as 7 and 000123 as 123.
    const BuildRun r = build(plainStar(), "007-000123");
    EXPECT_EQ(r.zone, 7);
    EXPECT_EQ(r.number, 123);
    EXPECT_EQ(r.info.messageFirst, 0);
    EXPECT_EQ(cell(r.info, 1)->text, QStringLiteral("UCAC4"));
}

TEST(Ucac4Info, FailuresLeaveOnlyTheCatalogueCell)
{
    for (const auto &[name, designation, status] :
         {std::tuple{"library fails", "451-000002", std::int16_t(-1)},
          std::tuple{"identifier does not convert", "4x1-00000a", std::int16_t(0)},
          std::tuple{"empty identifier", "", std::int16_t(0)}}) {
        // The identifier cases pass status 0, so their message has to come from the builder's own
        // check and not from the lookup.
        const BuildRun r = build(plainStar(), designation, QLocale::c(), status);
        EXPECT_EQ(r.info.messageFirst, 8497) << name;
        EXPECT_NE(r.info.messageSecond, 0) << name;
        EXPECT_TRUE(r.info.detailLines.isEmpty()) << name;
        ASSERT_EQ(r.info.cells.size(), 1u) << name;
        EXPECT_EQ(r.info.cells[0].row, 1) << name;
    }
}

TEST(Ucac4Info, EdgeCasesOfTheTable)
{
    struct Row {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // that captures would not convert.
        void (*change)(Ucac4Star &);
        int row;               // cell to look at (0: none)
        const char *cellText;  // expected text, nullptr = no cell
        const char *line;      // expected line, "" = none looked for
        const char *noLine;    // a line start that must be absent, "" = none
    };
    // The pairs of rows stand on either side of a limit: 19990 is shown as 19.99 and 20000 is left
    // out, an error of 98 is shown as 0.98 and 99 is left out. Proper motion errors up to 250 are
    // tenths, so 250 reads 25, but higher codes stand for fixed values: 251 is 27.5, 253 is 37.5,
    // 254 is 45 and 255 means no data. A type without a word keeps its line, ending after the
    // colon.
    const Row rows[] = {
        {"magnitude 20 not shown", [](Ucac4Star &s) { s.modelMmag = 20000; }, 24, nullptr, "",
         "Magnitude 'Fit Model'"},
        {"magnitude 19.99 shown", [](Ucac4Star &s) { s.modelMmag = 19990; }, 24, "19.99",
         "Magnitude 'Fit Model' : 19.99", ""},
        {"error 0.98 shown", [](Ucac4Star &s) { s.magnitudeErrorCmag = 98; }, 21, "0.98", "", ""},
        {"error 0.99 not shown", [](Ucac4Star &s) { s.magnitudeErrorCmag = 99; }, 21, nullptr, "",
         "Erreur sur la magnitude"},
        {"object type 10: empty word", [](Ucac4Star &s) { s.objectType = 10; }, 19, "", "Type objet : ", ""},
        {"object type 8", [](Ucac4Star &s) { s.objectType = 8; }, 19,
         "8 - mouvement propre UCAC4 rapide sans correspondance PPMXL", "", ""},
        {"double flag 1: code in the cell", [](Ucac4Star &s) { s.doubleStarFlag = 1; }, 23, "1",
         "Flag étoile double : composant #1 d'une étoile double valide", ""},
        {"double type 5", [](Ucac4Star &s) { s.doubleStarType = 5; }, 22, "5",
         "Type étoile double : Vraissembablement double réelle", ""},
        {"double type 9: empty word", [](Ucac4Star &s) { s.doubleStarType = 9; }, 22, "9",
         "Type étoile double : ", ""},
        {"pm error code 253 is 37.5", [](Ucac4Star &s) { s.pmRaError = 253; }, 31, "37.5",
         "Erreur mouvement propre AD : 37.5 mas/an", ""},
        {"pm error code 251 is 27.5", [](Ucac4Star &s) { s.pmRaError = 251; }, 31, "27.5", "", ""},
        {"pm error code 254 is 45", [](Ucac4Star &s) { s.pmRaError = 254; }, 31, "45", "", ""},
        {"pm error code 255: no data", [](Ucac4Star &s) { s.pmRaError = 255; }, 31, "Pas de données",
         "Erreur mouvement propre AD : Pas de données", ""},
        {"pm error 250 unchanged", [](Ucac4Star &s) { s.pmRaError = 250; }, 31, "25", "", ""},
        {"pm error in DE, 255: no data", [](Ucac4Star &s) { s.pmDecError = 255; }, 32, "Pas de données",
         "Erreur mouvement propre DE : Pas de données", ""},
        {"APASS dashes", [](Ucac4Star &s) {
             // The count and element type must match apass, as the bytes are copied as they are.
             // 20000 and 21000 become dashes, and the dash keeps the other magnitudes in their
             // places.
             const int m[5] = {20000, 13500, 21000, 12900, 12400};
             std::memcpy(s.apass, m, sizeof m);
         }, 15, "- / 13.5 / - / 12.9 / 12.4", "", ""},
        {"Yale codes out of range", [](Ucac4Star &s) { s.yaleFlags = 40; }, 0, nullptr, "",
         "Catalogue Yale SPM"},
    };
    for (const Row &row : rows) {
        // A new star for each row keeps one change from reaching the next.
        Ucac4Star s = plainStar();
        row.change(s);
        const BuildRun r = build(s);
        if (row.row != 0) {
            const InfoCell *c = cell(r.info, row.row);
            if (row.cellText == nullptr) {
                EXPECT_EQ(c, nullptr) << row.name;
            } else {
                // Stops the test here, since the next line reads through the pointer.
                ASSERT_NE(c, nullptr) << row.name;
                EXPECT_EQ(c->text, QString::fromUtf8(row.cellText)) << row.name;
            }
        }
        if (*row.line) {
            EXPECT_TRUE(hasLine(r.info, QString::fromUtf8(row.line)))
                << row.name << "\n" << r.info.detailLines.join('\n').toStdString();
        }
        if (*row.noLine) {
            EXPECT_FALSE(hasLineStarting(r.info, QString::fromUtf8(row.noLine))) << row.name;
        }
    }
}

TEST(Ucac4Info, CommaUnderTheFrenchLocale)
{
    Ucac4Star s = plainStar();
    s.apass[1] = 13500;
    const BuildRun r = build(s, "451-000002", QLocale(QLocale::French, QLocale::France));
    // 12500 mmag is 12.5 with the locale's comma; whole magnitudes such as 13 show no decimals.
    EXPECT_EQ(cell(r.info, 24)->text, QStringLiteral("12,5"));
    EXPECT_EQ(cell(r.info, 15)->text, QStringLiteral("13 / 13,5 / 13 / 13 / 13"));
    EXPECT_EQ(cell(r.info, 29)->tip, QStringLiteral("Mouvement propre AD : -12,3 mas/an"));
}

TEST(Ucac4Info, DefaultCaptionsOfTheErrorRowsAndOtherItems)
{
    const BuildRun r = build(plainStar());
    const InfoCell *ra = cell(r.info, 27);
    ASSERT_NE(ra, nullptr);
    EXPECT_FALSE(ra->setCaption);
    EXPECT_EQ(ra->tip, QStringLiteral("Erreur standard sur RA*cos(DE) à l'époque centrale : 15 mas"));
    // The flags are written as a bare integer, without group separators or exponent.
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Flags pour les 9 catalogues utilisés : 300000000")));
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Catalogue Yale SPM utilisé : Tycho2")));
    // plainStar sets no 2MASS number, and the item appears all the same with 0.
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("ID unique 2MASS : 0")));
}

} // namespace
