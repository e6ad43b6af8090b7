// The camera tab's rules without a camera: filter list, boxes, countdown, read-out, lamps,
// the cooling and warm-up ramps driven tick by tick, and King's pole and sub-frame.
#include "telescope/camera/cameralogic.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor::telescope;

TEST(CameraFilters, ListEndsAtTheFirstPlaceholder)
{
    struct Case {
        QStringList slotNames;
        QStringList names;
    } cases[] = {
        {{"L", "R", "Filter 3", "B"}, {"L", "R"}},
        {{"Filter 1", "R"}, {}},
        {{"Red", "Green", "Blue"}, {"Red", "Green", "Blue"}},
        {{"L", "Filter_2", "B"}, {"L"}},
        {{"L", "Filter 3"}, {"L", "Filter 3"}}, // the placeholder of another slot is a name
        {{"L", "filter 2"}, {"L", "filter 2"}}, // compared exactly
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CameraFilterList(c.slotNames), c.names) << c.slotNames.join(',').toStdString();
}

TEST(CameraBoxes, ExposureAndLapseBounds)
{
    const QLocale fr(QLocale::French, QLocale::France);
    struct Case {
        const char *text;
        bool exposureOk, lapseOk;
    } cases[] = {
        {"0,01", true, false}, {"9999,99", true, false}, {"0", false, false}, {"10000", false, false},
        {"1", true, true},     {"9999", true, true},     {"0,5", true, false}, {"abc", false, false},
        {"", false, false},    {"-1", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ParseExposureSeconds(QString::fromUtf8(c.text), fr).has_value(), c.exposureOk) << c.text;
        EXPECT_EQ(ParseKingLapse(QString::fromUtf8(c.text), fr).has_value(), c.lapseOk) << c.text;
    }
    EXPECT_DOUBLE_EQ(*ParseExposureSeconds(QStringLiteral("0,01"), fr), 0.01);
}

TEST(CameraCountdown, ThreeSecondExposureShowsThreeTwoOneZeroThenReadOut)
{
    // Remaining seconds as the 50 ms passes see them during a 3 s exposure and its read-out.
    const int remaining[] = {3, 3, 2, 2, 1, 1, 0, 0, -1, -2, -2};
    QString caption;
    QStringList shown;
    int pauses = 0;
    for (int r : remaining) {
        const CountdownStep s = NextCountdown(caption, r);
        if (s.caption) {
            caption = *s.caption;
            shown << caption;
        }
        pauses += s.pause;
    }
    EXPECT_EQ(shown, (QStringList{"3", "2", "1", "0", ">>>"}));
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(RoundHalfEven16(2.5), 2);
    EXPECT_EQ(RoundHalfEven16(3.5), 4);
    EXPECT_EQ(RoundHalfEven16(-0.4), 0);
}

TEST(CameraTemperature, ReadoutAndLamps)
{
    const QLocale fr(QLocale::French, QLocale::France);
    EXPECT_EQ(TemperatureReadout(-10.0, 45.2, fr), QStringLiteral("-10,0°C  45%"));
    EXPECT_EQ(TemperatureReadout(-10.04, std::nullopt, fr), QStringLiteral("-10,0°C"));
    EXPECT_EQ(TemperatureReadout(std::nullopt, 45.0, fr), QStringLiteral("45"));
    EXPECT_EQ(TemperatureReadout(std::nullopt, std::nullopt, fr), QStringLiteral("--"));

    struct Lamp {
        double t, s;
        QColor colour;
    } lamps[] = {
        {-20, -20, QColor(0, 255, 0)},      {-18.5, -20, QColor(255, 255, 100)}, {-17, -20, QColor(255, 255, 0)},
        {-13, -20, QColor(255, 128, 0)},    {-11, -20, QColor(255, 0, 0)},
        // Across zero: -1 °C is 2 degrees from +1 °C, not on target.
        {-1, 1, QColor(255, 255, 100)},     {-5, 5, QColor(255, 0, 0)},
    };
    for (const Lamp &l : lamps)
        EXPECT_EQ(TemperatureLamp(l.t, l.s, true), l.colour) << l.t << " " << l.s;
    EXPECT_EQ(TemperatureLamp(-20, -20, false), kLampGrey);
    EXPECT_EQ(TemperatureLamp(std::nullopt, -20, true), kLampGrey);
    EXPECT_EQ(PowerLamp(99, true), QColor(255, 0, 0));
    EXPECT_EQ(PowerLamp(96, true), QColor(255, 128, 0));
    EXPECT_EQ(PowerLamp(93, true), QColor(255, 255, 0));
    EXPECT_EQ(PowerLamp(90, true), QColor(255, 255, 100));
    EXPECT_EQ(PowerLamp(89.9, true), QColor(0, 255, 0));
    EXPECT_EQ(PowerLamp(std::nullopt, true), kLampGrey);
}

