/*
 * Fills a ChartFrame with spans into the buffers of the last computation, so the lists themselves
 * are not copied. Each stored count is cut to what the buffer really holds before a span is built
 * on it.
 */
#include "chart/painter/chartframe.h"

#include "chart/compute/chartbuffers.h"
#include "chart/compute/chartengine.h"

#include <algorithm>

namespace qor::chart {

namespace {
PointList pointsOf(const ChartPointList &l)
{
    // A negative count gives an empty list and a count beyond the storage is cut to it: -3 gives
    // 0, and 500 with 400 stored values gives 400.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max<int>(l.count, 0)), l.values.size());
    return PointList{std::span<const double>(l.values.data(), n)};
}
} // namespace

void SetChartComputation(ChartFrame &frame, const ChartView &view, const ChartObjectBuffers &buffers,
                         const ChartResults &results)
{
    frame.view = &view;
    const auto &objects = buffers.ChartObjects;
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max<std::int32_t>(objects.count, 0)), objects.records.size());
    frame.objects = std::span<const vur::ChartObject>(objects.records.data(), n);
    frame.gridList = pointsOf(buffers.GridPoints);
    frame.constellationList = pointsOf(buffers.ConstellationLinePoints);
    frame.horizonList = pointsOf(buffers.HorizonPoints);
    frame.milkyWayList = pointsOf(buffers.MilkyWayPoints);
    // An empty computation still reports one star.
    frame.chartStarCount = std::max<std::int32_t>(results.ChartStarCount, 1);
    frame.starCatalogueFallback = results.StarCatalogueFallback;
    frame.deepSkyCatalogueFallback = results.PgcFallback;
    frame.constellationNameX = results.ConstellationLabelX;
    frame.constellationNameY = results.ConstellationLabelY;
}

} // namespace qor::chart
