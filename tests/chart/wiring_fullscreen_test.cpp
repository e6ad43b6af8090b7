// The full-screen chart as the running program wires it, made from the service's interfaces
// alone: the View menu's entry opens the window over the chart engine and the drawing it is
// handed, the main picture is held while it shows, and leaving it shows a pending drawing of
// the main chart; a hook set before the service was wired is kept.
#include <gtest/gtest.h>

#include "chart/compute/vurchartengine.h"
#include "chart/wiring/fullscreenservice.h"
#include "support/servicefixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace qor;

namespace {

class FullScreenServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    QImage mainBuffer{40, 30, QImage::Format_RGB32};
    int drawings = 0, planets = 0, pendingShown = 0;
    std::vector<int> keys;
    chart::FullScreenService service{
        context, chart.engine,
        chart::FullScreenService::Links{
            .drawChart =
                [this](QImage &image) {
                    ++drawings;
                    image.fill(Qt::darkBlue);
                },
            .drawSolarSystem = [this](QImage &) { ++planets; },
            .keyDown = [this](int key, int) { keys.push_back(key); },
            .keyPress = {},
            .mainBuffer = [this] { return &mainBuffer; },
            .showPendingDrawing = [this] { ++pendingShown; },
        }};
    // The hooks the service answers: the menu entry, the timers' question, the picture's hold.
    std::function<void()> fullScreen;
    std::function<bool()> fullScreenVisible, drawingHeld;

    // Runs `whileShown` once the modal full screen is up, then leaves it with Escape.
    void openAndLeave(const std::function<void(QWidget *)> &whileShown)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            seen = true;
            whileShown(window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        fullScreen();
        EXPECT_TRUE(seen) << "the full screen never showed";
    }
};

} // namespace

TEST_F(FullScreenServiceTest, TheEntryOpensTheWindowAndHoldsTheMainPictureWhileItShows)
{
    params.set(core::IntKey::Solsys_display, 1);
    service.wire({fullScreen, fullScreenVisible, drawingHeld});
    ASSERT_TRUE(fullScreen && fullScreenVisible && drawingHeld);
    EXPECT_FALSE(fullScreenVisible());
    EXPECT_FALSE(drawingHeld());

    bool visibleInside = false, heldInside = false;
    openAndLeave([&](QWidget *window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("fmFullScreen"));
        EXPECT_EQ(window->parentWidget(), &windows.main()) << "the main window owns it";
        visibleInside = fullScreenVisible();
        heldInside = drawingHeld();
        QTest::keyClick(window, Qt::Key_Left);
    });
    EXPECT_TRUE(visibleInside);
    EXPECT_TRUE(heldInside);
    EXPECT_FALSE(fullScreenVisible());
    EXPECT_FALSE(drawingHeld());
    // The opening drawing and the one after the arrow key, each with the solar system.
    EXPECT_EQ(drawings, 2);
    EXPECT_EQ(planets, 2);
    EXPECT_EQ(keys, std::vector<int>{37});
    EXPECT_EQ(pendingShown, 1);
}

TEST_F(FullScreenServiceTest, TheSameWindowServesEachOpening)
{
    service.wire({fullScreen, fullScreenVisible, drawingHeld});
    QWidget *first = nullptr, *second = nullptr;
    openAndLeave([&](QWidget *window) { first = window; });
    openAndLeave([&](QWidget *window) { second = window; });
    EXPECT_EQ(first, second);
    EXPECT_EQ(pendingShown, 2);
}

TEST_F(FullScreenServiceTest, AnEntrySetBeforeIsKeptTheHoldIsTheServices)
{
    int own = 0;
    fullScreen = [&own] { ++own; };
    drawingHeld = [] { return true; };
    service.wire({fullScreen, fullScreenVisible, drawingHeld});
    fullScreen();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(drawings, 0);
    EXPECT_FALSE(drawingHeld()) << "the main picture is held only while the full screen shows";
}
