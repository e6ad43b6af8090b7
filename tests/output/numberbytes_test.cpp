// The byte formatters of the export against the program's QString formatters, which the
// rest of the program (information window, settings files) writes numbers with.
#include "core/numbertext.h"
#include "output/export/numberbytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::string single(float v, char sep)
{
    std::string s;
    qor::output::AppendSingleText(s, v, sep);
    return s;
}

std::string fixed(double v, int decimals, int integers, char sep)
{
    std::string s;
    qor::output::AppendFixed(s, v, decimals, integers, sep);
    return s;
}

TEST(NumberBytes, SingleTextTable)
{
    const struct {
        float value;
        const char *expected;
    } rows[] = {
        {21.5f, "21,5"},         {-1.46f, "-1,46"},      {0.0f, "0"},           {-0.0f, "0"},
        {12.345678f, "12,34568"}, {9.9999999f, "10"},     {1e-5f, "1E-05"},      {1.5e-5f, "1,5E-05"},
        {12345678.0f, "1,234568E+07"}, {1234567.0f, "1234567"}, {0.0001f, "0,0001"}, {-1000.5f, "-1000,5"},
        {20.0f, "20"},           {7.1f, "7,1"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(single(r.value, ','), r.expected) << "value " << r.value;
    EXPECT_EQ(single(7.1f, '.'), "7.1");
    EXPECT_EQ(single(std::nanf(""), ','), "-");
}

TEST(NumberBytes, SingleTextEqualsTheProgramsFormatterOnRandomValues)
{
    std::mt19937 random(46);
    std::uniform_real_distribution<float> magnitudes(-30.0f, 30.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 200000; ++i) {
        float v = magnitudes(random);
        if (i % 4 == 0) {
            // Any finite single, exponents included.
            const std::uint32_t b = bits(random);
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v))
                continue;
        }
        const std::string expected = qor::core::NumberText(v, QLatin1Char(',')).toStdString();
        ASSERT_EQ(single(v, ','), expected) << "value " << double(v);
    }
}

TEST(NumberBytes, FixedEqualsThePatternFormatter)
{
    const struct {
        const char *pattern;
        int decimals, integers;
    } patterns[] = {{"00", 0, 2}, {"00.0", 1, 2}, {"00.00", 2, 2}, {"00.0000000", 7, 2}, {"0.00", 2, 1}};
    const double values[] = {0.0,   5.0,    59.996, 31.94,  -12.7,  -0.004, 1.2345678, 59.99999995,
                             -4.405, 0.125,  9.995,  100.5,  -0.0,   3.0e-8, 45.678901234};
    for (const auto &p : patterns)
        for (double v : values)
            EXPECT_EQ(fixed(v, p.decimals, p.integers, ','),
                      qor::core::FormatNumber(v, QString::fromLatin1(p.pattern), QLatin1Char(',')).toStdString())
                << p.pattern << " " << v;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> seconds(-60.0, 60.0);
    for (int i = 0; i < 20000; ++i) {
        const double v = seconds(random);
        ASSERT_EQ(fixed(v, 2, 2, ','), qor::core::FormatNumber(v, QStringLiteral("00.00"), QLatin1Char(',')).toStdString())
            << v;
    }
}

