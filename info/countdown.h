#pragma once
// The setting-circles countdown of the information window's third tab, without widgets:
// the target time typed by the user, the local sidereal time at the target, the tick.
// The PC clock is injected.
#include "core/chartinstant.h"
#include "vur/vurtypes.h"

#include <QString>

#include <cstdint>

namespace qor::info {

// The 13 entries of cmbInterval, minutes.
inline constexpr double kCountdownIntervals[13] = {0.5, 1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 45, 60};

// The current UT from the PC clock: Date_local_time 1 converts with the site's zone, 2
// with Date_time_zone, any other value takes the clock as UT.
vur::DateRecord CurrentUtFromClock(const core::Clock &clock, int dateLocalTime, double siteZone,
                                   double dateTimeZone);

struct CountdownStart {
    int message = 0;          // UI text of the refusal, 0 when started
    double targetJulianDay = 0;
    QString siderealText;     // "05h 07m 09s"
};

// The checks and the start of cmdGo: `objectShown` is false when txtInfoRALarge is empty.
CountdownStart StartCountdown(bool objectShown, const QString &hours, const QString &minutes,
                              const QString &seconds, const vur::DateRecord &nowUt,
                              const vur::ObserverSite &site);

// "dans": the target time = the chart instant plus the interval; hours, minutes, seconds.
void TargetFromInterval(const vur::DateRecord &chartInstant, double minutes, int &h, int &m, int &s);

struct CountdownTick {
    QString text;           // txtCountDown
    bool reached = false;   // red "0", stopped, sound
};
// The time left at `nowJulianDay`: "999", "20m", "2h", or "0" when reached.
CountdownTick TickCountdown(double targetJulianDay, double nowJulianDay);

// "hh:mm:ss" of the UT clock label.
QString ClockText(const vur::DateRecord &ut);

} // namespace qor::info
