#include "chart/compute/chartbuffers.h"

#include <algorithm>

namespace qor::chart {

void ChartPointList::reallocate(int capacity)
{
    values.assign(static_cast<std::size_t>(capacity), 0.0);
    count = 0;
}

void ChartObjectList::reallocate(int capacity)
{
    records.assign(static_cast<std::size_t>(capacity), vur::ChartObject{});
    count = 0;
    PackedX.clear();
    PackedY.clear();
}

ChartObjectBuffers::ChartObjectBuffers()
{
    ChartObjects.reallocate(kObjectsFirst);
    GridPoints.reallocate(kGridFirst);
    ConstellationLinePoints.reallocate(kConstellationLinesFirst);
    HorizonPoints.reallocate(kHorizonFirst);
    MilkyWayPoints.reallocate(kMilkyWayFirst);
}

void ChartObjectList::refreshPacked()
{
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    PackedX.resize(n);
    PackedY.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        PackedX[i] = records[i].X;
        PackedY[i] = records[i].Y;
    }
}

} // namespace qor::chart
