// The Gliese information builder on records the test fills, under the C and French
// locales: fixed-format values, the distance from the resultant parallax (none from a
// zero parallax), the B1950 place and the failure message.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

// The status defaults to success, and the designation is passed back only when the caller gives a
// place for it.
CatalogueInfo build(const GlieseRecord &g, const QLocale &locale = QLocale::c(), std::int16_t status = 0,
                    QString *designation = nullptr)
{
    InfoObject o;
    std::strcpy(o.designation, "GJ 699");
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoGliese = [&](const QString &id, float, float, GlieseRecord &out, std::int32_t &e) {
        if (designation)
            *designation = id;
        // Filled in whatever the status, so a failure must make the builder ignore a record it did
        // receive.
        out = g;
        e = status ? 7932 : 0;
        return status;
    };
    return BuildGlieseInformation(o, sv);
}

// Degrees and minutes to radians. The sign is taken from the degrees alone, so the minutes are
// given as a positive amount. signbit is needed for -0.0, which is not below zero: rad(-0.0, 30)
// gives -0.5 degree, about -0.00873, where a plain comparison would give +0.5.
double rad(double deg, double min) { return (deg < 0 || std::signbit(deg) ? -1 : 1) * (std::abs(deg) + min / 60.0) * M_PI / 180.0; }

TEST(GlieseInfo, DesignationReachesTheLookUpAndFailureShowsTheMessage)
{
    QString id;
    GlieseRecord g;
    const CatalogueInfo ok = build(g, QLocale::c(), 0, &id);
    EXPECT_EQ(id, QStringLiteral("GJ 699"));
    const CatalogueInfo bad = build(g, QLocale::c(), -1);
    // The first number is the builder's own message, the second the error that the look-up
    // reported.
    EXPECT_EQ(bad.messageFirst, 7933);
    EXPECT_EQ(bad.messageSecond, 7932);
    EXPECT_TRUE(bad.detailLines.isEmpty());
    ASSERT_EQ(bad.cells.size(), 1u);
    EXPECT_EQ(bad.cells[0].text, QStringLiteral("Gliese"));
}

// The program's wiring always connects the look-up: unset, the detail text says a fault of
// the program, and no data is invented.
TEST(GlieseInfo, UnsetLookUpIsAFaultOfTheProgram)
{
    InfoObject o;
    CatalogueInfoServices sv;
    // The texts are supplied and the look-up is left unset, so the builder has to notice this
    // before calling it.
    sv.texts = &texts();
    const CatalogueInfo r = BuildGlieseInformation(o, sv);
    // This fault has no message number: it is reported by a detail line alone.
    EXPECT_EQ(r.messageFirst, 0);
    ASSERT_EQ(r.detailLines.size(), 1);
    EXPECT_EQ(r.detailLines[0], QStringLiteral("Erreur interne : « Gliese » n'est relié à aucune commande du programme."));
}

