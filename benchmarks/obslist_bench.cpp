// A user catalogue of 2,000 objects put into the observation list ("Tous les objets au
// programme"), one core: from an empty list to the list window refreshed and vur.cos written,
// the way the program hands the objects over (the same path serves the planner's rows).
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "obslist/windows/schedulerwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

using namespace qor;

QApplication &application()
{
    static int argc = 1;
    static char name[] = "obslist_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Objects spread over the sky, with the chart's time of day as their start.
std::vector<obslist::ObservationListItem> catalogue(int n)
{
    std::vector<obslist::ObservationListItem> items(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        obslist::ObservationListItem &it = items[std::size_t(i)];
        it.Name = QStringLiteral("Objet %1").arg(i);
        it.RightAscension = std::fmod(i * 0.7371, 2 * M_PI);
        it.Declination = std::asin(std::fmod(i * 0.3119, 2.0) - 1.0);
        it.Magnitude = 8 + (i % 70) / 10.0;
        it.StartTime = 75600;
        it.Duration = -1;
    }
    return items;
}

void BM_UserCatalogueIntoObservationList(benchmark::State &state)
{
    application();
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    obslist::ObservationList list;
    obslist::SchedulerWindow window(list, params, texts, messages, work.path());
    window.hooks.site = [] {
        vur::ObserverSite s;
        s.Latitude = 48.8566 * M_PI / 180.0;
        s.Longitude = -2.3522 * M_PI / 180.0;
        s.TimeZone = 1.0;
        return s;
    };
    window.hooks.chartDate = [] {
        vur::DateRecord d;
        d.Day = 15;
        d.Month = 1;
        d.Year = 2024;
        return d;
    };
    window.loadWorkingCopy();
    const std::vector<obslist::ObservationListItem> objects = catalogue(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        list.items.clear();
        window.RefreshObservationList(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(window.AppendToObservationList(objects));
    }
    if (list.count() != state.range(0))
        state.SkipWithError("not every object was added");
}
BENCHMARK(BM_UserCatalogueIntoObservationList)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