TEST(NumberBytes, FixedEqualsThePatternFormatterAtTiesAndEveryDecimalCount)
{
    // Halves at the last decimal (exact binary ties: 0.125, 2.5, 1023.03125) and their
    // neighbours one unit in the last place away, then values of every size at 0..9 decimals.
    const char *const patterns[] = {"00", "00.0", "00.00", "00.000", "0.0000", "0.00000", "0.000000", "0.0000000",
                                    "0.00000000", "0.000000000"};
    std::mt19937 random(62);
    std::uniform_int_distribution<int> exponent(-12, 20), bitsBelow(1, 40);
    std::uniform_int_distribution<std::int64_t> mantissa(1, (std::int64_t(1) << 40) - 1);
    for (int i = 0; i < 30000; ++i) {
        const int decimals = i % 10;
        double v = 0;
        if (i % 3 == 0) {
            // A tie: an odd number of halves of the last decimal's unit, exactly representable
            // when that unit is a power of two's multiple (0, 1 decimal: halves; more: k/2^n).
            v = std::ldexp(double(mantissa(random) | 1), -bitsBelow(random));
        } else {
            v = std::ldexp(double(mantissa(random)), exponent(random) - 40);
        }
        if (i % 5 == 0)
            v = std::nextafter(v, i % 2 ? 0.0 : 1e300);
        if (i % 7 == 0)
            v = -v;
        const QString pattern = QString::fromLatin1(patterns[decimals]);
        const int integers = pattern.indexOf(QLatin1Char('.')) < 0 ? pattern.size() : pattern.indexOf(QLatin1Char('.'));
        ASSERT_EQ(fixed(v, decimals, integers, ','), qor::core::FormatNumber(v, pattern, QLatin1Char(',')).toStdString())
            << patterns[decimals] << " " << v;
    }
}

TEST(NumberBytes, SingleTextAtTiesOfTheSeventhDigitAndPowersOfTen)
{
    // Singles whose eighth significant digit is an exact 5 (ties), and the singles next to
    // every power of ten from 1e-6 to 1e8, where the form and the digit count change.
    std::vector<float> values = {1234567.5f, 8388607.5f, 123456.75f, 12345.625f, 0.5f, 2.5f, 1.0000005f};
    for (int p = -6; p <= 8; ++p) {
        // The 4,000 singles on either side.
        float below = float(std::pow(10.0, p)), above = below;
        for (int k = 0; k < 4000; ++k) {
            values.push_back(below);
            values.push_back(above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
        }
    }
    for (float v : values)
        for (float s : {v, -v})
            EXPECT_EQ(single(s, ','), qor::core::NumberText(s, QLatin1Char(',')).toStdString()) << "value " << double(s);
}

// The in-place writers of the file writer: the same text as the appending ones, and never
// more bytes than the room they ask for, at the extremes (the largest doubles, the
// longest exponent forms, negative values under the padding). Bytes past the room are
// watched with a fence of marks.
TEST(NumberBytes, InPlaceWritersStayInTheirRoom)
{
    using namespace qor::output;
    constexpr std::size_t kFence = 64;
    const auto check = [](std::size_t room, const std::string &expected, const auto &write) {
        std::vector<char> buf(room + kFence, '#');
        char *end = write(buf.data());
        ASSERT_LE(std::size_t(end - buf.data()), room) << expected;
        EXPECT_EQ(std::string(buf.data(), end), expected);
        for (std::size_t k = room; k < buf.size(); ++k)
            ASSERT_EQ(buf[k], '#') << expected;
    };
    const double doubles[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 4.0e15, 59.995,
                              -0.004, 1e-300, -123456789.123456789, std::numeric_limits<double>::denorm_min()};
    for (double v : doubles)
        for (int decimals : {0, 2, 9})
            for (int integers : {0, 2, 20}) {
                std::string expected;
                AppendFixed(expected, v, decimals, integers, ',');
                check(FixedTextRoom(integers), expected,
                      [&](char *p) { return WriteFixed(p, v, decimals, integers, ','); });
            }
    const float singles[] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::denorm_min(), -1.2345678e-38f, -9999999.0f, -0.00012345678f};
    for (float v : singles) {
        std::string expected;
        AppendSingleText(expected, v, ',');
        EXPECT_EQ(expected, qor::core::NumberText(v, QLatin1Char(',')).toStdString());
        check(kSingleTextRoom, expected, [&](char *p) { return WriteSingleText(p, v, ','); });
    }
    const std::int64_t integers[] = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), -7, 0};
    for (std::int64_t v : integers)
        for (int digits : {0, 2, 25}) {
            std::string expected;
            AppendPadded(expected, v, digits);
            check(PaddedRoom(digits), expected, [&](char *p) { return WritePadded(p, v, digits); });
        }
}

} // namespace
