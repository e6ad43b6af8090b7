// The orbit view: one computation (10 planet positions, 9 x 50 orbit samples, a closed
// asteroid orbit and an open comet orbit of 100 points each) and one drawing of a 600-pixel
// area with axes, labels, names, orbits and elongation lines. The theory's fast form comes
// from the data folder's vur.b98: QOR_DATA_DIR, else <build>/bin/catalog.
#include "chart/orbitview/orbitview.h"
#include "core/settings/paramstore.h"
#include "vur/solarsystem.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include "benchmarks/benchdata.h"

using namespace qor;
using namespace qor::chart;
using core::DblKey;
using core::IntKey;

namespace {
using qor::bench::dataFolder;

struct Setup {
    core::ParamStore params;
    core::OrbitalElementTable table;
    OrbitViewList asteroids, comets;
    bool ok = false;

    Setup()
    {
        ok = vur::InitP1901(QDir(dataFolder()).filePath(QStringLiteral("vur.b98")).toLocal8Bit().constData()) == 0;
        core::OrbitalElementRecord ceres;
        ceres.InUse = ceres.IsAsteroid = 1;
        ceres.Name = QStringLiteral("Ceres");
        ceres.Number = 1;
        ceres.Elements = {60.0, 2.7675, 0.0, 0.0785, 73.6, 80.3, 10.6, 0.0, 2460200.5};
        table.append(ceres);
        core::OrbitalElementRecord comet;
        comet.InUse = 1;
        comet.Name = QStringLiteral("C/2023 A3");
        comet.Elements = {0.0, 0.0, 0.391, 1.0001, 308.5, 21.6, 139.1, 2460581.7, 0.0};
        table.append(comet);
        asteroids = FillOrbitViewList(table, true, 1);
        comets = FillOrbitViewList(table, false, 1);
        params.set(IntKey::Ecliptic_asteroid_display, 1);
        params.set(IntKey::Ecliptic_asteroid_index, 0);
        params.set(IntKey::Ecliptic_comet_display, 1);
        params.set(IntKey::Ecliptic_comet_index, 0);
        params.set(IntKey::Ecliptic_display_elongation, 1);
        params.set(IntKey::Ecliptic_colors, 1);
        params.set(DblKey::Ecliptic_date_jd, 2460700.5);
        params.set(DblKey::Ecliptic_angle_y, 0.39269908169875);
        params.set(DblKey::Ecliptic_angle_z, 2.0420352248335);
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_OrbitViewComputation(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.ok) {
        state.SkipWithError("no vur.b98 in the data folder");
        return;
    }
    OrbitViewPositions pos;
    for (auto _ : state) {
        ComputeOrbitViewPositions(s.params, {}, s.table, s.asteroids, s.comets, pos);
        benchmark::DoNotOptimize(pos.bodies[3].x);
        s.params.set(DblKey::Ecliptic_date_jd, s.params.get(DblKey::Ecliptic_date_jd) + 1.0);
    }
}
BENCHMARK(BM_OrbitViewComputation)->Unit(benchmark::kMillisecond);

void BM_OrbitViewDrawing(benchmark::State &state)
{
    Setup &s = setup();
    OrbitViewPositions pos;
    ComputeOrbitViewPositions(s.params, {}, s.table, s.asteroids, s.comets, pos);
    OrbitViewDrawing texts;
    texts.names = MakeOrbitViewNames(
        QStringLiteral("Soleil,Mercure,Vénus,Terre,Mars,Jupiter,Saturne,Uranus,Neptune,Pluton,Lune"),
        QStringLiteral("S,M,V,T,M,J,S,U,N,P,L"));
    texts.axisTexts = {QStringLiteral("Equinoxe d'automne"), QStringLiteral("Equinoxe de printemps"),
                       QStringLiteral("Solstice d'été"),      QStringLiteral("Solstice d'hiver"),
                       QStringLiteral("EA"), QStringLiteral("EP"), QStringLiteral("SE"), QStringLiteral("SH")};
    texts.asteroidName = s.asteroids.texts.value(0);
    texts.cometName = s.comets.texts.value(0);
    QImage image(600, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        DrawOrbitView(image, pos, s.params, texts);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_OrbitViewDrawing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Text drawing needs a GUI application (offscreen is enough).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
