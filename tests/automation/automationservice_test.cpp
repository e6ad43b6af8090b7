// The command socket and the /ow command as the running program wires them, made from the
// service's interfaces alone: a client on 127.0.0.1 reads the chart's selected object, the
// boxes go to the headless sink while its request is served and come back afterwards, and
// its quit reaches the program's exit; the /ow entry sets the chart's centre; a port that
// names no port is refused once with its message.
#include <gtest/gtest.h>

#include "automation/wiring/automationservice.h"
#include "chart/compute/vurchartengine.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "elements/acrepository.h"
#include "support/servicefixture.h"
#include "support/socketrequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <chrono>
#include <cmath>
#include <future>

using namespace qor;
using core::IntKey;

namespace {

class AutomationServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    // A request from another thread while this one runs the server's event loop, within a
    // deadline.
    QByteArray request(const QByteArray &text)
    {
        const std::uint16_t port = service.server()->port();
        auto client = std::async(std::launch::async, [port, text] { return test::SocketRequest(port, text); });
        QElapsedTimer t;
        t.start();
        while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return client.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready ? client.get()
                                                                                          : QByteArray("no reply");
    }
    static std::uint16_t freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    chart::FieldMarkerSizes fieldMarkers;
    core::OrbitalElementTable table;
    elements::ACrepository elements{table, params, messages};
    QString programFolder = workFolder;
    // What the service asked of the program.
    std::vector<core::MessageSink *> diverted;
    int quits = 0;
    // The start-up steps a request may run again (none here) and the hooks it answers.
    std::function<void()> updateObserverSite, updateChartInstant, updateLegendTexts, openCommandSocket;
    std::function<void(int)> updateToolBarToggles;
    std::function<void(const QString &)> owCommand;
    automation::AutomationService service{
        context, chart.engine, fieldMarkers,
        automation::AutomationService::Links{
            .programFolder = programFolder,
            .quit = [this] { ++quits; },
            .divertBoxes = [this](core::MessageSink *sink) { diverted.push_back(sink); },
            .busy = [] { return false; },
            .updateObserverSite = updateObserverSite,
            .updateChartInstant = updateChartInstant,
            .updateToolBarToggles = updateToolBarToggles,
            .updateLegendTexts = updateLegendTexts,
            .showRectangularField = {},
            .toolButtonPressed = {},
            .landmarkCommandsEnabled = {},
            .fetchUsnoB = {},
            .elements = elements,
            .elementListStale = {},
            .updateAsteroidPositions = {},
        }};
};

} // namespace

TEST_F(AutomationServiceTest, AClientReadsTheSelectedObjectAndItsQuitEndsTheProgram)
{
    service.wire({openCommandSocket, owCommand});
    ASSERT_TRUE(openCommandSocket && owCommand);
    const std::uint16_t port = freePort();
    ASSERT_NE(port, 0);
    params.set(core::LngKey::Command_socket_port, port);
    openCommandSocket();
    ASSERT_TRUE(service.server()->isListening());
    EXPECT_EQ(service.server()->port(), port);

    // Nothing selected without a chart; then Betelgeuse (5h 55m 10.3s, +7 24' 25").
    EXPECT_EQ(request("getselectedra;"), QByteArray("Error;No object selected.\r\n"));
    const double ra = (5 + 55 / 60.0 + 10.3 / 3600) * M_PI / 12, de = (7 + 24 / 60.0 + 25 / 3600.0) * M_PI / 180;
    service.selectedObject = [ra, de] { return std::pair<double, double>(ra, de); };
    const QList<QByteArray> reply = request("getselectedra;getselectedde;").trimmed().split(';');
    ASSERT_EQ(reply.size(), 3) << reply.join(';').toStdString();
    EXPECT_NEAR(reply[0].toDouble(), 5.919528, 1e-5);
    EXPECT_NEAR(reply[1].toDouble(), 7.406944, 1e-5);
    ASSERT_GE(diverted.size(), 4u);
    for (std::size_t i = 0; i < diverted.size(); ++i)
        EXPECT_EQ(diverted[i] == nullptr, i % 2 == 1) << "diverted while served, back to the screen after: " << i;

    EXPECT_EQ(request("quit;"), QByteArray("OK\r\n"));
    QElapsedTimer t;
    t.start();
    while (quits == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(quits, 1);
}

TEST_F(AutomationServiceTest, TheOwEntrySetsTheCentreAndAWrongPortIsRefusedOnce)
{
    service.wire({openCommandSocket, owCommand});
    owCommand(QStringLiteral("/ow ra=9,5;de=3;"));
    EXPECT_EQ(params.get(IntKey::Ra_h), 9);
    EXPECT_EQ(params.get(IntKey::Ra_m), 30);
    EXPECT_EQ(params.get(IntKey::De_d), 3);

    params.set(core::LngKey::Command_socket_port, 70000);
    openCommandSocket();
    openCommandSocket();
    EXPECT_FALSE(service.server()->isListening());
    int said = 0;
    for (const auto &b : sink.boxes())
        said += b.text.startsWith(texts.text(9300)) && b.text.endsWith(QStringLiteral("70000")) ? 1 : 0;
    EXPECT_EQ(said, 1);
}
