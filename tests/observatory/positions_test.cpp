// Sequence positions: the six boxes written and read, the chart centre, the test point against
// PyEphem, and the focus star's magnitude window and search over the data build's stars.
#include "observatory/programs/positions.h"

#include "libraries/vur/catalogstore.h"
#include "libraries/vur/vur.h"
#include "support/testsupport.h"
#include "../vur/pyephem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace qor::observatory;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The parts are added as given, so a negative angle is written -dms(0, 30, 0), which is -0.5°; a
// minus on zero degrees alone would be lost.
double dms(double d, double m, double s) { return (d + m / 60 + s / 3600) * kPi / 180; }
// 24 hours make a full circle, so an hour is π / 12, or 15°.
double hms(double h, double m, double s) { return (h + m / 60 + s / 3600) * kPi / 12; }

// Right ascension first, then declination. The sign is part of the degrees text, which lets "-00"
// differ from "+00".
PositionBoxes boxes(const char *h, const char *m, const char *s, const char *d, const char *am, const char *as)
{
    return {QString::fromUtf8(h), QString::fromUtf8(m), QString::fromUtf8(s), QString::fromUtf8(d),
            QString::fromUtf8(am), QString::fromUtf8(as)};
}

} // namespace

TEST(SequencePositions, WrittenIntoTheBoxes)
{
    struct Row {
        double ra, dec;
        PositionBoxes want;
    } rows[] = {
        {hms(5, 34, 32), dms(22, 0, 52), boxes("05", "34", "32", "+22", "00", "52")},
        {hms(23, 59, 59.6), -dms(0, 30, 0), boxes("00", "00", "00", "-00", "30", "00")},
        {hms(12, 0, 0), dms(0, 30, 0), boxes("12", "00", "00", "+00", "30", "00")},
        {hms(1, 2, 3.4), dms(5, 0, 0), boxes("01", "02", "03", "+05", "00", "00")},
        {hms(1, 2, 3.5), -dms(12, 59, 59.7), boxes("01", "02", "04", "-13", "00", "00")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(RadiansToPositionBoxes(r.ra, r.dec), r.want) << r.want.raH.toStdString() << r.want.decD.toStdString();
}

TEST(SequencePositions, ReadFromTheBoxes)
{
    auto p = ReadSequencePosition(boxes("05", "34", "32", "+22", "00", "52"));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->first, hms(5, 34, 32), 1e-12);
    EXPECT_NEAR(p->second, dms(22, 0, 52), 1e-12);
    // The sign must be taken from the text: the number -00 is just 0, and the 30' would then count
    // northwards.
    p = ReadSequencePosition(boxes("05", "34", "32", "-00", "30", "00"));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->second, -dms(0, 30, 0), 1e-12);
    // Boxes typed by hand may hold single digits.
    p = ReadSequencePosition(boxes("5", "4", "2", "-7", "3", "1"));
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->second, -dms(7, 3, 1), 1e-12);
    // One bad box makes the whole position unreadable: an empty one, a fraction, a degree sign
    // after the number, or a sign without digits.
    for (const PositionBoxes &bad : {boxes("05", "", "32", "+22", "00", "52"), boxes("05", "34", "32", "+22", "00", "5.2"),
                                     boxes("05", "34", "32", "22°", "00", "52"), boxes("05", "34", "32", "-", "00", "52")})
        EXPECT_FALSE(ReadSequencePosition(bad));
    // Every box written reads back to the whole second.
    for (double ra = 0.001; ra < 2 * kPi; ra += 0.37)
        for (double dec = -1.5; dec < 1.5; dec += 0.23) {
            const auto back = ReadSequencePosition(RadiansToPositionBoxes(ra, dec));
            ASSERT_TRUE(back);
            // Rounding moves a value by at most half a second; 0.51 leaves a margin for the
            // arithmetic. The last right ascension tried is about 5.92, well short of 2π, so no
            // value wraps to 0 and a plain difference is enough.
            EXPECT_NEAR(back->first, ra, hms(0, 0, 0.51));
            EXPECT_NEAR(back->second, dec, dms(0, 0, 0.51));
        }
}

// The last argument carries the sign for zero degrees, as an integer cannot hold -0: with 1 the
// boxes show "-00", with 0 "+00". At -7 degrees the number itself gives the sign.
TEST(SequencePositions, ChartCentre)
{
    EXPECT_EQ(ChartCentreBoxes(5, 4, 3, 7, 8, 9, 0), boxes("05", "04", "03", "+07", "08", "09"));
    EXPECT_EQ(ChartCentreBoxes(5, 4, 3, -7, 8, 9, 0), boxes("05", "04", "03", "-07", "08", "09"));
    EXPECT_EQ(ChartCentreBoxes(5, 4, 3, 0, 8, 9, 1), boxes("05", "04", "03", "-00", "08", "09"));
    EXPECT_EQ(ChartCentreBoxes(5, 4, 3, 0, 8, 9, 0), boxes("05", "04", "03", "+00", "08", "09"));
}

