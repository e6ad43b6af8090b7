// The observation list in the running program, driven as a user drives it: the map button
// turns the chart to the horizon view of the chosen direction and draws the tracks of that one
// drawing.
#include "chart/compute/chartengine.h"
#include "obslist/wiring/observationlistservice.h"
#include "support/runningprogram.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace qor;
using core::IntKey;
using test::RunningProgram;
using test::waitFor;

namespace {

class ObservationListWiring : public RunningProgram {
public:
    obslist::SchedulerWindow &scheduler() { return app->services()->observationList().window(); }
    // The list window opened through its menu entry.
    obslist::SchedulerWindow &openScheduler()
    {
        QAction *entry = action(QStringLiteral("ObservationSchedulerMenuItem"));
        EXPECT_NE(entry, nullptr);
        if (entry)
            entry->trigger();
        QCoreApplication::processEvents();
        return scheduler();
    }
    // Pixels of the track colours (segments and number discs above the horizon) in the chart
    // as it was last drawn.
    int trackPixels()
    {
        const QImage image = picture().buffer().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x] & 0xFFFFFF;
                n += c == (qRgb(0, 255, 0) & 0xFFFFFF) || c == (qRgb(0, 128, 0) & 0xFFFFFF);
            }
        }
        return n;
    }
    // Waits for the chart drawing that follows a command.
    void drawingAfter(int before)
    {
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
};

// Circumpolar stars of Paris, two hours each from the chart's instant (21:00 UT): their tracks
// lie in the northern sky.
struct NorthStar {
    const char *name;
    double raHours, deDegrees;
};
constexpr NorthStar kNorthStars[] = {
    {"Polaris", 2.530, 89.26}, {"Kochab", 14.845, 74.16}, {"Dubhe", 11.062, 61.75}, {"Mizar", 13.399, 54.93}};

TEST_F(ObservationListWiring, DisplayMapTurnsTheChartNorthAndDrawsTheTracksOnce)
{
    app->params().set(IntKey::Scheduler_plot_path, 0);
    app->params().set(IntKey::Scheduler_options_orientation, 0); // "Nord"
    obslist::SchedulerWindow &window = openScheduler();
    ASSERT_TRUE(window.isVisible());
    for (const NorthStar &s : kNorthStars) {
        obslist::ObservationListItem it;
        it.Name = QString::fromLatin1(s.name);
        it.RightAscension = s.raHours * M_PI / 12;
        it.Declination = s.deDegrees * M_PI / 180;
        it.StartTime = 21 * 3600;
        it.Duration = 2 * 3600;
        ASSERT_TRUE(window.AddToObservationList(it, -1, 0, -1));
    }
    ASSERT_EQ(app->params().get(IntKey::Map_field), 1) << "the first chart is a field view";

    const int before = picture().drawingCount();
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdSchedulerDisplayMap")), Qt::LeftButton);
    drawingAfter(before);
    EXPECT_EQ(app->params().get(IntKey::Map_field), 0) << "a horizon view";
    EXPECT_EQ(engine().viewController().HorizonDirection, chart::HorizonNorth);
    const int shown = trackPixels();
    // The drawing as a user sees it, when asked for.
    if (const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS"); !shots.isEmpty())
        picture().buffer().save(QDir(shots).filePath(QStringLiteral("display-map-tracks.png")));
    // The one drawing: the option stays off, and the next drawing has no tracks.
    EXPECT_EQ(app->params().get(IntKey::Scheduler_plot_path), 0);
    EXPECT_FALSE(window.findChild<QCheckBox *>(QStringLiteral("chkSchedulerPlotPath"))->isChecked());
    drawn();
    EXPECT_EQ(app->params().get(IntKey::Map_field), 0);
    // The same view drawn again: what the tracks painted is gone.
    const int after = trackPixels();
    EXPECT_GT(shown - after, 200) << "the tracks of the four stars, in that drawing alone: " << shown << " then "
                                  << after;
}

// Each stored orientation gives its horizon view; any other value the zenith view.
TEST_F(ObservationListWiring, DisplayMapFollowsTheOrientationOption)
{
    const struct {
        std::int16_t orientation;
        std::int16_t direction;
    } rows[] = {{1, chart::HorizonSouth}, {2, chart::HorizonWest}, {3, chart::HorizonEast}, {0, chart::HorizonNorth}};
    obslist::SchedulerWindow &window = openScheduler();
    for (const auto &row : rows) {
        app->params().set(IntKey::Scheduler_options_orientation, row.orientation);
        const int before = picture().drawingCount();
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdSchedulerDisplayMap")), Qt::LeftButton);
        drawingAfter(before);
        EXPECT_EQ(engine().viewController().HorizonDirection, row.direction) << "orientation " << row.orientation;
        EXPECT_EQ(app->params().get(IntKey::Map_field), 0) << "orientation " << row.orientation;
    }
}

} // namespace
