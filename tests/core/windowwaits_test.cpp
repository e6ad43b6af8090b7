// The record of the waits that let the window's events run: what counts as being inside one
// (a wait alive, an event loop above the program's own), the order in which they are asked
// to end, waits that begin while the others are being ended, and the events let run once.
#include "core/windowwaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace {

struct EndingReset {
    ~EndingReset() { core::StopEndingWindowWaits(); }
};

} // namespace

TEST(WindowWaits, InsideAWaitOrANestedLoop)
{
    const int base = QThread::currentThread()->loopLevel();
    EXPECT_FALSE(core::InsideWindowWait(base));
    {
        const core::WindowWait wait;
        EXPECT_TRUE(core::InsideWindowWait(base));
    }
    EXPECT_FALSE(core::InsideWindowWait(base));
    // A nested event loop (a modal dialog's, a box's) counts, without any wait of ours.
    bool inside = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        inside = core::InsideWindowWait(base);
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(inside);
    // Events let run once are a wait while they run.
    bool insideOnce = false;
    QTimer::singleShot(0, [&] { insideOnce = core::InsideWindowWait(base); });
    QElapsedTimer guard;
    guard.start();
    while (!insideOnce && guard.elapsed() < 5000)
        core::LetEventsRun();
    EXPECT_TRUE(insideOnce);
    EXPECT_FALSE(core::InsideWindowWait(base));
}

TEST(WindowWaits, EndedInnermostFirstAndThoseThatBeginMeanwhileAtOnce)
{
    const EndingReset reset;
    std::vector<std::string> ended;
    const core::WindowWait outer([&] { ended.push_back("outer"); });
    const core::WindowWait awaited; // no way to stop it: skipped, not in the way of the others
    {
        const core::WindowWait inner([&] { ended.push_back("inner"); });
        EXPECT_FALSE(core::EndingWindowWaits());
        core::EndWindowWaits();
        EXPECT_EQ(ended, (std::vector<std::string>{"inner", "outer"}));
        EXPECT_TRUE(core::EndingWindowWaits());
    }
    ended.clear();
    {
        const core::WindowWait late([&] { ended.push_back("late"); });
        EXPECT_EQ(ended, (std::vector<std::string>{"late"})) << "a wait begun while the waits end is ended at once";
    }
    core::StopEndingWindowWaits();
    ended.clear();
    {
        const core::WindowWait after([&] { ended.push_back("after"); });
        EXPECT_TRUE(ended.empty());
    }
}
