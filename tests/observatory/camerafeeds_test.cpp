// The console's camera feeds against real peers: the observatory simulator for the frames and
// lamps, python3-pyftpdlib for the webcam images, and the loopback camera server for the IP
// video (Basic authentication, channel switch, a server that never answers).
#include "observatory/console/allskytimer.h"
#include "observatory/console/camerafeeds.h"
#include "observatory/console/netgrab.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"
#include "observatory/link/imagesessions.h"

#include "camerahttpsim.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"
#include "recordingview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {

// Upper limit in milliseconds for the slow waits on the simulator. qWaitFor returns as soon as its
// condition holds, so the full minute is spent only when a test is about to fail.
constexpr int kWait = 60000;

// Stands in for the operator. Questions are recorded as "title|text" and answered from the front
// of answers, one entry per question; messages are collected so that a test can compare them
// afterwards instead of a dialog blocking the run.
class Asker : public ConsoleAsker {
public:
    Answer ask(const QString &title, const QString &text, bool) override
    {
        questions << title + u'|' + text;
        // A question the test did not prepare for gets No, so it neither blocks nor takes an
        // answer from an empty queue, and still shows up in questions.
        if (answers.empty())
            return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // The suffix keeps the kind of message comparable along with its text: " [E]" for an error, "
    // [I]" for information, nothing for a plain message.
    void message(const QString &text, bool error) override { messages << text + (error ? QStringLiteral(" [E]") : QString()); }
    void information(const QString &text) override { messages << text + QStringLiteral(" [I]"); }
    QString input(const QString &, const QString &) override { return {}; }
    int maintenanceTarget() override { return 3; }
    std::deque<Answer> answers;
    QStringList questions, messages;
};

// Remembers what the feeds showed: "camera=path" per picture load, label texts, the view.
class FeedView : public CameraFeedView {
public:
    void loadPicture(int camera, const QString &path) override
    {
        // The bytes are copied at the moment of loading, because the feeds reuse the same file
        // names and a later download would replace what was shown. An empty path stands for a
        // cleared picture.
        pictures[camera] = path.isEmpty() ? QByteArray() : readAll(path);
        loads << QStringLiteral("%1=%2").arg(camera).arg(QFileInfo(path).fileName());
    }
    void showNoImage(int camera, const QString &text) override { labels[camera] = text; }
    void hideNoImage(int camera) override { labels[camera] = QString(); }
    // Answers from the visible flag, which a test may also set directly: clearing it plays the
    // user closing the window without going through highResClose(), so closes does not count it.
    bool highResVisible() const override { return visible; }
    void highResWaiting(bool shown) override { waiting = shown; }
    void highResLoad(const QString &path) override { highRes = path.isEmpty() ? QByteArray() : readAll(path); }
    void highResShow() override { visible = true; }
    void highResClose() override
    {
        visible = false;
        ++closes;
    }
    bool roundRobinTicked() const override { return roundRobin; }
    bool outsideTicked() const override { return outside; }
    void info(const QString &text) override { infos << text; }
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // The marker sets a file that could not be opened apart from an empty picture, which is an
        // empty array. A comparison with QByteArray() therefore fails if a missing file's path was
        // passed on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QMap<int, QByteArray> pictures;
    QMap<int, QString> labels;
    QStringList loads, infos;
    bool visible = false, waiting = false, roundRobin = false, outside = false;
    QByteArray highRes;
    int closes = 0;
};

// Python script for the FTP peer. Port 0 lets the system pick a free port, and the first line
// printed is that port, which start() reads. The flush is needed because the output goes to a pipe
// and would otherwise stay in Python's buffer. With "-c" the served folder arrives as sys.argv[1].
// The permissions 'elr' allow changing folder, listing and reading, but no writing.
const char *FtpServer = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.disable(logging.CRITICAL)
a = DummyAuthorizer(); a.add_user('astro', 'p@ss', sys.argv[1], perm='elr')
class H(FTPHandler):
    authorizer = a
    def on_file_sent(self, file): print('sent', file, flush=True)
s = FTPServer(('127.0.0.1', 0), H)
print(s.address[1], flush=True)
s.serve_forever()
)";

