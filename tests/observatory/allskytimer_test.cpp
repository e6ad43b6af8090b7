// The all-sky image timer against the simulator: the service platform's exposures and their
// schedule in the three modes, the log lines, the HTTP download behind Basic authentication,
// the separate box's image, and the PC camera's FTP fetch (pyftpdlib) with its failure count.
#include "allskytestsupport.h"

#include "observatory/console/allskytimer.h"
#include "observatory/console/netgrab.h"
#include "observatory/link/imagesessions.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/allskywindow.h"

#include "support/testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;
using test::AllSkyConsole;

namespace {

constexpr int kWait = 30000;

QByteArray jpeg(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

class AllSkyTimerTest : public ::testing::Test {
protected:
    // speed: the console's clock against the wall clock (0: it moves only when the test moves it).
    void start(int kind, int mode = 0, int speed = 2)
    {
        test::writeFile(served.filePath(QStringLiteral("sky.jpg")), jpeg(320, 240, Qt::darkBlue));
        c = std::make_unique<AllSkyConsole>(QStringList{QStringLiteral("--allsky-image"), served.filePath(QStringLiteral("sky.jpg"))},
                                            speed);
        ASSERT_TRUE(c->started());
        c->params.set(IntKey::Tarv_allsky_type, std::int16_t(kind));
        c->params.set(IntKey::Tarv_allsky_mode, std::int16_t(mode));
        c->params.set(LngKey::Tarv_allsky_http_port, c->sim->port("http_ser"));
        c->params.set(LngKey::Tarv_allsky_box_port, c->sim->port("http_box"));
        AllSkyServices s;
        s.workFolder = [this] { return work.path(); };
        s.httpPassword = [] { return QStringLiteral("melk_vorbin"); };
        s.sky = [this] { return sky; };
        s.sessions = sessions;
        timer = std::make_unique<AllSkyTimer>(*c->console, *c->platform, grab, c->texts, c->asker, std::move(s));
        connect();
    }
    void connect()
    {
        QObject::connect(timer.get(), &AllSkyTimer::showImage, [this](const QString &path, bool) { shown << path; });
        QObject::connect(timer.get(), &AllSkyTimer::clearImage, [this](const QString &text) { cleared << text; });
    }
    // One tick, run to its end (the timer itself stays stopped).
    void tick()
    {
        timer->timer().stop();
        timer->tick();
        idle();
    }
    void idle()
    {
        // A tick is over once it lets the next one run: the guard is private, so a second tick
        // that finds nothing to do is the probe; waits are checked by the console's timer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c->console->busy(); }, kWait));
    }
    QStringList exposures()
    {
        QStringList out;
        for (const QString &f : c->platformRequests())
            if (f.startsWith(u"tarv_cmd_allsky_exposure"))
                out << f;
        return out;
    }
    QStringList webRequests()
    {
        QStringList out;
        for (const QString &f : c->sim->frames())
            if (f.startsWith(u"H<"))
                out << f.mid(2);
        return out;
    }
    QStringList logged() const { return c->view.lines; }
    qint64 scheduledIn() const { return timer->AllSkyNextActionTime - c->console->clockNow(); }

    QTemporaryDir work, served;
    std::unique_ptr<AllSkyConsole> c;
    NetGrab grab;
    ImageSessions *sessions = nullptr;
    std::unique_ptr<AllSkyTimer> timer;
    AllSkySky sky{-1000, -30, -10, 0}; // night, no Moon: 30 s, gain 15
    QStringList shown, cleared;
};

} // namespace

TEST_F(AllSkyTimerTest, NormalModeExposesDownloadsAndShowsOnTheNextTick)
{
    start(1, 0);
    timer->switchOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->link->state().lamps[12] == LampGreen; }, kWait));
    EXPECT_TRUE(logged().contains(c->texts.text(8628)));
    EXPECT_EQ(cleared, QStringList{c->texts.text(8607)}) << "no image yet";
    EXPECT_TRUE(timer->timer().isActive());
    EXPECT_EQ(timer->timer().interval(), 100);

    tick();
    EXPECT_EQ(exposures(), QStringList{QStringLiteral("tarv_cmd_allsky_exposure;30;15;tarv_as;jpg;0;$")});
    EXPECT_EQ(timer->AllSkyFetchState, 1);
    EXPECT_TRUE(logged().contains(c->texts.text(8608) + QStringLiteral("30.0") + c->texts.text(8609) + QStringLiteral("15")));
    // 30 s exposure, polling 10: the download 33 s after the request.
    EXPECT_NEAR(double(scheduledIn()), 33000.0, 2500.0);
    EXPECT_FALSE(c->platform->connected());

    tick(); // too early: nothing
    EXPECT_TRUE(exposures().isEmpty());
    EXPECT_EQ(timer->AllSkyFetchState, 1);

    c->jump += 34000;
    tick(); // the download
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->AllSkyFetchState == 3; }, kWait)) << timer->AllSkyFetchState;
    EXPECT_EQ(test::readFile(work.filePath(QStringLiteral("tarv_as.jpg"))), test::readFile(served.filePath(QStringLiteral("sky.jpg"))));
    EXPECT_TRUE(webRequests().contains(QStringLiteral("ser /tarv_as.jpg")));
    EXPECT_TRUE(shown.isEmpty()) << "shown at the next tick";

    tick(); // shows, and asks for the next exposure at once
    EXPECT_EQ(shown, QStringList{work.filePath(QStringLiteral("tarv_as.jpg"))});
    EXPECT_EQ(exposures().size(), 1);
    // Unchanged exposure and gain: no second log line.
    EXPECT_EQ(logged().filter(c->texts.text(8608)).size(), 1);

    timer->switchOff();
    EXPECT_FALSE(timer->timer().isActive());
    EXPECT_EQ(c->link->state().lamps[12], LampDarkGreen);
    EXPECT_TRUE(logged().contains(c->texts.text(8631)));
    EXPECT_EQ(cleared.last(), c->texts.text(7747));
}

