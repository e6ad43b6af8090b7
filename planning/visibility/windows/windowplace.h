#pragma once
// Placement of the visibility tool windows: positions are kept in twips (15 a pixel); a
// stored left or top that is negative or beyond 95 % of the screen opens at 0 on that axis.
#include <QWidget>

namespace qor::planning {

inline constexpr double kTwipsPerPixel = 15.0;

void PlaceFromTwips(QWidget *window, float leftTwips, float topTwips);
// True when the window is neither minimised nor maximised (its place may be stored).
inline bool InNormalState(const QWidget *window) { return !window->isMinimized() && !window->isMaximized(); }
inline float LeftTwips(const QWidget *window) { return float(window->x() * kTwipsPerPixel); }
inline float TopTwips(const QWidget *window) { return float(window->y() * kTwipsPerPixel); }

} // namespace qor::planning