// Fixture that joins the real console objects to the three peers. Tests call start() themselves
// instead of relying on SetUp(), since one of them passes extra simulator arguments. From then on
// a test acts through feeds and checks three sides: the frames in sim, the pictures and labels in
// feedView, and the messages in asker.
class Feeds : public ::testing::Test {
public:
    // Starts the peers first, because their ports go into params before the link and the feeds are
    // built, then connects and returns once the webcams and the video are available. It returns
    // void as the ASSERT macros require.
    void start(const QStringList &simArgs = {})
    {
        QDir(ftpRoot.path()).mkpath(QStringLiteral("tarv/webcams"));
        putWebcamImage(1, "\xff\xd8" "WEBCAM1");
        putWebcamImage(2, "\xff\xd8" "WEBCAM2");
        ftp.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(FtpServer), ftpRoot.path()});
        ASSERT_TRUE(ftp.waitForStarted(10000) && ftp.waitForReadyRead(30000));
        const int ftpPort = ftp.readLine().trimmed().toInt();
        // toInt() gives 0 for a line that is no number, so a script that printed something other
        // than its port is caught here and not later as a failing download.
        ASSERT_GT(ftpPort, 0);
        ASSERT_GT(http.port, 0);

        sim = std::make_unique<test::ObservatorySim>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("50")} + simArgs);
        ASSERT_TRUE(sim->started());
        sim->pointAt(params);
        params.set(IntKey::Tarv_time_out, 30);
        params.set(LngKey::Tarv_ftp_port_ctrl1, ftpPort);
        params.set(StrKey::Tarv_ipvideo_ip_address, QStringLiteral("127.0.0.1"));
        params.set(LngKey::Tarv_ipvideo_port, http.port);
        LinkServices s;
        s.connectPassword = [] { return QStringLiteral("secret"); };
        s.workFolder = [this] { return work.path(); };
        link = std::make_unique<ControllerLink>(params, texts, view, s);
        link->LoadConsole();
        // The console's clock runs five times as fast as the wall clock: a hold of 3000 ms in
        // console time is over after 600 ms. Time limits read from the console must be compared in
        // console time.
        wall.start();
        console = std::make_unique<ConsoleController>(*link, params, texts, asker, [this] { return wall.elapsed() * 5; });
        console->connectPassword = [] { return QStringLiteral("secret"); };

        ImageSessionServices is;
        is.controllerHost = [](int) { return QStringLiteral("127.0.0.1"); };
        is.ftpUser = [] { return QStringLiteral("astro"); };
        is.ftpPassword = [] { return QStringLiteral("p@ss"); };
        is.log = [this](const QString &t) { link->LogMessage(t); };
        // An error box of the image sessions lands in the same list as the asker's messages, as
        // "box a b", so a test that expects no messages also fails on an unexpected box.
        is.errorBox = [this](int a, int b) { asker.messages << QStringLiteral("box %1 %2").arg(a).arg(b); };
        sessions = std::make_unique<ImageSessions>(params, texts, link->state().capabilities, is);

        CameraFeedServices fs;
        fs.workFolder = [this] { return work.path(); };
        fs.credential = [](StrKey k) {
            // The video password holds a non-ASCII letter and the characters ':', '@' and '/',
            // which have a meaning of their own in a URL. It must be escaped when the address is
            // built, or the authenticated requests cannot succeed.
            if (k == StrKey::Tarv_ipvideo_user)
                return QStringLiteral("viewer");
            if (k == StrKey::Tarv_ipvideo_password)
                return QStringLiteral("s3cr\u00e8t:@/");
            if (k == StrKey::Tarv_ipvideo_admin_password)
                return QStringLiteral("adm!n");
            return QString();
        };
        fs.imageSessions = [this]() -> ImageSessions & { return *sessions; };
        feeds = std::make_unique<CameraFeeds>(*console, texts, feedView, fs);

        console->Connect();
        // Connect() finishes in the event loop, which qWaitFor keeps running. Besides the two
        // capabilities the wait covers lamp 9, the lamp of webcam 1, so that tests begin with that
        // webcam reported as on. On failure the lines the view received are printed.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return console->available(Capability::webcams) && console->available(Capability::ipvideo)
                   && link->state().lamps[9] == LampGreen;
        }, kWait)) << view.lines.join('\n').toStdString();
    }
    // Writes the image of webcam n (1 or 2) under the name the FTP server offers. Writing again
    // replaces the image, so the next fetch brings the new bytes.
    void putWebcamImage(int n, const QByteArray &bytes)
    {
        test::writeFile(ftpRoot.filePath(QStringLiteral("tarv/webcams/tarv_wc%1.jpg").arg(n)), bytes);
    }
    // Frames the simulator received (without the routine poll and climate requests).
    QStringList received()
    {
        // Hands out a frame once: seen marks how far earlier calls have read. Calling this and
        // dropping the result is how the tests discard the traffic so far, before the command they
        // want to examine.
        QStringList out;
        const QStringList all = sim->frames();
        for (int i = seen; i < all.size(); ++i) {
            const QString f = all[i];
            if (f.size() < 3 || f[1] != u'<')
                continue;
            // A frame is the controller's digit, '<' and the body. The result leaves out the '<',
            // so "1<tarv_cmd_webcams_switch;1;1;$" becomes "1tarv_cmd_webcams_switch;1;1;$".
            const QString body = f.mid(2);
            if (body.startsWith(u"tarv_cmd_poll") || body.startsWith(u"tarv_cmd_temp") || body.startsWith(u"tarv_cmd_ard_temp")
                || body.startsWith(u"tarv_connect_auth"))
                continue;
            out << f.left(1) + body;
        }
        // Taken from the copy that was scanned, not from a new sim->frames(): a frame that arrived
        // during the loop is then left for the next call instead of being lost.
        seen = int(all.size());
        return out;
    }
    // Collects frames until there are at least count of them or ten seconds have passed. The
    // result of the wait is dropped on purpose: the caller compares the list, which shows on a
    // timeout which frames are missing, and a surplus frame that came along makes the comparison
    // fail too.
    QStringList expectFrames(int count)
    {
        QStringList got;
        (void)QTest::qWaitFor([&] {
            // Appends, because received() does not return a frame twice; assigning would lose
            // those from earlier rounds of the wait.
            got += received();
            return got.size() >= count;
        }, 10000);
        return got;
    }
    // One webcam tick run to its end.
    void webcamTick()
    {
        // The tick returns before its transfers are done; they go on in the event loop that the
        // wait runs. Checking pictures right after the call would be too early.
        feeds->webcamTick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !feeds->webcamTickRunning(); }, 30000));
    }
    // One IP-video tick, then the end of the download it started.
    void videoTick(bool waitDownload = true)
    {
        feeds->ipVideoTick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !feeds->ipVideoTickRunning(); }, 10000));
        // The tick ends before the download it started, so there are two waits. Pass false when
        // the server is not going to answer, as the second wait would then run into its limit.
        if (waitDownload) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return feeds->IpVideoFetchPending == 0; }, 10000));
        }
    }
    // The downloaded file itself, which is one step ahead of feedView.pictures: a picture is shown
    // at the tick after its download.
    QByteArray videoFile() const { return FeedView::readAll(work.filePath(QStringLiteral("tarv_vid.jpg"))); }

    QTemporaryDir ftpRoot, work;
    QProcess ftp;
    test::CameraHttpSim http;
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    Asker asker;
    FeedView feedView;
    QElapsedTimer wall;
    // The order of declaration matters: members are destroyed from the last to the first, so the
    // feeds go before the sessions, the console and the link they were built on, and the simulator
    // goes last of these.
    std::unique_ptr<test::ObservatorySim> sim;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<ConsoleController> console;
    std::unique_ptr<ImageSessions> sessions;
    std::unique_ptr<CameraFeeds> feeds;
    // Number of simulator frames that received() has already gone through.
    int seen = 0;
    // The feeds go first, while the console, the sessions and the FTP server still exist. The
    // server runs until it is killed, so it is stopped here rather than left to the QProcess
    // destructor. This also works after a start() that broke off halfway, when feeds is still
    // null.
    ~Feeds() override
    {
        feeds.reset();
        ftp.kill();
        ftp.waitForFinished(3000);
    }
};

} // namespace

