// The options dialog as the running program wires it, made from the service's interfaces
// alone: it floats over the main window; its object-filter button opens the chart's filter
// window filled from the program's filter, and Apply hands the edited filter back and runs
// the program's steps (the legend, the side panel, the tool windows kept on top).
#include "chart/compute/vurchartengine.h"
#include "chart/solarsystem/solsys.h"
#include "core/settings/locationlist.h"
#include "options/wiring/optionsservice.h"
#include "support/servicefixture.h"
#include "dialogdriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class OptionsServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    core::SystemClock clock;
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    chart::Solsys solarSystem{chart::SolsysContext{params, messages, instant, site, clock}};
    core::LocationList locations;
    options::ChartColourArray colours{};
    options::MainWindowMirrors mirrors; // the main window's switches: none here
    // The program's deep-sky filter: everything shown but the open clusters (type 3).
    std::array<int, 9> types{1, 1, 1, 0, 1, 1, 1, 1, 1};
    std::array<int, 8> classes{1, 1, 1, 1, 1, 1, 1, 1};
    bool filterActive = true;
    QStringList steps;

    options::OptionsService::Links links()
    {
        auto step = [this](const char *name) { return [this, name] { steps << QString::fromLatin1(name); }; };
        return {.loadLocations = step("locations"),
                .initSolarSystem = step("solar system"),
                .updateLegendTexts = step("legend"),
                .prepareSidePanel = step("side panel"),
                .positionToolBars = step("tool bars"),
                .refreshTrackedObjectInfo = step("tracked object"),
                .toolWindowShown = {},
                .keepOnTop = {},
                .setDeepSkyFilter =
                    [this](bool active, const std::array<int, 9> &t, const std::array<int, 8> &c) {
                        filterActive = active;
                        types = t;
                        classes = c;
                    },
                .deepSkyFilterFlags = [this] { return std::pair(types, classes); }};
    }

    // Runs `inside` on the modal window named `name` once it is shown.
    static void whenModal(const QString &name, std::function<void(QWidget &)> inside)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, name, inside] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m->objectName() != name)
                return;
            timer->stop();
            timer->deleteLater();
            inside(*m);
        });
        timer->start();
    }
};

} // namespace

TEST_F(OptionsServiceTest, TheObjectFilterComesFromTheProgramAndApplyHandsItBack)
{
    options::OptionsService service(context, site, instant, chart.engine, solarSystem, locations, clock, colours,
                                    mirrors, links());
    EXPECT_EQ(service.dialog().parentWidget(), context.windows.mainWindow()) << "above the main window";

    bool openClustersShownInWindow = true;
    bool galaxiesShownInWindow = false;
    bool filterOpened = false;
    whenModal(QStringLiteral("fmOptions"), [&](QWidget &dialog) {
        whenModal(QStringLiteral("fmObjfilter"), [&](QWidget &filter) {
            filterOpened = true;
            openClustersShownInWindow = test::child<QCheckBox>(filter, "chkDSObjectFilter(3)")->isChecked();
            galaxiesShownInWindow = test::child<QCheckBox>(filter, "chkDSObjectFilter(0)")->isChecked();
            // The galaxies filtered out too.
            test::clickOn(test::child<QCheckBox>(filter, "chkDSObjectFilter(0)"));
            test::clickOn(test::child<QPushButton>(filter, "cmdDSObjectFilterOk"));
        });
        test::clickOn(test::child<QPushButton>(dialog, "cmdOptionsDeepSkyObjectFilter"));
        test::clickOn(test::child<QPushButton>(dialog, "cmdOptionsOk"));
    });
    service.ShowOptionsDialog(-1);

    ASSERT_TRUE(filterOpened);
    EXPECT_FALSE(openClustersShownInWindow) << "the window shows the program's filter";
    EXPECT_TRUE(galaxiesShownInWindow);
    EXPECT_TRUE(filterActive);
    EXPECT_EQ(types[0], 0) << "the galaxies unticked in the window reach the program";
    EXPECT_EQ(types[3], 0);
    EXPECT_EQ(types[1], 1);
    EXPECT_TRUE(steps.contains(QStringLiteral("legend"))) << steps.join(QLatin1Char(',')).toStdString();
}
