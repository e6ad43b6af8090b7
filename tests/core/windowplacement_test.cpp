#include "core/windowplacement.h"

#include <gtest/gtest.h>

using namespace qor::core;

namespace {

// A 1280 × 800 screen whose free area leaves a 30-pixel panel at the top.
const QRect kArea(0, 30, 1280, 770);

TEST(WindowPlacement, FramesMovedAndShrunkIntoTheFreeArea)
{
    const struct {
        const char *name;
        QRect frame;
        QSize minimum;
        QRect expected;
    } cases[] = {
        {"InsideStaysWhereItIs", {100, 100, 400, 300}, {50, 50}, {100, 100, 400, 300}},
        {"PastTheRightEdgeMovesLeft", {1220, 100, 593, 570}, {100, 100}, {687, 100, 593, 570}},
        {"PastTheBottomMovesUp", {100, 700, 400, 300}, {100, 100}, {100, 500, 400, 300}},
        {"AboveTheTopMovesDown", {100, 0, 400, 300}, {100, 100}, {100, 30, 400, 300}},
        {"LeftOfTheScreenMovesRight", {-50, 100, 400, 300}, {100, 100}, {0, 100, 400, 300}},
        {"TallerThanTheAreaShrinksToIt", {128, 80, 772, 904}, {300, 400}, {128, 30, 772, 770}},
        {"WiderThanTheAreaShrinksToIt", {256, 80, 1430, 600}, {500, 100}, {0, 80, 1280, 600}},
        {"MinimumLargerThanTheAreaKeepsTheTopLeftInside", {128, 80, 898, 898}, {898, 898}, {128, 30, 898, 898}},
    };
    for (const auto &c : cases) {
        const QRect got = FrameInsideArea(c.frame, c.minimum, kArea);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << got.x() << "," << got.y() << " " << got.width() << " × "
                                   << got.height();
    }
}

} // namespace