TEST_F(AllSkyTimerTest, ScheduleOfEachModeAndTheLogLines)
{
    start(1, 0);
    timer->switchOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->link->state().lamps[12] == LampGreen; }, kWait));
    struct Row {
        int mode;
        std::int32_t polling;
        std::int32_t brightness; // -1000: night, 30 s
        double seconds;          // next action after the request
        const char *end;         // end of the exposure command
    } rows[] = {
        {0, 10, 150, 13, ";0;$"},     // 0.003 s: polling + 3
        {0, 10, -1000, 33, ";0;$"},   // 30 s: exposure + 3
        {0, 40, -1000, 43, ";0;$"},   // 30 s within a 40 s polling
        {1, 20, -1000, 33, ";1;$"},
        {1, 60, -1000, 63, ";1;$"},
    };
    for (const Row &r : rows) {
        c->params.set(IntKey::Tarv_allsky_mode, std::int16_t(r.mode));
        c->params.set(LngKey::Tarv_allsky_polling, r.polling);
        c->link->state().CloudWatcherBrightness = r.brightness;
        timer->AllSkyFetchState = 0;
        c->sim->command(QStringLiteral("ser status idle"));
        c->jump += 100000;
        tick();
        const QStringList sent = exposures();
        ASSERT_EQ(sent.size(), 1) << r.mode << " " << r.polling;
        EXPECT_TRUE(sent[0].endsWith(QString::fromLatin1(r.end))) << sent[0].toStdString();
        EXPECT_NEAR(double(scheduledIn()), r.seconds * 1000, 2500.0) << r.mode << " " << r.polling;
    }
    // 0.003 s with gain 1, on one line; then 30 s: a change to 30 s is always logged.
    const QStringList lines = logged().filter(c->texts.text(8608));
    EXPECT_EQ(lines.value(0), c->texts.text(8608) + QStringLiteral("0.0030") + c->texts.text(8609) + QStringLiteral("1"));
    EXPECT_EQ(lines.value(1), c->texts.text(8608) + QStringLiteral("30.0") + c->texts.text(8609) + QStringLiteral("15"));
    EXPECT_EQ(lines.size(), 2);

    // Twilight: a new exposure at each request, yet one line per 300 s at most.
    c->params.set(IntKey::Tarv_allsky_mode, 0);
    c->link->state().CloudWatcherBrightness = -1000;
    for (double s : {-10.0, -9.0, -8.0}) {
        sky.sunAltitude = s;
        timer->AllSkyFetchState = 0;
        c->sim->command(QStringLiteral("ser status idle"));
        c->jump += 70000;
        tick();
    }
    EXPECT_EQ(logged().filter(c->texts.text(8608)).size(), 3) << "only the first twilight change within 300 s";
    c->jump += 301000;
    sky.sunAltitude = -7;
    timer->AllSkyFetchState = 0;
    c->sim->command(QStringLiteral("ser status idle"));
    tick();
    EXPECT_EQ(logged().filter(c->texts.text(8608)).size(), 4);
}

