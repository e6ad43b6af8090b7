/*
 * Turns time angles and dates into display text and rounds clock times to minutes. Both public
 * angle formatters end in roundedText, which splits the angle with splitAngle, and differ in how
 * they treat a negative value. RoundToMinutes works on its own and wraps past midnight where
 * roundedText stops at 23h 59m.
 */
#include "planning/visibility/visibilitytext.h"

#include <cmath>

namespace qor::planning {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// R2Hms of a time angle brought into 0..2 pi: whole hours, whole minutes, seconds.
void splitAngle(double angle, int &h, int &m, double &s)
{
    double a = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of its input, so a negative angle needs one more turn: -pi/2 becomes 3
    // pi/2, which reads 18h 00m.
    if (a < 0)
        a += kTwoPi;
    const double hours = a * 24.0 / kTwoPi;
    h = int(hours);
    const double minutes = (hours - h) * 60.0;
    m = int(minutes);
    s = (minutes - m) * 60.0;
    if (h > 23)
        h = 23;
}

QString hm(int h, int m)
{
    return QStringLiteral("%1h %2m").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

QString roundedText(double angle)
{
    int h = 0, m = 0;
    double s = 0;
    splitAngle(angle, h, m, s);
    if (s > 30.0) {
        if (m < 59) {
            ++m;
        } else if (h < 23) {
            m = 0;
            ++h;
        }
    }
    return hm(h, m);
}

} // namespace

QString SunTimeText(double angle) { return roundedText(angle); }

// The sign is tested first because splitAngle would wrap a negative angle into an ordinary time.
QString TableTimeText(double angle) { return angle < 0 ? QStringLiteral("-------") : roundedText(angle); }

void RoundToMinutes(int hours, int minutes, int seconds, int &outHours, int &outMinutes)
{
    outHours = hours;
    outMinutes = minutes;
    if (seconds <= 30)
        return;
    // 23, 59, 31 gives 0, 0; the change of day is not reported to the caller.
    if (++outMinutes == 60) {
        outMinutes = 0;
        if (++outHours == 24)
            outHours = 0;
    }
}

QString FormatDate(int day, int month, int year, int dateFormat)
{
    const QString d = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    const QString y = QString::number(year);
    switch (dateFormat) {
    case 0: return d + u'/' + m + u'/' + y;
    case 1: return m + u'/' + d + u'/' + y;
    default: return y + u'/' + m + u'/' + d;
    }
}

} // namespace qor::planning
