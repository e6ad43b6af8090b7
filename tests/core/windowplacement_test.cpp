#include "core/windowplacement.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <climits>
#include <cstdint>
#include <tuple>
#include <QWidget>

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

// Where a new tool window (the acquisition log, 440 x 240) goes: clear of every window of the
// program when the screen has room, nearest the window it belongs to (the first); else clear
// of every control of them and over as little of the windows as it can; else over as few of
// the controls as it can; always on the screen.
TEST(WindowPlacement, ANewWindowClearOfTheProgramsWindowsThenOfTheirControls)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect small(0, 0, 1600, 1000);
    const QSize log(440, 240);
    // The picture window where a first start puts it on a 1600 x 1000 screen (frame), with its
    // two rows of buttons, its thresholds row (Voir, Auto, 1-7) and its tabs above the image.
    const QRect picture(321, 120, 1202, 775);
    const std::vector<QRect> pictureControls = {
        {332, 131, 1180, 24}, {332, 159, 1180, 24}, {332, 189, 1180, 24}, {332, 222, 1180, 110}};
    struct Row {
        const char *name;
        QRect screen;
        std::vector<QRect> windows, controls;
        bool clearOfWindows, clearOfControls, besideTheFirst;
    } rows[] = {
        {"room on the right", screen, {{0, 0, 900, 700}}, {{10, 600, 300, 30}}, true, true, true},
        {"room on the left only", screen, {{1000, 100, 900, 700}}, {{1010, 700, 300, 30}}, true, true, true},
        {"room below only", screen, {{0, 0, 1920, 760}}, {{10, 700, 300, 30}}, true, true, true},
        {"room beside the second window only", screen, {{0, 0, 1700, 1080}, {1700, 0, 220, 500}}, {}, false, true, false},
        {"a window as large as the screen", screen, {{0, 0, 1920, 1080}}, {{10, 700, 300, 30}}, false, true, false},
        {"controls across the whole screen", screen, {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}, false, false, false},
        {"the picture window of a first start", small, {picture}, pictureControls, false, true, false},
        {"the same over a main window as large as the screen", small, {picture, small},
         [&] {
             std::vector<QRect> c = pictureControls;
             c.push_back({0, 0, 1600, 60}); // the main window's menu and tool bars
             return c;
         }(),
         false, true, false},
        {"room between two windows", screen, {{0, 0, 800, 1080}, {1300, 0, 620, 1080}}, {}, true, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QRect placed(PlaceClearOfWindows(log, r.windows, r.controls, r.screen), log);
        EXPECT_TRUE(r.screen.contains(placed)) << placed.x() << "," << placed.y();
        bool clearOfWindows = true, clearOfControls = true;
        for (const QRect &w : r.windows)
            clearOfWindows = clearOfWindows && !placed.intersects(w);
        for (const QRect &c : r.controls)
            clearOfControls = clearOfControls && !placed.intersects(c);
        EXPECT_EQ(clearOfWindows, r.clearOfWindows) << placed.x() << "," << placed.y();
        EXPECT_EQ(clearOfControls, r.clearOfControls) << placed.x() << "," << placed.y();
        if (r.besideTheFirst) {
            // Beside its window, with a gap of a few pixels, not somewhere across the screen.
            const QRect near = r.windows.front().adjusted(-20, -20, 20, 20);
            EXPECT_TRUE(near.intersects(placed)) << placed.x() << "," << placed.y();
        }
        if (!r.clearOfWindows && r.clearOfControls) {
            // Over as little of the window it belongs to as the screen allows: none of the
            // places clear of the controls covers less of it, but for the gap of 8 pixels the
            // window keeps from the screen's edges.
            const QRect over = placed.intersected(r.windows.front());
            const long long covered = over.isEmpty() ? 0 : (long long)over.width() * over.height();
            for (int y = r.screen.top(); y + log.height() <= r.screen.bottom() + 1; y += 10)
                for (int x = r.screen.left(); x + log.width() <= r.screen.right() + 1; x += 10) {
                    const QRect other(QPoint(x, y), log);
                    bool free = true;
                    for (const QRect &c : r.controls)
                        free = free && !other.intersects(c);
                    const QRect o = other.intersected(r.windows.front());
                    if (free) {
                        EXPECT_LE(covered, (o.isEmpty() ? 0 : (long long)o.width() * o.height()) +
                                               8LL * (log.width() + log.height()))
                            << "better at " << x << "," << y;
                    }
                }
        }
    }
}

