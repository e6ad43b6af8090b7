// The Tycho-2 information builder on records the test fills.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"

namespace {

using namespace qor::info;

// Checks how BuildTycho2Information turns a Tycho-2 record into French detail lines, other items
// and table cells. A test starts from plainRecord, changes the fields it is about and passes the
// record to build, which fills an InfoObject, connects lambdas as the services, runs the builder
// and returns its result with the number of lookups made. Expected lines are mostly compared
// whole, so a change of wording, digits or sign shows up as a failure. The texts are a
// function-local static, made on first use, because the services keep just their address and it
// must stay valid while the builder runs.
const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}

vur::Tycho2Record plainRecord()
{
    vur::Tycho2Record r{};
    r.pmRa = 12.5f;
    r.pmDec = -3.0f;
    r.errorPmRa = 1.0f;
    r.errorPmDec = 1.5f;
    // The record holds radians. Storing half a degree as a float is off by at most about 0.0001
    // arcsecond, which the rounding to hundredths in build removes, so the line can read exactly
    // 30' 00.00".
    r.meanDec = float(0.5 * M_PI / 180.0);
    r.vt = 9.5f;
    r.bt = 10.0f;
    r.errorVt = 0.02f;
    r.errorBt = 0.03f;
    r.correlation = -0.2f;
    // Three blanks stand for no CCDM identifier: EdgeCases expects no such line for them. The copy
    // takes three characters and no terminating zero.
    std::memcpy(r.ccdm, "   ", 3);
    r.tycho1 = 1;
    return r;
}

struct Built {
    CatalogueInfo info;
    // Counts runs of the lookup lambda; 0 after a build means that the builder turned the
    // identifier down before asking for a record.
    int calls = 0;
};

// The lambdas capture b and record by reference, so they may run just while this function does,
// which holds because the builder is called before the return. The designation is copied up to the
// size of its field and without a terminating zero, so the bytes behind it are those InfoObject
// starts with. With splits false, both sexagesimal services are left unset.
Built build(const vur::Tycho2Record &record, const char *designation = "12-34-1", std::uint8_t kind = 0,
            bool splits = true)
{
    Built b;
    InfoObject o;
    std::memcpy(o.designation, designation, std::min(std::strlen(designation), sizeof o.designation));
    o.flags = kind;
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale::c();
    sv.infoTycho2 = [&](std::int16_t, std::int16_t, std::int16_t, float, float, vur::Tycho2Record &r, std::int32_t &e) {
        ++b.calls;
        r = record;
        e = 0;
        return std::int16_t(0);
    };
    // Degrees and minutes of |dec| with the sign in the flag, as the object information does.
    sv.deDetailsHp = [](double dec, std::int16_t &sign, std::int16_t &d, std::int16_t &m, double &s) {
        // Rounds to hundredths of an arcsecond before splitting, so that a value a hair below a
        // full minute is not cut to the minute before. Half a degree gives 180000 hundredths, thus
        // 1800 arcseconds, and then 0 degrees, 30 minutes and 0 seconds.
        const double arcsec = std::round(std::fabs(dec) * 180.0 / M_PI * 360000.0) / 100.0;
        // The sign travels apart from the degrees because -0.5 degrees has 0 whole degrees, which
        // cannot carry a minus.
        sign = dec < 0 ? 1 : 0;
        d = std::int16_t(arcsec / 3600.0);
        m = std::int16_t((arcsec - d * 3600.0) / 60.0);
        s = arcsec - d * 3600.0 - m * 60.0;
    };
    // The place is the same whatever right ascension comes in; the tests check the layout, with
    // hours padded to two digits.
    sv.raDetailsHp = [](double, std::int16_t &h, std::int16_t &m, double &s) { h = 5; m = 34; s = 31.94; };
    if (!splits)
        sv.raDetailsHp = nullptr, sv.deDetailsHp = nullptr;
    b.info = BuildTycho2Information(o, sv);
    return b;
}

bool hasLine(const CatalogueInfo &i, const QString &l) { return i.detailLines.contains(l); }

TEST(Tycho2Info, IdentifierMustHaveThreeParts)
{
    for (const char *id : {"12-34", "12-34-5-6"}) {
        const Built b = build(plainRecord(), id);
        EXPECT_EQ(b.calls, 0) << id;
        EXPECT_EQ(b.info.messageFirst, 710) << id;
        EXPECT_EQ(b.info.messageSecond, 711) << id;
        EXPECT_TRUE(b.info.detailLines.isEmpty()) << id;
    }
    // A zero in the middle part does not stop the lookup; the count of parts is what the two
    // identifiers above fail on.
    EXPECT_EQ(build(plainRecord(), "12-0-34").calls, 1);
}

// The program always connects the sexagesimal splits of the places; unset, each place's line
// says a fault of the program, named by what the user reads there (AD, DE), never by the
// function's name.
TEST(Tycho2Info, UnsetPlaceSplitsAreAFaultOfTheProgramNamedAsTheLineReads)
{
    const Built b = build(plainRecord(), "12-34-1", 0, false);
    // The fault follows the label of the line directly, so the user still sees which place is
    // concerned.
    const QString ra = texts().text(721) + QStringLiteral("Erreur interne : « AD » n'est relié à aucune commande du programme.");
    const QString de = texts().text(722) + QStringLiteral("Erreur interne : « DE » n'est relié à aucune commande du programme.");
    EXPECT_TRUE(hasLine(b.info, ra)) << b.info.detailLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(hasLine(b.info, de)) << b.info.detailLines.join(QLatin1Char('\n')).toStdString();
    // "Details" is the part that the names of both services share, so one search covers them.
    EXPECT_FALSE(b.info.detailLines.join(QLatin1Char('\n')).contains(QStringLiteral("Details")));
}

