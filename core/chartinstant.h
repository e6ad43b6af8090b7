#pragma once
// The observer site and the chart's current instant, kept from the settings, and the
// readers of the PC clock. The records themselves are the computation library's
// (vur/vurtypes.h); the application context owns one of each.
#include "core/settings/locationlist.h"
#include "core/settings/paramstore.h"

#include "vur/vurtypes.h"

#include <QString>

class QDateTime;

#include <cstdint>
#include <functional>

namespace qor::core {

// The PC clock: the date and time it shows, whole seconds, no zone conversion.
class Clock {
public:
    virtual ~Clock() = default;
    virtual vur::DateRecord read() const = 0;
    // The same instant in UT, whole seconds. A clock that does not say otherwise
    // runs in UT.
    virtual vur::DateRecord readUt() const { return read(); }
};

// The system clock: read() is the time the desktop shows (the machine's own zone,
// which need not be the site's), readUt() the machine's UTC, which Linux keeps exactly.
class SystemClock : public Clock {
public:
    vur::DateRecord read() const override;
    vur::DateRecord readUt() const override;
};

// The visibility windows refreshed when the site or the instant changes. An empty
// function counts as a window that is not shown.
struct VisibilityHooks {
    std::function<bool()> visibilityShown;
    std::function<void(bool, bool)> refreshVisibility; // the two flags of RefreshVisibilityWindow
    std::function<bool()> planetVisibilityShown;
    std::function<void()> refreshPlanetVisibility;
};

// Time-step units of StepChartDate and Time_increment.
enum TimeUnit : std::int16_t {
    StepSecond = 0, StepMinute = 1, StepHour = 2, StepDay = 3, StepSiderealDay = 4,
    StepWeek = 5, StepMonth = 6, StepYear = 7
};

// Rebuilds the site from the site settings (latitude, longitude with the east and
// south flags, altitude, zone plus summer time) and returns the caption of the
// location label: "name (country)" of the selected listed place, empty when the index
// is beyond the list, or the typed coordinates "+d°m's\" / +d°m's\"" (longitude
// first, seconds in the shortest form with the locale's decimal separator).
// Refreshes the shown visibility windows when any of the four values changed.
QString UpdateObserverSite(vur::ObserverSite &site, const ParamStore &store, const LocationList &locations,
                           const VisibilityHooks &hooks = {});

// Rebuilds the chart instant (UT) from the PC clock (Date_PC_time = 1) or from the
// fixed date settings, then its local sidereal time. By Date_local_time the PC clock is
// 1: the machine's UT (the site's legal time is UT plus the site's zone, whatever zone
// the machine itself runs in); 2: legal time of the zone Date_time_zone; other: UT. Refreshes the shown visibility
// windows when the instant jumped by more than 0.00347 day.
void UpdateChartInstant(vur::ChartInstant &instant, const vur::ObserverSite &site, const ParamStore &store,
                        const Clock &clock, const VisibilityHooks &hooks = {});

// The present instant in UT as the chart reads the PC clock (Date_local_time 1: the
// machine's UT; 2: the clock's legal time of the zone Date_time_zone; other: the clock taken
// as UT). Whatever follows the present (the chart on the PC clock, the mount's clock and
// targets) takes its UT here, so that the program has one sidereal time.
vur::DateRecord PcClockUt(const ParamStore &store, const Clock &clock);

// A date and time of Qt as the program's date record, to the millisecond.
vur::DateRecord DateRecordOf(const QDateTime &t);

// Moves the fixed date settings by one step: forward -1 steps forward, any other
// value backward; a negative unit means Time_increment; the step is
// Time_increment_val units times count. Units 0..5 go through the Julian day (the
// sidereal day is 0.997268518518519 day); months and years move the fields and then
// carry them with NormalizeDateSettings.
void StepChartDate(ParamStore &store, std::int16_t forward, std::int16_t unit, std::int16_t count);

// Fixes the chart date (UT) to a record: Date_day .. Date_seconds, the seconds rounded with
// halves to even and carried into the minute, the hour and the calendar (59.5 s stores the
// next minute's 0, never 60). Date_PC_time is left alone.
void StoreFixedDate(ParamStore &store, const vur::DateRecord &date);

// Carries the fixed date settings into range, each rule once, seconds first.
void NormalizeDateSettings(ParamStore &store);

// Julian day of the PC clock; toUt = -1 gives the machine's UT instant, any other value
// the date and time the clock shows.
double JulianDayOfPcClock(std::int16_t toUt, const vur::ObserverSite &site, const Clock &clock);

// Fills `record` with the present instant: clock mode 1 (the machine's UT) gives UT
// with convert -1 and the site's legal time (UT + the site's zone) with convert 0;
// clock mode 0 with convert 0 converts the clock from UT to the site's legal time; any
// other mode with convert -1 converts it from the zone `zoneHours`; the remaining
// combinations leave the PC clock as it shows.
void PcClockToUt(std::int16_t convert, std::int16_t clockMode, double zoneHours, vur::DateRecord &record,
                 std::int16_t outputFlag, const vur::ObserverSite &site, const Clock &clock);

// Julian day of the PC clock as it stands, no zone conversion.
double JulianDayNow(const Clock &clock);

// The frame of a chart object's stored place. The Sun, Moon and planets, the asteroids and
// comets and the points of their paths (catalogue codes 7 to 10) are computed in the frame the
// solar-system options choose: of the chart date when Solsys_equinox_date is 1. Every other
// catalogue, and these with the setting 0, store J2000 places.
bool StoredOfDate(int catalogue, const ParamStore &store);
// A stored place (radians) on the true equator and equinox of a UT Julian day: as it stands
// when it is stored of date, else precessed from J2000 (vur::Precession). What horizontal
// coordinates, hour angles and rise and set times start from.
void StoredPlaceOfDate(int catalogue, const ParamStore &store, double julianDay, double ra, double de,
                       double &raDate, double &deDate);
// The same place at J2000: precessed back from the date when stored of date, else as it stands.
void StoredPlaceAtJ2000(int catalogue, const ParamStore &store, double julianDay, double ra, double de,
                        double &raJ2000, double &deJ2000);

inline vur::DateRecord CopyDateRecord(const vur::DateRecord &source)
{
    vur::DateRecord copy;
    copy.Day = source.Day;
    copy.Month = source.Month;
    copy.Year = source.Year;
    copy.Hour = source.Hour;
    copy.Minute = source.Minute;
    copy.Second = source.Second;
    return copy;
}

} // namespace qor::core