TEST_F(AllSkyTimerTest, PassiveModeOnlyDownloadsAndABusyPlatformIsLogged)
{
    start(1, 2);
    timer->switchOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->link->state().lamps[12] == LampGreen; }, kWait));
    EXPECT_TRUE(logged().contains(c->texts.text(8630)));
    tick();
    EXPECT_TRUE(exposures().isEmpty());
    EXPECT_NEAR(double(scheduledIn()), 33000.0, 2500.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->AllSkyFetchState == 3; }, kWait));
    tick();
    EXPECT_EQ(shown.size(), 1);

    // Normal mode on a busy platform: a warning, no download follows.
    c->params.set(IntKey::Tarv_allsky_mode, 0);
    c->sim->command(QStringLiteral("ser status busy"));
    c->jump += 40000;
    tick();
    EXPECT_TRUE(logged().contains(QStringLiteral("Warning: all-sky system acquisition is busy. Cannot launch All-Sky exposure.")));
    EXPECT_EQ(timer->AllSkyFetchState, 0);
    c->sim->command(QStringLiteral("ser reply tarv_ret_allsky_status;error;5;$"));
    c->jump += 40000;
    tick();
    EXPECT_TRUE(logged().contains(QStringLiteral("Error: cannot launch All-Sky exposure (status 9)")));

    // The platform switched off in the settings: ticks do nothing.
    (void)c->platformRequests();
    c->params.set(IntKey::Tarv_controllerser_enabled, 0);
    c->jump += 40000;
    tick();
    EXPECT_TRUE(c->platformRequests().isEmpty());
}

// The management window's loop stop and the timer's exposure overlap on the one connection to
// the platform, which answers them in their order: the exposure "busy" (the loop runs), the
// stop "stopped". Each request takes the status sent for it: the stop is reported done and the
// timer logs the busy platform.
TEST_F(AllSkyTimerTest, AnOverlappingStopAndExposureEachTakeTheirOwnStatus)
{
    start(1, 0);
    c->sim->command(QStringLiteral("ser status ready;tarv_as.jpg;4;loop;0;1"));
    // The window holds the link, so that both requests leave on it at once.
    bool held = false;
    c->platform->Open([&](bool ok) { held = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return held; }, kWait));
    c->sim->command(QStringLiteral("ser delay 0.15"));
    (void)c->platformRequests();
    timer->timer().stop();
    timer->tick();
    std::optional<bool> stopped;
    c->platform->StopAllSkyLoop([&](bool ok) { stopped = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.has_value(); }, kWait));
    idle();
    EXPECT_TRUE(*stopped);
    EXPECT_TRUE(c->asker.messages.isEmpty()) << c->asker.messages.join(u'|').toStdString();
    EXPECT_TRUE(logged().contains(QStringLiteral("Warning: all-sky system acquisition is busy. Cannot launch All-Sky exposure.")))
        << logged().join(u'\n').toStdString();
    EXPECT_EQ(timer->AllSkyFetchState, 0);
    const QStringList sent = c->platformRequests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].startsWith(u"tarv_cmd_allsky_exposure;"));
    EXPECT_EQ(sent[1], QStringLiteral("tarv_cmd_allsky_stop;$"));
    c->platform->Close();
}

