// The console's connection against the observatory simulator: controllers that refuse the
// connection or never complete it, a port left at 0, the observatory PC joining only when a
// poll reports it running, and a failed capability handshake that goes through the console's
// own disconnection.
#include "consolefixture.h"

#include <QAbstractSocket>

using namespace qor;
using namespace qor::observatory;
using namespace qor::test;

namespace {

class Connection : public ConsoleFixture {
public:
    // The console back in its disconnected state, nothing waiting.
    bool disconnected() const
    {
        return !console->busy() && link->state().isEnabled(QStringLiteral("cmdConnect"))
               && !link->isConnected() && !link->pollTimer().isActive() && !link->socketConnected(0)
               && !link->socketConnected(1) && !link->socketConnected(2);
    }
    // The frames the simulator logged whose text starts so, in order ("N<" received, "N>" sent).
    QStringList frames(const QString &start) const { return sim->frames().filter(QRegularExpression(u'^' + QRegularExpression::escape(start))); }
    QString attempt(int controller, int port) const
    {
        return texts.text(7685) + QStringLiteral("%1 (127.0.0.1:%2)...").arg(controller).arg(port);
    }
    // The log lines in their order, keeping those of the expected list only.
    QStringList logged(const QStringList &expected) const
    {
        QStringList out;
        for (const QString &l : view.lines)
            if (expected.contains(l))
                out << l;
        return out;
    }
};

} // namespace

// A controller the console cannot reach is said in the log and in a warning box, with its
// number; the other controller is still tried, then the console disconnects whatever it
// connected and ends in the disconnected state.
TEST_F(Connection, ControllersThatCannotBeReachedAreSaid)
{
    struct Row {
        const char *name;
        QStringList faults;
        int timeOut;          // Tarv_time_out, seconds of the console's clock
        bool noPort2;         // Tarv_port_2 left at 0
        bool reached1;        // controller 1 answers (controller 2 never does)
    } rows[] = {
        {"controller 2 refuses the connection", {QStringLiteral("2:refuse")}, 30, false, true},
        {"no controller listening", {QStringLiteral("1:refuse"), QStringLiteral("2:refuse")}, 30, false, false},
        {"controller 2 never completes the connection", {QStringLiteral("2:unreachable")}, 3, false, true},
        {"no port for controller 2", {}, 30, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QStringList args;
        for (const QString &f : r.faults)
            args << QStringLiteral("--fault") << f;
        prepare(args);
        view.clear();
        params.set(IntKey::Tarv_time_out, r.timeOut);
        if (r.noPort2)
            params.set(LngKey::Tarv_port_2, 0);
        asker.messages.clear();

        console->Connect();
        EXPECT_TRUE(console->busy()); // waiting for the controllers
        ASSERT_TRUE(waitFor([&] { return disconnected() && !view.lines.filter(texts.text(7682)).isEmpty(); }))
            << view.lines.join('\n').toStdString();
        // Each step in the log, in order; the failures also in warning boxes.
        const QString number1 = QStringLiteral("1"), number2 = QStringLiteral("2");
        QStringList expected{texts.text(8688), attempt(1, sim->port("c1"))};
        QStringList boxes;
        expected << (r.reached1 ? texts.text(7683) + number1 : texts.text(7682) + number1);
        if (!r.reached1)
            boxes << texts.text(7682) + number1;
        expected << attempt(2, r.noPort2 ? 0 : sim->port("c2")) << texts.text(7682) + number2;
        boxes << texts.text(7682) + number2;
        // The console's own disconnection follows: the controller that was reached is closed.
        expected << (r.reached1 ? texts.text(7705) + number1 : texts.text(7684) + number1);
        EXPECT_EQ(logged(expected), expected);
        EXPECT_EQ(asker.messages, boxes);
        // The observatory PC is never tried by the Connect button.
        EXPECT_TRUE(frames(QStringLiteral("3<tarv_connect_auth")).isEmpty());
        EXPECT_EQ(frames(QStringLiteral("1<tarv_connect_auth")).size(), r.reached1 ? 1 : 0);
        console.reset();
        link.reset();
        sim.reset();
    }
}

// Controller 2 stops reading while the console still has bytes for it, and its socket is
// closing when Connect runs again: after Tarv_time_out the log and a box say the socket could
// not be closed, and that connection ends there (controller 1 stays connected).
TEST_F(Connection, ASocketThatDoesNotCloseEndsTheConnection)
{
    prepare();
    console->Connect();
    ASSERT_TRUE(waitFor([&] { return link->isConnected() && !console->busy() && link->state().lamps[2] == LampGreen; }))
        << view.lines.join('\n').toStdString();
    sim->command(QStringLiteral("deaf 2"));
    // More than the two ends' buffers hold, then the close: the socket waits to send it all.
    QAbstractSocket *socket = link->socket(kSlotController2);
    socket->write(QByteArray(64 * 1024 * 1024, 'x'));
    socket->disconnectFromHost();
    ASSERT_EQ(socket->state(), QAbstractSocket::ClosingState);
    const QString lost = texts.text(7686) + u'2';
    ASSERT_TRUE(waitFor([&] { return view.lines.contains(lost) && link->state().isEnabled(QStringLiteral("cmdConnect")); }));

    params.set(IntKey::Tarv_time_out, 2);
    asker.messages.clear();
    const int logins = int(frames(QStringLiteral("1<tarv_connect_auth")).size());
    console->Connect();
    const QString notClosed = texts.text(7681) + u'2';
    ASSERT_TRUE(waitFor([&] { return view.lines.contains(notClosed) && !console->busy(); })) << view.lines.join('\n').toStdString();
    EXPECT_EQ(asker.messages, QStringList{notClosed});
    EXPECT_TRUE(link->state().isEnabled(QStringLiteral("cmdConnect")));
    EXPECT_TRUE(view.lines.filter(texts.text(7685)).filter(QStringLiteral("contrôleur 2")).size() == 1); // the first connection's only
    EXPECT_TRUE(link->socketConnected(kSlotController1));
    EXPECT_EQ(int(frames(QStringLiteral("1<tarv_connect_auth")).size()), logins);
}

// The Connect button connects controllers 1 and 2 only; the observatory PC joins when a poll
// of controller 1 reports it running ("pc_state=1"), and only then.
TEST_F(Connection, TheObservatoryPcJoinsWhenAPollReportsItRunning)
{
    prepare();
    sim->command(QStringLiteral("state 1 pc_state=0"));
    console->Connect();
    ASSERT_TRUE(waitFor([&] { return link->isConnected() && !console->busy(); })) << view.lines.join('\n').toStdString();
    EXPECT_EQ(frames(QStringLiteral("1<tarv_connect_auth")).size(), 1);
    EXPECT_EQ(frames(QStringLiteral("2<tarv_connect_auth")).size(), 1);
    // Three polls answered with the PC stopped: the PC is left alone.
    ASSERT_TRUE(waitFor([&] { return frames(QStringLiteral("1>tarv_ret_poll")).size() >= 3; }));
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblPC")).caption == QStringLiteral("Arrêté"); }));
    EXPECT_TRUE(frames(QStringLiteral("3<tarv_connect_auth")).isEmpty());
    EXPECT_FALSE(link->socketConnected(2));

    // The PC starts: the next poll reply says so and the PC is connected and logged in.
    sim->command(QStringLiteral("state 1 pc_state=1"));
    ASSERT_TRUE(waitFor([&] { return view.lines.contains(texts.text(7984)); })) << view.lines.join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return !frames(QStringLiteral("3<tarv_connect_auth")).isEmpty(); }));
    const QStringList all = sim->frames();
    const qsizetype login = all.indexOf(QRegularExpression(QStringLiteral("^3<tarv_connect_auth;.*")));
    const qsizetype running = all.indexOf(QRegularExpression(QStringLiteral("^1>tarv_ret_poll;(.*;)?pc_state=1;.*")));
    ASSERT_GE(running, 0);
    EXPECT_GT(login, running);
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[29] == LampGreen; }));
    EXPECT_EQ(frames(QStringLiteral("3<tarv_connect_auth")).size(), 1);
}

