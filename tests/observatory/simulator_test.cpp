// The link against the observatory simulator on 127.0.0.1: login with the token, handshake,
// poll, climate over UDP, the remote mount's marker, lost controllers and the simulator's faults.
#include "observatory/link/controllerlink.h"
#include "observatory/link/crypto.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"
#include "recordingview.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {

constexpr int kWait = 60000; // the machine may be loaded: generous, bounded waits

class Simulated : public ::testing::Test {
public:
    void start(const QStringList &simArgs, const QString &password = QStringLiteral("secret"))
    {
        sim = std::make_unique<test::ObservatorySim>(simArgs);
        ASSERT_TRUE(sim->started());
        sim->pointAt(params);
        params.set(IntKey::Tarv_time_out, 30);
        LinkServices s;
        s.connectPassword = [password] { return password; };
        s.remoteMountMarker = [this](double ra, double dec, int) {
            if (ra > -1000)
                marks.push_back({ra, dec});
        };
        link = std::make_unique<ControllerLink>(params, texts, view, s);
        link->LoadConsole();
        view.clear();
        // Controllers 1 and 2 as the console connects them; the PC joins when a poll reports
        // it running.
        QSignalSpy logins(link.get(), &ControllerLink::loggedIn);
        link->OpenController(kSlotController1);
        link->OpenController(kSlotController2);
        ASSERT_TRUE(waitFor([&] { return logins.size() >= 2; })) << view.lines.join('\n').toStdString();
        link->setControlEnabled(QStringLiteral("cmdDisconnect"), true);
        link->StartPolling();
    }
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, kWait); }

    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    std::unique_ptr<test::ObservatorySim> sim;
    std::unique_ptr<ControllerLink> link;
    std::vector<std::pair<double, double>> marks;
};

} // namespace

TEST_F(Simulated, LogsInPollsAndFollowsTheMount)
{
    start({QStringLiteral("--time-scale"), QStringLiteral("600")});
    ASSERT_TRUE(waitFor([&] {
        const auto &l = link->state().lamps;
        return l[1] == LampGreen && l[2] == LampGreen && l[3] == LampGreen && l[29] == LampGreen;
    })) << view.lines.join('\n').toStdString();
    // Each login carried the token of the client code (127.0.0.1 → 00000001) and the password.
    const QString expected = QStringLiteral("tarv_connect_auth;") + XorToDecimalToken(QStringLiteral("00000001"), QStringLiteral("secret"));
    int logins = 0;
    for (const QString &f : sim->frames()) {
        if (f.mid(2).startsWith(QStringLiteral("tarv_connect_auth;"))) {
            ++logins;
            EXPECT_EQ(f.mid(2), expected + QStringLiteral(";$"));
        }
    }
    EXPECT_EQ(logins, 3);
    EXPECT_EQ(link->state().capabilities[int(Capability::roof)], 0);
    EXPECT_EQ(link->state().capabilities[int(Capability::ipvideo)], 1);
    EXPECT_EQ(link->state().capabilities[int(Capability::mount)], 2);
    EXPECT_EQ(link->state().cell(QStringLiteral("lblRoof")).caption, QStringLiteral("Fermé"));
    EXPECT_TRUE(view.lines.filter(QStringLiteral("Erreur")).isEmpty()) << view.lines.join('\n').toStdString();
    EXPECT_TRUE(view.lines.contains(QStringLiteral("Connecté au contrôleur 3")));

    // The UDP temperature server answers both requests, half a second apart.
    ASSERT_TRUE(waitFor([&] { return link->state().OutsideTemperature > -1000 && link->state().ObservatoryTemperature > -1000; }));
    EXPECT_DOUBLE_EQ(link->state().ObservatoryTemperature, 13.7);
    EXPECT_DOUBLE_EQ(link->state().OutsideTemperature, -2.4);
    // The PC's temperatures are asked for as soon as the PC (which joins after the first poll)
    // reports itself running.
    EXPECT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblInfoControllerPC")).caption == QStringLiteral("50 °C / 15%"); }))
        << link->state().cell(QStringLiteral("lblInfoControllerPC")).caption.toStdString();

    // The marker follows the mount: right ascension grows with the simulator's clock.
    ASSERT_TRUE(waitFor([&] { return marks.size() >= 3 && marks.back().first > marks.front().first + 1e-4; }));
    EXPECT_NEAR(marks.back().second, 20.25 * M_PI / 180, 1e-9);

    // A steady observatory: a further poll repaints no lamp.
    view.clear();
    const int polls = int(sim->frames().filter(QStringLiteral("3>tarv_ret_poll")).size());
    ASSERT_TRUE(waitFor([&] { return sim->frames().filter(QStringLiteral("1>tarv_ret_poll")).size() > 0
                                     && int(sim->frames().filter(QStringLiteral("3>tarv_ret_poll")).size()) > polls + 1; }));
    QTest::qWait(200);
    for (int n = 1; n <= kLampCount; ++n) {
        if (n != 29 && n != 30 && n != 31) {
            EXPECT_EQ(view.repaints.value(n), 0) << "lamp " << n;
        }
    }

    // A datagram from another sender is not taken as the temperature.
    sim->command(QStringLiteral("foreign %1").arg(link->socket(kSlotTempServer)->localPort()));
    QTest::qWait(500);
    EXPECT_NE(link->state().ObservatoryTemperature, 99.9);

    // Controller 1 lost: one message, its lamp red, the console stays connected.
    sim->command(QStringLiteral("close 1"));
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[1] == LampRed; }));
    EXPECT_EQ(view.lines.filter(QStringLiteral("Erreur. Connexion perdue avec le contrôleur 1")).size(), 1);
    EXPECT_TRUE(link->isConnected());
    // Both lost: the console is disconnected and every device undetermined.
    sim->command(QStringLiteral("close 2"));
    ASSERT_TRUE(waitFor([&] { return !link->isConnected(); }));
    EXPECT_EQ(link->state().lamps[4], LampGrey);
    EXPECT_EQ(link->state().capabilities[int(Capability::roof)], -1);
    EXPECT_TRUE(link->state().isEnabled(QStringLiteral("cmdConnect")));
}

