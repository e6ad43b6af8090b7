// The mount commands of the main window in the running program, against the simulated LX200
// controller on a pseudo-terminal: the chart's context menu slews, syncs and fills the hand
// controller's target, the presets slew, Shift+F3 centres the chart on the mount, the side
// panel's telescope button slews, and the manual flip's entry follows its option. The
// hand controller's target texts are checked against python3-ephem run at test time.
#include "telescope/wiring/mountsession.h"
#include "info/wiring/objectinformation.h"
#include "chart/windows/sidepanel.h"
#include "telescope/wiring/telescopewindows.h"
#include "support/mountsimulatorprocess.h"
#include "support/runningprogram.h"
#include "telescope/windows/telescopemodels.h"
#include "vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace qor;
using core::IntKey;
using test::ModalCloser;
using test::RunningProgram;
using test::waitFor;

namespace {

// Right ascension (hours) of an LX200 ":SrHH:MM:SS#" command.
double commandHours(const QString &command)
{
    const QStringList parts = command.mid(3).chopped(1).trimmed().split(QLatin1Char(':'));
    return parts.size() == 3 ? parts[0].toDouble() + parts[1].toDouble() / 60 + parts[2].toDouble() / 3600 : -1;
}

class MountCommands : public RunningProgram {
protected:
    void SetUp() override
    {
        sim = std::make_unique<test::MountSimulatorProcess>(QStringList{QStringLiteral("--family"), QStringLiteral("lx200")});
        ASSERT_FALSE(sim->path().isEmpty());
        RunningProgram::SetUp();
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Telescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\n"
                              "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\nThc_auto_connect=0\r\n"
                              "Thc_scope_predef_pos=1;Sud;180;30;-1000;-1000\r\n")
            .arg(sim->path());
    }
    telescope::MountSession &mount() { return app->services()->mount(); }
    void connect()
    {
        mount().connectMount();
        ASSERT_TRUE(waitFor([&] { return mount().connected(); }, 8000));
    }
    // A right click on the object, then the entry of the context menu.
    void contextEntry(const vur::ChartObject &o, const char *entry)
    {
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, pixelOf(o));
        w->entry(QString::fromLatin1(entry))->trigger();
    }
    QStringList sentSince(int count) { return sim->received().mid(count); }

    std::unique_ptr<test::MountSimulatorProcess> sim;
};

} // namespace

TEST_F(MountCommands, TheChartsContextMenuSlewsAndSyncsOnTheObject)
{
    ModalCloser closer;
    connect();
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const double starHours = betelgeuse->RightAscension * 12.0 / M_PI;

    int before = int(sim->received().size());
    contextEntry(*betelgeuse, "PopupSlewToObjectMenuItem");
    ASSERT_TRUE(waitFor([&] { return sentSince(before).contains(QStringLiteral(":MS#")); }, 5000))
        << sentSince(before).join(QLatin1Char(' ')).toStdString();
    QString target;
    for (const QString &c : sentSince(before))
        if (c.startsWith(QLatin1String(":Sr")))
            target = c;
    // The goto carries the star's place (the controller's equinox may move it by a minute).
    EXPECT_NEAR(commandHours(target), starHours, 2.0 / 60) << target.toStdString();

    before = int(sim->received().size());
    contextEntry(*betelgeuse, "PopupCalibrateOnObjectMenuItem");
    EXPECT_TRUE(waitFor([&] { return sentSince(before).contains(QStringLiteral(":CM#")); }, 5000))
        << sentSince(before).join(QLatin1Char(' ')).toStdString();

    // A position of empty sky: the position goto.
    before = int(sim->received().size());
    QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, picture().rect().center() + QPoint(3, 3));
    w->entry(QStringLiteral("PopupSlewToPositionMenuItem"))->trigger();
    EXPECT_TRUE(waitFor([&] { return sentSince(before).contains(QStringLiteral(":MS#")); }, 5000));
    for (const auto &b : sink.boxes())
        EXPECT_FALSE(qor::test::saysUnconnected(b.text)) << b.text.toStdString();
}

// A goto or a sync on a mount not connected yet connects it and, once the link is up, goes to
// the mount (the link answers after the command returned), once.
TEST_F(MountCommands, AGotoOrASyncOnADisconnectedMountGoesOnceConnected)
{
    ModalCloser closer;
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const struct {
        const char *entry, *ends;
    } rows[] = {{"PopupSlewToObjectMenuItem", ":MS#"}, {"PopupCalibrateOnObjectMenuItem", ":CM#"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.entry);
        if (mount().connected()) {
            mount().disconnectMount();
            ASSERT_TRUE(waitFor([&] { return !mount().connected(); }, 5000));
        }
        const int before = int(sim->received().size());
        contextEntry(*betelgeuse, row.entry);
        EXPECT_TRUE(waitFor([&] { return sentSince(before).contains(QString::fromLatin1(row.ends)); }, 8000))
            << sentSince(before).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(sentSince(before).count(QString::fromLatin1(row.ends)), 1);
    }
}

