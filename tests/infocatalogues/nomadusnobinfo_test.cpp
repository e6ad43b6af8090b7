// The NOMAD and USNO-B1.0 information builders on records the test fills: edition,
// identifier splitting, strict tests on missing values, source and flag words, the
// USNO-B remark order and the lines kept when the look-up fails.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cstring>

#include "core/uitexts.h"
#include "builderfixture.h"
#include "info/catalogues/catalogueinfo.h"

namespace {

using namespace qor::info;
using namespace builder_fixture;
using vur::catalog::NomadStar;
using vur::catalog::UsnoBStar;

NomadStar plainNomad()
{
    NomadStar s;
    const float m[6] = {13.5f, 12.5f, 12.0f, 11.0f, 10.5f, 10.25f};
    std::memcpy(s.magnitudes, m, sizeof m);
    s.raError = 120.0f;
    s.decError = 130.0f;
    s.pmRa = -4.5f;
    s.pmDec = 2.0f;
    s.pmRaError = 5.5f;
    s.pmDecError = 6.0f;
    s.epochRa = 1982.5f;
    s.epochDec = 1983.0f;
    s.usnoB = 1234567;
    s.twoMass = 0;
    s.ucac2 = 42;
    const std::int16_t sources[4] = {5, 6, 0, 7};
    std::memcpy(s.sources, sources, sizeof sources);
    return s;
}

struct NomadRun {
    CatalogueInfo info;
    int zone = -1, number = -1, calls = 0;
};

NomadRun buildNomad(const NomadStar &star, const char *designation = "1234-567", std::int16_t edition = 1,
                    std::int16_t status = 0, const QLocale &locale = QLocale::c())
{
    NomadRun run;
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.nomadFolder = QStringLiteral("/somewhere/nomad");
    sv.nomadCatalogType = [edition](const QString &folder) {
        return folder == QStringLiteral("/somewhere/nomad") ? edition : std::int16_t(0);
    };
    sv.infoNomad = [&](std::int16_t zone, std::int32_t number, float, float, NomadStar &s, std::int32_t &e) {
        ++run.calls;
        run.zone = zone;
        run.number = number;
        s = star;
        e = status ? 6217 : 0;
        return status;
    };
    run.info = BuildNomadInformation(objectOf(designation), sv);
    return run;
}

TEST(NomadInfo, EditionIdentifierAndLines)
{
    const NomadRun r = buildNomad(plainNomad());
    EXPECT_EQ(r.zone, 1234);
    EXPECT_EQ(r.number, 567);
    EXPECT_EQ(cell(r.info, 1)->text, QStringLiteral("NOMAD"));
    EXPECT_EQ(buildNomad(plainNomad(), "1234-567", 2).info.cells[0].text, QStringLiteral("NOMAD (version courte)"));
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("Mag. B : 13.5")));
    EXPECT_EQ(cell(r.info, 25)->caption, QStringLiteral("Mag B"));
    EXPECT_EQ(cell(r.info, 13)->caption, QStringLiteral("Mag J"));
    EXPECT_FALSE(cell(r.info, 27)->setCaption);
    EXPECT_EQ(cell(r.info, 27)->tip, QStringLiteral("120 mas"));
    EXPECT_EQ(cell(r.info, 29)->tip, QStringLiteral("-4.5 mas/an (RA*cos(DE))"));
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("ID USNO-B1.0 : 1234567")));
    EXPECT_FALSE(hasLineStarting(r.info, QStringLiteral("ID 2MASS")));
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("Source astrométrie : TYCHO2")));
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("Source phot. Bleu : HIPPARCOS")));
    EXPECT_FALSE(hasLineStarting(r.info, QStringLiteral("Source phot. Visuel")));
    EXPECT_FALSE(hasLineStarting(r.info, QStringLiteral("Source phot. Rouge")));
    // Lines 7-12 stay out of the other information.
    EXPECT_FALSE(r.info.otherItems.join('|').contains(QStringLiteral("observé")));
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Epoque centrale RA : 1982.5")));
}

