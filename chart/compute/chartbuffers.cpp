#include "chart/compute/chartbuffers.h"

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
}

ChartObjectBuffers::ChartObjectBuffers()
{
    ChartObjects.reallocate(kObjectsFirst);
    GridPoints.reallocate(kGridFirst);
    ConstellationLinePoints.reallocate(kConstellationLinesFirst);
    HorizonPoints.reallocate(kHorizonFirst);
    MilkyWayPoints.reallocate(kMilkyWayFirst);
}

} // namespace qor::chart
