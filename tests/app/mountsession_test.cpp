// The running program with a simulated LX200 mount on a pseudo-terminal: connecting starts
// the position poll, and the polled position moves the chart's telescope marker.
#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "telescope/wiring/telescopewindows.h"
#include "chart/compute/chartengine.h"
#include "chart/interaction/chartinteraction.h"
#include "app/chartmouse.h"
#include "find/wiring/findservice.h"
#include "support/waitfor.h"
#include "support/mountsimulatorprocess.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/xattr.h>

using namespace qor::app;

namespace {

using qor::test::waitFor;

// A chart on Orion at 60° and a simulated LX200 (or another family) on the pty `device`.
QString mountIni(const QString &device, const QString &more = {})
{
    return QStringLiteral("Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=10\r\nDe_m=0\r\nDe_s=0\r\n"
                          "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\nField_y_m=0\r\n"
                          "Field_y_s=0\r\nTelescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\n"
                          "Thc_timer_value_slow=100\r\nThc_timer_value_tds=20\r\n")
               .arg(device) +
           more;
}

// Boxes as modal as the program's own: while `holdOpen` is set, a box runs its own event
// loop until `holdOpen` says it may close (or 10 s have passed), as a box waits on the
// user. `opened` sees each box as it opens.
struct ModalSink : qor::core::RecordingMessageSink {
    std::function<void(const QString &text)> opened;
    std::function<bool()> holdOpen;
    void show(qor::core::MessageIcon icon, const QString &title, const QString &text) override
    {
        RecordingMessageSink::show(icon, title, text);
        if (opened)
            opened(text);
        QElapsedTimer t;
        t.start();
        while (holdOpen && holdOpen() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// The running program on a private work folder, its settings from `ini` after the usual
// first lines, started offscreen with its main window.
struct Program {
    QTemporaryDir dir;
    ModalSink sink;
    std::unique_ptr<Application> app;

    static bool haveData() { return QFileInfo::exists(qor::test::dataDir() + QStringLiteral("/vur.b98")); }
    bool start(const QString &ini)
    {
        AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = dir.path();
        env.interactive = false;
        qor::test::writeFile(QDir(dir.path()).filePath(QStringLiteral("qor.ini")),
                             (QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                             "Catalog_path=%1\r\n")
                                  .arg(qor::test::dataDir()) +
                              ini)
                                 .toUtf8());
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        if (!app->start())
            return false;
        app->mainWindow()->resize(1000, 760);
        QCoreApplication::processEvents();
        return true;
    }
    ~Program()
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    // Started on the simulated mount `sim`, with `more` settings after those of mountIni.
    bool startOn(const qor::test::MountSimulatorProcess &sim, const QString &more = {})
    {
        return !sim.path().isEmpty() && start(mountIni(sim.path(), more));
    }
    // Started on the simulated mount `sim` and connected through the hand controller.
    bool startConnected(const qor::test::MountSimulatorProcess &sim, const QString &more = {})
    {
        if (!startOn(sim, more))
            return false;
        telescope().handController().cmdConnect_Click();
        return waitFor([&] { return mount().connected(); }, 8000);
    }
    // Disconnected through the hand controller, once the serial line is closed.
    void disconnectThroughTheHandController()
    {
        telescope().handController().cmdDisconnect_Click();
        waitFor([&] { return !mount().serial().link().isOpen(); }, 3000);
    }
    qor::telescope::MountSession &mount() { return app->services()->mount(); }
    qor::telescope::TelescopeWindows &telescope() { return app->services()->telescopeWindows(); }
    qor::chart::ChartMarkers &markers() { return app->services()->engine().markers(); }
    int boxesSaying(int text) const
    {
        int n = 0;
        for (const auto &b : sink.boxes())
            n += b.text.contains(app->texts().text(text)) ? 1 : 0;
        return n;
    }
    // Draws the chart anew and waits until it has been painted.
    bool redraw()
    {
        qor::chart::ChartPicture &picture = *app->mainWindow()->picMap();
        const int before = picture.drawingCount();
        app->RequestChartRedraw();
        return waitFor([&] { return picture.drawingCount() > before && app->state().ChartRedrawPending == 0; }, 5000);
    }
};

QColor lamp(qor::telescope::HandController &hand)
{
    return hand.findChild<QLabel *>(QStringLiteral("shpTelescopeStatus"))->property("colour").value<QColor>();
}

bool greyed(qor::telescope::HandController &hand)
{
    return hand.findChild<QLabel *>(QStringLiteral("lblTrkRa"))->styleSheet().contains(QLatin1String("909090"));
}

// The running program needs the catalogue data; without it every test here is skipped.
class MountSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Program::haveData())
            GTEST_SKIP() << "no catalogue data";
    }
};

} // namespace

// The chart drawn again while the mount stands still: the telescope's marker is painted on
// the new chart too (it was only painted again when the position changed).
TEST_F(MountSession, MarkerIsPaintedAgainAfterEveryRedrawWhileTheMountStandsStill)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startOn(sim));
    ASSERT_TRUE(p.redraw());
    p.mount().connectMount();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    auto &markers = p.markers();
    ASSERT_TRUE(waitFor([&] { return markers.TelescopeMarkerShown == -1; }, 5000));
    const float x0 = markers.TelescopeMarkerX, y0 = markers.TelescopeMarkerY;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(p.redraw());
        EXPECT_TRUE(waitFor(
            [&] {
                return markers.TelescopeMarkerShown == -1 && markers.TelescopeMarkerX == x0 &&
                       markers.TelescopeMarkerY == y0;
            },
            3000))
            << markers.TelescopeMarkerShown << " at " << markers.TelescopeMarkerX << "," << markers.TelescopeMarkerY;
    }
    p.mount().disconnectMount();
    waitFor([&] { return !p.mount().serial().link().isOpen(); }, 3000);
    EXPECT_TRUE(p.sink.boxes().empty());
}

