// The one rounded sexagesimal split, and the library's detail splits built on it, against
// the exact integer rounding of every carry boundary.
#include "support/sexagesimalcases.h"
#include "vur/objectinfo.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using qor::test::ExactSexagesimal;
using qor::test::RoundExactly;
using qor::test::SexagesimalCase;

namespace {

struct Form {
    const char *name;
    vur::SexagesimalField last;
    int decimals;
};

constexpr Form kForms[] = {
    {"whole minutes", vur::SexagesimalField::Minute, 0},
    {"tenths of a minute", vur::SexagesimalField::Minute, 1},
    {"whole seconds", vur::SexagesimalField::Second, 0},
    {"tenths of a second", vur::SexagesimalField::Second, 1},
    {"hundredths of a second", vur::SexagesimalField::Second, 2},
    {"microseconds", vur::SexagesimalField::Second, 6},
};

void expectParts(const vur::SexagesimalParts &got, const ExactSexagesimal &want, const std::string &what)
{
    EXPECT_EQ(got.negative, want.negative) << what;
    EXPECT_EQ(got.whole, want.whole) << what;
    EXPECT_EQ(got.minutes, want.minutes) << what;
    EXPECT_EQ(got.seconds, want.seconds) << what;
    EXPECT_EQ(got.fraction, want.fraction) << what;
}

std::vector<SexagesimalCase> allCases()
{
    std::vector<SexagesimalCase> all = qor::test::HourCases();
    for (const auto &c : qor::test::PolarAngleCases())
        all.push_back(c);
    for (const auto &c : qor::test::CircleCases())
        all.push_back(c);
    return all;
}

} // namespace

TEST(SplitSexagesimal, EveryBoundaryInEveryFormRoundsOnceAndCarries)
{
    for (const SexagesimalCase &c : allCases())
        for (const Form &f : kForms) {
            const bool minuteLast = f.last == vur::SexagesimalField::Minute;
            const std::string what = c.name + ", " + f.name;
            expectParts(vur::SplitSexagesimal(c.value(), f.last, f.decimals),
                        RoundExactly(c.micro, minuteLast, f.decimals), what);
            expectParts(vur::SplitSexagesimal(c.value(), f.last, f.decimals, 24),
                        RoundExactly(c.micro, minuteLast, f.decimals, 24), what + ", day");
            expectParts(vur::SplitSexagesimal(c.value(), f.last, f.decimals, 360),
                        RoundExactly(c.micro, minuteLast, f.decimals, 360), what + ", circle");
        }
}

TEST(SplitSexagesimal, HalvesToEvenOrAwayFromZero)
{
    using vur::SexagesimalField;
    using vur::SexagesimalHalves;
    // 12 h 00 min 58.5 s and 59.5 s are exact in binary: the even neighbour is 58 s and
    // 60 s (carried), away from zero 59 s and 60 s.
    const double h585 = 12.0 + 58.5 / 3600.0, h595 = 12.0 + 59.5 / 3600.0;
    EXPECT_EQ(vur::SplitSexagesimal(h585, SexagesimalField::Second).seconds, 58);
    EXPECT_EQ(vur::SplitSexagesimal(h585, SexagesimalField::Second, 0, 0, SexagesimalHalves::AwayFromZero).seconds, 59);
    const auto carried = vur::SplitSexagesimal(h595, SexagesimalField::Second);
    EXPECT_EQ(carried.minutes, 1);
    EXPECT_EQ(carried.seconds, 0);
    // 30 s exactly: to the even minute (12 h 00 min), away from zero 12 h 01 min.
    const double h30 = 12.0 + 30.0 / 3600.0;
    EXPECT_EQ(vur::SplitSexagesimal(h30, SexagesimalField::Minute).minutes, 0);
    EXPECT_EQ(vur::SplitSexagesimal(h30, SexagesimalField::Minute, 0, 0, SexagesimalHalves::AwayFromZero).minutes, 1);
    EXPECT_EQ(vur::SplitSexagesimal(-h30, SexagesimalField::Minute, 0, 0, SexagesimalHalves::AwayFromZero).minutes, 1);
}

TEST(SplitSexagesimal, ValuesNoFieldCanHoldGiveZero)
{
    for (double v : {std::nan(""), 1.0 / 0.0, -1.0 / 0.0, 2e9, -2e9}) {
        const vur::SexagesimalParts p = vur::SplitSexagesimal(v, vur::SexagesimalField::Second, 2, 24);
        EXPECT_FALSE(p.negative);
        EXPECT_EQ(p.whole + p.minutes + p.seconds + p.fraction, 0) << v;
    }
}

