#pragma once
// The visibility tool windows' measures: kept in twips, 15 to a pixel (their places through
// core/windowplacement.h).

namespace qor::planning {

inline constexpr double kTwipsPerPixel = 15.0;

} // namespace qor::planning
