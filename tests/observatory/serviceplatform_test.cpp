// The service platform's link against the simulator's platform: a connection per request,
// the status words, the cache clearing and the loop stop with their messages, the time limits,
// and one connection shared by overlapping users.
#include "allskytestsupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using test::AllSkyConsole;
using test::HeldPlatform;
using test::advance;

namespace {

constexpr int kWait = 30000;

// Runs an asynchronous request to its end; the value it answered.
template <typename T, typename Start>
T run(Start start)
{
    std::optional<T> result;
    start([&](T v) { result = v; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kWait));
    return result.value_or(T{});
}

// The status request run to its end: the state of the status it got, 0 for none.
int askStatus(AllSkyConsole &c)
{
    return run<int>([&](auto done) { c.platform->GetAllSkyStatus([done](const AllSkyCameraStatus &s) { done(s.State); }); });
}

} // namespace

TEST(ServicePlatform, StatusWordsOfTheReply)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    struct Row {
        const char *reply;
        int state, code;
        const char *file, *message;
        int single, loop;
    } rows[] = {
        {"tarv_ret_allsky_status;idle;$", 1, 0, "", "", 0, 0},
        {"tarv_ret_allsky_status;ready;tarv_as.jpg;12;done;0;1;$", 3, 12, "tarv_as.jpg", "done", 0, 1},
        // Six fields: malformed; the others keep the last values.
        {"tarv_ret_allsky_status;ready;x.jpg;13;done;0;$", 9, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;started;$", 2, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;busy;$", 4, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;stopped;$", 5, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;cleared;$", 6, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;transfer;$", 7, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;failure;5;$", 8, 5, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;failure;$", 9, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;error;3;$", 9, 3, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;error;$", 9, 8, "tarv_as.jpg", "done", 0, 1},
        {"tarv_ret_allsky_status;Idle;$", 0, 8, "tarv_as.jpg", "done", 0, 1},
    };
    for (const Row &r : rows) {
        c.sim->command(QStringLiteral("ser reply ") + QString::fromLatin1(r.reply));
        const int state = askStatus(c);
        const AllSkyCameraStatus &s = c.link->state().allSky;
        EXPECT_EQ(state, r.state) << r.reply;
        EXPECT_EQ(s.State, r.state) << r.reply;
        EXPECT_EQ(s.Code, r.code) << r.reply;
        EXPECT_EQ(s.File, QString::fromLatin1(r.file)) << r.reply;
        EXPECT_EQ(s.Message, QString::fromLatin1(r.message)) << r.reply;
        EXPECT_EQ(s.Single, r.single) << r.reply;
        EXPECT_EQ(s.Loop, r.loop) << r.reply;
        // The connection is closed once the reply was waited for.
        EXPECT_FALSE(c.platform->connected()) << r.reply;
    }
    EXPECT_EQ(c.platformRequests().count(QStringLiteral("tarv_cmd_allsky_status;$")), qsizetype(std::size(rows)));
}

TEST(ServicePlatform, ANameAloneIsNoStatusAndTheQueryWaitsItsThreeSeconds)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    c.sim->command(QStringLiteral("ser reply tarv_ret_allsky_status;$"));
    QElapsedTimer t;
    t.start();
    const int state = askStatus(c);
    EXPECT_EQ(state, 0);
    // 0.2 s pause and 3 s wait on the console's clock, which runs twice the wall clock.
    EXPECT_GE(t.elapsed(), 1550);
    EXPECT_FALSE(c.platform->connected());
}

TEST(ServicePlatform, DisabledPlatformAnswersWithoutNetwork)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    c.params.set(IntKey::Tarv_controllerser_enabled, 0);
    EXPECT_EQ(askStatus(c), 0);
    EXPECT_FALSE(run<bool>([&](auto done) { c.platform->ClearAllSkyCache(done); }));
    EXPECT_FALSE(run<bool>([&](auto done) { c.platform->StopAllSkyLoop(done); }));
    EXPECT_EQ(c.asker.messages, QStringList({c.texts.text(8625), c.texts.text(8625)}));
    QTest::qWait(300);
    EXPECT_TRUE(c.platformRequests().isEmpty());
    EXPECT_EQ(c.link->socket(kSlotService)->state(), QAbstractSocket::UnconnectedState);
}

