#pragma once
// What the all-sky tests share: an asker that answers from a script and keeps every message,
// and a console (link, controller, service platform) set up for the simulator's service
// platform on 127.0.0.1, with the console's clock running `speed` times the wall clock.
#include "observatory/console/consolecontroller.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"
#include "recordingview.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace qor::test {

class AllSkyAsker : public observatory::ConsoleAsker {
public:
    observatory::Answer ask(const QString &title, const QString &text, bool) override
    {
        questions << title + u'|' + text;
        if (answers.empty())
            return observatory::Answer::No;
        const observatory::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(const QString &text, bool error) override { messages << text + (error ? QStringLiteral(" [E]") : QString()); }
    void information(const QString &text) override { messages << text + QStringLiteral(" [I]"); }
    QString input(const QString &, const QString &) override { return {}; }
    int maintenanceTarget() override { return 3; }

    std::deque<observatory::Answer> answers;
    QStringList questions, messages;
};

class AllSkyConsole {
public:
    explicit AllSkyConsole(const QStringList &simArgs = {}, int speed = 2) : m_speed(speed)
    {
        sim = std::make_unique<ObservatorySim>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("10")} + simArgs);
        params.set(core::IntKey::Tarv_local_network, 1);
        params.set(core::StrKey::Tarv_ip_addressser, QStringLiteral("127.0.0.1"));
        params.set(core::LngKey::Tarv_port_ser, sim->port("ser"));
        params.set(core::IntKey::Tarv_time_out, 10);
        link = std::make_unique<observatory::ControllerLink>(params, texts, view);
        link->LoadConsole();
        wall.start();
        console = std::make_unique<observatory::ConsoleController>(*link, params, texts, asker,
                                                                   [this] { return wall.elapsed() * m_speed + jump; });
        platform = std::make_unique<observatory::ServicePlatform>(*console, texts, asker);
    }
    bool started() const { return sim->started(); }
    // The frames the service platform received since the last call.
    QStringList platformRequests()
    {
        QStringList out;
        const QStringList all = sim->frames();
        for (int i = m_seen; i < all.size(); ++i)
            if (all[i].startsWith(QStringLiteral("S<")))
                out << all[i].mid(2);
        m_seen = int(all.size());
        return out;
    }

    core::ParamStore params;
    core::UiTexts texts;
    RecordingConsoleView view;
    AllSkyAsker asker;
    QElapsedTimer wall;
    qint64 jump = 0;
    std::unique_ptr<ObservatorySim> sim;
    std::unique_ptr<observatory::ControllerLink> link;
    std::unique_ptr<observatory::ConsoleController> console;
    std::unique_ptr<observatory::ServicePlatform> platform;

private:
    int m_speed;
    int m_seen = 0;
};

// A service platform of the test's own on 127.0.0.1: it keeps what it receives and answers
// only when the test says, with the replies the protocol gives.
struct HeldPlatform {
    HeldPlatform()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = server.nextPendingConnection();
            peer = s;
            QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received += s->readAll(); });
        });
    }
    bool got(const char *frame) const { return received.contains(frame); }
    // The reply goes out on the latest connection.
    void answer(const char *reply)
    {
        peer->write(reply);
        peer->flush();
    }
    QTcpServer server;
    QTcpSocket *peer = nullptr;
    QByteArray received;
};

// Moves the console's clock (which runs only when moved, speed 0) and lets one tick of its
// waits run.
inline void advance(AllSkyConsole &c, qint64 ms)
{
    c.jump += ms;
    bool ticked = false;
    c.console->waitFor(0, {}, [&ticked](bool) { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 30000));
}

} // namespace qor::test
