// The chart commands' rules without the program: the PC clock frozen into the fixed date
// under each time setting, and the field presets of the secondary tool bar.
#include "chart/wiring/chartcommands.h"
#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

using namespace qor::chart;
using qor::core::IntKey;
using qor::core::SngKey;

namespace {

// A PC clock whose machine runs in the zone UT + zoneHours.
class FixedClock : public qor::core::Clock {
public:
    explicit FixedClock(vur::DateRecord d, double zoneHours = 0.0) : m_date(d), m_zone(zoneHours) {}
    vur::DateRecord read() const override { return m_date; }
    vur::DateRecord readUt() const override
    {
        vur::DateRecord shown = m_date, ut;
        vur::Legal2UT(shown, ut, m_zone, 1, 0);
        return ut;
    }

private:
    vur::DateRecord m_date;
    double m_zone;
};

} // namespace

TEST(ChartCommandsLogic, FreezingThePcClockWritesUtIntoTheFixedDate)
{
    struct Case {
        const char *name;
        std::int16_t localTime;
        float zone;
        int hours, minutes, seconds, day;
    };
    // The PC clock shows 2024-03-01 00:30:29.7 on a machine at UT+1; the site is at UT+1.
    const Case cases[] = {
        {"clock_is_ut", 0, 0.0f, 0, 30, 30, 1}, // 29.7 s rounds to 30
        {"site_legal_time", 1, 0.0f, 23, 30, 30, 29}, // one hour back: 29 February (leap year)
        {"own_zone", 2, -5.0f, 5, 30, 30, 1},
    };
    vur::DateRecord now;
    now.Day = 1;
    now.Month = 3;
    now.Year = 2024;
    now.Hour = 0;
    now.Minute = 30;
    now.Second = 29.7;
    FixedClock clock(now, 1.0);
    vur::ObserverSite site;
    site.TimeZone = 1.0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qor::core::ParamStore params;
        params.set(IntKey::Date_PC_time, 1);
        params.set(IntKey::Date_local_time, c.localTime);
        params.set(SngKey::Date_time_zone, c.zone);
        FreezeChartDateAtPcClock(params, site, clock);
        EXPECT_EQ(params.get(IntKey::Date_PC_time), 0);
        EXPECT_EQ(params.get(IntKey::Date_day), c.day);
        EXPECT_EQ(params.get(IntKey::Date_hours), c.hours);
        EXPECT_EQ(params.get(IntKey::Date_minutes), c.minutes);
        EXPECT_EQ(params.get(IntKey::Date_seconds), c.seconds);
    }
}

TEST(ChartCommandsLogic, FieldPresets)
{
    qor::chart::FieldMarkerSizes sizes;
    sizes.Width = {0.01f, 0.02f, 0.0f};
    const double rad = 3.14159265358979 / 180.0;
    struct Case {
        const char *key;
        bool known;
        double field;
    };
    const Case cases[] = {
        {"global", true, 0.5},         {"120d", true, 120 * rad},     {"1d", true, rad},
        {"30m", true, 0.5 * rad},      {"1m", true, rad / 60},        {"M2", true, 0.02},
        {"M3", true, 0.0}, // an undefined marker: SetFieldSize clamps it with a beep
        {"2m", false, 0},              {"hSym", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        float field = -1;
        EXPECT_EQ(FieldPresetValue(QString::fromLatin1(c.key), 0.5f, sizes, field), c.known);
        if (c.known) {
            EXPECT_NEAR(field, c.field, 1e-7);
        }
    }
}
