/*
 * Turns the typed scales and centre position of an image into numbers and back into text, and
 * works out the size of a background image on the chart. ReadAstrometricEntry checks the fields in
 * a fixed order and stops at the first bad one, whose message number it returns. Right ascension
 * is in hours and declination in degrees in both directions.
 */
#include "images/astrometryentry.h"

#include "core/texthelpers.h"
#include "vur/sexagesimal.h"

#include <QLocale>
#include <cmath>

namespace qor::images {

namespace {

constexpr int kNoScaleX = 6249, kBadScaleX = 6250, kNoScaleY = 6251, kBadScaleY = 6252;
constexpr int kBadRa = 6253, kBadRaSeconds = 6254, kBadDe = 6255, kBadDeSeconds = 6256;

// Refuses zero and negative numbers as well as text that is no number. The decimal mark is that of
// the default locale, which AstrometricEntryFor also uses. value may be overwritten even when the
// result is false.
bool positiveNumber(const QString &text, double &value)
{
    const QLocale locale;
    if (!core::IsDouble(text, locale))
        return false;
    value = locale.toDouble(text);
    return value > 0;
}

AstrometricEntry fail(int text)
{
    // Starts from a new entry, so values read before the failure do not reach the caller.
    AstrometricEntry e;
    e.failureText = text;
    return e;
}

} // namespace

AstrometricEntry ReadAstrometricEntry(const AstrometricEntryText &t)
{
    AstrometricEntry e;
    if (t.xScale.trimmed().isEmpty())
        return fail(kNoScaleX);
    if (!positiveNumber(t.xScale.trimmed(), e.xScale))
        return fail(kBadScaleX);
    if (t.yScale.trimmed().isEmpty())
        return fail(kNoScaleY);
    if (!positiveNumber(t.yScale.trimmed(), e.yScale))
        return fail(kBadScaleY);

    // Missing seconds give the general message; seconds present but not whole, such as 4.5, give
    // their own.
    if (!core::IsSignedInteger(t.raH) || !core::IsSignedInteger(t.raM) || t.raS.isEmpty())
        return fail(kBadRa);
    if (!core::IsSignedInteger(t.raS))
        return fail(kBadRaSeconds);
    const long long h = t.raH.toLongLong(), m = t.raM.toLongLong(), s = t.raS.toLongLong();
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return fail(kBadRa);
    // Decimal hours: 12 h 30 m 36 s gives 12 + 0.5 + 0.01 = 12.51.
    e.ra = h + m / 60.0 + s / 3600.0;

    QString d = t.deD;
    if (d.isEmpty())
        return fail(kBadDe);
    // The sign is taken from the text because -0 as an integer loses it: -0° 30' 0" must give
    // -0.5.
    bool south = false;
    if (d.startsWith(QLatin1Char('-'))) {
        south = true;
        d.remove(0, 1);
    } else if (d.startsWith(QLatin1Char('+'))) {
        d.remove(0, 1);
    }
    // One sign has been removed already, so a second one, as in --5 or +-5, is refused.
    if (!core::IsSignedInteger(d) || d.startsWith(QLatin1Char('-')) || d.startsWith(QLatin1Char('+')) ||
        !core::IsSignedInteger(t.deM) || t.deS.isEmpty())
        return fail(kBadDe);
    if (!core::IsSignedInteger(t.deS))
        return fail(kBadDeSeconds);
    const long long dd = d.toLongLong(), dm = t.deM.toLongLong(), ds = t.deS.toLongLong();
    if (dd < 0 || dd > 90 || dm < 0 || dm > 59 || ds < 0 || ds > 59)
        return fail(kBadDe);
    // Tested as a whole: 90° and anything more is past the pole.
    if (dd == 90 && (dm != 0 || ds != 0))
        return fail(kBadDe);
    // Minutes and seconds are added to the unsigned degrees before the sign is applied: -10° 30'
    // gives -10.5, not -9.5.
    e.dec = dd + dm / 60.0 + ds / 3600.0;
    if (south)
        e.dec = -e.dec;
    e.ok = true;
    return e;
}

AstrometricEntryText AstrometricEntryFor(double raHours, double decDegrees, double xScale, double yScale)
{
    AstrometricEntryText t;
    const QLocale locale;
    t.xScale = locale.toString(xScale, 'g', 6);
    t.yScale = locale.toString(yScale, 'g', 6);
    // Rounded once to the whole second and carried (24 h reads 0; held at the poles).
    const vur::SexagesimalParts ra = vur::SplitSexagesimal(raHours, vur::SexagesimalField::Second, 0, 24,
                                                           vur::SexagesimalHalves::AwayFromZero);
    t.raH = QString::number(ra.whole);
    t.raM = QString::number(ra.minutes);
    t.raS = QString::number(ra.seconds);
    vur::SexagesimalParts de = vur::SplitSexagesimal(decDegrees, vur::SexagesimalField::Second, 0, 0,
                                                     vur::SexagesimalHalves::AwayFromZero);
    // Rounding can carry 89° 59' 59.6" to 90°. Beyond the pole the minutes are cleared too, since
    // the reader refuses 90° 30'.
    if (de.whole >= 90) {
        de.whole = 90;
        de.minutes = de.seconds = 0;
    }
    // The sign is written apart from the degrees, so -0.5 reads -0, 30, 0.
    t.deD = (de.negative ? QStringLiteral("-") : QString()) + QString::number(de.whole);
    t.deM = QString::number(de.minutes);
    t.deS = QString::number(de.seconds);
    return t;
}

void BackgroundSizeOnChart(int imageWidth, int imageHeight, double fieldWidth, double fieldHeight, double &width,
                           double &height)
{
    const double a = imageHeight > 0 ? double(imageWidth) / imageHeight : 1.0;
    const double c = fieldHeight > 0 ? fieldWidth / fieldHeight : 1.0;
    // Fits the whole image inside the field, keeping its proportions. A 200 x 100 image in a 10 x
    // 10 field has a = 2 and c = 1, so it takes the full width and a height of 5. A height of zero
    // counts as a square shape, which avoids a division by zero.
    if (!(c > a)) {
        width = fieldWidth;
        height = fieldWidth / a;
    } else {
        width = a * fieldHeight;
        height = fieldHeight;
    }
}

} // namespace qor::images