// A window opened from another one (its opener) on a 1600 x 1000 screen, both at the place a
// first start gives them, their frames counted as the desktop draws them: openbox's border of
// one pixel, its title bar of 20 and its bottom edge (5 pixels for a tool window with a grip, 1
// without), or none offscreen. The client sizes are those the windows take. The new window
// lies whole on the screen clear of its opener; when the opener stands where no such place is
// left, the opener steps aside by the least that makes room (the figures: the screen's width or
// height less both frames and the three 8-pixel gaps, against the opener's place). It stands
// beside the opener, lined up with its top or left edge.
TEST(WindowPlacement, AWindowOpenedFromAnotherLiesClearOfIt)
{
    const QRect screen(0, 0, 1600, 1000);
    const QMargins toolFrame(1, 20, 1, 5), plainFrame(1, 20, 1, 1), none;
    struct Row {
        const char *name;
        QRect openerClient;
        QMargins openerMargins;
        QSize windowClient;
        QMargins windowMargins;
        bool sideBySide;  // both fit on the screen without overlapping
        int openerMoves;  // how far the opener steps aside (pixels, x plus y)
    } rows[] = {
        {"the spectrum from the drift plot under openbox", {161, 120, 946, 649}, toolFrame, {542, 350}, toolFrame, true, 68},
        {"the spectrum from the drift plot offscreen", {160, 100, 946, 649}, none, {542, 350}, none, true, 64},
        {"the visibility graph from the planets' chart", {161, 120, 752, 436}, plainFrame, {818, 433}, plainFrame, true, 27},
        {"the adjustment from the image manager", {161, 120, 657, 310}, toolFrame, {628, 169}, toolFrame, true, 0},
        {"an opener at the right edge", {1000, 120, 590, 600}, toolFrame, {500, 300}, toolFrame, true, 0},
        {"an opener that leaves no room anywhere", {20, 20, 1500, 900}, toolFrame, {544, 375}, toolFrame, false, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QRect opener = r.openerClient.marginsAdded(r.openerMargins);
        const QSize frame = r.windowClient.grownBy(r.windowMargins);
        const BesideOpener got = PlaceBesideOpener(frame, opener, {}, {}, screen);
        const QRect window(got.window, frame), moved(got.opener, opener.size());
        const std::string where = QStringLiteral("window %1,%2 %3x%4, opener %5,%6 %7x%8")
                                      .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
                                      .arg(moved.x()).arg(moved.y()).arg(moved.width()).arg(moved.height())
                                      .toStdString();
        EXPECT_TRUE(screen.contains(window)) << where;
        EXPECT_TRUE(screen.contains(moved)) << where;
        EXPECT_EQ(!window.intersects(moved), r.sideBySide) << where;
        // Beside its opener, lined up with its top or its left edge.
        if (r.sideBySide) {
            EXPECT_TRUE(window.top() == moved.top() || window.left() == moved.left()) << where;
        }
        const QPoint step = got.opener - opener.topLeft();
        EXPECT_EQ(step.manhattanLength(), r.openerMoves) << where;
    }
}

// Where the screen (1600 x 1000) cannot hold both whole side by side or stacked, the window
// opened covers none of its opener's controls (buttons, boxes, labels; the opener's picture is
// no control): where it stands, or once the opener has stepped into a corner; and an opener
// that steps aside never lands on another window of the program.
TEST(WindowPlacement, AWindowThatCannotStandBesideItsOpenerLeavesItsControlsInSight)
{
    const QRect screen(0, 0, 1600, 1000);
    struct Row {
        const char *name;
        QRect opener;
        std::vector<QRect> openerControls, others;
        QSize frame;
        bool clear; // both whole, side by side or stacked
    } rows[] = {
        {"the spectrum over the drift plot's picture",
         {160, 100, 985, 674}, {{170, 580, 760, 180}, {940, 130, 195, 630}}, {}, {664, 375}, false},
        {"the drift plot's controls above and left",
         {160, 100, 985, 674}, {{170, 130, 960, 60}, {170, 190, 150, 570}}, {}, {664, 375}, false},
        {"the picture window over a small manager",
         {160, 100, 640, 330}, {{700, 110, 90, 310}, {170, 390, 520, 30}}, {}, {1202, 775}, false},
        {"the picture window over a manager with its buttons on the left",
         {160, 100, 640, 330}, {{170, 110, 90, 310}}, {}, {1202, 775}, false},
        {"the planner beside its graph opens the logbook",
         {8, 8, 800, 620}, {{18, 560, 780, 60}}, {{816, 8, 700, 450}}, {560, 420}, true},
        {"the planner whose least step lands on its graph",
         {500, 100, 800, 620}, {{510, 660, 780, 50}}, {{1308, 100, 284, 450}}, {700, 400}, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<QRect> controls;
        const BesideOpener got = PlaceBesideOpener(r.frame, r.opener, r.others, controls, screen, r.openerControls);
        const QRect window(got.window, r.frame), moved(got.opener, r.opener.size());
        const std::string where = QStringLiteral("window %1,%2, opener %3,%4")
                                      .arg(window.x()).arg(window.y()).arg(moved.x()).arg(moved.y())
                                      .toStdString();
        EXPECT_TRUE(screen.contains(window)) << where;
        EXPECT_TRUE(screen.contains(moved)) << where;
        for (const QRect &c : r.openerControls)
            EXPECT_FALSE(c.translated(moved.topLeft() - r.opener.topLeft()).intersects(window)) << where;
        for (const QRect &o : r.others)
            EXPECT_FALSE(moved.intersects(o)) << where << ": the opener on another window";
        EXPECT_EQ(!window.intersects(moved), r.clear) << where;
    }
}

// A window opened from the front window keeps its place unless it covers one of the windows
// shown: then it goes to the nearest place clear of them, on the screen; where none is left,
// over none of their controls.
TEST(WindowPlacement, AWindowOfTheFrontWindowLeavesTheWindowsShownInSight)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize frame(600, 420);
    struct Row {
        const char *name;
        QPoint place;
        std::vector<QRect> windows, controls;
        bool stays, clear;
    } rows[] = {
        {"nothing under it", {160, 100}, {{900, 100, 600, 400}}, {}, true, true},
        {"over the planner", {160, 100}, {{160, 100, 700, 600}}, {{170, 650, 680, 40}}, false, true},
        {"over two windows", {160, 100}, {{100, 80, 500, 400}, {620, 80, 500, 400}}, {}, false, true},
        {"no room left", {160, 100}, {{0, 0, 1600, 1000}}, {{0, 0, 1600, 100}, {0, 900, 1600, 100}}, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QRect placed(PlaceAwayFromWindows(QRect(r.place, frame), r.windows, r.controls, screen), frame);
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        EXPECT_EQ(placed.topLeft() == r.place, r.stays) << placed.x() << "," << placed.y();
        bool clear = true;
        for (const QRect &w : r.windows)
            clear = clear && !placed.intersects(w);
        EXPECT_EQ(clear, r.clear) << placed.x() << "," << placed.y();
        for (const QRect &c : r.controls)
            EXPECT_FALSE(placed.intersects(c)) << placed.x() << "," << placed.y();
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

TEST(WindowPlacement, AHiddenWindowKeepsThePlaceStoredWhenItWasHidden)
{
    // Once hidden, a window manager may unframe the window: what Qt then gives as its place is
    // its client area's, not the place the user left it at.
    ParamStore params;
    QWidget window;
    window.resize(200, 120);
    window.move(300, 200);
    window.show();
    StoreWindowPlace(window, params, SngKey::Thc_left, SngKey::Thc_top, 15.0);
    const float left = params.get(SngKey::Thc_left);
    const float top = params.get(SngKey::Thc_top);
    window.hide();
    window.move(12, 9);
    StoreWindowPlace(window, params, SngKey::Thc_left, SngKey::Thc_top, 15.0);
    EXPECT_EQ(params.get(SngKey::Thc_left), left);
    EXPECT_EQ(params.get(SngKey::Thc_top), top);
    EXPECT_NE(left, 12 * 15.0f);
}


// Where no place on the screen leaves every control of the windows shown in sight, the command
// buttons (`commands`, also among the controls), then the title bars (their middle third), stay in
// sight first, whatever the area of the lists and tables the window covers instead: a 500 x 300 window over a
// 1000 x 800 window filled with a table, its buttons in a row 20 pixels high below it, and its
// title bar above it. By every way of placing a window.
TEST(WindowPlacement, WhereNotEveryControlCanStayInSightTheButtonsAndTitleBarsDo)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect window(0, 0, 1000, 800);
    const QRect titleBar(0, 0, 1000, 20), table(0, 20, 1000, 740);
    std::vector<QRect> buttons;
    for (int x = 0; x < 1000; x += 100)
        buttons.push_back({x + 5, 775, 90, 20});
    const std::vector<QRect> commands = buttons, titles = {titleBar};
    std::vector<QRect> controls = commands;
    controls.push_back(table);
    const QSize frame(500, 300);
    const auto hidden = [&](const QRect &placed) {
        QStringList out;
        for (const QRect &c : commands)
            if (placed.intersects(c))
                out << QStringLiteral("%1,%2").arg(c.x()).arg(c.y());
        if (TitleBarHidden(placed, titleBar))
            out << QStringLiteral("title bar");
        return out.join(QStringLiteral(" ")).toStdString();
    };
    {
        const QRect placed(PlaceClearOfWindows(frame, {window}, controls, screen, commands, titles), frame);
        EXPECT_TRUE(screen.contains(placed));
        EXPECT_EQ(hidden(placed), "") << "clear of windows: " << placed.x() << "," << placed.y();
    }
    for (const QPoint from : {QPoint(0, 0), QPoint(250, 480), QPoint(480, 400), QPoint(30, 11)}) {
        const QRect placed(PlaceAwayFromWindows(QRect(from, frame), {window}, controls, screen, commands, titles), frame);
        EXPECT_TRUE(screen.contains(placed));
        EXPECT_EQ(hidden(placed), "") << "away from " << from.x() << "," << from.y() << ": " << placed.x() << ","
                                      << placed.y();
    }
    {
        // The window is the opener: it cannot step aside (it fills the screen).
        const BesideOpener got = PlaceBesideOpener(frame, window, {}, {}, screen, controls, {}, commands, {}, titles);
        const QRect placed(got.window, frame);
        EXPECT_TRUE(screen.contains(placed));
        EXPECT_EQ(hidden(placed.translated(window.topLeft() - got.opener)), "")
            << "beside its opener: " << placed.x() << "," << placed.y();
    }
}

// An opener with a third window standing over its lower edge, where the new window would go
// (1280 × 800): no place clear of both as they stand; the new window hides none of their
// controls (the opener stepping aside if it must, onto no other window).
TEST(WindowPlacement, AnOpenerStepsAsideRatherThanTheNewWindowHidingAThirdWindowsControls)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize frame(584, 320);
    const QRect opener(128, 80, 661, 314), third(128, 360, 756, 440);
    // The third window's boxes along its client area's top, and the opener's list and buttons.
    const std::vector<QRect> thirdControls{{140, 400, 700, 24}, {140, 430, 730, 360}};
    const std::vector<QRect> openerControls{{140, 110, 640, 240}, {560, 360, 90, 24}, {680, 360, 90, 24}};
    const BesideOpener got = PlaceBesideOpener(frame, opener, {third}, thirdControls, screen, openerControls);
    const QRect placed(got.window, frame), moved(got.opener, opener.size());
    EXPECT_TRUE(screen.contains(placed));
    EXPECT_TRUE(screen.contains(moved));
    EXPECT_TRUE(got.opener == opener.topLeft() || !moved.intersects(third)) << "the opener stepped onto the third window";
    for (const QRect &c : thirdControls)
        EXPECT_FALSE(placed.intersects(c)) << "hides the third window's control at " << c.x() << "," << c.y() << ": placed at "
                                           << placed.x() << "," << placed.y();
    for (const QRect &c : openerControls)
        EXPECT_FALSE(placed.intersects(c.translated(got.opener - opener.topLeft())))
            << "hides the opener's control at " << c.x() << "," << c.y() << ": placed at " << placed.x() << "," << placed.y();
}

} // namespace


namespace {

// A place chosen among windows whose controls cannot all stay in sight hides no more command
// buttons, then title bars (their middle third), then controls than the fewest any place on the
// screen hides, flush with the edges or not: every pixel of a small screen tried, for windows,
// controls and frames drawn at random (a fixed seed), by every way of placing a window.
TEST(WindowPlacement, NoPlaceOnTheScreenHidesFewerControlsThanThePlaceChosen)
{
    const QRect screen(0, 0, 160, 120);
    std::uint32_t seed = 12345;
    const auto random = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(below));
    };
    const auto rect = [&](const QRect &in, int least, int most) {
        const int w = least + random(most - least), h = least + random(most - least);
        return QRect(in.left() + random(std::max(1, in.width() - w)), in.top() + random(std::max(1, in.height() - h)), w, h);
    };
    using Count = std::tuple<bool, long, long, long>;
    for (int draw = 0; draw < 300; ++draw) {
        std::vector<QRect> windows, controls, commands, titles;
        const int n = 1 + random(3);
        for (int i = 0; i < n; ++i) {
            const QRect w = rect(screen, 30, 110);
            windows.push_back(w);
            titles.push_back(QRect(w.left(), w.top(), w.width(), 6));
            for (int k = random(6); k > 0; --k) {
                const QRect c = rect(w.adjusted(0, 6, 0, 0), 4, 20);
                controls.push_back(c);
                if (random(2))
                    commands.push_back(c);
            }
        }
        const QSize frame(20 + random(100), 20 + random(80));
        const auto count = [&](const QRect &f) {
            const auto meets = [&](const std::vector<QRect> &rects) {
                return long(std::count_if(rects.begin(), rects.end(), [&](const QRect &r) { return r.intersects(f); }));
            };
            return Count(meets(windows) != 0, meets(commands),
                         long(std::count_if(titles.begin(), titles.end(), [&](const QRect &t) { return TitleBarHidden(f, t); })),
                         meets(controls));
        };
        Count fewest(true, LONG_MAX, LONG_MAX, LONG_MAX);
        for (int y = 0; y + frame.height() <= screen.height(); ++y)
            for (int x = 0; x + frame.width() <= screen.width(); ++x)
                fewest = std::min(fewest, count(QRect(QPoint(x, y), frame)));
        const std::string what = "draw " + std::to_string(draw);
        const QRect clear(PlaceClearOfWindows(frame, windows, controls, screen, commands, titles), frame);
        EXPECT_TRUE(screen.contains(clear)) << what;
        EXPECT_EQ(count(clear), fewest) << what << ": clear of the windows at " << clear.x() << "," << clear.y();
        const QRect own(QPoint(random(screen.width() - frame.width() + 1), random(screen.height() - frame.height() + 1)), frame);
        const QRect away(PlaceAwayFromWindows(own, windows, controls, screen, commands, titles), frame);
        if (away != own) {
            EXPECT_EQ(count(away), fewest) << what << ": away from " << own.x() << "," << own.y() << " at " << away.x() << ","
                                           << away.y();
        }
    }
}

} // namespace

