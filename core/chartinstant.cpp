// Observer site, chart instant, fixed-date steps and PC clock readers.
#include "core/chartinstant.h"
#include "core/anglehelpers.h"

#include "vur/vur.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace qor::core {

namespace {
// Jump of the instant (days) above which the visibility windows are refreshed:
// 299.808 s, so a five-minute step refreshes them and the clock's own tick does not.
constexpr double RefreshJumpDays = 0.00347;
constexpr double SiderealDay = 0.997268518518519;

bool shown(const std::function<bool()> &isShown) { return isShown && isShown(); }

vur::DateRecord fixedDate(const ParamStore &store)
{
    vur::DateRecord d;
    d.Day = store.get(IntKey::Date_day);
    d.Month = store.get(IntKey::Date_month);
    d.Year = store.get(IntKey::Date_year);
    d.Hour = store.get(IntKey::Date_hours);
    d.Minute = store.get(IntKey::Date_minutes);
    d.Second = store.get(IntKey::Date_seconds);
    return d;
}

QString signedDms(const char *sign, std::int16_t d, std::int16_t m, double s)
{
    const QString seconds = QLocale().toString(s, 'g', QLocale::FloatingPointShortest);
    return QString::fromLatin1(sign) + QString::number(d) + QChar(0x00B0) + QString::number(m) + QLatin1Char('\'')
           + seconds + QLatin1Char('"');
}

vur::DateRecord recordOf(const QDateTime &now)
{
    vur::DateRecord d;
    d.Day = static_cast<std::int16_t>(now.date().day());
    d.Month = static_cast<std::int16_t>(now.date().month());
    d.Year = static_cast<std::int16_t>(now.date().year());
    d.Hour = static_cast<std::int16_t>(now.time().hour());
    d.Minute = static_cast<std::int16_t>(now.time().minute());
    d.Second = now.time().second();
    return d;
}
} // namespace

vur::DateRecord DateRecordOf(const QDateTime &t)
{
    vur::DateRecord d = recordOf(t);
    d.Second = t.time().second() + t.time().msec() / 1000.0;
    return d;
}

vur::DateRecord SystemClock::read() const { return recordOf(QDateTime::currentDateTime()); }

vur::DateRecord SystemClock::readUt() const { return recordOf(QDateTime::currentDateTimeUtc()); }

QString UpdateObserverSite(vur::ObserverSite &site, const ParamStore &store, const LocationList &locations,
                           const VisibilityHooks &hooks)
{
    const vur::ObserverSite before = site;
    site.Longitude = vur::Dms2R(store.get(IntKey::Longitude_east), store.get(IntKey::Longitude_d),
                                store.get(IntKey::Longitude_m), store.get(DblKey::Longitude_s));
    site.Latitude = vur::Dms2R(store.get(IntKey::Latitude_south), store.get(IntKey::Latitude_d),
                               store.get(IntKey::Latitude_m), store.get(DblKey::Latitude_s));
    site.Altitude = store.get(IntKey::Altitude);
    site.TimeZone = store.get(DblKey::Delta_gmt) + (store.get(IntKey::Summer_time) == 1 ? 1.0 : 0.0);

    QString caption;
    const int index = store.get(IntKey::Predef_loc);
    if (index != 0) {
        if (index >= 1 && index <= locations.count()) {
            const LocationEntry &e = locations.entries[static_cast<std::size_t>(index - 1)];
            caption = e.name + QStringLiteral(" (") + e.country + QLatin1Char(')');
        }
    } else {
        caption = signedDms(store.get(IntKey::Longitude_east) > 0 ? "+" : "-", store.get(IntKey::Longitude_d),
                            store.get(IntKey::Longitude_m), store.get(DblKey::Longitude_s))
                  + QStringLiteral(" / ")
                  + signedDms(store.get(IntKey::Latitude_south) > 0 ? "-" : "+", store.get(IntKey::Latitude_d),
                              store.get(IntKey::Latitude_m), store.get(DblKey::Latitude_s));
    }

    const bool changed = before.Altitude != site.Altitude || before.Longitude != site.Longitude
                         || before.Latitude != site.Latitude || before.TimeZone != site.TimeZone;
    if (changed && shown(hooks.visibilityShown) && hooks.refreshVisibility)
        hooks.refreshVisibility(false, false);
    if (changed && shown(hooks.planetVisibilityShown) && hooks.refreshPlanetVisibility)
        hooks.refreshPlanetVisibility();
    return caption;
}