// A reconnection starts from no position: the last session's is not shown as the mount's.
// A mount that answers garbage keeps the display greyed and the lamp green while its first
// position is awaited, turns the lamp amber once the position is stale, red once the link is
// lost, with one box, and leaves no marker on the chart.
TEST_F(MountSession, StaleAndLostLinkAreShownAndAReconnectionForgetsThePosition)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    qor::test::MountSimulatorProcess junk({"--family", "lx200", "--mode", "garbage"});
    ASSERT_FALSE(sim.path().isEmpty());
    ASSERT_FALSE(junk.path().isEmpty());
    Program p;
    ASSERT_TRUE(p.start(mountIni(sim.path())));
    ASSERT_TRUE(p.redraw());
    qor::telescope::HandController &hand = p.telescope().handController();
    hand.cmdConnect_Click();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    ASSERT_TRUE(waitFor([&] { return p.mount().linkHealth() == qor::telescope::LinkHealth::Fresh; }, 3000));
    EXPECT_FALSE(greyed(hand));
    EXPECT_EQ(lamp(hand), QColor(0, 255, 0));
    ASSERT_TRUE(waitFor([&] { return p.markers().TelescopeMarkerShown == -1; }, 3000));
    // Pictures of the session for a look by eye, when asked for.
    const QString shots = qEnvironmentVariable("QOR_MOUNT_SESSION_SHOTS");
    if (!shots.isEmpty()) {
        p.app->mainWindow()->grab().save(shots + QStringLiteral("/mount-session-chart.png"));
        hand.grab().save(shots + QStringLiteral("/mount-session-fresh.png"));
    }
    hand.cmdDisconnect_Click();
    ASSERT_TRUE(waitFor([&] { return !p.mount().serial().link().isOpen(); }, 3000));
    EXPECT_TRUE(greyed(hand));

    p.app->params().set(qor::core::StrKey::Lx200_com_device, junk.path());
    hand.cmdConnect_Click();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    EXPECT_EQ(p.mount().state().PolledRA, qor::telescope::kNoPosition);
    EXPECT_EQ(p.mount().linkHealth(), qor::telescope::LinkHealth::Waiting);
    EXPECT_TRUE(greyed(hand));
    EXPECT_EQ(lamp(hand), QColor(0, 255, 0));
    ASSERT_TRUE(p.redraw());
    // Stale after 2 s of polls without a position, lost after 10 s.
    ASSERT_TRUE(waitFor([&] { return p.mount().linkHealth() == qor::telescope::LinkHealth::Stale; }, 5000));
    EXPECT_EQ(lamp(hand), QColor(255, 160, 0));
    EXPECT_TRUE(greyed(hand));
    EXPECT_EQ(p.markers().TelescopeMarkerShown, 0);
    EXPECT_EQ(p.boxesSaying(9200), 0);
    ASSERT_TRUE(waitFor([&] { return p.mount().linkHealth() == qor::telescope::LinkHealth::Lost; }, 12000));
    EXPECT_EQ(lamp(hand), QColor(255, 0, 0));
    // No position came on this connection: the read-outs are empty, not the last session's
    // position nor places worked out from none.
    for (const char *name : {"lblTrkRa", "lblTrkDe", "lblTrkAz", "lblTrkHe", "lblAzimutTelescope"})
        EXPECT_TRUE(hand.findChild<QLabel *>(QLatin1String(name))->text().isEmpty())
            << name << " " << hand.findChild<QLabel *>(QLatin1String(name))->text().toStdString();
    waitFor([] { return false; }, 1000);
    if (!shots.isEmpty())
        hand.grab().save(shots + QStringLiteral("/mount-session-lost.png"));
    EXPECT_EQ(p.boxesSaying(9200), 1);
    EXPECT_EQ(p.sink.boxes().size(), 1u);
    EXPECT_EQ(p.markers().TelescopeMarkerShown, 0);
    EXPECT_TRUE(p.mount().connected()); // the link stays: a mount that answers again is fresh again
    p.disconnectThroughTheHandController();
}

