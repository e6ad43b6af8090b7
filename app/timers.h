#pragma once
// Decisions and label texts of the main window's timers: the one-second clock, the
// minute tick, the target-marker blink and the delayed redraw after a fast body.
#include "app/constants.h"
#include "core/uitexts.h"

#include <QString>
#include <array>
#include <cstdint>

namespace qor::app {

// Colours of the date label: a chart that does not follow the PC clock is always red.
struct DateLabelColours {
    Colour background = 0;
    Colour text = 0;
    bool backgroundIsButtonFace = false; // the palette's button colour instead of `background`
};
DateLabelColours dateLabelColours(int datePcTime, bool nightVisionOn, int timeDisplayLocalTime);

// "hh:mm:ss" of a time of day; the seconds are truncated to whole seconds.
QString clockText(int hour, int minute, double second);

// Date label: the date as formatted by the date-format setting, a blank, the time;
// in UT the UI text " TU" follows.
QString dateLabelText(const QString &formattedDate, int hour, int minute, double second, bool localTime,
                      const core::UiTexts &texts);

// Besselian epoch of a Julian day (UT), after Lieske's B1900 origin.
double besselianEpoch(double julianDay);

// "JJ : " and the Julian day with five decimals, or "DB : " and the Besselian epoch
// with seven decimals.
QString julianDayLabelText(double julianDay, bool besselian, const core::UiTexts &texts);

// Hours, minutes and whole seconds of an angle in radians, the seconds rounded to the
// nearest whole second with the carry into minutes and hours (24 h wraps to 0).
struct Hms {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
Hms roundedHms(double radians);

// "TS : hh:mm:ss" of a local sidereal time in radians.
QString siderealTimeLabelText(double siderealRadians, const core::UiTexts &texts);

// Largest number of asteroids and comets for which each refresh level still applies;
// -1 means no limit.
inline constexpr std::array<std::int32_t, 10> kAsteroidCometRefreshLimits = {20,  50,   100,  200,   300,
                                                                             500, 1000, 5000, 10000, -1};

// What the one-second tick looks at to decide a periodic chart refresh.
struct PeriodicRefreshInputs {
    int datePcTime = 1;
    int displayHorizon = 0;
    int refreshValue = 300;
    int displayArtificialSatellites = 0;
    int refreshArtsatValue = 300;
    int satelliteFileCount = 0;
    int solsysAc = 0;
    int refreshAcValue = 30;
    int refreshAcIndex = 3;
    std::int32_t computedAsteroidCometCount = 0;
    std::array<std::int16_t, 10> refreshIntervals = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
};

// Counts the second (only while the chart follows the PC clock and some periodic
// layer is shown) and tells whether the chart must be refreshed now. The count
// saturates instead of wrapping, so a chart left for days keeps its clock.
bool periodicRefreshDue(const PeriodicRefreshInputs &in, std::int32_t &secondsSinceRefresh);

// Minute tick: the new-version check runs at most once per run, only when connected,
// and at most once every seven days. Returns true when the version page must be asked
// for; `jdNextCheck` then moves seven days past `localJulianDay`.
bool versionCheckDue(std::int16_t &versionCheckDone, bool connected, double localJulianDay, double &jdNextCheck);

// Blink tick: false when the timer must stop; otherwise counts down and returns true
// (the marker is toggled).
bool blinkStep(std::int16_t &targetBlinkCount);

// Interval of the delayed redraw after the Moon, Mercury or Venus is drawn as a picture.
int fastPlanetIntervalMs(double chartWidth, double discRadius);

} // namespace qor::app
