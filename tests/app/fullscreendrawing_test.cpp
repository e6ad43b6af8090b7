// Full screen with the real chart drawing: Ctrl+F9, an arrow key and Escape leave the main
// chart as a fresh drawing of the main window would show it (its own scale, no label or
// body of the full-screen picture left on it).
#include "chart/windows/fullscreenwindow.h"
#include "support/runningprogram.h"
#include "vur/vur.h"

#include <QTest>

using namespace qor;
using core::IntKey;
using test::RunningProgram;
using test::waitFor;

namespace {

// The whole sky with the planets and their names: the full-screen picture places them
// elsewhere than the main picture does.
class FullScreenDrawing : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Solsys_display=1\r\nSolsys_label_names=1\r\nStars_label_names=1\r\n");
    }
};

} // namespace

TEST_F(FullScreenDrawing, LeavingFullScreenLeavesTheMainChartAsItsOwnDrawing)
{
    // The view every planet is in: 200 degrees about the ecliptic's summer half.
    engine().SetView(float(vur::Hms2R(18, 0, 0)), 0.0f, float(vur::D2R(200.0)), float(vur::D2R(200.0)));
    drawn();
    const float mainScale = engine().view().Scale;
    int redrawsInFullScreen = 0;
    QTimer::singleShot(0, [&] {
        auto *full = qobject_cast<chart::FullScreenWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(full, nullptr);
        QTest::keyClick(full, Qt::Key_Right);
        redrawsInFullScreen = full->redrawCount();
        const QString shot = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
        if (!shot.isEmpty())
            full->image().save(shot + QStringLiteral("/fullscreen.png"));
        QTest::keyClick(full, Qt::Key_Escape);
    });
    w->entry(QStringLiteral("FullScreenMenuItem"))->trigger();
    EXPECT_EQ(redrawsInFullScreen, 2);
    // The main window draws again after the key moved the view (the pending redraw).
    waitFor([&] { return app->state().ChartRedrawPending == 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(engine().view().Scale, mainScale);
    const QImage afterFullScreen = picture().buffer().copy();
    // A second-tick's planet refresh must not bring anything of the full-screen drawing back.
    app->SecondTick();
    QCoreApplication::processEvents();
    const QImage afterTick = picture().buffer().copy();
    drawn();
    const QImage fresh = picture().buffer().copy();
    const QString shot = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
    if (!shot.isEmpty()) {
        afterTick.save(shot + QStringLiteral("/main-after-fullscreen.png"));
        fresh.save(shot + QStringLiteral("/main-fresh.png"));
    }
    EXPECT_TRUE(afterFullScreen == fresh) << "the main chart after full screen differs from its own drawing";
    EXPECT_TRUE(afterTick == fresh) << "the second tick drew full-screen places on the main chart";
}