// The all-sky timer's exposure, left unanswered by the platform, and the all-sky window's
// buttons clicked during its wait, the clock moved by the test: the status query answered
// only after the exposure's wait ended, the time-lapse loop that the platform answers with its
// "ready" status, and a loop stop whose "stopped" comes twice. The window shows its own
// reply; the timer logs that its exposure had none.
TEST_F(AllSkyTimerTest, TheWindowsRequestsDuringAnUnansweredExposureReadTheirOwnReplies)
{
    const struct {
        const char *name;
        const char *button;
        const char *request;           // what the button sends the platform
        const char *firstStatus;       // the platform's status when the window opens
        qint64 clickedAfterMs;         // after the exposure request
        qint64 answeredAfterMs;        // after the button's request
        std::vector<const char *> replies;
        const char *windowShows;
    } rows[] = {
        {"a status answered 2.6 s late", "cmdAllskyRefresh", "tarv_cmd_allsky_status;$", "idle", 1000, 2600,
         {"tarv_ret_allsky_status;started;$"}, "An acquisition process has started"},
        {"the loop answered with its ready status", "cmdAllSkyLaunchTimeLapse", "tarv_cmd_allsky_loop;", "idle", 500, 100,
         {"tarv_ret_allsky_status;ready;tarv_as.jpg;8;loop;0;1;$"}, nullptr},
        {"a stopped sent twice", "cmdAllSkyStopTimeLapse", "tarv_cmd_allsky_stop;$", "ready;tarv_as.jpg;4;loop;0;1", 1000, 300,
         {"tarv_ret_allsky_status;stopped;$", "tarv_ret_allsky_status;stopped;$"}, "Acquisition loop has been stopped"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        start(1, 0, 0);
        test::HeldPlatform platform;
        ASSERT_TRUE(platform.server.isListening());
        c->params.set(LngKey::Tarv_port_ser, platform.server.serverPort());
        AllSkyWindow window(*c->console, *c->platform, c->texts, c->asker);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The window's first status.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.got("tarv_cmd_allsky_status;$"); }, kWait));
        test::advance(*c, 200);
        platform.answer((QByteArray("tarv_ret_allsky_status;") + row.firstStatus + ";$").constData());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.working(); }, kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->platform->connected(); }, kWait));
        platform.received.clear();

        // The timer's exposure, which the platform leaves unanswered.
        timer->timer().stop();
        timer->tick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.got("tarv_cmd_allsky_exposure;"); }, kWait));
        // The clock moves in the steps the requests take (a pause, then its wait), so that
        // each wait starts when it would on a running clock.
        test::advance(*c, 300);
        test::advance(*c, row.clickedAfterMs - 300);
        ASSERT_TRUE(window.control(QString::fromLatin1(row.button))->isEnabled()) << window.statusLabel()->text().toStdString();
        QTest::mouseClick(window.control(QString::fromLatin1(row.button)), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform.got(row.request); }, kWait)) << platform.received.toStdString();
        if (row.answeredAfterMs > 200) {
            test::advance(*c, 200);
            test::advance(*c, row.answeredAfterMs - 200);
        } else {
            test::advance(*c, row.answeredAfterMs);
        }
        QSignalSpy arrived(c->link.get(), &ControllerLink::allSkyStatusArrived);
        for (const char *reply : row.replies) {
            const qsizetype before = arrived.count();
            platform.answer(reply);
            ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() > before; }, kWait)) << reply;
            test::advance(*c, 0);
        }
        if (!row.windowShows) {
            // The window's status refresh after the launch reads the platform's loop.
            test::advance(*c, 200);
            test::advance(*c, 1000);
            ASSERT_TRUE(QTest::qWaitFor([&] { return platform.received.count("tarv_cmd_allsky_status;$") == 1; }, kWait));
            test::advance(*c, 200);
            platform.answer("tarv_ret_allsky_status;ready;tarv_as.jpg;8;loop;0;1;$");
        }
        // Every wait is over.
        for (int i = 0; i < 4; ++i)
            test::advance(*c, 1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.working() && !c->console->busy(); }, kWait));
        const QString shown = window.statusLabel()->text();
        if (row.windowShows)
            EXPECT_EQ(shown, QString::fromLatin1(row.windowShows));
        else
            EXPECT_EQ(shown, QStringLiteral("Ready   file=tarv_as.jpg   ID=8   msg=loop   single=0   loop=1"));
        EXPECT_TRUE(c->asker.messages.isEmpty()) << c->asker.messages.join(u'|').toStdString();
        EXPECT_TRUE(logged().contains(QStringLiteral("Warning: no status after launching All-Sky exposure")))
            << logged().join(u'\n').toStdString();
        EXPECT_TRUE(logged().filter(QStringLiteral("Error: cannot launch")).isEmpty()) << logged().join(u'\n').toStdString();
        EXPECT_EQ(timer->AllSkyFetchState, 0);
        window.close();
        timer.reset();
        c.reset();
    }
}

