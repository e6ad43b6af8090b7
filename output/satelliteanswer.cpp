/*
 * Turns one line of satellite positions into offsets from the planet, record j filling entry j of
 * both arrays. The shape of the line is checked before anything is written, while a bad record is
 * skipped by itself, so callers should preset the arrays to recognise entries left unfilled.
 */
#include "output/satelliteanswer.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace qor::output {

namespace {
// The number at the start of a text.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d{1,3})?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0.0;
    const double v = m.captured(0).trimmed().toDouble();
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

bool ParseNaturalSatelliteAnswer(const QString &line, int count, double planetRA, double planetDE, double *raOffsets,
                                 double *deOffsets)
{
    const QStringList parts = line.split(QLatin1Char('#'));
    // The closing "#" leaves an empty last part: two records split into three parts.
    if (count < 0 || parts.size() != count + 1)
        return false;
    // About 206264.8, so a difference of 0.001 radians becomes some 206.26 arcseconds.
    constexpr double arcsecondsPerRadian = 180.0 / 3.14159265358979323846 * 3600.0;
    for (int j = 0; j < count; ++j) {
        const QStringList fields = parts[j].split(QLatin1Char(';'));
        if (fields.size() != 3)
            continue;
        const double ra = (leadingNumber(fields[1]) - planetRA) * arcsecondsPerRadian;
        const double de = (leadingNumber(fields[2]) - planetDE) * arcsecondsPerRadian;
        // An offset beyond any double is no place: the record is left as one not read.
        if (!std::isfinite(ra) || !std::isfinite(de))
            continue;
        raOffsets[j] = ra;
        deOffsets[j] = de;
    }
    return true;
}

} // namespace qor::output