// Each row changes a fresh record, then checks one detail line and, where given, one cell and its
// tip.
TEST(GlieseInfo, EdgeCasesUnderBothLocales)
{
    struct Row {
        const char *name;
        void (*change)(GlieseRecord &);
        const char *locale;
        const char *lineStart; // the line looked at
        const char *line;      // its expected text, "<none>" = absent
        int row;               // a cell looked at, 0 = none
        // This asks for the cell to be absent only when a row number is given; with row 0 no cell
        // is looked at.
        const char *cellText;  // nullptr = no cell
        const char *tip;       // nullptr = not checked
    };
    // A parallax of 100 mas gives 1000 / 100 = 10 pc, with an error of 10 x 2 / 100 = 0.20 pc;
    // times 3.2616 that is 32.62 and 0.65 light years. A parallax of 0 gives a dash, whereas a
    // missing one gives no distance line. Signed values have "+" when positive or zero, and a
    // space before the minus when negative. The Sun's "4,83" is fixed text and keeps its comma
    // under the C locale. Declinations of half a degree on either side of zero check that the sign
    // survives when the degrees are 0.
    const Row rows[] = {
        {"parallax 100 +-2", [](GlieseRecord &g) { g.parallax = 100; g.parallaxError = 2; }, "C",
         "Parallaxe résultante", "Parallaxe résultante : 100.00 ±2.00 mas", 13, "100.00 ±2.00 mas", nullptr},
        {"distance from parallax 100", [](GlieseRecord &g) { g.parallax = 100; g.parallaxError = 2; }, "C",
         "Distance", "Distance : 10.00 ±0.20 pc", 14, "10.00 ±0.20 pc",
         "Distance : 10.00 ±0.20 pc (32.62 ±0.65 al)"},
        {"distance French", [](GlieseRecord &g) { g.parallax = 100; g.parallaxError = 2; }, "fr_FR",
         "Distance", "Distance : 10,00 ±0,20 pc", 14, "10,00 ±0,20 pc",
         "Distance : 10,00 ±0,20 pc (32,62 ±0,65 al)"},
        {"parallax 0: dash, no infinity", [](GlieseRecord &g) { g.parallax = 0; g.parallaxError = 2; }, "C",
         "Distance", "Distance : -", 14, "-", "Distance : - (-)"},
        {"parallax -1000: no distance", [](GlieseRecord &g) { g.trigParallax = 50; }, "C", "Distance", "<none>",
         14, nullptr, nullptr},
        {"trig parallax without resultant", [](GlieseRecord &g) { g.trigParallax = 50; g.trigParallaxError = 1.5f; },
         "fr_FR", "Parallaxe trigo", "Parallaxe trigonométrique : 50,00 ±1,50 mas", 15, "50,00 ±1,50 mas", nullptr},
        {"proper motion with note", [](GlieseRecord &g) { g.properMotion = 1234.5f; g.properMotionNote = "B"; },
         "fr_FR", "Mouvement propre", "Mouvement propre : 1234,5 B mas/an", 29, "1234,5 B",
         "Mouvement propre : 1234,5 B mas/an"},
        {"angle 0.0", [](GlieseRecord &g) { g.properMotionAngle = 12.36f; }, "C", "Angle polaire",
         "Angle polaire Mvt propre : 12.4°", 30, "12.4°", nullptr},
        {"radial velocity 0", [](GlieseRecord &g) { g.radialVelocity = 0; }, "C", "Vitesse radiale",
         "Vitesse radiale : +0.0 km/s", 17, "+0.0 km/s", nullptr},
        {"radial velocity negative with note",
         [](GlieseRecord &g) { g.radialVelocity = -12.34f; g.radialVelocityNote = "v"; }, "fr_FR", "Vitesse radiale",
         "Vitesse radiale :  -12,3 km/s (v)", 17, " -12,3 km/s (v)", nullptr},
        {"reliability x", [](GlieseRecord &g) { g.distanceReliability = "x"; }, "C", "Fiabilit",
         "Fiabilité distance : x (tplx > 0.039 pplx < 0.019)", 16, "x (tplx > 0.039 pplx < 0.019)", nullptr},
        {"reliability other code alone", [](GlieseRecord &g) { g.distanceReliability = "z"; }, "C", "Fiabilit",
         "Fiabilité distance : z", 16, "z", nullptr},
        {"absolute magnitude always", [](GlieseRecord &) {}, "C", "Magnitude absolue",
         "Magnitude absolue : 0.00 (Magnitude absolue du Soleil : 4,83)", 18, "0.00",
         "Magnitude absolue : 0.00 (Magnitude absolue du Soleil : 4,83)"},
        {"absolute magnitude missing: dash", [](GlieseRecord &g) { g.absoluteMagnitude = -1000.0f; }, "fr_FR",
         "Magnitude absolue", "Magnitude absolue : - (Magnitude absolue du Soleil : 4,83)", 18, "-", nullptr},
        {"absolute magnitude note and quality",
         [](GlieseRecord &g) { g.absoluteMagnitude = 13.2f; g.absoluteMagnitudeNote = "p"; g.absoluteMagnitudeQuality = "a"; },
         "fr_FR", "Magnitude absolue", "Magnitude absolue : 13,20 / p / qual=a (Magnitude absolue du Soleil : 4,83)", 18,
         "13,20 / p / qual=a", nullptr},
        {"B-V without flags", [](GlieseRecord &g) { g.bv = 0.634f; }, "C", "BV", "BV +0.63", 24, "+0.63", "BV +0.63"},
        {"U-B negative with flags", [](GlieseRecord &g) { g.ub = -0.2f; g.ubFlags[0] = ":"; g.ubFlags[1] = "J"; },
         "fr_FR", "UB", "UB  -0,20:J", 25, " -0,20:J", nullptr},
        {"W in cell 32", [](GlieseRecord &g) { g.w = -3; }, "C", "W ", "W  -3 km/s", 32, " -3 km/s", nullptr},
        {"U positive", [](GlieseRecord &g) { g.u = 12; }, "C", "U ", "U +12 km/s", 27, "+12 km/s", nullptr},
        {"HD number", [](GlieseRecord &g) { g.hd = 1234; }, "C", "HD", "HD 1234", 20, "1234", "HD 1234"},
        {"no HD", [](GlieseRecord &) {}, "C", "HD", "<none>", 20, nullptr, nullptr},
        {"B1950 dec -0 30", [](GlieseRecord &g) { g.de1950 = float(rad(-0.0, 30)); }, "C", "DE B1950",
         "DE B1950 : -00° 30' 00\"", 0, nullptr, nullptr},
        {"B1950 dec +0 30", [](GlieseRecord &g) { g.de1950 = float(rad(0, 30)); }, "C", "DE B1950",
         "DE B1950 : +00° 30' 00\"", 0, nullptr, nullptr},
        {"B1950 dec +12 30", [](GlieseRecord &g) { g.de1950 = float(rad(12, 30)); }, "C", "DE B1950",
         "DE B1950 : +12° 30' 00\"", 0, nullptr, nullptr},
        {"B1950 ra", [](GlieseRecord &g) { g.ra1950 = float((17 + 55.0 / 60) * M_PI / 12); }, "C", "AD B1950",
         "AD B1950 : 17h 55m 00s", 0, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        // A new record for each row keeps one change from leaking into the next.
        GlieseRecord g;
        row.change(g);
        const CatalogueInfo r = build(g, QLocale(QString::fromLatin1(row.locale)));
        // The expected texts hold accents and signs outside ASCII, hence fromUtf8, while the
        // locale names are plain Latin.
        EXPECT_EQ(lineStarting(r, QString::fromUtf8(row.lineStart)), QString::fromUtf8(row.line)) << row.name;
        if (row.row == 0)
            continue;
        const InfoCell *c = cell(r, row.row);
        // Handled before the pointer is used, because a null cell is the expected result here.
        if (!row.cellText) {
            EXPECT_EQ(c, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->text, QString::fromUtf8(row.cellText)) << row.name;
        if (row.tip) {
            EXPECT_EQ(c->tip, QString::fromUtf8(row.tip)) << row.name;
        }
    }
}

// The distance is written twice: in parsecs among the detail lines, and in light years as an item
// of the other information.
TEST(GlieseInfo, LightYearItemAndB1950ReachTheOtherInformation)
{
    GlieseRecord g;
    // Dividing by this parallax would give infinity; the item must show a dash, with no unit after
    // it.
    g.parallax = 0;
    CatalogueInfo r = build(g);
    EXPECT_TRUE(r.otherItems.contains(QStringLiteral("Distance : -")));
    // The same record is changed and built again, so the dash must give way to a number: 10 pc x
    // 3.2616 = 32.62 light years, and 0.20 pc gives 0.65.
    g.parallax = 100;
    g.parallaxError = 2;
    r = build(g);
    EXPECT_TRUE(r.otherItems.contains(QStringLiteral("Distance : 32.62 ±0.65 al"))) << r.otherItems.join('|').toStdString();
    // One item is the right ascension and the other the declination. Both appear although the
    // B1950 place was left at its default.
    EXPECT_EQ(r.otherItems.filter(QStringLiteral("B1950")).size(), 2);
    for (const InfoCell &c : r.cells)
        EXPECT_FALSE(c.text.contains(QStringLiteral("inf")) || c.text.contains(QStringLiteral("nan"))) << c.row;
}

} // namespace