// Follows webcam 1 from its switch-on over good and failing fetches to its switch-off. The test
// stops the timer and runs the ticks by hand, so the number of failures depends on the test and
// not on timing.
TEST_F(Feeds, WebcamOnFetchesBothImagesByFtpAndTheThirdFailureSwitchesItOff)
{
    start();
    received();
    // The number picks the command; as the frames in these tests show, 4 is webcam 1 on, 6 and 7
    // are webcam 2 on and off, and 8 and 9 are the video on and off.
    feeds->cmdTarvOnOff(4);
    EXPECT_EQ(expectFrames(2), (QStringList{QStringLiteral("1tarv_cmd_webcams_resolution;1;low;$"),
                                            QStringLiteral("1tarv_cmd_webcams_switch;1;1;$")}));
    // The timer starts some time after the two frames, hence the wait. Any message the console
    // raised instead is printed on failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return feeds->tmrWebcams.isActive(); }, 20000)) << asker.messages.join('\n').toStdString();
    // -1 marks the webcam as in use and 0 as free; index 0 belongs to webcam 1.
    EXPECT_EQ(sessions->WebcamFtpInUse[0], -1);
    feeds->tmrWebcams.stop();
    webcamTick();
    // One tick fetches both images, although the command named webcam 1 alone.
    EXPECT_EQ(feedView.pictures.value(1), QByteArray("\xff\xd8" "WEBCAM1"));
    EXPECT_EQ(feedView.pictures.value(2), QByteArray("\xff\xd8" "WEBCAM2"));
    EXPECT_EQ(feedView.labels.value(1), QString());
    EXPECT_EQ(feeds->FtpTransferBusy, 0);

    // The server loses webcam 1's image: two tolerated failures keep the last picture, the
    // third switches webcam 1 off with 7851 and the "Origine problème" box.
    QFile::remove(ftpRoot.filePath(QStringLiteral("tarv/webcams/tarv_wc1.jpg")));
    // A new image for webcam 2 shows that its fetches go on while those of webcam 1 fail.
    putWebcamImage(2, "\xff\xd8" "NEXT2");
    received();
    for (int i = 0; i < 2; ++i) {
        webcamTick();
        EXPECT_EQ(feeds->WebcamFtpFailures[0], i + 1);
        EXPECT_TRUE(asker.messages.isEmpty());
    }
    EXPECT_EQ(feedView.pictures.value(2), QByteArray("\xff\xd8" "NEXT2"));
    webcamTick();
    // The count runs 1, 2 and then back to 0: the third failure switches the webcam off and clears
    // the counter along with it.
    EXPECT_EQ(feeds->WebcamFtpFailures[0], 0);
    EXPECT_EQ(asker.messages, QStringList{texts.text(7851) + QStringLiteral(" [E]")});
    EXPECT_EQ(feedView.infos, QStringList{QStringLiteral("Origine problème: retLong")});
    EXPECT_EQ(expectFrames(1), QStringList{QStringLiteral("1tarv_cmd_webcams_switch;1;0;$")});
    EXPECT_EQ(sessions->WebcamFtpInUse[0], 0);
    // The lamp changes when the controller reports its new state, not when the command is sent.
    // The tick further down needs both lamps out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[9] != LampGreen; }, 20000));

    // Both webcams off at a tick: "Non connecté" for both, the timer stops and the session goes.
    feeds->cmdTarvOnOff(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[10] != LampGreen; }, 20000));
    // The long interval makes the timer active without letting it fire during the test, so that
    // its being stopped by the tick can be seen.
    feeds->tmrWebcams.start(100000);
    webcamTick();
    EXPECT_EQ(feedView.labels.value(1), texts.text(7747));
    EXPECT_EQ(feedView.labels.value(2), texts.text(7747));
    EXPECT_FALSE(feeds->tmrWebcams.isActive());
    EXPECT_EQ(sessions->webcamSession(), nullptr);
}

