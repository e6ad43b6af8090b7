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

namespace {

// A window as the place helpers see it: its frame's place, its state, its screen.
struct FakeWindow {
    QPoint place;
    Qt::WindowStates state = Qt::WindowNoState;
    QPoint pos() const { return place; }
    void move(QPoint p) { place = p; }
    QScreen *screen() const { return nullptr; }
    Qt::WindowStates windowState() const { return state; }
};

TEST(WindowPlacement, StoredPlacesOffTheScreenComeBackToItsEdge)
{
    // A 1600 × 1000 screen at 15 twips a pixel: 95 % is 1520 × 950 pixels.
    const QRect screen(0, 0, 1600, 1000);
    const struct {
        const char *name;
        float left, top; // twips
        QPoint expected;
    } cases[] = {
        {"InsideKept", 1155, 1245, {77, 83}},
        {"NegativeLeftToTheEdge", -15, 1245, {0, 83}},
        {"NegativeTopToTheEdge", 1155, -300, {77, 0}},
        {"At95PercentKept", 1520 * 15, 950 * 15, {1520, 950}},
        {"Beyond95PercentOfTheWidthToTheEdge", 1521 * 15, 1245, {0, 83}},
        {"Beyond95PercentOfTheHeightToTheEdge", 1155, 951 * 15, {77, 0}},
        {"TwipsBetweenPixelsToTheNearest", 1163, 1252, {78, 83}},
    };
    for (const auto &c : cases) {
        const QPoint got = WindowPlaceFromTwips(c.left, c.top, 15.0, screen);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << got.x() << "," << got.y();
    }
    // A screen right of the first one: the place is on that screen.
    EXPECT_EQ(WindowPlaceFromTwips(1155, 1245, 15.0, QRect(1600, 0, 1280, 800)), QPoint(1677, 83));
}

TEST(WindowPlacement, APlaceStoredIsThePlaceRestored)
{
    ParamStore params;
    FakeWindow window{{77, 83}};
    StoreWindowPlace(window, params, SngKey::Thc_left, SngKey::Thc_top, 15.0);
    EXPECT_EQ(params.get(SngKey::Thc_left), 1155.0f);
    EXPECT_EQ(params.get(SngKey::Thc_top), 1245.0f);
    FakeWindow reopened;
    RestoreWindowPlace(reopened, params, SngKey::Thc_left, SngKey::Thc_top, 15.0);
    EXPECT_EQ(reopened.place, QPoint(77, 83));
}

TEST(WindowPlacement, AMinimisedOrMaximisedWindowKeepsThePlaceOfItsNormalState)
{
    for (const Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized, Qt::WindowFullScreen}) {
        ParamStore params;
        params.set(SngKey::Thc_left, 1155.0f);
        params.set(SngKey::Thc_top, 1245.0f);
        FakeWindow window{{0, 0}, state};
        StoreWindowPlace(window, params, SngKey::Thc_left, SngKey::Thc_top, 15.0);
        EXPECT_EQ(params.get(SngKey::Thc_left), 1155.0f) << int(state);
        EXPECT_EQ(params.get(SngKey::Thc_top), 1245.0f) << int(state);
    }
}

} // namespace
