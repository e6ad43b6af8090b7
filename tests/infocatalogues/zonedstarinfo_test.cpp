// The URAT1, UCAC3 and UCAC2 information builders on records the test fills, under the
// C and French locales: the tables' conditions, flag sentences, dashes, the kind of
// UCAC2 star, identifiers and failures.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/uitexts.h"
#include "builderfixture.h"
#include "info/catalogues/catalogueinfo.h"

namespace {

using namespace qor::info;
using namespace builder_fixture;
using vur::catalog::Ucac2Star;
using vur::catalog::Ucac3Star;
using vur::catalog::Urat1Star;

// Checks the URAT1, UCAC3 and UCAC2 builders, one section for each. The sections share a pattern:
// a plain star with usable values, a run structure, a function that adds the catalogue's lookup to
// the common services and calls the builder, and tests that alter the star and read the result.
// The lookup notes what the builder asked for and hands back the star with a chosen status, so
// both the parsing of the identifier and the handling of the answer can be seen. This constant
// serves the tests that expect decimal commas.
const QLocale French(QLocale::French, QLocale::France);

// Sets what the three builders have in common and connects no lookup; the calling function adds
// its own to the returned copy. The services keep the address of the texts, not a copy.
CatalogueInfoServices baseServices(const QLocale &locale)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    return sv;
}

// ---------------------------------------------------------------- URAT1

Urat1Star plainUrat1()
{
    // These values lie inside the limits, so the full set of 26 lines and 10 other items appears;
    // the edge case table then moves one of them out. Values within an array differ from each
    // other, so a swapped order would change the text.
    Urat1Star s;
    s.scatterError = 21;
    s.modelError = 17;
    s.setsTotal = 9;
    s.setsUsed = 8;
    s.epoch = 2013.456f;
    s.magnitude = 15.5f;
    s.magnitudeError = 0.05f;
    s.referenceFlag = 1;
    s.pmRa = -12.5f;
    s.pmDec = 4.5f;
    s.pmError = 5.5f;
    // The two match flags use one set of codes: 1 is a unique match and 11 is no match at all, and
    // the first test expects both sentences.
    s.twoMassMatch = 1;
    s.apassMatch = 11;
    s.twoMassId = 42;
    s.j = 10.5f;
    s.h = 10.25f;
    s.k = 10.125f;
    // memcpy copies raw bytes, so the local arrays here and below need the element type and at
    // most the length of the field they fill.
    const float e[3] = {0.03f, 0.04f, 0.05f};
    std::memcpy(s.twoMassErrors, e, sizeof e);
    const std::int16_t cc[3] = {1, 2, 3}, ph[3] = {4, 5, 6};
    std::memcpy(s.ccFlags, cc, sizeof cc);
    std::memcpy(s.phFlags, ph, sizeof ph);
    const float a[5] = {13.5f, 13.25f, 13.0f, 12.75f, 12.5f}, ae[5] = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f};
    std::memcpy(s.apass, a, sizeof a);
    std::memcpy(s.apassErrors, ae, sizeof ae);
    s.apassNights = 6;
    s.apassObservations = 12;
    return s;
}

struct Urat1Run {
    CatalogueInfo info;
    // Both start at -1, so a zone or number of 0 passed by the builder could be told from a lookup
    // that did not run.
    int zone = -1, number = -1;
};

// The lambda works on run, star and status by reference and is called before this function
// returns. A failing status brings code 8534 with it, a successful one brings 0.
Urat1Run buildUrat1(const Urat1Star &star, const char *designation = "423-000042",
                    const QLocale &locale = QLocale::c(), std::int16_t status = 0)
{
    Urat1Run run;
    CatalogueInfoServices sv = baseServices(locale);
    sv.infoUrat1 = [&](std::int16_t zone, std::int32_t number, float, float, Urat1Star &s, std::int32_t &e) {
        run.zone = zone;
        run.number = number;
        s = star;
        e = status ? 8534 : 0;
        return status;
    };
    run.info = BuildUrat1Information(objectOf(designation), sv);
    return run;
}