namespace {
CoolingTexts texts()
{
    return {"SP ", "start cool", "start warm", "cool done", "warm done", "abandon"};
}

// A sensor that follows its set point at a fixed rate per second.
struct Sensor {
    double t = 20;
    double sp = 20;
    double rate = 0.5; // °C per second
    void advance(double seconds)
    {
        const double step = rate * seconds;
        t = std::fabs(sp - t) <= step ? sp : t + (sp > t ? step : -step);
    }
};

struct RampRun {
    std::vector<std::pair<float, float>> setpoints; // (clock, set point)
    std::vector<QColor> colours;
    std::vector<QString> log;
    bool reset = false;
};

RampRun drive(CoolingMachine &m, Sensor &s, int ticks, std::optional<double> power = std::nullopt)
{
    RampRun run;
    for (int i = 0; i < ticks; ++i) {
        s.advance(3);
        CoolingActions a;
        m.tick(3, s.t, power, a);
        if (a.setpoint) {
            s.sp = *a.setpoint;
            run.setpoints.emplace_back(m.state.clock, *a.setpoint);
        }
        if (a.buttonColour)
            run.colours.push_back(*a.buttonColour);
        run.log.insert(run.log.end(), a.log.begin(), a.log.end());
        run.reset |= a.resetButton;
    }
    return run;
}
} // namespace

TEST(CameraCooling, DefaultRampsFromTwentyToMinusTwenty)
{
    CoolingOptions o;
    o.logTemperatures = true;
    CoolingMachine m(o, texts());
    Sensor s;
    CoolingActions a;
    ASSERT_EQ(m.startCooling(-20, s.t, a), CoolingMachine::Start::Ramping);
    EXPECT_EQ(a.buttonColour, kPhase1Colour);
    EXPECT_EQ(m.state.stepPeriod, 12.0f);
    ASSERT_EQ(a.log.size(), 1u);

    const RampRun run = drive(m, s, 400);
    ASSERT_FALSE(run.setpoints.empty());
    // Set points only go down, in whole degrees, at least 12 s (15 s with 3 s ticks) apart
    // in phases 1 and 3 and 60 s apart in phase 2, and end at the target.
    for (std::size_t i = 1; i < run.setpoints.size(); ++i) {
        EXPECT_LT(run.setpoints[i].second, run.setpoints[i - 1].second);
        EXPECT_GE(run.setpoints[i].first - run.setpoints[i - 1].first, 15.0f);
        EXPECT_EQ(run.setpoints[i].second, std::round(run.setpoints[i].second));
    }
    EXPECT_EQ(run.setpoints.back().second, -20.0f);
    bool phase2StepsAMinuteApart = false;
    for (std::size_t i = 1; i < run.setpoints.size(); ++i)
        if (run.setpoints[i].second < 5 && run.setpoints[i].second > -5)
            phase2StepsAMinuteApart |= run.setpoints[i].first - run.setpoints[i - 1].first >= 60;
    EXPECT_TRUE(phase2StepsAMinuteApart);
    EXPECT_EQ(run.colours, (std::vector<QColor>{kPhase2Colour, kPhase3Colour, kHoldColour}));
    EXPECT_EQ(m.state.phase, 4);
    EXPECT_TRUE(m.state.coolingActive);
    EXPECT_EQ(run.log.back(), QStringLiteral("cool done"));
}

TEST(CameraCooling, WarmTargetAboveFirstPhaseEndHoldsAfterPhaseOne)
{
    CoolingMachine m(CoolingOptions{}, texts());
    Sensor s;
    CoolingActions a;
    m.startCooling(10, s.t, a);
    EXPECT_EQ(m.state.phaseTarget, 10.0f);
    const RampRun run = drive(m, s, 200);
    EXPECT_EQ(run.colours, std::vector<QColor>{kHoldColour});
    EXPECT_EQ(m.state.phase, 4);
    EXPECT_EQ(run.setpoints.back().second, 10.0f);
}

TEST(CameraCooling, TargetBetweenThePhaseEndsIsReachedByTheLastRamp)
{
    // temp1 5, temp2 -5, target 0: phase 1 stops at 5, phase 2 would not go down.
    CoolingMachine m(CoolingOptions{}, texts());
    Sensor s;
    CoolingActions a;
    m.startCooling(0, s.t, a);
    const RampRun run = drive(m, s, 300);
    EXPECT_EQ(run.colours, (std::vector<QColor>{kPhase3Colour, kHoldColour}));
    EXPECT_EQ(run.setpoints.back().second, 0.0f);
    EXPECT_EQ(m.state.phase, 4);
    EXPECT_NEAR(s.t, 0.0, 1.0);
}

