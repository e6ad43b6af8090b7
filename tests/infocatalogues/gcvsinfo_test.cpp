// The GCVS information builder on records the test fills, under the C and French
// locales: the minimal record, each optional field, the codes, the failure.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstring>

#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

// A record with every optional field missing.
vur::GcvsRecord minimal()
{
    vur::GcvsRecord g;
    // Zeroing comes first, as it would wipe the fields set below. It makes the texts empty and the
    // codes 0, which the builder takes as missing for most optional fields; those where 0 is a
    // real value get their own marker.
    std::memset(&g, 0, sizeof g);
    // The look-up of names in build() knows this code and answers any other with an empty text.
    g.constellation = 45;
    g.number = 1;
    // The type is not optional: its line is written even when the text is empty.
    std::strcpy(g.variabilityType, "M");
    // Zero is a possible magnitude, so -1000 marks a missing one.
    g.maxMagnitude = g.minMagnitude = -1000.0f;
    // A rise time of 0 is shown, so a missing one has to be -1.
    g.riseDuration = -1;
    return g;
}

// Works in both directions: the test sets the status the look-up answers with, and the look-up
// writes back the designation and place the builder passed to it.
struct LookUp {
    std::int16_t status = 0;
    QString seenDesignation;
    float seenRa = 0, seenDe = 0;
};

// Without a LookUp the look-up succeeds and records nothing. The record, the locale and the
// constellation name are the other inputs a test can vary.
CatalogueInfo build(const vur::GcvsRecord &g, const QLocale &locale = QLocale::c(), LookUp *run = nullptr,
                    QString constellation = QStringLiteral("Lion"))
{
    InfoObject o;
    std::strcpy(o.designation, "R Leo");
    o.rightAscension = 2.5779;
    o.declination = 0.1988;
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    // The name is captured by copy, while the GCVS look-up below captures by reference; both
    // suffice because the builder is called before this function returns.
    sv.constellationText = [constellation](std::int16_t code) { return code == 45 ? constellation : QString(); };
    sv.infoGcvs = [&](const QString &name, float ra, float de, vur::GcvsRecord &out, std::int32_t &e) {
        const std::int16_t status = run ? run->status : 0;
        if (run) {
            run->seenDesignation = name;
            run->seenRa = ra;
            run->seenDe = de;
        }
        // The record is filled in even for a failing status, so the failure test proves that the
        // builder drops it and does not merely receive an empty one.
        out = g;
        // This number comes back as messageSecond; messageFirst is the builder's own.
        e = status ? 6352 : 0;
        return status;
    };
    return BuildGcvsInformation(o, sv);
}

TEST(GcvsInfo, MinimalRecordGivesFourLinesAndOneItem)
{
    LookUp run;
    const CatalogueInfo r = build(minimal(), QLocale::c(), &run);
    EXPECT_EQ(run.seenDesignation, QStringLiteral("R Leo"));
    // The comparison is exact: the place must reach the look-up merely narrowed to float, with no
    // conversion or rounding on the way.
    EXPECT_EQ(run.seenRa, 2.5779f);
    EXPECT_EQ(run.seenDe, 0.1988f);
    EXPECT_EQ(r.detailLines, (QStringList{QStringLiteral("Constellation : Lion"), QStringLiteral("Numéro 1 dans Lion"),
                                          QStringLiteral("Type variabilité : M")}));
    // Of the detail lines, just the number within the constellation is repeated as an item of the
    // other information.
    EXPECT_EQ(r.otherItems, QStringList{QStringLiteral("Numéro 1 dans Lion")});
    ASSERT_NE(cell(r, 1), nullptr);
    EXPECT_EQ(cell(r, 1)->text, QStringLiteral("GCVS"));
    EXPECT_EQ(cell(r, 1)->tip, QStringLiteral("GCVS"));
    ASSERT_NE(cell(r, 13), nullptr);
    // A false setCaption means that the row keeps its default caption; cell 15 below brings its
    // own.
    EXPECT_FALSE(cell(r, 13)->setCaption);
    EXPECT_EQ(cell(r, 13)->text, QStringLiteral("Lion"));
    ASSERT_NE(cell(r, 22), nullptr);
    EXPECT_FALSE(cell(r, 22)->setCaption);
    EXPECT_EQ(cell(r, 22)->text, QStringLiteral("Oui"));
    ASSERT_NE(cell(r, 15), nullptr);
    EXPECT_EQ(cell(r, 15)->caption, QStringLiteral("Type variabilité"));
    // These rows belong to optional fields, such as 21 for the period and 24 and 25 for the two
    // magnitudes. A missing field must leave no cell, not an empty one.
    for (int row : {14, 16, 17, 18, 19, 20, 21, 24, 25})
        EXPECT_EQ(cell(r, row), nullptr) << row;
    EXPECT_EQ(r.messageFirst, 0);
}