// A mount that stops answering: once its position is lost the lamp is red at once, and the
// lost-link box is shown from the program's message queue, after the poll that found the
// loss: while the box waits on the user the position poll goes on (the mount receives its
// requests), so that an unattended night does not stall on a box.
TEST_F(MountSession, LostLinkTurnsTheLampRedAndTheBoxWaitsWithoutStoppingThePoll)
{
    // A few positions, then silence with the pty left open.
    qor::test::MountSimulatorProcess sim({"--family", "lx200", "--mode", "mute", "--hangup-after", "30"});
    Program p;
    ASSERT_TRUE(p.startConnected(sim));
    qor::telescope::HandController &hand = p.telescope().handController();
    ASSERT_TRUE(waitFor([&] { return p.mount().linkHealth() == qor::telescope::LinkHealth::Fresh; }, 5000));
    auto polls = [&] { return int(sim.received().count(QStringLiteral(":GR#"))); };
    struct Seen {
        bool opened = false;
        QString text;
        QColor lamp;
        qor::telescope::LinkHealth health = qor::telescope::LinkHealth::Waiting;
        int pollsAtOpening = 0;
    } seen;
    p.sink.opened = [&](const QString &text) {
        seen.opened = true;
        seen.text = text;
        seen.lamp = lamp(hand);
        seen.health = p.mount().linkHealth();
        seen.pollsAtOpening = polls();
    };
    // The box stays open until the mount has received five more position requests.
    p.sink.holdOpen = [&] { return polls() < seen.pollsAtOpening + 5; };
    ASSERT_TRUE(waitFor([&] { return seen.opened; }, 20000)) << sim.log().toStdString();
    EXPECT_EQ(seen.text, p.app->texts().text(9200));
    EXPECT_EQ(seen.health, qor::telescope::LinkHealth::Lost);
    EXPECT_EQ(seen.lamp, QColor(255, 0, 0)) << seen.lamp.name().toStdString();
    // Back from the box: the mount's requests went on while it waited.
    EXPECT_GE(polls(), seen.pollsAtOpening + 5) << "the poll stopped while the box waited";
    EXPECT_TRUE(p.mount().serial().link().polling());
    p.sink.holdOpen = nullptr;
    p.sink.opened = nullptr;
    EXPECT_EQ(p.boxesSaying(9200), 1);
    p.disconnectThroughTheHandController();
}

// A link that drops (the pty closed under the program): the hand controller shows the
// mount disconnected before the box that says so opens.
TEST_F(MountSession, DroppedLinkIsShownBeforeItsBox)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200", "--mode", "hangup", "--hangup-after", "20"});
    Program p;
    ASSERT_TRUE(p.startConnected(sim));
    qor::telescope::HandController &hand = p.telescope().handController();
    bool opened = false, connectedAtOpening = true, connectEnabled = false;
    QColor lampAtOpening;
    p.sink.opened = [&](const QString &) {
        opened = true;
        connectedAtOpening = p.mount().connected();
        lampAtOpening = lamp(hand);
        connectEnabled = hand.findChild<QPushButton *>(QStringLiteral("cmdConnect"))->isEnabled();
    };
    ASSERT_TRUE(waitFor([&] { return opened; }, 10000)) << sim.log().toStdString();
    p.sink.opened = nullptr;
    EXPECT_FALSE(connectedAtOpening);
    EXPECT_EQ(lampAtOpening, QColor(255, 0, 0)) << lampAtOpening.name().toStdString();
    EXPECT_TRUE(connectEnabled);
    ASSERT_EQ(p.sink.boxes().size(), 1u);
    // The link was lost, not refused: the texts of a port that cannot be opened would send the
    // user looking for a wrong port number.
    EXPECT_TRUE(p.sink.boxes()[0].text.contains(p.app->texts().text(9217))) << p.sink.boxes()[0].text.toStdString();
    EXPECT_FALSE(p.sink.boxes()[0].text.contains(QStringLiteral("Impossible d'ouvrir le port de communication"))) << p.sink.boxes()[0].text.toStdString();
}