TEST(Urat1Info, IdentifierLinesAndOtherItems)
{
    const Urat1Run r = buildUrat1(plainUrat1(), "001-000042");
    EXPECT_EQ(r.zone, 1);
    EXPECT_EQ(r.number, 42);
    EXPECT_EQ(r.info.detailLines.size(), 26) << dump(r.info);
    EXPECT_EQ(r.info.otherItems.size(), 10);
    // value() gives an empty string for an index past the end, so a list that is too short fails
    // the comparison instead of stopping the program.
    EXPECT_EQ(r.info.detailLines.value(0), QStringLiteral("Erreur sur la position (scatter) : 21 mas"));
    // Reference flag 1 selects this sentence; it has no label, so its place in the list is what
    // identifies it.
    EXPECT_EQ(r.info.detailLines.value(8), QStringLiteral("O.K, both coordinates used as reference star"));
    EXPECT_EQ(r.info.otherItems.value(8), QStringLiteral("2MASS: unique match"));
    EXPECT_EQ(r.info.otherItems.value(9), QStringLiteral("APASS: no match at all"));
    const InfoCell *scatter = cell(r.info, 27);
    ASSERT_NE(scatter, nullptr);
    EXPECT_TRUE(scatter->setCaption);
    EXPECT_EQ(scatter->caption, QStringLiteral("Scatter"));
    EXPECT_EQ(scatter->tip, QStringLiteral("Erreur sur la position (scatter) : 21 mas"));
    EXPECT_EQ(cell(r.info, 29)->caption, QStringLiteral("Mp AD"));
    // The contamination flags come before the slash and the others after it, each group in array
    // order.
    EXPECT_EQ(cellText(r.info, 17), QStringLiteral("1, 2, 3 / 4, 5, 6"));
    EXPECT_EQ(cell(r.info, 14)->tip, QStringLiteral("ID unique 2MASS : 42"));
    EXPECT_EQ(cell(r.info, 22)->tip, QStringLiteral("Nombre de nuits APASS : 6"));
    // These rows must stay unwritten. Row 32 holds the declination's motion error for UCAC2 and
    // UCAC4, while plainUrat1 has a single pmError.
    for (int unused : {20, 25, 26, 32})
        EXPECT_EQ(cell(r.info, unused), nullptr) << unused;
}

TEST(Urat1Info, EdgeCasesOfTheTable)
{
    struct Row {
        const char *name;
        void (*change)(Urat1Star &);
        // Captureless lambdas convert to this pointer; the star passed in is a copy made for one
        // row.
        int row;
        const char *cellText;   // "<none>" when the cell is not written
        const char *line;       // a detail line expected whole, "" none
        const char *noLine;     // a line start that must be absent, "" none
    };
    // The rows test both sides of the limits: a magnitude of 29.99 is shown and 30 is not, a
    // photometric error of 0.89 is shown and 0.9 is not. The float 0.9f lies slightly below the
    // double 0.9, so a comparison with a double limit would let it through and fail here. Inside a
    // group, a value at or above its limit becomes a dash, which keeps the other values in place.
    // Match flags 0, 2 and 12 have no meaning of their own and give the "unknown value" sentence.
    const Row rows[] = {
        {"model magnitude 30 left out", [](Urat1Star &s) { s.magnitude = 30.0f; }, 24, "<none>", "",
         "Magnitude 'Fit Model'"},
        {"model magnitude 29.99 shown", [](Urat1Star &s) { s.magnitude = 29.99f; }, 24, "29.99",
         "Magnitude 'Fit Model' : 29.99", ""},
        {"photometric error 0.9 left out", [](Urat1Star &s) { s.magnitudeError = 0.9f; }, 21, "<none>", "",
         "Erreur photométrique"},
        {"photometric error 0.89 shown", [](Urat1Star &s) { s.magnitudeError = 0.89f; }, 21, "0.89", "", ""},
        {"2MASS error 9 dashed", [](Urat1Star &s) { s.twoMassErrors[1] = 9.0f; }, 18, "0.03 / - / 0.05", "", ""},
        {"APASS magnitude 30 dashed", [](Urat1Star &s) { s.apass[2] = 30.0f; }, 15,
         "13.5 / 13.25 / - / 12.75 / 12.5", "", ""},
        {"APASS error order", [](Urat1Star &) {}, 19, "0.01 / 0.02 / 0.03 / 0.04 / 0.05", "", ""},
        {"APASS error 9 dashed", [](Urat1Star &s) { s.apassErrors[4] = 9.5f; }, 19,
         "0.01 / 0.02 / 0.03 / 0.04 / -", "", ""},
        {"match flag 0", [](Urat1Star &s) { s.twoMassMatch = 0; }, 0, "", "2MASS: unknown value for match flag", ""},
        {"match flag 2", [](Urat1Star &s) { s.apassMatch = 2; }, 0, "", "APASS: unknown value for match flag", ""},
        {"match flag 12", [](Urat1Star &s) { s.twoMassMatch = 12; }, 0, "", "2MASS: unknown value for match flag",
         ""},
        {"match flag 7", [](Urat1Star &s) { s.twoMassMatch = 7; }, 0, "",
         "2MASS: 2nd catalog multiple match, use closest positional match", ""},
        {"reference flag 9", [](Urat1Star &s) { s.referenceFlag = 9; }, 0, "",
         "Excluded because outside of adopted UCAC4 magnitude range", ""},
    };
    for (const Row &row : rows) {
        Urat1Star s = plainUrat1();
        row.change(s);
        const Urat1Run r = buildUrat1(s);
        // Row 0 marks a case that concerns lines alone, so its cellText is not looked at.
        if (row.row != 0) {
            EXPECT_EQ(cellText(r.info, row.row), QString::fromUtf8(row.cellText)) << row.name;
        }
        if (*row.line) {
            EXPECT_TRUE(r.info.detailLines.contains(QString::fromUtf8(row.line))) << row.name << "\n" << dump(r.info);
        }
        if (*row.noLine) {
            EXPECT_FALSE(hasLineStarting(r.info, QString::fromUtf8(row.noLine))) << row.name;
        }
    }
}