vur::DateRecord PcClockUt(const ParamStore &store, const Clock &clock)
{
    switch (store.get(IntKey::Date_local_time)) {
    case 1: return clock.readUt();
    case 2: {
        vur::DateRecord pc = clock.read();
        vur::DateRecord ut;
        vur::Legal2UT(pc, ut, static_cast<double>(store.get(SngKey::Date_time_zone)), 1, 0);
        return ut;
    }
    default: return clock.read();
    }
}

void UpdateChartInstant(vur::ChartInstant &instant, const vur::ObserverSite &site, const ParamStore &store,
                        const Clock &clock, const VisibilityHooks &hooks)
{
    const bool anyShown = shown(hooks.visibilityShown) || shown(hooks.planetVisibilityShown);
    const double before = anyShown ? vur::Date2JulianDay(instant.Date) : 0.0;

    if (store.get(IntKey::Date_PC_time) == 1) {
        instant.Date = PcClockUt(store, clock);
    } else {
        instant.Date = fixedDate(store);
    }
    instant.SiderealTime = vur::SideralTime(instant.Date, site);

    if (!anyShown)
        return;
    const bool jumped = std::abs(vur::Date2JulianDay(instant.Date) - before) > RefreshJumpDays;
    if (jumped && shown(hooks.visibilityShown) && hooks.refreshVisibility)
        hooks.refreshVisibility(true, false);
    if (jumped && shown(hooks.planetVisibilityShown) && hooks.refreshPlanetVisibility)
        hooks.refreshPlanetVisibility();
}

void StepChartDate(ParamStore &store, std::int16_t forward, std::int16_t unit, std::int16_t count)
{
    const int direction = forward == -1 ? 1 : -1;
    if (unit < 0)
        unit = store.get(IntKey::Time_increment);
    const double jd = vur::Date2JulianDay(fixedDate(store));
    const std::int16_t n = static_cast<std::int16_t>(direction * store.get(IntKey::Time_increment_val));
    const double steps = static_cast<double>(n) * count;

    double newJd = jd;
    switch (unit) {
    case StepSecond: newJd = jd + steps / 86400.0; break;
    case StepMinute: newJd = jd + steps / 1440.0; break;
    case StepHour: newJd = jd + steps / 24.0; break;
    case StepDay: newJd = jd + steps; break;
    case StepSiderealDay: newJd = jd + steps * SiderealDay; break;
    case StepWeek: newJd = jd + steps * 7.0; break;
    case StepMonth: {
        int month = store.get(IntKey::Date_month) + n * count;
        int year = store.get(IntKey::Date_year);
        while (month > 12) {
            month -= 12;
            ++year;
        }
        while (month < 0) {
            month += 12;
            --year;
        }
        store.set(IntKey::Date_month, static_cast<std::int16_t>(month));
        store.set(IntKey::Date_year, static_cast<std::int16_t>(year));
        break;
    }
    case StepYear:
        store.set(IntKey::Date_year, static_cast<std::int16_t>(store.get(IntKey::Date_year) + n * count));
        break;
    default: break;
    }
    if (unit >= StepMonth) {
        NormalizeDateSettings(store);
        return;
    }

    vur::DateRecord r;
    vur::JulianDay2Date(newJd, 1, r);
    double seconds = vur::NearestInt(r.Second);
    if (seconds >= 60.0) {
        // Carry a second that rounds to 60 into the minute (and the date) instead of
        // storing 60.
        vur::JulianDay2Date(newJd + (60.0 - r.Second) / 86400.0, 1, r);
        seconds = vur::NearestInt(r.Second);
    }
    store.set(IntKey::Date_seconds, static_cast<std::int16_t>(seconds));
    store.set(IntKey::Date_minutes, r.Minute);
    store.set(IntKey::Date_hours, r.Hour);
    store.set(IntKey::Date_day, r.Day);
    store.set(IntKey::Date_month, r.Month);
    store.set(IntKey::Date_year, r.Year);
}

