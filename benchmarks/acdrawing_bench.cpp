// Asteroid and comet trajectories on the chart: 10 trajectories of 1,000 samples each
// (one Earth per sample date, shared by the ten; J2000 places), drawn on a 1000 x 1000 picture.
// Arg 0: the Earth from the full series (no theory file); arg 1: from the program's theory
// file vur.b98 in QOR_DATA_DIR, skipped when absent, geocentric; arg 2: as arg 1, seen from
// the site (the program's default settings: sidereal time and site per sample date); arg 3:
// as arg 2, places of date (aberration and rotation per sample date too).
#include "chart/elements/acdrawing.h"

#include "vur/vur.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace {

using namespace qor;

void BM_TenTrajectories(benchmark::State &state)
{
    // The position symbols carry a letter: fonts need a GUI application.
    static int argc = 1;
    static char name[] = "acdrawing_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    QImage image(1000, 1000, QImage::Format_RGB32);
    chart::DrawSurface surface(image, 15.0f, 15.0f);
    chart::ChartView view;
    view.LargerField = 6.0f;
    view.Scale = 7000.0f;
    view.ScreenCentreX = view.ScreenCentreY = 7500.0f;
    chart::LayerProjection projection{[&view](double ra, double de) {
                                          double x = 0, y = 0;
                                          vur::Equa2XY(ra, de, view.CentreRA, view.CentreDE, view.LargerField,
                                                       view.Rotation, view.MirrorBits, x, y);
                                          return chart::PlanePoint{x, y};
                                      },
                                      nullptr};
    const chart::ChartColourTable colours = chart::defaultChartColours();
    chart::LayerContext c{surface, view, projection, colours, nullptr};
    core::OrbitalElementTable table;
    for (int i = 0; i < 10; ++i) {
        core::OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = 1;
        r.ShowTrajectory = 1;
        r.Elements.SemiMajorAxis = 2.2 + 0.1 * i;
        r.Elements.Eccentricity = 0.1;
        r.Elements.MeanAnomaly = 36.0 * i;
        r.Elements.Epoch = 2460000.5;
        r.TrajectoryFrom = 2460000.5;
        r.TrajectoryTo = 2461000.5;
        r.TrajectorySteps = 1;
        r.TrajectoryStepUnit = 3;
        table.append(r);
    }
    chart::ACDrawSettings s;
    if (state.range(0) >= 1) {
        const QByteArray folder = qgetenv("QOR_DATA_DIR");
        const QByteArray file = folder + "/vur.b98";
        if (folder.isEmpty() || !QFile::exists(QString::fromLocal8Bit(file))) {
            state.SkipWithError("no vur.b98 in QOR_DATA_DIR");
            return;
        }
        s.theoryPath = file;
    }
    s.labelDates = false;
    s.topocentric = state.range(0) >= 2 ? 1 : 0;
    s.equinoxOfDate = state.range(0) == 3 ? 1 : 0;
    s.site.Latitude = 0.8;
    s.site.Longitude = -0.1;
    chart::ACTrajectoryPointTable points;
    for (auto _ : state) {
        image.fill(0xFF000000u);
        chart::DrawAsteroidsAndComets(c, table, s, points, {});
    }
}
BENCHMARK(BM_TenTrajectories)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