// One UT for the whole program: with the PC running in another zone than the site's, the hand
// controller's sidereal time is the chart's, and an hour-angle goto of 0 h aims at the right
// ascension of that sidereal time (as the mount receives it, decoded from the pty).
TEST_F(MountSession, HandControllerTakesTheChartsUtForItsClockAndTargets)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    // New York (zone -5) while the tests run the PC in Paris' zone; the PC clock is the
    // machine's UT (Date_local_time 1).
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Longitude_d=74\r\nLongitude_m=0\r\nLongitude_s=0\r\n"
                                                            "Longitude_east=0\r\nLatitude_d=40\r\nLatitude_m=43\r\n"
                                                            "Latitude_s=0\r\nLatitude_south=0\r\nDelta_gmt=-5\r\n"
                                                            "Summer_time=0\r\nDate_local_time=1\r\nDate_PC_time=1\r\n"
                                                            "Thc_send_J2000=1\r\nThc_display_TU=1\r\n")));
    qor::telescope::HandController &hand = p.telescope().handController();
    hand.clockTick();
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    vur::DateRecord ut;
    ut.Day = std::int16_t(utc.date().day());
    ut.Month = std::int16_t(utc.date().month());
    ut.Year = std::int16_t(utc.date().year());
    ut.Hour = std::int16_t(utc.time().hour());
    ut.Minute = std::int16_t(utc.time().minute());
    ut.Second = utc.time().second();
    const double lst = vur::SideralTime(ut, p.app->site());
    constexpr double kSecondOfTime = M_PI / 43200.0;
    EXPECT_NEAR(std::remainder(hand.currentSiderealTime() - lst, 2 * M_PI), 0.0, 3 * kSecondOfTime);
    EXPECT_TRUE(hand.findChild<QLabel *>(QStringLiteral("lblTimeUT"))->text().startsWith(
        QStringLiteral("%1:").arg(utc.time().hour(), 2, 10, QLatin1Char('0'))));

    hand.show();
    hand.cmdConnect_Click();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    hand.findChild<QRadioButton *>(QStringLiteral("optCalibrAlpha0"))->click();
    const char *names[6] = {"txtCalibrRAh", "txtCalibrRAm", "txtCalibrRAs", "txtCalibrDEd", "txtCalibrDEm", "txtCalibrDEs"};
    const char *values[6] = {"0", "0", "0", "10", "0", "0"};
    for (int i = 0; i < 6; ++i)
        hand.findChild<QLineEdit *>(QLatin1String(names[i]))->setText(QLatin1String(values[i]));
    const int from = int(sim.received().size());
    p.sink.presetAnswer(qor::core::Yes);
    const QDateTime clicked = QDateTime::currentDateTimeUtc();
    hand.findChild<QPushButton *>(QStringLiteral("cmdSlew"))->click();
    ASSERT_TRUE(waitFor([&] { return sim.received().mid(from).contains(QStringLiteral(":MS#")); }, 5000));
    QString sr;
    for (const QString &c : sim.received().mid(from))
        if (c.startsWith(QLatin1String(":Sr ")))
            sr = c;
    ASSERT_EQ(sr.size(), 13) << sr.toStdString();
    const double sentRa = vur::Hms2R(std::int16_t(sr.mid(4, 2).toInt()), std::int16_t(sr.mid(7, 2).toInt()),
                                     sr.mid(10, 2).toDouble());
    // The hour angle the hand controller shows is the sidereal time minus the J2000 right
    // ascension: 0 h is the sidereal time of the click.
    vur::DateRecord at;
    at.Day = std::int16_t(clicked.date().day());
    at.Month = std::int16_t(clicked.date().month());
    at.Year = std::int16_t(clicked.date().year());
    at.Hour = std::int16_t(clicked.time().hour());
    at.Minute = std::int16_t(clicked.time().minute());
    at.Second = clicked.time().second() + clicked.time().msec() / 1000.0;
    EXPECT_NEAR(std::remainder(sentRa - vur::SideralTime(at, p.app->site()), 2 * M_PI), 0.0, 3 * kSecondOfTime)
        << sr.toStdString();
    QString sd;
    for (const QString &c : sim.received().mid(from))
        if (c.startsWith(QLatin1String(":Sd ")))
            sd = c;
    EXPECT_EQ(sd, QStringLiteral(":Sd +10*00:00#"));
    p.disconnectThroughTheHandController();
}

// Options, Réinitialisation: the connection closes, then opens again once the close has
// finished (a fixed pause raced the link's own close and left the mount disconnected); the
// hand controller shows the mount connected again.
TEST_F(MountSession, ResetOfTheOptionsReconnectsAfterTheClose)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startConnected(sim, QStringLiteral("Thc_timer_value_slow=500\r\nThc_timer_value_tds=100\r\n")));
    qor::telescope::HandController &hand = p.telescope().handController();
    qor::telescope::TelescopeOptionsDialog &options = p.telescope().options();
    options.openOn(0);
    auto *reset = options.findChild<QPushButton *>(QStringLiteral("cmdTelescopeControllerReset"));
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isEnabled());
    const int handshakes = int(sim.received().count(QStringLiteral("<06>")));
    reset->click();
    // Closed, then a new handshake, then connected with the window saying so.
    ASSERT_TRUE(waitFor([&] { return sim.received().count(QStringLiteral("<06>")) > handshakes; }, 6000))
        << sim.log().toStdString();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected() && p.mount().serial().link().linkOpen(); }, 6000));
    EXPECT_TRUE(waitFor([&] { return hand.findChild<QPushButton *>(QStringLiteral("cmdDisconnect"))->isEnabled(); },
                        2000));
    EXPECT_EQ(lamp(hand), QColor(0, 255, 0));
    EXPECT_TRUE(p.mount().serial().link().polling());
    options.hide();
    p.disconnectThroughTheHandController();
}

// Options, a changed controller option with the mount connected: the link closes and opens
// again under the hourglass, which goes once the mount is connected again.
TEST_F(MountSession, ChangedControllerOptionsReconnectUnderTheHourglass)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startConnected(sim, QStringLiteral("Thc_timer_value_slow=500\r\nThc_timer_value_tds=100\r\n")));
    qor::telescope::TelescopeOptionsDialog &options = p.telescope().options();
    options.openOn(0);
    auto *dtr = options.findChild<QCheckBox *>(QStringLiteral("chkEnableDTR"));
    auto *ok = options.findChild<QPushButton *>(QStringLiteral("cmdOptionsOK"));
    ASSERT_NE(dtr, nullptr);
    ASSERT_NE(ok, nullptr);
    dtr->setChecked(!dtr->isChecked());
    const int handshakes = int(sim.received().count(QStringLiteral("<06>")));
    bool hourglass = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QCursor *c = QApplication::overrideCursor();
        hourglass = hourglass || (c && c->shape() == Qt::WaitCursor);
    });
    watch.start(1);
    ok->click();
    ASSERT_TRUE(waitFor([&] { return sim.received().count(QStringLiteral("<06>")) > handshakes; }, 6000))
        << sim.log().toStdString();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected() && p.mount().serial().link().linkOpen(); }, 6000));
    watch.stop();
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    p.disconnectThroughTheHandController();
}

