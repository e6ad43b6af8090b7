// The command socket with a real client on 127.0.0.1: framing, one client at a time, the
// limits that keep a client from holding the server, and the refusal of HTTP requests.
#include "automation/commandserver.h"
#include "support/silentclients.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace qor::automation;

namespace {

struct Chunk {
    QByteArray bytes;
    int delayMs = 0; // before sending
};

struct Conversation {
    bool connected = false;
    QByteArray reply;
    bool closed = false; // the server closed (EOF or reset) before the read limit
};

// A client of its own on a plain socket, in another thread, so that the server's event loop
// runs meanwhile in this one.
Conversation talk(std::uint16_t port, std::vector<Chunk> chunks, int readLimitMs = 3000, int holdMs = 0)
{
    Conversation c;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return c;
    }
    c.connected = true;
    for (const Chunk &chunk : chunks) {
        if (chunk.delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(chunk.delayMs));
        if (::send(fd, chunk.bytes.constData(), static_cast<size_t>(chunk.bytes.size()), MSG_NOSIGNAL) < 0)
            break;
    }
    if (holdMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(readLimitMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            c.closed = true;
            break;
        }
        c.reply.append(buffer, n);
    }
    ::close(fd);
    return c;
}

template <typename T>
T pump(std::future<T> &f)
{
    while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return f.get();
}

void pumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Server {
    QStringList tcp;
    QStringList ow;
    int quits = 0;
    QList<bool> servingFlags;
    bool servingDuringHandler = false;
    bool servingNow = false;
    QString nextReply = QStringLiteral("OK\r\n");
    bool nextQuit = false;
    std::unique_ptr<CommandServer> server;
    std::uint16_t port = 0;

    Server()
    {
        CommandServerHandlers h;
        h.tcpCommands = [this](const QString &request, bool &quit) {
            tcp << request;
            servingDuringHandler = servingNow;
            quit = nextQuit;
            return nextReply;
        };
        h.owCommand = [this](const QString &request) { ow << request; };
        h.quit = [this] { ++quits; };
        h.serving = [this](bool s) {
            servingNow = s;
            servingFlags << s;
        };
        server = std::make_unique<CommandServer>(std::move(h));
        server->requestDeadlineMs = 800;
        // A free port chosen by the system, then handed to the server.
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        EXPECT_TRUE(server->open(port));
    }

    Conversation send(std::vector<Chunk> chunks, int readLimitMs = 3000)
    {
        auto f = std::async(std::launch::async, talk, port, std::move(chunks), readLimitMs, 0);
        return pump(f);
    }
};

QString padded(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).leftJustified(1024, u' ');
}

TEST(CommandServer, AGetRequestIsAnsweredThenTheServerListensAgain)
{
    Server s;
    s.nextReply = QStringLiteral("12.500000;45") + QChar(0xB0) + QStringLiteral(";OK\r\n");
    const Conversation c = s.send({{"getra;getde;"}});
    EXPECT_TRUE(c.connected);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.reply, QByteArray("12.500000;45\xB0;OK\r\n"));
    ASSERT_EQ(s.tcp.size(), 1);
    EXPECT_EQ(s.tcp[0], padded("getra;getde;"));
    EXPECT_EQ(s.tcp[0].size(), 1024);
    EXPECT_TRUE(s.servingDuringHandler);
    EXPECT_FALSE(s.servingNow);
    EXPECT_TRUE(s.server->isListening());
    EXPECT_TRUE(s.send({{"getra;"}}).closed);
    EXPECT_EQ(s.tcp.size(), 2);
}

TEST(CommandServer, OwRequestsGetNoReplyAndCapitalsGoToTheCommandSet)
{
    Server s;
    const Conversation c = s.send({{"/ow ra=1;"}});
    EXPECT_TRUE(c.closed);
    EXPECT_TRUE(c.reply.isEmpty());
    ASSERT_EQ(s.ow.size(), 1);
    EXPECT_EQ(s.ow[0], padded("/ow ra=1;"));
    EXPECT_TRUE(s.tcp.isEmpty());
    s.send({{"/OW ra=1;"}});
    EXPECT_EQ(s.tcp.size(), 1);
}