// The mount connected before the hand controller was ever opened (a goto or a sync connects
// it by itself): the hand controller opened afterwards shows the link as connected, and the
// next goto still reaches the mount.
TEST_F(MountCommands, TheHandControllerOpenedOnAConnectedMountKeepsTheLink)
{
    ModalCloser closer;
    connect();
    w->entry(QStringLiteral("TelescopeHandControllerMenuItem"))->trigger();
    telescope::HandController &hand = app->services()->telescopeWindows().handController();
    ASSERT_TRUE(waitFor([&] { return hand.isVisible(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return mount().state().TelescopeConnected; }, 5000));
    EXPECT_TRUE(waitFor([&] { return QApplication::overrideCursor() == nullptr; }, 5000)) << "the busy pointer stays";
    EXPECT_TRUE(hand.findChild<QPushButton *>(QStringLiteral("cmdDisconnect"))->isEnabled());

    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const int before = int(sim->received().size());
    contextEntry(*betelgeuse, "PopupSlewToObjectMenuItem");
    EXPECT_TRUE(waitFor([&] { return sentSince(before).contains(QStringLiteral(":MS#")); }, 8000))
        << sentSince(before).join(QLatin1Char(' ')).toStdString();
}

TEST_F(MountCommands, CopyCoordinatesFillsTheHandControllersTarget)
{
    ModalCloser closer;
    // The menu offers the mount's entries while it is connected.
    connect();
    app->params().set(IntKey::Thc_calibr_alpha_ra, 1);
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    contextEntry(*betelgeuse, "PopupTelescopeCopyMenuItem");
    telescope::HandController &hand = app->services()->telescopeWindows().handController();
    QStringList boxes;
    for (const char *name : {"txtCalibrRAh", "txtCalibrRAm", "txtCalibrRAs", "txtCalibrDEd", "txtCalibrDEm", "txtCalibrDEs"})
        boxes << hand.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
    // Betelgeuse's place, to the whole second of the boxes (J2000: 5 h 55 min 10 s, +7 deg 24 min).
    ASSERT_EQ(boxes.size(), 6);
    EXPECT_TRUE(boxes.join(QLatin1Char(' ')).startsWith(QStringLiteral("5 55 10 7 24 "))) << boxes.join(QLatin1Char(' ')).toStdString();
    const double ra = vur::Hms2R(std::int16_t(boxes[0].toInt()), std::int16_t(boxes[1].toInt()), boxes[2].toDouble());
    const double de = vur::Dms2R(0, std::int16_t(boxes[3].toInt()), std::int16_t(boxes[4].toInt()), boxes[5].toDouble());
    EXPECT_NEAR(ra, betelgeuse->RightAscension, vur::Hms2R(0, 0, 0.51));
    EXPECT_NEAR(de, betelgeuse->Declination, vur::D2R(0.51 / 3600));
    EXPECT_TRUE(notAvailableBoxes().isEmpty());
}

TEST_F(MountCommands, APresetSlewsAndShiftF3CentresTheChartOnTheMount)
{
    ModalCloser closer;
    connect();
    // The polled position reaches the chart: Shift+F3 centres it there.
    // The poll reads the right ascension, then the declination.
    ASSERT_TRUE(waitFor(
        [&] {
            return mount().state().PolledRA > telescope::kNoPosition
                   && mount().state().PolledDec > telescope::kNoPosition;
        },
        5000));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_F3, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    // The view's centre is kept to the whole second of its settings.
    EXPECT_NEAR(engine().view().CentreRA, mount().state().PolledRA, 1e-4);
    EXPECT_NEAR(engine().view().CentreDE, mount().state().PolledDec, 1e-4);

    // Keep the chart's date, then confirm the slew to the preset "Sud".
    sink.presetAnswer(core::No);
    sink.presetAnswer(core::Yes);
    const int before = int(sim->received().size());
    w->entry(QStringLiteral("PopupPresetCmd(0)"))->trigger();
    EXPECT_TRUE(waitFor([&] { return sentSince(before).contains(QStringLiteral(":MS#")); }, 5000))
        << sentSince(before).join(QLatin1Char(' ')).toStdString();
    // An undefined preset (hidden entry) sends nothing and asks nothing.
    sink.clear();
    const int after = int(sim->received().size());
    w->entry(QStringLiteral("PopupPresetCmd(2)"))->trigger();
    QTest::qWait(300);
    EXPECT_FALSE(sentSince(after).contains(QStringLiteral(":MS#")));
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(MountCommands, TheSidePanelsTelescopeButtonSlewsOnTheShownObject)
{
    ModalCloser closer;
    connect();
    app->params().set(IntKey::Info_integrate, 1);
    app->params().set(IntKey::Control_pannel, 1);
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(*betelgeuse));
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(*betelgeuse));
    ASSERT_TRUE(app->services()->objectInformation().hasObject());
    sink.presetAnswer(core::Yes);
    const int before = int(sim->received().size());
    QTest::mouseClick(app->services()->sidePanel()->button(0), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return sentSince(before).contains(QStringLiteral(":MS#")); }, 5000));
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes().front().text, app->texts().text(7804)) << "the Thc_confirm_cs question";
}