// The PC's all-sky camera: each switch frame is followed at once by a poll of the controllers,
// so that the camera's new state comes back in the poll's reply.
TEST_F(Feeds, PcAllSkySwitchesAreEachFollowedByAPoll)
{
    start();
    // The routine poll is pushed away, so that a poll next to a switch is the switch's own.
    params.set(IntKey::Tarv_poll_interval, 600);
    // Leaves 1.5 seconds for a poll that was already due under the old interval, so that it falls
    // before the mark taken below.
    QTest::qWait(1500);
    params.set(IntKey::Tarv_allsky_type, 0);
    link->state().capabilities[std::size_t(Capability::vcas)] = 0;
    ServicePlatform platform(*console, texts, asker);
    NetGrab grab;
    AllSkyServices services;
    services.workFolder = [this] { return work.path(); };
    AllSkyTimer allSky(*console, platform, grab, texts, asker, std::move(services));
    // Frames up to this index are ignored by sent().
    const int from = int(sim->frames().size());
    // Controller 1's frames from the mark, without the scheduled climate requests.
    auto sent = [&] {
        // Unlike received(), this keeps the polls and uses nothing up: it builds the whole list
        // since the mark on every call, so the second comparison covers the first five frames
        // again plus two new ones.
        QStringList out;
        const QStringList all = sim->frames();
        for (int i = from; i < all.size(); ++i)
            if (all[i].startsWith(u"1<") && !all[i].startsWith(u"1<tarv_cmd_temp") && !all[i].startsWith(u"1<tarv_cmd_hwg"))
                out << all[i].mid(2);
        return out;
    };
    // Without an FTP session the camera is switched off again at once: two switches, two polls.
    allSky.switchOn();
    const QStringList on{QStringLiteral("tarv_cmd_allsky_resolution;low;$"), QStringLiteral("tarv_cmd_allsky_switch;1;$"),
                         QStringLiteral("tarv_cmd_poll;1;$"), QStringLiteral("tarv_cmd_allsky_switch;0;$"),
                         QStringLiteral("tarv_cmd_poll;1;$")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() >= on.size(); }, kWait)) << sent().join('\n').toStdString();
    // Just the expected length is compared, so frames that arrive after it do not disturb the
    // result, while a frame slipped in between does.
    EXPECT_EQ(sent().mid(0, on.size()), on);
    allSky.switchOff();
    const QStringList off = on + QStringList{QStringLiteral("tarv_cmd_allsky_switch;0;$"), QStringLiteral("tarv_cmd_poll;1;$")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() >= off.size(); }, kWait)) << sent().join('\n').toStdString();
    EXPECT_EQ(sent().mid(0, off.size()), off);
}