TEST(ServicePlatform, ClearingAndStoppingTable)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    const QString t8626 = c.texts.text(8626), t8627 = c.texts.text(8627), t8643 = c.texts.text(8643),
                  t8644 = c.texts.text(8644);
    struct Row {
        bool clear;
        const char *status; // the platform's all-sky state before the request
        const char *reply;  // a reply forced instead of the platform's own, or null
        bool result;
        QString message;
    } rows[] = {
        {true, "idle", nullptr, true, {}},
        {true, "ready;tarv_as.jpg;4;loop;0;1", nullptr, false, t8626},   // a loop runs
        {true, "idle", "tarv_ret_allsky_status;error;$", false, t8627},  // error without its code
        {true, "idle", "tarv_ret_allsky_status;error;2;$", false, t8627},
        {true, "idle", "tarv_ret_allsky_status;stopped;$", false, t8627},
        {false, "ready;tarv_as.jpg;4;loop;0;1", nullptr, true, {}},
        {false, "idle", nullptr, false, t8643},                          // no loop
        {false, "idle", "tarv_ret_allsky_status;busy;$", false, t8644},
        {false, "idle", "tarv_ret_allsky_status;error;3;$", false, t8644},
    };
    for (const Row &r : rows) {
        c.asker.messages.clear();
        c.sim->command(QStringLiteral("ser status ") + QString::fromLatin1(r.status));
        if (r.reply)
            c.sim->command(QStringLiteral("ser reply ") + QString::fromLatin1(r.reply));
        const bool ok = r.clear ? run<bool>([&](auto done) { c.platform->ClearAllSkyCache(done); })
                                : run<bool>([&](auto done) { c.platform->StopAllSkyLoop(done); });
        const char *what = r.reply ? r.reply : r.status;
        EXPECT_EQ(ok, r.result) << what;
        EXPECT_EQ(c.asker.messages, r.message.isEmpty() ? QStringList() : QStringList{r.message}) << what;
    }
    const QStringList sent = c.platformRequests();
    EXPECT_EQ(sent.count(QStringLiteral("tarv_cmd_allsky_clear;$")), 5);
    EXPECT_EQ(sent.count(QStringLiteral("tarv_cmd_allsky_stop;$")), 4);
}

TEST(ServicePlatform, AStatusAfterTheClearingsSecondIsTooLate)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    // 1.5 s of the wall clock: three times the clearing's 1 s on the console's clock.
    c.sim->command(QStringLiteral("ser delay 1.5"));
    EXPECT_FALSE(run<bool>([&](auto done) { c.platform->ClearAllSkyCache(done); }));
    EXPECT_EQ(c.asker.messages, QStringList{c.texts.text(8627)});
}

TEST(ServicePlatform, AHostThatNeverAcceptsFailsAtTheTimeOut)
{
    // A listening socket with a full backlog: the kernel drops the next handshakes, so the
    // connection neither succeeds nor fails until the console gives up.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    const quint16 port = ntohs(a.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
    }
    QTest::qWait(300);

    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    c.params.set(LngKey::Tarv_port_ser, port);
    c.params.set(IntKey::Tarv_time_out, 2);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(run<bool>([&](auto done) { c.platform->Open(done); }));
    // 2 s on the console's clock, one on the wall clock.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(c.link->socket(kSlotService)->state(), QAbstractSocket::UnconnectedState);
    // The stop of an unreachable platform says so.
    EXPECT_FALSE(run<bool>([&](auto done) { c.platform->StopAllSkyLoop(done); }));
    EXPECT_EQ(c.asker.messages, QStringList{c.texts.text(8625)});
    ::close(listener);
}

TEST(ServicePlatform, ARefusedConnectionFailsAtOnce)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    c.params.set(LngKey::Tarv_port_ser, closedPort);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(askStatus(c), 0);
    EXPECT_LT(t.elapsed(), 3000);
}

TEST(ServicePlatform, OverlappingUsersShareOneConnection)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    QSignalSpy connects(c.link->socket(kSlotService), &QAbstractSocket::connected);
    // The window holds the link while the timer asks for a status.
    ASSERT_TRUE(run<bool>([&](auto done) { c.platform->Open(done); }));
    EXPECT_EQ(askStatus(c), 1);
    EXPECT_EQ(connects.count(), 1);
    EXPECT_TRUE(c.platform->connected()) << "the timer's close must not cut the window's connection";
    // Two opens at once make one connection.
    int answered = 0;
    c.platform->Close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.platform->connected(); }, kWait));
    c.platform->Open([&](bool ok) { answered += ok; });
    c.platform->Open([&](bool ok) { answered += ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, kWait));
    EXPECT_EQ(connects.count(), 2);
    c.platform->Close();
    EXPECT_TRUE(c.platform->connected());
    c.platform->Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !c.platform->connected(); }, kWait));
}