TEST(SplitSexagesimal, UnitsGiveTheRoundedValueBack)
{
    for (const SexagesimalCase &c : allCases()) {
        const auto p = vur::SplitSexagesimal(c.value(), vur::SexagesimalField::Second, 2);
        const ExactSexagesimal e = RoundExactly(c.micro, false, 2);
        const std::int64_t want = ((e.whole * 60 + e.minutes) * 60 + e.seconds) * 100 + e.fraction;
        EXPECT_EQ(vur::SexagesimalUnits(p, vur::SexagesimalField::Second, 2), e.negative ? -want : want) << c.name;
        const auto m = vur::SplitSexagesimal(c.value(), vur::SexagesimalField::Minute);
        const ExactSexagesimal em = RoundExactly(c.micro, true);
        EXPECT_EQ(vur::SexagesimalUnits(m, vur::SexagesimalField::Minute), (em.negative ? -1 : 1) * (em.whole * 60 + em.minutes))
            << c.name;
    }
}

// The library's detail splits: whole seconds (right ascension wrapped to 24 h, signed
// angles), and the high-precision ones with decimals.
TEST(SplitSexagesimal, DetailSplitsCarryAtEveryBoundary)
{
    for (const SexagesimalCase &c : qor::test::HourCases()) {
        vur::RADetails lp;
        lp.Angle = c.hourRadians();
        vur::ComputeRADetailsLp(lp);
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 24);
        EXPECT_EQ((std::vector<int>{lp.Hours, lp.Minutes, lp.Seconds}), (std::vector<int>{int(e.whole), e.minutes, e.seconds}))
            << c.name;
        for (int decimals : {0, 1, 2, 3}) {
            vur::RADetailsHp hp;
            hp.RA = c.hourRadians();
            vur::ComputeRADetailsHp(hp, std::int16_t(decimals));
            const ExactSexagesimal x = RoundExactly(c.micro, false, decimals, 24);
            EXPECT_EQ(hp.Hours, x.whole) << c.name << " " << decimals;
            EXPECT_EQ(hp.Minutes, x.minutes) << c.name << " " << decimals;
            EXPECT_NEAR(hp.Seconds, x.seconds + double(x.fraction) / std::pow(10.0, decimals), 1e-9) << c.name;
        }
    }
    for (const SexagesimalCase &c : qor::test::PolarAngleCases()) {
        vur::DEDetails lp;
        lp.Angle = c.degreeRadians();
        vur::ComputeDEDetailsLp(lp);
        const ExactSexagesimal e = RoundExactly(c.micro, false);
        // Degrees carry the sign; the flag marks a negative angle whose degrees are 0.
        EXPECT_EQ(lp.Degrees, (e.negative ? -1 : 1) * e.whole) << c.name;
        EXPECT_EQ(lp.Sign, e.negative && e.whole == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(lp.Minutes, e.minutes) << c.name;
        EXPECT_EQ(lp.Seconds, e.seconds) << c.name;
        vur::DEDetailsHp hp;
        hp.DE = c.degreeRadians();
        vur::ComputeDEDetailsHp(hp, 2);
        const ExactSexagesimal x = RoundExactly(c.micro, false, 2);
        EXPECT_EQ(hp.Sign, x.negative ? 1 : 0) << c.name;
        EXPECT_EQ(hp.Degrees, x.whole) << c.name;
        EXPECT_EQ(hp.Minutes, x.minutes) << c.name;
        EXPECT_NEAR(hp.Seconds, x.seconds + x.fraction / 100.0, 1e-9) << c.name;
    }
}

// Values kept as whole degrees, minutes and seconds: their total of seconds is exact, so a
// half typed as such rounds as a half (59.5 s to the even 60 s, 30 s away from zero up to
// the next minute), whatever a division into degrees would have made of it.
TEST(SplitSexagesimal, GivenInSecondsTypedHalvesStayHalves)
{
    using vur::SexagesimalField;
    using vur::SexagesimalHalves;
    const double s48 = 48 * 3600.0 + 50 * 60.0;
    auto parts = [](const vur::SexagesimalParts &p) { return std::vector<std::int64_t>{p.whole, p.minutes, p.seconds}; };
    EXPECT_EQ(parts(vur::SplitSexagesimalSeconds(s48 + 59.5, SexagesimalField::Second)), (std::vector<std::int64_t>{48, 51, 0}));
    EXPECT_EQ(parts(vur::SplitSexagesimalSeconds(s48 + 58.5, SexagesimalField::Second)), (std::vector<std::int64_t>{48, 50, 58}));
    EXPECT_EQ(parts(vur::SplitSexagesimalSeconds(s48 + 30.0, SexagesimalField::Minute, 0, 0, SexagesimalHalves::AwayFromZero)),
              (std::vector<std::int64_t>{48, 51, 0}));
    EXPECT_EQ(parts(vur::SplitSexagesimalSeconds(-(s48 + 30.0), SexagesimalField::Minute, 0, 0, SexagesimalHalves::AwayFromZero)),
              (std::vector<std::int64_t>{48, 51, 0}));
    EXPECT_TRUE(vur::SplitSexagesimalSeconds(-(s48 + 30.0), SexagesimalField::Minute).negative);
    // Round the circle: 359 deg 59 min 59.5 s west is 0.
    EXPECT_EQ(parts(vur::SplitSexagesimalSeconds(-0.5, SexagesimalField::Second, 0, 360)), (std::vector<std::int64_t>{0, 0, 0}));
    for (const SexagesimalCase &c : allCases()) {
        const double seconds = double(c.micro) / 1e6;
        expectParts(vur::SplitSexagesimalSeconds(seconds, vur::SexagesimalField::Second, 2), RoundExactly(c.micro, false, 2),
                    c.name + " in seconds");
        expectParts(vur::SplitSexagesimalSeconds(seconds, vur::SexagesimalField::Minute, 1, 24),
                    RoundExactly(c.micro, true, 1, 24), c.name + " in seconds, day");
    }
}

