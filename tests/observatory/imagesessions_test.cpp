// The controllers' image sessions against a real FTP server on loopback (python3-pyftpdlib):
// login with the stored credentials, one shared webcam session, the port of the managing
// controller, downloads through the kept connection, and the three reports of a failed open.
#include "observatory/link/imagesessions.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::LngKey;

namespace {

// Serves `root` to the user "astro" (password "é toile"), printing its port first, then a line
// per login and per end of a session.
const char *FtpServer = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.disable(logging.CRITICAL)
a = DummyAuthorizer(); a.add_user('astro', '\u00e9 toile', sys.argv[1], perm='elr')
class H(FTPHandler):
    authorizer = a
    def on_login(self, username): print('login', username, flush=True)
    def on_disconnect(self): print('disconnect', flush=True)
s = FTPServer(('127.0.0.1', 0), H)
print(s.address[1], flush=True)
s.serve_forever()
)";

// Runs the script above in its own process and learns what happens there from its standard output:
// the first line becomes `port`, later lines collect in `lines`, where the tests count them.
struct Server {
    QProcess process;
    int port = 0;
    QStringList lines;
    explicit Server(const QString &root)
    {
        // With `-c`, Python puts the script's own arguments from `sys.argv[1]` on, which is where
        // the script reads the folder to serve.
        process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(FtpServer), root});
        // The port is printed once the server socket is bound, so reading it also tells that
        // clients can connect. If Python does not start or prints nothing in time, `port` stays 0.
        if (process.waitForStarted(5000) && process.waitForReadyRead(60000))
            port = process.readLine().trimmed().toInt();
    }
    ~Server()
    {
        // The script serves forever, so it has to be killed; the wait lets the process end before
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished(3000);
    }
    // Counts from the server's start, not from the last call, because `lines` is never emptied.
    // The match is on part of a line: "login" also finds "login astro".
    int count(const QString &word)
    {
        // Gives fresh output up to 100 ms to arrive, so an expected count of 0 is not read too
        // early.
        process.waitForReadyRead(100);
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine().trimmed());
        return int(lines.filter(word).size());
    }
    // Waits until `word` has been printed n times.
    bool waitFor(const QString &word, int n)
    {
        // qWaitFor handles Qt events between two counts, so the client's sockets in this same
        // thread go on working meanwhile.
        return QTest::qWaitFor([&] { return count(word) >= n; }, 5000);
    }
};

// Members are built in the order declared: `server` needs `root`, and `sessions` comes last
// because its services write to the members before it. It is therefore destroyed first, while the
// server still runs.
class Sessions : public ::testing::Test {
public:
    Sessions()
    {
        test::writeFile(root.filePath(QStringLiteral("webcam1.jpg")), QByteArray(70000, 'w'));
        // 0 is a valid controller index, so "managed by no controller" has to be -1.
        capabilities.fill(-1);
        // The value is the index of the managing controller: the webcams are on index 0, and
        // `vcas`, which the all-sky session goes by, is on index 2.
        capabilities[std::size_t(Capability::webcams)] = 0;
        capabilities[std::size_t(Capability::vcas)] = 2;
        params.set(LngKey::Tarv_ftp_port_ctrl1, server.port);
        params.set(LngKey::Tarv_ftp_port_pc, server.port);
        params.set(LngKey::Tarv_ftp_port_ctrl2, 1); // nothing listens there
    }

    ImageSessionServices services()
    {
        ImageSessionServices s;
        s.controllerHost = [this](int index) {
            // One entry per host lookup: an open that reuses a live session adds none, which is
            // how the tests tell joining from connecting.
            hostsAsked << index;
            return QStringLiteral("127.0.0.1");
        };
        s.ftpUser = [] { return QStringLiteral("astro"); };
        // Reads the member at each call, so a test can change the password between two opens.
        s.ftpPassword = [this] { return password; };
        s.log = [this](const QString &t) { log << t; };
        s.errorBox = [this](int a, int b) { boxes.push_back({a, b}); };
        s.showNoImage = [this](const QString &label, const QString &text) { noImage << label + u'=' + text; };
        return s;
    }