// The platform answers one request with a status cut short (no ";$") and closes: that piece
// belongs to its connection and never joins the status of the next request's connection.
TEST(ServicePlatform, AStatusCutByTheConnectionsEndNeverJoinsTheNext)
{
    AllSkyConsole c;
    ASSERT_TRUE(c.started());
    c.sim->command(QStringLiteral("ser reply tarv_ret_allsky_status;busy"));
    EXPECT_EQ(askStatus(c), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.platform->connected(); }, kWait));
    // The platform idles (its status by default): the next request reads "idle".
    EXPECT_EQ(askStatus(c), 1);
}


// The platform leaves the all-sky exposure unanswered; the loop's stop, asked while the
// exposure still waits, is answered once the exposure's wait is over: the stop reads its own
// "stopped" and shows nothing, and the exposure whose wait had ended takes no reply.
TEST(ServicePlatform, AReplyAfterAnEndedWaitGoesToTheRequestStillWaiting)
{
    AllSkyConsole c({}, 0);
    ASSERT_TRUE(c.started());
    HeldPlatform platform;
    ASSERT_TRUE(platform.server.isListening());
    c.params.set(LngKey::Tarv_port_ser, platform.server.serverPort());
    // The all-sky timer holds the link for its exposure.
    ASSERT_TRUE(run<bool>([&](auto done) { c.platform->Open(done); }));
    std::optional<int> exposure;
    c.platform->SendForStatus(QStringLiteral("tarv_cmd_allsky_exposure;5;15;tarv_as;jpg;0;$"), 300, 3000,
                              [&](const AllSkyCameraStatus &s) { exposure = s.State; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.got("tarv_cmd_allsky_exposure;"); }, kWait));
    advance(c, 300);  // the exposure's pause is over: its 3 s wait runs
    advance(c, 2500); // the stop is pressed 2.5 s into it
    std::optional<bool> stopped;
    c.platform->StopAllSkyLoop([&](bool ok) { stopped = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.got("tarv_cmd_allsky_stop;$"); }, kWait));
    advance(c, 600); // the exposure's wait ends unanswered; the stop's 1 s wait runs
    ASSERT_EQ(exposure, std::optional<int>(0));
    platform.answer("tarv_ret_allsky_status;stopped;$");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.link->state().allSky.State == 5; }, kWait));
    advance(c, 1100); // past the stop's wait: it ends on the status it got, or without one
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.has_value(); }, kWait));
    EXPECT_TRUE(*stopped);
    EXPECT_TRUE(c.asker.messages.isEmpty()) << c.asker.messages.join(u'|').toStdString();
    EXPECT_EQ(exposure, std::optional<int>(0));
    c.platform->Close();
}

// The same for the GPS date: a request whose 5 s wait ended unanswered takes no reply, and
// the next request on the same link reads its own.
TEST(ServicePlatform, AGpsDateReplyAfterAnEndedWaitGoesToTheRequestStillWaiting)
{
    AllSkyConsole c({}, 0);
    ASSERT_TRUE(c.started());
    HeldPlatform platform;
    ASSERT_TRUE(platform.server.isListening());
    c.params.set(LngKey::Tarv_port_ser, platform.server.serverPort());
    // Another user (the all-sky window) holds the link all along.
    ASSERT_TRUE(run<bool>([&](auto done) { c.platform->Open(done); }));
    std::optional<bool> first, second;
    c.platform->SetDateFromGps([&](bool answered) { first = answered; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.received.count("tarv_cmd_set_date_from_gps;$") == 1; }, kWait));
    advance(c, 200);
    advance(c, 5100); // the first request's wait ends unanswered
    ASSERT_EQ(first, std::optional<bool>(false));
    c.platform->SetDateFromGps([&](bool answered) { second = answered; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.received.count("tarv_cmd_set_date_from_gps;$") == 2; }, kWait));
    advance(c, 200);
    platform.answer("tarv_ret_set_date_from_gps;1;$");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.link->state().GpsDateReplyReceived != 0; }, kWait))
        << c.view.lines.join(u'\n').toStdString();
    advance(c, 5100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, kWait));
    EXPECT_TRUE(*second);
    c.platform->Close();
}

