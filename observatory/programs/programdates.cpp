#include "observatory/programs/programdates.h"

#include "core/anglehelpers.h"
#include "libraries/vur/vur.h"

#include <cmath>

namespace qor::observatory {

double JulianDayOfLocalClock(const QDateTime &localClock)
{
    const QDate d = localClock.date();
    const QTime t = localClock.time();
    vur::DateRecord r;
    r.Day = std::int16_t(d.day());
    r.Month = std::int16_t(d.month());
    r.Year = std::int16_t(d.year());
    r.Hour = std::int16_t(t.hour());
    r.Minute = std::int16_t(t.minute());
    r.Second = t.second();
    return vur::Date2JulianDay(r);
}

QString FormatProgramJulianDay(double julianDay, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = l.toString(julianDay, 'f', 5);
    const QString point = l.decimalPoint();
    const qsizetype at = text.indexOf(point);
    if (at < 0)
        return text;
    qsizetype end = text.size();
    while (end > at + point.size() + 1 && text[end - 1] == u'0')
        --end;
    text.truncate(end);
    return text;
}

QString PresentJulianDayText(const QDateTime &localClock, const QLocale &locale)
{
    return FormatProgramJulianDay(JulianDayOfLocalClock(localClock), locale);
}

std::optional<double> ReadProgramJulianDay(const QString &text, const QLocale &locale)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = locale.toDouble(text.trimmed(), &ok);
    if (!ok) {
        // The program line's reader gives the dates back with a decimal comma, whatever the
        // locale; a decimal point is taken too.
        QString t = text.trimmed();
        t.replace(u',', u'.');
        v = QLocale::c().toDouble(t, &ok);
    }
    if (!ok || !std::isfinite(v) || v < 0 || v > 1e8)
        return std::nullopt;
    return v;
}

QString DateLabelCaption()
{
    return QStringLiteral("Date et heure spécifiées");
}

std::optional<QString> ProgramDateLabel(const QString &boxText, const QLocale &locale, int dateFormat)
{
    const auto jd = ReadProgramJulianDay(boxText, locale);
    if (!jd)
        return std::nullopt;
    // Rounded to the whole second first, so that 59.6 s reads as the next minute.
    const double rounded = std::floor(*jd) + vur::NearestInt((*jd - std::floor(*jd)) * 86400.0) / 86400.0;
    vur::DateRecord r;
    if (vur::JulianDay2Date(rounded, 1, r) != 0)
        return std::nullopt;
    const int second = int(vur::NearestInt(r.Second));
    return core::FormatDate(r.Day, r.Month, r.Year, std::int16_t(dateFormat)) +
           QStringLiteral(" %1:%2:%3").arg(r.Hour, 2, 10, QChar(u'0')).arg(r.Minute, 2, 10, QChar(u'0')).arg(second, 2, 10, QChar(u'0'));
}

int LegalJulianDayToUtSecondOfDay(double julianDay, double zoneHours)
{
    // The time of day as the library's JulianDay2Date (mode 1) gives it, without the calendar
    // date it also works out: the fraction of the day after noon-to-midnight shift, rounded to
    // whole milliseconds. A Julian day it refuses (negative, NaN) leaves 00:00:00.
    long hour = 0, minute = 0;
    double second = 0.0;
    if (julianDay >= 0.0) {
        constexpr long long kMillisecondsPerDay = 86400000LL;
        const double shifted = julianDay + 0.5;
        const double z = std::floor(shifted);
        long long ms = std::llround((shifted - z) * double(kMillisecondsPerDay));
        if (ms >= kMillisecondsPerDay)
            ms -= kMillisecondsPerDay;
        hour = long(ms / 3600000LL);
        minute = long((ms / 60000LL) % 60);
        second = double(ms % 60000LL) / 1000.0;
    }
    long s = hour * 3600 + minute * 60 + long(vur::NearestInt(second)) - long(vur::NearestInt(zoneHours * 3600.0));
    if (s >= 86400)
        s -= 86400;
    if (s < 0)
        s += 86400;
    return int(s);
}

} // namespace qor::observatory