TEST_F(MountSession, PolledPositionMovesTheTelescopeMarker)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\n")));
    qor::telescope::MountSession &mount = p.mount();
    mount.connectMount();
    ASSERT_TRUE(waitFor([&] { return mount.connected(); }, 8000));
    auto &markers = p.markers();
    ASSERT_TRUE(waitFor([&] { return markers.TelescopeMarkerShown != 0; }, 5000));
    const float x0 = markers.TelescopeMarkerX, y0 = markers.TelescopeMarkerY;
    EXPECT_NEAR(mount.state().PolledRA, vur::Hms2R(5, 34, 32), 1e-9);

    // A goto further south moves the marker down the picture.
    mount.control().SlewTelescopeTo(vur::Hms2R(5, 34, 32), vur::D2R(2.0));
    EXPECT_TRUE(waitFor([&] { return markers.TelescopeMarkerY > y0 + 10; }, 5000))
        << "marker " << x0 << "," << y0 << " -> " << markers.TelescopeMarkerX << "," << markers.TelescopeMarkerY;
    mount.disconnectMount();
    waitFor([&] { return !mount.serial().link().isOpen(); }, 3000);
    // A disconnected mount leaves no marker on the chart.
    EXPECT_TRUE(waitFor([&] { return !mount.connected() && markers.TelescopeMarkerShown == 0; }, 3000));
    EXPECT_EQ(markers.TelescopeMarkerX, -1000.0f);
    for (const auto &b : p.sink.boxes())
        ADD_FAILURE() << b.text.toStdString();
}

// With refraction on, a goto to a star puts the telescope's marker on the star's drawn disc, at
// every height: Denebola 1.05, Adhara 6.8 and Sirius 19.4 degrees up (PyEphem), Paris on
// 2024-01-15 at 21:00 UT, a 10-degree field (a refraction of 24' is 40 pixels there).
TEST_F(MountSession, TheTelescopeMarkerStandsOnTheDrawnStarUnderRefraction)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\n"
                                              "Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nDate_PC_time=0\r\n"
                                              "Date_day=15\r\nDate_month=1\r\nDate_year=2024\r\nDate_hours=21\r\n"
                                              "Date_minutes=0\r\nDate_seconds=0\r\nStar_database=1\r\n"
                                              "Find_always_center=1\r\nRefraction_used=1\r\n")));
    qor::telescope::MountSession &mount = p.mount();
    mount.connectMount();
    ASSERT_TRUE(waitFor([&] { return mount.connected(); }, 8000));
    qor::chart::ChartEngine &engine = p.app->services()->engine();
    auto &markers = p.markers();
    const float tppX = p.app->constants().ScreenTwipsPerPixelX, tppY = p.app->constants().ScreenTwipsPerPixelY;
    for (const char *name : {"Denebola", "Adhara", "Sirius"}) {
        SCOPED_TRACE(name);
        p.app->services()->find().QuickSearch(QString::fromLatin1(name));
        {
            const auto &v = engine.view();
            const float field = float(10.0 * M_PI / 180.0);
            engine.SetView(v.SkyCentreRA, v.SkyCentreDE, field, field);
        }
        ASSERT_TRUE(p.redraw());
        const vur::ChartObject current = p.app->services()->mouse()->interaction().picker.CurrentObject;
        ASSERT_GT(current.RightAscension, -1000.0);
        const vur::ChartObject *star = nullptr;
        const auto &objects = engine.buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (std::strncmp(objects.records[std::size_t(i)].Designation, current.Designation, 24) == 0)
                star = &objects.records[std::size_t(i)];
        ASSERT_NE(star, nullptr);
        const auto &v = engine.view();
        const double sx = v.pictureX(star->X) / tppX, sy = v.pictureY(star->Y) / tppY;
        mount.control().SlewTelescopeTo(star->RightAscension, star->Declination);
        auto distance = [&] {
            return std::hypot(markers.TelescopeMarkerX / tppX - sx, markers.TelescopeMarkerY / tppY - sy);
        };
        // The LX200 keeps whole seconds of time and of arc: 15" is a quarter of a pixel here.
        EXPECT_TRUE(waitFor([&] { return markers.TelescopeMarkerShown != 0 && distance() < 1.5; }, 8000))
            << "marker " << markers.TelescopeMarkerX / tppX << "," << markers.TelescopeMarkerY / tppY << ", star " << sx
            << "," << sy << ": " << distance() << " px";
    }
    mount.disconnectMount();
    waitFor([&] { return !mount.serial().link().isOpen(); }, 3000);
}

// The AudeCom reversal during a flip asks the user through the program's message boxes:
// warning, title 5448, text 5455 and 5456 on two lines, OK goes on and Cancel does not.
TEST_F(MountSession, AudeComReversalPromptIsTheProgramsQuestion)
{
    Program p;
    ASSERT_TRUE(p.start({}));
    Application &app = *p.app;
    qor::core::RecordingMessageSink &sink = p.sink;
    auto &prompt = p.mount().control().hooks().audeReversalPrompt;
    ASSERT_TRUE(prompt);
    sink.presetAnswer(qor::core::Cancel);
    EXPECT_FALSE(prompt());
    sink.presetAnswer(qor::core::Ok);
    EXPECT_TRUE(prompt());
    ASSERT_EQ(sink.boxes().size(), 2u);
    const auto &box = sink.boxes().front();
    EXPECT_EQ(box.icon, qor::core::MessageIcon::Warning);
    EXPECT_EQ(box.title, app.texts().text(5448));
    EXPECT_EQ(box.text, app.texts().text(5455) + QStringLiteral("\r\n") + app.texts().text(5456));
    EXPECT_EQ(box.buttons, qor::core::Ok | qor::core::Cancel);
}

