// The UCAC1 information builder on records the test fills, under the C and French
// locales: the number passed, the sign rule of the declination and the silent failure.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"
#include "vur/objectinfo.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

// Runs BuildUcac1Information on filled records and checks the number it looks up, its lines, cells
// and tips, and its silence on failure. The function build copies the designation into an
// InfoObject and connects three lambdas: two pass the sexagesimal splits to the vur library, the
// third notes the requested number and answers with the test's record and status. The result and
// that number come back together, so a test can check both sides of the builder.
struct Ucac1Run {
    CatalogueInfo info;
    // Stays -1 when the lookup is not reached.
    std::int32_t number = -1;
};

Ucac1Run build(const Ucac1Record &u, const char *designation = "7654", const QLocale &locale = QLocale::c(),
               std::int16_t status = 0)
{
    Ucac1Run run;
    InfoObject o;
    // strcpy does not check the size, so a designation must fit the field with its terminating
    // zero.
    std::strcpy(o.designation, designation);
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.raDetailsHp = [](double ra, std::int16_t &h, std::int16_t &m, double &s) {
        vur::RADetailsHp d;
        d.RA = ra;
        vur::ComputeRADetailsHp(d, 2);
        h = d.Hours, m = d.Minutes, s = d.Seconds;
    };
    sv.deDetailsHp = [](double de, std::int16_t &sign, std::int16_t &deg, std::int16_t &m, double &s) {
        vur::DEDetailsHp d;
        d.DE = de;
        vur::ComputeDEDetailsHp(d, 2);
        sign = d.Sign, deg = d.Degrees, m = d.Minutes, s = d.Seconds;
    };
    sv.infoUcac1 = [&](std::int32_t n, float, float, Ucac1Record &out, std::int32_t &e) {
        run.number = n;
        out = u;
        // The error code is set along with a failing status, yet FailuresAreSilent expects that no
        // message comes out of it.
        e = status ? 5006 : 0;
        return status;
    };
    run.info = BuildUcac1Information(o, sv);
    return run;
}

// Gives radians. All three parts must be positive and a southern value negates the whole, as in
// -arc(0, 12, 30.5); arc(-5, 12, 30.5) would give about -4.79 degrees instead of -5.21.
double arc(double deg, double min, double sec) { return (deg + min / 60.0 + sec / 3600.0) * M_PI / 180.0; }

TEST(Ucac1Info, NumberAndElevenLines)
{
    const Ucac1Run r = build(Ucac1Record{});
    EXPECT_EQ(r.number, 7654);
    EXPECT_EQ(r.info.detailLines.size(), 11);
    EXPECT_EQ(r.info.otherItems.size(), 5);
    EXPECT_EQ(r.info.messageFirst, 0);
}

TEST(Ucac1Info, DeclinationSignRule)
{
    struct Row {
        const char *name;
        double dec;
        const char *locale;
        const char *text;
    };
    // Zero is the one value here without a sign. Below a degree the degrees read 00, so the sign
    // in front is all that tells north from south.
    const Row rows[] = {
        {"south below a degree", -arc(0, 12, 30.5), "C", "-00° 12' 30.50\""},
        {"north below a degree", arc(0, 12, 30.5), "C", "+00° 12' 30.50\""},
        {"zero, no sign", 0.0, "C", "00° 00' 00.00\""},
        {"north five degrees", arc(5, 12, 30.5), "C", "+05° 12' 30.50\""},
        {"French separator", arc(5, 12, 30.5), "fr_FR", "+05° 12' 30,50\""},
    };
    for (const Row &row : rows) {
        Ucac1Record u;
        u.dec = row.dec;
        const Ucac1Run r = build(u, "7654", QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(r.info.detailLines[1], texts()(5007) + QString::fromUtf8(row.text)) << row.name;
    }
}

TEST(Ucac1Info, CellsAndTips)
{
    Ucac1Record u;
    u.raError = 12;
    // An error of 0 is a value here, so cell 31 must exist and read "0".
    u.pmRaError = 0;
    const Ucac1Run r = build(u);
    EXPECT_TRUE(r.info.detailLines.contains(texts()(5012) + QStringLiteral("12 mas")));
    ASSERT_NE(cell(r.info, 27), nullptr);
    EXPECT_EQ(cell(r.info, 27)->text, QStringLiteral("12"));
    EXPECT_EQ(cell(r.info, 27)->tip, QStringLiteral("12 mas"));
    EXPECT_FALSE(cell(r.info, 27)->setCaption);
    ASSERT_NE(cell(r.info, 31), nullptr);
    EXPECT_EQ(cell(r.info, 31)->text, QStringLiteral("0"));
    EXPECT_EQ(cell(r.info, 29)->caption, texts()(5961));
}

TEST(Ucac1Info, FailuresAreSilent)
{
    // "77x" comes with status 0, so its failure can arise just from the conversion: leading digits
    // must not be taken as the number 77.
    for (const auto &[name, designation, status] :
         {std::tuple{"library fails", "7654", std::int16_t(1)}, std::tuple{"not a number", "77x", std::int16_t(0)}}) {
        const Ucac1Run r = build(Ucac1Record{}, designation, QLocale::c(), status);
        EXPECT_EQ(r.info.messageFirst, 0) << name;
        EXPECT_TRUE(r.info.detailLines.isEmpty()) << name;
        EXPECT_EQ(r.info.cells.size(), 1u) << name;
    }
}

} // namespace
