// While the console runs an automatic shut-down against the observatory simulator (mount
// parked, roof closed, with their waits), with the alarm timer ticking every second, the window
// thread is never blocked outside its event wait for as long as a frame (1/60 s): the sequence's
// waits are deadlines on the console's clock, never a sleep or a blocking call.
//
// A 5 ms timer of the window thread measures each gap between its ticks. A gap longer than a
// frame is the thread's own only for the part it spent running, or blocked in a call outside
// its event wait:
// - /proc/thread-self/schedstat gives the time it ran on a processor and the time it waited in
//   the run queue for one (the machine's load, not the thread's);
// - a watcher thread samples, every millisecond, where the window thread sleeps
//   (/proc/self/task/<tid>/stat and .../syscall): in its event wait's poll it is idle, in any
//   other call it is blocked (a file synced, a socket read, a sleep), which is its own hold.
// What is left of a gap (neither run, queued, idle nor blocked) is time the virtual machine's
// processor was taken away by its host; the test records it, it does not count it.
#include "observatory/console/alarms.h"

#include "consolefixture.h"
#include "core/colourhelpers.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <chrono>
#include <vector>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/syscall.h>
#include <unistd.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;

namespace {

class ShutDownLag : public test::ConsoleFixture {};

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Samples where a thread sleeps, from a thread of its own: the time (ns) it was seen idle in
// its event wait and blocked in any other call, summed until taken.
class SleepWatcher {
public:
    explicit SleepWatcher(long tid)
        : m_stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid).toStdString()),
          m_syscall(QStringLiteral("/proc/self/task/%1/syscall").arg(tid).toStdString()), m_thread([this] { run(); })
    {
    }
    ~SleepWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 takeIdle() { return m_idle.exchange(0); }
    qint64 takeBlocked() { return m_blocked.exchange(0); }
    bool readable() const { return m_readable; }

private:
    void run()
    {
        qint64 previous = monotonicNs();
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const qint64 now = monotonicNs();
            // A sample stands for the time since the one before, at most 2 ms: a longer interval
            // means the watcher itself did not run, and nothing is known of it.
            const qint64 span = std::min<qint64>(now - previous, 2000000);
            previous = now;
            char state = 0;
            long call = 0;
            if (FILE *f = std::fopen(m_stat.c_str(), "r")) {
                char buf[512];
                const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
                buf[n] = 0;
                std::fclose(f);
                if (const char *close = std::strrchr(buf, ')'); close && close[1] == ' ')
                    state = close[2];
            }
            if (state != 'S' && state != 'D')
                continue;
            FILE *f = std::fopen(m_syscall.c_str(), "r");
            if (!f) {
                m_readable = false;
                continue;
            }
            // "running" when it woke up in between: no sample.
            const bool sleeping = std::fscanf(f, "%ld", &call) == 1;
            std::fclose(f);
            if (!sleeping)
                continue;
            // The event dispatcher waits in poll or ppoll.
            if (call == SYS_poll || call == SYS_ppoll)
                m_idle += span;
            else
                m_blocked += span;
        }
    }

    std::string m_stat, m_syscall;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readable{true};
    std::atomic<qint64> m_idle{0}, m_blocked{0};
    std::thread m_thread;
};

} // namespace

TEST_F(ShutDownLag, SequenceWaitsNeverHoldTheWindowThread)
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

    QElapsedTimer clock;
    // The thread's scheduler account at one instant: run and run-queue times (ns); run < 0 when
    // it cannot be read.
    struct Account {
        qint64 wall = 0, run = -1, runQueue = 0;
    };
    const auto account = [&clock] {
        Account a;
        a.wall = clock.nsecsElapsed();
        long long run = -1, wait = 0;
        if (FILE *f = std::fopen("/proc/thread-self/schedstat", "r")) {
            if (std::fscanf(f, "%lld %lld", &run, &wait) != 2)
                run = -1;
            std::fclose(f);
        }
        a.run = run;
        a.runQueue = wait;
        return a;
    };
    constexpr qint64 kFrame = 1000000000 / 60;
    qint64 worstOwn = 0;     // the longest hold of the thread itself: running or blocked
    qint64 worstRan = 0;     // the longest time run on a processor in a gap
    qint64 worstBlocked = 0; // the longest time blocked outside the event wait in a gap
    qint64 worstGap = 0;     // the longest gap less its run-queue wait
    qint64 worstTaken = 0;   // the longest time neither run, queued, idle nor blocked
    int gaps = 0;            // window gaps longer than a frame
    bool accounted = true;   // the scheduler account could be read
    int ticks = 0;
    Account last;
    SleepWatcher watcher(long(syscall(SYS_gettid)));
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(5);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const Account now = account();
        const qint64 idle = watcher.takeIdle();
        const qint64 blocked = watcher.takeBlocked();
        accounted = accounted && now.run >= 0;
        const qint64 gap = now.wall - last.wall;
        if (ticks > 0 && gap > kFrame) {
            ++gaps;
            const qint64 ran = now.run - last.run;
            const qint64 queued = now.runQueue - last.runQueue;
            worstOwn = std::max(worstOwn, ran + blocked);
            worstRan = std::max(worstRan, ran);
            worstBlocked = std::max(worstBlocked, blocked);
            worstGap = std::max(worstGap, gap - queued);
            worstTaken = std::max(worstTaken, gap - ran - queued - idle - blocked);
        }
        ++ticks;
        last = now;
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
    EXPECT_TRUE(view.lines.join('\n').contains(texts.text(8173))) << view.lines.join('\n').toStdString();
    EXPECT_GT(ticks, 20);
    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1).toStdString(); };
    RecordProperty("worst_own_hold_ms", ms(worstOwn));
    RecordProperty("worst_ran_ms", ms(worstRan));
    RecordProperty("worst_blocked_ms", ms(worstBlocked));
    RecordProperty("worst_gap_less_run_queue_ms", ms(worstGap));
    RecordProperty("worst_host_taken_ms", ms(worstTaken));
    if (!accounted || !watcher.readable())
        GTEST_SKIP() << "no scheduler account for the thread (/proc/thread-self/schedstat, /proc/self/task/*/syscall)";
    // The thread never blocks in a call outside its event wait for a frame: a sequence wait
    // that slept or blocked would show here for a second or more.
    constexpr qint64 kFrameLimit = 16000000;
    EXPECT_LE(worstBlocked, kFrameLimit) << "the window thread was blocked for " << ms(worstBlocked) << " ms";
    // Its computing in one gap is bounded too. Quiet, it runs at most a few milliseconds in a
    // gap; under load it has been seen at 20 ms, because this virtual machine's guest counts
    // the time its host takes the processor away from a running thread as the thread's own
    // (it keeps no stolen-time account): the bound is what was seen under load, with a margin.
    constexpr qint64 kRunLimit = 25000000;
    EXPECT_LE(worstRan, kRunLimit) << "the window thread ran for " << ms(worstRan) << " ms in one gap";
    RecordProperty("frame_gaps", gaps);
}
