// The element window's computed place of an asteroid or a comet (singles, as the element
// table keeps them) near every carry of the whole second: rounded once and carried, never
// a seconds field of 60, against the exact integer rounding of the single's own value.
#include "elements/elementeditor.h"
#include "support/sexagesimalcases.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using namespace qor::elements;
using test::Digits;
using test::ExactSexagesimal;
using test::RoundExactly;
using test::SexagesimalMicro;

namespace {

// A single's value in microseconds of time or arc: exact to far below the rounding.
std::int64_t microOf(float radians, double unitsPerRadian)
{
    return std::llround(double(radians) * unitsPerRadian * 3.6e9);
}

} // namespace

TEST(ComputedPosition, RoundsOnceWithItsCarries)
{
    // A quarter of a second from each carry: a single holds the place to about 0.05 s.
    const std::int64_t ras[] = {
        SexagesimalMicro(1, 12, 34, 59'750'000), SexagesimalMicro(1, 12, 34, 59'250'000),
        SexagesimalMicro(1, 12, 59, 59'750'000), SexagesimalMicro(1, 23, 59, 59'750'000),
        SexagesimalMicro(1, 0, 0, 250'000),
    };
    const std::int64_t des[] = {
        SexagesimalMicro(1, 48, 50, 59'750'000),  SexagesimalMicro(-1, 0, 0, 250'000),
        SexagesimalMicro(-1, 0, 0, 750'000),      SexagesimalMicro(-1, 0, 59, 59'750'000),
        SexagesimalMicro(1, 89, 59, 59'750'000),  SexagesimalMicro(-1, 12, 34, 59'750'000),
    };
    const double hoursPerRadian = 12.0 / M_PI, degreesPerRadian = 180.0 / M_PI;
    for (std::int64_t ra : ras) {
        const float radians = float(double(ra) / 3.6e9 / hoursPerRadian);
        const ExactSexagesimal e = RoundExactly(microOf(radians, hoursPerRadian), false, 0, 24);
        EXPECT_EQ(FormatComputedRA(radians).toStdString(),
                  (Digits(e.whole) + 'h' + Digits(e.minutes) + 'm' + Digits(e.seconds) + 's').toStdString())
            << ra;
    }
    for (std::int64_t de : des) {
        const float radians = float(double(de) / 3.6e9 / degreesPerRadian);
        const ExactSexagesimal e = RoundExactly(microOf(radians, degreesPerRadian), false);
        EXPECT_EQ(FormatComputedDE(radians, 1.0f).toStdString(),
                  ((e.negative ? QStringLiteral("-") : QStringLiteral("+")) + Digits(e.whole) + QStringLiteral("°") +
                   Digits(e.minutes) + '\'' + Digits(e.seconds) + '"')
                      .toStdString())
            << de;
    }
}
