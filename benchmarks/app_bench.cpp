// The main window's commands: building both tool bars with their pictures, applying the
// help tool tips, a display toggle from the click to the new frame (a Recompute toggle on a
// 60° field chart at 1920 x 1080 and a Redraw toggle), and a wheel notch and a key from the
// event to the new frame.
// Data folder: QOR_DATA_DIR, else <build>/bin/catalog.
#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "app/wiring.h"
#include "app/toolbars/helptooltips.h"
#include "app/toolbars/toolbars.h"
#include "chart/wiring/fullscreenservice.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

#include "benchmarks/benchdata.h"

using namespace qor;
using namespace qor::app;

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "app_bench";
    static char *argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

void BuildBothToolBars(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        QMainWindow window;
        auto *main = window.addToolBar(QStringLiteral("tbMain"));
        auto *secondary = window.addToolBar(QStringLiteral("tbSecondary"));
        // The pictures are drawn from their files while the bars are built.
        benchmark::DoNotOptimize(BuildToolBarButtons(main, secondary, [](const QString &) {}));
    }
}
BENCHMARK(BuildBothToolBars)->Unit(benchmark::kMillisecond);


void ApplyHelpToolTipsToBarsAndOptionWindows(benchmark::State &state)
{
    application();
    const core::UiTexts texts;
    QMainWindow window;
    auto *main = window.addToolBar(QStringLiteral("tbMain"));
    auto *secondary = window.addToolBar(QStringLiteral("tbSecondary"));
    BuildToolBarButtons(main, secondary, [](const QString &) {});
    // The option windows with every listed control.
    std::map<QString, std::unique_ptr<QWidget>> windows;
    for (const HelpTipRow &r : helpToolTipRows()) {
        auto &w = windows[QString::fromLatin1(r.window)];
        if (!w) {
            w = std::make_unique<QWidget>();
            w->setObjectName(QString::fromLatin1(r.window));
        }
        auto *c = new QCheckBox(w.get());
        c->setObjectName(QString::fromLatin1(r.control));
    }
    HelpTipTargets targets{main, secondary, [&](const QString &name) -> QWidget * {
                               auto it = windows.find(name);
                               return it == windows.end() ? nullptr : it->second.get();
                           }};
    int on = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ApplyHelpToolTips(on, texts, targets));
        on = 1 - on;
    }
}
BENCHMARK(ApplyHelpToolTipsToBarsAndOptionWindows)->Unit(benchmark::kMicrosecond);