    QTemporaryDir root;
    QTemporaryDir local;
    Server server{root.path()};
    core::ParamStore params;
    core::UiTexts texts;
    ControllerCapabilityMap capabilities{};
    QString password = QStringLiteral("é toile");
    QList<int> hostsAsked;
    QStringList log, noImage;
    std::vector<std::pair<int, int>> boxes;
    ImageSessions sessions{params, texts, capabilities, services()};
};

TEST_F(Sessions, TheWebcamsShareOneSessionThatEndsWithItsLastUser)
{
    ASSERT_GT(server.port, 0);
    // -1 is success and 0 is failure, here and in the other opens.
    ASSERT_EQ(sessions.OpenWebcamFtpSession(1), -1);
    // Webcam n has entry n - 1. The test marks the user itself after the open; the closes below go
    // by these marks to decide whether the session may end.
    sessions.WebcamFtpInUse[0] = -1;
    ASSERT_TRUE(server.waitFor(QStringLiteral("login astro"), 1));
    EXPECT_EQ(hostsAsked, (QList<int>{0}));

    // Webcam 2 joins without a new login.
    EXPECT_EQ(sessions.OpenWebcamFtpSession(2), -1);
    sessions.WebcamFtpInUse[1] = -1;
    EXPECT_EQ(hostsAsked.size(), 1);

    // Two downloads through the kept connection: still one login.
    FtpSession *s = sessions.webcamSession();
    ASSERT_TRUE(s);
    const QString target = local.filePath(QStringLiteral("webcam1.jpg"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(s->startDownload(QStringLiteral("webcam1.jpg"), target, vur::files::Durability::Scratch));
        // startDownload only starts the transfer; the result is read once transferFinished() is
        // true, and events must run until then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return s->transferFinished(); }, 10000));
        EXPECT_TRUE(s->transferResult()) << s->lastError().toStdString();
        EXPECT_EQ(QFileInfo(target).size(), 70000);
    }
    // A missing file is a failed transfer that leaves the old image and the session alone.
    ASSERT_TRUE(s->startDownload(QStringLiteral("absent.jpg"), target, vur::files::Durability::Scratch));
    // The start succeeds even for an absent file; the refusal shows up later, in transferResult().
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->transferFinished(); }, 10000));
    EXPECT_FALSE(s->transferResult());
    EXPECT_EQ(QFileInfo(target).size(), 70000);
    EXPECT_TRUE(s->isConnected());
    EXPECT_EQ(server.count(QStringLiteral("login")), 1);

    // Closing webcam 1 keeps the session for webcam 2; closing webcam 2 ends it.
    sessions.CloseWebcamFtpSession(1);
    EXPECT_EQ(sessions.WebcamFtpInUse[0], 0);
    ASSERT_TRUE(sessions.webcamSession());
    EXPECT_TRUE(sessions.webcamSession()->isConnected());
    EXPECT_EQ(server.count(QStringLiteral("disconnect")), 0);
    sessions.CloseWebcamFtpSession(2);
    // From here `s` must not be used: the session it pointed to has been given up.
    EXPECT_EQ(sessions.webcamSession(), nullptr);
    EXPECT_TRUE(server.waitFor(QStringLiteral("disconnect"), 1));
    // Closing a webcam that does not use the session changes nothing.
    sessions.CloseWebcamFtpSession(2);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Sessions, TheAllSkySessionUsesThePcPortAndClosesWhenUnused)
{
    ASSERT_EQ(sessions.OpenAllSkyFtpSession(), -1);
    // Index 2 comes from the `vcas` capability set in the fixture.
    EXPECT_EQ(hostsAsked, (QList<int>{2}));
    sessions.AllSkyFtpInUse = -1;
    EXPECT_EQ(sessions.OpenAllSkyFtpSession(), -1);
    EXPECT_EQ(hostsAsked.size(), 1);
    sessions.CloseAllSkyFtpSession();
    EXPECT_EQ(sessions.allSkySession(), nullptr);
    EXPECT_TRUE(server.waitFor(QStringLiteral("disconnect"), 1));
}

