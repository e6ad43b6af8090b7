#include "app/timers.h"

#include "core/anglehelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor::app {

namespace {

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

DateLabelColours dateLabelColours(int datePcTime, bool nightVisionOn, int timeDisplayLocalTime)
{
    DateLabelColours c;
    if (datePcTime == 1) {
        if (nightVisionOn) {
            c.background = colours::Red192;
            c.text = colours::Black;
        } else {
            c.backgroundIsButtonFace = true;
            c.text = timeDisplayLocalTime == 1 ? colours::Green : colours::Red128;
        }
    } else {
        if (nightVisionOn) {
            c.background = colours::Red192;
            c.text = colours::DarkGrey;
        } else {
            c.background = colours::Red;
            c.text = timeDisplayLocalTime == 1 ? colours::White : colours::PaleYellow;
        }
    }
    return c;
}

QString clockText(int hour, int minute, double second)
{
    const int s = static_cast<int>(std::floor(second));
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute) + QLatin1Char(':') + twoDigits(s);
}

QString dateLabelText(const QString &formattedDate, int hour, int minute, double second, bool localTime,
                      const core::UiTexts &texts)
{
    QString text = formattedDate + QLatin1Char(' ') + clockText(hour, minute, second);
    if (!localTime)
        text += texts.text(7326);
    return text;
}

double besselianEpoch(double julianDay)
{
    return 1900.0 + (julianDay - 2415020.31352) / 365.242198781;
}

QString julianDayLabelText(double julianDay, bool besselian, const core::UiTexts &texts)
{
    if (besselian)
        return texts.text(7212) + QString::number(besselianEpoch(julianDay), 'f', 7);
    return texts.text(6561) + QString::number(julianDay, 'f', 5);
}

Hms roundedHms(double radians)
{
    std::int16_t h = 0, m = 0, s = 0;
    core::RadiansToHmsRounded(radians, h, m, s);
    return {h, m, s};
}

QString siderealTimeLabelText(double siderealRadians, const core::UiTexts &texts)
{
    const Hms t = roundedHms(siderealRadians);
    return texts.text(6562) + twoDigits(t.hours) + QLatin1Char(':') + twoDigits(t.minutes) + QLatin1Char(':')
           + twoDigits(t.seconds);
}

bool periodicRefreshDue(const PeriodicRefreshInputs &in, std::int32_t &secondsSinceRefresh)
{
    if (in.displayHorizon != 1 && in.displayArtificialSatellites != 1 && in.solsysAc != 1)
        return false;
    if (in.datePcTime == 1 && secondsSinceRefresh < std::numeric_limits<std::int32_t>::max())
        ++secondsSinceRefresh;
    const std::int32_t n = secondsSinceRefresh;

    if (n >= in.refreshValue && in.displayHorizon == 1)
        return true;
    if (n >= in.refreshArtsatValue && in.displayArtificialSatellites == 1)
        return in.satelliteFileCount > 0;
    if (n >= in.refreshAcValue && in.solsysAc == 1) {
        const int k = std::clamp(in.refreshAcIndex, 0, 9);
        const std::int32_t count = in.computedAsteroidCometCount;
        auto admits = [&](int level) {
            const std::int32_t limit = kAsteroidCometRefreshLimits[level];
            return limit < 0 || count <= limit;
        };
        if (admits(k))
            return true;
        for (int j = k + 1; j <= 9; ++j)
            if (admits(j) && n >= in.refreshIntervals[j])
                return true;
    }
    return false;
}

bool versionCheckDue(std::int16_t &versionCheckDone, bool connected, double localJulianDay, double &jdNextCheck)
{
    if (versionCheckDone != 0)
        return false;
    versionCheckDone = -1;
    if (!connected)
        return false;
    if (localJulianDay > jdNextCheck) {
        jdNextCheck = localJulianDay + 7.0;
        return true;
    }
    return false;
}

bool blinkStep(std::int16_t &targetBlinkCount)
{
    if (targetBlinkCount <= 0)
        return false;
    --targetBlinkCount;
    return true;
}

int fastPlanetIntervalMs(double chartWidth, double discRadius)
{
    return chartWidth / 4.0 >= discRadius ? 30000 : 10000;
}

} // namespace qor::app