void StoreFixedDate(ParamStore &store, const vur::DateRecord &date)
{
    // Halves to the even second (the default rounding mode), then 60 carried into the minute,
    // the hour and the calendar: 23:59:59.6 on 31 December is stored as 00:00:00 on 1 January.
    vur::DateRecord d = date;
    d.Second = std::nearbyint(d.Second);
    d = RoundDateTimeSeconds(d, 0);
    store.set(IntKey::Date_seconds, static_cast<std::int16_t>(d.Second));
    store.set(IntKey::Date_minutes, d.Minute);
    store.set(IntKey::Date_hours, d.Hour);
    store.set(IntKey::Date_day, d.Day);
    store.set(IntKey::Date_month, d.Month);
    store.set(IntKey::Date_year, d.Year);
}

void NormalizeDateSettings(ParamStore &store)
{
    auto carry = [&store](IntKey field, IntKey next, int above, int span, bool zeroIsLow) {
        const int v = store.get(field);
        const bool high = v > above;
        const bool low = zeroIsLow ? v <= 0 : v < 0;
        if (high) {
            store.set(field, static_cast<std::int16_t>(v - span));
            store.set(next, static_cast<std::int16_t>(store.get(next) + 1));
        } else if (low) {
            store.set(field, static_cast<std::int16_t>(v + span));
            store.set(next, static_cast<std::int16_t>(store.get(next) - 1));
        }
    };
    carry(IntKey::Date_seconds, IntKey::Date_minutes, 59, 60, false);
    carry(IntKey::Date_minutes, IntKey::Date_hours, 59, 60, false);
    carry(IntKey::Date_hours, IntKey::Date_day, 23, 24, false);
    carry(IntKey::Date_month, IntKey::Date_year, 12, 12, true);

    const int day = store.get(IntKey::Date_day);
    const int length = vur::DaysInMonth(store.get(IntKey::Date_month), store.get(IntKey::Date_year));
    if (day > length) {
        store.set(IntKey::Date_day, static_cast<std::int16_t>(day - length));
        store.set(IntKey::Date_month, static_cast<std::int16_t>(store.get(IntKey::Date_month) + 1));
    } else if (day <= 0) {
        int month = store.get(IntKey::Date_month) - 1;
        if (month <= 0) {
            month += 12;
            store.set(IntKey::Date_year, static_cast<std::int16_t>(store.get(IntKey::Date_year) - 1));
        }
        store.set(IntKey::Date_month, static_cast<std::int16_t>(month));
        store.set(IntKey::Date_day,
                  static_cast<std::int16_t>(day + vur::DaysInMonth(static_cast<std::int16_t>(month),
                                                                   store.get(IntKey::Date_year))));
    }
    carry(IntKey::Date_month, IntKey::Date_year, 12, 12, true);
}

double JulianDayOfPcClock(std::int16_t toUt, const vur::ObserverSite &, const Clock &clock)
{
    return vur::Date2JulianDay(toUt == -1 ? clock.readUt() : clock.read());
}

void PcClockToUt(std::int16_t convert, std::int16_t clockMode, double zoneHours, vur::DateRecord &record,
                 std::int16_t outputFlag, const vur::ObserverSite &site, const Clock &clock)
{
    if (clockMode == 1) {
        record = clock.readUt();
        if (convert != -1)
            vur::Legal2UT(record, record, site.TimeZone, 0, outputFlag);
        return;
    }
    record = clock.read();
    if (clockMode == 0 && convert == 0)
        vur::Legal2UT(record, record, site.TimeZone, 0, outputFlag);
    else if (clockMode != 0 && convert == -1)
        vur::Legal2UT(record, record, zoneHours, 1, outputFlag);
}

double JulianDayNow(const Clock &clock) { return vur::Date2JulianDay(clock.read()); }

bool StoredOfDate(int catalogue, const ParamStore &store)
{
    return catalogue >= 7 && catalogue <= 10 && store.get(IntKey::Solsys_equinox_date) == 1;
}

void StoredPlaceOfDate(int catalogue, const ParamStore &store, double julianDay, double ra, double de,
                       double &raDate, double &deDate)
{
    if (StoredOfDate(catalogue, store)) {
        raDate = ra;
        deDate = de;
        return;
    }
    vur::Precession(julianDay, 1, ra, de, raDate, deDate);
}

void StoredPlaceAtJ2000(int catalogue, const ParamStore &store, double julianDay, double ra, double de,
                        double &raJ2000, double &deJ2000)
{
    if (!StoredOfDate(catalogue, store)) {
        raJ2000 = ra;
        deJ2000 = de;
        return;
    }
    vur::Precession(julianDay, -1, ra, de, raJ2000, deJ2000);
}

} // namespace qor::core