TEST(NomadInfo, StrictTests)
{
    struct Row {
        const char *name;
        void (*change)(NomadStar &);
        const char *present;  // a line start expected, "" none
        const char *absent;   // a line start that must be absent, "" none
        int emptyRow;         // a row that must stay unwritten, 0 none
    };
    const Row rows[] = {
        {"B -1000 not shown", [](NomadStar &s) { s.magnitudes[0] = -1000.0f; }, "Mag. V : 12.5", "Mag. B", 25},
        {"error 999 not shown", [](NomadStar &s) { s.raError = 999.0f; }, "", "E.s. AD*cos(DE) observé", 27},
        {"error 998.5 shown", [](NomadStar &s) { s.raError = 998.5f; }, "E.s. AD*cos(DE) observé : 998.5 mas", "", 0},
        {"pm 0 not shown", [](NomadStar &s) { s.pmDec = 0.0f; }, "", "Mvt propre DE", 30},
        {"pm -0.5 shown", [](NomadStar &s) { s.pmRa = -0.5f; }, "Mvt propre AD*cos(DE) : -0.5 mas/an", "", 0},
        {"epoch 0 not shown", [](NomadStar &s) { s.epochDec = 0.0f; }, "", "Epoque centrale DE", 0},
        {"negative identifier shown", [](NomadStar &s) { s.tycho2 = -5; }, "ID Tycho-2 : -5", "", 0},
    };
    for (const Row &row : rows) {
        NomadStar s = plainNomad();
        row.change(s);
        const NomadRun r = buildNomad(s);
        if (*row.present) {
            EXPECT_TRUE(hasLineStarting(r.info, QString::fromUtf8(row.present))) << row.name << "\n" << dump(r.info);
        }
        if (*row.absent) {
            EXPECT_FALSE(hasLineStarting(r.info, QString::fromUtf8(row.absent))) << row.name;
        }
        if (row.emptyRow) {
            EXPECT_EQ(cell(r.info, row.emptyRow), nullptr) << row.name;
        }
    }
}

TEST(NomadInfo, FlagLinesInEntryOrder)
{
    NomadStar s = plainNomad();
    std::fill(std::begin(s.flagEntries), std::end(s.flagEntries), std::int16_t(1));
    const NomadRun all = buildNomad(s);
    const int first = int(all.info.detailLines.indexOf(QStringLiteral("Fails Blaise's test for USNO-B1.0 star")));
    ASSERT_GE(first, 0) << dump(all.info);
    EXPECT_EQ(all.info.detailLines.size() - first, 17);
    EXPECT_EQ(all.info.detailLines.value(first + 2), QStringLiteral("Astrometry comes from Tycho2 cat"));
    EXPECT_EQ(all.info.detailLines.last(), QStringLiteral("External, non-astrometric object"));
    EXPECT_EQ(all.info.otherItems.last(), QStringLiteral("External, non-astrometric object"));
    // Entries 2 and 3 have no word; a value of 2 is not a set flag.
    NomadStar some = plainNomad();
    some.flagEntries[2] = some.flagEntries[3] = 1;
    some.flagEntries[5] = 2;
    const NomadRun none = buildNomad(some);
    EXPECT_EQ(none.info.detailLines.last(), QStringLiteral("Source phot. Bleu : HIPPARCOS"));
}

TEST(NomadInfo, DesignationsThatDoNotSplitAndFailures)
{
    for (const char *designation : {"1234567", "12-34-567", "12a4-567", ""}) {
        const NomadRun r = buildNomad(plainNomad(), designation);
        EXPECT_EQ(r.calls, 0) << designation;
        EXPECT_EQ(r.info.messageFirst, 6194) << designation;
        EXPECT_EQ(r.info.messageSecond, 6193) << designation;
        ASSERT_EQ(r.info.cells.size(), 1u) << designation;
    }
    const NomadRun failed = buildNomad(plainNomad(), "1234-567", 2, -1);
    EXPECT_EQ(failed.info.messageSecond, 6217);
    EXPECT_TRUE(failed.info.detailLines.isEmpty());
    EXPECT_EQ(failed.info.cells[0].text, QStringLiteral("NOMAD (version courte)"));
}

UsnoBStar plainUsnoB()
{
    UsnoBStar s;
    s.magnitudes[0] = 15.5f;  // B1
    s.magnitudes[1] = 14.25f; // R1
    s.epoch = 1978.5;
    s.raError = 120;
    s.decError = 130;
    s.pmRa = -6.0f;
    s.pmDec = 8.0f;
    s.pmRaError = 3;
    s.pmDecError = 0;
    return s;
}

struct UsnoBRun {
    CatalogueInfo info;
    std::int32_t index = -1;
};

UsnoBRun buildUsnoB(const UsnoBStar &star, std::uint8_t flags = 0, std::int16_t status = 0,
                    const QLocale &locale = QLocale::c())
{
    UsnoBRun run;
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoUsnoB = [&](float, float, std::int32_t index, const QString &, UsnoBStar &s, std::int32_t &e) {
        run.index = index;
        s = star;
        e = status ? 6015 : 0;
        return status;
    };
    InfoObject o = objectOf("1234-0000056");
    o.flags = flags;
    o.number = 56;
    run.info = BuildUsnoBInformation(o, sv);
    return run;
}

