#pragma once
// Degrees of a sexagesimal text as the program shows it: "+234° 06' 58\"", "-16°43'31\"" or
// "06h 45m 08,9s" (hours when `hours`); 1e9 when the text is none.
#include <QRegularExpression>
#include <QString>

namespace qor::test {

inline double Sexagesimal(const QString &text, bool hours)
{
    static const QRegularExpression re(QStringLiteral("([+-]?)\\s*(\\d+)\\D+(\\d+)\\D+(\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 1e9;
    const double v = m.captured(2).toDouble() + m.captured(3).toDouble() / 60.0
                     + QString(m.captured(4)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() / 3600.0;
    return (m.captured(1) == QStringLiteral("-") ? -v : v) * (hours ? 15.0 : 1.0);
}

} // namespace qor::test
