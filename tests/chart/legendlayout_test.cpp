// The legend strip's placement: a narrowing window hides, from the right end, the
// sidereal-time and Julian-day labels, the magnitude buttons, the sliders, the Moon-phase
// picture and the date labels as each would reach the cursor-position box; the boxes and the
// indicator pictures always stay.
#include "chart/view/legendlayout.h"

#include <gtest/gtest.h>

using qor::chart::ArrangeLegends;
using qor::chart::LegendControls;

namespace {

// Widths in twips at 15 twips a pixel.
LegendControls strip()
{
    LegendControls c;
    c.fieldBox8 = {3000, 0, 600, 300};
    c.fieldText = {2400, 0, 1800, 300};
    c.starPicture.width = c.deepSkyPicture.width = 195;
    c.cursorBox.width = 2400;
    c.date = {0, 0, 1500, 200};
    c.place = {0, 0, 1500, 200};
    c.sizeShift.width = c.lut.width = 1050;
    c.magButton0.width = c.magButton1.width = 300;
    c.julianDay = {0, 0, 1500, 200};
    c.siderealTime = {0, 0, 1500, 200};
    return c;
}

} // namespace

TEST(ArrangeLegends, PlacesTheRowAfterTheFieldBoxes)
{
    LegendControls c = strip();
    ArrangeLegends(c, 9000, 12000, true, 15, 20);
    EXPECT_FLOAT_EQ(c.starPicture.left, 3650);
    EXPECT_FLOAT_EQ(c.deepSkyPicture.left, 3845);
    EXPECT_FLOAT_EQ(c.starPicture.top, 9010);
    EXPECT_FLOAT_EQ(c.labelTop, 9050);
    EXPECT_FLOAT_EQ(c.date.left, 4090);
    EXPECT_FLOAT_EQ(c.date.top, 9000);
    EXPECT_FLOAT_EQ(c.place.top, 9185);
    EXPECT_FLOAT_EQ(c.moon.width, 300);
    EXPECT_FLOAT_EQ(c.moon.left, 5640);
    EXPECT_FLOAT_EQ(c.moon.top, 9005);
    EXPECT_FLOAT_EQ(c.sizeShift.left, 5990);
    EXPECT_FLOAT_EQ(c.sizeShift.top, 8970);
    EXPECT_FLOAT_EQ(c.lut.top, 9120);
    EXPECT_FLOAT_EQ(c.magButton0.left, 7090);
    EXPECT_FLOAT_EQ(c.magButton1.left, 7390);
    EXPECT_FLOAT_EQ(c.julianDay.left, 7740);
    EXPECT_FLOAT_EQ(c.siderealTime.top, 9000 + 200 - 30);
    // Square field: the box keeps 250 twips from the right edge, less the frame margin.
    EXPECT_FLOAT_EQ(c.cursorBox.left, 12000 - 2400 - 250 - 20);
    for (const auto *r : {&c.date, &c.place, &c.moon, &c.sizeShift, &c.lut, &c.magButton0, &c.magButton1,
                          &c.julianDay, &c.siderealTime})
        EXPECT_TRUE(r->visible);
}

TEST(ArrangeLegends, NarrowingHidesFromTheRightEnd)
{
    struct Row {
        const char *name;
        float width;
        bool date, moon, sliders, button0, button1, labels;
    };
    const Row rows[] = {
        {"all fit", 12000, true, true, true, true, true, true},
        {"clock labels go first", 11900, true, true, true, true, true, false},
        {"then the lowering button", 10400, true, true, true, true, false, false},
        {"then the raising button", 10100, true, true, true, false, false, false},
        {"then the sliders", 9700, true, true, false, false, false, false},
        {"then the Moon", 8600, true, false, false, false, false, false},
        {"then the date", 8200, false, false, false, false, false, false},
        {"the box follows the pictures", 6000, false, false, false, false, false, false},
    };
    for (const Row &r : rows) {
        LegendControls c = strip();
        ArrangeLegends(c, 9000, r.width, true, 15, 20);
        EXPECT_EQ(c.date.visible, r.date) << r.name;
        EXPECT_EQ(c.place.visible, r.date) << r.name;
        EXPECT_EQ(c.moon.visible, r.moon) << r.name;
        EXPECT_EQ(c.sizeShift.visible, r.sliders) << r.name;
        EXPECT_EQ(c.lut.visible, r.sliders) << r.name;
        EXPECT_EQ(c.magButton0.visible, r.button0) << r.name;
        EXPECT_EQ(c.magButton1.visible, r.button1) << r.name;
        EXPECT_EQ(c.julianDay.visible, r.labels) << r.name;
        EXPECT_EQ(c.siderealTime.visible, r.labels) << r.name;
        EXPECT_TRUE(c.starPicture.visible && c.deepSkyPicture.visible && c.cursorBox.visible) << r.name;
    }
    // Too narrow for the box at the right: it follows the pictures (E + 100 - margin).
    LegendControls c = strip();
    ArrangeLegends(c, 9000, 6000, true, 15, 20);
    EXPECT_FLOAT_EQ(c.cursorBox.left, 3600 + 2 * 195 + 100 + 100 - 20);
}

TEST(ArrangeLegends, NonSquareFieldAnchorsOnTheFieldText)
{
    LegendControls c = strip();
    ArrangeLegends(c, 9000, 14000, false, 15, 0);
    EXPECT_FLOAT_EQ(c.starPicture.left, 4250);
    EXPECT_FLOAT_EQ(c.cursorBox.left, 14000 - 2400 - 100);
}
