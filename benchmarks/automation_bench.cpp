// The command socket's costs: ExecuteTcpCommands on a full 1,024-character request of get
// commands, beside a bare baseline (splitting the request and formatting the same count of
// numbers), and one get request's loopback round trip (connect, send, reply, close) against
// an in-process server running in its own thread.
#include "automation/commandserver.h"
#include "automation/tcpcommands.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

using namespace qor;

namespace {

// Get commands repeated up to 1,024 characters (37 of them), as a polling client sends.
QString getRequest()
{
    const QStringList gets{QStringLiteral("getra;"), QStringLiteral("getde;"), QStringLiteral("getfieldx;"),
                           QStringLiteral("getfieldy;"), QStringLiteral("getrotation;"),
                           QStringLiteral("getlatitude;"), QStringLiteral("getlongitude;"),
                           QStringLiteral("getdatetimeut;"), QStringLiteral("getrahms;"),
                           QStringLiteral("getdedms;"), QStringLiteral("getmaptype;"),
                           QStringLiteral("getdeltagmt;")};
    QString request;
    int n = 0;
    while (true) {
        const QString next = gets[n % gets.size()];
        if (request.size() + next.size() > automation::kRequestLength || n == 37)
            break;
        request += next;
        ++n;
    }
    return request.leftJustified(automation::kRequestLength, u' ');
}

core::ParamStore &store()
{
    static core::ParamStore params;
    return params;
}

void BM_ExecuteTcpCommands(benchmark::State &state)
{
    const QString request = getRequest();
    vur::DateRecord instant;
    const automation::TcpCommandState st{store(), -1000.0, -1000.0, instant, 1.0};
    for (auto _ : state) {
        automation::TcpCommandResult r = automation::ExecuteTcpCommands(request, st);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ExecuteTcpCommands)->Unit(benchmark::kMicrosecond);

// Splitting 1 KB and formatting 37 numbers: what any command set has to do.
void BM_BareSplitAndFormat(benchmark::State &state)
{
    const QString request = getRequest();
    for (auto _ : state) {
        const QStringList parts = core::Split(request, QStringLiteral(";"), false);
        QString reply;
        for (int i = 0; i < 37; ++i)
            reply += automation::FormatDecimal(12.5 + i) + QLatin1Char(';');
        benchmark::DoNotOptimize(parts);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_BareSplitAndFormat)->Unit(benchmark::kMicrosecond);

// The server in a thread of its own, answering every request with the command set.
class ServerThread : public QThread {
public:
    std::atomic<std::uint16_t> port{0};

protected:
    void run() override
    {
        vur::DateRecord instant;
        automation::CommandServerHandlers h;
        h.tcpCommands = [&instant](const QString &request, bool &quit) {
            const automation::TcpCommandState st{store(), -1000.0, -1000.0, instant, 1.0};
            automation::TcpCommandResult r = automation::ExecuteTcpCommands(request, st);
            quit = false;
            return r.reply;
        };
        automation::CommandServer server(h);
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const std::uint16_t p = probe.serverPort();
        probe.close();
        server.open(p);
        port = p;
        exec();
    }
};

void BM_LoopbackRoundTrip(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "automation_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    ServerThread thread;
    thread.start();
    while (thread.port == 0)
        QThread::msleep(1);
    const QByteArray request = "getra;getde;";
    for (auto _ : state) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, thread.port);
        s.waitForConnected(1000);
        s.write(request);
        QByteArray reply;
        while (s.waitForReadyRead(1000))
            reply += s.readAll();
        if (!reply.endsWith("OK\r\n"))
            state.SkipWithError("no reply");
    }
    thread.quit();
    thread.wait();
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
