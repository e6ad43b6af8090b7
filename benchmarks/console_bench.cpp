// The remote-observatory console: one poll tick (a full status reply applied to the console's
// state) followed by the alarm evaluation, on the window thread. Target: under 50 µs.
#include "observatory/console/alarms.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace qor;
using namespace qor::observatory;

namespace {

// A poll reply of controller 1 and of the PC controller as the observatory sends them.
const QString kReply = QStringLiteral(
    "controller_state_1=1;router_state=1;roof_state=010100;pc_state=1;lights_state=00;webcams_state=11;"
    "fans_state=10;ctrlfan_state=0;thermostat_state=1;flatbox_state=0;power_pc_state=1;power_mount_state=1;"
    "power_camera_state=1;power_robofocus_state=1;power_allsky_state=1;power_cloudsensor_state=1;"
    "power_sqm_state=0;sound_state=0;cw_state=1/-20.5/2/2000/1/3000/3/25/10.5/1/s%1;"
    "mount_state=3/2/1/0/5.52345/20.25/180/45/2461023.5;cap_state=1;"
    "camera_state=1/1/2/30/3/1/1/-20/-19.5/0/95/x/x/0;focuser_state=0;skycalibr_state=0");

void BM_PollTickWithAlarms(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    (void)app;
    core::ParamStore params;
    core::UiTexts texts;
    ConsoleView view;
    ControllerLink link(params, texts, view);
    link.LoadConsole();
    const auto enabled = EnabledAlarms(params.get(core::StrKey::Tarv_alarms_active));
    int stamp = 0, level = 0;
    for (auto _ : state) {
        // A new cloud-sensor stamp each tick, so that the reply is applied in full.
        link.ApplyStatusPairs(kReply.arg(++stamp));
        level = AlarmLevel(SnapshotOf(link.state(), texts), enabled, texts);
        benchmark::DoNotOptimize(level);
    }
    if (level != 3)
        state.SkipWithError("the reply should raise a level-3 alarm (damp weather, roof open)");
}
BENCHMARK(BM_PollTickWithAlarms)->Unit(benchmark::kMicrosecond);

} // namespace
