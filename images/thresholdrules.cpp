/*
 * Turns threshold text into a clamped integer and an arrow's holding time into a step, with no
 * state between calls.
 */
#include "images/thresholdrules.h"

#include <cmath>

namespace qor::images {

bool ThresholdText(const QString &text, QString &shown, int &value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    shown = text;
    if (!ok || !std::isfinite(d))
        return false;
    if (d < 0) {
        shown = QStringLiteral("0");
        value = 0;
    } else if (d > kThresholdMax) {
        shown = QString::number(kThresholdMax);
        value = kThresholdMax;
    } else {
        // lround takes halves away from zero, so 99.5 gives 100.
        value = int(std::lround(d));
    }
    return true;
}

int UpDownIncrement(double seconds)
{
    if (seconds > 2)
        return 10;
    if (seconds > 1)
        return 5;
    return 1;
}

} // namespace qor::images
