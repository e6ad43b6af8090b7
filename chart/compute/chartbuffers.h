#pragma once
// The output of a chart computation: the object records and the four point lists, written
// in place by the computation library. Capacities only grow during a run, in large steps,
// so that an ordinary computation allocates nothing.
#include "vur/chartrecords.h"

#include <cstdint>
#include <vector>

namespace qor::chart {

// One list of doubles (chart-plane x, y pairs with marker values of -1000 and below).
struct ChartPointList {
    std::vector<double> values; // capacity() doubles; the first `count` are valid
    std::int16_t count = 0;

    std::int16_t capacity() const { return static_cast<std::int16_t>(values.size()); }
    // Reallocates the list empty with a new capacity; its content is not kept.
    void reallocate(int capacity);
    double *data() { return values.data(); }
    const double *data() const { return values.data(); }
};

struct ChartObjectList {
    std::vector<vur::ChartObject> records; // capacity() records; the first `count` are valid
    std::int32_t count = 0;

    std::int32_t capacity() const { return static_cast<std::int32_t>(records.size()); }
    void reallocate(int capacity);

    // X and Y of the first `count` records in two packed arrays, made with each
    // computation: the identification of a clicked point walks these 8 bytes a record
    // instead of the 84-byte records.
    std::vector<float> PackedX, PackedY;
    void refreshPacked();
};

struct ChartObjectBuffers {
    // First capacities and growth steps of each buffer.
    static constexpr int kObjectsFirst = 64000;
    static constexpr int kObjectsStep = 64000;
    static constexpr int kObjectsMax = 192000;
    static constexpr int kGridFirst = 3500;
    static constexpr int kGridStep = 1000;
    static constexpr int kConstellationLinesFirst = 2500;
    static constexpr int kConstellationLinesStep = 500;
    static constexpr int kHorizonFirst = 800;
    static constexpr int kHorizonStep = 200;
    static constexpr int kMilkyWayFirst = 1400;
    static constexpr int kMilkyWayStep = 200;

    ChartObjectBuffers();

    ChartObjectList ChartObjects;
    ChartPointList GridPoints;
    ChartPointList ConstellationLinePoints;
    ChartPointList HorizonPoints;
    ChartPointList MilkyWayPoints;
};

} // namespace qor::chart
