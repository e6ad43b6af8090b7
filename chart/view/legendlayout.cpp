/*
 * Places the legend strip from left to right: the anchor and two pictures first, then the cursor
 * box, whose left edge sets the limit for the rest. Later controls start from the right edge of
 * earlier ones, hidden or not, so the order of statements matters.
 */
#include "chart/view/legendlayout.h"

namespace qor::chart {

void ArrangeLegends(LegendControls &c, float b, float windowWidth, bool fieldSquare, float twipsPerPixelX,
                    float margin)
{
    c.boxTop = b + 10;
    c.labelTop = b + 50;
    c.fieldBox8.top = c.fieldText.top = c.cursorBox.top = c.starPicture.top = c.deepSkyPicture.top = b + 10;

    const LegendRect &anchor = fieldSquare ? c.fieldBox8 : c.fieldText;
    c.starPicture.left = anchor.right() + 50;
    c.deepSkyPicture.left = c.starPicture.right();

    // With the anchor ending at 5000 and pictures 300 wide, e is 5700; a 2000 wide cursor box in a
    // 7000 wide window without margin gives r = 4900, so the box starts at 5800, clear of the
    // pictures.
    const float e = anchor.right() + 2 * c.starPicture.width + 100;
    const float r = windowWidth - c.cursorBox.width - 100 - margin;
    if (e >= r)
        c.cursorBox.left = e + 100 - margin; // the box follows the pictures
    else
        c.cursorBox.left = windowWidth - c.cursorBox.width - (fieldSquare ? 250 : 100) - margin;
    const float p = c.cursorBox.left - 50;
    // Strict comparison: a control ending exactly at p is hidden.
    auto fits = [p](const LegendRect &x) { return p > x.right(); };

    c.date.left = c.deepSkyPicture.right() + 50;
    c.date.top = b;
    c.place.left = c.date.left;
    c.place.top = c.date.top + c.date.height - 15;
    c.date.visible = c.place.visible = fits(c.date);

    // Set before moon.right() is read below; 15 twips per pixel give 300.
    c.moon.width = 20 * twipsPerPixelX;
    c.moon.top = b + 5;
    c.moon.left = c.date.right() + 50;
    c.moon.visible = fits(c.moon);

    c.sizeShift.top = b - 30;
    c.sizeShift.left = c.moon.right() + 50;
    c.lut.top = b + 120;
    c.lut.left = c.sizeShift.left;
    c.sizeShift.visible = c.lut.visible = fits(c.sizeShift);

    c.magButton0.top = c.magButton1.top = b;
    c.magButton0.left = c.sizeShift.right() + 50;
    c.magButton1.left = c.magButton0.right();
    c.magButton0.visible = fits(c.magButton0);
    c.magButton1.visible = fits(c.magButton1);

    c.julianDay.left = c.siderealTime.left = c.magButton1.right() + 50;
    c.julianDay.top = b + 5;
    c.siderealTime.top = c.date.top + c.julianDay.height - 30;
    c.julianDay.visible = fits(c.julianDay);
    c.siderealTime.visible = fits(c.siderealTime);
}

} // namespace qor::chart
