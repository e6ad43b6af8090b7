#include "options/siteentry.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "options/fill.h"
#include "options/numbertext.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <QProcess>
#include <cmath>

namespace qor::options {

bool AgreesWithPredefined(const LocationTab &tab, const core::LocationList &list, int k, SiteField field,
                          const QLocale &locale)
{
    if (k < 1 || k > list.count())
        return true;
    const core::LocationEntry &e = list.entries[static_cast<std::size_t>(k - 1)];
    auto whole = [](const QString &text, double expected) {
        if (!core::IsSignedInteger(text))
            return true;
        bool ok = false;
        const int v = text.toInt(&ok);
        return !ok || static_cast<double>(static_cast<std::int16_t>(v)) == expected;
    };
    switch (field) {
    case SiteField::LonD: return whole(tab.lonD, e.longitudeDegrees);
    case SiteField::LonM: return whole(tab.lonM, e.longitudeMinutes);
    case SiteField::LonS: return whole(tab.lonS, e.longitudeSeconds);
    case SiteField::LatD: return whole(tab.latD, e.latitudeDegrees);
    case SiteField::LatM: return whole(tab.latM, e.latitudeMinutes);
    case SiteField::LatS: return whole(tab.latS, e.latitudeSeconds);
    case SiteField::Altitude: return whole(tab.altitude, e.altitude);
    case SiteField::OffsetUtc: {
        const auto v = RegionalNumber(tab.offsetUtc, locale);
        return !v || *v == e.timeZone;
    }
    case SiteField::East: return (tab.east == 0) == e.east;
    case SiteField::South: return (tab.south == 1) == e.north;
    }
    return true;
}

void KeepPredefinedChoice(LocationTab &tab, const core::LocationList &list, SiteField field, const QLocale &locale)
{
    if (tab.predefined >= 1 && !AgreesWithPredefined(tab, list, tab.predefined, field, locale))
        tab.predefined = 0;
}

QString DecimalAngleDefault(const QString &d, const QString &m, const QString &s, bool negative, const QLocale &locale)
{
    const double v = RegionalNumber(d, locale).value_or(0) + RegionalNumber(m, locale).value_or(0) / 60.0
        + RegionalNumber(s, locale).value_or(0) / 3600.0;
    return FormatFixed(negative ? -v : v, 6, locale);
}

std::optional<DmsEntry> DecimalAngleEntry(const QString &answer, const QLocale &locale)
{
    const QString text = ToLocaleSeparator(answer, locale);
    if (text.isEmpty() || !core::IsSingle(text, locale))
        return std::nullopt;
    const float value = locale.toFloat(text);
    // Hundredths of a second, rounded once and carried: 2.35 (a single, 2.3499999) is
    // 2 deg 21 min 0.00 s, never 2 deg 20 min 60.00 s.
    const vur::SexagesimalParts p = vur::SplitSexagesimal(static_cast<double>(value), vur::SexagesimalField::Second, 2);
    DmsEntry out;
    out.degrees = QString::number(p.whole);
    out.negative = p.negative;
    out.minutes = QString::number(p.minutes);
    out.seconds = FormatFixed(p.seconds + double(p.fraction) / 100.0, 2, locale);
    return out;
}

std::optional<std::array<QString, 6>> FixedDateFromJulianDay(const QString &answer, const QLocale &locale)
{
    const QString text = ToLocaleSeparator(answer, locale);
    if (text.isEmpty() || !core::IsSingle(text, locale))
        return std::nullopt;
    const double jd = locale.toDouble(text);
    if (!(jd >= 0))
        return std::nullopt;
    vur::DateRecord r;
    vur::JulianDay2Date(jd, 1, r);
    // The seconds box takes whole seconds: halves to even, then 60 carried into the minute, the
    // hour and the date (23:59:59.6 on 31 December fills 1 January at 0 h 0 min 0 s).
    r.Second = std::nearbyint(r.Second);
    r = core::RoundDateTimeSeconds(r, 0);
    return std::array<QString, 6>{QString::number(r.Day),  QString::number(r.Month),  QString::number(r.Year),
                                  QString::number(r.Hour), QString::number(r.Minute), QString::number(int(r.Second))};
}

} // namespace qor::options
