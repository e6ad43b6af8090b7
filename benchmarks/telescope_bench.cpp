// The mount layer's two recurring computations: one queue step that reads and parses a
// position reply, and the position display refresh (split, precession, horizontal
// coordinates, chart-plane projection, flip watch; no painting).
#include "telescope/mount/commandqueue.h"
#include "telescope/mount/mountcontrol.h"

#include "core/settings/paramstore.h"
#include "libraries/vur/vur.h"

#include <benchmark/benchmark.h>

using namespace qor;
using namespace qor::telescope;

namespace {

class ReplyPort : public MountPort {
public:
    QByteArray reply = "05:34:32#";
    bool isOpen() const override { return true; }
    QByteArray takeInput() override { return reply; }
    void send(const QByteArray &) override {}
};

class Clock : public MonotonicClock {
public:
    qint64 nowMs() const override { return 0; }
};

core::SettingsEnvironment environment()
{
    core::SettingsEnvironment env;
    env.programFolder = QStringLiteral("/opt/qor/bin");
    env.documentsFolder = QStringLiteral("/tmp");
    env.decimalSeparator = u'.';
    return env;
}

void BM_QueueStepParsesPosition(benchmark::State &s)
{
    core::ParamStore params(environment());
    ReplyPort port;
    Clock clock;
    TelescopeState state;
    QueueContext c;
    c.params = &params;
    c.port = &port;
    c.clock = &clock;
    c.state = &state;
    CommandQueue queue(c);
    const QueueEntries step{{OpRead, {}, true, false}, {OpParseRa, {}, false, true}};
    for (auto _ : s) {
        queue.enqueueCall(step);
        queue.runStep();
        benchmark::DoNotOptimize(state.PolledRA);
    }
}
BENCHMARK(BM_QueueStepParsesPosition);

void BM_PositionRefresh(benchmark::State &s)
{
    core::ParamStore params(environment());
    params.set(core::IntKey::Thc_swing_on, 1);
    TelescopeState state;
    PadState pad;
    MountControl control(params, state, pad, {});
    state.PolledRA = vur::Hms2R(5, 34, 32);
    state.PolledDec = vur::Dms2R(0, 22, 0, 52);
    state.LocalSiderealTime = vur::Hms2R(3, 10, 0);
    vur::ObserverSite site;
    site.Latitude = vur::D2R(48.84);
    double x = 0, y = 0;
    qint64 now = 0;
    for (auto _ : s) {
        state.PolledRA += 1e-7; // a moving mount: every refresh runs in full
        control.SplitTelescopeRA();
        control.SplitTelescopeDec();
        const PositionDisplay d = ComputePositionDisplay(params, state, site, 2461000.5);
        vur::Equa2XY(state.PolledRA, state.PolledDec, 1.4, 0.4, 0.5, 0.0, 0, x, y);
        benchmark::DoNotOptimize(WatchMeridianFlip(params, state, DisplayedHourAngle(state), now += 500));
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_PositionRefresh);

void BM_PrecessionAlone(benchmark::State &s)
{
    double ra = 0, dec = 0;
    for (auto _ : s) {
        vur::Precession(2461000.5, 1, 1.45, 0.38, ra, dec);
        benchmark::DoNotOptimize(ra);
    }
}
BENCHMARK(BM_PrecessionAlone);

} // namespace