TEST(GcvsInfo, EmptyConstellationNameStillGivesItsLines)
{
    vur::GcvsRecord g = minimal();
    // With both texts empty the labels remain, each ending in its separator and a space, so the
    // number of lines does not depend on the data.
    g.variabilityType[0] = '\0';
    const CatalogueInfo r = build(g, QLocale::c(), nullptr, QString());
    EXPECT_EQ(r.detailLines, (QStringList{QStringLiteral("Constellation : "), QStringLiteral("Numéro 1 dans "),
                                          QStringLiteral("Type variabilité : ")}));
}

TEST(GcvsInfo, FailureShowsTheMessageAndNothingElse)
{
    LookUp run;
    run.status = -1;
    const CatalogueInfo r = build(minimal(), QLocale::c(), &run);
    EXPECT_EQ(r.messageFirst, 6350);
    EXPECT_EQ(r.messageSecond, 6352);
    EXPECT_TRUE(r.detailLines.isEmpty());
    EXPECT_TRUE(r.otherItems.isEmpty());
    // The catalogue cell is filled whether or not the look-up succeeds, so it is what remains
    // after a failure.
    ASSERT_EQ(r.cells.size(), 1u);
    EXPECT_EQ(r.cells[0].row, 1);
    EXPECT_EQ(r.cells[0].text, QStringLiteral("GCVS"));
}

