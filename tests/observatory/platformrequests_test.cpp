// The console's two one-shot requests to the service platform, clicked in the console window
// against the simulator's platform: the forecast report (sent, no answer awaited, the
// connection closed after its pause) and the platform's date from its GPS (the reply's outcome
// in the log, or the 5 s wait when it never answers); and the refusal when the platform cannot
// be reached.
#include "observatory/windows/tarvwindow.h"

#include "observatory/console/serviceplatform.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/consolecommands.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;

namespace {

constexpr int kWait = 30000; // bounded, generous: the machine may be loaded

class PlatformRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.started());
        params.set(IntKey::Tarv_local_network, 1);
        params.set(LngKey::Tarv_port_1, sim.port("c1"));
        params.set(LngKey::Tarv_port_2, sim.port("c2"));
        params.set(LngKey::Tarv_port_pc, sim.port("pc"));
        params.set(LngKey::Tarv_tempserver_port, sim.port("udp"));
        params.set(LngKey::Tarv_port_ser, sim.port("ser"));
        params.set(IntKey::Tarv_time_out, 5);
        services.connectPassword = [] { return QStringLiteral("secret"); };
        window = std::make_unique<TarvWindow>(params, texts, sink, services);
        window->resize(1200, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Pops the Actions menu up from its button and clicks the entry.
    void click(const QString &name)
    {
        QMenu *menu = window->actionsMenu();
        QAction *entry = window->menuEntry(name);
        ASSERT_TRUE(entry) << name.toStdString();
        ASSERT_TRUE(entry->isEnabled()) << name.toStdString() << " needs no controller";
        QTest::mouseClick(window->actionsButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        EXPECT_FALSE(menu->isVisible());
    }
    // What the service platform received, in order.
    QStringList platformFrames() const
    {
        QStringList out;
        for (const QString &f : sim.frames())
            if (f.startsWith(u"S<"))
                out << f.mid(2);
        return out;
    }
    QString log() const { return window->messages()->toPlainText(); }
    bool platformOpen() { return ServicePlatformOf(*window).connected(); }

    test::ObservatorySim sim{{QStringLiteral("--time-scale"), QStringLiteral("60")}};
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    std::unique_ptr<TarvWindow> window;
};

} // namespace

TEST_F(PlatformRequests, ForecastReportIsSentAndTheConnectionClosedWithoutAnAnswer)
{
    EXPECT_EQ(window->menuEntry(QStringLiteral("MenuItemSendForecastReport"))->text(),
              QStringLiteral("Envoi du rapport de prévision"));
    QElapsedTimer clock;
    clock.start();
    click(QStringLiteral("MenuItemSendForecastReport"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platformFrames().isEmpty(); }, kWait));
    EXPECT_EQ(platformFrames(), QStringList{QStringLiteral("tarv_cmd_send_daily_forecast;$")});
    // The 0.2 s pause, then the connection is closed; nothing is logged as failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platformOpen(); }, kWait));
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_FALSE(log().contains(texts.text(8625))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("non envoyé"))) << log().toStdString();

    // A second report opens a new connection (the first user's hold was released).
    click(QStringLiteral("MenuItemSendForecastReport"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platformFrames().size() == 2; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platformOpen(); }, kWait));
    window->grab().save(QStringLiteral("/tmp/qor-tarv-platform-requests.png"));
}

TEST_F(PlatformRequests, GpsDateLogsThePlatformsAnswer)
{
    EXPECT_EQ(window->menuEntry(QStringLiteral("MenuItemSetTarvSerGps"))->text(),
              QStringLiteral("MAJ date TARV_SER depuis GPS"));
    const struct {
        const char *answer;
        const char *line;
    } rows[] = {
        {"1", "La date du contrôleur TARV_SER a bien été mise à jour"},
        {"0", "Erreur lors de la mise à jour de la date de TARV_SER"},
        {"7", "Retour inconnu après la mise à jour de la datede TARV_SER"},
        {"1;2", "Retour inconnu après la mise à jour de la datede TARV_SER [erreur de syntaxe]"},
    };
    int sent = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.answer);
        sim.command(QStringLiteral("ser gps ") + QLatin1String(r.answer));
        window->messages()->clear();
        click(QStringLiteral("MenuItemSetTarvSerGps"));
        ++sent;
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(QString::fromUtf8(r.line)); }, kWait)) << log().toStdString();
        EXPECT_EQ(platformFrames().size(), sent);
        EXPECT_EQ(platformFrames().last(), QStringLiteral("tarv_cmd_set_date_from_gps;$"));
        // The reply ends the wait at once: the connection is closed long before 5 s.
        QElapsedTimer closing;
        closing.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !platformOpen(); }, kWait));
        EXPECT_LT(closing.elapsed(), 4000);
    }
}

TEST_F(PlatformRequests, GpsDateWaitsFiveSecondsForAPlatformThatNeverAnswers)
{
    sim.command(QStringLiteral("ser gps none"));
    QElapsedTimer clock;
    clock.start();
    click(QStringLiteral("MenuItemSetTarvSerGps"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platformFrames().isEmpty(); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platformOpen(); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !platformOpen(); }, kWait));
    // 0.2 s pause and 5 s wait, on the window thread's timers (the window kept its events).
    EXPECT_GE(clock.elapsed(), 5200);
    EXPECT_FALSE(log().contains(QStringLiteral("TARV_SER"))) << log().toStdString();
}

TEST_F(PlatformRequests, UnreachablePlatformSendsNothingAndSaysSo)
{
    // A port nobody listens on: the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    const struct {
        const char *what;
        std::int16_t enabled;
        std::int32_t port;
    } rows[] = {{"platform disabled", 0, 0}, {"connection refused", 1, closedPort}};
    for (const auto &r : rows) {
        for (const char *entry : {"MenuItemSendForecastReport", "MenuItemSetTarvSerGps"}) {
            SCOPED_TRACE(std::string(r.what) + " " + entry);
            params.set(IntKey::Tarv_controllerser_enabled, r.enabled);
            if (r.port)
                params.set(LngKey::Tarv_port_ser, r.port);
            window->messages()->clear();
            click(QString::fromLatin1(entry));
            ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(texts.text(8625)); }, kWait)) << log().toStdString();
            EXPECT_EQ(texts.text(8625), QStringLiteral("Connexion à la plateforme de service impossible"));
            EXPECT_FALSE(platformOpen());
            EXPECT_TRUE(sink.boxes().empty()) << "a line in the log, no box";
        }
    }
    EXPECT_TRUE(platformFrames().isEmpty()) << platformFrames().join('\n').toStdString();
}