TEST(SequencePositions, TestPointAgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem not installed";
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = dms(44, 30, 0);
    site.Longitude = -dms(6, 0, 0); // west positive: 6° east
    vur::ChartInstant instant;
    instant.Date.Year = 2026;
    instant.Date.Month = 3;
    instant.Date.Day = 1;
    instant.Date.Hour = 21;
    // Computed from the date and the site, so both must be filled in first.
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    const auto [ra, dec] = TestPointJ2000(instant, site);
    bool ok = false;
    // The reference is the J2000 place of the direction at azimuth 314° and altitude 42°, for the
    // same site and instant. PyEphem counts longitude positive to the east, hence 6 here against
    // -6 above, and zero pressure turns its refraction off.
    const std::string out = qor::test::runPyEphem(R"(import ephem, math
o = ephem.Observer()
o.lat, o.lon = '44:30:00', '6:00:00'
o.elevation = 0
o.pressure = 0
o.date = ephem.Date('2026/03/01 21:00:00')
ra, dec = o.radec_of(math.radians(314), math.radians(42))
print('%.12f %.12f' % (ra, dec))
)", "", ok);
    ASSERT_TRUE(ok) << out;
    std::istringstream in(out);
    double wantRa = 0, wantDec = 0;
    in >> wantRa >> wantDec;
    // PyEphem's astrometric place also removes the annual aberration (at most 20.5"), which a
    // mount position does not: 25" apart at most.
    const double tolerance = dms(0, 0, 25);
    // remainder() folds the difference into -π to π, so places on both sides of 0h compare as
    // near. The cosine turns a difference in right ascension into an angle on the sky, which
    // shrinks towards the pole.
    EXPECT_NEAR(std::remainder(ra - wantRa, 2 * kPi) * std::cos(dec), 0, tolerance);
    EXPECT_NEAR(dec, wantDec, tolerance);
}

TEST(SequencePositions, FocusStarWindowAndSearch)
{
    const QString defaults = QStringLiteral("7,5,5,8,4,4,4,8");
    // The list entry at the given index sets the middle, 1 + 0.5 × entry, and the width is shared
    // out on both sides: entry 0 is 7, giving 4.5 ± 0.25, and entry 3 is 8, giving 5 ± 0.25.
    auto w = FocusMagnitudeWindow(defaults, 0.5f, 0);
    ASSERT_TRUE(w);
    EXPECT_DOUBLE_EQ(w->first, 4.25);
    EXPECT_DOUBLE_EQ(w->second, 4.75);
    w = FocusMagnitudeWindow(defaults, 0.5f, 3);
    EXPECT_DOUBLE_EQ(w->first, 4.75);
    EXPECT_DOUBLE_EQ(w->second, 5.25);
    // Index 3 lies beyond a list of two, and below the entry asked for is no number: neither gives
    // a window.
    EXPECT_FALSE(FocusMagnitudeWindow(QStringLiteral("7,5"), 0.5f, 3));
    EXPECT_FALSE(FocusMagnitudeWindow(QStringLiteral("7,x,5"), 0.5f, 1));

    // Around Vega with the R window (4.25-4.75): a star is found, within the window, whatever
    // its distance; an empty window finds none.
    const double vegaRa = hms(18, 36, 56.3), vegaDec = dms(38, 47, 1);
    QTemporaryDir empty;
    // The store is shared by the whole process, so the data folder must be set again before the
    // searches that need stars. Without a catalogue the search answers -1 and an error text
    // number, unlike the 1 for a window that holds no star.
    vur::catalog::libraryStore().setFolder(empty.path().toStdString());
    const FocusStarResult failed = FindFocusStar(vegaRa, vegaDec, defaults, 0.5f, 0, 0);
    EXPECT_EQ(failed.found, -1);
    EXPECT_EQ(failed.errorText, 6143);
    const QString data = qor::test::dataDir();
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("/vur.hip"))) << "run tools/build-data.sh <build>/bin/catalog";
    vur::catalog::libraryStore().setFolder(QDir(data).absolutePath().toStdString());
    const FocusStarResult r = FindFocusStar(vegaRa, vegaDec, defaults, 0.5f, 0, 0);
    ASSERT_EQ(r.found, 0);
    // The angle between the star found and Vega, by the spherical law of cosines.
    EXPECT_LT(std::acos(std::sin(r.dec) * std::sin(vegaDec) + std::cos(r.dec) * std::cos(vegaDec) * std::cos(r.ra - vegaRa)),
              dms(30, 0, 0));
    // No distance limit: around the pole, the nearest star of magnitude 0.95-1.05 is far away.
    const FocusStarResult far = FindFocusStar(0, dms(89, 15, 0), QStringLiteral("0"), 0.1f, 0, 0);
    ASSERT_EQ(far.found, 0);
    // The distance from the pole is 90° less the declination, so the star found lies south of
    // +50°.
    EXPECT_GT(kPi / 2 - far.dec, dms(40, 0, 0));
    // Magnitude 1 + 0.5 × 40 = 21: no SAO star is that faint, anywhere in the sky.
    EXPECT_EQ(FindFocusStar(vegaRa, vegaDec, QStringLiteral("40"), 0.1f, 0, 0).found, 1);
}

