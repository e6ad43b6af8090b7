/*
 * Works out, without any widget, what the console then draws: clock labels for a climate history,
 * a tool tip broken into lines, and the place and colour of the mount's dot. The functions depend
 * on their arguments alone. The dot takes two steps: SkyPlotPosition gives the ideal place, then
 * MoveSkyPlotDot holds it against the dot already drawn.
 */
#include "observatory/link/consolepictures.h"

#include "core/messages.h"
#include "observatory/link/controllerlink.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace qor::observatory {

namespace {

// Time of day of a Julian day (the samples hold the PC's local time), to the second.
QTime timeOfJulianDay(double jd)
{
    // Julian days begin at noon, so half a day is added before the fraction is taken. The modulo
    // on the next line brings a fraction that rounds up to 86400 seconds back to midnight.
    const double fraction = jd + 0.5 - std::floor(jd + 0.5);
    const int seconds = int(std::lround(fraction * 86400.0)) % 86400;
    return QTime(0, 0).addSecs(seconds);
}

} // namespace

QStringList ClimateTimeLabels(const std::vector<ClimateSample> &history)
{
    if (history.empty())
        return {};
    const double first = history.front().julianDay;
    const double span = history.back().julianDay - first;
    const int step = span < 1.0 / 48 ? 0 : span < 1.0 / 8 ? 5 : span < 5.0 / 24 ? 15 : 30;
    QStringList labels;
    for (int k = 0; k < 4; ++k) {
        QTime t = timeOfJulianDay(first + k * span / 3);
        t = QTime(t.hour(), t.minute());
        if (k < 3)
            t = RoundTimeToStep(t, step);
        labels << t.toString(QStringLiteral("HH:mm"));
    }
    return labels;
}

QString InfoPopupText(const QString &tip)
{
    const QStringList parts = tip.split(QStringLiteral(". "));
    if (tip.isEmpty())
        return {};
    return parts.join(core::kCrLf);
}

SkyPlotDot SkyPlotPosition(double altitudeDeg, double azimuthDeg, bool parked)
{
    const double h = std::max(0.0, altitudeDeg);
    // Altitude 45 gives r = 375; with azimuth 90 the centre is (1185, 930), left of the zenith.
    // Below the horizon the dot stays on the circle, while its colour still follows the unclamped
    // altitude.
    const double r = (90.0 - h) * 750.0 / 90.0;
    const double a = azimuthDeg * M_PI / 180.0;
    SkyPlotDot d;
    d.visible = true;
    d.centre = QPointF(1560.0 - r * std::sin(a), 930.0 - r * std::cos(a));
    if (parked)
        d.colour = qRgb(128, 255, 255);
    else if (altitudeDeg < 0)
        d.colour = qRgb(255, 0, 0);
    else if (altitudeDeg < 10)
        d.colour = qRgb(255, 128, 0);
    else if (altitudeDeg < 20)
        d.colour = qRgb(255, 192, 128);
    else if (altitudeDeg < 30)
        d.colour = qRgb(255, 255, 128);
    else if (altitudeDeg < 60)
        d.colour = qRgb(192, 255, 192);
    else
        d.colour = qRgb(0, 255, 0);
    return d;
}

SkyPlotDot MoveSkyPlotDot(const SkyPlotDot &shown, const SkyPlotDot &wanted)
{
    if (!wanted.visible)
        return {false, shown.centre, shown.colour};
    SkyPlotDot d = wanted;
    // The comparison is with the drawn dot, so slow drift adds up until it reaches 15 twips. A
    // hidden dot that was placed before still counts here, because hiding keeps its centre.
    if (shown.visible || shown.centre != QPointF()) {
        if (std::abs(wanted.centre.x() - shown.centre.x()) < 15)
            d.centre.setX(shown.centre.x());
        if (std::abs(wanted.centre.y() - shown.centre.y()) < 15)
            d.centre.setY(shown.centre.y());
    }
    return d;
}

} // namespace qor::observatory
