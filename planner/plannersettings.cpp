#include "planner/plannersettings.h"

#include <cmath>

namespace qor::planner {

std::int16_t CheckedInteger(const QString &text, int lo, int hi)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    if (t.isEmpty() || t.size() > 6)
        return 0;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    const int v = text.toInt();
    return v >= lo && v <= hi ? std::int16_t(v) : std::int16_t(0);
}

DecimalCheck CheckedDecimal(const QString &text, float lo, float hi, const QLocale &locale)
{
    DecimalCheck r;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return r;
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi) {
        r.rejected = true;
        return r;
    }
    r.value = float(v);
    return r;
}

QString DecimalBoxText(float value, bool noBound, const QLocale &locale)
{
    if (noBound)
        return QString();
    QString t = locale.toString(double(value), 'g', 7);
    t.remove(locale.groupSeparator());
    return t;
}

CriteriaStates ComputeCriteriaStates(const CriteriaChoice &c)
{
    CriteriaStates s;
    const int src = c.source;
    const auto bg = [](bool on) { return on ? Background::Window : Background::ButtonFace; };
    s.solarSystem = src == 0;
    s.deepSky = src == 1;
    s.galaxyClasses = src == 1 && c.galaxies;
    s.magType = src == 1;
    s.size = src == 1 || src == 5;
    s.sizeBoxes = bg(s.size);
    s.planFiles = src == 1;
    s.spectral = src >= 2;
    s.spectralBox = bg(s.spectral);
    s.separation = src == 4;
    s.separationBoxes = bg(s.separation);
    s.separation2 = src == 4 && c.separationCompare == 5;
    s.separation2Box = bg(s.separation2);
    s.secondaryMagnitudes = src == 4;
    s.secondaryBoxes = bg(s.secondaryMagnitudes);
    s.allNone = src == 0 || src == 1;
    s.zoneFrames = !c.everywhere;
    s.centreValues = !c.everywhere && c.centre == 2;
    s.centreBoxes = bg(s.centreValues);
    s.diameterValues = !c.everywhere && (c.diameter == 2 || c.diameter == 3);
    s.diameterBoxes = bg(s.diameterValues);
    s.extentVisible = !c.everywhere && c.diameter == 3;
    return s;
}

} // namespace qor::planner