TEST(Urat1Info, ReferenceFlagOutsideTheTableGivesEmptyLines)
{
    // The table of sentences must not be read at 10 or -1. The builder still adds an empty entry,
    // so the count of other items stays 10 and the items behind it keep their index.
    for (std::int16_t flag : {std::int16_t(10), std::int16_t(-1)}) {
        Urat1Star s = plainUrat1();
        s.referenceFlag = flag;
        const Urat1Run r = buildUrat1(s);
        EXPECT_EQ(r.info.detailLines.value(8), QString()) << flag;
        EXPECT_EQ(r.info.otherItems.value(3), QString()) << flag;
        EXPECT_EQ(r.info.otherItems.size(), 10) << flag;
    }
}

TEST(Urat1Info, FrenchCommasAndFailures)
{
    Urat1Star s = plainUrat1();
    // Puts a dash between two decimals, to show that the comma changes the numbers and leaves the
    // dash and slashes alone.
    s.twoMassErrors[1] = 9.0f;
    const Urat1Run fr = buildUrat1(s, "423-000042", French);
    EXPECT_EQ(cellText(fr.info, 18), QStringLiteral("0,03 / - / 0,05"));
    EXPECT_EQ(cell(fr.info, 29)->tip, QStringLiteral("Mouvement propre AD : -12,5 mas/an"));
    for (const auto &[name, designation, status] :
         {std::tuple{"library fails", "423-000042", std::int16_t(-1)},
          std::tuple{"identifier does not convert", "4x3-00004z", std::int16_t(0)}}) {
        // Both cases must end with the same two messages. With the bad identifier the status is 0
        // and the lambda would report code 0, so 8534 has to come from the builder itself.
        const Urat1Run r = buildUrat1(plainUrat1(), designation, QLocale::c(), status);
        EXPECT_EQ(r.info.messageFirst, 8498) << name;
        EXPECT_EQ(r.info.messageSecond, 8534) << name;
        EXPECT_TRUE(r.info.detailLines.isEmpty()) << name;
        EXPECT_TRUE(r.info.otherItems.isEmpty()) << name;
        // Must stop the test when the list is empty, because the next line reads its first cell.
        ASSERT_EQ(r.info.cells.size(), 1u) << name;
        EXPECT_EQ(r.info.cells[0].text, QStringLiteral("URAT1")) << name;
    }
}

// ---------------------------------------------------------------- UCAC3

