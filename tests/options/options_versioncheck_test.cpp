// The new-version check against a loopback HTTP server, directly and through a loopback proxy.
#include "optionsfixture.h"

#include "options/versioncheck.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;

namespace {

const QByteArray kMarker = "<!-- Most Recent Qor Version !-->";

struct VersionCase {
    const char *name;
    QByteArray page;
    std::optional<QString> expected;
};

class VersionPages : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionPages, VersionFound)
{
    EXPECT_EQ(NewVersionIn(GetParam().page), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, VersionPages,
    ::testing::Values(VersionCase{"Same", "<p>" + kMarker + "2115</p>", std::nullopt},
                      VersionCase{"Newer", kMarker + "2116", QStringLiteral("2.1.16")},
                      VersionCase{"LeadingZeroRevision", kMarker + "2205", QStringLiteral("2.2.5")},
                      VersionCase{"TwoDigitRevision", kMarker + "2210", QStringLiteral("2.2.10")},
                      VersionCase{"FiveDigitsReadFour", kMarker + "21160", QStringLiteral("2.1.16")},
                      VersionCase{"Dotted", kMarker + "2.1.16", std::nullopt},
                      VersionCase{"NoMarker", "2116", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Answers every request with `body` after `delayMs`, keeping the request lines it saw.
struct PageServer : QTcpServer {
    QByteArray body;
    int delayMs = 0;
    QList<QByteArray> requests;
    PageServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray head = s->readAll();
                requests << head.left(head.indexOf("\r\n"));
                QTimer::singleShot(delayMs, s, [this, s] {
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            });
        });
    }
};

struct CheckFixture : ::testing::Test {
    test::OptionsFixture f;
    PageServer server;
    void run()
    {
        VersionCheck check(f.params, f.messages);
        QEventLoop loop;
        QObject::connect(&check, &VersionCheck::handled, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        check.RequestLatestVersionPage();
        loop.exec();
    }
};

TEST_F(CheckFixture, NewerVersionAnnouncedEvenWhenTheAnswerComesLate)
{
    server.body = "<html>" + kMarker + "2116</html>";
    server.delayMs = 3500; // later than the old three-second wait
    f.params.set(core::StrKey::Version_check_url,
                 QStringLiteral("http://127.0.0.1:%1/qor/version/index.htm").arg(server.serverPort()));
    run();
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].title, QStringLiteral("7419"));
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(QStringLiteral("2.1.16")));
}

TEST_F(CheckFixture, ThroughTheProxyOfTheSettings)
{
    server.body = kMarker + "2117";
    f.params.set(core::IntKey::Proxy_ok, 1);
    f.params.set(core::StrKey::Proxy_address, QStringLiteral("127.0.0.1"));
    f.params.set(core::StrKey::Proxy_port, QString::number(server.serverPort()));
    f.params.set(core::StrKey::Version_check_url, QStringLiteral("http://qor.invalid/qor/version/index.htm"));
    run();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], "GET http://qor.invalid/qor/version/index.htm HTTP/1.1");
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(QStringLiteral("2.1.17")));
}

TEST_F(CheckFixture, PageBeyond101KiBAndSwitchedOffCheckSayNothing)
{
    server.body = QByteArray(kMaxVersionPage + 10, 'x') + kMarker + "2116";
    f.params.set(core::StrKey::Version_check_url,
                 QStringLiteral("http://127.0.0.1:%1/qor/version/index.htm").arg(server.serverPort()));
    run();
    EXPECT_TRUE(f.sink.boxes().empty());
    server.body = kMarker + "2116";
    f.params.set(core::IntKey::Enable_cnv, 0);
    run();
    EXPECT_TRUE(f.sink.boxes().empty());
}

} // namespace