namespace {

// A window with buttons in a column along its right edge and a row along its bottom edge, or
// (`full`) buttons all over it (frames, screen pixels).
ShownWindow WindowWithButtons(const QRect &frame, bool full = false)
{
    ShownWindow w;
    w.frame = frame;
    if (full) {
        for (int y = frame.top() + 10; y + 30 < frame.bottom(); y += 40)
            for (int x = frame.left() + 10; x + 90 < frame.right(); x += 90)
                w.commands.push_back({x, y, 80, 20});
    } else {
        for (int y = frame.top() + 20; y + 20 < frame.bottom() - 30; y += 40)
            w.commands.push_back({frame.right() - 45, y, 40, 20});
        for (int x = frame.left() + 10; x + 80 < frame.right() - 50; x += 90)
            w.commands.push_back({x, frame.bottom() - 26, 80, 20});
    }
    w.controls = w.commands;
    return w;
}

// The windows shown that step aside for a window placed among them (1280 × 800), by the count of
// their buttons it hides and of the windows that move: none where its place hides nothing; one,
// into a corner, where one is in the way; two where the screen holds the three only so. Each
// window stepped lands on the screen, and none of its buttons under another.
TEST(WindowPlacement, TheWindowsInTheWayStepAsideAsFewAsItTakes)
{
    const QRect screen(0, 0, 1280, 800);
    struct Row {
        const char *name;
        std::vector<QRect> shown; // bottom first
        bool full;                // buttons all over them
        QSize frame;
        int moved;
    } rows[] = {
        {"nothing in its way", {{0, 0, 500, 300}}, true, {600, 400}, 0},
        {"over the empty part of a window", {{300, 200, 600, 400}}, false, {640, 380}, 0},
        {"a window full of buttons across the middle", {{360, 200, 560, 400}}, true, {700, 380}, 1},
        {"the planner and the manager where the planets go", {{37, 80, 566, 651}, {611, 80, 661, 314}}, false, {756, 440}, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<ShownWindow> shown;
        std::vector<QRect> frames, controls;
        for (const QRect &f : r.shown) {
            shown.push_back(WindowWithButtons(f, r.full));
            frames.push_back(f);
            controls.insert(controls.end(), shown.back().controls.begin(), shown.back().controls.end());
        }
        const QPoint away = PlaceAwayFromWindows(QRect(QPoint(100, 100), r.frame), frames, controls, screen, controls);
        const Arrangement got = FewerHidden(r.frame, shown, screen, {away, {}});
        ASSERT_EQ(got.shown.size(), shown.size());
        const QRect placed(got.window, r.frame);
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        int moved = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QRect stood(got.shown[i], shown[i].frame.size());
            EXPECT_TRUE(screen.contains(stood)) << i;
            moved += got.shown[i] != shown[i].frame.topLeft();
            const QPoint shift = got.shown[i] - shown[i].frame.topLeft();
            for (const QRect &c : shown[i].commands) {
                EXPECT_FALSE(c.translated(shift).intersects(placed)) << "a button of window " << i << " under the window placed";
                for (std::size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(c.translated(shift).intersects(QRect(got.shown[j], shown[j].frame.size())))
                        << "a button of window " << i << " under window " << j;
            }
        }
        EXPECT_EQ(moved, r.moved) << "placed at " << placed.x() << "," << placed.y();
    }
}

// The gap kept from the screen's edges and from the other windows costs no control: a frame that
// fits between a window's top bar and its bottom buttons only flush with both hides neither,
// by every way of placing a window; where there is room for the gap, it is kept.
TEST(WindowPlacement, AGapFromTheEdgesIsKeptOnlyWhereItCostsNothing)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect window(0, 0, 1000, 800);
    const std::vector<QRect> bar{{0, 0, 1000, 100}};
    std::vector<QRect> buttons;
    for (int x = 10; x < 1000; x += 100)
        buttons.push_back({x, 760, 90, 40});
    std::vector<QRect> controls = buttons;
    controls.insert(controls.end(), bar.begin(), bar.end());
    for (const int height : {660, 600}) {
        SCOPED_TRACE("a frame " + std::to_string(height) + " pixels high");
        const QSize frame(500, height);
        const auto check = [&](const QRect &placed, const char *how) {
            EXPECT_TRUE(screen.contains(placed)) << how;
            for (const QRect &c : controls)
                EXPECT_FALSE(placed.intersects(c)) << how << ": placed at " << placed.x() << "," << placed.y();
            // (8 pixels from the bar and the buttons where the 60 pixels left allow it.)
            if (height == 600) {
                EXPECT_GE(placed.top(), 108) << how;
                EXPECT_LE(placed.bottom(), 751) << how;
            }
        };
        check(QRect(PlaceClearOfWindows(frame, {window}, controls, screen, buttons), frame), "clear of the windows");
        check(QRect(PlaceAwayFromWindows(QRect(QPoint(200, 50), frame), {window}, controls, screen, buttons), frame),
              "away from its own place");
        const BesideOpener b = PlaceBesideOpener(frame, window, {}, {}, screen, controls, {}, buttons);
        check(QRect(b.window, frame), "beside its opener");
    }
}

} // namespace
