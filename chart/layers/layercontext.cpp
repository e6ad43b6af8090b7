/*
 * Measures the angle between two directions in radians, clamping rounding errors before the root
 * and arcsine to keep the result within 0 to pi.
 */
#include "chart/layers/layercontext.h"

#include <cmath>

namespace qor::chart {

double AngularDistance(double ra1, double de1, double ra2, double de2)
{
    const double sd = std::sin((de2 - de1) / 2.0);
    const double sa = std::sin((ra2 - ra1) / 2.0);
    const double h = sd * sd + std::cos(de1) * std::cos(de2) * sa * sa;
    return 2.0 * std::asin(std::sqrt(std::min(1.0, std::max(0.0, h))));
}

} // namespace qor::chart
