#pragma once
// What the console needs of the chart: the chart instant, conversions at that instant, and the
// view it may move to show a focusing star. Each hook may be unset (no chart: that step is
// skipped).
#include <functional>
#include <utility>

namespace qor::observatory {

struct ConsoleChartHooks {
    // UT Julian day of the chart instant.
    std::function<double()> chartJulianDay;
    // A J2000 place (radians) precessed to the date of the chart instant.
    std::function<std::pair<double, double>(double, double)> j2000ToChartDate;
    // Azimuth (from the origin of the setting South_origin_az) and altitude, radians, of a place
    // of date at the chart's sidereal time and site.
    std::function<std::pair<double, double>(double, double)> horizontalOfDate;
    // Local sidereal time of the chart instant (radians).
    std::function<double()> siderealTime;
    // Azimuth (from the north through the east) and altitude at the chart instant to a J2000
    // place (radians).
    std::function<std::pair<double, double>(double, double)> horizontalToJ2000;

    // The main window and its view.
    std::function<bool()> mainWindowVisible;
    std::function<void()> raiseMainWindow; // restored when minimised, given the focus
    std::function<int()> mapField;         // 0 horizon view, 1 field view
    std::function<void(int)> setMapField;
    std::function<void()> resetViewHistory;
    std::function<void()> updateToolBarToggles;
    std::function<void(int)> setHorizonViewDirection;
    std::function<std::pair<double, double>()> fieldSize; // width, height (radians)
    std::function<void(double, double, double, double)> setView; // ra, dec, width, height
    std::function<void(double, double, int)> ensureVisible;      // ra, dec, marker image
};

} // namespace qor::observatory
