// Windows opened from another window on a desktop (Xvfb with openbox, which frames and stacks
// them as a user's desktop does): the adjustment, picture and survey windows from the
// background-image manager, the spectrum beside the drift plot, the visibility graph beside the
// planets' chart, the planner's logbook beside its graph, a window of the main window beside the
// open planner. Read from
// the X server itself, each frame lies whole on the screen and covers none of its opener's,
// both at their first-start places (the same point for both). QOR_SCREENSHOT_DIR keeps a
// picture of the screen after each.
#include "openedwindows.h"
#include "support/desktopdisplay.h"
#include "support/desktopframes.h"

#include <QRegularExpression>
#include <QScreen>

using namespace qor;
using namespace qor::test;

namespace {

const bool kDesktop = StartDesktopDisplay();

class DesktopOpenedWindows : public RunningProgram {
public:
    // The planner finds stars and deep-sky objects everywhere on the sky.
    QString extraSettings() const override
    {
        return QStringLiteral("Plnr_search_everywhere=1\r\nPlnr_mag_prim_max=6\r\nPlnr_pos_alt_min=10\r\n"
                              "Display_deepsky=1\r\nDeepsky_database=11\r\n");
    }
    void SetUp() override
    {
        if (!kDesktop)
            GTEST_SKIP() << "no desktop for the windows: " << DesktopDisplay::instance().unavailable.toStdString();
        RunningProgram::SetUp();
    }
    // The program's main window where a first start puts it.
    QSize mainWindowSize() const override { return {}; }

    void expectClear(const Opened &o, const char *what, const char *shot, bool everyControl = true)
    {
        ASSERT_NE(o.from, nullptr) << what;
        ASSERT_NE(o.window, nullptr) << what;
        QTest::qWait(300); // the window manager frames and stacks them
        const QRect from = SettledFrame(o.from), opened = SettledFrame(o.window);
        ASSERT_TRUE(from.isValid() && opened.isValid()) << what << ": not framed";
        ExpectOpenedClear(o, from, opened, o.from->mapToGlobal(QPoint(0, 0)), o.window->mapToGlobal(QPoint(0, 0)),
                          QGuiApplication::primaryScreen()->availableGeometry(), what, everyControl);
        if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(shot));
    }
};

} // namespace

TEST_F(DesktopOpenedWindows, TheAdjustmentOpensBesideTheManager)
{
    expectClear(OpenAdjustmentFromManager(*this, SettledFrame), "Position...", "desktop-adjustment.png");
}

TEST_F(DesktopOpenedWindows, TheSpectrumOpensBesideTheDriftPlot)
{
    app->params().set(core::IntKey::Tracking_test_fft_ms, 1);
    app->params().set(core::IntKey::Tracking_test_fft_labels, 1);
    expectClear(OpenSpectrumFromDrift(*this, SettledFrame), "Afficher FFT...", "desktop-spectrum.png");
}

// A 15-minute log in minutes and seconds: both windows widen to their labels, too wide and too
// tall to stand side by side or stacked; the spectrum leaves the drift window's controls in sight.
TEST_F(DesktopOpenedWindows, TheSpectrumOfAQuarterHourInMinutesLeavesTheDriftControlsInSight)
{
    app->params().set(core::IntKey::Tracking_test_fft_ms, 1);
    app->params().set(core::IntKey::Tracking_test_fft_labels, 1);
    expectClear(OpenSpectrumFromDrift(*this, SettledFrame, 451), "Afficher FFT..., 15 minutes", "desktop-spectrum-15min.png");
}

// Keys typed in the image manager: F11 the picture window, F8 the survey window.
TEST_F(DesktopOpenedWindows, ThePictureWindowByF11LeavesTheManagersControlsInSight)
{
    expectClear(OpenFromManagerByKey(*this, Qt::Key_F11, "fmPicture", SettledFrame), "F11", "desktop-manager-picture.png", false);
}

TEST_F(DesktopOpenedWindows, TheSurveyByF8OpensBesideTheManager)
{
    expectClear(OpenFromManagerByKey(*this, Qt::Key_F8, "fmDSS", SettledFrame), "F8", "desktop-manager-survey.png");
}

// The survey's "Envoyer": the image opens in the picture window.
TEST_F(DesktopOpenedWindows, ThePictureWindowFromTheSurveyLeavesItsControlsInSight)
{
    expectClear(OpenPictureFromSurvey(*this, SettledFrame), "Envoyer", "desktop-survey-picture.png", false);
}

// The planner's "Visibilité" then its logbook button: the planner steps aside onto no window.
TEST_F(DesktopOpenedWindows, ThePlannersLogbookBesideItsGraph)
{
    const Opened o = OpenLogbookFromPlannerBesideGraph(*this, SettledFrame);
    expectClear(o, "planner's logbook", "desktop-planner-logbook.png");
    if (QWidget *graph = shownWindow("fmVisibility"); graph && o.from) {
        EXPECT_FALSE(SettledFrame(o.from).intersects(SettledFrame(graph))) << "the planner over its graph";
    }
}

// Maj+F9 in the main window beside the open planner.
TEST_F(DesktopOpenedWindows, AWindowOfTheMainWindowBesideTheOpenPlanner)
{
    expectClear(OpenListFromMainBesidePlanner(*this, SettledFrame), "Maj+F9", "desktop-main-list.png");
}

TEST_F(DesktopOpenedWindows, TheVisibilityGraphOpensBesideThePlanetsChart)
{
    expectClear(OpenVisibilityFromPlanets(*this, SettledFrame), "a planet's row", "desktop-visibility.png");
}