// The program on the real data, Paris on 2024-01-15 at 21:00 UT, a 60° field on Orion.
struct RunningProgram {
    RunningProgram()
    {
        application();
        const QString data = bench::dataFolder();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            return;
        AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = dir.path();
        env.interactive = false;
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                 "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                 "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\nSynthDisplay=0\r\n"
                                 "Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nDe_d=2\r\nField_x_d=60\r\nField_y_d=60\r\n")
                      .arg(data)
                      .toUtf8());
        ini.close();
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        if (!app->start())
            return;
        app->mainWindow()->resize(1920, 1080);
        frame([] {});
        ready = true;
    }
    ~RunningProgram()
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    // Runs a command and waits for the next frame of the chart.
    void frame(const std::function<void()> &command)
    {
        qor::chart::ChartPicture &p = *app->mainWindow()->picMap();
        const int before = p.drawingCount();
        command();
        app->RequestChartRedraw();
        QElapsedTimer t;
        t.start();
        while (p.drawingCount() == before && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QTemporaryDir dir;
    core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
    bool ready = false;
};

void ToggleToFrame(benchmark::State &state, const char *entry)
{
    static RunningProgram program;
    if (!program.ready) {
        state.SkipWithError("no catalogue data");
        return;
    }
    QAction *a = program.app->mainWindow()->entry(QString::fromLatin1(entry));
    for (auto _ : state)
        program.frame([a] { a->trigger(); });
    const QSize picture = program.app->mainWindow()->picMap()->size();
    state.counters["picture_w"] = picture.width();
    state.counters["picture_h"] = picture.height();
}

void RecomputeToggleGrid60DegreesFullHd(benchmark::State &state)
{
    ToggleToFrame(state, "GridMenuItem");
}
BENCHMARK(RecomputeToggleGrid60DegreesFullHd)->Unit(benchmark::kMillisecond);

void RedrawToggleConstellations60DegreesFullHd(benchmark::State &state)
{
    ToggleToFrame(state, "ConstellMenuItem");
}
BENCHMARK(RedrawToggleConstellations60DegreesFullHd)->Unit(benchmark::kMillisecond);

// One notch of the wheel over the chart, from the event to the new frame: zoom about the
// pointer (Mouse_wheel_behavior 1), in and out in turn so the field stays the same.
void WheelNotchToFrame60DegreesFullHd(benchmark::State &state)
{
    static RunningProgram program;
    if (!program.ready) {
        state.SkipWithError("no catalogue data");
        return;
    }
    program.app->params().set(core::IntKey::Mouse_wheel_behavior, 1);
    qor::chart::ChartPicture &picture = *program.app->mainWindow()->picMap();
    const QPointF at(picture.width() * 0.3, picture.height() * 0.4);
    int delta = 120;
    int zooms = 0;
    float field = program.app->services()->engine().view().FieldWidth;
    for (auto _ : state) {
        program.frame([&] {
            QWheelEvent wheel(at, picture.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&picture, &wheel);
        });
        delta = -delta;
        const float now = program.app->services()->engine().view().FieldWidth;
        zooms += now != field;
        field = now;
    }
    // Every notch zoomed: as many zooms as iterations.
    state.counters["zooms"] = zooms;
}
BENCHMARK(WheelNotchToFrame60DegreesFullHd)->Unit(benchmark::kMillisecond);

// One key on the chart, from the event to the new frame: "+" and "-" in turn (one time
// step forward or back, the chart computed again for the new instant).
void KeyToFrame60DegreesFullHd(benchmark::State &state)
{
    static RunningProgram program;
    if (!program.ready) {
        state.SkipWithError("no catalogue data");
        return;
    }
    qor::chart::ChartPicture &picture = *program.app->mainWindow()->picMap();
    picture.setFocus();
    QString character = QStringLiteral("+");
    core::ParamStore &params = program.app->params();
    int steps = 0;
    int hour = params.get(core::IntKey::Date_hours);
    for (auto _ : state) {
        program.frame([&] {
            QKeyEvent key(QEvent::KeyPress, character == QLatin1String("+") ? Qt::Key_Plus : Qt::Key_Minus,
                          Qt::NoModifier, character);
            QApplication::sendEvent(&picture, &key);
        });
        character = character == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+");
        const int now = params.get(core::IntKey::Date_hours);
        steps += now != hour;
        hour = now;
    }
    // Every key stepped the date: as many steps as iterations.
    state.counters["steps"] = steps;
}
BENCHMARK(KeyToFrame60DegreesFullHd)->Unit(benchmark::kMillisecond);

// One full-screen redraw at 1920 x 1080 on the 60° field: the screen-sized computation and
// drawing, then the computation again for the main picture.
void FullScreenRedraw60DegreesFullHd(benchmark::State &state)
{
    static RunningProgram program;
    if (!program.ready) {
        state.SkipWithError("no catalogue data");
        return;
    }
    Application &app = *program.app;
    chart::FullScreenWindow window(app.params(), app.wiring()->fullScreen().hooks(), app.params().environment().twipsPerPixel,
                            app.mainWindow());
    window.setGeometry(0, 0, 1920, 1080);
    for (auto _ : state)
        window.RedrawFullScreenChart();
    state.counters["image_w"] = window.image().width();
    state.counters["image_h"] = window.image().height();
}
BENCHMARK(FullScreenRedraw60DegreesFullHd)->Unit(benchmark::kMillisecond);

} // namespace
