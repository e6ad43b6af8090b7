#include "info/coordinateformat.h"

#include "core/anglehelpers.h"
#include "vur/objectinfo.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <QLocale>

#include <cmath>

namespace qor::info {

namespace {

QString withLocaleDecimal(QString text)
{
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

bool inList(int code, std::initializer_list<int> list)
{
    for (int c : list)
        if (c == code)
            return true;
    return false;
}

// Catalogues whose places are given to a thousandth of an arcsecond or better.
constexpr std::initializer_list<int> kPrecise = {4, 7, 12, 14, 15, 16, 17, 18, 22, 23, 27, 28, 32, 33};

QString secondsText(double seconds, int decimals)
{
    QString s = QString::number(seconds, 'f', decimals);
    // "00.00": at least two integer digits.
    const int point = decimals > 0 ? int(s.indexOf(QLatin1Char('.'))) : int(s.size());
    if (point < 2)
        s.prepend(QString(2 - point, QLatin1Char('0')));
    return withLocaleDecimal(s);
}

} // namespace

SecondsPrecision secondsPrecisionFor(int catalogue, std::uint8_t flags)
{
    if (inList(catalogue, kPrecise))
        return {2, 2};
    if (catalogue == 2 && flags != 0)
        return {2, 1};
    if (catalogue == 19 || catalogue == 20)
        return {1, 1};
    if (catalogue == 36)
        return {7, 7};
    return {-1, -1};
}

int degreeDecimalsFor(int catalogue, std::uint8_t flags)
{
    if (inList(catalogue, kPrecise))
        return 9;
    if (catalogue == 36)
        return 11;
    if (catalogue == 19 || catalogue == 20 || (catalogue == 2 && flags != 0))
        return 7;
    return 5;
}

QString twoDigits(int value)
{
    return value < 0 ? QStringLiteral("-") + QString::number(-value).rightJustified(2, QLatin1Char('0'))
                     : QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString formatRightAscension(double ra, int decimals)
{
    int h = 0, m = 0;
    QString s;
    if (decimals < 0) {
        vur::RADetails d;
        d.Angle = ra;
        vur::ComputeRADetailsLp(d);
        h = d.Hours;
        m = d.Minutes;
        s = twoDigits(d.Seconds);
    } else {
        vur::RADetailsHp d;
        d.RA = ra;
        vur::ComputeRADetailsHp(d, std::int16_t(decimals));
        h = d.Hours;
        m = d.Minutes;
        s = secondsText(d.Seconds, decimals);
    }
    return twoDigits(h) + QStringLiteral("h ") + twoDigits(m) + QStringLiteral("m ") + s + QStringLiteral("s");
}

QString formatDeclination(double de, int decimals)
{
    bool negative = false;
    int deg = 0, m = 0;
    QString s;
    if (decimals < 0) {
        vur::DEDetails d;
        d.Angle = de;
        vur::ComputeDEDetailsLp(d);
        negative = d.Sign == 1 || d.Degrees < 0;
        deg = std::abs(int(d.Degrees));
        m = d.Minutes;
        s = twoDigits(d.Seconds);
    } else {
        vur::DEDetailsHp d;
        d.DE = de;
        vur::ComputeDEDetailsHp(d, std::int16_t(decimals));
        negative = d.Sign == 1;
        deg = d.Degrees;
        m = d.Minutes;
        s = secondsText(d.Seconds, decimals);
    }
    const QString shown = twoDigits(deg) + QStringLiteral("° ") + twoDigits(m) + QStringLiteral("' ") + s + QStringLiteral("\"");
    return core::DmsSign(negative, shown) + shown;
}

QString formatDecimalDegrees(double degrees, int decimals)
{
    QString s = QString::number(degrees, 'f', decimals);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return withLocaleDecimal(s);
}

QString fixed(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && s.mid(1) == QString::number(0.0, 'f', decimals))
        s.remove(0, 1); // "-0.00" reads "0.00"
    return withLocaleDecimal(s);
}

QString singleText(float value)
{
    return withLocaleDecimal(QString::number(double(value), 'g', 7));
}

QString doubleText(double value)
{
    return withLocaleDecimal(QString::number(value, 'g', 15));
}

QString signedFixed(double value, int decimals)
{
    const QString body = fixed(std::fabs(value), decimals);
    return (value < 0.0 && body != fixed(0.0, decimals) ? QStringLiteral("-") : QStringLiteral("+")) + body;
}

QString formatHorizontal(double radians, bool dms, bool azimuthMode)
{
    if (!dms) {
        // An azimuth that rounds to 360.00 degrees is north, 0.00.
        double degrees = vur::R2D(radians);
        if (azimuthMode && std::round(degrees * 100.0) >= 36000.0)
            degrees -= 360.0;
        return signedFixed(degrees, 2) + QStringLiteral("°");
    }
    // Whole arcseconds with the carries into the minutes and degrees (an azimuth round the
    // circle, 360 degrees reading 0).
    const vur::SexagesimalParts p = vur::SplitSexagesimal(vur::R2D(radians), vur::SexagesimalField::Second, 0,
                                                          azimuthMode ? 360 : 0, vur::SexagesimalHalves::AwayFromZero);
    const QString shown = twoDigits(int(p.whole)) + QStringLiteral("° ") + twoDigits(p.minutes) + QStringLiteral("' ") +
                          twoDigits(p.seconds) + QStringLiteral("\"");
    return core::DmsSign(p.negative, shown) + shown;
}

QString formatHourAngle(double hourAngle, bool twelveHours)
{
    // Rounded once to the second and carried; on 24 hours 24 h reads 0, on +-12 hours the
    // magnitude is held at 12 h and a value that rounds to 0 is "+".
    QString sign;
    vur::SexagesimalParts p;
    if (twelveHours) {
        p = vur::SplitSexagesimal(vur::R2D(std::fabs(hourAngle)) / 15.0, vur::SexagesimalField::Second);
        if (p.whole >= 12) {
            p.whole = 12;
            p.minutes = p.seconds = 0;
        }
        const bool zero = p.whole == 0 && p.minutes == 0 && p.seconds == 0;
        sign = hourAngle >= 0.0 || zero ? QStringLiteral("+") : QStringLiteral("-");
    } else {
        p = vur::SplitSexagesimal(vur::R2D(hourAngle) / 15.0, vur::SexagesimalField::Second, 0, 24);
    }
    return sign + twoDigits(int(p.whole)) + QStringLiteral("h ") + twoDigits(p.minutes) + QStringLiteral("m ") +
           twoDigits(p.seconds) + QStringLiteral("s");
}

QString formatRiseSetAngle(double angle)
{
    std::int16_t h = 0, m = 0;
    double sec = 0.0;
    vur::R2Hms(angle, h, m, sec);
    if (sec > 30.0 && !(h == 23 && m == 59)) {
        ++m;
        if (m >= 60) {
            m = 0;
            ++h;
        }
    }
    return twoDigits(h) + QStringLiteral("h") + twoDigits(m) + QStringLiteral("m");
}

QString formatRoundedTime(std::int16_t h, std::int16_t m, std::int16_t s)
{
    std::int16_t ho = 0, mo = 0;
    core::RoundToMinutes(h, m, s, ho, mo);
    return twoDigits(ho) + QStringLiteral("h") + twoDigits(mo) + QStringLiteral("m");
}

} // namespace qor::info