// The split's divisions are by constants of each form; a plain split (fmod into the turn, one
// rounding by the library, divisions by the form's numbers at run time) must give the same parts
// for any value: random ones of both signs and many sizes, values a hair either side of every
// carry, every form (both last fields, 0 to 9 decimals), turns of 24, 360, 7 and none, both kinds
// of halves; given in hours or degrees and in seconds.
TEST(SplitSexagesimal, SameAsAPlainSplitForAnyValue)
{
    const auto plain = [](double value, bool seconds, vur::SexagesimalField last, int decimals, std::int64_t wrap,
                          vur::SexagesimalHalves halves) {
        vur::SexagesimalParts p;
        const double turn = double(wrap) * (seconds ? 3600.0 : 1.0);
        if (!std::isfinite(value) || std::fabs(value) > (seconds ? 3.6e12 : 1e9))
            return p;
        if (turn > 0.0) {
            value = std::fmod(value, turn);
            if (value < 0.0)
                value += turn;
        }
        std::int64_t tens = 1;
        for (int i = 0; i < decimals; ++i)
            tens *= 10;
        const bool minute = last == vur::SexagesimalField::Minute;
        const std::int64_t perWhole = (minute ? 60 : 3600) * tens;
        const double scaled = seconds ? (minute ? std::fabs(value) / 60.0 * double(tens) : std::fabs(value) * double(tens))
                                      : std::fabs(value) * double(perWhole);
        std::int64_t units = halves == vur::SexagesimalHalves::ToEven ? std::int64_t(vur::NearestInt(scaled))
                                                                      : std::int64_t(std::round(scaled));
        if (wrap > 0)
            units %= wrap * perWhole;
        p.negative = value < 0.0 && units != 0;
        p.whole = units / perWhole;
        const std::int64_t rest = units % perWhole;
        p.minutes = int(rest / (perWhole / 60));
        const std::int64_t inMinute = rest % (perWhole / 60);
        p.seconds = minute ? 0 : int(inMinute / tens);
        p.fraction = minute ? inMinute : inMinute % tens;
        return p;
    };
    std::mt19937_64 random(77);
    std::vector<double> values;
    for (double size : {1.0, 30.0, 400.0, 1e6})
        for (int i = 0; i < 400; ++i)
            values.push_back(std::uniform_real_distribution<double>(-size, size)(random));
    // A hair either side of whole seconds, minutes and their decimals.
    for (int i = 0; i < 400; ++i) {
        const double atCarry = double(std::uniform_int_distribution<int>(-86400 * 100, 86400 * 100)(random)) / 360000.0;
        for (double hair : {-1e-12, -1e-9, 0.0, 1e-9, 1e-12})
            values.push_back(atCarry + hair);
    }
    int compared = 0;
    for (double v : values)
        for (vur::SexagesimalField last : {vur::SexagesimalField::Minute, vur::SexagesimalField::Second})
            for (int decimals = 0; decimals <= 9; ++decimals)
                for (std::int64_t wrap : {0, 24, 360, 7})
                    for (vur::SexagesimalHalves halves : {vur::SexagesimalHalves::ToEven, vur::SexagesimalHalves::AwayFromZero})
                        for (bool seconds : {false, true}) {
                            const double value = seconds ? v * 3600.0 : v;
                            // The plain split's count must fit 63 bits.
                            if (std::fabs(value) * (seconds ? 1.0 : 3600.0) * std::pow(10.0, decimals) > 9e18)
                                continue;
                            const vur::SexagesimalParts got =
                                seconds ? vur::SplitSexagesimalSeconds(value, last, decimals, wrap, halves)
                                        : vur::SplitSexagesimal(value, last, decimals, wrap, halves);
                            const vur::SexagesimalParts want = plain(value, seconds, last, decimals, wrap, halves);
                            ASSERT_EQ((std::vector<std::int64_t>{got.negative, got.whole, got.minutes, got.seconds, got.fraction}),
                                      (std::vector<std::int64_t>{want.negative, want.whole, want.minutes, want.seconds,
                                                                 want.fraction}))
                                << std::hexfloat << value << (seconds ? " s" : "") << ", decimals " << decimals
                                << ", turn " << wrap << (last == vur::SexagesimalField::Minute ? ", minutes" : ", seconds");
                            ++compared;
                        }
    EXPECT_GT(compared, 300000);
}