namespace {

// Every colour given to one of the hand controller's lamps, in order, with what `probe`
// said at that moment.
struct LampRecorder : QObject {
    struct Change {
        QColor colour;
        int probed = 0;
    };
    std::vector<Change> changes;
    std::function<int()> probe;
    explicit LampRecorder(QLabel *lamp) { lamp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "colour")
            changes.push_back({watched->property("colour").value<QColor>(), probe ? probe() : 0});
        return false;
    }
    bool saw(const QColor &c) const
    {
        return std::any_of(changes.begin(), changes.end(), [&](const Change &x) { return x.colour == c; });
    }
};

const QColor kGrey(192, 192, 192), kGreen(0, 255, 0), kYellow(255, 255, 0), kOrange(255, 128, 0), kRed(255, 0, 0);

// The queue lamp's colour for a queue of `entries`: green up to 16 entries, yellow up to
// 26, orange up to 51, red beyond.
QColor queueColour(int entries)
{
    return entries > 51 ? kRed : entries > 26 ? kOrange : entries > 16 ? kYellow : kGreen;
}

} // namespace

// An LX200 polled faster than the queue's tick can carry the requests: the queue grows, and
// the hand controller's queue lamp goes green, yellow, orange and red, each colour the one of
// the queue's length when it was set; a disconnection greys it, and the next connection
// starts green again.
TEST_F(MountSession, QueueLampFollowsTheQueueLength)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    // Ten entries every 100 ms for a tick of 40 ms that carries about 2.5 of them.
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Thc_timer_value_slow=100\r\nThc_timer_value_tds=40\r\n")));
    qor::telescope::HandController &hand = p.telescope().handController();
    hand.show();
    auto *shape = hand.findChild<QLabel *>(QStringLiteral("shpQueue"));
    ASSERT_NE(shape, nullptr);
    LampRecorder lamp(shape);
    lamp.probe = [&] { return p.mount().serial().link().queue().size(); };
    hand.cmdConnect_Click();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    ASSERT_TRUE(waitFor([&] { return lamp.saw(kRed); }, 15000))
        << lamp.changes.size() << " changes, queue " << p.mount().serial().link().queue().size();
    hand.cmdDisconnect_Click();
    ASSERT_TRUE(waitFor([&] { return !p.mount().serial().link().isOpen(); }, 3000));
    // The length goes up and down by a request at a time: each colour first lit in the order
    // of the lengths, each change the colour of the length then, grey last.
    std::vector<QString> firsts;
    for (const LampRecorder::Change &c : lamp.changes) {
        if (c.colour != kGrey) {
            EXPECT_EQ(c.colour, queueColour(c.probed)) << c.probed << " entries: " << c.colour.name().toStdString();
        }
        if (std::find(firsts.begin(), firsts.end(), c.colour.name()) == firsts.end())
            firsts.push_back(c.colour.name());
    }
    const std::vector<QString> expected{kGreen.name(), kYellow.name(), kOrange.name(), kRed.name(), kGrey.name()};
    EXPECT_EQ(firsts, expected);
    ASSERT_FALSE(lamp.changes.empty());
    EXPECT_EQ(lamp.changes.back().colour, kGrey);
    EXPECT_EQ(shape->property("colour").value<QColor>(), kGrey);

    // Connected again, twice, on a queue that stays short: green each time, grey after.
    p.app->params().set(qor::core::IntKey::Thc_timer_value_slow, 1000);
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        lamp.changes.clear();
        hand.cmdConnect_Click();
        ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
        EXPECT_TRUE(waitFor([&] { return shape->property("colour").value<QColor>() == kGreen; }, 3000))
            << shape->property("colour").value<QColor>().name().toStdString();
        hand.cmdDisconnect_Click();
        ASSERT_TRUE(waitFor([&] { return !p.mount().serial().link().isOpen(); }, 3000));
        EXPECT_EQ(shape->property("colour").value<QColor>(), kGrey);
    }
}

// A Gemini answers its park state when the link opens: unparked lights the park lamp green;
// parked with the hand controller's Park button, red.
TEST_F(MountSession, GeminiParkStateLightsTheParkLamp)
{
    qor::test::MountSimulatorProcess sim({"--family", "gemini"});
    Program p;
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Lx200_type=4\r\nThc_timer_value_slow=500\r\n"
                                                            "Thc_timer_value_tds=50\r\n")));
    qor::telescope::HandController &hand = p.telescope().handController();
    hand.show();
    auto *shape = hand.findChild<QLabel *>(QStringLiteral("shpParkStatus"));
    ASSERT_NE(shape, nullptr);
    LampRecorder lamp(shape);
    hand.cmdConnect_Click();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    EXPECT_TRUE(waitFor([&] { return lamp.saw(kGreen); }, 5000)) << sim.log().toStdString();
    EXPECT_EQ(p.mount().state().ParkStatus, QStringLiteral("0"));
    // Park: "Voulez-vous parquer le télescope ?" answered Yes.
    p.sink.presetAnswer(qor::core::Yes);
    auto *park = hand.findChild<QPushButton *>(QStringLiteral("cmdParkUnpark"));
    ASSERT_TRUE(park->isVisible());
    park->click();
    EXPECT_TRUE(waitFor([&] { return sim.received().contains(QStringLiteral(":YH#")); }, 5000));
    EXPECT_TRUE(waitFor([&] { return shape->property("colour").value<QColor>() == kRed; }, 10000))
        << shape->property("colour").value<QColor>().name().toStdString();
    EXPECT_EQ(p.mount().state().ParkStatus, QStringLiteral("1"));
    p.disconnectThroughTheHandController();
}