TEST(CameraCooling, StepPeriodSaturationHoldingAndWarmUp)
{
    CoolingOptions o;
    o.slope1 = 10;
    CoolingMachine m(o, texts());
    Sensor s;
    CoolingActions a;
    m.startCooling(-20, s.t, a);
    EXPECT_EQ(m.state.stepPeriod, 10.0f); // 6 s raised to 10

    // A saturated cooler gets no step.
    const RampRun saturated = drive(m, s, 10, 96.0);
    EXPECT_TRUE(saturated.setpoints.empty());
    const RampRun free = drive(m, s, 10, 50.0);
    EXPECT_FALSE(free.setpoints.empty());

    // Holding at -20: -18.5 goes on, -17.5 ends the process.
    CoolingMachine h(CoolingOptions{}, texts());
    CoolingActions b;
    ASSERT_EQ(h.startCooling(-20, -20.0, b), CoolingMachine::Start::Holding);
    CoolingActions c1;
    h.tick(3, -18.5, std::nullopt, c1);
    EXPECT_TRUE(h.state.coolingActive);
    CoolingActions c2;
    h.tick(3, -17.5, std::nullopt, c2);
    EXPECT_FALSE(h.state.coolingActive);
    EXPECT_TRUE(c2.resetButton);
    // Holding at +1 with the sensor at -1: 2 degrees off, not on target by absolute values.
    CoolingMachine z(CoolingOptions{}, texts());
    CoolingActions d;
    z.startCooling(1, 1.0, d);
    CoolingActions e;
    z.tick(3, -1.5, std::nullopt, e);
    EXPECT_FALSE(z.state.coolingActive);

    // Below the target: the click asks; a warm-up to 20 that never gets there is abandoned
    // after 1.2 × 15 minutes.
    CoolingOptions wo;
    wo.logTemperatures = true;
    CoolingMachine w(wo, texts());
    CoolingActions f;
    EXPECT_EQ(w.startCooling(10, 0.0, f), CoolingMachine::Start::AskWarmUp);
    ASSERT_TRUE(w.warmUp(20, 0.0, f));
    EXPECT_EQ(f.buttonColour, kWarmColour);
    Sensor stuck;
    stuck.t = 0;
    stuck.rate = 0;
    const RampRun abandoned = drive(w, stuck, 361);
    EXPECT_FALSE(w.state.warmingActive);
    EXPECT_TRUE(abandoned.reset);
    EXPECT_EQ(abandoned.log.back(), QStringLiteral("abandon"));
    EXPECT_GE(w.state.clock, 18 * 60.0f);
    // A warm-up to a target other than 20 ends holding it.
    CoolingMachine v(CoolingOptions{}, texts());
    CoolingActions g;
    Sensor cold;
    cold.t = cold.sp = -10;
    ASSERT_TRUE(v.warmUp(0, cold.t, g));
    const RampRun warmed = drive(v, cold, 400);
    EXPECT_TRUE(v.state.coolingActive);
    EXPECT_EQ(v.state.phase, 4);
    EXPECT_EQ(warmed.colours.back(), kHoldColour);
    for (std::size_t i = 1; i < warmed.setpoints.size(); ++i)
        EXPECT_GT(warmed.setpoints[i].second, warmed.setpoints[i - 1].second);
}

TEST(KingMethod, PoleAndSubFrame)
{
    const KingPole cw = KingPoleFromShift(600, 10, 0, true);
    EXPECT_NEAR(600 * kEarthRotationRate, 0.043752744, 1e-9);
    EXPECT_NEAR(cw.k, 45.704, 5e-4);
    EXPECT_NEAR(cw.px, 5.00, 5e-3);
    EXPECT_NEAR(cw.py, -228.52, 5e-3);
    const KingPole tr = KingPoleFromShift(600, 10, 0, false);
    EXPECT_NEAR(tr.px, 5.00, 5e-3);
    EXPECT_NEAR(tr.py, 228.52, 5e-3);

    struct Case {
        double fx, fy, tx, ty;
        int w, h, ext;
        SubFrame f;
    } cases[] = {
        {400, 400, 300, 400, 1000, 800, 0, {100, 240, 500, 320}},
        {50, 60, 20, 30, 1000, 800, 1, {0, 0, 150, 140}},
        // A target beyond the far edge: the frame is cut at the sensor's edge.
        {900, 700, 1300, 900, 1000, 800, 2, {870, 676, 130, 124}},
    };
    for (const Case &c : cases) {
        const SubFrame f = KingSubFrame(c.fx, c.fy, c.tx, c.ty, c.w, c.h, c.ext);
        EXPECT_EQ(f.x, c.f.x);
        EXPECT_EQ(f.y, c.f.y);
        EXPECT_EQ(f.w, c.f.w);
        EXPECT_EQ(f.h, c.f.h);
        EXPECT_LE(f.x + f.w, c.w);
        EXPECT_LE(f.y + f.h, c.h);
    }
}