TEST(CommandServer, LongSplitSlowAndUnendedRequests)
{
    Server s;
    QByteArray longRequest = QByteArray("getra;") + QByteArray(1494, 'x');
    s.send({{longRequest}});
    ASSERT_EQ(s.tcp.size(), 1);
    EXPECT_EQ(s.tcp.last(), QString::fromLatin1(longRequest.left(1024)));

    // Split by TCP: the tail is waited for.
    s.send({{"getra;se"}, {"tde=5;", 0}});
    s.send({{"getra"}, {";getde;", 80}});
    EXPECT_EQ(s.tcp.last(), padded("getra;getde;"));

    // One byte every 50 ms up to the ";".
    std::vector<Chunk> slow;
    for (char ch : QByteArray("getra;"))
        slow.push_back({QByteArray(1, ch), 50});
    const Conversation c = s.send(slow);
    EXPECT_EQ(c.reply, QByteArray("OK\r\n"));
    EXPECT_EQ(s.tcp.last(), padded("getra;"));

    // No ";": the silence ends it.
    s.send({{"getra"}});
    EXPECT_EQ(s.tcp.last(), padded("getra"));
}

TEST(CommandServer, BytesAreEightBitCharacters)
{
    Server s;
    s.send({{QByteArray("get\0ra\xFF;", 8)}});
    ASSERT_FALSE(s.tcp.isEmpty());
    EXPECT_EQ(s.tcp.last().left(8), QStringLiteral("get") + QChar(0) + QStringLiteral("ra") + QChar(0xFF)
                                        + QStringLiteral(";"));
}

TEST(CommandServer, ASilentOrTricklingClientIsCutWithAnErrorLineAndTheNextOneServed)
{
    Server s;
    Conversation silent = s.send({}, 3000);
    EXPECT_TRUE(silent.closed);
    EXPECT_EQ(silent.reply, kTooSlowReply);
    EXPECT_EQ(s.server->dropped, 1);
    std::vector<Chunk> trickle;
    for (int i = 0; i < 12; ++i)
        trickle.push_back({QByteArray("x"), 100});
    const Conversation t = s.send(trickle, 3000);
    EXPECT_EQ(t.reply, kTooSlowReply);
    EXPECT_EQ(s.server->dropped, 2);
    EXPECT_TRUE(s.tcp.isEmpty());
    EXPECT_EQ(s.send({{"getra;"}}).reply, QByteArray("OK\r\n"));
}

TEST(CommandServer, AClientThatConnectsMeanwhileWaitsAndTheFirstCompleteRequestGoesFirst)
{
    Server s;
    // The first client connects and waits 600 ms before it sends; the second sends at once.
    auto first = std::async(std::launch::async, talk, s.port, std::vector<Chunk>{{"getra;", 600}}, 3000, 0);
    pumpFor(200);
    auto second = std::async(std::launch::async, talk, s.port, std::vector<Chunk>{{"getde;"}}, 3000, 0);
    const Conversation b = pump(second);
    EXPECT_EQ(b.reply, QByteArray("OK\r\n"));
    const Conversation a = pump(first);
    EXPECT_EQ(a.reply, QByteArray("OK\r\n"));
    ASSERT_EQ(s.tcp.size(), 2);
    EXPECT_EQ(s.tcp[0], padded("getde;"));
    EXPECT_EQ(s.tcp[1], padded("getra;"));
}

