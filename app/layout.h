#pragma once
// Geometry rules of the main window: the stored window rectangle kept on screen, the
// chart picture's height under the tool bars, and the time-step selection.
#include <QRect>
#include <QSize>

namespace qor::app {

// The stored geometry (twips) turned into pixels and kept usable: a width or height
// below 200 pixels becomes 100 pixels; a left or top that is negative or beyond 0.95 of
// the screen becomes 0.
QRect boundedWindowGeometry(float leftTwips, float topTwips, float widthTwips, float heightTwips, float twipsX,
                            float twipsY, QSize screenPixels);

// Chart picture height in twips: the client height less 315 twips and 360 per displayed
// tool bar; a negative result gives `fallback` (the resize handler passes 0).
float chartPictureHeight(float twipsY, int clientHeightPixels, bool mainToolBar, bool secondaryToolBar,
                         float fallback);

// The time-step unit shown: 0..7 as stored, anything else "Heure" (2).
int timeIncrementSelection(int stored);

} // namespace qor::app
