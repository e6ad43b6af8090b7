// The byte formatters of the export against the program's QString formatters, which the
// rest of the program (information window, settings files) writes numbers with.
#include "core/numbertext.h"
#include "output/export/numberbytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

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

} // namespace