TEST(CommandServer, FourSlowClientsDoNotLockTheOthersOut)
{
    Server s;
    s.server->requestDeadlineMs = 5000;
    // Four clients that connect again and again and send a byte every 100 ms, never a
    // whole request (the pauses are shorter than the silence that ends one).
    std::atomic<bool> stop{false};
    auto slowLoris = [&] {
        while (!stop) {
            std::vector<Chunk> bytes;
            for (int i = 0; i < 80; ++i)
                bytes.push_back({QByteArray("x"), 100});
            talk(s.port, bytes, 100, 0);
        }
    };
    std::vector<std::future<void>> slow;
    for (int i = 0; i < 4; ++i)
        slow.push_back(std::async(std::launch::async, slowLoris));
    pumpFor(300);
    // Ten requests of a well-behaved client meanwhile, each waiting at most 3 s.
    auto client = std::async(std::launch::async, [&] {
        int answered = 0;
        for (int i = 0; i < 10; ++i) {
            if (talk(s.port, {{"getra;"}}, 3000).reply == QByteArray("OK\r\n"))
                ++answered;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return answered;
    });
    const int answered = pump(client);
    stop = true;
    for (auto &f : slow)
        pump(f);
    EXPECT_EQ(answered, 10);
    EXPECT_GE(s.server->dropped, 1) << "the slow clients were cut";
}

// The number of clients held at once is bounded (by the process's file limit; here 9): a
// newcomer at the bound waits for a place, which a silent client gives up when its time is
// up (never sooner), and is served then; when every client held has begun its request, the
// newcomer is refused with the Busy line; and the server goes on.
TEST(CommandServer, AtTheBoundANewcomerWaitsForAPlaceAndOnlyWhenAllHaveBegunIsOneRefused)
{
    Server s;
    s.server->maxClients = 9;
    s.server->requestDeadlineMs = 3000;
    s.server->crowdedDeadlineMs = 1000;
    std::vector<std::future<Conversation>> silent;
    for (int i = 0; i < 9; ++i) {
        silent.push_back(std::async(std::launch::async, talk, s.port, std::vector<Chunk>{}, 4000, 0));
        pumpFor(30);
    }
    pumpFor(200);
    const Conversation speaker = s.send({{"getra;"}}, 4000);
    EXPECT_EQ(speaker.reply, QByteArray("OK\r\n"));
    EXPECT_EQ(s.server->refused, 0);
    std::vector<Conversation> silentOnes;
    for (auto &f : silent)
        silentOnes.push_back(pump(f));
    for (std::size_t i = 0; i < silentOnes.size(); ++i)
        EXPECT_EQ(silentOnes[i].reply, kTooSlowReply) << i;
    EXPECT_EQ(s.server->dropped, 9);
    pumpFor(200);

    // Two clients that keep sending a byte every 50 ms (never a whole request, never a pause)
    // fill a bound of two: a third is refused.
    s.server->maxClients = 2;
    std::vector<Chunk> trickle;
    for (int i = 0; i < 16; ++i)
        trickle.push_back({QByteArray("x"), 50});
    auto a = std::async(std::launch::async, talk, s.port, trickle, 200, 0);
    auto b = std::async(std::launch::async, talk, s.port, trickle, 200, 0);
    pumpFor(300);
    const Conversation refused = s.send({{"getde;"}}, 1000);
    EXPECT_EQ(refused.reply, kBusyReply);
    EXPECT_TRUE(refused.closed);
    EXPECT_EQ(s.server->refused, 1);
    pump(a);
    pump(b);
    pumpFor(300);
    EXPECT_EQ(s.send({{"getra;"}}).reply, QByteArray("OK\r\n"));
}

namespace {
// A connection to the server on a plain socket of this thread (the kernel completes it before
// the server takes it); -1 when it cannot be made.
int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}
// What the server sent until it closed (within the limit).
QByteArray readToClose(int fd, int limitMs = 3000)
{
    QByteArray got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        pumpFor(5);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}
} // namespace

// At the bound, the longest-connected client has sent its request, but the server has not read
// it yet when a newcomer arrives (both wait in the same pass of the event loop): it is not taken
// for a silent client. The request is served, and the silent one is cut when its time is up.
TEST(CommandServer, AtTheBoundARequestNotReadYetIsNoSilence)
{
    Server s;
    s.server->maxClients = 2;
    s.server->requestDeadlineMs = 5000;
    s.server->crowdedDeadlineMs = 1500;
    const int speaker = connectTo(s.port);
    ASSERT_GE(speaker, 0);
    pumpFor(100);
    const int silent = connectTo(s.port);
    ASSERT_GE(silent, 0);
    pumpFor(100);
    // The request and the newcomer, with no event handled in between.
    ASSERT_EQ(::send(speaker, "getra;", 6, MSG_NOSIGNAL), 6);
    const int newcomer = connectTo(s.port);
    ASSERT_GE(newcomer, 0);
    EXPECT_EQ(readToClose(speaker), QByteArray("OK\r\n"));
    EXPECT_EQ(readToClose(silent, 5000), kTooSlowReply);
    EXPECT_EQ(s.tcp.size(), 1);
    for (int fd : {speaker, silent, newcomer})
        ::close(fd);
}