TEST_F(MountCommands, TheManualFlipEntryFollowsItsOptionAndReachesTheMountLayer)
{
    ModalCloser closer;
    QAction *flip = w->entry(QStringLiteral("ManualSwingTelescopeMenuItem"));
    const bool at = app->params().get(IntKey::Thc_swing_on) == 1;
    EXPECT_EQ(flip->isEnabled(), at);
    telescope::TelescopeOptionsDialog &options = app->services()->telescopeWindows().options();
    auto *swing = options.findChild<QCheckBox *>(QStringLiteral("chkSwing"));
    ASSERT_NE(swing, nullptr);
    swing->click();
    EXPECT_EQ(flip->isEnabled(), !at);
    swing->click();
    EXPECT_EQ(flip->isEnabled(), at);
    // Not connected: the mount layer's own refusal, not a box saying the command is unconnected.
    flip->setEnabled(true);
    sink.clear();
    QTest::keyClick(w, Qt::Key_F5, Qt::ShiftModifier);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(5792));
}

// The target boxes of a J2000 position in the three coordinate kinds. The hour angle and the
// horizontal coordinates come from python3-ephem, run at test time (no refraction, no
// aberration difference beyond the tolerance of a minute of arc).
TEST(HandControllerTarget, RightAscensionHourAngleAndHorizontalForms)
{
    struct Row {
        const char *name;
        double ra, dec; // radians
        int kind;
        bool alpha12;
        double siderealTime;
        const char *expected;
    } rows[] = {
        {"RightAscensionCarriesTo0h", vur::Hms2R(23, 59, 59.6), vur::D2R(-0.5), 1, false, 0, "0 0 0 -0 30 0"},
        {"HourAngle13hIsMinus11h", vur::Hms2R(2, 0, 0), vur::D2R(45), 0, true, vur::Hms2R(15, 0, 0), "-11 0 0 45 0 0"},
        {"HourAngle13hWithout12hForm", vur::Hms2R(2, 0, 0), vur::D2R(45), 0, false, vur::Hms2R(15, 0, 0), "13 0 0 45 0 0"},
        {"HourAngleMinus1hIsMinus1h", vur::Hms2R(10, 0, 0), vur::D2R(-10.25), 0, true, vur::Hms2R(9, 0, 0), "-1 0 0 -10 15 0"},
    };
    vur::ObserverSite site;
    for (const Row &r : rows) {
        const telescope::TargetTexts t =
            telescope::HandControllerTargetTexts(r.ra, r.dec, r.kind, r.alpha12, 0, 2460325.375, r.siderealTime, site);
        QStringList parts(t.begin(), t.end());
        EXPECT_EQ(parts.join(QLatin1Char(' ')).toStdString(), r.expected) << r.name;
    }

    // Azimuth from the north and altitude of Betelgeuse at Paris, 2024-01-15 21:00 UT.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import ephem\n"
                                                       "o = ephem.Observer(); o.lat = '48.8566'; o.lon = '2.3522';"
                                                       " o.elevation = 0; o.pressure = 0; o.date = '2024/1/15 21:00:00'\n"
                                                       "s = ephem.FixedBody(); s._ra = ephem.hours('5:55:10.305');"
                                                       " s._dec = ephem.degrees('7:24:25.43'); s._epoch = ephem.J2000\n"
                                                       "s.compute(o); print(float(s.az), float(s.alt), float(o.sidereal_time()))\n")});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        GTEST_SKIP() << "python3-ephem did not answer: " << python.readAllStandardError().toStdString();
    const QStringList answer = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char(' '));
    ASSERT_EQ(answer.size(), 3);
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite paris;
    paris.Latitude = vur::D2R(48.8566);
    paris.Longitude = -vur::D2R(2.3522);
    vur::DateRecord d;
    d.Year = 2024;
    d.Month = 1;
    d.Day = 15;
    d.Hour = 21;
    const double lst = vur::SideralTime(d, paris);
    EXPECT_NEAR(lst, answer[2].toDouble(), 1e-4) << "the site's sidereal time";
    const telescope::TargetTexts t = telescope::HandControllerTargetTexts(
        vur::Hms2R(5, 55, 10.305), vur::Dms2R(0, 7, 24, 25.43), 2, false, 0, vur::Date2JulianDay(d), lst, paris);
    const double az = vur::Dms2R(0, std::int16_t(t[0].toInt()), std::int16_t(t[1].toInt()), t[2].toDouble());
    const double alt = vur::Dms2R(t[3].startsWith(QLatin1Char('-')) ? 1 : 0, std::int16_t(std::abs(t[3].toInt())),
                                  std::int16_t(t[4].toInt()), t[5].toDouble());
    const double arcMinute = vur::D2R(1.0 / 60);
    EXPECT_NEAR(az, answer[0].toDouble(), arcMinute);
    EXPECT_NEAR(alt, answer[1].toDouble(), arcMinute);
}