TEST_F(Simulated, WrongPasswordIsRejected)
{
    start({}, QStringLiteral("not the password"));
    ASSERT_TRUE(waitFor([&] { return view.lines.contains(QStringLiteral("Authentification rejetée par le contrôleur")); }));
    EXPECT_EQ(link->state().capabilities[int(Capability::roof)], -1);
}

TEST_F(Simulated, FaultsTable)
{
    struct Row {
        const char *name;
        QStringList faults;
        std::function<bool(Simulated &)> done;
    } rows[] = {
        {"replies in seven pieces", {"1:split:7", "2:split:7", "3:split:7"},
         [](Simulated &t) { return t.link->state().lamps[1] == LampGreen && t.link->state().lamps[29] == LampGreen; }},
        {"slow replies", {"1:slow"}, [](Simulated &t) { return t.link->state().lamps[1] == LampGreen; }},
        {"garbage before the handshake", {"1:garbage"},
         [](Simulated &t) { return t.link->state().lamps[1] == LampGreen && t.link->state().lamps[2] == LampGreen; }},
        {"duplicate capability", {"2:duplicate"},
         [](Simulated &t) { return t.view.lines.contains(QStringLiteral("Erreur. Capacité dupliquée entre deux contrôleurs : manage_roof")); }},
        {"bad count", {"1:badcount"},
         [](Simulated &t) { return t.view.lines.contains(QStringLiteral("Erreur. Nombre de capacités incorrect pour le contrôleur : 1")); }},
        {"cut after the handshake", {"1:cut"},
         [](Simulated &t) { return t.view.lines.contains(QStringLiteral("Erreur. Connexion perdue avec le contrôleur 1")); }},
        {"silent controller", {"2:silence"},
         [](Simulated &t) { return t.link->state().lamps[1] == LampGreen && t.link->state().lamps[2] == LampGrey; }},
    };
    for (const Row &r : rows) {
        QStringList args;
        for (const QString &f : r.faults)
            args << QStringLiteral("--fault") << f;
        view.clear();
        start(args);
        EXPECT_TRUE(waitFor([&] { return r.done(*this); })) << r.name << "\n" << view.lines.join('\n').toStdString();
        link.reset();
        sim.reset();
    }
}