// The simulated controller takes the switch command but does not bring webcam 2 up. The console
// has to give up by itself: message 8232, a switch-off frame, no FTP session left and no timer
// running.
TEST_F(Feeds, AWebcamTheControllerNeverStartsIsSwitchedOffAgain)
{
    start({QStringLiteral("--fault"), QStringLiteral("1:webcams_dead")});
    // Puts the webcams' state to off first. The wait makes sure the console has seen this before
    // the command is given, so the lamp cannot still be green from the connection.
    sim->command(QStringLiteral("state 1 webcams_state=00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[10] != LampGreen; }, kWait));
    received();
    feeds->cmdTarvOnOff(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.lines.contains(texts.text(8232)); }, 20000)) << view.lines.join('\n').toStdString();
    EXPECT_EQ(expectFrames(3), (QStringList{QStringLiteral("1tarv_cmd_webcams_resolution;2;low;$"),
                                            QStringLiteral("1tarv_cmd_webcams_switch;2;1;$"),
                                            QStringLiteral("1tarv_cmd_webcams_switch;2;0;$")}));
    EXPECT_EQ(sessions->webcamSession(), nullptr);
    EXPECT_FALSE(feeds->tmrWebcams.isActive());
}

// Opens the high-resolution view for one webcam, moves it to the other and closes it. The
// resolution frames show what the controller is told at each step.
TEST_F(Feeds, HighResolutionSwitchesBetweenWebcamsAndReturnsToLowWhenClosed)
{
    start();
    received();
    // Webcam 2 double-clicked while the view shows webcam 1: the two commands of webcam 2, no
    // low-resolution return first.
    feeds->openHighResWebcam(1);
    feeds->openHighResWebcam(2);
    // Opening sends a command for both webcams, webcam 1 first: high for the chosen one and low
    // for the other. The first call gives 1 high and 2 low, the second 1 low and 2 high; a
    // separate return to low in between would add further frames and fail the comparison.
    EXPECT_EQ(expectFrames(4), (QStringList{QStringLiteral("1tarv_cmd_webcams_resolution;1;high;$"),
                                            QStringLiteral("1tarv_cmd_webcams_resolution;2;low;$"),
                                            QStringLiteral("1tarv_cmd_webcams_resolution;1;low;$"),
                                            QStringLiteral("1tarv_cmd_webcams_resolution;2;high;$")}));
    EXPECT_EQ(feeds->HighResViewSource, Webcam2);
    EXPECT_TRUE(feedView.visible);
    EXPECT_TRUE(feedView.waiting);
    // While the hold lies ahead a tick does nothing at all.
    feeds->webcamTick();
    EXPECT_FALSE(feeds->webcamTickRunning());
    EXPECT_TRUE(received().isEmpty());

    // Closed: the next tick returns webcam 2 to low resolution and holds the fetches 3 s.
    feedView.visible = false;
    // A moment before the clock's start, so the hold is over and the tick below does its work at
    // once.
    feeds->WebcamHoldUntil = -1;
    // An image left from the high-resolution time must be deleted, or it could be shown again as
    // if it were new.
    test::writeFile(work.filePath(QStringLiteral("tarv_wc2.jpg")), "old");
    feeds->webcamTick();
    EXPECT_EQ(expectFrames(1), QStringList{QStringLiteral("1tarv_cmd_webcams_resolution;2;low;$")});
    EXPECT_EQ(feeds->HighResViewSource, NoCamera);
    EXPECT_EQ(feedView.labels.value(2), texts.text(7797));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("tarv_wc2.jpg"))));
    // Compared in console time, which runs five times as fast. Of the 3000 ms hold, 1000 ms may
    // have passed since the tick, which is 200 ms of real time for the checks in between.
    EXPECT_GT(feeds->WebcamHoldUntil, console->clockNow() + 2000);
}

