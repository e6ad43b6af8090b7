/*
 * Finds label thresholds without sorting: objects are counted per brightness class, then the
 * classes are added up from the brightest until the total passes the maximum. The class that
 * passes it is included only if that overshoots by less than leaving it out would fall short.
 * Deep-sky classes run upwards from 1, star size values downwards from 25.
 */
#include "chart/painter/labellimits.h"

#include <array>
#include <cmath>

namespace qor::chart {

bool IsDeepSkyKind(const vur::ChartObject &o)
{
    switch (o.Catalogue) {
    case 5: case 6: case 11: case 21: case 34:
        return true;
    case 14:
        return (o.Kind >= 8 && o.Kind <= 16) || o.Kind == 26 || o.Kind == 27;
    default:
        return false;
    }
}

float ComputeDeepSkyLabelLimit(std::span<const vur::ChartObject> objects, std::int32_t maxLabels,
                               const std::function<bool(const vur::ChartObject &)> &onPicture,
                               const std::function<bool(const vur::ChartObject &)> &counted)
{
    std::array<std::int32_t, 31> n{};
    for (const auto &o : objects) {
        if (!IsDeepSkyKind(o) || (counted && !counted(o)) || (onPicture && !onPicture(o)))
            continue;
        int c;
        // Magnitudes round up to their class, so 7.0 falls in 7 and 7.2 in 8. Values at or below
        // -100 or above 29 share class 30, which is added last.
        const float m = o.Magnitude;
        if (m <= -100.0f || m > 29.0f) c = 30;
        else if (m <= 1.0f) c = 1;
        else c = int(std::ceil(m));
        ++n[std::size_t(c)];
    }
    std::int32_t total = 0;
    int lastWithObjects = 1;
    for (int c = 1; c <= 30; ++c) {
        const std::int32_t before = total;
        total += n[std::size_t(c)];
        if (total > maxLabels) {
            // With a maximum of 100 and 90 objects so far, a class of 15 overshoots by 5 against a
            // room of 10 and is included; a class of 20 ties at 10 and is left out.
            const std::int32_t excess = total - maxLabels, room = maxLabels - before;
            return float(excess < room ? c : lastWithObjects);
        }
        if (n[std::size_t(c)] > 0)
            lastWithObjects = c;
    }
    return float(lastWithObjects);
}

std::int16_t ComputeStarLabelLimit(std::span<const vur::ChartObject> objects, std::int32_t maxLabels,
                                   const std::function<bool(const vur::ChartObject &)> &onPicture)
{
    std::array<std::int32_t, 26> n{};
    for (const auto &o : objects) {
        // The range test also keeps the index inside the array.
        if (o.Kind != 0 || o.Attribute1 < 1 || o.Attribute1 > 25 || (onPicture && !onPicture(o)))
            continue;
        ++n[std::size_t(o.Attribute1)];
    }
    std::int32_t total = 0;
    std::int16_t threshold = 1;
    for (int s = 25; s >= 1; --s) {
        const std::int32_t before = total;
        total += n[std::size_t(s)];
        if (total > maxLabels) {
            // The brightest populated value always stands: without it a first class far
            // over the maximum would leave the threshold at 1 and label every star.
            if (total - maxLabels < maxLabels - before || before == 0)
                threshold = std::int16_t(s);
            break;
        }
        if (n[std::size_t(s)] > 0)
            threshold = std::int16_t(s);
    }
    // With no star counted the threshold stays at 1.
    return threshold;
}

} // namespace qor::chart