Ucac3Star plainUcac3()
{
    // All the magnitudes set here are usable; -1000 is the value that means missing and is left to
    // the table. The SuperCosmos fields keep their defaults until the test of that block sets
    // them.
    Ucac3Star s;
    s.modelMagnitude = 14.5f;
    s.apertureMagnitude = 14.25f;
    s.magnitudeError = 0.05f;
    s.raError = 15;
    s.decError = 16;
    s.epochRa = 2000.12f;
    s.epochDec = 1999.5f;
    s.pmRa = -12.5f;
    s.pmDec = 4.5f;
    s.pmRaError = 1.5f;
    s.pmDecError = 2.5f;
    s.j = 12.5f;
    s.h = 12.25f;
    s.k = 12.0f;
    // Six different digits, so that an exchange of the two groups or of the order inside one shows
    // in cell 17.
    const std::int16_t cc[3] = {1, 2, 3}, ph[3] = {4, 5, 6};
    std::memcpy(s.ccFlags, cc, sizeof cc);
    std::memcpy(s.phFlags, ph, sizeof ph);
    // Copies the ten digits without a terminating zero, so the text has to be read by the length
    // of the field.
    std::memcpy(s.mmfFlags, "0123456789", 10);
    // Type 3 reads "QSO connu" and catalogue 2 reads "Tycho2" in the other items; the table uses
    // the codes just outside the range.
    s.yaleType = 3;
    s.yaleCatalogue = 2;
    s.mposNumber = 777;
    return s;
}

struct Ucac3Run {
    CatalogueInfo info;
    // -1 means that the lookup has not run.
    int zone = -1, number = -1;
};

// Works as buildUrat1 does, with the UCAC3 lookup and its error code 6812.
Ucac3Run buildUcac3(const Ucac3Star &star, const char *designation = "170-000042",
                    const QLocale &locale = QLocale::c(), std::int16_t status = 0)
{
    Ucac3Run run;
    CatalogueInfoServices sv = baseServices(locale);
    sv.infoUcac3 = [&](std::int16_t zone, std::int32_t number, float, float, Ucac3Star &s, std::int32_t &e) {
        run.zone = zone;
        run.number = number;
        s = star;
        e = status ? 6812 : 0;
        return status;
    };
    run.info = BuildUcac3Information(objectOf(designation), sv);
    return run;
}

TEST(Ucac3Info, IdentifierDefaultsAndOtherItems)
{
    const Ucac3Run r = buildUcac3(plainUcac3(), "007-000123");
    // "007-000123" is split at the dash and both halves are read as decimal numbers, so the zeros
    // in front vanish.
    EXPECT_EQ(r.zone, 7);
    EXPECT_EQ(r.number, 123);
    EXPECT_EQ(cellText(r.info, 1), QStringLiteral("UCAC3"));
    const InfoCell *ra = cell(r.info, 27);
    ASSERT_NE(ra, nullptr);
    // Rows 27 and 28 bring no caption of their own here, unlike row 27 of URAT1, which is renamed
    // "Scatter".
    EXPECT_FALSE(ra->setCaption);
    EXPECT_EQ(ra->tip, QStringLiteral("Erreur standard sur RA*cos(DE) à l'époque centrale : 15 mas"));
    EXPECT_FALSE(cell(r.info, 28)->setCaption);
    EXPECT_EQ(cellText(r.info, 17), QStringLiteral("1, 2, 3 / 4, 5, 6"));
    // Row 15 holds the MPOS number for UCAC3, whereas URAT1 puts its APASS magnitudes there; a row
    // number has no fixed meaning across catalogues.
    EXPECT_EQ(cellText(r.info, 15), QStringLiteral("777"));
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Flags mmf pour les 10 catalogues utilisés : 0123456789")));
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Type objet Yale SPM : QSO connu")));
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Catalogue Yale SPM utilisé : Tycho2")));
    // Lines 5, 8-11, 18 and 23-28: twelve items.
    EXPECT_EQ(r.info.otherItems.size(), 12) << r.info.otherItems.join('\n').toStdString();
}

