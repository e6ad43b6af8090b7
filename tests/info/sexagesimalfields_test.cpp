// The object information's coordinate texts (the information window and the side panel's
// cells) at every carry boundary, against the exact integer rounding of each case: right
// ascensions and declinations to the whole second and with decimals, hour angles on 24 and
// on +-12 hours, azimuths and heights in degrees, minutes and seconds or decimal degrees.
#include "info/coordinateformat.h"
#include "support/sexagesimalcases.h"
#include "support/testsupport.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::info;
using test::Digits;
using test::ExactSexagesimal;
using test::RoundExactly;
using test::SexagesimalCase;

namespace {

struct French : ::testing::Test {
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
};

// "-" below 0, "+" above (below one degree too: "+00° 59' 00\"" beside "-00° 05' 31\""), no
// sign for a value that rounds to 0.
QString SignOf(const ExactSexagesimal &e)
{
    if (e.negative)
        return QStringLiteral("-");
    return e.whole > 0 || e.minutes > 0 || e.seconds > 0 || e.fraction > 0 ? QStringLiteral("+") : QString();
}

// "ss" or "ss,ddd": the seconds with the French decimal comma.
QString secondsText(const ExactSexagesimal &e, int decimals)
{
    return Digits(e.seconds) + test::Decimals(e.fraction, decimals, QLatin1Char(','));
}

} // namespace

TEST_F(French, CoordinatesRoundOnceAtEveryBoundary)
{
    for (int decimals : {-1, 1, 2, 7}) {
        const int d = std::max(decimals, 0);
        for (const SexagesimalCase &c : test::HourCases()) {
            const ExactSexagesimal e = RoundExactly(c.micro, false, d, 24);
            EXPECT_EQ(formatRightAscension(c.hourRadians(), decimals).toStdString(),
                      (Digits(e.whole) + "h " + Digits(e.minutes) + "m " + secondsText(e, d) + 's').toStdString())
                << c.name << ", " << decimals;
        }
        for (const SexagesimalCase &c : test::PolarAngleCases()) {
            const ExactSexagesimal e = RoundExactly(c.micro, false, d);
            const QString sign = SignOf(e);
            EXPECT_EQ(formatDeclination(c.degreeRadians(), decimals).toStdString(),
                      (sign + Digits(e.whole) + "° " + Digits(e.minutes) + "' " + secondsText(e, d) + '"').toStdString())
                << c.name << ", " << decimals;
        }
    }
}

TEST_F(French, HourAnglesRoundOnceOnBothClocks)
{
    for (const SexagesimalCase &c : test::HourCases()) {
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 24);
        const QString whole = Digits(e.whole) + "h " + Digits(e.minutes) + "m " + Digits(e.seconds) + 's';
        EXPECT_EQ(formatHourAngle(c.hourRadians(), false).toStdString(), whole.toStdString()) << c.name;
        // West of the meridian as a negative angle on +-12 hours: 24 h less it.
        std::int64_t west = 86'400'000'000LL - c.micro;
        if (west > 43'200'000'000LL)
            continue;
        const ExactSexagesimal w = RoundExactly(west, false);
        const QString sign = w.whole == 0 && w.minutes == 0 && w.seconds == 0 ? "+" : "-";
        EXPECT_EQ(formatHourAngle(-double(west) / 3.6e9 * M_PI / 12.0, true).toStdString(),
                  (sign + Digits(w.whole) + "h " + Digits(w.minutes) + "m " + Digits(w.seconds) + 's').toStdString())
            << c.name;
    }
}

TEST_F(French, AzimuthsAndHeightsRoundOnce)
{
    for (const SexagesimalCase &c : test::CircleCases()) {
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 360);
        const QString sign = SignOf(e);
        EXPECT_EQ(formatHorizontal(c.degreeRadians(), true, true).toStdString(),
                  (sign + Digits(e.whole) + "° " + Digits(e.minutes) + "' " + Digits(e.seconds) + '"').toStdString())
            << c.name;
        // Decimal degrees: 359.996 is north, +0,00.
        const std::int64_t hundredths = ((c.micro * 100 + 1'800'000'000) / 3'600'000'000LL) % 36000;
        EXPECT_EQ(formatHorizontal(c.degreeRadians(), false, true).toStdString(),
                  ("+" + QString::number(hundredths / 100) + ',' + Digits(hundredths % 100) + "°").toStdString())
            << c.name;
    }
    for (const SexagesimalCase &c : test::PolarAngleCases()) {
        const ExactSexagesimal e = RoundExactly(c.micro, false);
        const QString sign = SignOf(e);
        EXPECT_EQ(formatHorizontal(c.degreeRadians(), true, false).toStdString(),
                  (sign + Digits(e.whole) + "° " + Digits(e.minutes) + "' " + Digits(e.seconds) + '"').toStdString())
            << c.name;
    }
}
