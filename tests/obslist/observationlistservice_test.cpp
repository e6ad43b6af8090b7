// The observation list as the running program wires it, made from the service's interfaces
// alone: the chart's "add to the observation list" keeps the object in vur.cos and in each
// drawing's count, the Telescope menu shows the window above the main window, and its
// window-alone switch and its closing reach the main window as stand-alone window 6.
#include <gtest/gtest.h>

#include "chart/compute/vurchartengine.h"
#include "chart/painter/chartframe.h"
#include "chart/painter/paintersettings.h"
#include "chart/solarsystem/solsys.h"
#include "core/chartinstant.h"
#include "obslist/wiring/observationlistservice.h"
#include "support/servicefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace qor;

namespace {

class ObservationListServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    core::SystemClock clock;
    chart::Solsys solarSystem{chart::SolsysContext{params, messages, instant, site, clock}};
    obslist::ObservationListService service{context, chart.engine, solarSystem, {}};
    // The hooks the service answers: the Telescope menu's entry, the chart's context menu,
    // each drawing's count and the tracks of a horizon chart.
    std::function<void()> menuEntry;
    std::function<bool(const QString &, double, double, double, std::int32_t, std::int32_t, const QString &, int)>
        chartEntry;
    std::function<void(chart::ChartFrame &, chart::PainterSettings &)> frame;
    std::function<void(chart::LayerContext &)> tracks;
};

} // namespace

TEST_F(ObservationListServiceTest, ChartEntryKeepsTheObjectInTheListFileAndEachDrawing)
{
    service.wire({menuEntry, chartEntry, frame, tracks});
    ASSERT_TRUE(chartEntry && frame && tracks);
    // M 42 (J2000) at 21 h 00 UT, no duration.
    const double ra = 83.8221 * M_PI / 180, de = -5.3911 * M_PI / 180;
    EXPECT_TRUE(chartEntry(QStringLiteral("M 42"), ra, de, 4.0, 21 * 3600, -1, QString(), -1));
    ASSERT_EQ(service.list().count(), 1);
    EXPECT_EQ(service.list().items[0].Name, QStringLiteral("M 42"));
    EXPECT_EQ(service.list().items[0].StartTime, 21 * 3600);
    EXPECT_TRUE(QFileInfo::exists(QDir(workFolder).filePath(QStringLiteral("vur.cos"))));
    // The window was made hidden, above the main window, and the chart redrawn for the list.
    EXPECT_FALSE(service.window().isVisible());
    EXPECT_EQ(service.window().parentWidget(), windows.mainWindow());
    EXPECT_GE(windows.redraws, 1);

    chart::ChartFrame drawing;
    chart::PainterSettings settings;
    frame(drawing, settings);
    EXPECT_EQ(drawing.observationListCount, 1);
}

TEST_F(ObservationListServiceTest, WindowAloneSwitchAndClosingReachTheMainWindow)
{
    service.wire({menuEntry, chartEntry, frame, tracks});
    ASSERT_TRUE(menuEntry);
    menuEntry();
    obslist::SchedulerWindow &window = service.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *alone = window.findChild<QToolButton *>(QStringLiteral("imgWindowAlone"));
    ASSERT_NE(alone, nullptr);
    QTest::mouseClick(alone, Qt::LeftButton);
    window.close();
    const std::vector<std::pair<int, int>> expected{{6, 0}, {6, -1}};
    EXPECT_EQ(windows.switches, expected);
}

// The chart's, the planner's and the user catalogues' entry (one append for all three):
// whatever the name and comment hold, the object is in vur.cos at the next load, and what the
// list holds is what a reading of vur.cos gives back. ";" separates the file's fields and a
// line break ends its line, so both become what the item editor makes of them.
TEST_F(ObservationListServiceTest, EveryAppendedNameReadsBackFromTheListFile)
{
    service.wire({menuEntry, chartEntry, frame, tracks});
    ASSERT_TRUE(chartEntry);
    const struct {
        const char *name, *comment, *storedName, *storedComment;
    } rows[] = {
        {"Nébuleuse;5", "", "Nébuleuse.5", ""},
        {"a;b;c", "x;y", "a.b.c", "x.y"},
        {"deux\r\nlignes", "ligne 1\r\nligne 2", "deux lignes", "ligne 1 ligne 2"},
        {"saut\nseul", "retour\rseul", "saut seul", "retour seul"},
        {"#12", "", "#12", ""},
        {"  M 31", "  belle", "M 31", "belle"},
    };
    for (const auto &r : rows)
        EXPECT_TRUE(chartEntry(QString::fromUtf8(r.name), 1.0, 0.5, 4.0, 3600, -1, QString::fromUtf8(r.comment), -1))
            << r.name;
    const obslist::ObservationList &held = service.list();
    ASSERT_EQ(held.count(), int(std::size(rows)));
    obslist::ObservationList back;
    ASSERT_TRUE(obslist::LoadObservationList(QDir(workFolder).filePath(QStringLiteral("vur.cos")), back).opened);
    ASSERT_EQ(back.count(), int(std::size(rows))) << "no line lost";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(held.items[i].Name, QString::fromUtf8(rows[i].storedName));
        EXPECT_EQ(held.items[i].Comment, QString::fromUtf8(rows[i].storedComment));
        EXPECT_EQ(back.items[i].Name, held.items[i].Name);
        EXPECT_EQ(back.items[i].Comment, held.items[i].Comment);
    }
}
