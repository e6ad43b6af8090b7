// What the secondary tool bar's boxes read: the time-step count and the field value.
#include "chart/interaction/toolbarboxes.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace qor::chart;

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

TEST(ToolBarBoxes, TimeIncrementCountIsOneTo9999)
{
    const struct {
        const char *text;
        int expected; // 0: refused
    } rows[] = {{"1", 1},     {"12", 12},   {"9999", 9999}, {"+5", 5},  {"0005", 5},        {"0", 0},
                {"10000", 0}, {"99999", 0}, {"-3", 0},      {"", 0},    {"+", 0},           {"3.5", 0},
                {" 4", 0},    {"abc", 0},   {"000000000000000000007", 7}, {"65539", 0}};
    for (const auto &r : rows) {
        const auto got = TimeIncrementCount(QString::fromLatin1(r.text));
        EXPECT_EQ(got.value_or(0), r.expected) << "'" << r.text << "'";
    }
}

TEST(ToolBarBoxes, FieldValueInDegreesOrArcMinutes)
{
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale c = QLocale::c();
    const struct {
        const char *text;
        const QLocale *locale;
        double degrees; // < -1e9: refused
    } rows[] = {
        {"30'", &c, 0.5},         {"2\xC2\xB0", &c, 2.0}, {"2", &c, 2.0},       {"0.001", &c, 0.001},
        {"300", &c, 300.0},       {"1,5", &french, 1.5},  {"1.5", &french, -2e9}, {"abc", &c, -2e9},
        {"", &c, -2e9},           {"'", &c, -2e9},        {"-4", &c, -4.0},
    };
    for (const auto &r : rows) {
        const auto got = FieldValueRadians(QString::fromUtf8(r.text), *r.locale);
        if (r.degrees < -1e9) {
            EXPECT_FALSE(got.has_value()) << r.text;
        } else {
            ASSERT_TRUE(got.has_value()) << r.text;
            EXPECT_NEAR(*got, r.degrees * kDegree, 1e-7) << r.text;
        }
    }
    // A number beyond a single's range stays finite: the view cuts it to 200°.
    const auto huge = FieldValueRadians(QStringLiteral("1e300"), c);
    ASSERT_TRUE(huge.has_value());
    EXPECT_TRUE(std::isfinite(*huge));
    EXPECT_GT(*huge, 200 * kDegree);
}

} // namespace
