// The planner and the observation list in the running program: the Telescope menu opens
// fmPlanner, Apply fills its grid from the deep-sky data and the chart draws the marks; the
// chart's context entry adds M 42; the planner hands its entries to the observation list,
// whose window keeps them in vur.cos and whose tracks are drawn on a horizon chart.
#include "elements/wiring/elementdatabase.h"
#include "logbook/wiring/logbookservice.h"
#include "app/mainwindow.h"
#include "obslist/wiring/observationlistservice.h"
#include "planner/wiring/plannerservice.h"
#include "logbook/logbooksession.h"
#include "logbook/windows/logbookwindow.h"
#include "planning/visibility/windows/visibilitywindow.h"
#include "support/runningprogram.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace qor;
using qor::test::RunningProgram;

namespace {

class PlannerWiring : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Plnr_search_everywhere=1\r\nPlnr_mag_prim_max=6\r\nPlnr_pos_alt_min=10\r\n"
                              "Display_deepsky=1\r\nDeepsky_database=11\r\n");
    }
    // The planner opened from the Telescope menu and its Apply button pressed.
    planner::PlannerWindow &openAndApply()
    {
        action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
        planner::PlannerWindow &window = app->services()->planner().window();
        EXPECT_TRUE(test::waitFor([&] { return window.isVisible(); }));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
        return window;
    }
};

} // namespace

TEST_F(PlannerWiring, MenuApplyMarksAndObservationList)
{
    planner::PlannerWindow &window = openAndApply();
    ASSERT_TRUE(window.isVisible());
    planner::PlannerService &planner = app->services()->planner();
    ASSERT_GT(planner.list().count, 3);
    EXPECT_EQ(int(app->services()->drawing().layers().plannerPositions.size()), planner.list().count);
    // The kind captions of the program in the grid.
    EXPECT_FALSE(window.model().data(window.model().index(0, 1), Qt::DisplayRole).toString().isEmpty());
    EXPECT_NE(window.model().data(window.model().index(0, 1), Qt::DisplayRole).toString(),
              QString::number(planner.list().at(0).Kind));
    window.grab().save(QDir::temp().filePath(QStringLiteral("qor-planner-running.png")));
    drawn();
    EXPECT_TRUE(notAvailableBoxes().isEmpty());

    // Every entry to the observation list; the list window keeps them in vur.cos.
    QTest::keyClick(window.grid(), Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrAddToScheduler")), Qt::LeftButton);
    obslist::ObservationListService &obs = app->services()->observationList();
    EXPECT_EQ(obs.list().count(), planner.list().count);
    EXPECT_TRUE(window.message().endsWith(QStringLiteral("objet(s) ajoutés au programme d'observations")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("vur.cos"))));
    // Every item added in one action has the chart instant's time of day.
    EXPECT_EQ(obs.list().items[0].StartTime, 21 * 3600);
    action(QStringLiteral("ObservationSchedulerMenuItem"))->trigger();
    EXPECT_TRUE(test::waitFor([&] { return obs.window().isVisible(); }));
}

