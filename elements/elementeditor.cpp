/*
 * Converts between numbers and the text of the editor's boxes, formats a computed place, and sums
 * up a selection. The writers follow the user's locale without grouping, and ParseBoxReal reads
 * their decimals back whether comma or point. The functions keep no state between calls.
 */
#include "elements/elementeditor.h"

#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <QLocale>

#include <cmath>

namespace qor::elements {

namespace {
QLocale boxLocale()
{
    QLocale locale;
    // A grouping comma would be taken for a decimal separator by ParseBoxReal: "1,234.5" would
    // turn into "1.234.5" and be refused.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
} // namespace

QString FormatBoxReal(double value, int significant)
{
    return boxLocale().toString(value, 'g', significant);
}

QString FormatBoxJulianDay(double julianDay)
{
    const QLocale locale = boxLocale();
    QString text = locale.toString(julianDay, 'f', 5);
    const QString point = locale.decimalPoint();
    const qsizetype dot = text.lastIndexOf(point);
    if (dot < 0)
        return text;
    qsizetype end = text.size();
    // Stops one digit after the separator: 2451545.25000 becomes 2451545.25, and 2451545.00000
    // becomes 2451545.0.
    while (end > dot + point.size() + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    text.truncate(end);
    return text;
}

bool ParseBoxReal(const QString &text, double &value)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t'))
            continue;
        t += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    }
    if (t.isEmpty())
        return false;
    bool ok = false;
    // value is overwritten even when the conversion fails, so callers must test the result before
    // using it; empty text leaves it untouched.
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

QString FormatComputedRA(float radians)
{
    if (radians <= vur::ACNotComputed)
        return {};
    // Degrees divided by 15 give hours. 23h59m59.6s rounds up to 24 h and wraps to 00h00m00s.
    const vur::SexagesimalParts p =
        vur::SplitSexagesimal(vur::R2D(double(radians)) / 15.0, vur::SexagesimalField::Second, 0, 24);
    return twoDigits(int(p.whole)) + QLatin1Char('h') + twoDigits(p.minutes) + QLatin1Char('m') + twoDigits(p.seconds) +
           QLatin1Char('s');
}

QString FormatComputedDE(float radians, float ra)
{
    if (ra <= vur::ACNotComputed)
        return {};
    // Rounded once and carried into the minutes and degrees; "+" for a value that rounds to 0.
    const vur::SexagesimalParts p = vur::SplitSexagesimal(vur::R2D(double(radians)), vur::SexagesimalField::Second);
    // The sign is written apart from the degrees, which are 0 for -0.5° and could not carry it:
    // that shows as -00°30'00".
    const QChar sign = p.negative ? QLatin1Char('-') : QLatin1Char('+');
    return sign + twoDigits(int(p.whole)) + QStringLiteral("°") + twoDigits(p.minutes) + QLatin1Char('\'') +
           twoDigits(p.seconds) + QLatin1Char('"');
}

SharedSelection GatherSelection(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &records)
{
    SharedSelection s;
    const auto gather = [](double value, double &common, bool &mixed) {
        // Order matters: 0 then 5 gives 5, not mixed, while 5 then 0 is mixed.
        if (!(common > 0.0))
            common = value;
        else if (value != common)
            mixed = true;
    };
    for (std::int32_t n : records) {
        // Indexes outside the table are skipped and not counted, so the first record for the unit
        // below is the first valid one.
        if (!table.contains(n))
            continue;
        const auto &r = table.record(n);
        ++s.count;
        s.positionSum += r.ShowPosition;
        s.trajectorySum += r.ShowTrajectory;
        gather(r.TrajectoryFrom, s.from, s.fromMixed);
        gather(r.TrajectoryTo, s.to, s.toMixed);
        // Steps pass through a double to share gather; a 32-bit integer survives that exactly.
        double steps = s.steps;
        gather(r.TrajectorySteps, steps, s.stepsMixed);
        s.steps = std::int32_t(steps);
        if (s.count == 1)
            s.unit = r.TrajectoryStepUnit;
        else if (r.TrajectoryStepUnit != s.unit)
            s.unitMixed = true;
    }
    return s;
}

} // namespace qor::elements
