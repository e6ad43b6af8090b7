// A window opened from another window of the running program lies clear of it, whole on the
// screen: the background-image adjustment beside the manager (which takes the focus back and
// would hide it), the spectrum beside the drift plot, the visibility graph beside the planets'
// chart. Both windows stand at their first-start places, which are the same point.
#include "openedwindows.h"
#include "support/screenconfig.h"

#include <QScreen>
#include <functional>

using namespace qor;
using namespace qor::test;

namespace {

const bool kScreen = ChooseTestScreen();

class OpenedWindowsPlace : public RunningProgram {
public:
    // The planner finds stars and deep-sky objects everywhere on the sky.
    QString extraSettings() const override
    {
        return QStringLiteral("Plnr_search_everywhere=1\r\nPlnr_mag_prim_max=6\r\nPlnr_pos_alt_min=10\r\n"
                              "Display_deepsky=1\r\nDeepsky_database=11\r\n");
    }
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        RunningProgram::SetUp();
    }
    void expectClear(const Opened &o, const char *what, bool everyControl = true)
    {
        ASSERT_NE(o.from, nullptr) << what;
        ASSERT_NE(o.window, nullptr) << what;
        QCoreApplication::processEvents();
        ExpectOpenedClear(o, o.from->frameGeometry(), o.window->frameGeometry(), o.from->geometry().topLeft(),
                          o.window->geometry().topLeft(), o.window->screen()->availableGeometry(), what, everyControl);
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

// Every window opened from another one, by every way in the program offers: where both cannot
// stand whole side by side or stacked, the new one leaves every button, box and label of its
// opener in sight. The spectrum of a 15-minute log in minutes and seconds, with the axes'
// labels, is as wide and as tall as both windows then take. Each row on a first start's places.
struct OpenerRow {
    const char *name;
    std::function<Opened(RunningProgram &)> open;
    bool everyControl = true; // false: no place leaves them all (ExpectOpenedClear)
};

const OpenerRow kOpeners[] = {
    {"SpectrumInMinutesAndSeconds",
     [](RunningProgram &t) {
         t.app->params().set(core::IntKey::Tracking_test_fft_ms, 1);
         t.app->params().set(core::IntKey::Tracking_test_fft_labels, 1);
         return OpenSpectrumFromDrift(t, QtFrame, 451);
     }},
    {"SpectrumInSeconds", [](RunningProgram &t) { return OpenSpectrumFromDrift(t, QtFrame, 451); }},
    {"PictureByF11InTheImageManager", [](RunningProgram &t) { return OpenFromManagerByKey(t, Qt::Key_F11, "fmPicture"); },
     false},
    {"SurveyByF8InTheImageManager", [](RunningProgram &t) { return OpenFromManagerByKey(t, Qt::Key_F8, "fmDSS"); }},
    {"AdjustmentByPositionInTheImageManager", [](RunningProgram &t) { return OpenAdjustmentFromManager(t); }},
    {"GraphByAPlanetsRow", [](RunningProgram &t) { return OpenVisibilityFromPlanets(t); }},
    {"PictureBySendInTheSurvey", [](RunningProgram &t) { return OpenPictureFromSurvey(t); }, false},
    {"LogbookByThePlannerBesideItsGraph", [](RunningProgram &t) { return OpenLogbookFromPlannerBesideGraph(t); }},
};

class EveryOpener : public OpenedWindowsPlace, public ::testing::WithParamInterface<int> {};

TEST_P(EveryOpener, KeepsItsControlsInSight)
{
    const OpenerRow &r = kOpeners[GetParam()];
    expectClear(r.open(*this), r.name, r.everyControl);
}

INSTANTIATE_TEST_SUITE_P(OpenedWindows, EveryOpener, ::testing::Range(0, int(std::size(kOpeners))),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(kOpeners[i.param].name); });

// An opener that steps aside for the window it opens lands on none of the program's other
// windows: the planner, whose visibility graph is open, opens the logbook.
TEST_F(OpenedWindowsPlace, AnOpenerStepsAsideOntoNoOtherWindow)
{
    const Opened o = OpenLogbookFromPlannerBesideGraph(*this);
    ASSERT_NE(o.window, nullptr);
    QWidget *graph = shownWindow("fmVisibility");
    ASSERT_NE(graph, nullptr);
    QCoreApplication::processEvents();
    const QRect planner = o.from->frameGeometry(), g = graph->frameGeometry();
    EXPECT_FALSE(planner.intersects(g)) << "planner " << planner.x() << "," << planner.y() << " " << planner.width() << "×"
                                        << planner.height() << ", graph " << g.x() << "," << g.y() << " " << g.width()
                                        << "×" << g.height();
}

// A window the main window's keys open beside an open tool window covers none of it where the
// screen has room: the observation list (Maj+F9) beside the planner.
TEST_F(OpenedWindowsPlace, AWindowOfTheMainWindowLeavesAnOpenToolWindowInSight)
{
    const Opened o = OpenListFromMainBesidePlanner(*this);
    expectClear(o, "Maj+F9 beside the planner");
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
