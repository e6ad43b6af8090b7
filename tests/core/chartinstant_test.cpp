// Observer site, chart instant and the fixed-date steps.
#include "core/chartinstant.h"

#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <ctime>

namespace {

using namespace qor::core;

constexpr double Pi = 3.14159265358979323846;

// A PC clock showing `now` on a machine whose own zone is UT + machineZone hours.
class FixedClock : public Clock {
public:
    vur::DateRecord now;
    // Hours ahead of UT, positive to the east.
    double machineZone = 0.0;
    vur::DateRecord read() const override { return now; }
    // Takes the zone off the shown time: 00:30 on 1 January in zone 9 becomes 15:30 on 31
    // December. The conversion works on a copy, so now keeps what the test set.
    vur::DateRecord readUt() const override
    {
        vur::DateRecord shown = now, ut;
        vur::Legal2UT(shown, ut, machineZone, 1, 0);
        return ut;
    }
};

// Sets the process time zone for the life of the object, then restores the one the
// test program pins.
class ZoneOfTheMachine {
public:
    // The variable and the C library's zone belong to the whole process, so the object must live
    // only around the readings it is meant for. tzset() has to follow the change, as it is what
    // makes the library take up the new value.
    explicit ZoneOfTheMachine(const char *zone) : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ZoneOfTheMachine()
    {
        qputenv("TZ", m_saved);
        ::tzset();
    }

private:
    QByteArray m_saved;
};

// Takes plain ints so that the tables stay readable, and narrows them to the record's 16-bit
// members. The seconds stay a double.
vur::DateRecord record(int y, int mo, int d, int h, int mi, double s)
{
    vur::DateRecord r;
    r.Year = static_cast<std::int16_t>(y);
    r.Month = static_cast<std::int16_t>(mo);
    r.Day = static_cast<std::int16_t>(d);
    r.Hour = static_cast<std::int16_t>(h);
    r.Minute = static_cast<std::int16_t>(mi);
    r.Second = s;
    return r;
}

// Stores the six parts without checking them, which lets the tests put in day 0, month 0 or 60
// seconds. Seconds are whole numbers in the settings.
void setFixedDate(ParamStore &store, int y, int mo, int d, int h, int mi, int s)
{
    store.set(IntKey::Date_year, static_cast<std::int16_t>(y));
    store.set(IntKey::Date_month, static_cast<std::int16_t>(mo));
    store.set(IntKey::Date_day, static_cast<std::int16_t>(d));
    store.set(IntKey::Date_hours, static_cast<std::int16_t>(h));
    store.set(IntKey::Date_minutes, static_cast<std::int16_t>(mi));
    store.set(IntKey::Date_seconds, static_cast<std::int16_t>(s));
}

// The order matters, because the tables fill it by position: year, month, day, hour, minute,
// second.
struct Fields {
    int y, mo, d, h, mi, s;
};

Fields fixedDate(const ParamStore &store)
{
    return {store.get(IntKey::Date_year), store.get(IntKey::Date_month), store.get(IntKey::Date_day),
            store.get(IntKey::Date_hours), store.get(IntKey::Date_minutes), store.get(IntKey::Date_seconds)};
}

// Counts how often the two visibility windows are asked to refresh.
struct Counters {
    int visibility = 0;
    int planets = 0;
    // The returned hooks point back to this object, so it must outlive them. The argument answers
    // for both windows whether they are on screen.
    VisibilityHooks hooks(bool shown)
    {
        VisibilityHooks h;
        h.visibilityShown = [shown] { return shown; };
        h.refreshVisibility = [this](bool, bool) { ++visibility; };
        h.planetVisibilityShown = [shown] { return shown; };
        h.refreshPlanetVisibility = [this] { ++planets; };
        return h;
    }
};

TEST(ObserverSite, BuiltFromTheSettings)
{
    // The expected caption holds "14.5" with a point, so the result must not depend on the
    // machine's own locale.
    QLocale::setDefault(QLocale::c());
    ParamStore store;
    store.set(IntKey::Longitude_d, 2);
    store.set(IntKey::Longitude_m, 20);
    store.set(DblKey::Longitude_s, 14.5);
    store.set(IntKey::Longitude_east, 1);
    store.set(IntKey::Latitude_d, 48);
    store.set(IntKey::Latitude_m, 51);
    store.set(DblKey::Latitude_s, 24.0);
    store.set(IntKey::Latitude_south, 0);
    store.set(IntKey::Altitude, 35);
    // The site's zone is the sum of this offset and the summer hour: 1 + 1 = 2, and 1 again once
    // Summer_time is cleared below.
    store.set(DblKey::Delta_gmt, 1.0);
    store.set(IntKey::Summer_time, 1);
    // Zero means no place from the list, so the caption is made from the coordinates.
    store.set(IntKey::Predef_loc, 0);
    LocationList list;
    vur::ObserverSite site;
    const QString caption = UpdateObserverSite(site, store, list);
    EXPECT_NEAR(site.Longitude, -(2 + 20 / 60.0 + 14.5 / 3600.0) * Pi / 180.0, 1e-12); // east is negative
    EXPECT_NEAR(site.Latitude, (48 + 51 / 60.0 + 24.0 / 3600.0) * Pi / 180.0, 1e-12);
    EXPECT_EQ(site.Altitude, 35);
    // Copies: the site record is 4-byte packed, a reference to a double in it may be misaligned.
    EXPECT_EQ(double(site.TimeZone), 2.0);
    EXPECT_EQ(caption, QString::fromUtf8("+2°20'14.5\" / +48°51'24\""));

    // The same degrees with the hemisphere flags turned round: the caption now shows two minus
    // signs, while the stored longitude becomes positive, as west is in the site record.
    store.set(IntKey::Summer_time, 0);
    store.set(IntKey::Latitude_south, 1);
    store.set(IntKey::Longitude_east, 0);
    EXPECT_EQ(UpdateObserverSite(site, store, list), QString::fromUtf8("-2°20'14.5\" / -48°51'24\""));
    EXPECT_EQ(double(site.TimeZone), 1.0);
    EXPECT_LT(double(site.Latitude), 0.0);
    EXPECT_GT(double(site.Longitude), 0.0);

    LocationEntry paris;
    paris.name = QStringLiteral("Paris");
    paris.country = QStringLiteral("France");
    // Predef_loc counts from 1, so with two entries 1 names the first and 3 is past the end, which
    // gives an empty caption.
    list.entries = {paris, paris};
    store.set(IntKey::Predef_loc, 1);
    EXPECT_EQ(UpdateObserverSite(site, store, list), QStringLiteral("Paris (France)"));
    store.set(IntKey::Predef_loc, 3);
    EXPECT_EQ(UpdateObserverSite(site, store, list), QString());
}

TEST(ObserverSite, RefreshesShownVisibilityWindowsOnlyWhenChanged)
{
    ParamStore store;
    LocationList list;
    vur::ObserverSite site;
    Counters c;
    UpdateObserverSite(site, store, list, c.hooks(true));
    // The first call may or may not count as a change from the empty site, so the comparison
    // starts from whatever it left.
    const int v = c.visibility, p = c.planets;
    UpdateObserverSite(site, store, list, c.hooks(true));
    EXPECT_EQ(c.visibility, v);
    EXPECT_EQ(c.planets, p);
    // Adds to the store's own default, so the altitude differs from the last one whatever that
    // default is. One change must give one refresh of each window.
    store.set(IntKey::Altitude, static_cast<std::int16_t>(store.get(IntKey::Altitude) + 100));
    UpdateObserverSite(site, store, list, c.hooks(true));
    EXPECT_EQ(c.visibility, v + 1);
    EXPECT_EQ(c.planets, p + 1);
    store.set(IntKey::Altitude, 0);
    // The altitude changes again, but the windows are reported as hidden, so the count stays.
    UpdateObserverSite(site, store, list, c.hooks(false));
    EXPECT_EQ(c.visibility, v + 1);
}

TEST(ChartInstant, ClockModesAndFixedDate)
{
    ParamStore store;
    vur::ObserverSite site;
    site.TimeZone = 2.0;
    site.Longitude = -0.04;
    FixedClock clock;
    // The machine shows 20:00 in zone 2, which is 18:00 UT. The evening of 31 December lets a
    // conversion cross into the new year.
    clock.now = record(2024, 12, 31, 20, 0, 0.0);
    clock.machineZone = 2.0;
    vur::ChartInstant instant;
    store.set(IntKey::Date_PC_time, 1);

    // Mode 2 takes the shown time as legal time in the given zone: 20 + 5 = 25 h, so 01:00 on 1
    // January. Mode 1 uses the machine's UT, 18:00. Mode 0 takes the shown 20:00 as UT already.
    const struct {
        const char *name;
        std::int16_t mode;
        float zone;
        int day, hour;
    } rows[] = {
        {"zone -5 of the setting", 2, -5.0f, 1, 1},
        {"site legal time", 1, 0.0f, 31, 18},
        {"clock in UT", 0, 0.0f, 31, 20},
    };
    for (const auto &r : rows) {
        store.set(IntKey::Date_local_time, r.mode);
        store.set(SngKey::Date_time_zone, r.zone);
        UpdateChartInstant(instant, site, store, clock);
        EXPECT_EQ(instant.Date.Day, r.day) << r.name;
        EXPECT_EQ(instant.Date.Hour, r.hour) << r.name;
        // The sidereal time must belong to the date just computed, not to the one from the row
        // before.
        EXPECT_NEAR(instant.SiderealTime, vur::SideralTime(instant.Date, site), 1e-12) << r.name;
    }

    // The clock is now ignored. The last row left Date_local_time at 0, so the fixed 19:21 passes
    // through unconverted.
    store.set(IntKey::Date_PC_time, 0);
    setFixedDate(store, 1987, 4, 10, 19, 21, 0);
    UpdateChartInstant(instant, site, store, clock);
    EXPECT_EQ(instant.Date.Year, 1987);
    EXPECT_EQ(instant.Date.Hour, 19);
    EXPECT_EQ(instant.Date.Minute, 21);
    EXPECT_EQ(double(instant.Date.Second), 0.0); // a copy of the packed member
}

// The PC clock follows the site: the machine's UT instant, whatever zone the machine
// runs in, and the site's own zone only for the legal time shown.
TEST(ChartInstant, SiteClockIsTheMachineUtInAnyMachineZone)
{
    ParamStore store;
    store.set(IntKey::Date_PC_time, 1);
    store.set(IntKey::Date_local_time, 1);
    vur::ObserverSite paris;
    paris.TimeZone = 2.0; // summer time
    const struct {
        const char *name;
        double machineZone;
        vur::DateRecord shown; // what the machine's clock shows at 2024-07-01 10:00 UT
    } rows[] = {
        {"UTC machine", 0.0, record(2024, 7, 1, 10, 0, 0.0)},
        {"machine in Tokyo", 9.0, record(2024, 7, 1, 19, 0, 0.0)},
        {"machine in New York, summer", -4.0, record(2024, 7, 1, 6, 0, 0.0)},
        {"machine in Paris, summer", 2.0, record(2024, 7, 1, 12, 0, 0.0)},
    };
    // All four rows show the same moment in different zones, so one Julian day serves for all of
    // them.
    const double expected = vur::Date2JulianDay(record(2024, 7, 1, 10, 0, 0.0));
    for (const auto &r : rows) {
        FixedClock clock;
        clock.now = r.shown;
        clock.machineZone = r.machineZone;
        vur::ChartInstant instant;
        UpdateChartInstant(instant, paris, store, clock);
        EXPECT_NEAR(vur::Date2JulianDay(instant.Date), expected, 1e-8) << r.name;
        // A first argument of -1 asks for UT, and 0 for the other direction.
        EXPECT_NEAR(JulianDayOfPcClock(-1, paris, clock), expected, 1e-8) << r.name;
        vur::DateRecord legal;
        // 10:00 UT plus the site's two hours is 12:00. The machine's zone must not appear in the
        // result.
        PcClockToUt(0, 1, 0.0, legal, 1, paris, clock); // the site's legal time
        EXPECT_EQ(legal.Hour, 12) << r.name;
        vur::DateRecord ut;
        PcClockToUt(-1, 1, 0.0, ut, 1, paris, clock);
        EXPECT_EQ(ut.Hour, 10) << r.name;
    }
}

// The system clock under two machine zones: a Paris site gets the same UT instant, the
// one Qt reads from the system's UTC clock.
TEST(ChartInstant, SystemClockGivesTheSameUtUnderAnyTz)
{
    ParamStore store;
    store.set(IntKey::Date_PC_time, 1);
    store.set(IntKey::Date_local_time, 1);
    vur::ObserverSite paris;
    paris.TimeZone = 1.0;
    paris.Longitude = -2.3522 * Pi / 180.0;
    paris.Latitude = 48.8566 * Pi / 180.0;
    const SystemClock clock;
    auto chartJd = [&](const char *zone) {
        // Must come before the update so that the clock is read under the given zone. Its
        // destructor restores the old zone after the Julian day is computed.
        const ZoneOfTheMachine tz(zone);
        vur::ChartInstant instant;
        UpdateChartInstant(instant, paris, store, clock);
        return vur::Date2JulianDay(instant.Date);
    };
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // The milliseconds are dropped, so this reference may already lag by almost a second.
    vur::DateRecord now = record(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(),
                                 utc.time().minute(), utc.time().second());
    const double qtUtc = vur::Date2JulianDay(now);
    const double inUtc = chartJd("UTC");
    const double inTokyo = chartJd("Asia/Tokyo");
    // Julian days count in days, hence the division. Two seconds are about 2.3e-5, far below the
    // 0.375 that a nine-hour zone error would give.
    const double twoSeconds = 2.0 / 86400.0; // the clock may tick between the readings
    EXPECT_NEAR(inUtc, inTokyo, twoSeconds) << "TZ=UTC and TZ=Asia/Tokyo differ by " << (inTokyo - inUtc) * 24.0
                                            << " h";
    EXPECT_NEAR(inUtc, qtUtc, twoSeconds);
    EXPECT_NEAR(inTokyo, qtUtc, twoSeconds);
}

TEST(ChartInstant, JumpsOfFiveMinutesRefreshVisibility)
{
    ParamStore store;
    vur::ObserverSite site;
    FixedClock clock;
    vur::ChartInstant instant;
    Counters c;
    store.set(IntKey::Date_PC_time, 0);
    setFixedDate(store, 2024, 6, 1, 22, 0, 0);
    // Sets the starting instant without hooks, so that this first fill cannot add to the counts.
    UpdateChartInstant(instant, site, store, clock);
    store.set(IntKey::Time_increment_val, 4);
    // The step changes only the settings. The update below turns them into an instant and compares
    // it with the previous one.
    StepChartDate(store, -1, StepMinute, 1);
    UpdateChartInstant(instant, site, store, clock, c.hooks(true));
    EXPECT_EQ(c.visibility, 0);
    // From 22:04 to 22:09 is exactly five minutes, which already counts as a jump, while the four
    // minutes before did not.
    store.set(IntKey::Time_increment_val, 5);
    StepChartDate(store, -1, StepMinute, 1);
    UpdateChartInstant(instant, site, store, clock, c.hooks(true));
    EXPECT_EQ(c.visibility, 1);
    EXPECT_EQ(c.planets, 1);
}

struct StepRow {
    const char *name;
    Fields from;
    // forward is -1 for a step onwards and 0 for a step back. value is stored as
    // Time_increment_val, the number of units in one step.
    std::int16_t forward, unit, value;
    Fields to;
};

TEST(StepChartDate, UnitsAndCarries)
{
    // The month or year is changed first and a day that does not exist then runs over: 31 February
    // 2023 is three days past the 28th, so 3 March, and in leap year 2024 it is 2 March. A
    // sidereal day is 3 min 56 s short of 24 hours, so noon becomes 11:56:04 the next day. Unit 9
    // makes no step, but 31 April is still turned into 1 May.
    const StepRow rows[] = {
        {"31 Jan + 1 month", {2023, 1, 31, 10, 0, 0}, -1, StepMonth, 1, {2023, 3, 3, 10, 0, 0}},
        {"31 Jan + 1 month, leap year", {2024, 1, 31, 10, 0, 0}, -1, StepMonth, 1, {2024, 3, 2, 10, 0, 0}},
        {"29 Feb + 1 year", {2024, 2, 29, 0, 0, 0}, -1, StepYear, 1, {2025, 3, 1, 0, 0, 0}},
        {"January - 1 month", {2024, 1, 15, 0, 0, 0}, 0, StepMonth, 1, {2023, 12, 15, 0, 0, 0}},
        {"December + 1 month", {2023, 12, 15, 0, 0, 0}, -1, StepMonth, 1, {2024, 1, 15, 0, 0, 0}},
        {"March - 13 months", {2024, 3, 15, 0, 0, 0}, 0, StepMonth, 13, {2023, 2, 15, 0, 0, 0}},
        {"day at 23:30 crosses the date", {2024, 2, 28, 23, 30, 0}, -1, StepDay, 1, {2024, 2, 29, 23, 30, 0}},
        {"sidereal day is 23h56m4s", {2024, 3, 10, 12, 0, 0}, -1, StepSiderealDay, 1, {2024, 3, 11, 11, 56, 4}},
        {"sidereal day backward", {2024, 3, 1, 0, 0, 0}, 0, StepSiderealDay, 1, {2024, 2, 29, 0, 3, 56}},
        {"3 hours back across midnight", {2024, 1, 1, 1, 0, 0}, 0, StepHour, 3, {2023, 12, 31, 22, 0, 0}},
        {"seconds", {2024, 12, 31, 23, 59, 50}, -1, StepSecond, 15, {2025, 1, 1, 0, 0, 5}},
        {"week over the month end", {2024, 4, 28, 6, 0, 0}, -1, StepWeek, 1, {2024, 5, 5, 6, 0, 0}},
        {"unit above 7 only carries", {2024, 4, 31, 6, 0, 0}, -1, 9, 1, {2024, 5, 1, 6, 0, 0}},
    };
    for (const StepRow &r : rows) {
        // A fresh store for the row, so nothing carries over from the one before.
        ParamStore store;
        setFixedDate(store, r.from.y, r.from.mo, r.from.d, r.from.h, r.from.mi, r.from.s);
        store.set(IntKey::Time_increment_val, r.value);
        StepChartDate(store, r.forward, r.unit, 1);
        const Fields got = fixedDate(store);
        EXPECT_EQ(got.y, r.to.y) << r.name;
        EXPECT_EQ(got.mo, r.to.mo) << r.name;
        EXPECT_EQ(got.d, r.to.d) << r.name;
        EXPECT_EQ(got.h, r.to.h) << r.name;
        EXPECT_EQ(got.mi, r.to.mi) << r.name;
        EXPECT_EQ(got.s, r.to.s) << r.name;
    }
}

TEST(StepChartDate, NegativeUnitUsesTheSettingAndCountMultiplies)
{
    ParamStore store;
    setFixedDate(store, 2024, 1, 1, 0, 0, 0);
    store.set(IntKey::Time_increment, StepDay);
    store.set(IntKey::Time_increment_val, 2);
    // Unit -1 takes the unit from Time_increment. The step is 2 days, repeated 3 times: 1 + 6 = 7.
    StepChartDate(store, -1, -1, 3);
    EXPECT_EQ(fixedDate(store).d, 7);
}

TEST(StepChartDate, SecondsNeverReachSixty)
{
    // 59.6 s after a step rounds up: the minute takes the carry.
    ParamStore store;
    // Goes through 400 different pairs of a starting second and a step of 1 to 7 sidereal days.
    // Such a day is about 86164.09 s, so several of them leave a fraction that rounds up, and that
    // must not end as 60 in the settings.
    for (int i = 0; i < 400; ++i) {
        setFixedDate(store, 2024, 5, 5, 5, 5, i % 60);
        store.set(IntKey::Time_increment_val, static_cast<std::int16_t>(1 + i % 7));
        StepChartDate(store, -1, StepSiderealDay, 1);
        ASSERT_LT(fixedDate(store).s, 60) << i;
    }
}

TEST(NormalizeDateSettings, EachRuleOnce)
{
    // Rows may need more than one carry: 0:59:60 fills the minute and then the hour, and -1 second
    // at the start of a year borrows all the way back to 31 December. Day 0 is the last day of the
    // month before, and month 0 is December of the year before.
    const struct {
        const char *name;
        Fields from, to;
    } rows[] = {
        {"60 seconds", {2024, 1, 1, 0, 59, 60}, {2024, 1, 1, 1, 0, 0}},
        {"negative seconds", {2024, 1, 1, 0, 0, -1}, {2023, 12, 31, 23, 59, 59}},
        {"day 0 of March in a leap year", {2024, 3, 0, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}},
        {"day 0 of January", {2024, 1, 0, 0, 0, 0}, {2023, 12, 31, 0, 0, 0}},
        {"31 November", {2024, 11, 31, 0, 0, 0}, {2024, 12, 1, 0, 0, 0}},
        {"32 December", {2024, 12, 32, 0, 0, 0}, {2025, 1, 1, 0, 0, 0}},
        {"month 0", {2024, 0, 10, 0, 0, 0}, {2023, 12, 10, 0, 0, 0}},
    };
    for (const auto &r : rows) {
        ParamStore store;
        setFixedDate(store, r.from.y, r.from.mo, r.from.d, r.from.h, r.from.mi, r.from.s);
        // Works in place on the stored date, so the result is read back from the same store.
        NormalizeDateSettings(store);
        const Fields got = fixedDate(store);
        EXPECT_EQ(got.y, r.to.y) << r.name;
        EXPECT_EQ(got.mo, r.to.mo) << r.name;
        EXPECT_EQ(got.d, r.to.d) << r.name;
        EXPECT_EQ(got.h, r.to.h) << r.name;
        EXPECT_EQ(got.mi, r.to.mi) << r.name;
        EXPECT_EQ(got.s, r.to.s) << r.name;
    }
}

TEST(PcClock, ReadersConvertAsAsked)
{
    FixedClock clock;
    // Just after midnight on New Year's Day, so that taking nine hours off changes the year as
    // well: 15:30 on 31 December 2023 in UT.
    clock.now = record(2024, 1, 1, 0, 30, 0.0);
    clock.machineZone = 9.0; // the machine runs in another zone than the site's
    vur::ObserverSite site;
    site.TimeZone = 1.0;
    EXPECT_NEAR(JulianDayNow(clock), vur::Date2JulianDay(clock.now), 1e-9);
    // Nine hours are 0.375 of a day. The site's own zone of 1 plays no part in this.
    EXPECT_NEAR(JulianDayOfPcClock(-1, site, clock), vur::Date2JulianDay(clock.now) - 9.0 / 24.0, 1e-7);
    // With 0 the clock's shown time is used as it stands, the same as JulianDayNow.
    EXPECT_NEAR(JulianDayOfPcClock(0, site, clock), vur::Date2JulianDay(clock.now), 1e-9);

    vur::DateRecord r;
    PcClockToUt(-1, 1, 0.0, r, 1, site, clock); // the machine's UT
    EXPECT_EQ(r.Year, 2023);
    EXPECT_EQ(r.Hour, 15);
    // Mode 0 reads the clock as UT, so only the site's zone is added: 00:30 + 1 h = 01:30.
    PcClockToUt(0, 0, 0.0, r, 1, site, clock); // UT clock to legal time
    EXPECT_EQ(r.Hour, 1);
    // The given zone is taken off: 00:30 + 5 h = 05:30, and neither the machine's nor the site's
    // zone is used.
    PcClockToUt(-1, 2, -5.0, r, 1, site, clock); // given zone
    EXPECT_EQ(r.Hour, 5);
    // Two steps: 00:30 less nine hours is 15:30 UT the day before, and one hour more for the site
    // gives 16:30.
    PcClockToUt(0, 1, 0.0, r, 1, site, clock); // the site's legal time, from the machine's UT
    EXPECT_EQ(r.Year, 2023);
    EXPECT_EQ(r.Hour, 16);
    EXPECT_EQ(r.Minute, 30);
    // The clock is taken as already being in the given zone, so legal time needs no change and the
    // hour stays 0.
    PcClockToUt(0, 2, -5.0, r, 1, site, clock); // no conversion
    EXPECT_EQ(r.Hour, 0);
}

} // namespace