TEST_F(AllSkyTimerTest, SwitchingOnIsRefusedWhileThePlatformWorks)
{
    start(1, 0);
    // Each refusal logs the platform's own line and starts nothing.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    struct Row {
        const char *status; // the simulator's all-sky status; empty: the platform is unreachable
        const char *log;
    } refusals[] = {
        {"", "Error: unable to get the All-Sky status from the Service Platform"},
        {"started", "Error: an acquisition has just been launched"},
        {"busy", "Error: All-Sky image acquisition is already under way"},
        {"ready;tarv_as.jpg;4;loop;0;1", "Error: an acquisition loop is under way"},
        {"ready;tarv_as.jpg;4;single;1;0", "Error: an acquisition is under way"},
    };
    const qint32 port = c->params.get(LngKey::Tarv_port_ser);
    for (const Row &r : refusals) {
        const QString status = QString::fromLatin1(r.status);
        c->params.set(LngKey::Tarv_port_ser, status.isEmpty() ? qint32(closedPort) : port);
        if (!status.isEmpty())
            c->sim->command(QStringLiteral("ser status ") + status);
        c->view.lines.clear();
        timer->switchOn();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !logged().isEmpty(); }, kWait)) << r.log;
        EXPECT_EQ(logged(), QStringList{QString::fromLatin1(r.log)});
        EXPECT_FALSE(timer->timer().isActive()) << r.log;
        EXPECT_NE(c->link->state().lamps[12], LampGreen) << r.log;
    }
    c->params.set(LngKey::Tarv_port_ser, port);

    // Time-lapse: the cache question, answered Yes, clears it before the start.
    c->sim->command(QStringLiteral("ser status idle"));
    c->params.set(IntKey::Tarv_allsky_mode, 1);
    c->asker.answers.push_back(Answer::Yes);
    timer->switchOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->link->state().lamps[12] == LampGreen; }, kWait));
    EXPECT_EQ(c->asker.questions, QStringList{c->texts.text(8624) + u'|' + c->texts.text(8623)});
    EXPECT_TRUE(c->platformRequests().contains(QStringLiteral("tarv_cmd_allsky_clear;$")));
    EXPECT_TRUE(logged().contains(c->texts.text(8629)));
    EXPECT_EQ(c->link->state().lampTips[12], QStringLiteral("La caméra All-sky est en marche"));

    // Disabled platform: refused with its line, nothing sent.
    timer->switchOff();
    c->params.set(IntKey::Tarv_controllerser_enabled, 0);
    (void)c->platformRequests();
    timer->switchOn();
    EXPECT_TRUE(logged().contains(QStringLiteral("Error: access to Service Controller is not enabled")));
    EXPECT_FALSE(timer->timer().isActive());
    EXPECT_TRUE(c->platformRequests().isEmpty());
}

// Passive mode asks the platform nothing; the image of the last run shows at once while it is
// at most 15 minutes old; off during a download cancels it without an event.
TEST_F(AllSkyTimerTest, PassiveSwitchShowsARecentImageAndOffCancelsTheDownload)
{
    start(1, 2);
    const QString file = work.filePath(QStringLiteral("tarv_as.jpg"));
    auto age = [&](int minutes) {
        test::writeFile(file, jpeg(64, 48, Qt::darkBlue));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes), QFileDevice::FileModificationTime));
    };
    struct Row {
        int minutes; // -1: no file
        bool shown;
    } rows[] = {{10, true}, {14, true}, {16, false}, {20, false}, {-1, false}};
    for (const Row &r : rows) {
        if (r.minutes < 0)
            QFile::remove(file);
        else
            age(r.minutes);
        shown.clear();
        cleared.clear();
        c->view.lines.clear();
        (void)c->platformRequests();
        timer->switchOn();
        EXPECT_EQ(logged(), QStringList{c->texts.text(8630)}) << r.minutes;
        EXPECT_TRUE(timer->timer().isActive());
        EXPECT_EQ(c->link->state().lamps[12], LampGreen);
        if (r.shown) {
            EXPECT_EQ(shown, QStringList{file}) << r.minutes;
            EXPECT_TRUE(cleared.isEmpty()) << r.minutes;
        } else {
            EXPECT_TRUE(shown.isEmpty()) << r.minutes;
            EXPECT_EQ(cleared, QStringList{c->texts.text(8607)}) << r.minutes;
        }
        timer->timer().stop();
        EXPECT_TRUE(c->platformRequests().isEmpty()) << "no status request in passive mode";
    }

    // Off while the image downloads: cancelled (no event), the lamp and picture stopped.
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QSignalSpy failed(&grab, &NetGrab::DownloadFailed);
    QSignalSpy complete(&grab, &NetGrab::DownloadComplete);
    grab.DownloadStart(QStringLiteral("http://127.0.0.1:%1/tarv_as.jpg").arg(silent.serverPort()));
    timer->AllSkyFetchState = 2;
    cleared.clear();
    c->view.lines.clear();
    timer->switchOff();
    EXPECT_EQ(logged(), QStringList{c->texts.text(8631)});
    EXPECT_FALSE(timer->timer().isActive());
    EXPECT_EQ(timer->AllSkyFetchState, 0);
    EXPECT_EQ(c->link->state().lamps[12], LampDarkGreen);
    EXPECT_EQ(c->link->state().lampTips[12], QStringLiteral("La caméra All-sky est arrêtée"));
    EXPECT_EQ(cleared, QStringList{c->texts.text(7747)});
    QTest::qWait(300);
    EXPECT_EQ(failed.size(), 0);
    EXPECT_EQ(complete.size(), 0);
}