// With the debug trace on, the hand controller's message list names the opening of the
// serial interface before it opens and its closing before it closes.
TEST_F(MountSession, TraceNamesTheOpeningAndClosingOfTheSerialInterface)
{
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Thc_debug_mode=1\r\nThc_timer_value_slow=1000\r\n"
                                                            "Thc_timer_value_tds=100\r\n")));
    qor::telescope::HandController &hand = p.telescope().handController();
    auto *list = hand.findChild<QListWidget *>(QStringLiteral("lstMessages"));
    ASSERT_NE(list, nullptr);
    auto lines = [&] {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    const QString opening = QStringLiteral("TELESCOPE ****** ") + p.app->texts().text(5186);
    const QString closing = QStringLiteral("TELESCOPE ****** ") + p.app->texts().text(5185);
    hand.cmdConnect_Click();
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    QStringList seen = lines();
    ASSERT_TRUE(seen.contains(opening)) << seen.join(QLatin1Char('\n')).toStdString();
    // Before the port's own trace of its opening.
    const qsizetype open = seen.indexOf(opening);
    for (qsizetype i = 0; i < open; ++i)
        EXPECT_FALSE(seen[i].contains(QStringLiteral("/dev/"))) << seen[i].toStdString();
    EXPECT_FALSE(seen.contains(closing));
    hand.cmdDisconnect_Click();
    ASSERT_TRUE(waitFor([&] { return !p.mount().serial().link().isOpen(); }, 3000));
    seen = lines();
    EXPECT_EQ(seen.count(closing), 1) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(seen.lastIndexOf(closing), seen.indexOf(opening));
}

// An LX200 whose pointing replies are out of range or not numeric: nothing of them is taken,
// neither the position nor the altitude and azimuth worked out from it; the read-outs wait
// empty as for a reply of the wrong length, and no marker is drawn. The good reply beside
// the damaged one is taken.
TEST_F(MountSession, DamagedPointingRepliesAreNotTaken)
{
    struct Row {
        const char *name;
        const char *command; // the command answered with the damaged reply
        const char *reply;
    };
    const Row rows[] = {
        {"ra fields out of range", "GR", "99:99:99#"},
        {"ra hours 24", "GR", "24:00:00#"},
        {"ra seconds 60", "GR", "05:34:60#"},
        {"ra letters", "GR", "ab:cd:ef#"},
        {"ra blank fields", "GR", "  :  :  #"},
        {"dec fields out of range", "GD", "+99*99'99#"},
        {"dec above the pole", "GD", "+90*00:01#"},
        {"dec letters", "GD", "+ab*cd:ef#"},
        {"dec minutes 60", "GD", "-05*60:00#"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        qor::test::MountSimulatorProcess sim(
            {"--family", "lx200", "--answer", QStringLiteral("%1=%2").arg(QLatin1String(row.command), QLatin1String(row.reply))});
        ASSERT_FALSE(sim.path().isEmpty());
        Program p;
        ASSERT_TRUE(p.start(mountIni(sim.path(), QStringLiteral("Thc_timer_value_slow=200\r\nThc_timer_value_tds=20\r\n"))));
        qor::telescope::HandController &hand = p.telescope().handController();
        hand.cmdConnect_Click();
        ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
        // Three damaged replies sent, and the request after the third received: the third was
        // read and parsed by then.
        const QString damaged = QStringLiteral("W ") + QLatin1String(row.reply);
        const QString request = QStringLiteral(":%1#").arg(QLatin1String(row.command));
        ASSERT_TRUE(waitFor(
            [&] {
                const QStringList log = sim.log().split(QLatin1Char('\n'));
                int replies = 0;
                for (const QString &line : log) {
                    if (line == damaged)
                        ++replies;
                    else if (replies >= 3 && line.startsWith(QLatin1String("R ")) && line.mid(2) != request)
                        return true;
                }
                return false;
            },
            8000))
            << sim.log().toStdString();
        QCoreApplication::processEvents();
        const bool ra = row.command[1] == 'R';
        EXPECT_EQ(ra ? p.mount().state().PolledRA : p.mount().state().PolledDec, qor::telescope::kNoPosition);
        // The other coordinate's good reply is taken.
        EXPECT_NE(ra ? p.mount().state().PolledDec : p.mount().state().PolledRA, qor::telescope::kNoPosition);
        for (const char *name : {"lblTrkRa", "lblTrkDe", "lblTrkAz", "lblTrkHe", "lblAzimutTelescope"})
            EXPECT_TRUE(hand.findChild<QLabel *>(QLatin1String(name))->text().isEmpty())
                << name << " " << hand.findChild<QLabel *>(QLatin1String(name))->text().toStdString();
        EXPECT_EQ(p.markers().TelescopeMarkerShown, 0);
        p.disconnectThroughTheHandController();
    }
}

namespace {

// Whether the folder's file system keeps a user's extended attributes (ext4, xfs, btrfs do;
// some do not): a trace left by an earlier run of the program is known by one.
bool keepsUserAttributes(const QString &folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".attribute-probe"));
    qor::test::writeFile(probe, QByteArray("x"));
    const QByteArray name = QFile::encodeName(probe);
    const bool ok = ::setxattr(name.constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return ok;
}

} // namespace

