// The screen-free rules of the telescope windows: typed targets, interface availability,
// clock text, preset positions, port names and the options' OK and Cancel.
#include "telescope/windows/telescopemodels.h"

#include "core/settings/paramstore.h"
#include "libraries/vur/vur.h"
#include "support/fixedsettings.h"
#include "vur/pyephem.h"

#include <gtest/gtest.h>

#include "telescope/mount/mountlink.h"

#include <sstream>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;
using core::StrKey;

namespace {

// Every test builds its own store from the same fixed settings, so values set in one test never
// reach another. Several expectations rest on what those settings hold, such as the label "Alpha
// +" or a telescope type of 1.
core::ParamStore freshParams()
{
    return core::ParamStore(test::fixedSettingsEnvironment());
}

// One row of the target table. Kind 0 is an hour angle, 1 a right ascension, 2 an azimuth with a
// height; alpha12 set to 1 selects the ±12 h form. Message 0 means the target is accepted and
// sent, and the two flags tell which group of three boxes is put back.
struct TargetCase {
    const char *name;
    int kind;
    int alpha12;
    TargetTexts boxes;
    int message;
    bool alphaRestored;
    bool deltaRestored;
};

class TargetTable : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetTable, MessageAndRestoredGroup)
{
    const TargetCase &c = GetParam();
    core::ParamStore p = freshParams();
    p.set(IntKey::Thc_calibr_alpha_ra, std::int16_t(c.kind));
    p.set(IntKey::Thc_alpha_12, std::int16_t(c.alpha12));
    // These stand for the previously accepted target. A refused group must go back to them, so "1"
    // is expected in the first alpha box and "4" in the first delta box.
    TargetTexts last = {"1", "2", "3", "4", "5", "6"};
    TargetTexts boxes = c.boxes;
    // Zero is not the mode passed below, so a value still at 0 afterwards proves that the send
    // callback did not run for a refused target.
    int sentMode = 0;
    const TargetResult r = ValidateAndSendTarget(2, boxes, last, p, [&](int mode, const TargetTexts &) { sentMode = mode; });
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.alphaRestored, c.alphaRestored);
    EXPECT_EQ(r.deltaRestored, c.deltaRestored);
    EXPECT_EQ(sentMode, c.message == 0 ? 2 : 0);
    if (c.alphaRestored) {
        EXPECT_EQ(boxes[0], QStringLiteral("1"));
    }
    // Alpha is checked and stored before delta. A bad delta therefore restores only its own three
    // boxes, while the alpha texts just typed stay both in the boxes and in the settings.
    if (c.deltaRestored) {
        EXPECT_EQ(boxes[3], QStringLiteral("4"));
        // The alpha texts of the same attempt are stored.
        EXPECT_EQ(p.get(StrKey::Thc_calibr_alpha_text_h), c.boxes[0]);
        // The alpha box must still hold the typed text, not the "1" of the previous target.
        EXPECT_EQ(boxes[0], c.boxes[0]);
    }
}

