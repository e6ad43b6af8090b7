#include "observing/axisticks.h"

#include <algorithm>
#include <cmath>

namespace qor::observing {

AxisTicks RoundAxisTicks(double lo, double hi, int maxLabels, double smallestStep, int minDecimals)
{
    AxisTicks t;
    t.decimals = std::max(0, minDecimals);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo || !(smallestStep > 0))
        return t;
    maxLabels = std::max(1, maxLabels);
    // The multiples of a step within lo..hi (a hair of tolerance for the ends).
    const auto multiples = [lo, hi](double step, double &first) {
        const double k0 = std::ceil(lo / step - 1e-9), k1 = std::floor(hi / step + 1e-9);
        first = k0 * step;
        return k1 >= k0 ? int(std::min(k1 - k0 + 1, 1e6)) : 0;
    };
    // Round steps 1, 2, 5 times a power of ten, from the smallest allowed upwards.
    double decade = std::pow(10.0, std::floor(std::log10(smallestStep)));
    for (int guard = 0; guard < 400; ++guard, decade *= 10) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double step = m * decade;
            if (step < smallestStep * (1 - 1e-9))
                continue;
            double first = 0;
            const int count = multiples(step, first);
            if (count <= maxLabels) {
                t.first = first;
                t.step = step;
                t.count = count;
                t.decimals = StepDecimals(step, t.decimals);
                return t;
            }
        }
    }
    return t;
}

int StepDecimals(double step, int minDecimals)
{
    const int least = std::max(0, minDecimals);
    if (!(step > 0) || !std::isfinite(step))
        return least;
    // Enough for neighbours to differ: the last decimal no coarser than the step.
    const int apart = std::max(least, int(std::ceil(-std::log10(step) - 1e-9)));
    // The multiples are written exactly once the step is a whole number of units of the last
    // decimal (0.25: 2); a step that no decimal writes (a third) takes one more than `apart`.
    for (int decimals = least; decimals <= apart + 1; ++decimals) {
        const double units = step * std::pow(10.0, decimals);
        if (std::abs(units - std::round(units)) < 1e-6 * std::max(1.0, units))
            return decimals;
    }
    return apart + 1;
}

} // namespace qor::observing
