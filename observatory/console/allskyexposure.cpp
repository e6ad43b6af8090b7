/*
 * Chooses the exposure and gain of an all-sky image and formats exposure values as text. A
 * brightness reading within range decides alone, and larger readings give longer exposures.
 * Otherwise the Sun's altitude decides, with the Moon shortening exposures at night and in
 * twilight.
 */
#include "observatory/console/allskyexposure.h"

#include <cmath>
#include <cstdlib>

namespace qor::observatory {

namespace {

struct Anchor {
    float altitude, exposure;
    std::int16_t gain;
};
// Twilight anchors: Sun altitude (degrees), exposure (s), gain.
constexpr Anchor kTwilight[5] = {{-18, 30, 15}, {-12, 3, 10}, {-6, 0.1f, 3}, {-3, 0.005f, 1}, {0, 0.001f, 1}};

// The first matching row wins, so the limits must stay in ascending order. Negative readings fall
// in the first row; 5000 gives 0.05 + 0.002 = 0.052 s.
AllSkyExposure fromBrightness(std::int32_t v)
{
    if (v <= 5)
        return {0.00001f, 1};
    if (v <= 8)
        return {0.0008f, 1};
    if (v <= 50)
        return {0.001f, 1};
    if (v <= 100)
        return {0.002f, 1};
    if (v <= 200)
        return {0.003f, 1};
    if (v <= 250)
        return {0.004f, 1};
    // The two linear rows do not join at 10,000 (0.102 s then 0.1 s).
    if (v < 10000)
        return {float(double(v) / 100000.0 + 0.002), 1};
    return {float(double(v) / 100000.0), 1};
}

} // namespace

AllSkyExposure ChooseAllSkyExposure(const AllSkySky &sky)
{
    if (sky.brightness > -1000 && sky.brightness <= 25000)
        return fromBrightness(sky.brightness);
    const double s = sky.sunAltitude;
    const bool moonUp = sky.moonAltitude > 0;
    // An illumination that could not be computed (-1000) counts as a bright Moon.
    const int illumination = std::abs(sky.moonIllumination);
    if (s <= -18) {
        if (moonUp && illumination >= 75)
            return {10, 10};
        if (moonUp && illumination >= 50)
            return {15, 10};
        if (moonUp && illumination >= 25)
            return {20, 15};
        return {30, 15};
    }
    if (s <= 0) {
        const float sf = float(s);
        // Finds the segment whose upper anchor is the first at or above the Sun. At -10 degrees
        // that is -12 to -6, giving about 2.03 s with gain 3.
        int i = 4;
        for (int k = 1; k <= 4; ++k) {
            if (kTwilight[k].altitude >= sf) {
                i = k;
                break;
            }
        }
        // A bright Moon lightens the sky like a higher Sun: the next segment, extended.
        if (moonUp && illumination >= 50 && i < 4)
            ++i;
        // The gain is the upper anchor's, not interpolated. With a bright Moon at -10 degrees, the
        // line from -6 to -3 is extended downwards: about 0.23 s with gain 1.
        const Anchor &a = kTwilight[i - 1], &b = kTwilight[i];
        const float slope = (a.exposure - b.exposure) / (a.altitude - b.altitude);
        const float intercept = b.exposure - slope * b.altitude;
        return {float(double(slope) * s + double(intercept)), b.gain};
    }
    if (s <= 0.5)
        return {0.002f, 2};
    if (s <= 1)
        return {0.001f, 2};
    if (s <= 2)
        return {0.0007f, 1};
    if (s <= 3)
        return {0.0005f, 1};
    if (s <= 4)
        return {0.0001f, 1};
    return {0.00001f, 1};
}

QString SingleText(float value)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Seven significant digits, trailing zeros dropped.
    QString digits = QString::number(double(value), 'e', 6); // d.dddddde±XX
    const qsizetype e = digits.indexOf(u'e');
    QString mantissa = digits.left(e);
    int exponent = digits.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    if (negative)
        mantissa.remove(0, 1);
    QString m = mantissa;
    m.remove(u'.');
    while (m.size() > 1 && m.endsWith(u'0'))
        m.chop(1);
    QString out;
    // Outside this range the exponent has at least two digits: 0.00001 becomes 1E-05, while 0.0005
    // stays in plain notation.
    if (exponent < -4 || exponent >= 7) {
        out = m.left(1);
        if (m.size() > 1)
            out += u'.' + m.mid(1);
        out += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        out += QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    } else if (exponent < 0) {
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + m;
    } else {
        // Digits that end before the decimal point are padded with zeros: 30 has the single digit
        // 3 and exponent 1. 12.5 has digits 125 and is split after the second.
        if (m.size() <= exponent + 1)
            out = m + QString(exponent + 1 - m.size(), u'0');
        else
            out = m.left(exponent + 1) + u'.' + m.mid(exponent + 1);
    }
    return negative ? u'-' + out : out;
}

QString ExposureLogText(float seconds)
{
    // Shorter exposures get more decimals so that they do not round to zero. The limits are
    // strict: 0.0005 prints as 0.00050, but 0.001 as 0.0010.
    int decimals = 1;
    if (seconds < 0.001f)
        decimals = 5;
    else if (seconds < 0.01f)
        decimals = 4;
    else if (seconds < 0.1f)
        decimals = 3;
    else if (seconds < 1)
        decimals = 2;
    return QString::number(double(seconds), 'f', decimals);
}

} // namespace qor::observatory
