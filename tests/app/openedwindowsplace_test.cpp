// A window opened from another window of the running program lies clear of it, whole on the
// screen: the background-image adjustment beside the manager (which takes the focus back and
// would hide it), the spectrum beside the drift plot, the visibility graph beside the planets'
// chart. Both windows stand at their first-start places, which are the same point.
#include "openedwindows.h"
#include "support/screenconfig.h"

#include <QScreen>

using namespace qor;
using namespace qor::test;

namespace {

const bool kScreen = ChooseTestScreen();

class OpenedWindowsPlace : public RunningProgram {
public:
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        RunningProgram::SetUp();
    }
    void expectClear(const Opened &o, const char *what)
    {
        ASSERT_NE(o.from, nullptr) << what;
        ASSERT_NE(o.window, nullptr) << what;
        QCoreApplication::processEvents();
        ExpectOpenedClear(o, o.from->frameGeometry(), o.window->frameGeometry(), o.from->geometry().topLeft(),
                          o.window->geometry().topLeft(), o.window->screen()->availableGeometry(), what);
    }
};

} // namespace

TEST_F(OpenedWindowsPlace, TheAdjustmentOpensBesideTheManager)
{
    const Opened o = OpenAdjustmentFromManager(*this);
    expectClear(o, "Position...");
    // The manager has the focus back, the adjustment is still seen.
    if (o.from && o.window) {
        EXPECT_TRUE(o.from->isVisible());
        EXPECT_TRUE(o.window->isVisible());
    }
}

TEST_F(OpenedWindowsPlace, TheSpectrumOpensBesideTheDriftPlot)
{
    expectClear(OpenSpectrumFromDrift(*this), "Afficher FFT...");
}

TEST_F(OpenedWindowsPlace, TheVisibilityGraphOpensBesideThePlanetsChart)
{
    expectClear(OpenVisibilityFromPlanets(*this), "a planet's row");
}

// A window the main window opens keeps its own place over the chart.
TEST_F(OpenedWindowsPlace, AWindowOfTheMainWindowKeepsItsPlace)
{
    const QPoint stored(int(app->params().get(core::SngKey::Tracking_test_left) / 15),
                        int(app->params().get(core::SngKey::Tracking_test_top) / 15));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    action(QStringLiteral("TrackingDriftAnalysisMenuItem"))->trigger();
    QWidget *drift = waitForWindow("fmTrackingTest");
    ASSERT_NE(drift, nullptr);
    EXPECT_EQ(drift->frameGeometry().topLeft(), stored);
}