TEST_F(Sessions, AFailedOpenIsReportedThreeWaysForItsOwnCamera)
{
    struct Row {
        const char *name;
        std::function<void(Sessions &)> setUp;
        bool allSky;
        int webcam;
        const char *label;
        // `text` is the number of the message logged and shown in the error box; `caption` is the
        // one shown in place of the camera's image.
        int text, caption;
    };
    const Row rows[] = {
        {"wrong password, webcam 2", [](Sessions &t) { t.password = QStringLiteral("faux"); }, false, 2,
         "lblWebcamNoImage2", 7752, 7798},
        {"nothing listens, webcam 1", [](Sessions &t) { t.capabilities[std::size_t(Capability::webcams)] = 1; }, false,
         1, "lblWebcamNoImage1", 7752, 7798},
        {"no managing controller", [](Sessions &t) { t.capabilities[std::size_t(Capability::webcams)] = -1; }, false, 1,
         "lblWebcamNoImage1", 7752, 7798},
        {"wrong password, all-sky", [](Sessions &t) { t.password = QString(); }, true, 0, "lblAllSkyNoImage", 7996, 7997},
    };
    for (const Row &r : rows) {
        // Each row's setUp changes the shared fixture, so the password and the webcams' controller
        // are put back first; otherwise a row could fail for the previous row's reason.
        password = QStringLiteral("é toile");
        capabilities[std::size_t(Capability::webcams)] = 0;
        log.clear();
        noImage.clear();
        boxes.clear();
        r.setUp(*this);
        const std::int16_t result = r.allSky ? sessions.OpenAllSkyFtpSession() : sessions.OpenWebcamFtpSession(r.webcam);
        EXPECT_EQ(result, 0) << r.name;
        EXPECT_EQ(log, QStringList{texts.text(r.text)}) << r.name;
        ASSERT_EQ(boxes.size(), 1u) << r.name;
        EXPECT_EQ(boxes.front(), std::make_pair(r.text, 7753)) << r.name;
        // For the first row this is "lblWebcamNoImage2=" followed by text 7798, so a report on the
        // other webcam's label would not match.
        EXPECT_EQ(noImage, QStringList{QString::fromLatin1(r.label) + u'=' + texts.text(r.caption)}) << r.name;
        EXPECT_EQ(sessions.WebcamFtpInUse, (std::array<std::int16_t, 2>{0, 0})) << r.name;
    }
    // No password reaches the log.
    EXPECT_FALSE(log.join(u' ').contains(QStringLiteral("faux")));
}

// A server that accepts and never greets: the open fails after its time-out while the window's
// events go on.
TEST(SilentServer, TheWindowKeepsRunningWhileTheSessionWaits)
{
    QProcess silent;
    // Accepted sockets are kept in the list `c`; dropped, they would be closed by Python, and the
    // client would see the connection end instead of silence.
    silent.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,time\ns=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(5)\n"
                                 "print(s.getsockname()[1], flush=True)\nc=[]\nwhile True: c.append(s.accept())")});
    ASSERT_TRUE(silent.waitForStarted(5000) && silent.waitForReadyRead(60000));
    const int port = silent.readLine().trimmed().toInt();
    core::ParamStore params;
    core::UiTexts texts;
    params.set(LngKey::Tarv_ftp_port_ctrl1, port);
    ControllerCapabilityMap capabilities{};
    capabilities.fill(-1);
    capabilities[std::size_t(Capability::webcams)] = 0;
    ImageSessionServices s;
    s.controllerHost = [](int) { return QStringLiteral("127.0.0.1"); };
    // Short time-outs make the open give up well within the 8 seconds allowed below.
    s.makeSession = [] {
        auto session = std::make_unique<FtpSession>();
        session->setTimeouts(2, 2);
        return session;
    };
    int boxes = 0;
    s.errorBox = [&boxes](int, int) { ++boxes; };
    ImageSessions sessions(params, texts, capabilities, s);
    // The timer can tick only while events are handled. Opening does not return until it has
    // failed, so 10 ticks of 50 ms mean at least half a second of events handled inside that call;
    // a blocking wait would leave 0.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sessions.OpenWebcamFtpSession(1), 0);
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(boxes, 1);
    silent.kill();
    silent.waitForFinished(3000);
}

} // namespace
