#pragma once
// The legend strip under the chart: where its controls go (twips) and which of them fit.
// Each control left of the cursor-position box txtLgdPos is shown only while its right edge
// stays left of that box (50 twips kept free); the boxes and the two indicator pictures
// always stay.
namespace qor::chart {

struct LegendRect {
    float left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    float right() const { return left + width; }
};

struct LegendControls {
    LegendRect fieldBox8;   // txtLgdEquaPos(8): the anchor when the field is square
    LegendRect fieldText;   // txtLgdField: the anchor otherwise
    LegendRect starPicture, deepSkyPicture;
    LegendRect cursorBox;   // txtLgdPos
    LegendRect date, place; // lblDate, lblLoc
    LegendRect moon;        // picMoonPhase
    LegendRect sizeShift, lut;
    LegendRect magButton0, magButton1;
    LegendRect julianDay, siderealTime; // lblJD, lblST
    float boxTop = 0;   // txtLegend, the centre and field boxes
    float labelTop = 0; // lblLgd(0..2)
};

// chartBottom: the chart's top plus its height; margin: 20 on the window systems that draw
// thick frames, else 0.
void ArrangeLegends(LegendControls &c, float chartBottom, float windowWidth, bool fieldSquare, float twipsPerPixelX,
                    float margin);

} // namespace qor::chart
