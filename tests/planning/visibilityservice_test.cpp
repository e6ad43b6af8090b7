// The visibility tools as the running program wires them, made from the service's interfaces
// alone: without a main window nothing is answered; the chart's context menu opens the
// visibility window over the main window for the picked object, dressed and registered for
// the exit, and the instant's refreshes then see it shown; the planets' window writes its row
// colours back to the settings.
#include <gtest/gtest.h>

#include "chart/solarsystem/solsys.h"
#include "core/orbitalelementtable.h"
#include "core/scriptrunner.h"
#include "planning/visibility/windows/planetvisibilitywindow.h"
#include "planning/visibility/windows/visibilitywindow.h"
#include "planning/visibility/wiring/visibilityservice.h"
#include "support/servicefixture.h"
#include "vur/chartrecords.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace qor;

namespace {

// Plays the program's part around the service: the fixture base supplies settings, messages and
// recording windows, the members build the service on them, and wire() lets it fill a set of empty
// functions. The tests then reach the windows through those functions alone and look for the
// results among the main window's children, in the recorded windows and in the settings. wire()
// has to come before any hook is called, because calling an empty std::function throws.
class VisibilityServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    core::SystemClock clock;
    chart::Solsys solarSystem{chart::SolsysContext{params, messages, instant, site, clock}};
    core::ScriptRunner scripts{messages, workFolder, workFolder};
    core::OrbitalElementTable elements;
    // Stays below clock, solarSystem, scripts and elements: members are built in the order they
    // are declared and destroyed in reverse, so what the service is given exists before it and
    // goes after it.
    planning::VisibilityService service{context, solarSystem, scripts,
                                        planning::VisibilityService::Links{.elements = elements,
                                                                           .extendedObjectName = {},
                                                                           .forwardKey = {},
                                                                           .stepChartDate = {},
                                                                           .usePcClockDate = {},
                                                                           .editDateTime = {},
                                                                           .shownObject = {}}};
    // The hooks the service answers.
    std::function<void()> visibilityWindow, planetVisibility, sunRiseSet, magnitudeHistogram, informationButton,
        refreshPlanets, optionsRefresh;
    std::function<void(const QString &, const vur::PlannerEntry &)> plannerRow;
    std::function<bool()> plannerShown, visibilityShown, planetsShown, optionsShown;
    std::function<void(const vur::ChartObject &)> chartMenu;
    std::function<void(bool, bool)> refreshVisibility;

    void wire()
    {
        // The hooks are matched by position, and several share the type void(), so two of them
        // swapped here would still compile and answer for each other.
        service.wire({visibilityWindow, planetVisibility, sunRiseSet, magnitudeHistogram, plannerRow, plannerShown,
                      chartMenu, informationButton, visibilityShown, refreshVisibility, planetsShown, refreshPlanets,
                      optionsShown, optionsRefresh});
    }
};

} // namespace

TEST_F(VisibilityServiceTest, TheChartMenuOpensTheWindowForThePickedObject)
{
    wire();
    // ASSERT leaves the test at the first empty hook, before one is called below.
    ASSERT_TRUE(visibilityWindow && planetVisibility && sunRiseSet && magnitudeHistogram && plannerRow && plannerShown
                && chartMenu && informationButton && visibilityShown && refreshVisibility && planetsShown
                && refreshPlanets && optionsShown && optionsRefresh);
    EXPECT_FALSE(visibilityShown());
    EXPECT_TRUE(windows.main().findChildren<planning::VisibilityWindow *>().isEmpty()) << "made on first use";

    vur::ChartObject m42{};
    m42.Kind = 11;
    // The angles are given in degrees and stored in radians: 83.8221 becomes about 1.463, and the
    // declination of -5.3911 about -0.0941.
    m42.RightAscension = 83.8221 * M_PI / 180;
    m42.Declination = -5.3911 * M_PI / 180;
    std::strcpy(m42.Designation, "M 42");
    chartMenu(m42);
    QCoreApplication::processEvents();
    // findChildren searches the children of the main window at every depth, so a window opened
    // without that parent would not be counted.
    const QList<planning::VisibilityWindow *> shown = windows.main().findChildren<planning::VisibilityWindow *>();
    // ASSERT rather than EXPECT, since front() on an empty list is undefined.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front()->isVisible());
    EXPECT_TRUE(windows.registered.contains(QStringLiteral("fmVisibility")));
    EXPECT_NE(std::find(windows.dressed.begin(), windows.dressed.end(), shown.front()), windows.dressed.end());
    EXPECT_TRUE(visibilityShown()) << "the instant's jumps refresh the shown window";
    EXPECT_TRUE(plannerShown());
    EXPECT_TRUE(optionsShown());
    shown.front()->close();
}

TEST_F(VisibilityServiceTest, ThePlanetsWindowWritesItsColoursBackAndWithoutAMainWindowNothingIsAnswered)
{
    wire();
    // Emptied before the window opens, so that the text found below must have been written since.
    params.set(core::StrKey::Pvis_color_preferences, QString());
    planetVisibility();
    QCoreApplication::processEvents();
    ASSERT_EQ(windows.main().findChildren<planning::PlanetVisibilityWindow *>().size(), 1);
    EXPECT_TRUE(planetsShown());
    // Read while the window is still open, so the colours are written without waiting for it to
    // close.
    EXPECT_FALSE(params.get(core::StrKey::Pvis_color_preferences).isEmpty()) << "the row colours kept for the exit";
    windows.main().findChildren<planning::PlanetVisibilityWindow *>().front()->close();

    test::ServiceFixture alone;
    test::RecordingProgramWindows none{alone.texts};
    core::ServiceContext noWindow{alone.params, alone.messages, alone.texts, alone.workFolder, alone.documentsFolder,
                                  alone.instant, alone.site, none, alone.commands};
    // Every link but the elements, and every entry but one, left out on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    planning::VisibilityService headless{noWindow, solarSystem, scripts,
                                         planning::VisibilityService::Links{.elements = elements}};
    // Starts empty and stays so unless wire() assigns it, which is what the last check reads.
    std::function<void()> entry;
    headless.wire({.visibilityWindow = entry});
#pragma GCC diagnostic pop
    EXPECT_FALSE(entry);
}