// The trace file of the mount's dialogue, under names that are not "*.dbg" as well as under
// that one: each connection through the hand controller's Connexion button starts it anew
// (the previous connection's lines gone), without a box, and the connection goes on; a file
// of the user's that the program did not write is never replaced, and the box says why and
// names it. A later run of the program knows the trace its earlier run wrote, where the file
// system keeps the mark the program leaves on it.
TEST_F(MountSession, EachConnectionStartsTheProgramsOwnTraceFileAnewAndLeavesAForeignFileAlone)
{
    QTemporaryDir traces;
    ASSERT_TRUE(traces.isValid());
    const struct {
        const char *name;
        const char *file;
        const char *before; // content before the first connection; null: no file
        bool own;
    } rows[] = {
        {"a new file named .txt", "mount-trace.txt", nullptr, true},
        {"a new file without an extension", "mount-trace", nullptr, true},
        {"a new .dbg file", "mount.dbg", nullptr, true},
        {"an empty file named .log", "mount.log", "", true},
        {"an old .dbg file", "old.dbg", "old trace\r\n", true},
        {"a document of the user's", "notes.txt", "keep me", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = QDir(traces.path()).filePath(QString::fromLatin1(row.file));
        if (row.before)
            qor::test::writeFile(path, QByteArray(row.before));
        qor::test::MountSimulatorProcess sim({"--family", "lx200"});
        Program p;
        ASSERT_TRUE(p.startOn(sim, QStringLiteral("Thc_debug_mode=1\r\nThc_debug_trace_in_file=1\r\nThc_debug_trace_file=%1\r\n"
                                                  "Thc_timer_value_slow=1000\r\nThc_timer_value_tds=100\r\n")
                                       .arg(path)));
        qor::telescope::HandController &hand = p.telescope().handController();
        hand.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&hand));
        auto *connectButton = hand.findChild<QPushButton *>(QStringLiteral("cmdConnect"));
        auto *disconnectButton = hand.findChild<QPushButton *>(QStringLiteral("cmdDisconnect"));
        ASSERT_TRUE(connectButton && disconnectButton);
        const QString opening = QStringLiteral("TELESCOPE ****** ") + p.app->texts().text(5186);
        for (int connection = 1; connection <= 3; ++connection) {
            SCOPED_TRACE(connection);
            QTest::mouseClick(connectButton, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000)) << "the connection waits for nothing";
            QTest::mouseClick(disconnectButton, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return !p.mount().serial().link().isOpen(); }, 3000));
            const QByteArray written = qor::test::readFile(path);
            if (row.own) {
                EXPECT_EQ(p.sink.boxes().size(), 0u) << p.sink.boxes()[0].text.toStdString();
                // This connection's lines alone, the first being the opening of the interface.
                EXPECT_TRUE(written.startsWith(opening.toUtf8() + "\r\n")) << written.left(200).toStdString();
                EXPECT_EQ(written.count(opening.toUtf8()), 1) << written.toStdString();
                EXPECT_FALSE(written.contains("old trace"));
            } else {
                ASSERT_EQ(p.sink.boxes().size(), size_t(connection));
                const QString text = p.sink.boxes().back().text;
                EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("n'est pas un fichier de traces"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("chemin du fichier de traces est valide"))) << text.toStdString();
                EXPECT_EQ(written, QByteArray(row.before));
            }
        }
    }

    // A later run of the program: the trace of the earlier run is its own where the file
    // system keeps the program's mark; else it is refused as not known, and said so.
    const QString earlier = QDir(traces.path()).filePath(QStringLiteral("mount-trace.txt"));
    const QByteArray before = qor::test::readFile(earlier);
    ASSERT_FALSE(before.isEmpty());
    qor::test::MountSimulatorProcess sim({"--family", "lx200"});
    Program p;
    ASSERT_TRUE(p.startOn(sim, QStringLiteral("Thc_debug_mode=1\r\nThc_debug_trace_in_file=1\r\nThc_debug_trace_file=%1\r\n"
                                              "Thc_timer_value_slow=1000\r\nThc_timer_value_tds=100\r\n")
                                   .arg(earlier)));
    qor::telescope::HandController &hand = p.telescope().handController();
    hand.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hand));
    QTest::mouseClick(hand.findChild<QPushButton *>(QStringLiteral("cmdConnect")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return p.mount().connected(); }, 8000));
    p.disconnectThroughTheHandController();
    if (keepsUserAttributes(traces.path())) {
        EXPECT_EQ(p.sink.boxes().size(), 0u);
        EXPECT_EQ(qor::test::readFile(earlier).count("TELESCOPE ****** " + p.app->texts().text(5186).toUtf8()), 1);
    } else {
        ASSERT_EQ(p.sink.boxes().size(), 1u);
        EXPECT_TRUE(p.sink.boxes()[0].text.contains(QStringLiteral("n'est pas un fichier de traces")));
        EXPECT_EQ(qor::test::readFile(earlier), before);
    }
}