// A capability handshake the console refuses disconnects through the console's own
// disconnection: its cooler question when the cooler is shown on, the "Déconnecté du
// contrôleur" line of each connected controller, every socket closed.
TEST_F(Connection, AFailedHandshakeGoesThroughTheConsolesDisconnection)
{
    struct Row {
        const char *name;
        QString fault;
        int controller;          // whose handshake fails
        QList<int> disconnected; // controllers connected when it fails
        bool coolerShown;        // the camera's cooler shown on when it fails
    } rows[] = {
        {"controller 2's handshake is one item short", QStringLiteral("2:badcount"), 2, {1, 2}, true},
        // The PC joins after a poll, which shows its devices undetermined until then.
        {"the PC's handshake is one item short", QStringLiteral("3:badcount"), 3, {1, 2, 3}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prepare({QStringLiteral("--fault"), r.fault});
        view.clear();
        asker.questions.clear();
        // The camera's cooler shown on: the disconnection asks about it first (answered No).
        if (r.coolerShown)
            link->state().lamps[36] = LampGreen;
        console->Connect();
        const QString failure = texts.text(8002) + QString::number(r.controller);
        ASSERT_TRUE(waitFor([&] { return view.lines.contains(failure) && disconnected(); })) << view.lines.join('\n').toStdString();
        EXPECT_EQ(asker.questions, r.coolerShown ? QStringList{texts.text(8370) + u'|' + texts.text(8369)} : QStringList());
        for (int n : r.disconnected)
            EXPECT_TRUE(view.lines.contains(texts.text(7705) + QString::number(n))) << n << "\n" << view.lines.join('\n').toStdString();
        EXPECT_EQ(view.boxes, QStringList{texts.text(8002) + QStringLiteral("\r\n") + QString::number(r.controller)});
        EXPECT_EQ(link->state().capabilities[std::size_t(Capability::roof)], -1);
        console.reset();
        link.reset();
        sim.reset();
    }
}