namespace {

// The mount's serial device missing (unplugged, or never there).
class ConnectWithoutDevice : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Telescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\nThc_auto_connect=0\r\n")
            .arg(dir.filePath(QStringLiteral("ttyQorAbsent")));
    }
};

} // namespace

// Télescope › Se connecter says at once that the port cannot be opened, and leaves the
// program as it was: no busy pointer, the hand controller not connected.
TEST_F(ConnectWithoutDevice, TheMenusConnectSaysAtOnceThatThePortCannotBeOpened)
{
    ModalCloser closer;
    const QString refusal = QStringLiteral("Impossible d'ouvrir le port de communication");
    w->entry(QStringLiteral("TelescopeConnectMenuItem(0)"))->trigger();
    const bool said = waitFor([&] {
        for (const auto &b : sink.boxes())
            if (b.text.contains(refusal))
                return true;
        return false;
    }, 3000);
    QStringList boxes;
    for (const auto &b : sink.boxes())
        boxes << b.text;
    EXPECT_TRUE(said) << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes.join(QLatin1Char(' ')).contains(dir.filePath(QStringLiteral("ttyQorAbsent"))));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(app->services()->mount().connected());
}

namespace {

// The mount's serial device there but silent: the default port /dev/ttyS0 of a computer with
// a serial port and nothing on it (here a pty whose far end answers nothing).
class ConnectToASilentPort : public RunningProgram {
protected:
    qor::test::MountSimulatorProcess sim{{QStringLiteral("--family"), QStringLiteral("lx200"), QStringLiteral("--mode"),
                                          QStringLiteral("silent")}};
    QString extraSettings() const override
    {
        return QStringLiteral("Telescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\nThc_auto_connect=0\r\n")
            .arg(sim.path());
    }
};

} // namespace

// Télescope › Se connecter on a port that opens but where nothing answers: once the controller's
// answer is overdue, one box says the telescope does not answer on that port (as a missing
// device is said), the pointer is no longer busy and the program is not connected.
TEST_F(ConnectToASilentPort, TheMenusConnectSaysTheTelescopeDoesNotAnswer)
{
    ASSERT_FALSE(sim.path().isEmpty());
    ModalCloser closer;
    const QString silent = app->texts().text(5179);
    w->entry(QStringLiteral("TelescopeConnectMenuItem(0)"))->trigger();
    QStringList boxes;
    const bool said = waitFor([&] {
        boxes.clear();
        for (const auto &b : sink.boxes())
            boxes << b.text;
        return boxes.join(QLatin1Char(' ')).contains(silent);
    }, 10000);
    EXPECT_TRUE(said) << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
    // The port that was tried is named: with the default /dev/ttyS0 the user learns that the
    // mount is not there.
    EXPECT_TRUE(boxes.join(QLatin1Char(' ')).contains(sim.path())) << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sim.received().contains(QStringLiteral("<06>"))) << "the controller was asked";
    EXPECT_TRUE(waitFor([] { return QApplication::overrideCursor() == nullptr; }, 3000));
    EXPECT_FALSE(app->services()->mount().connected());
}
