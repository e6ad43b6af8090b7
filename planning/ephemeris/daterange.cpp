/*
 * Turns Julian days into box text and calendar labels, and checks or reads typed dates and steps.
 * The functions share no state and do not call one another; unreadable text gives an empty label,
 * a refusal or step 1.
 */
#include "planning/ephemeris/daterange.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "vur/vur.h"

#include <cmath>

namespace qor::planning {

QString JulianDayBoxText(double julianDay, const QLocale &locale)
{
    QString t = QString::number(julianDay, 'f', 5);
    // Zeros go until one is left after the point: 2451545.25000 becomes 2451545.25, and
    // 2451545.00000 becomes 2451545.0. The test looks for '.', so the locale's separator must go
    // in afterwards.
    while (t.endsWith(QLatin1Char('0')) && t.at(t.size() - 2) != QLatin1Char('.'))
        t.chop(1);
    t.replace(QLatin1Char('.'), locale.decimalPoint());
    return t;
}

QString RangeDateLabel(const QString &boxText, std::int16_t dateFormat, const QLocale &locale, bool zeroIsEmpty)
{
    const QString t = boxText.trimmed();
    // Only the exact text "0" counts as empty; "00" is still converted.
    if (t.isEmpty() || (zeroIsEmpty && t == QLatin1String("0")))
        return {};
    bool ok = false;
    const double jd = locale.toDouble(t, &ok);
    if (!ok)
        return {};
    vur::DateRecord d;
    if (vur::JulianDay2Date(jd, 1, d) < 0)
        return {};
    // Seconds rounded once (halves to even) and carried into the minutes, hours and calendar.
    d.Second = std::nearbyint(d.Second);
    d = core::RoundDateTimeSeconds(d, 0);
    const int s = int(d.Second);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return core::FormatDate(d.Day, d.Month, d.Year, dateFormat) + QLatin1Char(' ') + two(d.Hour) + QLatin1Char(':')
           + two(d.Minute) + QLatin1Char(':') + two(s);
}

bool DateBoxAccepts(const QString &text, const QLocale &locale)
{
    return text.isEmpty() || core::IsDouble(text, locale);
}

bool StepBoxAccepts(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (!core::IsSignedInteger(text))
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Digits beyond 64 bits clear ok and are refused too.
    return ok && v >= 0 && v <= 31999;
}

std::int16_t StoredStep(const QString &text)
{
    if (!core::IsSignedInteger(text))
        return 1;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Tested before the cast, which would turn 40000 into -25536; negative values that fit are
    // kept.
    if (!ok || v < -32768 || v > 32767)
        return 1;
    return std::int16_t(v);
}

double JulianDayOfDate(int day, int month, int year)
{
    // The time fields keep DateRecord's initial values, on which the 0 h result rests.
    vur::DateRecord d;
    d.Day = std::int16_t(day);
    d.Month = std::int16_t(month);
    d.Year = std::int16_t(year);
    return vur::Date2JulianDay(d);
}

} // namespace qor::planning
