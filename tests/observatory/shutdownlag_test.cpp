// While the console runs an automatic shut-down against the observatory simulator (mount
// parked, roof closed, with their waits), with the alarm timer ticking every second, a 5 ms
// timer of the window thread never waits longer than a frame (1/60 s): the sequence's waits are
// deadlines on the console's clock, never a sleep or a nested loop.
#include "observatory/console/alarms.h"

#include "consolefixture.h"
#include "core/colourhelpers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include <cstdio>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;

namespace {
class ShutDownLag : public test::ConsoleFixture {};
} // namespace

TEST_F(ShutDownLag, FiveMillisecondTimerNeverLagsAFrame)
{
    start();
    sim->command(QStringLiteral("state 1 roof_state=010100"));
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Ouvert"; }));
    params.set(IntKey::Tarv_startstop_parking, 1);
    params.set(IntKey::Tarv_startstop_close_roof, 1);
    params.set(IntKey::Tarv_alarms_on, 1);
    AlarmMonitor alarms(*console, texts, nullptr);
    alarms.timer().setInterval(1000);
    alarms.timer().start();
    asker.onAsk = [&] { asker.answers = {Answer::Yes}; };
    bool ended = false;
    QObject::connect(console.get(), &ConsoleController::sequenceEnded, [&](bool) { ended = true; });

    // Each gap of the window thread's 5 ms timer longer than a frame is held against a witness:
    // a second thread ticking every 2 ms. When the whole process stalls (a loaded machine), the
    // witness stalls too and the gap is not the window thread's; when the witness kept ticking
    // through the gap, the window thread itself was blocked.
    QElapsedTimer clock;
    std::atomic<bool> stop{false};
    std::mutex witnessLock;
    std::vector<qint64> witness;
    std::thread witnessThread([&] {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> g(witnessLock);
            witness.push_back(clock.nsecsElapsed());
        }
    });
    constexpr qint64 kFrame = 1000000000 / 60;
    std::vector<std::pair<qint64, qint64>> gaps; // window gaps longer than a frame
    qint64 last = -1;
    int ticks = 0;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(5);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && now - last > kFrame)
            gaps.emplace_back(last, now);
        last = now;
        ++ticks;
    });
    clock.start();
    frame.start();
    console->automaticStop();
    // The window thread's own event loop (QTest's waits sleep between their rounds).
    QEventLoop loop;
    QObject::connect(console.get(), &ConsoleController::sequenceEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!ended)
        loop.exec();
    ASSERT_TRUE(ended) << view.lines.join('\n').toStdString();
    frame.stop();
    stop = true;
    witnessThread.join();
    // A gap is the window thread's own when the witness never paused longer than a frame in it.
    qint64 worst = 0;
    for (const auto &[from, to] : gaps) {
        qint64 previous = from, longest = 0;
        for (qint64 t : witness) {
            if (t <= from || t > to)
                continue;
            longest = std::max(longest, t - previous);
            previous = t;
        }
        longest = std::max(longest, to - previous);
        if (longest < kFrame)
            worst = std::max(worst, to - from);
    }
    EXPECT_TRUE(view.lines.join('\n').contains(texts.text(8173))) << view.lines.join('\n').toStdString();
    EXPECT_GT(ticks, 20);
    RecordProperty("worst_blocked_ms", QString::number(double(worst) / 1e6, 'f', 1).toStdString());
    // Two threads of one process are scheduled apart on a machine loaded beyond its processors:
    // the witness cannot tell a blocked window thread from a descheduled one there.
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    if (load > double(std::thread::hardware_concurrency()))
        GTEST_SKIP() << "machine overloaded (load " << load << "): longest lone gap " << double(worst) / 1e6 << " ms";
    EXPECT_EQ(worst, 0) << "the window thread alone was blocked for " << double(worst) / 1e6 << " ms";
    RecordProperty("frame_gaps", int(gaps.size()));
}