// Runs video ticks by hand and reads the camera server's request log to see when a channel is
// asked for and which view the image comes from.
TEST_F(Feeds, IpVideoWithAuthenticationChannelsAndRoundRobin)
{
    start();
    // Without the power check the video goes on whatever the outlet's state is; the last row of
    // VideoOnFollowsThePowerOutletState covers this.
    params.set(IntKey::Tarv_ipvideo_check_power, 0);
    feeds->cmdTarvOnOff(8);
    EXPECT_TRUE(feeds->tmrIPVideo.isActive());
    EXPECT_EQ(link->state().lamps[11], LampGreen);
    feeds->tmrIPVideo.stop();

    // The first tick always asks for the channel, and shows "Attente..." without a file yet.
    videoTick();
    EXPECT_EQ(feedView.labels.value(IpVideo), texts.text(7995));
    // Each request is first challenged (401), then answered with the address's credentials.
    EXPECT_EQ(http.requests().filter(u"/").join(u','),
              QStringLiteral("/SetChannel.cgi 401,/SetChannel.cgi?Channel=0 200,/Jpeg/CamImg.jpg 401,/Jpeg/CamImg.jpg 200"));
    EXPECT_EQ(videoFile(), QByteArray("\xff\xd8INSIDE\xff\xd9"));

    // Round robin: inside, inside, outside, outside; a channel request before the first of
    // each pair only.
    feedView.roundRobin = true;
    QStringList channels;
    QList<QByteArray> images;
    for (int i = 0; i < 4; ++i) {
        // The length of the log before the tick; the entries after it belong to this tick.
        const qsizetype before = http.requests().size();
        videoTick();
        // The question mark leaves out the challenged requests, which are logged without a query.
        // Two channel requests in one tick would appear joined by '+'.
        channels << http.requests().mid(before).filter(u"SetChannel.cgi?").join(u'+');
        images << videoFile();
    }
    // The first tick above already selected channel 0, so the two inside rounds need no request.
    // The third round changes to channel 1 and asks for it, and the fourth finds it already
    // selected.
    EXPECT_EQ(channels, (QStringList{QString(), QString(), QStringLiteral("/SetChannel.cgi?Channel=1 200"), QString()}));
    EXPECT_EQ(images, (QList<QByteArray>{"\xff\xd8INSIDE\xff\xd9", "\xff\xd8INSIDE\xff\xd9", "\xff\xd8OUTSIDE\xff\xd9",
                                         "\xff\xd8OUTSIDE\xff\xd9"}));
    EXPECT_EQ(feedView.pictures.value(IpVideo), QByteArray("\xff\xd8OUTSIDE\xff\xd9")); // shown at the next tick

    // The extra camera for the outside view: no channel request, the channel kept.
    feedView.roundRobin = false;
    feedView.outside = true;
    params.set(IntKey::Tarv_ipvideo_use_extra_camera, 1);
    params.set(StrKey::Tarv_ipvideo_extra_camera_url, http.url(QStringLiteral("/extra.jpg"), QStringLiteral("extra:outside")));
    const qsizetype before = http.requests().size();
    videoTick();
    // (The server's realm is known by now: the credentials may go with the first request.)
    EXPECT_EQ(http.requests().mid(before).filter(u" 200"), QStringList{QStringLiteral("/extra.jpg 200")});
    // The literal is split because 'E' is a hexadecimal digit: written in one piece, the escape
    // would run on into the name and no longer mean the single byte d8.
    EXPECT_EQ(videoFile(), QByteArray("\xff\xd8" "EXTRA\xff\xd9"));
    EXPECT_EQ(feeds->IpVideoChannel, 1);
}