// At the bound no client is cut before its time to make room: a client that connected and
// sends its request a little later, within its time, is served although newcomers keep
// arriving meanwhile; a newcomer waits (its request, sent while it waits, is read once a place comes
// free) and is served too; the silent client is cut when its own time is up.
TEST(CommandServer, AtTheBoundNoClientIsCutBeforeItsTimeAndANewcomerWaitsForAPlace)
{
    Server s;
    s.server->maxClients = 2;
    s.server->requestDeadlineMs = 5000;
    s.server->crowdedDeadlineMs = 3000;
    const int silent = connectTo(s.port);
    ASSERT_GE(silent, 0);
    pumpFor(100);
    const int speaker = connectTo(s.port);
    ASSERT_GE(speaker, 0);
    pumpFor(100);
    // Two newcomers at the bound.
    const int first = connectTo(s.port);
    ASSERT_GE(first, 0);
    pumpFor(100);
    const int second = connectTo(s.port);
    ASSERT_GE(second, 0);
    pumpFor(200);
    // The speaker's request, well within its time, then the first newcomer's.
    ASSERT_EQ(::send(speaker, "getra;", 6, MSG_NOSIGNAL), 6);
    ASSERT_EQ(::send(first, "getde;", 6, MSG_NOSIGNAL), 6);
    EXPECT_EQ(readToClose(speaker), QByteArray("OK\r\n"));
    EXPECT_EQ(readToClose(first), QByteArray("OK\r\n"));
    ASSERT_EQ(s.tcp.size(), 2);
    EXPECT_EQ(s.tcp[0], padded("getra;"));
    EXPECT_EQ(s.tcp[1], padded("getde;"));
    EXPECT_EQ(s.server->refused, 0);
    // The silent client and the second newcomer, which says nothing either, are cut once
    // their time is up.
    EXPECT_EQ(readToClose(silent, 6000), kTooSlowReply);
    EXPECT_EQ(readToClose(second, 6000), kTooSlowReply);
    for (int fd : {speaker, silent, first, second})
        ::close(fd);
}

