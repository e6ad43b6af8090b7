#include "chart/interaction/toolbarboxes.h"

#include "core/texthelpers.h"

#include <algorithm>
#include <cmath>

namespace qor::chart {

std::optional<std::int16_t> TimeIncrementCount(const QString &text)
{
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    // Leading zeros and a long run of digits must not wrap into the range.
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (negative || digits.size() > 4)
        return std::nullopt;
    const int value = digits.toInt();
    if (value < 1 || value > 9999)
        return std::nullopt;
    return std::int16_t(value);
}

std::optional<float> FieldValueRadians(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    double perUnit = 1.0; // degrees per typed unit
    if (t.endsWith(QChar(0x00B0))) {
        t.chop(1);
    } else if (t.endsWith(QLatin1Char('\''))) {
        t.chop(1);
        perUnit = 1.0 / 60.0;
    }
    bool ok = false;
    const double value = locale.toDouble(t.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    // Kept within a range a single holds; the view cuts it to its limits.
    const double radians = std::clamp(value * perUnit * kRadiansPerDegree, -1.0e6, 1.0e6);
    return float(radians);
}

} // namespace qor::chart
