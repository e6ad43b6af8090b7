#include "info/countdown.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "info/coordinateformat.h"
#include "vur/vur.h"

#include <cmath>

namespace qor::info {

vur::DateRecord CurrentUtFromClock(const core::Clock &clock, int dateLocalTime, double siteZone, double dateTimeZone)
{
    vur::DateRecord pc = clock.read();
    if (dateLocalTime != 1 && dateLocalTime != 2)
        return pc;
    vur::DateRecord ut;
    vur::Legal2UT(pc, ut, dateLocalTime == 1 ? siteZone : dateTimeZone, 1, 0);
    return ut;
}

CountdownStart StartCountdown(bool objectShown, const QString &hours, const QString &minutes, const QString &seconds,
                              const vur::DateRecord &nowUt, const vur::ObserverSite &site)
{
    CountdownStart r;
    if (!objectShown) {
        r.message = 5424;
        return r;
    }
    if (hours.isEmpty() || minutes.isEmpty() || seconds.isEmpty()) {
        r.message = 5430;
        return r;
    }
    if (!core::IsSignedInteger(hours) || !core::IsSignedInteger(minutes) || !core::IsSignedInteger(seconds)) {
        r.message = 5370;
        return r;
    }
    const int h = hours.toInt(), m = minutes.toInt(), s = seconds.toInt();
    if (h < 0 || h > 23) {
        r.message = 5340;
        return r;
    }
    if (m < 0 || m > 59) {
        r.message = 5371;
        return r;
    }
    if (s < 0 || s > 59) {
        r.message = 5372;
        return r;
    }
    const double now = vur::Date2JulianDay(nowUt);
    vur::DateRecord target = nowUt;
    target.Hour = std::int16_t(h);
    target.Minute = std::int16_t(m);
    target.Second = s;
    r.targetJulianDay = vur::Date2JulianDay(target);
    if (r.targetJulianDay < now) {
        r.targetJulianDay += 1.0;
        vur::JulianDay2Date(r.targetJulianDay, 1, target);
    }
    std::int16_t hour = 0, min = 0, sec = 0;
    core::RadiansToHmsRounded(vur::SideralTime(target, site), hour, min, sec);
    r.siderealText = twoDigits(hour) + QStringLiteral("h ") + twoDigits(min) + QStringLiteral("m ") + twoDigits(sec)
                     + QStringLiteral("s");
    return r;
}

void TargetFromInterval(const vur::DateRecord &chartInstant, double minutes, int &h, int &m, int &s)
{
    vur::DateRecord d;
    vur::JulianDay2Date(vur::Date2JulianDay(chartInstant) + minutes / 1440.0, 1, d);
    // Rounded once to the whole second and carried (59.6 s is the next minute).
    d = core::RoundDateTimeSeconds(d, 0);
    h = d.Hour;
    m = d.Minute;
    s = int(d.Second);
}

CountdownTick TickCountdown(double targetJulianDay, double nowJulianDay)
{
    CountdownTick r;
    const double t = (targetJulianDay - nowJulianDay) * 86400.0;
    // A second of tolerance below a whole second: Julian days carry about 10 us of noise.
    if (t <= 1e-4) {
        r.text = QStringLiteral("0");
        r.reached = true;
    } else if (t >= 1000.0) {
        const double m = t / 60.0;
        r.text = m >= 100.0 ? QString::number(vur::NearestInt(m / 60.0)) + QStringLiteral("h")
                            : QString::number(vur::NearestInt(m)) + QStringLiteral("m");
    } else {
        r.text = QString::number(vur::NearestInt(t));
    }
    return r;
}

QString ClockText(const vur::DateRecord &ut)
{
    return twoDigits(ut.Hour) + QStringLiteral(":") + twoDigits(ut.Minute) + QStringLiteral(":")
           + twoDigits(int(ut.Second));
}

} // namespace qor::info
