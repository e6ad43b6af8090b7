#include "options/numbertext.h"

#include "core/settings/paramstore.h"

#include <cmath>

namespace qor::options {

std::optional<double> RegionalNumber(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = strict.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double LeadingNumber(const QString &text)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    const int start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    bool digits = false, point = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (!digits)
        return 0.0;
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

QString ToLocaleSeparator(const QString &text, const QLocale &locale)
{
    const QString sep = locale.decimalPoint();
    QString t = text;
    if (sep == QLatin1String(",") && t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    else if (sep == QLatin1String(".") && t.contains(QLatin1Char(',')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t;
}

QString FormatSingle(float value, const QLocale &locale)
{
    return core::formatParamSingle(value, locale.decimalPoint().at(0));
}

QString FormatDouble(double value, const QLocale &locale)
{
    return core::formatParamDouble(value, locale.decimalPoint().at(0));
}

QString FormatFixed(double value, int decimals, const QLocale &locale)
{
    QString t = QString::number(value, 'f', decimals);
    return t.replace(QLatin1Char('.'), locale.decimalPoint());
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

} // namespace qor::options
