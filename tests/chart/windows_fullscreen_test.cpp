// The full-screen chart window with real keys and clicks on the offscreen platform: when it
// redraws, what each redraw computes and in which order, and how it is left.
#include "chart/windows/fullscreenwindow.h"

#include "support/fixedsettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;

namespace {

struct Recorder {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    std::vector<QString> calls;
    std::vector<int> keys;
    QString characters;
    FullScreenHooks hooks()
    {
        FullScreenHooks h;
        h.setProjectionScale = [this](float w, float hgt) { calls.push_back(QStringLiteral("scale %1x%2").arg(w).arg(hgt)); };
        h.computeChart = [this] { calls.push_back(QStringLiteral("compute")); };
        h.drawChart = [this](QImage &image) {
            calls.push_back(QStringLiteral("draw %1x%2").arg(image.width()).arg(image.height()));
            image.fill(Qt::darkBlue);
        };
        h.drawSolarSystem = [this](QImage &) { calls.push_back(QStringLiteral("planets")); };
        h.mainPictureSize = [] { return QSizeF(9000, 6000); };
        h.keyDown = [this](int key, int) { keys.push_back(key); };
        h.keyPress = [this](QChar c) { characters += c; };
        return h;
    }
};

TEST(FullScreen, PlacedBeyondTheEdgesAndEachRedrawComputesForBothPictures)
{
    Recorder r;
    FullScreenWindow w(r.params, r.hooks(), 15.0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.geometry(), QRect(screen.x() - 2, screen.y() - 2, screen.width() + 4, screen.height() + 4));
    w.show();
    const QString full = QStringLiteral("scale %1x%2").arg((screen.width() + 4) * 15).arg((screen.height() + 4) * 15);
    const QString draw = QStringLiteral("draw %1x%2").arg(screen.width() + 4).arg(screen.height() + 4);
    EXPECT_EQ(r.calls, (std::vector<QString>{full, QStringLiteral("compute"), draw, QStringLiteral("planets"),
                                             QStringLiteral("scale 9000x6000"), QStringLiteral("compute")}));
    EXPECT_TRUE(w.timerActive());
    EXPECT_EQ(w.image().pixelColor(10, 10), QColor(Qt::darkBlue));
}

TEST(FullScreen, RefreshCountRestartsAtEachKey)
{
    Recorder r;
    r.params.set(IntKey::Refresh_value, 300);
    FullScreenWindow w(r.params, r.hooks(), 15.0);
    w.show();
    ASSERT_EQ(w.redrawCount(), 1);
    for (int i = 0; i < 299; ++i)
        w.refreshTick();
    EXPECT_EQ(w.redrawCount(), 1);
    QTest::keyClick(&w, Qt::Key_Left);
    EXPECT_EQ(w.redrawCount(), 2);
    EXPECT_EQ(r.keys, std::vector<int>{37});
    EXPECT_EQ(w.secondsSinceRedraw(), 0);
    for (int i = 0; i < 299; ++i)
        w.refreshTick();
    EXPECT_EQ(w.redrawCount(), 2);
    w.refreshTick();
    EXPECT_EQ(w.redrawCount(), 3);
}

TEST(FullScreen, KeysThatDoNothingAndCharacters)
{
    Recorder r;
    r.params.set(IntKey::Solsys_display, 0);
    FullScreenWindow w(r.params, r.hooks(), 15.0);
    w.show();
    for (Qt::Key key : {Qt::Key_PageUp, Qt::Key_F5, Qt::Key_Home, Qt::Key_Shift})
        QTest::keyClick(&w, key);
    EXPECT_EQ(w.redrawCount(), 1);
    EXPECT_TRUE(r.keys.empty());
    QTest::keyClick(&w, Qt::Key_Plus);
    QTest::keyClick(&w, Qt::Key_A);
    EXPECT_EQ(r.characters, QStringLiteral("+a"));
    EXPECT_EQ(w.redrawCount(), 3);
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), QStringLiteral("planets")), 0);
}

TEST(FullScreen, RefreshValueOfOneOrLessRedrawsEverySecond)
{
    for (int value : {1, 0, -5}) {
        Recorder r;
        r.params.set(IntKey::Refresh_value, static_cast<std::int16_t>(value));
        FullScreenWindow w(r.params, r.hooks(), 15.0);
        w.show();
        w.refreshTick();
        w.refreshTick();
        EXPECT_EQ(w.redrawCount(), 3) << value;
    }
}

TEST(FullScreen, EscapeAlwaysLeavesAClickOnlyWhenAllowed)
{
    Recorder r;
    r.params.set(IntKey::Fullscreen_exit_click, 0);
    FullScreenWindow w(r.params, r.hooks(), 15.0);
    w.show();
    QWidget *picture = w.findChild<QWidget *>(QStringLiteral("picFullScreen"));
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.timerActive());
    // Shown again: redrawn at once.
    r.params.set(IntKey::Fullscreen_exit_click, 1);
    w.show();
    EXPECT_EQ(w.redrawCount(), 2);
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.timerActive());
}

} // namespace