TEST(Ucac3Info, EdgeCasesOfTheTable)
{
    struct Row {
        const char *name;
        void (*change)(Ucac3Star &);
        int row;
        const char *cellText;
        const char *line;
        const char *noLine;
    };
    // A missing model magnitude must not hide the aperture magnitude, as the two are judged apart.
    // An error of 0 is shown and -0.001 is not, so the limit is the sign. Codes without a word
    // still write their line: the object type's cell is then empty because it shows the word,
    // while the double star flag's cell keeps the digit 9. Yale codes out of range drop their line
    // instead; 4 and -1 are outside for the type, 0 and 8 for the catalogue.
    const Row rows[] = {
        {"model magnitude -1000 left out", [](Ucac3Star &s) { s.modelMagnitude = -1000.0f; }, 24, "<none>", "",
         "Magnitude 'Fit Model'"},
        {"aperture kept when model missing", [](Ucac3Star &s) { s.modelMagnitude = -1000.0f; s.apertureMagnitude = 14.2f; },
         25, "14.2", "Magnitude 'Aperture' : 14.2", ""},
        {"magnitude error 0 shown", [](Ucac3Star &s) { s.magnitudeError = 0.0f; }, 21, "0",
         "Erreur sur la magnitude : 0", ""},
        {"magnitude error below 0 left out", [](Ucac3Star &s) { s.magnitudeError = -0.001f; }, 21, "<none>", "",
         "Erreur sur la magnitude"},
        {"object type 4: empty word", [](Ucac3Star &s) { s.objectType = 4; }, 19, "", "Type objet : ", ""},
        {"object type -2", [](Ucac3Star &s) { s.objectType = -2; }, 19, "Possible diffraction", "", ""},
        {"double flag 5", [](Ucac3Star &s) { s.doubleStarFlag = 5; }, 23, "5",
         "Flag étoile double : composante primaire d'une double réelle", ""},
        {"double flag 9: empty word", [](Ucac3Star &s) { s.doubleStarFlag = 9; }, 23, "9",
         "Flag étoile double : ", ""},
        {"2MASS H missing", [](Ucac3Star &s) { s.h = -1000.0f; }, 16, "12.5 / - / 12", "", ""},
        {"empty mmf flags", [](Ucac3Star &s) { std::memset(s.mmfFlags, 0, sizeof s.mmfFlags); }, 0, "",
         "Flags mmf pour les 10 catalogues utilisés : ", ""},
        {"Yale type 4 and catalogue 0", [](Ucac3Star &s) { s.yaleType = 4; s.yaleCatalogue = 0; }, 0, "", "",
         "Type objet Yale SPM"},
        {"Yale type -1 and catalogue 8", [](Ucac3Star &s) { s.yaleType = -1; s.yaleCatalogue = 8; }, 0, "", "",
         "Catalogue Yale SPM"},
    };
    for (const Row &row : rows) {
        // The copy is renewed for each row, so the changes do not add up.
        Ucac3Star s = plainUcac3();
        row.change(s);
        const Ucac3Run r = buildUcac3(s);
        if (row.row != 0) {
            EXPECT_EQ(cellText(r.info, row.row), QString::fromUtf8(row.cellText)) << row.name;
        }
        if (*row.line) {
            EXPECT_TRUE(r.info.detailLines.contains(QString::fromUtf8(row.line))) << row.name << "\n" << dump(r.info);
        }
        if (*row.noLine) {
            EXPECT_FALSE(hasLineStarting(r.info, QString::fromUtf8(row.noLine))) << row.name;
        }
    }
}

TEST(Ucac3Info, SuperCosmosBlockAndFrenchCommas)
{
    Ucac3Star s = plainUcac3();
    // One SuperCosmos magnitude is set; the test expects the block as a single entry that holds
    // several lines.
    s.superCosmos[0] = 15.5f;
    s.superCosmosClass = 7;
    const Ucac3Run r = buildUcac3(s, "170-000042", French);
    const QString block = QStringLiteral("SuperCosmos Bmag : 15,5\r\n");
    const auto it = std::find_if(r.info.detailLines.begin(), r.info.detailLines.end(),
                                 [&](const QString &l) { return l.startsWith(block); });
    ASSERT_NE(it, r.info.detailLines.end()) << dump(r.info);
    // Six line ends inside one entry: the block is one detail line to the list, though the user
    // reads several.
    EXPECT_EQ(it->count(QStringLiteral("\r\n")), 6);
    // The class is padded to two digits, so 7 reads "07" and the 12 tried below stays "12".
    EXPECT_TRUE(it->contains(QStringLiteral("Flag SC ét./galax. clas./qual. : 07\r\n")));
    EXPECT_EQ(cellText(r.info, 24), QStringLiteral("14,5"));
    s.superCosmosClass = 12;
    // The block also belongs to the other items. This run uses the C locale, which does not matter
    // for a class without decimals.
    EXPECT_TRUE(buildUcac3(s).info.otherItems.join('|').contains(QStringLiteral("qual. : 12\r\n")));
}

