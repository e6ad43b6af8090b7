// The observatory link's reply handling: one full poll reply (35 status pairs, about 900
// bytes) through the framing, the dispatch and the status application into a console view
// that records nothing, against the bare split of the same text.
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/link/controllerlink.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>

namespace {

QString fullPollReply()
{
    return QStringLiteral(
        "tarv_ret_poll;controller_state_1=1;controller_state_2=1;controller_state_3=1;router_state=1;"
        "roof_state=101100;pc_state=1;lights_state=00;webcams_state=11;ipvideo_state=1;vcas_state=1;"
        "fans_state=10;ctrlfan_state=0;thermostat_state=1;flatbox_state=0;power_pc_state=1;"
        "power_mount_state=1;power_camera_state=1;power_robofocus_state=0;power_allsky_state=1;"
        "power_cloudsensor_state=1;power_sqm_state=0;sound_state=0;cw_state=?;cw_alert_state=?;"
        "mount_state=3/2/1/0/5.50000/20.25/180.00/45.00/2461023.5;camera_state=?;skycalibr_state=?;"
        "focuser_state=?;guiding_state=?;cap_state=?;obs_shutdown_state=?;obs_shutdown_gsm_state=?;"
        "obs_shutdown_pwr_state=?;obs_auto_shutdown_state=?;obsprog_state=?;$");
}

void BM_ProcessFullPollReply(benchmark::State &state)
{
    qor::core::ParamStore params;
    qor::core::UiTexts texts;
    qor::observatory::ConsoleView view;
    qor::observatory::ControllerLink link(params, texts, view);
    link.state().enabled.insert(QStringLiteral("cmdDisconnect"), true);
    const QString reply = fullPollReply();
    link.processTarvData(0, reply);
    for (auto _ : state)
        link.processTarvData(0, reply);
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ProcessFullPollReply);

void BM_BareSplit(benchmark::State &state)
{
    const QString reply = fullPollReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(reply.split(u';'));
}
BENCHMARK(BM_BareSplit);

} // namespace