TEST(Tycho2Info, EdgeCases)
{
    vur::Tycho2Record r = plainRecord();
    r.pmRa = vur::NoProperMotion;
    // A negative error means none is known and writes no line, while the 0 below is a value and
    // must appear as "0 mas".
    r.errorRa = -1;
    r.errorDec = 0;
    Built b = build(r);
    EXPECT_FALSE(std::any_of(b.info.cells.begin(), b.info.cells.end(), [](const InfoCell &c) { return c.row == 29; }));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("E.s. DE à époque moy. : 0 mas")));
    EXPECT_FALSE(b.info.detailLines.join('\n').contains(QStringLiteral("E.s. AD*cos(DE) à ép. moy.")));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("AD moyenne J2000 : 05h 34m 31.94s")));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("DE moyenne J2000 : +00° 30' 00.00\"")));
    // The float nearest to -0.2 is not exactly -0.2, so the builder has to limit the digits it
    // writes.
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("Corrélation AD/DE : -0.2")));
    EXPECT_FALSE(b.info.detailLines.join('\n').contains(QStringLiteral("Identificateur CCDM")));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("Pos. moyenne et mvt propre normaux")));

    r = plainRecord();
    r.correlation = -1000.0f;
    r.meanDec = float(-0.5 * M_PI / 180.0);
    r.tycho1 = 2;
    r.solutionType = 3;
    // Copies two blanks and the terminating zero. That differs from three blanks, so the line is
    // written, with both blanks after the one that follows the colon.
    std::memcpy(r.ccdm, "  ", 3);
    // Kind 5 changes the labels: the same vt of 9.5 and errorVt of 0.02 now read as Hp, cell 24
    // disappears and the first line is empty.
    b = build(r, "12-34-1", 5);
    EXPECT_TRUE(b.info.otherItems.contains(QStringLiteral("Magnitude Hp : 9.5")));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("E.s. sur Hp : 0.02")));
    EXPECT_FALSE(std::any_of(b.info.cells.begin(), b.info.cells.end(), [](const InfoCell &c) { return c.row == 24; }));
    EXPECT_FALSE(b.info.detailLines.join('\n').contains(QStringLiteral("Corrélation")));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("DE moyenne J2000 : -00° 30' 00.00\"")));
    EXPECT_TRUE(hasLine(b.info, QStringLiteral("Identificateur CCDM :   ")));
    EXPECT_EQ(b.info.detailLines.first(), QString());  // kind 5: an empty line
    EXPECT_FALSE(b.info.detailLines.join('\n').contains(QStringLiteral("Tycho-1")));
    EXPECT_FALSE(b.info.detailLines.join('\n').contains(QStringLiteral("Type :")));
}

// Fast stars: a motion of -1000 mas/yr or beyond is a motion (Arcturus -1999.4 in
// declination, Groombridge 1830 -5813.0, Barnard's star +10362.4), shown with its cell;
// only the record's "no motion" writes nothing.
TEST(Tycho2Info, MotionsOfAThousandMasPerYearAndMoreAreShown)
{
    const struct {
        const char *name;
        float pmRa, pmDec;
        const char *raLine, *decLine; // nullptr: no line and no cell
    } rows[] = {
        {"exactly -1000", -1000.0f, -999.0f, "Mvt propre AD*cos(DE) : -1000 mas/an", "Mvt propre DE : -999 mas/an"},
        {"Arcturus", -1093.4f, -1999.4f, "Mvt propre AD*cos(DE) : -1093.4 mas/an", "Mvt propre DE : -1999.4 mas/an"},
        {"Groombridge 1830", 4003.7f, -5813.0f, "Mvt propre AD*cos(DE) : 4003.7 mas/an",
         "Mvt propre DE : -5813 mas/an"},
        {"Barnard's star", -798.6f, 10328.1f, "Mvt propre AD*cos(DE) : -798.6 mas/an",
         "Mvt propre DE : 10328.1 mas/an"},
        {"no motion", vur::NoProperMotion, vur::NoProperMotion, nullptr, nullptr},
    };
    for (const auto &row : rows) {
        vur::Tycho2Record r = plainRecord();
        r.pmRa = row.pmRa;
        r.pmDec = row.pmDec;
        const Built b = build(r);
        const QString all = b.info.detailLines.join('\n');
        auto hasCell = [&](int n) {
            return std::any_of(b.info.cells.begin(), b.info.cells.end(), [n](const InfoCell &c) { return c.row == n; });
        };
        // A row gives either both lines or neither, since raLine alone decides the branch and
        // decLine is then used without a test of its own.
        if (row.raLine) {
            EXPECT_TRUE(hasLine(b.info, QString::fromUtf8(row.raLine))) << row.name << "\n" << all.toStdString();
            EXPECT_TRUE(hasLine(b.info, QString::fromUtf8(row.decLine))) << row.name << "\n" << all.toStdString();
        } else {
            EXPECT_FALSE(all.contains(QStringLiteral("Mvt propre AD"))) << row.name;
            EXPECT_FALSE(all.contains(QStringLiteral("Mvt propre DE"))) << row.name;
        }
        // Line and cell must agree: a motion that is written has its cell, and the record's "no
        // motion" has none.
        EXPECT_EQ(hasCell(29), row.raLine != nullptr) << row.name;
        EXPECT_EQ(hasCell(30), row.decLine != nullptr) << row.name;
    }
}

} // namespace