// Each row changes one field of the minimal record and compares the result with that of the
// unchanged record. A field may add one detail line, which may also be an item or have a cell, or
// nothing at all.
TEST(GcvsInfo, OptionalFields)
{
    struct Row {
        const char *name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(vur::GcvsRecord &);
        const char *locale;
        const char *line;   // the added detail line; nullptr = none beyond the minimal ones
        // Lines that are flags or remarks without a cell go to the other information, while lines
        // with a cell do not.
        bool item;          // the line is also an other-information item
        int row;            // its cell, 0 = none
        const char *caption;
    };
    // Codes are tried on both sides of their limits. Component 3 stays a digit, 10 becomes A, and
    // both 11 and 15 give B. Maximum kind 4, minimum kind 1, maximum flag 2 and epoch qualifier 9
    // add nothing. The star reference fills eight characters with no closing zero, and the
    // photometric system two, so the builder must read them by width. The French rows expect a
    // decimal comma in the value.
    const Row rows[] = {
        {"component 3", [](vur::GcvsRecord &g) { g.component = 3; }, "C", "Composante : 3", true, 0, nullptr},
        {"component 10", [](vur::GcvsRecord &g) { g.component = 10; }, "C", "Composante : A", true, 0, nullptr},
        {"component 11", [](vur::GcvsRecord &g) { g.component = 11; }, "C", "Composante : B", true, 0, nullptr},
        {"component 15", [](vur::GcvsRecord &g) { g.component = 15; }, "C", "Composante : B", true, 0, nullptr},
        {"component 0", [](vur::GcvsRecord &g) { g.component = 0; }, "C", nullptr, false, 0, nullptr},
        {"position flag", [](vur::GcvsRecord &g) { g.positionPrecision = 1; }, "C", "Flag précision position", true,
         0, nullptr},
        {"maximum alone", [](vur::GcvsRecord &g) { g.maxMagnitude = 4.4f; }, "C", "Magnitude maximale : 4.4", false,
         24, "Max M"},
        {"minimum alone, French", [](vur::GcvsRecord &g) { g.minMagnitude = 11.3f; }, "fr_FR",
         "Mag. min. (ou amplitude) : 11,3", false, 25, "Min M"},
        {"maximum kind 1", [](vur::GcvsRecord &g) { g.maxKind = 1; }, "C", "Mag Max = limite faible", true, 0, nullptr},
        {"maximum kind 3", [](vur::GcvsRecord &g) { g.maxKind = 3; }, "C", "Mag Max est une amplitude", true, 0, nullptr},
        {"maximum kind 4", [](vur::GcvsRecord &g) { g.maxKind = 4; }, "C", nullptr, false, 0, nullptr},
        {"minimum kind 1", [](vur::GcvsRecord &g) { g.minKind = 1; }, "C", nullptr, false, 0, nullptr},
        {"minimum kind 2", [](vur::GcvsRecord &g) { g.minKind = 2; }, "C", "Mag Min is a bright limit", true, 0, nullptr},
        {"maximum flag", [](vur::GcvsRecord &g) { g.maxFlag = 1; }, "C", "Mag Max Flag positionné", true, 0, nullptr},
        {"maximum flag 2 off", [](vur::GcvsRecord &g) { g.maxFlag = 2; }, "C", nullptr, false, 0, nullptr},
        {"alternative system of the maximum", [](vur::GcvsRecord &g) { g.maxAlternativeSystem = 1; }, "C",
         "Syst. phot. alt. pour Mag Mag", true, 0, nullptr},
        {"minimum flag", [](vur::GcvsRecord &g) { g.minFlag = 1; }, "C", "Mag Min Flag positionné", true, 0, nullptr},
        {"alternative system of the minimum", [](vur::GcvsRecord &g) { std::strcpy(g.minAlternativeSystem, "p"); },
         "C", "Syst. phot. alt. pour Mag Min: p", true, 0, nullptr},
        {"photometric system", [](vur::GcvsRecord &g) { std::memcpy(g.photometricSystem, "Hp", 2); }, "C",
         "Syst. phot. pour les mag. : Hp", false, 17, "Système photom."},
        {"epoch as a Julian day, French", [](vur::GcvsRecord &g) { g.epoch = 2445766.5; }, "fr_FR",
         "Epoque lum. max. (JJ) : 2445766,5", false, 18, "Epoque (JJ)"},
        {"epoch qualifier 2", [](vur::GcvsRecord &g) { g.epochQualifier = 2; }, "C", "Epoque possiblement + tardive",
         true, 0, nullptr},
        {"epoch qualifier 9", [](vur::GcvsRecord &g) { g.epochQualifier = 9; }, "C", nullptr, false, 0, nullptr},
        {"nova year", [](vur::GcvsRecord &g) { g.novaYear = 1975; }, "C", "Année Nova ou Supernova : 1975", true, 0,
         nullptr},
        {"nova flag", [](vur::GcvsRecord &g) { g.novaYearFlag = 1; }, "C", "Flag qualité sur année de la Nova", true,
         0, nullptr},
        {"period", [](vur::GcvsRecord &g) { g.period = 309.95; }, "C", "Période : 309.95", false, 21, "Période"},
        {"period qualifier 3", [](vur::GcvsRecord &g) { g.periodQualifier = 3; }, "C", "La période = cycle moyen",
         true, 0, nullptr},
        {"period uncertain", [](vur::GcvsRecord &g) { g.periodUncertain = 1; }, "C",
         "Flag d'incertitude sur la période", true, 0, nullptr},
        {"period relation 2", [](vur::GcvsRecord &g) { g.periodRelation = 2; }, "C",
         "La période peut être une fraction de P", true, 0, nullptr},
        {"rise time 0 shown", [](vur::GcvsRecord &g) { g.riseDuration = 0; }, "C",
         "Temps de montée ou durée éclipse : 0", false, 20, "M-m/D"},
        {"duration uncertain", [](vur::GcvsRecord &g) { g.riseDurationUncertain = 1; }, "C",
         "Flag d'incertitude sur M-m/D", true, 0, nullptr},
        {"spectral type", [](vur::GcvsRecord &g) { std::strcpy(g.spectralType, "M8IIIe"); }, "C",
         "Type spectral complet : M8IIIe", false, 19, "Type spectral complet"},
        {"star reference, full width", [](vur::GcvsRecord &g) { std::memcpy(g.starReference, "12345678", 8); }, "C",
         "Référence étoile : 12345678", false, 14, "Référence étoile"},
        {"chart reference", [](vur::GcvsRecord &g) { std::strcpy(g.chartReference, "A1"); }, "C",
         "Référence chart : A1", false, 16, "Référence chart"},
        {"other name", [](vur::GcvsRecord &g) { std::strcpy(g.otherName, "HD 84748"); }, "C",
         "Autre nom ou Réf. : HD 84748", true, 0, nullptr},
    };
    // Built once under the C locale. It also serves the French rows, because the minimal lines
    // hold no decimal number and read the same in both.
    const CatalogueInfo base = build(minimal());
    for (const Row &row : rows) {
        // Puts the row's name on any failure below, including those of assertions that carry no
        // message.
        SCOPED_TRACE(row.name);
        vur::GcvsRecord g = minimal();
        row.change(g);
        const CatalogueInfo r = build(g, QLocale(QString::fromLatin1(row.locale)));
        QStringList added = r.detailLines;
        // One copy is removed for each base line, so a line that the builder wrote twice would
        // remain and fail the comparison.
        for (const QString &l : base.detailLines)
            added.removeOne(l);
        // A code that should be ignored must leave the lines, the items and the number of cells as
        // they were.
        if (!row.line) {
            EXPECT_TRUE(added.isEmpty()) << added.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(r.otherItems, base.otherItems);
            EXPECT_EQ(r.cells.size(), base.cells.size());
            continue;
        }
        // A failed assertion leaves the whole test, so the rows after it are not run.
        ASSERT_EQ(added, QStringList{QString::fromUtf8(row.line)});
        EXPECT_EQ(r.otherItems.contains(QString::fromUtf8(row.line)), row.item);
        if (row.row) {
            const InfoCell *c = cell(r, row.row);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->caption, QString::fromUtf8(row.caption));
            EXPECT_EQ(c->text, c->tip);
            // The cell holds just the value and the line adds the label: "Magnitude maximale :
            // 4.4" must end with "4.4".
            EXPECT_TRUE(QString::fromUtf8(row.line).endsWith(c->text));
        }
    }
}

// Five fields that give only a label are set together, to fix their order in the list, which
// single changes cannot show.
TEST(GcvsInfo, LabelOnlyItemsKeepTheOrderOfTheSteps)
{
    vur::GcvsRecord g = minimal();
    // The fields are set in a different order from the expected one. The items must follow the
    // builder's steps: number, component, maximum, epoch, period, then duration.
    g.riseDurationUncertain = 1;
    g.maxKind = 2;
    g.periodQualifier = 1;
    g.epochQualifier = 3;
    g.component = 2;
    const CatalogueInfo r = build(g);
    EXPECT_EQ(r.otherItems, (QStringList{QStringLiteral("Numéro 1 dans Lion"), QStringLiteral("Composante : 2"),
                                         QStringLiteral("Mag Max = limite brillante"),
                                         QStringLiteral("Epoque possiblement + récente"),
                                         QStringLiteral("Période = limite haute"),
                                         QStringLiteral("Flag d'incertitude sur M-m/D")}));
}

} // namespace
