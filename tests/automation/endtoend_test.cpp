// The running program with its command socket: the real qor started offscreen with a
// temporary work folder and a free port, and a client of this test speaking TCP to it.
#include "support/settingsfile.h"
#include "support/silentclients.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

std::uint16_t freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class RunningQor : public testing::Test {
protected:
    // The program's limit of open files (RLIMIT_NOFILE), 0: the test's own.
    rlim_t fileLimit = 0;
    // More lines of the settings file.
    QString moreSettings;

    void start(std::uint16_t socketPort)
    {
        ASSERT_TRUE(home.isValid());
        port = socketPort;
        const QDir h(home.path());
        h.mkpath(QStringLiteral("data/Qorw"));
        h.mkpath(QStringLiteral("Documents"));
        ini = h.filePath(QStringLiteral("data/Qorw/qor.ini"));
        qor::test::writeFile(ini, QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                                 "Command_socket_port=%1\r\nDate_PC_time=0\r\nDate_day=15\r\n"
                                                 "Date_month=1\r\nDate_year=2024\r\nDate_hours=21\r\nDate_minutes=0\r\n"
                                                 "Date_seconds=0\r\nMap_field=1\r\nRa_h=12\r\nRa_m=30\r\nRa_s=0\r\n"
                                                 "De_d=45\r\nDe_m=0\r\nDe_s=0\r\nDe_negzero=0\r\nField_x_d=20\r\n"
                                                 "Field_x_m=0\r\nField_x_s=0\r\nField_y_d=20\r\nField_y_m=0\r\n"
                                                 "Field_y_s=0\r\nStar_database=1\r\n%2")
                                      .arg(port)
                                      .arg(moreSettings)
                                      .toLatin1());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), h.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), h.filePath(QStringLiteral("Documents")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        qor.setProcessEnvironment(env);
        qor.setProcessChannelMode(QProcess::SeparateChannels);
        if (fileLimit) {
            const rlim_t limit = fileLimit;
            qor.setChildProcessModifier([limit] {
                const rlimit l{limit, limit};
                ::setrlimit(RLIMIT_NOFILE, &l);
            });
        }
        qor.start(QStringLiteral(QOR_PROGRAM), {});
        ASSERT_TRUE(qor.waitForStarted(10000));
    }

    // Connects once the program listens (its start-up takes a few seconds).
    bool waitForSocket(int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(200)) {
                s.write("getra;");
                s.waitForDisconnected(3000);
                return true;
            }
            if (qor.state() != QProcess::Running)
                return false;
            QThread::msleep(200);
        }
        return false;
    }

    // Sends the chunks (each after its pause) and reads until the program closes.
    QByteArray talk(const QList<QPair<QByteArray, int>> &chunks, bool *closed = nullptr, int readMs = 8000)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(s.waitForConnected(3000));
        for (const auto &[bytes, pause] : chunks) {
            if (pause)
                QThread::msleep(static_cast<unsigned long>(pause));
            s.write(bytes);
            s.waitForBytesWritten(1000);
        }
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < readMs) {
            s.waitForReadyRead(100);
            reply += s.readAll();
        }
        reply += s.readAll();
        if (closed)
            *closed = s.state() != QAbstractSocket::ConnectedState;
        return reply;
    }
    QByteArray send(const QByteArray &request) { return talk({{request, 0}}); }

    void TearDown() override
    {
        if (HasFailure())
            std::fprintf(stderr, "qor said:\n%s\n", qor.readAllStandardError().constData());
        if (qor.state() != QProcess::NotRunning) {
            qor.kill();
            qor.waitForFinished(5000);
        }
    }

    QTemporaryDir home;
    QString ini;
    QProcess qor;
    std::uint16_t port = 0;
};

