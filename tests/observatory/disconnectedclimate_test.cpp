// The console after it loses the observatory, by its Déconnexion or by the loss of controllers
// 1 and 2, at every moment of a poll tick's climate requests to the temperature server: the
// console sends the server nothing more and applies none of its late replies; its cells keep
// saying the temperatures are not known. The controllers are the simulator's; the temperature
// server is the test's own, so that it answers when the test says.
#include "consolefixture.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

using namespace qor;
using namespace qor::test;

namespace {

// The temperature server: keeps every query with its sender and answers when told, with the
// reply the protocol gives ("tarv_ret_ard_temp;PLACE;VALUE;$").
struct TempServer {
    TempServer()
    {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                queries.push_back({QString::fromLatin1(d.data()), d.senderAddress(), quint16(d.senderPort()), false});
            }
        });
    }
    struct Query {
        QString text;
        QHostAddress from;
        quint16 port;
        bool answered;
    };
    static QString placeOf(const QString &query) { return query.section(u';', 1, 1); }
    qsizetype count(const char *place, qsizetype from = 0) const
    {
        qsizetype n = 0;
        for (qsizetype i = from; i < qsizetype(queries.size()); ++i)
            n += placeOf(queries[std::size_t(i)].text) == QLatin1String(place);
        return n;
    }
    // Answers every query not answered yet with the value of its place.
    void answerAll(const QString &inside, const QString &outside)
    {
        for (Query &q : queries) {
            if (q.answered)
                continue;
            q.answered = true;
            const QString place = placeOf(q.text);
            const QString reply = QStringLiteral("tarv_ret_ard_temp;%1;%2;$").arg(place, place == u"inside" ? inside : outside);
            socket.writeDatagram(reply.toLatin1(), q.from, q.port);
        }
    }
    QUdpSocket socket;
    std::vector<Query> queries;
};

class DisconnectedClimate : public ConsoleFixture {};

} // namespace

TEST_F(DisconnectedClimate, NoRequestAndNoReplyAfterTheLinkIsGoneAtAnyMomentOfTheTick)
{
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    TempServer server;
    params.set(LngKey::Tarv_tempserver_port, server.socket.localPort());
    params.set(IntKey::Tarv_temps_from_server, 1);
    auto *udp = static_cast<QUdpSocket *>(link->socket(kSlotTempServer));

    // When the disconnection starts, relative to the tick's two requests.
    enum class Moment { LossFoundByTheTick, InsideUnanswered, InsideAnswered, OutsideUnanswered, BothAnswered };
    const std::pair<Moment, const char *> moments[] = {
        {Moment::LossFoundByTheTick, "the tick that asks the inside temperature finds the loss"},
        {Moment::InsideUnanswered, "the inside temperature asked, not answered"},
        {Moment::InsideAnswered, "the inside temperature answered"},
        {Moment::OutsideUnanswered, "the outside temperature asked, not answered"},
        {Moment::BothAnswered, "both answered"},
    };
    const QString unknown = QStringLiteral(" ?");
    for (bool byButton : {true, false}) {
        for (const auto &[moment, momentName] : moments) {
            if (moment == Moment::LossFoundByTheTick && byButton)
                continue; // only a poll finds a loss
            SCOPED_TRACE(std::string(byButton ? "Déconnexion, " : "controllers 1 and 2 lost, ") + momentName);
            // Connected, and the climate of the connection's first tick shown.
            const qsizetype first = qsizetype(server.queries.size());
            console->Connect();
            ASSERT_TRUE(waitFor([&] {
                return link->isConnected() && link->state().ControllerConnected[0] == -1
                       && link->state().ControllerConnected[1] == -1;
            })) << view.lines.join('\n').toStdString();
            ASSERT_TRUE(waitFor([&] { return server.count("outside", first) >= 1; }));
            server.answerAll(QStringLiteral("11.0"), QStringLiteral("-1.0"));
            ASSERT_TRUE(waitFor([&] {
                return link->state().cell(QStringLiteral("lblObservatoryTemp1")).caption == QStringLiteral(" +11.0 °C")
                       && link->state().cell(QStringLiteral("lblCwTemperature1")).caption == QStringLiteral(" -1.0 °C");
            })) << link->state().cell(QStringLiteral("lblObservatoryTemp1")).caption.toStdString();

            // The next tick asks again.
            const qsizetype before = qsizetype(server.queries.size());
            if (moment == Moment::LossFoundByTheTick) {
                // The loss is found by the tick that asks: the poll waits while both close.
                link->pollTimer().stop();
                sim->command(QStringLiteral("close 1"));
                sim->command(QStringLiteral("close 2"));
                ASSERT_TRUE(waitFor([&] { return link->socketClosed(0) && link->socketClosed(1); }));
                link->state().ClimateDue = -1;
                link->pollTimer().start();
            } else {
                link->state().ClimateDue = -1;
                ASSERT_TRUE(waitFor([&] { return server.count("inside", before) >= 1; }));
                if (moment == Moment::InsideAnswered || moment == Moment::BothAnswered)
                    server.answerAll(QStringLiteral("12.0"), QStringLiteral("-2.0"));
                if (moment == Moment::InsideAnswered) {
                    ASSERT_TRUE(waitFor([&] { return link->state().ObservatoryTemperature == 12.0; }));
                }
                if (moment == Moment::OutsideUnanswered || moment == Moment::BothAnswered) {
                    ASSERT_TRUE(waitFor([&] { return server.count("outside", before) >= 1; }));
                }
                if (moment == Moment::BothAnswered) {
                    server.answerAll(QStringLiteral("12.0"), QStringLiteral("-2.0"));
                    ASSERT_TRUE(waitFor([&] { return link->state().OutsideTemperature == -2.0; }));
                }
                if (byButton) {
                    console->Disconnect();
                } else {
                    sim->command(QStringLiteral("close 1"));
                    sim->command(QStringLiteral("close 2"));
                }
            }
            ASSERT_TRUE(waitFor([&] { return !link->isConnected() && link->state().ControllerConnected[0] == 0; }))
                << view.lines.join('\n').toStdString();
            // What the console sent before it was disconnected is in the server's queue (a
            // datagram on the loopback is there once sent): read it before counting.
            ASSERT_TRUE(waitFor([&] { return !server.socket.hasPendingDatagrams(); }));
            const qsizetype atDisconnection = qsizetype(server.queries.size());

            // Whatever was asked is answered now, late: none of it is shown. A timer started
            // now runs out after any request the tick had scheduled (half a second after the
            // first); its end is the moment to look.
            server.answerAll(QStringLiteral("19.5"), QStringLiteral("4.3"));
            bool looked = false;
            QTimer::singleShot(1500, [&] { looked = true; });
            ASSERT_TRUE(waitFor([&] { return looked && !udp->hasPendingDatagrams(); }));
            server.answerAll(QStringLiteral("19.5"), QStringLiteral("4.3"));
            ASSERT_TRUE(waitFor([&] { return !udp->hasPendingDatagrams(); }));
            EXPECT_EQ(qsizetype(server.queries.size()), atDisconnection)
                << "asked after the disconnection: " << server.queries.back().text.toStdString();
            EXPECT_EQ(link->state().cell(QStringLiteral("lblObservatoryTemp1")).caption, unknown);
            EXPECT_EQ(link->state().cell(QStringLiteral("lblCwTemperature1")).caption, unknown);
            EXPECT_EQ(link->state().ObservatoryTemperature, -1000);
            EXPECT_EQ(link->state().OutsideTemperature, -1000);
        }
    }
}