namespace {

// The requests the platform may answer with an all-sky status: the four that wait for it
// (the status query, the cache clearing, the loop stop, the all-sky timer's exposure) and the
// two that nobody waits for (the time-lapse loop and the sky analysis, sent by the all-sky
// window, which the platform may answer all the same).
enum class Request { Status, Clear, Stop, Exposure, Loop, SkyAnalysis };

struct RequestKind {
    Request request;
    const char *name;
    const char *frame;
    int pauseMs, waitMs; // a request nobody waits for: its pause before the close, then no wait
    // The platform's reply when it does what is asked, and when it refuses.
    const char *accepted, *refused;
    bool waits() const { return request != Request::Loop && request != Request::SkyAnalysis; }
};

const RequestKind kKinds[] = {
    {Request::Status, "status", "tarv_cmd_allsky_status;$", 200, 3000, "tarv_ret_allsky_status;ready;tarv_as.jpg;7;image;0;1;$",
     "tarv_ret_allsky_status;idle;$"},
    // A status query that reads a state another request brings about.
    {Request::Status, "status read as started", "tarv_cmd_allsky_status;$", 200, 3000, "tarv_ret_allsky_status;started;$",
     "tarv_ret_allsky_status;stopped;$"},
    {Request::Clear, "clear", "tarv_cmd_allsky_clear;$", 200, 1000, "tarv_ret_allsky_status;cleared;$",
     "tarv_ret_allsky_status;error;3;$"},
    {Request::Stop, "stop", "tarv_cmd_allsky_stop;$", 200, 1000, "tarv_ret_allsky_status;stopped;$",
     "tarv_ret_allsky_status;error;2;$"},
    {Request::Exposure, "exposure", "tarv_cmd_allsky_exposure;5;15;tarv_as;jpg;1;$", 300, 3000,
     "tarv_ret_allsky_status;started;$", "tarv_ret_allsky_status;busy;$"},
    {Request::Loop, "loop", "tarv_cmd_allsky_loop;0.5;15;0;tarv_as;100;0;jpg;$", 200, 600,
     "tarv_ret_allsky_status;ready;tarv_as.jpg;8;loop;0;1;$", "tarv_ret_allsky_status;busy;$"},
    {Request::SkyAnalysis, "sky analysis", "tarv_cmd_sky_analysis_start;1;1;root;1;0;0;1;0;30;15;$", 200, 600,
     "tarv_ret_allsky_status;started;$", "tarv_ret_allsky_status;error;3;$"},
};

// The all-sky state a reply carries, by its word (the link's table of words).
int stateOf(const char *reply)
{
    static const char *const words[] = {"", "idle", "started", "ready", "busy", "stopped", "cleared", "transfer", "failure", "error"};
    const QStringList f = QString::fromLatin1(reply).split(u';');
    for (int s = 1; s < int(std::size(words)); ++s)
        if (f.value(1) == QLatin1String(words[s]))
            return s;
    return 0;
}

// The replies a request that is not a status query takes as its own; a status query takes
// any status (it reads what the platform says).
bool ownReply(Request r, const char *reply)
{
    const QString word = QString::fromLatin1(reply).section(u';', 1, 1), code = QString::fromLatin1(reply).section(u';', 2, 2);
    switch (r) {
    case Request::Clear: return word == u"cleared" || (word == u"error" && code == u"3");
    case Request::Stop: return word == u"stopped" || (word == u"error" && code == u"2");
    case Request::Exposure: return word == u"started" || word == u"busy";
    default: return false;
    }
}

// What the caller reads of the reply it took (null: none): the status query and the
// exposure the state ("state N"), the clearing and the stop "ok" or the message they show.
QString readingOf(Request r, const char *reply)
{
    const int state = reply ? stateOf(reply) : 0;
    const int code = reply ? QString::fromLatin1(reply).section(u';', 2, 2).toInt() : 0;
    switch (r) {
    case Request::Clear: return state == 6 ? QStringLiteral("ok") : state == 9 && code == 3 ? QStringLiteral("8626") : QStringLiteral("8627");
    case Request::Stop: return state == 5 ? QStringLiteral("ok") : state == 9 && code == 2 ? QStringLiteral("8643") : QStringLiteral("8644");
    default: return QStringLiteral("state %1").arg(state);
    }
}

// When the platform answers: the first request never, late (after its wait ended, while the
// second waits), while both wait, or before the second is sent; the first never and the
// second only after the first's wait ended; or a reply sent twice (the first's, the second's).
// The second's own reply comes last (twice in the last row).
enum class Timing { Never, Late, WhileBothWait, BeforeTheSecond, SecondAfterTheFirstEnded, FirstTwice, SecondTwice };
const std::pair<Timing, const char *> kTimings[] = {
    {Timing::Never, "never"},
    {Timing::Late, "late"},
    {Timing::WhileBothWait, "while both wait"},
    {Timing::BeforeTheSecond, "before the second"},
    {Timing::SecondAfterTheFirstEnded, "never, the second answered after the first's wait ended"},
    {Timing::FirstTwice, "twice while both wait"},
    {Timing::SecondTwice, "never, the second's reply twice"},
};

// Starts one request the way its caller does (the exposure as the all-sky timer sends it, on
// a connection it opens and closes; the loop and the sky analysis as the all-sky window sends
// them: open, send, pause, close); *reads becomes what the caller read.
void startRequest(AllSkyConsole &c, const RequestKind &k, std::optional<QString> &reads)
{
    auto message = [&c](bool ok) {
        if (ok)
            return QStringLiteral("ok");
        for (int number : {8626, 8627, 8643, 8644, 8625})
            if (!c.asker.messages.isEmpty() && c.asker.messages.last() == c.texts.text(number))
                return QString::number(number);
        return QStringLiteral("no message");
    };
    auto state = [](const AllSkyCameraStatus &s) { return QStringLiteral("state %1").arg(s.State); };
    switch (k.request) {
    case Request::Status:
        c.platform->GetAllSkyStatus([&reads, state](const AllSkyCameraStatus &s) { reads = state(s); });
        break;
    case Request::Clear:
        c.platform->ClearAllSkyCache([&reads, message](bool ok) { reads = message(ok); });
        break;
    case Request::Stop:
        c.platform->StopAllSkyLoop([&reads, message](bool ok) { reads = message(ok); });
        break;
    case Request::Exposure:
        c.platform->Open([&c, &reads, &k, state](bool ok) {
            ASSERT_TRUE(ok);
            c.platform->SendForStatus(QString::fromLatin1(k.frame), k.pauseMs, k.waitMs,
                                      [&c, &reads, state](const AllSkyCameraStatus &s) {
                                          c.platform->Close();
                                          reads = state(s);
                                      });
        });
        break;
    case Request::Loop:
    case Request::SkyAnalysis:
        c.platform->Open([&c, &reads, &k](bool ok) {
            ASSERT_TRUE(ok);
            c.platform->Send(QString::fromLatin1(k.frame));
            c.console->pause(k.pauseMs, [&c, &reads] {
                c.platform->Close();
                reads = QStringLiteral("nothing awaited");
            });
        });
        break;
    }
}

// One reply as the rule has it: among the requests still waiting that can take it (a status
// query takes any status, the others their own replies), the one whose own reply it is
// before a status query, the later of two alike; none: nobody reads it (it is the late reply
// of a request whose wait ended, or the reply of a request nobody waits for, or a duplicate).
struct Party {
    const RequestKind *kind;
    bool live = false;
    const char *took = nullptr;
};
void deliver(const char *reply, Party &first, Party &second)
{
    Party *best = nullptr;
    int bestRank = 0;
    for (Party *p : {&first, &second}) {
        if (!p->live || !p->kind->waits())
            continue;
        const int rank = ownReply(p->kind->request, reply) ? 2 : p->kind->request == Request::Status ? 1 : 0;
        if (rank > 0 && rank >= bestRank) {
            best = p;
            bestRank = rank;
        }
    }
    if (best) {
        best->took = reply;
        best->live = false; // a status ends the wait
    }
}

} // namespace

