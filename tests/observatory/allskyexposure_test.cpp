// Exposure and gain of the all-sky camera: every row of the brightness, night, twilight and
// day rules, the boundaries between them, and the number texts of the platform's commands.
#include "observatory/console/allskyexposure.h"

#include <gtest/gtest.h>

using namespace qor::observatory;

namespace {

// One case: the sky given to the rule and the exposure in seconds and gain expected back. The rows
// are filled by position, so the field order must not change.
struct Row {
    const char *what;
    // Filled in the order brightness reading, Sun altitude, Moon altitude, Moon illumination in
    // percent, which is negative while the Moon wanes.
    AllSkySky sky;
    float exposure;
    int gain;
};

// The Sun at -30 with no Moon would give 30 s and gain 15, so a reading that wrongly fell through
// to the Sun rules fails its row.
AllSkySky reading(std::int32_t v) { return {v, -30, -10, 0}; }
// A reading of -1000 is outside the brightness table and leaves the choice to the Sun, whereas -5
// still counts as a reading. By default the Moon is down.
AllSkySky sun(double s, double moonAlt = -10, int illumination = 0) { return {-1000, s, moonAlt, illumination}; }

} // namespace

TEST(AllSkyExposure, EveryRuleAndItsBoundaries)
{
    // Twilight exposures lie on straight segments: with the Moon down, 3 s at -12 rises towards 30
    // s at -18, so -15 gives 3 + 27 * 3 / 6 = 16.5 s. The brightness rows step down at 10000, from
    // 0.10199 s to 0.1 s.
    const Row rows[] = {
        // Brightness rows, the reading's bounds included.
        {"negative reading", reading(-5), 0.00001f, 1},
        {"reading 5", reading(5), 0.00001f, 1},
        {"reading 6", reading(6), 0.0008f, 1},
        {"reading 8", reading(8), 0.0008f, 1},
        {"reading 50", reading(50), 0.001f, 1},
        {"reading 100", reading(100), 0.002f, 1},
        {"reading 150", reading(150), 0.003f, 1},
        {"reading 250", reading(250), 0.004f, 1},
        {"reading 5000", reading(5000), 0.052f, 1},
        {"reading 9999", reading(9999), 0.10199f, 1},
        {"reading 10000", reading(10000), 0.1f, 1},
        {"reading 20000", reading(20000), 0.2f, 1},
        {"reading 25000", reading(25000), 0.25f, 1},
        // Out of the table: the Sun decides (night, no Moon).
        {"reading 25001", {25001, -30, -10, 0}, 30, 15},
        {"reading 30000", {30000, -30, -10, 0}, 30, 15},
        {"reading -1000", {-1000, -30, -10, 0}, 30, 15},
        // Night.
        {"night, Moon up 80 % waning", sun(-20, 10, -80), 10, 10},
        {"night, Moon up 75 %", sun(-20, 10, 75), 10, 10},
        {"night, Moon up 74 %", sun(-20, 10, 74), 15, 10},
        {"night, Moon up 50 %", sun(-20, 10, 50), 15, 10},
        {"night, Moon up 49 %", sun(-20, 10, 49), 20, 15},
        {"night, Moon up 25 %", sun(-20, 10, 25), 20, 15},
        {"night, Moon up 24 %", sun(-20, 10, 24), 30, 15},
        {"night, Moon down 80 %", sun(-20, -1, -80), 30, 15},
        {"night, Moon on the horizon", sun(-20, 0, 100), 30, 15},
        {"Sun exactly -18: night", sun(-18, 10, 60), 15, 10},
        {"night, Moon unknown counts as bright", sun(-20, 10, -1000), 10, 10},
        // Twilight.
        {"Sun -15, Moon down", sun(-15), 16.5f, 10},
        {"Sun -15, Moon up 60 %", sun(-15, 5, 60), 4.45f, 3},
        {"Sun -9, Moon down", sun(-9), 1.55f, 3},
        {"Sun -9, Moon up 55 % waning", sun(-9, 5, -55), 0.195f, 1},
        {"Sun -9, Moon up 49 %", sun(-9, 5, 49), 1.55f, 3},
        {"Sun -1.5", sun(-1.5), 0.003f, 1},
        {"Sun -1.5, bright Moon stays on the last segment", sun(-1.5, 5, 90), 0.003f, 1},
        {"Sun exactly -12", sun(-12), 3, 10},
        {"Sun exactly 0", sun(0), 0.001f, 1},
        {"Sun -17.9", sun(-17.9), 29.55f, 10},
        {"Sun -15, Moon unknown counts as bright", sun(-15, 5, -1000), 4.45f, 3},
        // Day.
        {"Sun 0.3", sun(0.3), 0.002f, 2},
        {"Sun 0.5", sun(0.5), 0.002f, 2},
        {"Sun 0.9", sun(0.9), 0.001f, 2},
        {"Sun 1.5", sun(1.5), 0.0007f, 1},
        {"Sun 3", sun(3), 0.0005f, 1},
        {"Sun 4", sun(4), 0.0001f, 1},
        {"Sun 40", sun(40), 0.00001f, 1},
    };
    for (const Row &r : rows) {
        const AllSkyExposure e = ChooseAllSkyExposure(r.sky);
        // The tolerance is 0.00001 s up to 1 s and grows in proportion above it, 0.0003 s at 30 s,
        // because the values are floats.
        EXPECT_NEAR(e.exposure, r.exposure, 1e-5 * std::max(1.0f, r.exposure)) << r.what;
        EXPECT_EQ(e.gain, r.gain) << r.what;
    }
}

// The command text keeps at most seven significant digits and turns to an exponent below 0.0001.
// The log text has fewer decimals as the exposure grows.
TEST(AllSkyExposure, NumberTextsOfCommandsAndLog)
{
    const struct {
        // Kept as a float because rounding depends on it: 4.45f is slightly below 4.45, so the log
        // shows 4.4.
        float v;
        const char *single, *log;
    } rows[] = {
        {0.00001f, "1E-05", "0.00001"},   {0.0001f, "0.0001", "0.00010"}, {0.0008f, "0.0008", "0.00080"},
        {0.003f, "0.003", "0.0030"},      {0.052f, "0.052", "0.052"},     {0.10199f, "0.10199", "0.10"},
        {0.5f, "0.5", "0.50"},            {16.5f, "16.5", "16.5"},        {30, "30", "30.0"},
        {4.45f, "4.45", "4.4"},           {0.000025f, "2.5E-05", "0.00002"}, {1.0f / 3, "0.3333333", "0.33"},
        {12345678.f, "1.234568E+07", "12345678.0"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(SingleText(r.v), QString::fromLatin1(r.single)) << r.single;
        // Labelled with the command text too, which identifies the row.
        EXPECT_EQ(ExposureLogText(r.v), QString::fromLatin1(r.log)) << r.single;
    }
}