TEST(Ucac3Info, FailureLeavesOnlyTheCatalogueCell)
{
    for (const auto &[name, designation, status] :
         {std::tuple{"library fails", "170-000042", std::int16_t(-1)},
          std::tuple{"identifier does not convert", "", std::int16_t(0)}}) {
        // The empty identifier comes with status 0, so the builder must refuse it by itself, and
        // it reports the same pair of messages as a failed lookup.
        const Ucac3Run r = buildUcac3(plainUcac3(), designation, QLocale::c(), status);
        EXPECT_EQ(r.info.messageFirst, 6742) << name;
        EXPECT_EQ(r.info.messageSecond, 6812) << name;
        EXPECT_TRUE(r.info.detailLines.isEmpty()) << name;
        ASSERT_EQ(r.info.cells.size(), 1u) << name;
    }
}

// ---------------------------------------------------------------- UCAC2

Ucac2Star plainUcac2()
{
    // The place is in degrees here, unlike the radians of the Tycho-2 record; the builder converts
    // it before calling the split services, which expect radians.
    Ucac2Star s;
    s.ra = 83.82;
    s.dec = 0.5;
    s.magnitude = 12.34f;
    s.raError = 15;
    s.decError = 16;
    s.observations = 3;
    s.observationError = 20;
    s.positions = 4;
    // 0 makes this a star of the main catalogue; the supplement test sets -1, and the builder then
    // reads some fields differently.
    s.catalogues = 0;
    s.epochRa = 1999.5f;
    s.epochDec = 2000.0f;
    s.pmRa = -2.5f;
    s.pmDec = 3.0f;
    s.pmRaError = 2.5f;
    s.pmDecError = 3.0f;
    return s;
}

struct Ucac2Run {
    CatalogueInfo info;
    // A UCAC2 star has one running number and no zone; -1 means that it was not asked for.
    std::int32_t number = -1;
};

// Unlike the two other build functions, this one also connects the sexagesimal splits, because the
// UCAC2 lines show the place.
Ucac2Run buildUcac2(const Ucac2Star &star, const char *designation = "12345678",
                    const QLocale &locale = QLocale::c(), std::int16_t status = 0)
{
    Ucac2Run run;
    CatalogueInfoServices sv = baseServices(locale);
    sv.raDetailsHp = [](double ra, std::int16_t &h, std::int16_t &m, double &s) {
        // Radians to hours: 83.82 degrees arrive as about 1.463 and give 5.588 hours, so 5 hours,
        // 35 minutes and about 16.8 seconds.
        const double hours = ra * 12.0 / M_PI;
        h = std::int16_t(hours);
        // Hours and minutes are cut, not rounded, and the remainder goes on to the next unit. The
        // tests compare these lines just up to the minutes.
        m = std::int16_t((hours - h) * 60.0);
        s = ((hours - h) * 60.0 - m) * 60.0;
    };
    sv.deDetailsHp = [](double de, std::int16_t &sign, std::int16_t &d, std::int16_t &m, double &s) {
        const double deg = std::fabs(de) * 180.0 / M_PI;
        // The flag is needed because -0.5 degrees leaves 0 whole degrees, which have no sign.
        sign = de < 0.0 ? 1 : 0;
        d = std::int16_t(deg);
        m = std::int16_t((deg - d) * 60.0);
        s = ((deg - d) * 60.0 - m) * 60.0;
    };
    sv.infoUcac2 = [&](std::int32_t number, float, float, Ucac2Star &s, std::int32_t &e) {
        run.number = number;
        s = star;
        e = status ? 5684 : 0;
        return status;
    };
    run.info = BuildUcac2Information(objectOf(designation), sv);
    return run;
}

TEST(Ucac2Info, Ucac2AndSupplementStars)
{
    // The two halves of this test read the same values in two ways. For the main catalogue the 3
    // in observations is a number of observations; for the supplement it is the source of the
    // magnitude, and the magnitude has another label.
    const Ucac2Run star = buildUcac2(plainUcac2());
    EXPECT_EQ(star.number, 12345678);
    EXPECT_TRUE(star.info.detailLines.contains(QStringLiteral("Magnitude UCAC (rouge) : 12.34")));
    EXPECT_TRUE(star.info.detailLines.contains(QStringLiteral("Nbre observations : 3")));
    EXPECT_TRUE(star.info.otherItems.contains(QStringLiteral("Err. obs. UCAC origine : 20 mas")));
    EXPECT_TRUE(star.info.detailLines.contains(QStringLiteral("Nbre positions : 4")));
    EXPECT_EQ(star.info.otherItems.size(), 17);

    Ucac2Star sup = plainUcac2();
    sup.catalogues = -1;
    const Ucac2Run s = buildUcac2(sup);
    EXPECT_TRUE(s.info.detailLines.contains(QStringLiteral("Magnitude moyenne : 12.34")));
    EXPECT_TRUE(s.info.detailLines.contains(QStringLiteral("Source de la magnitude : 3")));
    EXPECT_TRUE(s.info.detailLines.contains(QStringLiteral("ID catalogues utilisés : -1")));
    EXPECT_FALSE(hasLineStarting(s.info, QStringLiteral("Err. obs. UCAC origine")));
    EXPECT_FALSE(hasLineStarting(s.info, QStringLiteral("Nbre positions")));
    // Two fewer than the 17 above: the lines for the observation error and the number of positions
    // have no meaning for a supplement star.
    EXPECT_EQ(s.info.otherItems.size(), 15);
    EXPECT_EQ(cellText(s.info, 1), QStringLiteral("UCAC2"));
}