TEST(UsnoBInfo, RemarkOrderAndHeading)
{
    const struct {
        const char *name;
        std::uint8_t flags;
        const char *remark;  // nullptr: none
    } rows[] = {{"spike and motion", 3, "Objet sur un pic de diffraction"},
                {"motion and YS4.0", 5, "Correlation avec la catalogue YS4.0"},
                {"motion only", 1, "Existence dans un catalogue de mouvements propres"},
                {"none", 8, nullptr}};
    for (const auto &row : rows) {
        const UsnoBRun r = buildUsnoB(plainUsnoB(), row.flags);
        EXPECT_EQ(r.index, 56) << row.name;
        EXPECT_EQ(r.info.detailLines.value(0), QStringLiteral("Etoile USNO-B")) << row.name;
        EXPECT_EQ(r.info.otherItems.value(0), QStringLiteral("Etoile USNO-B")) << row.name;
        if (row.remark) {
            EXPECT_EQ(r.info.detailLines.value(1), QString::fromUtf8(row.remark)) << row.name;
            EXPECT_EQ(r.info.otherItems.size(), 3) << row.name;
        } else {
            EXPECT_TRUE(r.info.detailLines.value(1).startsWith(QStringLiteral("Première magnitude rouge"))) << row.name;
            EXPECT_EQ(r.info.otherItems.size(), 2) << row.name;
        }
    }
}

TEST(UsnoBInfo, LinesAndStrictTests)
{
    const UsnoBRun r = buildUsnoB(plainUsnoB(), 0, 0, QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(r.info.detailLines.contains(QStringLiteral("Première magnitude rouge : 14,25"))) << dump(r.info);
    EXPECT_EQ(cell(r.info, 24)->caption, QStringLiteral("Mag R"));
    EXPECT_TRUE(r.info.otherItems.contains(QStringLiteral("Epoque : 1978,5")));
    EXPECT_EQ(cell(r.info, 27)->tip, QStringLiteral("Erreur moyenne sur RAdeg*cos(DEdeg) à l'époque : 120 mas"));
    EXPECT_FALSE(cell(r.info, 27)->setCaption);
    EXPECT_EQ(cell(r.info, 29)->tip, QStringLiteral("Mouvement propre AD : -6 mas/an"));
    EXPECT_EQ(cell(r.info, 32), nullptr);  // error 0
    EXPECT_EQ(cell(r.info, 19), nullptr);  // no Tycho-2 identifier

    UsnoBStar s = plainUsnoB();
    s.magnitudes[1] = -100.0f;
    s.magnitudes[0] = -99.5f;
    s.raError = -1;
    s.decError = 999;
    s.epoch = 0.0;
    std::memcpy(s.tycho2, "1234-00567-1", 12);
    const UsnoBRun e = buildUsnoB(s);
    EXPECT_EQ(cell(e.info, 24), nullptr);
    EXPECT_EQ(cell(e.info, 25)->text, QStringLiteral("-99.5"));
    EXPECT_EQ(cell(e.info, 27)->text, QStringLiteral("-1"));
    EXPECT_EQ(cell(e.info, 28), nullptr);
    EXPECT_TRUE(e.info.detailLines.contains(QStringLiteral("Epoque : 0")));
    EXPECT_EQ(cell(e.info, 19)->text, QStringLiteral("Tycho-2 : 1234-00567-1"));
    EXPECT_EQ(cell(e.info, 19)->tip, QStringLiteral("Tycho-2 : 1234-00567-1"));
}

TEST(UsnoBInfo, FailureKeepsHeadingAndRemark)
{
    const UsnoBRun r = buildUsnoB(plainUsnoB(), 2, -1);
    EXPECT_EQ(r.info.messageFirst, 6012);
    EXPECT_EQ(r.info.messageSecond, 6015);
    EXPECT_EQ(r.info.detailLines, QStringList({QStringLiteral("Etoile USNO-B"),
                                               QStringLiteral("Objet sur un pic de diffraction")}));
    EXPECT_EQ(r.info.otherItems.size(), 2);
    ASSERT_EQ(r.info.cells.size(), 1u);
    EXPECT_EQ(r.info.cells[0].text, QStringLiteral("USNO-B"));
}

} // namespace