namespace {
class ServicePlatformPairs : public ::testing::TestWithParam<int> {};
} // namespace

// Two requests overlap on the platform's connection (the all-sky timer's exposure and the
// all-sky window's buttons, or two of the window's, the loop and the sky analysis among them),
// every pair of them, in every timing of the replies, duplicates included: a request still
// waiting reads the reply it can take before one whose wait has ended; the late reply of a
// request whose wait ended, the reply of a request nobody waits for and a duplicate never
// reach a request that cannot take them.
TEST_P(ServicePlatformPairs, EachReplyGoesToTheRequestItAnswersInEveryPairAndTiming)
{
    const RequestKind &a = kKinds[GetParam()];
    AllSkyConsole c({}, 0);
    ASSERT_TRUE(c.started());
    HeldPlatform platform;
    ASSERT_TRUE(platform.server.isListening());
    c.params.set(LngKey::Tarv_port_ser, platform.server.serverPort());
    QSignalSpy replies(c.link.get(), &ControllerLink::allSkyStatusArrived);
    auto answer = [&](const char *reply) {
        const qsizetype before = replies.count();
        platform.answer(reply);
        ASSERT_TRUE(QTest::qWaitFor([&] { return replies.count() > before; }, kWait)) << reply;
    };
    auto sent = [&](const char *frame, qsizetype count) {
        return QTest::qWaitFor([&] { return platform.received.count(frame) >= count; }, kWait);
    };
    int rows = 0, failures = 0;
    for (bool refuse : {false, true}) {
        {
            for (const RequestKind &b : kKinds) {
                for (const auto &[timing, timingName] : kTimings) {
                    const std::string row = std::string(a.name) + " then " + b.name + ", the first answered " + timingName +
                                            (refuse ? ", refusals" : ", acceptances");
                    SCOPED_TRACE(row);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.platform->connected(); }, kWait));
                    // The all-sky window holds the link through the row, so that a reply comes
                    // on the connection the requests were sent on.
                    ASSERT_TRUE(run<bool>([&](auto done) { c.platform->Open(done); }));
                    platform.received.clear();
                    c.asker.messages.clear();
                    const char *replyA = refuse ? a.refused : a.accepted, *replyB = refuse ? b.refused : b.accepted;
                    std::optional<QString> readsA, readsB;
                    Party first{&a, true}, second{&b, false};
                    auto reply = [&](const char *text) {
                        answer(text);
                        deliver(text, first, second);
                    };

                    startRequest(c, a, readsA);
                    ASSERT_TRUE(sent(a.frame, 1));
                    if (timing == Timing::BeforeTheSecond)
                        reply(replyA);
                    advance(c, a.pauseMs);               // the first request's wait runs
                    advance(c, a.waitMs - 500);          // half a second before its end
                    startRequest(c, b, readsB);
                    ASSERT_TRUE(sent(b.frame, a.frame == b.frame ? 2 : 1));
                    second.live = true;
                    advance(c, 300);                     // the second's pause: both wait
                    if (timing == Timing::WhileBothWait)
                        reply(replyA);
                    if (timing == Timing::FirstTwice) {
                        reply(replyA);
                        reply(replyA);
                    }
                    if (timing == Timing::Late || timing == Timing::SecondAfterTheFirstEnded) {
                        advance(c, 400);                 // the first's wait has ended
                        if (a.waits()) {
                            ASSERT_TRUE(QTest::qWaitFor([&] { return readsA.has_value(); }, kWait));
                        }
                        first.live = false;
                        if (timing == Timing::Late)
                            reply(replyA);
                    }
                    reply(replyB);
                    if (timing == Timing::SecondTwice)
                        reply(replyB);
                    advance(c, 0);
                    advance(c, 3500);                    // every wait is over
                    ASSERT_TRUE(QTest::qWaitFor([&] { return readsA && readsB; }, kWait));
                    c.platform->Close();

                    const QString expectA = a.waits() ? readingOf(a.request, first.took) : QStringLiteral("nothing awaited");
                    const QString expectB = b.waits() ? readingOf(b.request, second.took) : QStringLiteral("nothing awaited");
                    EXPECT_EQ(*readsA, expectA) << "the first request";
                    EXPECT_EQ(*readsB, expectB) << "the second request";
                    failures += *readsA != expectA || *readsB != expectB;
                    ++rows;
                }
            }
        }
    }
    EXPECT_EQ(rows, 2 * 7 * 7);
    EXPECT_EQ(failures, 0);
}

// One test per first request of the pair (each with every second request and timing), so
// that each stays well within its time limit.
INSTANTIATE_TEST_SUITE_P(EveryFirstRequest, ServicePlatformPairs, ::testing::Range(0, int(std::size(kKinds))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             std::string name = kKinds[info.param].name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