TEST_F(RunningQor, AClientReadsAndSetsTheChartAndEndsTheProgram)
{
    start(freePort());
    ASSERT_TRUE(waitForSocket()) << qor.readAllStandardError().toStdString();

    // Every get command, before any change.
    EXPECT_EQ(send("getra;getrahms;getde;getdedms;getfieldx;getfieldxdms;getfieldy;getfieldydms;getmaptype;"
                   "gethsymmetry;getvsymmetry;getrotation;getdatetimeut;"),
              QByteArray("12.500000;12h30m00s;45.000000;45\xB0" "00'00\";20.000000;20\xB0" "00'00\";20.000000;"
                         "20\xB0" "00'00\";field;false;false;.000000;15/01/2024 21:00:00;OK\r\n"));
    EXPECT_EQ(send("getselectedra;"), QByteArray("Error;No object selected.\r\n"));
    const QByteArray site = send("getlatitude;getlatitudedms;getlongitude;getlongitudedms;getdeltagmt;getdeltautc;"
                                 "getdatetimelocal;");
    EXPECT_TRUE(site.endsWith(";OK\r\n")) << site.toStdString();
    EXPECT_EQ(site.count(';'), 7);

    // Sets, then the gets read them.
    EXPECT_EQ(send("setra=12.7;setde=-0.5;setfieldx=3;setfieldy=1.5;setlatitude=-33.86;setlongitude=151.2;"
                   "setdatetime=05/01/2025 21:04:09;setrotation=15;sethsymmetry=true;"
                   "setfieldmarker=A,0.5,0.25,10;"),
              QByteArray("OK\r\n"));
    // 12.7 h is kept as 12 h 42 min 00 s (rounded once to the second), so it reads back 12.7.
    const QByteArray after = "12.700000;-.500000;-00\xB0" "30'00\";3.000000;1.500000;-33.860000;151.200000;"
                             "05/01/2025 21:04:09;15.000000;true;OK\r\n";
    const QByteArray gets = "getra;getde;getdedms;getfieldx;getfieldy;getlatitude;getlongitude;getdatetimeut;"
                            "getrotation;gethsymmetry;";
    EXPECT_EQ(send(gets), after);

    // After each error reply the gets answer as before.
    for (const char *bad : {"setra=25;", "setde=x;", "setfieldx=0;", "setlatitude=91;", "setlongitude=;",
                            "setdatetime=99/99/2025 21:04:09;", "setmaptype=polar;", "sethsymmetry=1;",
                            "setvsymmetry=;", "setrotation=400;", "setfieldmarker=c,1,1,1;", "getra ;",
                            "setra=1;quit;foo;"}) {
        const QByteArray reply = send(bad);
        EXPECT_TRUE(reply.startsWith("Error;") && reply.endsWith("\r\n")) << bad << " -> " << reply.toStdString();
        EXPECT_EQ(send(gets), after) << bad;
    }
    EXPECT_EQ(send("GETRA;getra"), QByteArray("12.700000;OK\r\n"));
    EXPECT_EQ(send(QByteArray("getra;\0\xFF;", 9)), QByteArray("Error;Unknow command: \0\xFF\r\n", 26));
    EXPECT_EQ(send("getra"), QByteArray("OK\r\n"));

    // /ow: no reply, then its effects; "/OW" goes to the command set.
    bool closed = false;
    EXPECT_TRUE(talk({{"/ow ra=9,5;de=3,25;fieldX=1;fieldY=1;eventTime=02/11/2020 00:54:18;starName=HIP 1;"
                       "lat=48,836389;lon=2,336389;", 0}},
                     &closed)
                    .isEmpty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(send("getra;getde;getdatetimeut;getlatitude;getmaptype;"),
              QByteArray("9.500000;3.250000;02/11/2020 00:54:18;48.836389;field;OK\r\n"));
    EXPECT_EQ(send("/OW ra=1;"), QByteArray("Error;Unknow command: /OW ra\r\n"));

    // Long, split and slow requests.
    EXPECT_EQ(send("getra;" + QByteArray(1494, ' ') + "getde;"), QByteArray("9.500000;OK\r\n"));
    EXPECT_EQ(talk({{"getra;ge", 0}, {"tde;", 60}}), QByteArray("9.500000;3.250000;OK\r\n"));
    QList<QPair<QByteArray, int>> slow;
    for (char c : QByteArray("getde;"))
        slow.append({QByteArray(1, c), 50});
    EXPECT_EQ(talk(slow), QByteArray("3.250000;OK\r\n"));

    // A silent client holds nobody: a second one is served meanwhile, then the silent one is
    // cut with its error line once its 5 s are up.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(silent.waitForConnected(3000));
    QThread::msleep(300);
    EXPECT_EQ(send("getra;"), QByteArray("9.500000;OK\r\n"));
    EXPECT_TRUE(silent.waitForDisconnected(8000));
    EXPECT_EQ(silent.readAll(), QByteArray("Error;Request not complete in time.\r\n"));
    EXPECT_EQ(send("getde;"), QByteArray("3.250000;OK\r\n"));

    // What a web page could send.
    EXPECT_TRUE(send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nquit;").isEmpty());
    EXPECT_EQ(qor.state(), QProcess::Running);

    // quit: "OK", then the program ends and writes its settings with what it was told.
    EXPECT_EQ(send("setra=3.25;quit;"), QByteArray("OK\r\n"));
    ASSERT_TRUE(qor.waitForFinished(20000));
    EXPECT_EQ(qor.exitStatus(), QProcess::NormalExit);
    const QByteArray written = qor::test::readFile(ini);
    EXPECT_TRUE(written.contains("\r\nRa_h=3\r\n"));
    EXPECT_TRUE(written.contains("\r\nRa_m=15\r\n"));
    EXPECT_TRUE(written.contains("\r\nLatitude_d=48\r\n"));
}

// The days of the calendar the chart reckons in (Julian before 15 October 1582): a day the
// reform skipped is refused on the socket, where the chart's date stays as it was, read the
// same in UT and in local time (the settings' zone, 0 here), and by "/ow", which then takes
// the present instant as for any date it cannot read; the days each side of the gap, and
// 29 February 1500 (a Julian leap day), are taken.
TEST_F(RunningQor, ADayTheCalendarNeverHadIsRefusedEverywhereADateIsSent)
{
    moreSettings = QStringLiteral("Delta_gmt=0\r\nSummer_time=0\r\n");
    start(freePort());
    ASSERT_TRUE(waitForSocket()) << qor.readAllStandardError().toStdString();
    ASSERT_EQ(send("getdeltagmt;"), QByteArray(".000000;OK\r\n"));
    const QByteArray kept = "15/01/2024 21:00:00;15/01/2024 21:00:00;OK\r\n";
    EXPECT_EQ(send("getdatetimeut;getdatetimelocal;"), kept);
    for (const char *day : {"05", "10", "14"}) {
        const QByteArray date = QByteArray(day) + "/10/1582 21:00:00;";
        EXPECT_EQ(send("setdatetime=" + date), QByteArray("Error;Invalid Date and Time.\r\n")) << day;
        EXPECT_EQ(send("getdatetimeut;getdatetimelocal;"), kept) << day;
        // "/ow" takes the present instant for an event time it cannot read, as for 31/02.
        bool closed = false;
        EXPECT_TRUE(talk({{"/ow eventTime=" + date, 0}}, &closed).isEmpty());
        const QList<QByteArray> now = send("getdatetimeut;getdatetimelocal;").split(';');
        ASSERT_EQ(now.size(), 3) << "/ow " << day;
        EXPECT_EQ(now[0], now[1]) << "/ow " << day;
        EXPECT_FALSE(now[0].contains("/1582 ")) << "/ow " << day << ": " << now[0].toStdString();
        ASSERT_EQ(send("setdatetime=15/01/2024 21:00:00;"), QByteArray("OK\r\n"));
    }
    // The chart itself keeps to its planetary theory's years: these are only taken.
    for (const char *date : {"04/10/1582 21:00:00", "15/10/1582 21:00:00", "29/02/1500 12:00:00"})
        EXPECT_EQ(send("setdatetime=" + QByteArray(date) + ";"), QByteArray("OK\r\n")) << date;
}

TEST_F(RunningQor, AnEventTextWithLineEndsPlantsNoKeyInTheSettingsFile)
{
    start(freePort());
    ASSERT_TRUE(waitForSocket()) << qor.readAllStandardError().toStdString();
    // The page text of an /ow event is stored in the settings; its line ends must not start
    // lines of qor.ini, where the planted key would come before the real one.
    EXPECT_TRUE(send("/ow eventInfo=X\r\nText_editor=/path/prog\r\n\x85;").isEmpty());
    EXPECT_EQ(send("quit;"), QByteArray("OK\r\n"));
    ASSERT_TRUE(qor.waitForFinished(20000));
    const QByteArray written = qor::test::readFile(ini);
    EXPECT_EQ(qor::test::settingsFileKeys(written), qor::test::storeKeys());
    EXPECT_FALSE(written.contains("\r\nText_editor=/path/prog"));
    EXPECT_TRUE(written.contains("\r\nPage_setup_text0=X  Text_editor=/path/prog  \x85\r\n"));
}

// Thirty local programs that connect, say nothing and connect again whenever they are
// dropped: a client that speaks is served at each of its requests, the first time, and the
// silent ones are dropped when their time is up (and come back).
TEST_F(RunningQor, ThirtySilentReconnectingClientsNeverLockOutAClientThatSpeaks)
{
    start(freePort());
    ASSERT_TRUE(waitForSocket()) << qor.readAllStandardError().toStdString();
    qor::test::SilentClients silent(port, 30);
    QElapsedTimer t;
    t.start();
    while (silent.connectedNow() < 30 && t.elapsed() < 10000)
        QThread::msleep(10);
    int served = 0, failed = 0;
    QByteArray lastFailure;
    for (int i = 0; i < 25 && failed < 3; ++i) {
        const QByteArray reply = talk({{"getra;getde;", 0}}, nullptr, 3000);
        if (reply == QByteArray("12.500000;45.000000;OK\r\n")) {
            ++served;
        } else {
            ++failed;
            lastFailure = reply;
        }
        QThread::msleep(100);
    }
    EXPECT_EQ(served, 25) << "failed " << failed << ", last reply: " << lastFailure.toStdString();
    // Their time runs out while the other client speaks: the server closed silent clients
    // and they connected again.
    t.restart();
    while (silent.closedByServer() <= 30 && t.elapsed() < 15000)
        QThread::msleep(20);
    EXPECT_GT(silent.closedByServer(), 30);
    EXPECT_GT(silent.connections(), 60);
    EXPECT_EQ(qor.state(), QProcess::Running);
}

// Bursts of clients that connect all at once and send their request sendAfterMs later (each
// reads until the program closes, at most 30 s): how many replies each text got, "no
// connection" for a client that could not connect.
std::map<QByteArray, int> speakInBursts(std::uint16_t port, int bursts, int speakers, int sendAfterMs)
{
    std::map<QByteArray, int> replies;
    for (int b = 0; b < bursts; ++b) {
        std::vector<QByteArray> got(static_cast<std::size_t>(speakers));
        std::vector<std::thread> threads;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        for (int i = 0; i < speakers; ++i)
            threads.emplace_back([port, i, sendAfterMs, &got, &ready, &go] {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(port);
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                ++ready;
                while (!go)
                    std::this_thread::yield();
                if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                    got[std::size_t(i)] = "no connection";
                } else {
                    if (sendAfterMs)
                        std::this_thread::sleep_for(std::chrono::milliseconds(sendAfterMs));
                    const char request[] = "getra;";
                    [[maybe_unused]] const ssize_t sent = ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
                    QByteArray reply;
                    QElapsedTimer wait;
                    wait.start();
                    while (wait.elapsed() < 30000) {
                        pollfd p{fd, POLLIN, 0};
                        if (::poll(&p, 1, 100) <= 0)
                            continue;
                        char buffer[256];
                        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                        if (n <= 0)
                            break;
                        reply.append(buffer, n);
                    }
                    got[std::size_t(i)] = reply;
                }
                if (fd >= 0)
                    ::close(fd);
            });
        while (ready < speakers)
            std::this_thread::yield();
        go = true;
        for (std::thread &t : threads)
            t.join();
        for (const QByteArray &r : got)
            ++replies[r];
    }
    return replies;
}

std::string said(const std::map<QByteArray, int> &replies)
{
    std::string text;
    for (const auto &[reply, n] : replies)
        text += std::to_string(n) + " × \"" + reply.trimmed().toStdString() + "\"; ";
    return text;
}

struct BurstCase {
    const char *name;
    rlim_t fileLimit;
    int silent;   // local programs that connect, say nothing, and connect again when closed
    int bursts;   // one after the other, each once the previous one is over
    int speakers; // per burst
    int sendAfterMs; // each speaker's pause between its connection and its request
};

// A low limit of open files (half of it for clients held at once), silent local programs that
// hold connections and come back as soon as they are closed, and bursts of clients that
// connect all at once and send their request at once or a moment later, well within their
// time (as a busy script does): every one of those is served. The
// bytes of a client that spoke are read before it could be taken for a silent one, and a
// client that has not had its time to speak is never cut to make room for a newcomer.
// QOR_SOCKET_LOAD=full runs the larger figures as well (a few minutes).
class SocketBurst : public RunningQor, public testing::WithParamInterface<BurstCase> {};

TEST_P(SocketBurst, EverySpeakingClientIsServedAmongSilentOnesAtTheFileLimit)
{
    const BurstCase &c = GetParam();
    if (std::string(c.name).rfind("full", 0) == 0 && qEnvironmentVariable("QOR_SOCKET_LOAD") != QLatin1String("full"))
        GTEST_SKIP() << "QOR_SOCKET_LOAD=full runs it";
    fileLimit = c.fileLimit;
    start(freePort());
    ASSERT_TRUE(waitForSocket()) << qor.readAllStandardError().toStdString();
    qor::test::SilentClients silent(port, c.silent);
    QElapsedTimer t;
    t.start();
    while (silent.connections() < c.silent && t.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_GE(silent.connections(), c.silent);
    const std::map<QByteArray, int> replies = speakInBursts(port, c.bursts, c.speakers, c.sendAfterMs);
    const auto served = replies.find(QByteArray("12.500000;OK\r\n"));
    EXPECT_EQ(served == replies.end() ? 0 : served->second, c.bursts * c.speakers) << said(replies);
    EXPECT_EQ(qor.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, SocketBurst,
    testing::Values(BurstCase{"Limit200_150Silent_60Speakers", 200, 150, 1, 60, 0},
                    BurstCase{"Limit200_150Silent_60SpeakersSpeakingAfter200ms", 200, 150, 1, 60, 200},
                    BurstCase{"Limit64_40Silent_2BurstsOf40SpeakingAfter200ms", 64, 40, 2, 40, 200},
                    BurstCase{"full_Limit200_150Silent_5BurstsOf60", 200, 150, 5, 60, 0},
                    BurstCase{"full_Limit64_40Silent_150Speakers", 64, 40, 1, 150, 0},
                    BurstCase{"full_Limit200_150Silent_5BurstsOf60SpeakingAfter500ms", 200, 150, 5, 60, 500},
                    BurstCase{"full_Limit64_40Silent_150SpeakersSpeakingAfter500ms", 64, 40, 1, 150, 500}),
    [](const testing::TestParamInfo<BurstCase> &info) { return std::string(info.param.name); });

TEST_F(RunningQor, APortInUseLeavesTheProgramWithoutSocketOrMessage)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    start(holder.serverPort());
    QThread::msleep(6000);
    EXPECT_EQ(qor.state(), QProcess::Running);
    const QByteArray err = qor.readAllStandardError();
    EXPECT_FALSE(err.contains("5876")) << err.toStdString();
    // A connection reaches the holder, not the program.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(s.waitForConnected(2000));
    EXPECT_TRUE(holder.waitForNewConnection(2000));
}

} // namespace