// The time of day the entries take is the chart's rounded once to the whole second: just
// below midnight (23:59:59.6 on the chart) it is the next day's 0 h, never 86400 s (24:00:00).
TEST_F(PlannerWiring, EntriesAddedJustBeforeMidnightStartAtZeroHours)
{
    planner::PlannerWindow &window = openAndApply();
    ASSERT_TRUE(window.isVisible());
    ASSERT_GT(app->services()->planner().list().count, 0);
    const struct {
        const char *name;
        int hour, minute;
        double second;
        std::int32_t start;
    } rows[] = {{"below midnight", 23, 59, 59.6, 0}, {"below an hour", 22, 59, 59.6, 23 * 3600},
                {"59.4 s stays", 23, 59, 59.4, 86399}};
    obslist::ObservationListService &obs = app->services()->observationList();
    for (const auto &r : rows) {
        const int before = obs.list().count();
        app->instant().Date.Hour = std::int16_t(r.hour);
        app->instant().Date.Minute = std::int16_t(r.minute);
        app->instant().Date.Second = r.second;
        window.grid()->setFocus();
        QTest::keyClick(window.grid(), Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrAddToScheduler")), Qt::LeftButton);
        ASSERT_GT(obs.list().count(), before) << r.name;
        EXPECT_EQ(obs.list().items[std::size_t(before)].StartTime, r.start) << r.name;
    }
}

// A planner row goes to the logbook as a new entry with its name, and to the visibility
// window as its target: both are filled by the program, neither answers "not available".
TEST_F(PlannerWiring, RowGoesToTheLogbookAndTheVisibilityWindow)
{
    action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
    planner::PlannerService &planner = app->services()->planner();
    planner::PlannerWindow &window = planner.window();
    ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
    ASSERT_GT(planner.list().count, 0);
    const QModelIndex first = window.model().index(0, 0);
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, window.grid()->visualRect(first).center());
    const QString name = QString::fromLatin1(planner.list().at(0).Name);
    ASSERT_FALSE(name.isEmpty());

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrCreateLogbookEntry")), Qt::LeftButton);
    logbook::LogbookService &logbook = app->services()->logbook();
    EXPECT_TRUE(test::waitFor([&] { return logbook.window().isVisible(); })) << window.message().toStdString();
    EXPECT_EQ(QString::fromLatin1(logbook.session().current().targetObject), name);

    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrVisibility")), Qt::LeftButton);
    auto *visibility = app->mainWindow()->findChild<planning::VisibilityWindow *>();
    ASSERT_NE(visibility, nullptr);
    EXPECT_TRUE(test::waitFor([&] { return visibility->isVisible(); }));
    EXPECT_TRUE(notAvailableBoxes().isEmpty());
}

namespace {

class PlannerMinorBodies : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Plnr_search_everywhere=1\r\nPlnr_object_type=0\r\nPlnr_solsys_planets=0\r\n"
                              "Plnr_solsys_asteroids=1\r\nPlnr_solsys_comets=1\r\nSolsys_ac=1\r\n");
    }
};

} // namespace

// The solar-system search of the running program lists the element database's asteroids and
// comets (kinds 5 and 6, catalogue 8, the record in ElementIndex), keeps their places in the
// records and saves vur.ac.
TEST_F(PlannerMinorBodies, AsteroidsAndCometsOfTheElementDatabase)
{
    elements::ACrepository &repository = app->services()->elementDatabase().repository();
    const double ceres[9] = {188.7, 2.766, 2.766 * (1 - 0.0794), 0.0794, 73.27, 80.25, 10.588, 0, 2460000.5};
    const double encke[9] = {0, 2.2091404, 2.2091404 * (1 - 0.8502196), 0.8502196, 186.23352, 334.75006, 11.94524,
                             2460239.5, 2460239.5};
    repository.Add(true, QStringLiteral("Ceres"), 1, ceres, 3.34f, 0.12f, 0, 0, 0, 0, 0);
    repository.Add(false, QStringLiteral("2P/Encke"), 0, encke, 11.5f, 4.0f, 1, 0, 0, 0, 0);
    const int records = repository.table().count();
    ASSERT_GE(records, 2);

    action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
    planner::PlannerService &planner = app->services()->planner();
    planner::PlannerWindow &window = planner.window();
    ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
    sink.clear();
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
    EXPECT_TRUE(notAvailableBoxes().isEmpty());
    for (const auto &b : sink.boxes())
        EXPECT_NE(b.text, app->texts().text(9859));
    ASSERT_EQ(planner.list().count, records);
    bool sawCeres = false, sawEncke = false;
    for (int i = 0; i < planner.list().count; ++i) {
        const vur::PlannerEntry &e = planner.list().at(i);
        EXPECT_EQ(e.Catalogue, 8);
        const core::OrbitalElementRecord &r = repository.table().record(e.ElementIndex);
        EXPECT_EQ(e.Kind, r.IsAsteroid == 1 ? 5 : 6);
        EXPECT_EQ(r.ShowPosition, 1);
        EXPECT_FLOAT_EQ(r.RA, e.RA);
        const QString name = QString::fromLatin1(e.Name);
        sawCeres = sawCeres || name == QLatin1String("(1) Ceres");
        sawEncke = sawEncke || name == QLatin1String("2P/Encke");
    }
    EXPECT_TRUE(sawCeres);
    EXPECT_TRUE(sawEncke);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("vur.ac"))));
}