// Twelve local connections that never send a byte, each opened again as soon as the server
// closes it, against a client that asks: the silent ones must not hold every place of the
// queue. The idle rule is far beyond the test's deadline, so the asking client is served
// because it speaks, not because the silent ones time out.
TEST(CommandServer, TwelveSilentConnectionsDoNotLockOutAClientThatSpeaks)
{
    Server s;
    s.server->requestDeadlineMs = 60000;
    s.server->crowdedDeadlineMs = 60000;
    auto silent = std::make_unique<qor::test::SilentClients>(s.port, 12);
    pumpFor(300);
    // Five requests, each retried on "Busy" until it is answered or 15 s have passed.
    auto client = std::async(std::launch::async, [&] {
        int answered = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (int i = 0; i < 5 && std::chrono::steady_clock::now() < deadline; ++i) {
            while (std::chrono::steady_clock::now() < deadline) {
                if (talk(s.port, {{"getra;"}}, 3000).reply == QByteArray("OK\r\n")) {
                    ++answered;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return answered;
    });
    const int answered = pump(client);
    silent.reset();
    EXPECT_EQ(answered, 5) << "served " << s.server->served << ", refused " << s.server->refused << ", cut "
                           << s.server->dropped;
}

// Thirty silent connections that come back as soon as they are dropped, with the server's
// own limits: every request of a client that speaks is answered the first time.
TEST(CommandServer, ThirtySilentReconnectingClientsNeverLockOutAClientThatSpeaks)
{
    Server s;
    s.server->requestDeadlineMs = 5000;
    qor::test::SilentClients silent(s.port, 30);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (silent.connectedNow() < 30 && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto client = std::async(std::launch::async, [&] {
        int answered = 0;
        for (int i = 0; i < 20; ++i) {
            if (talk(s.port, {{"getra;"}}, 3000).reply == QByteArray("OK\r\n"))
                ++answered;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return answered;
    });
    const int answered = pump(client);
    EXPECT_EQ(answered, 20) << "served " << s.server->served << ", refused " << s.server->refused << ", cut "
                            << s.server->dropped;
    EXPECT_EQ(s.server->refused, 0);
    // Dropped when their time was up, and back.
    pumpFor(1500);
    EXPECT_GT(silent.closedByServer(), 0);
}

TEST(CommandServer, WhileTheProgramIsBusyEveryRequestGetsTheBusyLine)
{
    Server s;
    bool busy = true;
    CommandServerHandlers h;
    h.tcpCommands = [&s](const QString &request, bool &) {
        s.tcp << request;
        return QStringLiteral("OK\r\n");
    };
    h.owCommand = [&s](const QString &request) { s.ow << request; };
    h.busy = [&busy] { return busy; };
    s.server = std::make_unique<CommandServer>(std::move(h));
    ASSERT_TRUE(s.server->open(s.port));
    for (const char *request : {"getra;", "quit;", "/ow ra=1;"})
        EXPECT_EQ(s.send({{QByteArray(request)}}).reply, kBusyReply) << request;
    EXPECT_TRUE(s.tcp.isEmpty());
    EXPECT_TRUE(s.ow.isEmpty());
    busy = false;
    EXPECT_EQ(s.send({{"getra;"}}).reply, QByteArray("OK\r\n"));
}

TEST(CommandServer, HttpRequestsAreClosedWithoutReply)
{
    Server s;
    for (const char *request : {"GET / HTTP/1.1\r\nHost: 127.0.0.1:5876\r\n\r\n",
                                "POST /x HTTP/1.0\r\nContent-Length: 8\r\n\r\nsetra=5;",
                                "setra=5;\r\nHost: localhost\r\n"}) {
        const Conversation c = s.send({{QByteArray(request)}});
        EXPECT_TRUE(c.reply.isEmpty()) << request;
        EXPECT_TRUE(c.closed) << request;
    }
    EXPECT_TRUE(s.tcp.isEmpty());
    EXPECT_TRUE(RequestFraming::looksLikeHttp("OPTIONS * HTTP/1.1\r\n"));
    EXPECT_FALSE(RequestFraming::looksLikeHttp("getra;setra=5;"));
    EXPECT_FALSE(RequestFraming::looksLikeHttp("/ow eventInfo=GET it HTTP/1.1;"));
}

TEST(CommandServer, QuitRunsAfterTheReplyAndTheClose)
{
    Server s;
    s.nextQuit = true;
    const Conversation c = s.send({{"quit;"}});
    EXPECT_EQ(c.reply, QByteArray("OK\r\n"));
    EXPECT_EQ(s.quits, 1);
}

TEST(CommandServer, APortInUseGivesNoSocketAndNoComplaint)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    CommandServer server({});
    EXPECT_FALSE(server.open(holder.serverPort()));
    EXPECT_FALSE(server.isListening());
}

TEST(CommandServer, OpeningAgainKeepsItListening)
{
    Server s;
    EXPECT_TRUE(s.server->open(s.port));
    EXPECT_TRUE(s.server->isListening());
    EXPECT_EQ(s.send({{"getra;"}}).reply, QByteArray("OK\r\n"));
}

} // namespace

TEST(CommandServer, AReplyLargerThanTheSocketBuffersReachesAClientThatReadsLate)
{
    // The reply does not fit in the kernel's buffers and the client reads it only after a
    // while: the server sends the rest as the client reads (the program goes on meanwhile)
    // and closes after the last byte, instead of cutting the reply.
    Server s;
    const int size = 24 * 1024 * 1024;
    s.nextReply = QString(size, u'x') + QStringLiteral("\r\n");
    auto f = std::async(std::launch::async, talk, s.port, std::vector<Chunk>{{"getra;"}}, 30000, 1500);
    const Conversation c = pump(f);
    EXPECT_TRUE(c.connected);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.reply.size(), size + 2);
    EXPECT_TRUE(c.reply.endsWith("x\r\n"));
    // The server is free for the next client.
    s.nextReply = QStringLiteral("OK\r\n");
    EXPECT_EQ(s.send({{"getra;"}}).reply, QByteArray("OK\r\n"));
}