// Covers a download that ends with a refusal and one that does not end at all, then the switch-off
// while that one is still open.
TEST_F(Feeds, IpVideoFailuresAndAServerThatNeverAnswers)
{
    start();
    params.set(IntKey::Tarv_ipvideo_check_power, 0);
    feeds->cmdTarvOnOff(8);
    feeds->tmrIPVideo.stop();
    // A refused password: the file is gone and 7994 stands in for the picture.
    test::writeFile(work.filePath(QStringLiteral("tarv_vid.jpg")), "old");
    feeds->IpVideoChannel = 0;
    params.set(LngKey::Tarv_ipvideo_port, http.port);
    // Starts the download directly on the grabber, past the tick, as this is the way to send a
    // wrong password without changing the credentials of the fixture.
    feeds->netgrabFileTransfer[0]->DownloadStart(http.url(QStringLiteral("/Jpeg/CamImg.jpg"), QStringLiteral("viewer:bad")));
    // Set by hand because no tick did it. Without it the wait below would be met at once, before
    // the download had failed.
    feeds->IpVideoFetchPending = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return feeds->IpVideoFetchPending == 0; }, 10000));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("tarv_vid.jpg"))));
    EXPECT_EQ(feedView.labels.value(IpVideo), texts.text(7994));

    // A server that never answers: the two following ticks do nothing, the third starts anew.
    http.command(QStringLiteral("silent 1"));
    // The download is not waited for, since no answer will come.
    videoTick(false);
    ASSERT_TRUE(http.waitForRequest(QStringLiteral("/Jpeg/CamImg.jpg silent")));
    for (int i = 0; i < 2; ++i) {
        feeds->ipVideoTick();
        EXPECT_EQ(feeds->IpVideoSkippedTicks, i + 1);
    }
    // Gives a request that should not have been sent time to reach the server before the log is
    // counted.
    QTest::qWait(300);
    EXPECT_EQ(http.requests().count(QStringLiteral("/Jpeg/CamImg.jpg silent")), 1);
    // The counter went 1, 2 and returns to 0 here: the third tick drops the hanging download and
    // sends a second request, for which the next wait looks.
    feeds->ipVideoTick();
    EXPECT_EQ(feeds->IpVideoSkippedTicks, 0);
    ASSERT_TRUE(http.waitForRequest(QStringLiteral("/Jpeg/CamImg.jpg silent"), 2));

    // The video off command: timer stopped, lamp stopped, "Non connecté".
    feeds->cmdTarvOnOff(9);
    EXPECT_FALSE(feeds->tmrIPVideo.isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return feedView.labels.value(IpVideo) == texts.text(7747); }, 10000));
}

// Goes through the states of the power outlet as a table. With the check on, -1 refuses with a
// message, 0 asks first and 1 switches on; with the check off the outlet does not matter.
TEST_F(Feeds, VideoOnFollowsThePowerOutletState)
{
    start();
    struct Row {
        int check, outlet;
        std::deque<Answer> answers;
        QString message, question;
        bool timer;
    } rows[] = {
        {1, -1, {}, texts.text(8063), {}, false},
        {1, 0, {Answer::No}, {}, texts.text(8064) + u'|' + texts.text(8065), false},
        {1, 1, {}, {}, {}, true},
        {0, -1, {}, {}, {}, true},
    };
    for (const Row &r : rows) {
        // Clears what the previous row left behind; a timer still running from the third row would
        // make the fourth pass without doing anything.
        feeds->tmrIPVideo.stop();
        asker.messages.clear();
        asker.questions.clear();
        asker.answers = r.answers;
        params.set(IntKey::Tarv_ipvideo_check_power, std::int16_t(r.check));
        link->state().IppsRoleState[0] = std::int16_t(r.outlet);
        feeds->cmdTarvOnOff(8);
        // value(0) gives an empty string for an empty list, so rows without an expected text also
        // check that nothing was said or asked.
        EXPECT_EQ(asker.messages.value(0), r.message) << r.outlet;
        EXPECT_EQ(asker.questions.value(0), r.question) << r.outlet;
        EXPECT_EQ(feeds->tmrIPVideo.isActive(), r.timer) << r.outlet;
        if (r.timer) {
            // -1 means that no channel has been selected yet, which is why the first tick after
            // switching on asks for one.
            EXPECT_EQ(feeds->IpVideoChannel, -1);
        }
    }
}