TEST_F(AllSkyTimerTest, TheBoxImageOnceAMinuteAndASlowOneIsNotShownAtItsTick)
{
    start(2);
    timer->switchOn();
    EXPECT_EQ(c->link->state().lamps[12], LampGreen);
    tick();
    EXPECT_EQ(timer->timer().interval(), 60000);
    EXPECT_EQ(shown, QStringList{work.filePath(QStringLiteral("tarv_as.jpg"))});
    EXPECT_TRUE(webRequests().contains(QStringLiteral("box /allsky/latest_pad.jpg")));
    EXPECT_FALSE(webRequests().contains(QStringLiteral("ser /tarv_as.jpg")));

    // 3 s late at the server, 3 s on the console's clock (1.5 s of the wall clock): not shown.
    c->sim->command(QStringLiteral("http slow"));
    tick();
    EXPECT_EQ(shown.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timer->AllSkyFetchState == 3; }, kWait)) << "completes later";
    EXPECT_EQ(shown.size(), 1);

    // A picture cut short is saved and handed over; the panel shows an empty picture for it.
    c->sim->command(QStringLiteral("http broken"));
    tick();
    EXPECT_EQ(shown.size(), 2);
    timer->switchOff();
    EXPECT_EQ(c->link->state().lamps[12], LampDarkGreen);
}

