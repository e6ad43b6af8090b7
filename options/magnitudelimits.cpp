#include "options/magnitudelimits.h"

#include "chart/compute/automagnitude.h"
#include "options/numbertext.h"

namespace qor::options {

using core::StrKey;

int MagnitudeCount(MagnitudeList which)
{
    return which == MagnitudeList::Stars ? 14 : 4;
}

QStringList LoadMagnitudeBoxes(const core::ParamStore &params, MagnitudeList which, bool defaults, const QLocale &locale)
{
    const StrKey key = which == MagnitudeList::Stars ? StrKey::Automag_star : StrKey::Automag_deepsky;
    const QString builtIn = which == MagnitudeList::Stars ? chart::kAutomagStarDefault : chart::kAutomagDeepSkyDefault;
    const QString text = defaults ? params.defaultText(key) : params.get(key);
    QStringList boxes;
    for (double v : chart::readMagnitudeList(text, MagnitudeCount(which), builtIn))
        boxes << FormatDouble(v, locale);
    return boxes;
}

void StepMagnitudeBoxes(QStringList &boxes, int first, int last, double step, const QLocale &locale)
{
    for (int i = first; i <= last && i < boxes.size(); ++i) {
        const auto v = RegionalNumber(boxes[i], locale);
        if (!v)
            continue;
        const double r = *v + step;
        if (r >= -1.0 && r <= 30.0)
            boxes[i] = FormatDouble(r, locale);
    }
}

std::optional<int> FirstBadMagnitudeBox(const QStringList &boxes, const QLocale &locale)
{
    for (int i = 0; i < boxes.size(); ++i)
        if (!RegionalNumber(boxes[i], locale))
            return i;
    return std::nullopt;
}

QString MagnitudeListText(const QStringList &boxes, const QLocale &locale)
{
    QList<double> values;
    for (const QString &b : boxes)
        values << RegionalNumber(b, locale).value_or(0.0);
    return chart::writeMagnitudeList(values);
}

} // namespace qor::options