// Needs no peers, as it looks only at the addresses built. A raw '@', ':' or '/' in the user name
// or password would move the border between credentials and host, so the parts are parsed again
// with QUrl and compared one by one.
TEST(CameraFeedAddresses, CredentialsCannotChangeTheHost)
{
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ControllerLink link(params, texts, view);
    Asker asker;
    ConsoleController console(link, params, texts, asker);
    FeedView feedView;
    CameraFeedServices fs;
    // Every key but the user name yields the awkward password, including the administrator's, so
    // the channel address is tested with it as well.
    fs.credential = [](StrKey k) {
        return k == StrKey::Tarv_ipvideo_user ? QStringLiteral("a@b") : QStringLiteral("x@evil.example:80/");
    };
    // With the local network off the host is taken from the DNS name set in the next line.
    params.set(IntKey::Tarv_local_network, 0);
    params.set(StrKey::Tarv_dns_name, QStringLiteral("obs.example.org"));
    params.set(LngKey::Tarv_ipvideo_port, 8081);
    CameraFeeds feeds(console, texts, feedView, fs);
    const QUrl image(feeds.ipVideoImageUrl());
    EXPECT_EQ(image.host(), QStringLiteral("obs.example.org"));
    EXPECT_EQ(image.port(), 8081);
    EXPECT_EQ(image.userName(), QStringLiteral("a@b"));
    // QUrl returns this decoded; equality with the original text shows that the escaping loses
    // nothing.
    EXPECT_EQ(image.password(), QStringLiteral("x@evil.example:80/"));
    EXPECT_EQ(image.path(), QStringLiteral("/Jpeg/CamImg.jpg"));
    const QUrl channel(feeds.ipVideoChannelUrl(1));
    // The channel address uses the fixed name "administrator", not the user name from the
    // credential service.
    EXPECT_EQ(channel.userName(), QStringLiteral("administrator"));
    EXPECT_EQ(channel.host(), QStringLiteral("obs.example.org"));
    EXPECT_EQ(channel.query(), QStringLiteral("Channel=1"));
    // The extra camera: the video server's host at port 8090 without an address of its own;
    // an address that is not http(s) is refused.
    EXPECT_EQ(QUrl(feeds.extraCameraUrl()).port(), 8090);
    params.set(StrKey::Tarv_ipvideo_extra_camera_url, QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(feeds.extraCameraUrl(), QString());
    params.set(StrKey::Tarv_ipvideo_extra_camera_url, QStringLiteral("http://u:p@cam.local:8090/Jpeg/CamImg.jpg"));
    EXPECT_EQ(QUrl(feeds.extraCameraUrl()).host(), QStringLiteral("cam.local"));
    // A host that is no host name gives no address.
    params.set(StrKey::Tarv_dns_name, QStringLiteral("bad host/x"));
    EXPECT_EQ(feeds.ipVideoImageUrl(), QString());
}

// The all-sky double-click with the service platform's camera: the view waits for an image
// older than 15 minutes and shows a fresh one at once.
TEST(CameraFeedAllSky, HighResolutionViewWaitsForAnImageOlderThanFifteenMinutes)
{
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    LinkServices ls;
    ls.workFolder = [&] { return work.path(); };
    ControllerLink link(params, texts, view, ls);
    Asker asker;
    ConsoleController console(link, params, texts, asker);
    FeedView feedView;
    CameraFeedServices fs;
    fs.workFolder = [&] { return work.path(); };
    CameraFeeds feeds(console, texts, feedView, fs);
    params.set(IntKey::Tarv_allsky_type, 1);
    const QString file = work.filePath(QStringLiteral("tarv_as.jpg"));
    // Writes the image and then sets its modification time back; the other way round, writing
    // would make it new again. ReadWrite is used because WriteOnly would empty the file. For 16
    // minutes the time is moved by -960 seconds.
    auto age = [&](int minutes) {
        test::writeFile(file, "\xff\xd8" "SKY");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes), QFileDevice::FileModificationTime));
    };

    // The camera is off: nothing opens.
    age(5);
    feeds.openHighResAllSky();
    EXPECT_EQ(feeds.HighResViewSource, NoCamera);
    EXPECT_FALSE(feedView.visible);

    link.state().lamps[12] = LampGreen;
    // 14 and 16 minutes lie on either side of the limit, 5 and 60 well away from it. The mixed
    // order makes the view change from waiting to showing and back.
    struct Row {
        int minutes;
        bool waiting;
        QByteArray picture;
    } rows[] = {{16, true, {}}, {5, false, QByteArray("\xff\xd8" "SKY")}, {14, false, QByteArray("\xff\xd8" "SKY")}, {60, true, {}}};
    for (const Row &r : rows) {
        age(r.minutes);
        // Both values start out wrong for the row, so a call that leaves one of them untouched
        // fails the checks below.
        feedView.highRes = "x";
        feedView.waiting = !r.waiting;
        feeds.openHighResAllSky();
        EXPECT_EQ(feeds.HighResViewSource, AllSkyCamera) << r.minutes;
        EXPECT_EQ(feedView.waiting, r.waiting) << r.minutes;
        EXPECT_EQ(feedView.highRes, r.picture) << r.minutes;
        EXPECT_TRUE(feedView.visible);
    }
    // A missing file: the waiting label and an empty picture.
    QFile::remove(file);
    feedView.highRes = "x";
    feeds.openHighResAllSky();
    EXPECT_TRUE(feedView.waiting);
    // Empty and not "<unreadable>": the view was given an empty path, not the path of the missing
    // file.
    EXPECT_EQ(feedView.highRes, QByteArray());
}