TEST_F(AllSkyTimerTest, ThePcCameraByFtpIsSwitchedOffAtItsThirdFailure)
{
    // pyftpdlib serves tarv/cameras/tarv_as.jpg of a temporary root.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("tarv/cameras"));
    const QByteArray image = jpeg(160, 120, Qt::darkGreen);
    test::writeFile(root.filePath(QStringLiteral("tarv/cameras/tarv_as.jpg")), image);
    QProcess ftp;
    ftp.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"), QStringLiteral("import sys, logging\n"
                                                    "from pyftpdlib.authorizers import DummyAuthorizer\n"
                                                    "from pyftpdlib.handlers import FTPHandler\n"
                                                    "from pyftpdlib.servers import FTPServer\n"
                                                    "logging.disable(logging.CRITICAL)\n"
                                                    "a = DummyAuthorizer(); a.add_user('astro', 'pw', sys.argv[1], perm='elr')\n"
                                                    "class H(FTPHandler): authorizer = a\n"
                                                    "s = FTPServer(('127.0.0.1', 0), H)\n"
                                                    "print(s.address[1], flush=True)\n"
                                                    "s.serve_forever()\n"),
               root.path()});
    ASSERT_TRUE(ftp.waitForStarted(5000) && ftp.waitForReadyRead(20000));
    const int ftpPort = ftp.readLine().trimmed().toInt();

    // The console first, then the sessions over its capability map.
    start(0);
    c->link->state().capabilities[std::size_t(Capability::vcas)] = 2;
    c->params.set(LngKey::Tarv_ftp_port_pc, ftpPort);
    ImageSessionServices s;
    s.controllerHost = [](int) { return QStringLiteral("127.0.0.1"); };
    s.ftpUser = [] { return QStringLiteral("astro"); };
    s.ftpPassword = [] { return QStringLiteral("pw"); };
    ImageSessions own(c->params, c->texts, c->link->state().capabilities, s);
    ASSERT_EQ(own.OpenAllSkyFtpSession(), -1);
    own.AllSkyFtpInUse = -1;
    AllSkyServices services;
    services.workFolder = [this] { return work.path(); };
    services.sessions = &own;
    timer = std::make_unique<AllSkyTimer>(*c->console, *c->platform, grab, c->texts, c->asker, std::move(services));
    connect();

    // The lamp is the controller's: grey, the picture says "Non connecté" and the timer stops.
    timer->timer().start(500);
    timer->tick();
    idle();
    EXPECT_EQ(cleared.last(), c->texts.text(7747));
    EXPECT_FALSE(timer->timer().isActive());

    c->link->state().lamps[12] = LampGreen;
    ASSERT_EQ(own.OpenAllSkyFtpSession(), -1);
    own.AllSkyFtpInUse = -1;
    tick();
    EXPECT_EQ(test::readFile(work.filePath(QStringLiteral("tarv_as.jpg"))), image);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(timer->AllSkyFtpFailures, 0);

    // The file goes: two failures are borne, a success in between resets the count.
    QFile::remove(root.filePath(QStringLiteral("tarv/cameras/tarv_as.jpg")));
    tick();
    tick();
    EXPECT_EQ(timer->AllSkyFtpFailures, 2);
    EXPECT_TRUE(c->asker.messages.isEmpty());
    test::writeFile(root.filePath(QStringLiteral("tarv/cameras/tarv_as.jpg")), image);
    tick();
    EXPECT_EQ(timer->AllSkyFtpFailures, 0);
    QFile::remove(root.filePath(QStringLiteral("tarv/cameras/tarv_as.jpg")));
    tick();
    tick();
    tick();
    EXPECT_EQ(c->asker.messages, QStringList{c->texts.text(7999) + QStringLiteral(" [E]")});
    EXPECT_EQ(timer->AllSkyFtpFailures, 0);
    EXPECT_EQ(own.allSkySession(), nullptr) << "the session is closed with the camera";

    ftp.kill();
    ftp.waitForFinished(3000);
}

// The console's one all-sky picture (the camera panel's imgAllSky): stretched to its control,
// decoded and scaled off the window thread; a broken file leaves it empty, and a clearing that
// comes before the decoded picture wins.
TEST(AllSkyPicture, DecodedOffTheWindowThreadStretchedAndABrokenOneLeavesItEmpty)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.jpg")), broken = dir.filePath(QStringLiteral("broken.jpg"));
    const QByteArray bytes = jpeg(1920, 1080, Qt::darkCyan);
    test::writeFile(good, bytes);
    test::writeFile(broken, QByteArrayLiteral("<html>404 Not Found</html>"));
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    CameraPanel panel(*c.console, c.texts, {}, {});
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QLabel *image = panel.picture(AllSkyCamera);
    QLabel *noImage = panel.noImageLabel(AllSkyCamera);
    ASSERT_EQ(image->objectName(), QStringLiteral("imgAllSky"));
    panel.showNoImage(AllSkyCamera, c.texts.text(8607));
    EXPECT_TRUE(noImage->isVisible());
    EXPECT_EQ(noImage->text(), c.texts.text(8607));
    panel.loadPicture(AllSkyCamera, good);
    panel.hideNoImage(AllSkyCamera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->pixmap().isNull(); }, kWait));
    // Scaled while decoded: the kept image is the picture's size, not the file's.
    EXPECT_EQ(panel.shownImage(AllSkyCamera).size(), image->size());
    const QPixmap p = image->pixmap();
    EXPECT_EQ(p.size(), image->size()) << "stretched, not letter-boxed";
    EXPECT_NEAR(qBlue(p.toImage().pixel(p.width() / 2, p.height() / 2)), 128, 8);
    EXPECT_FALSE(noImage->isVisible());
    panel.grab().save(QStringLiteral("/tmp/qor-allsky-picture.png"));
    panel.loadPicture(AllSkyCamera, broken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->pixmap().isNull(); }, kWait));
    // A clearing that comes before the decoded picture wins.
    panel.loadPicture(AllSkyCamera, good);
    panel.loadPicture(AllSkyCamera, {});
    QTest::qWait(500);
    EXPECT_TRUE(image->pixmap().isNull());
}