TEST(Ucac2Info, CellsTipsAndFrenchCommas)
{
    const Ucac2Run r = buildUcac2(plainUcac2(), "12345678", French);
    EXPECT_EQ(cellText(r.info, 31), QStringLiteral("2,5"));
    // 3.0 is written without decimals, so no comma appears even under the French locale.
    EXPECT_EQ(cellText(r.info, 32), QStringLiteral("3"));
    // The tips start with the value and its unit, if any, and give the explanation in brackets,
    // the reverse of the detail lines.
    EXPECT_EQ(cell(r.info, 31)->tip, QStringLiteral("2,5 (E.s. m.p. AD*cos(DE) à e.m.)"));
    EXPECT_EQ(cell(r.info, 29)->caption, QStringLiteral("Mp AD"));
    EXPECT_EQ(cell(r.info, 29)->tip, QStringLiteral("-2,5 mas/an (RA*cos(DE))"));
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("E.s. m.p. AD*cos(DEm) : 2,5 mas/an")))
        << dump(r.info);
    const InfoCell *ra = cell(r.info, 27);
    EXPECT_FALSE(ra->setCaption);
    EXPECT_EQ(ra->tip, QStringLiteral("15 mas"));
    EXPECT_FALSE(cell(r.info, 28)->setCaption);
}

// Values are in degrees. With 0.5 and -0.5 the degrees read 00 both times, so the sign has to come
// from the flag; 1.0 checks that a full degree keeps the plus and the two-digit padding.
TEST(Ucac2Info, DeclinationSignRule)
{
    const struct {
        const char *name;
        double dec;
        const char *start;
    } rows[] = {{"below one degree north: plus", 0.5, "DE à l'époque (J2000) : +00° 30' "},
                {"one degree north: plus", 1.0, "DE à l'époque (J2000) : +01° 00' "},
                {"south: minus", -0.5, "DE à l'époque (J2000) : -00° 30' "}};
    for (const auto &row : rows) {
        Ucac2Star s = plainUcac2();
        s.dec = row.dec;
        const Ucac2Run r = buildUcac2(s);
        EXPECT_TRUE(hasLineStarting(r.info, QString::fromUtf8(row.start))) << row.name << "\n" << dump(r.info);
    }
    // 83.82 degrees divided by 15 is 5.588 hours, and 0.588 hours is 35.28 minutes, hence 05h 35m.
    EXPECT_TRUE(hasLineStarting(buildUcac2(plainUcac2()).info, QStringLiteral("AD à l'époque (J2000) : 05h 35m ")));
}

TEST(Ucac2Info, FailureShowsTheLibraryText)
{
    // "170-000042" suits the zoned catalogues but is not one plain number, so it must fail here.
    // Its status is 0, and the builder itself has to report 5684.
    for (const auto &[name, designation, status] :
         {std::tuple{"library fails", "12345678", std::int16_t(-1)},
          std::tuple{"identifier does not convert", "170-000042", std::int16_t(0)}}) {
        const Ucac2Run r = buildUcac2(plainUcac2(), designation, QLocale::c(), status);
        EXPECT_EQ(r.info.messageFirst, 6743) << name;
        EXPECT_EQ(r.info.messageSecond, 5684) << name;
        EXPECT_TRUE(r.info.detailLines.isEmpty()) << name;
        // The catalogue's own cell is written even on failure, so one cell is expected and not an
        // empty list.
        ASSERT_EQ(r.info.cells.size(), 1u) << name;
    }
}

} // namespace