// The rows sit on either side of each limit. -12 h 0 m 0 s passes but one second more is refused,
// so the limit applies to the whole value and not to the hours alone. Values are rounded before
// the range check: 23.5 h counts as 24 and 59.6 s as 60, and both are refused. Text that is not a
// number reads as 0 and is accepted. The same mistake has another message number for kind 2, for
// instance 5332 for a declination beyond 90 degrees and 5880 for a height.
INSTANTIATE_TEST_SUITE_P(
    Validate, TargetTable,
    ::testing::Values(
        TargetCase{"HourAngleMinus12Exact", 0, 1, {"-12", "0", "0", "10", "0", "0"}, 0, false, false},
        TargetCase{"HourAngleMinus12OneSecond", 0, 1, {"-12", "0", "1", "10", "0", "0"}, 5326, true, false},
        TargetCase{"HourAngleMinus13", 0, 1, {"-13", "0", "0", "10", "0", "0"}, 5326, true, false},
        TargetCase{"RightAscension24", 1, 0, {"24", "0", "0", "10", "0", "0"}, 5326, true, false},
        TargetCase{"RightAscension23Point5", 1, 0, {"23.5", "0", "0", "10", "0", "0"}, 5326, true, false},
        TargetCase{"NotANumberReadsZero", 1, 0, {"abc", "0", "0", "10", "0", "0"}, 0, false, false},
        TargetCase{"Azimuth359", 2, 0, {"359", "0", "0", "10", "0", "0"}, 0, false, false},
        TargetCase{"Azimuth360", 2, 0, {"360", "0", "0", "10", "0", "0"}, 5874, true, false},
        TargetCase{"AlphaMinutes60", 1, 0, {"1", "60", "0", "10", "0", "0"}, 5327, true, false},
        TargetCase{"AlphaSecondsAzimuth", 2, 0, {"1", "0", "60", "10", "0", "0"}, 5876, true, false},
        TargetCase{"DeltaDegrees91", 1, 0, {"1", "0", "0", "91", "0", "0"}, 5329, false, true},
        TargetCase{"DeltaNinetyOneSecond", 1, 0, {"1", "0", "0", "90", "0", "1"}, 5332, false, true},
        TargetCase{"HeightNinetyOneSecond", 2, 0, {"1", "0", "0", "90", "0", "1"}, 5880, false, true},
        TargetCase{"SecondsRoundTo60", 1, 0, {"1", "0", "0", "10", "0", "59.6"}, 5331, false, true},
        TargetCase{"HeightMinutes", 2, 0, {"1", "0", "0", "10", "75", "0"}, 5878, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// An integer cannot hold minus zero, so -0° 30' would turn into +0° 30' if the degrees went
// through a plain number. The sign has to travel in the text: "-00" is sent in the short form
// "-0", while the settings and the last target keep the text as typed.
TEST(Target, MinusZeroZeroDegreesPassedOnAsMinusZero)
{
    core::ParamStore p = freshParams();
    p.set(IntKey::Thc_calibr_alpha_ra, 2);
    TargetTexts last{}, boxes = {"10", "0", "0", "-00", "30", "0"};
    TargetTexts sent;
    ValidateAndSendTarget(1, boxes, last, p, [&](int, const TargetTexts &t) { sent = t; });
    EXPECT_EQ(sent[3], QStringLiteral("-0"));
    EXPECT_EQ(sent[4], QStringLiteral("30"));
    // The box keeps what was typed.
    EXPECT_EQ(p.get(StrKey::Thc_calibr_delta_text_d), QStringLiteral("-00"));
    // An accepted target becomes the one that a later refusal restores.
    EXPECT_EQ(last[3], QStringLiteral("-00"));
}

// Angles come out in radians. The sign of the first field applies to the whole value, so "-0",
// "30", "0" is -0.5 degrees. For kind 0 the right ascension is the sidereal time minus the hour
// angle.
TEST(Target, EquatorialConversionKeepsNegativeZeroDegrees)
{
    vur::ObserverSite site;
    site.Latitude = 45.0 * M_PI / 180.0;
    double ra = 0, dec = 0;
    TargetToEquatorial({"2", "0", "0", "-0", "30", "0"}, 1, 0.0, site, ra, dec);
    EXPECT_NEAR(ra, 2.0 * M_PI / 12.0, 1e-12);
    EXPECT_NEAR(dec, -0.5 * M_PI / 180.0, 1e-12);
    // Hour angle 1 h at sidereal time 3 h: right ascension 2 h.
    TargetToEquatorial({"1", "0", "0", "10", "0", "0"}, 0, 3.0 * M_PI / 12.0, site, ra, dec);
    EXPECT_NEAR(ra, 2.0 * M_PI / 12.0, 1e-12);
    // Hour angle -0 h 30 min (±12 h form) at sidereal time 0: right ascension 0.5 h.
    TargetToEquatorial({"-0", "30", "0", "10", "0", "0"}, 0, 0.0, site, ra, dec);
    EXPECT_NEAR(ra, 0.5 * M_PI / 12.0, 1e-12);
    // The zenith (height 90) has the site's latitude for declination and the sidereal time
    // for right ascension.
    TargetToEquatorial({"0", "0", "0", "90", "0", "0"}, 2, 1.0, site, ra, dec);
    // The tolerances are wider here than the 1e-12 above because a height and azimuth pass through
    // trigonometry instead of plain unit arithmetic.
    EXPECT_NEAR(dec, site.Latitude, 1e-9);
    EXPECT_NEAR(ra, 1.0, 1e-6);
}

// The typed target as goto and sync take it (J2000) against PyEphem run at test time: an
// hour angle is the one the hand controller shows, the apparent sidereal time of the UT given
// minus the J2000 right ascension (ephem's sidereal time); an azimuth and a height (no
// refraction) give the place whose J2000 coordinates ephem's radec_of returns (astrometric,
// epoch J2000). Within 40": the place here is not corrected for aberration.
TEST(Target, J2000PlaceAgreesWithPyEphem)
{
    // The reference values come from a Python process, so the test is skipped, not failed, where
    // that module is missing.
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // Refraction is not an argument of the conversion, so it has to be switched off beforehand.
    // This matches the zero pressure given to ephem; otherwise the low row at 5 degrees height
    // would differ by far more than the tolerance.
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = vur::D2R(-33.8688); // Sydney: a southern site east of Greenwich
    // The site counts longitude positive to the west, while ephem counts it positive to the east.
    // Sydney is therefore negative here and +151.2093 in the script.
    site.Longitude = -vur::D2R(151.2093);
    site.Altitude = 40;
    vur::DateRecord ut;
    ut.Day = 7;
    ut.Month = 3;
    ut.Year = 2026;
    ut.Hour = 11;
    ut.Minute = 45;
    ut.Second = 10;
    // Each row holds the same target twice: as typed texts for the code under test, and as decimal
    // numbers for ephem. With south set, the typed azimuth counts from the south, so 10 becomes
    // 190 from the north. The hour angle "-1", "15", "0" is -1.25 h, the sign covering the minutes
    // too.
    struct Row {
        const char *name;
        int kind;
        bool south;
        TargetTexts texts;
        double az, alt; // degrees, from the north (kind 2)
        double ha, dec; // hours, degrees (kind 0)
    } rows[] = {
        {"azimuth east", 2, false, {"95", "30", "0", "40", "15", "0"}, 95.5, 40.25, 0, 0},
        {"azimuth north-west, low", 2, false, {"315", "0", "0", "5", "0", "0"}, 315.0, 5.0, 0, 0},
        {"azimuth from the south", 2, true, {"10", "0", "0", "60", "0", "0"}, 190.0, 60.0, 0, 0},
        {"hour angle west", 0, false, {"2", "30", "0", "-20", "0", "0"}, 0, 0, 2.5, -20.0},
        {"hour angle east", 0, false, {"-1", "15", "0", "10", "30", "0"}, 0, 0, -1.25, 10.5},
    };
    std::ostringstream script, input;
    // The script reads one "kind a b" line per target and prints one line with right ascension and
    // declination in radians. The angles go to ephem as strings because it reads a string as
    // degrees but a bare number as radians. For an hour angle the script subtracts it, at 15
    // degrees per hour, from the sidereal time.
    script << "import ephem, math, sys\n"
              "o = ephem.Observer(); o.lat = str(-33.8688); o.lon = str(151.2093); o.elevation = 40\n"
              "o.pressure = 0; o.date = '2026/3/7 11:45:10'; o.epoch = ephem.J2000\n"
              "for line in sys.stdin:\n"
              "  k, a, b = line.split(); a = float(a); b = float(b)\n"
              "  if k == '2':\n"
              "    ra, dec = o.radec_of(str(a), str(b))\n"
              "  else:\n"
              "    ra, dec = float(o.sidereal_time()) - math.radians(a * 15.0), math.radians(b)\n"
              "  print(repr(float(ra)), repr(float(dec)))\n";
    input.precision(12);
    for (const Row &r : rows)
        input << r.kind << ' ' << (r.kind == 2 ? r.az : r.ha) << ' ' << (r.kind == 2 ? r.alt : r.dec) << '\n';
    bool ok = false;
    std::istringstream out(test::runPyEphem(script.str(), input.str(), ok));
    // Without this stop the loop below would compare against numbers that were never read.
    ASSERT_TRUE(ok);
    constexpr double kArcsec = M_PI / (180.0 * 3600.0);
    // The rows must be walked in the order they were written, since the output lines carry no
    // name.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        double eRa = 0, eDec = 0;
        out >> eRa >> eDec;
        double ra = 0, dec = 0;
        TargetToJ2000(r.texts, r.kind, r.south, ut, site, ra, dec);
        // The remainder brings the difference into ±180 degrees, so that two values on either side
        // of 0 h, or a negative one from the script's subtraction, still compare as close. The
        // cosine turns a difference in right ascension into a distance on the sky, which shrinks
        // towards the poles.
        const double dRa = std::remainder(ra - eRa, 2 * M_PI) * std::cos(eDec);
        EXPECT_NEAR(dRa / kArcsec, 0.0, 40.0) << "ra " << ra << " ephem " << eRa;
        EXPECT_NEAR((dec - eDec) / kArcsec, 0.0, 40.0) << "dec " << dec << " ephem " << eDec;
    }
    // A right ascension is J2000 as typed, whatever the instant.
    double ra = 0, dec = 0;
    TargetToJ2000({"6", "45", "9", "-16", "42", "58"}, 1, false, ut, site, ra, dec);
    EXPECT_NEAR(ra, vur::Hms2R(6, 45, 9), 1e-12);
    EXPECT_NEAR(dec, -vur::Dms2R(0, 16, 42, 58), 1e-12);
}

// The flags are optionals with three states: true, false and not set. Where a flag should be unset
// the test asks has_value, because reading an empty optional is undefined.
TEST(Availability, PerInterfaceAndController)
{
    using F = InterfaceAvailability;
    const F aude = AvailabilityFor(1, 3, 1, 0);
    EXPECT_TRUE(*aude.trackingControl);
    EXPECT_TRUE(*aude.trackingButton);
    EXPECT_EQ(aude.focuser, F::PositionSet);
    // Only the third argument differs from the call above, yet it takes away the tracking control
    // and changes the focuser from PositionSet to PadSet.
    const F audeLx = AvailabilityFor(1, 3, 2, 0);
    EXPECT_FALSE(*audeLx.trackingControl);
    EXPECT_EQ(audeLx.focuser, F::PadSet);
    // The two park flags exclude each other here: controller 4 has the toggle, and controller 8
    // below has parkHome instead.
    const F gemini = AvailabilityFor(1, 4, 2, 0);
    EXPECT_TRUE(*gemini.parkToggle);
    EXPECT_FALSE(*gemini.parkHome);
    const F onstep = AvailabilityFor(1, 8, 2, 0);
    EXPECT_FALSE(*onstep.parkToggle);
    EXPECT_TRUE(*onstep.parkHome);
    const F indi = AvailabilityFor(2, 1, 2, 1);
    EXPECT_TRUE(*indi.trackingControl);
    EXPECT_TRUE(*indi.trackingWindow);
    EXPECT_TRUE(*indi.parkToggle);
    EXPECT_FALSE(indi.parkHome.has_value());
    // With this interface the last argument alone decides whether the tracking control is
    // available.
    EXPECT_FALSE(*AvailabilityFor(2, 1, 2, 0).trackingControl);
    const F remote = AvailabilityFor(3, 1, 2, 1);
    EXPECT_FALSE(remote.trackingControl.has_value());
    EXPECT_FALSE(remote.parkToggle.has_value());
    EXPECT_EQ(remote.focuser, F::AllHidden);
}

TEST(Clock, SiderealTextCarries)
{
    // A full turn is 86400 seconds, so one second is 2π/86400 = π/43200 radians.
    const double perSecond = M_PI / 43200.0;
    // 0.4 s before the full turn rounds to 86400 s, which must show as 00:00:00 and not as
    // 24:00:00 or 23:59:60. In the next case 05:59:59.6 carries through seconds and minutes to
    // 06:00:00.
    EXPECT_EQ(SiderealClockText((86400.0 - 0.4) * perSecond), QStringLiteral("00:00:00"));
    EXPECT_EQ(SiderealClockText((3600.0 * 5 + 60 * 59 + 59.6) * perSecond), QStringLiteral("06:00:00"));
    EXPECT_EQ(SiderealClockText((3600.0 * 13 + 60 * 2 + 3.2) * perSecond), QStringLiteral("13:02:03"));
}

// The second argument chooses the offset to subtract: 1 takes the third argument, 2 takes the
// fourth, and 0 leaves the PC clock as it is. With mode 1, 01:00 on 1 January 2024 minus 2 h falls
// back to 23:00 on 31 December 2023, so day, month and year must be carried too.
TEST(Clock, UtFromThePcClock)
{
    vur::DateRecord pc;
    pc.Day = 1;
    pc.Month = 1;
    pc.Year = 2024;
    pc.Hour = 1;
    const vur::DateRecord site = ClockUt(pc, 1, 2.0, 5.0);
    EXPECT_EQ(site.Hour, 23);
    EXPECT_EQ(site.Day, 31);
    EXPECT_EQ(site.Year, 2023);
    // Subtracting a negative offset adds to the hour: 1 - (-5) = 6.
    EXPECT_EQ(ClockUt(pc, 2, 2.0, -5.0).Hour, 6);
    EXPECT_EQ(ClockUt(pc, 0, 2.0, 5.0).Hour, 1);
}

// The prefix is case-sensitive, and a name without a readable number after it gives -1. A signed
// number passes through, so "COM-2" gives -2 and -1 is not the only negative result.
TEST(ComPort, Names)
{
    EXPECT_EQ(ComPortNumber(QStringLiteral("COM12")), 12);
    EXPECT_EQ(ComPortNumber(QStringLiteral("COM")), -1);
    EXPECT_EQ(ComPortNumber(QStringLiteral("com3")), -1);
    EXPECT_EQ(ComPortNumber(QStringLiteral("COM-2")), -2);
    EXPECT_EQ(ComPortNumber(QStringLiteral("COMx")), -1);
    EXPECT_EQ(ComPortNumber(QStringLiteral("/dev/ttyUSB0")), -1);
}

// Each used row is stored as a flag, name, azimuth, height and two fields of -1000, split by ';'.
// A '#' precedes every used row except one in the first position, and an empty row adds nothing.
TEST(Presets, StoredTextsOfTheRowTable)
{
    const QLocale c = QLocale::c();
    PresetPositionTable table;
    std::array<PresetRowText, 5> rows{};
    rows[0] = {"Parc", "180", "0"};
    rows[1] = {"Zénith", "0", "90"};
    EXPECT_EQ(StorePresetRows(rows, table, c), QStringLiteral("1;Parc;180;0;-1000;-1000#1;Zénith;0;90;-1000;-1000"));
    rows[0] = {};
    // The leading '#' remains because the used row is the second one.
    EXPECT_EQ(StorePresetRows(rows, table, c), QStringLiteral("#1;Zénith;0;90;-1000;-1000"));
    std::array<PresetRowText, 5> oneThree{};
    oneThree[0] = {"A", "10.5", "-90"};
    oneThree[2] = {"B", "0", "90"};
    // The gap leaves no trace in the text: B, typed in the third row, comes second. Only the table
    // keeps the row's position.
    EXPECT_EQ(StorePresetRows(oneThree, table, c), QStringLiteral("1;A;10.5;-90;-1000;-1000#1;B;0;90;-1000;-1000"));
    EXPECT_EQ(table[0].inUse, 1);
    // The same table is reused between calls, and this slot held Zénith before, so an empty row
    // must clear its old entry.
    EXPECT_EQ(table[1].inUse, 0);
    EXPECT_EQ(table[2].inUse, 1);
    std::array<PresetRowText, 5> empty{};
    EXPECT_EQ(StorePresetRows(empty, table, c), QString());
}

// The first four rows each fail for one reason: an azimuth of 360, an empty name, a height above
// 90 and an unreadable number. A failing row is dropped without stopping the rows after it.
TEST(Presets, InvalidRowsDroppedAndSeparatorsBlanked)
{
    const QLocale c = QLocale::c();
    PresetPositionTable table;
    std::array<PresetRowText, 5> rows{};
    rows[0] = {"Az360", "360", "0"};
    rows[1] = {"", "10", "10"};
    rows[2] = {"High", "10", "90.5"};
    rows[3] = {"Bad", "1e", "10"};
    // ';' and '#' separate fields and rows in the stored text, so inside a name each is replaced
    // by a space. Left in, they would shift the fields when the text is split again.
    rows[4] = {"a;b#c", "1", "2"};
    EXPECT_EQ(StorePresetRows(rows, table, c), QStringLiteral("#1;a b c;1;2;-1000;-1000"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table[std::size_t(i)].inUse, 0) << i;
    EXPECT_EQ(table[4].name, QStringLiteral("a b c"));
    // Read back by the same split the start-up uses: six fields.
    EXPECT_EQ(QStringLiteral("1;a b c;1;2;-1000;-1000").split(QLatin1Char(';')).size(), 6);
}

TEST(Presets, DecimalCommaOfTheUser)
{
    PresetPositionTable table;
    std::array<PresetRowText, 5> rows{};
    rows[0] = {"P", "12,5", "0,25"};
    // The boxes follow the user's locale, but the stored text uses a decimal point whatever the
    // locale, so settings stay readable after a change of language. Filling the rows turns 12.5
    // back into "12,5".
    EXPECT_EQ(StorePresetRows(rows, table, QLocale(QLocale::French)), QStringLiteral("1;P;12.5;0.25;-1000;-1000"));
    const auto back = FillPresetRows(table, QLocale(QLocale::French));
    EXPECT_EQ(back[0].azimuth, QStringLiteral("12,5"));
    EXPECT_TRUE(back[1].name.isEmpty());
}

// Hours above 12 are rewritten as time before the meridian: 23:30:00 is 23.5 - 24 = -0.5 h, shown
// as "-0", "30", "0", and 13 h becomes -11 h. Exactly 12 h stays positive.
TEST(HourAngleTexts, TwelveHourForm)
{
    struct Row {
        int h, m, s;
        const char *th, *tm, *ts;
    } rows[] = {{23, 30, 0, "-0", "30", "0"}, {13, 0, 0, "-11", "0", "0"}, {12, 0, 0, "12", "0", "0"}};
    for (const Row &r : rows) {
        core::ParamStore p = freshParams();
        p.set(IntKey::Thc_alpha_12, 1);
        p.set(IntKey::Thc_calibr_alpha_h, std::int16_t(r.h));
        p.set(IntKey::Thc_calibr_alpha_m, std::int16_t(r.m));
        p.set(IntKey::Thc_calibr_alpha_s, std::int16_t(r.s));
        std::array<QString, 3> t;
        ASSERT_TRUE(RewriteHourAngleTexts(p, t));
        EXPECT_EQ(t[0], QLatin1String(r.th)) << r.h;
        EXPECT_EQ(t[1], QLatin1String(r.tm));
        EXPECT_EQ(t[2], QLatin1String(r.ts));
        EXPECT_EQ(p.get(StrKey::Thc_calibr_alpha_text_h), QLatin1String(r.th));
    }
    core::ParamStore p = freshParams();
    p.set(IntKey::Thc_calibr_alpha_ra, 1);
    p.set(StrKey::Thc_calibr_alpha_text_h, QStringLiteral("7"));
    std::array<QString, 3> t;
    // For a right ascension the function returns false and must leave the stored text alone, since
    // the ±12 h form concerns hour angles only.
    EXPECT_FALSE(RewriteHourAngleTexts(p, t));
    EXPECT_EQ(p.get(StrKey::Thc_calibr_alpha_text_h), QStringLiteral("7"));
}

// The result is an optional, empty when the value lies outside 0 to 10000. Text that is not a
// number counts as 0 and is accepted. Halves round to the even neighbour: 100.5 gives 100 and
// 101.5 gives 102.
TEST(TimerBox, Values)
{
    EXPECT_EQ(TimerBoxValue(QStringLiteral("abc")), 0);
    EXPECT_EQ(TimerBoxValue(QStringLiteral("10000")), 10000);
    EXPECT_FALSE(TimerBoxValue(QStringLiteral("10001")));
    EXPECT_FALSE(TimerBoxValue(QStringLiteral("-1")));
    EXPECT_FALSE(TimerBoxValue(QStringLiteral("99999")));
    EXPECT_EQ(TimerBoxValue(QStringLiteral("100.5")), 100);
    EXPECT_EQ(TimerBoxValue(QStringLiteral("101.5")), 102);
}

// ---------------------------------------------------------------- options OK / Cancel

struct OptionsRig {
    // The model works on this very store, so the tests see its writes here. It is declared before
    // the model and therefore outlives it.
    core::ParamStore params = freshParams();
    bool connected = false;
    bool indi = true;
    // Hook calls are logged as text in the order they happen, which lets a test check the sequence
    // as well as the content.
    QStringList calls;
    std::vector<std::pair<int, int>> messages;
    std::unique_ptr<TelescopeOptionsModel> model;

    OptionsRig()
    {
        // The hooks capture this, so a rig has to stay at the address where it was built.
        TelescopeOptionsHooks h;
        h.connected = [this] { return connected; };
        h.disconnect = [this] {
            calls << QStringLiteral("disconnect");
            connected = false;
        };
        h.connect = [this] {
            // The settings are read at the moment of connecting, so the log shows whether the new
            // values were stored before the connection was opened.
            calls << QStringLiteral("connect dtr=%1 type=%2")
                         .arg(params.get(IntKey::Lx200_enable_dtr))
                         .arg(params.get(IntKey::Lx200_type));
            connected = true;
        };
        h.message = [this](int a, int b, int) { messages.emplace_back(a, b); };
        h.immediateEffect = [this](ImmediateBox b, bool on) {
            calls << QStringLiteral("effect %1 %2").arg(int(b)).arg(on);
        };
        h.timerInterval = [this](bool tds, int ms) { calls << QStringLiteral("timer %1 %2").arg(tds).arg(ms); };
        model = std::make_unique<TelescopeOptionsModel>(params, h);
    }
    // The offered port list holds one device. Tests that must not see a port change first store
    // that same device as the current one.
    TelescopeOptionsValues fill() { return model->Fill({QStringLiteral("/dev/pts/7")}, {}); }
};

TEST(OptionsOk, NothingChangedNoReconnection)
{
    OptionsRig r;
    r.params.set(StrKey::Lx200_com_device, QStringLiteral("/dev/pts/7"));
    r.connected = true;
    auto v = r.fill();
    ASSERT_TRUE(r.model->Ok(v, r.indi));
    EXPECT_FALSE(r.calls.contains(QStringLiteral("disconnect")));
}

TEST(OptionsOk, DtrChangeReconnectsWithTheNewValueStored)
{
    OptionsRig r;
    r.params.set(StrKey::Lx200_com_device, QStringLiteral("/dev/pts/7"));
    r.params.set(IntKey::Lx200_enable_dtr, 1);
    r.connected = true;
    auto v = r.fill();
    v.enableDtr = false;
    ASSERT_TRUE(r.model->Ok(v, r.indi));
    ASSERT_GE(r.calls.size(), 2);
    // The order is the point of this test: the old link is closed first, and the new one opens
    // only after the changed value is stored, as dtr=0 shows.
    EXPECT_EQ(r.calls[0], QStringLiteral("disconnect"));
    EXPECT_EQ(r.calls[1], QStringLiteral("connect dtr=0 type=1"));
}

TEST(OptionsOk, UnknownControllerTypesBecomeOnStep)
{
    for (int stored : {0, 9}) {
        OptionsRig r;
        r.params.set(StrKey::Lx200_com_device, QStringLiteral("/dev/pts/7"));
        r.params.set(IntKey::Lx200_type, std::int16_t(stored));
        r.connected = true;
        auto v = r.fill();
        // The box index counts from 0 and the stored type from 1, so index 7 is type 8. Both 0 and
        // 9 lie outside the list and fall back to it. As the stored type then changes, OK also
        // reconnects.
        EXPECT_EQ(v.controllerType, 7);
        ASSERT_TRUE(r.model->Ok(v, r.indi));
        EXPECT_EQ(r.params.get(IntKey::Lx200_type), 8) << stored;
        EXPECT_TRUE(r.calls.contains(QStringLiteral("connect dtr=1 type=8"))) << stored;
    }
}

TEST(OptionsOk, RemoteObservatoryTypeKept)
{
    OptionsRig r;
    r.params.set(IntKey::Telescope_type, 3);
    auto v = r.fill();
    ASSERT_TRUE(r.model->Ok(v, r.indi));
    // Pressing OK without touching the interface must not overwrite type 3. Only an explicit
    // choice does: index 1 below is stored as type 2.
    EXPECT_EQ(r.params.get(IntKey::Telescope_type), 3);
    v.interface = 1;
    ASSERT_TRUE(r.model->Ok(v, r.indi));
    EXPECT_EQ(r.params.get(IntKey::Telescope_type), 2);
}

// OK is all or nothing. Each row adds one bad entry to two good edits, and the refusal must show
// exactly one message and store none of them.
TEST(OptionsOk, RefusalsKeepEverythingElse)
{
    struct Row {
        const char *name;
        std::function<void(TelescopeOptionsValues &)> edit;
        int first, second;
    } rows[] = {
        {"TimerTds10001", [](auto &v) { v.timerTds = QStringLiteral("10001"); }, 5297, 5298},
        {"TimerPosNegative", [](auto &v) { v.timerPos = QStringLiteral("-1"); }, 5297, 5299},
        {"Strip", [](auto &v) { v.strip = QStringLiteral("wide"); }, 5297, 5441},
        {"Tolerance", [](auto &v) { v.tolerance = QStringLiteral("1e99"); }, 5297, 5442},
        {"ManualRa", [](auto &v) { v.manualRa = QStringLiteral("x"); }, 8873, 0},
        {"IndiUnreachable", [](auto &v) { v.interface = 1; }, 5775, 0},
    };
    for (const Row &row : rows) {
        OptionsRig r;
        // The INDI server is reported as unreachable in all rows, but this matters only for the
        // one that selects the INDI interface.
        r.indi = false;
        auto v = r.fill();
        v.labels[0] = QStringLiteral("Est");
        v.enableDtr = !v.enableDtr;
        row.edit(v);
        EXPECT_FALSE(r.model->Ok(v, r.indi)) << row.name;
        ASSERT_EQ(r.messages.size(), 1u) << row.name;
        EXPECT_EQ(r.messages[0], std::make_pair(row.first, row.second)) << row.name;
        EXPECT_EQ(r.params.get(StrKey::Thc_label_alpha_plus), QStringLiteral("Alpha +")) << row.name;
        EXPECT_EQ(r.params.get(IntKey::Telescope_type), 1) << row.name;
        // The edit itself survives for the user to mend; the refused box has its old text.
        EXPECT_EQ(v.labels[0], QStringLiteral("Est")) << row.name;
    }
}

TEST(OptionsOk, TimerTextsStored)
{
    struct Row {
        const char *text;
        int stored;
    } rows[] = {{"abc", 0}, {"10000", 10000}, {"100.5", 100}};
    for (const Row &row : rows) {
        OptionsRig r;
        auto v = r.fill();
        v.timerPos = QLatin1String(row.text);
        ASSERT_TRUE(r.model->Ok(v, r.indi)) << row.text;
        EXPECT_EQ(r.params.get(IntKey::Thc_timer_value_slow), row.stored);
        // The first number in the log is the tds flag. It is 0 here because the edited box is the
        // position timer.
        EXPECT_TRUE(r.calls.contains(QStringLiteral("timer 0 %1").arg(row.stored)));
    }
}

TEST(OptionsCancel, ImmediateBoxesRestoredOnlyWhenChanged)
{
    OptionsRig r;
    auto v = r.fill();
    // The user toggles: the setting changes at once.
    v.immediate[std::size_t(ImmediateBox::InvAlpha)] = true;
    r.model->ToggleImmediate(ImmediateBox::InvAlpha, true);
    EXPECT_EQ(r.params.get(IntKey::Thc_reverse_alp), 1);
    // Display TU is stored inverted.
    v.immediate[std::size_t(ImmediateBox::DisplayTU)] = true;
    // The box is ticked but the setting becomes 0, so restoring it on Cancel has to invert the
    // value again.
    r.model->ToggleImmediate(ImmediateBox::DisplayTU, true);
    EXPECT_EQ(r.params.get(IntKey::Thc_display_TU), 0);
    // Twice toggled: equal to the snapshot again.
    r.model->ToggleImmediate(ImmediateBox::DisplayHAngle, true);
    r.model->ToggleImmediate(ImmediateBox::DisplayHAngle, false);
    // Clearing the log leaves only the calls made by Cancel to be examined.
    r.calls.clear();
    v.timerTds = QStringLiteral("250");
    r.model->Cancel(v);
    EXPECT_EQ(r.params.get(IntKey::Thc_reverse_alp), 0);
    EXPECT_EQ(r.params.get(IntKey::Thc_display_TU), 1);
    EXPECT_FALSE(v.immediate[std::size_t(ImmediateBox::InvAlpha)]);
    // Ordinary boxes were never stored, so Cancel just puts the old text back in the values.
    EXPECT_EQ(v.timerTds, QStringLiteral("100"));
    // This box was toggled twice and equals the snapshot, so Cancel must not trigger its effect
    // again.
    EXPECT_FALSE(r.calls.contains(QStringLiteral("effect %1 0").arg(int(ImmediateBox::DisplayHAngle))));
    EXPECT_TRUE(r.calls.contains(QStringLiteral("effect %1 0").arg(int(ImmediateBox::InvAlpha))));
}

// The port list names Linux devices only: with no serial port present it offers the first
// one, /dev/ttyS0 (COM1's device), never a Windows "COM1" the link cannot open.
TEST(OptionsFill, PortListAndPortChoice)
{
    OptionsRig r;
    // Port numbers count from 1 and the device names from 0, so port 5 would be /dev/ttyS4, which
    // the list does not offer.
    r.params.set(IntKey::Lx200_com_port, 5);
    auto v = r.model->Fill({}, {});
    EXPECT_EQ(v.ports, QStringList{QStringLiteral("/dev/ttyS0")});
    for (const QString &port : v.ports)
        EXPECT_FALSE(port.startsWith(QLatin1String("COM"))) << port.toStdString();
    EXPECT_EQ(v.portIndex, 0);
    r.connected = true;
    ASSERT_TRUE(r.model->Ok(v, r.indi));
    // Port 5 is not offered: the choice (/dev/ttyS0) differs from the stored port, so OK
    // reconnects, and the mount opens the device chosen.
    EXPECT_EQ(r.params.get(IntKey::Lx200_com_port), 1);
    EXPECT_EQ(MountDevicePath(r.params), QStringLiteral("/dev/ttyS0"));
    EXPECT_TRUE(r.calls.contains(QStringLiteral("disconnect")));

    // A port stored by its number is found under its device in the system's list.
    OptionsRig listed;
    listed.params.set(IntKey::Lx200_com_port, 2);
    const auto w = listed.model->Fill({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"),
                                       QStringLiteral("/dev/ttyUSB0")},
                                      {});
    // Port 2 corresponds to /dev/ttyS1, the second entry, hence index 1.
    EXPECT_EQ(w.portIndex, 1);
}

} // namespace