TEST(SequencePositions, ProgramLineTextsAndTheChartMarks)
{
    // The text has a fixed form of 19 characters: digits, marks and sign each in their place. 60
    // seconds are accepted and not wrapped, so 23h59m60s reads as a full 24h.
    struct Row {
        const char *text;
        bool valid;
        double ra, dec;
    } rows[] = {
        {"05h34m32s+22d00'52\"", true, hms(5, 34, 32), dms(22, 0, 52)},
        {"23h59m60s-00d30'00\"", true, hms(23, 59, 60), -dms(0, 30, 0)},
        {"00h00m00s+90d00'00\"", true, 0, dms(90, 0, 0)},
        {"#", false, 0, 0},
        {"", false, 0, 0},
        {"05h34m32s 22d00'52\"", false, 0, 0},  // no sign
        {"05h34m3.s+22d00'52\"", false, 0, 0},  // not a digit
        {"05h34m32s+22d00'52", false, 0, 0},    // 18 characters
        {"05:34:32s+22d00'52\"", false, 0, 0},  // wrong marks
    };
    for (const Row &r : rows) {
        const auto p = ReadPositionText(QString::fromUtf8(r.text));
        // Stops at the first mismatch, naming the text; ra and dec are compared only where a
        // position is expected.
        ASSERT_EQ(p.has_value(), r.valid) << r.text;
        if (p) {
            EXPECT_NEAR(p->first, r.ra, 1e-12) << r.text;
            EXPECT_NEAR(p->second, r.dec, 1e-12) << r.text;
        }
    }

    // Every sequence's target, its single focus position or each of its list, in order; no
    // position ("#") and focusing on the spot give none.
    std::vector<ObservationSequence> seqs(4);
    // All start without positions, so the third sequence, left untouched, must add no mark.
    for (ObservationSequence &s : seqs)
        s[SeqPosition] = s[SeqFocusPos] = QStringLiteral("#");
    seqs[0][SeqPosition] = QStringLiteral("05h34m32s+22d00'52\"");
    seqs[0][SeqFocusPos] = QStringLiteral("06h00m00s+20d00'00\"");
    seqs[1][SeqFocusPos] = QStringLiteral("(01h00m00s+10d00'00\",02h00m00s-10d00'00\")");
    seqs[3][SeqPosition] = QStringLiteral("12h00m00s-45d00'00\"");
    const std::vector<ProgramPositionMark> marks = ProgramPositionMarks(seqs);
    // Two marks from the first sequence, two from the second's list, none from the third and one
    // from the fourth. The loop below runs over marks and indexes want with the same number, so
    // another count must end the test here.
    ASSERT_EQ(marks.size(), 5u);
    const struct {
        // Counted from 1: seqs[3] appears as sequence 4.
        int sequence;
        bool focus;
        double ra, dec;
    } want[] = {{1, false, hms(5, 34, 32), dms(22, 0, 52)},
                {1, true, hms(6, 0, 0), dms(20, 0, 0)},
                {2, true, hms(1, 0, 0), dms(10, 0, 0)},
                {2, true, hms(2, 0, 0), -dms(10, 0, 0)},
                {4, false, hms(12, 0, 0), -dms(45, 0, 0)}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].sequence, want[i].sequence) << i;
        EXPECT_EQ(marks[i].focus, want[i].focus) << i;
        EXPECT_NEAR(marks[i].ra, want[i].ra, 1e-12) << i;
        EXPECT_NEAR(marks[i].dec, want[i].dec, 1e-12) << i;
    }
}
