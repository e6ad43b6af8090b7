// The console window offscreen: real clicks on Connect and Disconnect against the observatory
// simulator, the lamps and cells after a poll, no lamp repainted by a steady observatory, and
// a picture of the window to look at.
#include "observatory/windows/tarvwindow.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/console/allskytimer.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/windows/infopopup.h"
#include "observatory/windows/skyplotwidget.h"
#include "observatorysim.h"

#include <QChartView>
#include <QLineSeries>
#include <QSignalSpy>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;

TEST(TarvWindow, ConnectsShowsTheObservatoryAndDisconnects)
{
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60")});
    ASSERT_TRUE(sim.started());
    core::ParamStore params;
    sim.pointAt(params);
    params.set(IntKey::Tarv_temp_plot_poll, 1);
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.connectPassword = [] { return QStringLiteral("secret"); };
    TarvWindow w(params, texts, sink, services);
    w.resize(1000, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contrôle d'observatoire distant (TARV)"));
    EXPECT_EQ(w.connectButton()->text(), QStringLiteral("Connexion"));
    EXPECT_EQ(w.disconnectButton()->text(), QStringLiteral("Déconnexion"));
    EXPECT_FALSE(w.disconnectButton()->isEnabled());
    EXPECT_EQ(w.lamp(1)->state(), LampGrey);

    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(1)->state() == LampGreen && w.lamp(29)->state() == LampGreen
                                             && w.lamp(3)->state() == LampGreen && w.chartPointCount() >= 2; }, 60000))
        << w.messages()->toPlainText().toStdString();
    EXPECT_TRUE(w.disconnectButton()->isEnabled());
    EXPECT_FALSE(w.connectButton()->isEnabled());
    EXPECT_EQ(w.cellLabel(QStringLiteral("lblRoof"))->text(), QStringLiteral("Fermé"));
    EXPECT_EQ(w.cellLabel(QStringLiteral("lblRoof"))->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(w.lamp(4)->toolTip(), QStringLiteral("Le routeur est accessible"));
    EXPECT_TRUE(w.messages()->toPlainText().contains(QStringLiteral("Connecté au contrôleur 3")));
    // The mount's dot on the sky diagram and the chart's time labels.
    EXPECT_TRUE(w.skyPlot()->dot().visible);
    ASSERT_EQ(w.timeLabels().size(), 4);
    for (QLabel *t : w.timeLabels())
        EXPECT_EQ(t->text().size(), 5) << t->text().toStdString();

    // A steady observatory: the lamps of the devices are not painted again.
    QTest::qWait(300);
    const int paints = w.lamp(7)->paintCount();
    QTest::qWait(2500);
    EXPECT_EQ(w.lamp(7)->paintCount(), paints);

    const QString shot = QStringLiteral("/tmp/qor-tarv-window.png");
    w.grab().save(shot);

    QTest::mouseClick(w.disconnectButton(), Qt::LeftButton);
    // The mount is disconnected first, a second before the sockets close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(1)->state() == LampGrey; }, 10000));
    EXPECT_FALSE(w.skyPlot()->dot().visible);
    EXPECT_TRUE(w.connectButton()->isEnabled());
    EXPECT_EQ(w.cellLabel(QStringLiteral("lblInfoController1"))->text(), QStringLiteral("---"));
    EXPECT_TRUE(sink.boxes().empty());

    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST(TarvWindow, ForecastPopUpAndOptionsButton)
{
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    TarvWindow w(params, texts, sink, LinkServices{});
    w.resize(1000, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A cell without a tool tip shows nothing; one with a tip shows it a sentence to a line.
    QLabel *cell = w.cellLabel(QStringLiteral("lblWfcst(3)"));
    QTest::mousePress(cell, Qt::LeftButton);
    EXPECT_FALSE(w.popup()->isVisible());
    QTest::mouseRelease(cell, Qt::LeftButton);
    w.link().state().cells.insert(QStringLiteral("lblWfcst(3)"),
                                  Cell{QStringLiteral("Averses"), colours::PaleGrey, colours::Black,
                                       QStringLiteral("Averses. Vent 20 km/h."), true});
    w.cellChanged(QStringLiteral("lblWfcst(3)"));
    QTest::mousePress(cell, Qt::LeftButton);
    ASSERT_TRUE(w.popup()->isVisible());
    EXPECT_EQ(w.popup()->text(), QStringLiteral("Averses\nVent 20 km/h."));
    EXPECT_GT(w.popup()->y(), cell->mapToGlobal(QPoint(0, cell->height())).y());
    w.popup()->grab().save(QStringLiteral("/tmp/qor-tarv-popup.png"));
    w.popup()->HidePopupAfterDelay(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.popup()->isVisible(); }, 3000));

    QSignalSpy asked(&w, &TarvWindow::optionsRequested);
    EXPECT_EQ(w.optionsButton()->text(), QStringLiteral("Options"));
    QTest::mouseClick(w.optionsButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().front().toInt(), -1);
}

// The console's help tool tips (the temperature chart, the focus button, the set point, the
// log pictures) at each showing while Display_tooltips_help is 1; with 0 none of them has one.
TEST(TarvWindow, HelpToolTipsFollowTheSetting)
{
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    TarvWindow w(params, texts, sink, LinkServices{});
    const auto tip = [&w](const char *name) {
        QWidget *c = w.findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c ? c->toolTip().toStdString() : std::string();
    };
    params.set(IntKey::Display_tooltips_help, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char *name : {"mscTemp", "cmdPerformFocus(0)", "txtTempSetPoint", "imgTarv(0)", "imgTarv(3)"})
        EXPECT_EQ(tip(name), "") << name << " with Display_tooltips_help=0";
    w.hide();
    params.set(IntKey::Display_tooltips_help, 1);
    w.show();
    EXPECT_EQ(tip("mscTemp"), "rouge=extérieur / bleu=intérieur / vert=humidité");
    EXPECT_EQ(tip("cmdPerformFocus(0)"),
              "CLICK=Focalisation à la position courante, MAJ=Initialisation du focuser à partir de la température");
    EXPECT_EQ(tip("imgTarv(0)"), "Graphique du log Cloud Watcher");
}

namespace {

// Clicks a control of the commands panel after showing its tab.
void clickControl(TarvWindow &w, const QString &name)
{
    QWidget *c = CommandsOf(w)->control(name);
    ASSERT_TRUE(c) << name.toStdString();
    for (int i = 0; i < CommandsOf(w)->count(); ++i) {
        if (CommandsOf(w)->widget(i)->isAncestorOf(c)) {
            QTest::mouseClick(CommandsOf(w)->tabBar(), Qt::LeftButton, {}, CommandsOf(w)->tabBar()->tabRect(i).center());
            break;
        }
    }
    ASSERT_TRUE(c->isVisible()) << name.toStdString();
    ASSERT_TRUE(c->isEnabled()) << name.toStdString();
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
}

} // namespace

TEST(TarvWindow, CommandButtonsDriveTheSimulatedObservatory)
{
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60")});
    ASSERT_TRUE(sim.started());
    core::ParamStore params;
    sim.pointAt(params);
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.connectPassword = [] { return QStringLiteral("secret"); };
    TarvWindow w(params, texts, sink, services);
    w.resize(1100, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Before the connection the capability-bound commands are off.
    EXPECT_FALSE(CommandsOf(w)->control(QStringLiteral("cmdTarvOnOff(0)"))->isEnabled());
    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(29)->state() == LampGreen && w.lamp(7)->state() == LampDarkGreen; }, 60000))
        << w.messages()->toPlainText().toStdString();
    auto sent = [&](const QString &frame) {
        return QTest::qWaitFor([&] { return sim.frames().contains(frame); }, 10000);
    };

    // White light on: the frame goes to controller 1 and the lamp follows the next poll.
    clickControl(w, QStringLiteral("cmdTarvOnOff(0)"));
    EXPECT_TRUE(sent(QStringLiteral("1<tarv_cmd_lights_switch;white;1;$")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.lamp(7)->state() == LampYellow; }, 10000));

    // Roof, forced and partial, confirmed twice.
    w.link().state().IppsRoleState[3] = 1;
    params.set(IntKey::Tarv_roof_partial_count, 1);
    sink.presetAnswer(core::Yes);
    sink.presetAnswer(core::Yes);
    w.link().state().lamps[6] = LampRed;
    auto *force = qobject_cast<QCheckBox *>(CommandsOf(w)->control(QStringLiteral("chkRoofForceMovement")));
    auto *partial = qobject_cast<QCheckBox *>(CommandsOf(w)->control(QStringLiteral("chkRoofPartialOpen")));
    clickControl(w, QStringLiteral("chkRoofForceMovement"));
    clickControl(w, QStringLiteral("chkRoofPartialOpen"));
    ASSERT_TRUE(force->isChecked() && partial->isChecked());
    w.link().state().lamps[6] = LampRed;
    clickControl(w, QStringLiteral("cmdRoofOpenClose(0)"));
    EXPECT_TRUE(sent(QStringLiteral("1<tarv_cmd_roof_open;1;1;2;$")));
    EXPECT_FALSE(force->isChecked());
    EXPECT_FALSE(force->isEnabled());
    EXPECT_FALSE(CommandsOf(w)->control(QStringLiteral("cmdRoofOpenClose(1)"))->isEnabled());
    const QString roofShot = QStringLiteral("/tmp/qor-console-roof.png");
    w.grab().save(roofShot);

    // Jog pad: a step that is not a number is refused with its message.
    sink.clear();
    auto *step = qobject_cast<QLineEdit *>(CommandsOf(w)->control(QStringLiteral("txtJog")));
    clickControl(w, QStringLiteral("cmdJog(0)"));
    step->selectAll();
    QTest::keyClicks(step, QStringLiteral("abc"));
    clickControl(w, QStringLiteral("cmdJog(0)"));
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes().back().text, texts.text(8104));
    const QString mountShot = QStringLiteral("/tmp/qor-console-mount.png");
    w.grab().save(mountShot);

    // Maintenance: clear the logs of controller 2 through the target dialog.
    auto *list = qobject_cast<QComboBox *>(CommandsOf(w)->control(QStringLiteral("cmbMaintenance")));
    list->setCurrentIndex(5);
    sink.presetAnswer(core::Yes);
    QTimer::singleShot(200, [&] {
        auto *dialog = w.findChild<QDialog *>(QStringLiteral("fmTarvMaintenance"));
        ASSERT_TRUE(dialog);
        dialog->grab().save(QStringLiteral("/tmp/qor-console-maintenance.png"));
        auto *choice = dialog->findChild<QRadioButton *>(QStringLiteral("optController(2)"));
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(4, choice->height() / 2));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdApply")), Qt::LeftButton);
    });
    clickControl(w, QStringLiteral("cmdMaintenance"));
    EXPECT_TRUE(sent(QStringLiteral("2<tarv_cmd_ctrl_clear_logs;$")));
    EXPECT_FALSE(sim.frames().contains(QStringLiteral("1<tarv_cmd_ctrl_clear_logs;$")));
    w.grab().save(QStringLiteral("/tmp/qor-console-maintenance-tab.png"));

    // Endurance test: its message shows, Escape in it ends the test before any order.
    list->setCurrentIndex(7);
    sink.presetAnswer(core::Yes);
    clickControl(w, QStringLiteral("cmdMaintenance"));
    ASSERT_TRUE(ConsoleOf(w).enduranceRunning());
    QDialog *box = CommandsOf(w)->enduranceBox();
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("lblMsg"))->text(), texts.text(7970));
    box->grab().save(QStringLiteral("/tmp/qor-console-endurance.png"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(ConsoleOf(w).enduranceRunning());
    EXPECT_FALSE(box->isVisible());
    for (int i = 0; i < CommandsOf(w)->count(); ++i) {
        CommandsOf(w)->setCurrentIndex(i);
        w.grab().save(QStringLiteral("/tmp/qor-console-tab%1.png").arg(i));
    }
}

namespace {

// A console window on the simulator's ports, shown offscreen.
struct SimulatedConsole {
    explicit SimulatedConsole(const QStringList &simArgs)
        : sim(QStringList{QStringLiteral("--time-scale"), QStringLiteral("60")} + simArgs)
    {
        sim.pointAt(params);
        params.set(IntKey::Tarv_temp_plot_poll, 1);
        services.connectPassword = [] { return QStringLiteral("secret"); };
    }
    void show()
    {
        window = std::make_unique<TarvWindow>(params, texts, sink, services);
        window->resize(1100, 900);
        window->show();
    }
    QString log() const { return window->messages()->toPlainText(); }
    // Shown, then connected with a click on Connect until `ready` holds; false (with the log
    // as the failure's text) when it does not.
    ::testing::AssertionResult showAndConnect(const std::function<bool(TarvWindow &)> &ready)
    {
        if (!sim.started())
            return ::testing::AssertionFailure() << "the simulator did not start";
        show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return ::testing::AssertionFailure() << "the console is not shown";
        QTest::mouseClick(window->connectButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return ready(*window); }, 60000))
            return ::testing::AssertionFailure() << log().toStdString();
        return ::testing::AssertionSuccess();
    }
    // A click whose command shows one box (answered `answer`): its text, empty for none or more.
    QString boxOfClick(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                       std::optional<core::MessageButton> answer = {})
    {
        sink.clear();
        if (answer)
            sink.presetAnswer(*answer);
        QTest::mouseClick(control, button, modifiers);
        return sink.boxes().size() == 1 ? sink.boxes()[0].text : QString();
    }
    // The whole console, scrolled parts included, to look at.
    void saveShot(const QString &path) const
    {
        auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrConsole"));
        (scroll ? scroll->widget()->grab() : window->grab()).save(path);
    }

    test::ObservatorySim sim;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    std::unique_ptr<TarvWindow> window;
};

} // namespace

// Connect with controller 2 refusing: the log says each step, the box says the controller that
// did not answer, and the console ends disconnected (Connect on, Disconnect off, lamps grey).
TEST(TarvWindow, AFailedConnectionIsSaid)
{
    SimulatedConsole c({QStringLiteral("--fault"), QStringLiteral("2:refuse")});
    ASSERT_TRUE(c.sim.started());
    c.show();
    TarvWindow &w = *c.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    const QString noAnswer = c.texts.text(7682) + u'2';
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return c.log().contains(noAnswer) && w.connectButton()->isEnabled() && !w.disconnectButton()->isEnabled()
               && !ConsoleOf(w).busy();
    }, 60000)) << c.log().toStdString();
    ASSERT_EQ(c.sink.boxes().size(), 1u);
    EXPECT_EQ(c.sink.boxes()[0].icon, core::MessageIcon::Warning);
    EXPECT_EQ(c.sink.boxes()[0].text, noAnswer);
    for (const QString &line : {c.texts.text(8688),
                                c.texts.text(7685) + QStringLiteral("2 (127.0.0.1:%1)...").arg(c.sim.port("c2")),
                                c.texts.text(7683) + u'1', c.texts.text(7705) + u'1'})
        EXPECT_TRUE(c.log().contains(line)) << line.toStdString();
    // The poll that follows finds neither controller connected: both lamps red.
    EXPECT_EQ(w.lamp(1)->state(), LampRed);
    EXPECT_EQ(w.lamp(2)->state(), LampRed);
    c.saveShot(QStringLiteral("/tmp/qor-console-failed-connection.png"));
}

// Both controllers drop while the webcam, video and all-sky pictures show their last images:
// the console returns to its disconnected look and each picture gives way to "Non connecté".
TEST(TarvWindow, ALinkLossClearsTheCameraPictures)
{
    SimulatedConsole c({});
    ASSERT_TRUE(c.sim.started());
    c.show();
    TarvWindow &w = *c.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(1)->state() == LampGreen && w.lamp(2)->state() == LampGreen; }, 60000))
        << c.log().toStdString();
    // The last image of each camera, as its feed shows it.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("last.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    ASSERT_TRUE(image.save(picture));
    CameraPanel *panel = w.cameraPanel();
    for (int camera = Webcam1; camera <= AllSkyCamera; ++camera) {
        panel->loadPicture(camera, picture);
        panel->hideNoImage(camera);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int camera = Webcam1; camera <= AllSkyCamera; ++camera)
            if (panel->shownImage(camera).isNull())
                return false;
        return true;
    }, 20000));

    c.sim.command(QStringLiteral("close 1"));
    c.sim.command(QStringLiteral("close 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.connectButton()->isEnabled() && !w.disconnectButton()->isEnabled(); }, 30000))
        << c.log().toStdString();
    EXPECT_TRUE(c.log().contains(c.texts.text(7686) + u'1'));
    EXPECT_TRUE(c.log().contains(c.texts.text(7686) + u'2'));
    for (int camera = Webcam1; camera <= AllSkyCamera; ++camera) {
        EXPECT_TRUE(panel->shownImage(camera).isNull()) << camera;
        EXPECT_TRUE(panel->picture(camera)->pixmap().isNull()) << camera;
        EXPECT_FALSE(panel->noImageLabel(camera)->isHidden()) << camera;
        EXPECT_EQ(panel->noImageLabel(camera)->text(), c.texts.text(7747)) << camera;
    }
    c.saveShot(QStringLiteral("/tmp/qor-console-link-lost.png"));
}

// Controller 1 drops and the Connect button connects it alone: its lights switch comes back
// with its handshake while the video switch of controller 2, which stayed connected, is still
// offered; a picture of the console after the partial reconnection.
TEST(TarvWindow, APartialReconnectionOffersEveryControllersEquipment)
{
    SimulatedConsole c({});
    auto lightsSwitch = [](TarvWindow &w) { return CommandsOf(w)->control(QStringLiteral("cmdTarvOnOff(0)")); };
    auto videoSwitch = [](TarvWindow &w) { return w.cameraPanel()->control(QStringLiteral("cmdTarvOnOff(8)")); };
    ASSERT_TRUE(c.showAndConnect([&](TarvWindow &w) {
        return w.lamp(29)->state() == LampGreen && lightsSwitch(w)->isEnabled() && videoSwitch(w)->isEnabled();
    }));
    TarvWindow &w = *c.window;
    QWidget *lights = lightsSwitch(w), *video = videoSwitch(w);

    c.sim.command(QStringLiteral("close 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.connectButton()->isEnabled() && w.lamp(1)->state() == LampRed; }, 30000))
        << c.log().toStdString();
    EXPECT_TRUE(w.disconnectButton()->isEnabled());
    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(1)->state() == LampGreen && lights->isEnabled() && !ConsoleOf(w).busy(); }, 60000))
        << c.log().toStdString();
    EXPECT_TRUE(video->isEnabled());
    EXPECT_EQ(w.lamp(2)->state(), LampGreen);
    EXPECT_EQ(w.lamp(29)->state(), LampGreen);
    EXPECT_TRUE(c.sink.boxes().empty());
    c.saveShot(QStringLiteral("/tmp/qor-console-partial-reconnect.png"));
}

// The focusing buttons and the sky calibration against the simulated PC controller, with
// real clicks. "Focus" acts on the release of the right button as of the left one; its frame
// goes to the focuser's controller, whose lamp shows the run while the jog pad stays off until
// the end notification; the calibration is refused while the focusing runs and the focusing
// while the calibration runs; Shift + "Focus" initialises the focuser.
TEST(TarvWindow, FocusingAndSkyCalibrationRunOnThePcController)
{
    SimulatedConsole c({});
    for (const char *state : {"state 1 power_robofocus_state=1", "state 3 camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0",
                              "state 3 cap_state=1", "state 3 focuser_state=0", "state 3 skycalibr_state=0"})
        c.sim.command(QString::fromLatin1(state));
    ASSERT_TRUE(c.showAndConnect([](TarvWindow &w) {
        return w.lamp(18)->state() == LampGreen && w.lamp(33)->state() == LampGreen && w.lamp(32)->state() == LampGreen
               && w.lamp(30)->state() == LampDarkGreen && w.lamp(31)->state() == LampGreen
               && w.lamp(37)->state() == LampDarkGreen && w.lamp(38)->state() == LampDarkGreen
               && w.link().state().mountRa > -1000;
    }));
    TarvWindow &w = *c.window;
    auto sent = [&](const QString &frame) { return QTest::qWaitFor([&] { return c.sim.frames().contains(frame); }, 10000); };
    QWidget *focus = CommandsOf(w)->control(QStringLiteral("cmdPerformFocus(0)"));
    QWidget *calibrate = CommandsOf(w)->control(QStringLiteral("cmdSkyCalibration"));
    QWidget *jog = CommandsOf(w)->control(QStringLiteral("cmdJog(0)"));
    ASSERT_TRUE(focus && calibrate && jog);
    for (int i = 0; i < CommandsOf(w)->count(); ++i)
        if (CommandsOf(w)->widget(i)->isAncestorOf(focus))
            QTest::mouseClick(CommandsOf(w)->tabBar(), Qt::LeftButton, {}, CommandsOf(w)->tabBar()->tabRect(i).center());
    ASSERT_TRUE(focus->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return jog->isEnabled() && focus->isEnabled() && calibrate->isEnabled(); }, 10000));

    // Right button: the question, then the frame with the red filter's 1 s exposure.
    EXPECT_EQ(c.boxOfClick(focus, Qt::RightButton, {}, core::Yes), c.texts.text(8159));
    EXPECT_TRUE(sent(QStringLiteral("3<tarv_cmd_camera_focus;0;1;60;300;$")));
    EXPECT_FALSE(jog->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(38)->state() == LampDarkRed; }, 10000));
    EXPECT_EQ(w.lamp(38)->toolTip(), QStringLiteral("Une focalisation est en cours"));
    c.saveShot(QStringLiteral("/tmp/qor-console-focusing.png"));
    // The calibration while the focusing runs: its message only.
    EXPECT_EQ(c.boxOfClick(calibrate, Qt::LeftButton), c.texts.text(8162));
    // The end notification gives the jog pad back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.log().contains(QStringLiteral("Message : Focalisation réalisée avec succès")); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return jog->isEnabled() && w.lamp(38)->state() == LampDarkGreen; }, 10000));

    // The calibration in the mode "A.n": asked, sent to the camera's controller; focusing is
    // refused meanwhile.
    QWidget *modeAn = CommandsOf(w)->control(QStringLiteral("optSkyCalibrationMode(1)"));
    QTest::mouseClick(modeAn, Qt::LeftButton, {}, QPoint(6, modeAn->height() / 2));
    EXPECT_EQ(c.boxOfClick(calibrate, Qt::LeftButton, {}, core::Yes), c.texts.text(8154));
    EXPECT_TRUE(sent(QStringLiteral("3<tarv_cmd_mount_sky_calibrate;2;30;3;$")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(37)->state() == LampDarkRed; }, 10000));
    EXPECT_EQ(c.boxOfClick(focus, Qt::LeftButton), c.texts.text(8158));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.log().contains(QStringLiteral("Message : Calibration sur le ciel terminée avec succès")); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return jog->isEnabled() && w.lamp(37)->state() == LampDarkGreen; }, 10000));

    // Shift + "Focus": the focuser initialisation from the temperature.
    EXPECT_EQ(c.boxOfClick(focus, Qt::LeftButton, Qt::ShiftModifier, core::Yes), c.texts.text(8687));
    EXPECT_TRUE(sent(QStringLiteral("3<tarv_cmd_focuser_init_temp;0;0;$")));
}

// The high-resolution view of webcam 1 against the simulated controller, with real events: a
// double-click on the webcam's picture asks webcam 1 in high and webcam 2 in low resolution
// and shows the view waiting; its close box only hides it and restarts the webcam timer, whose
// next tick asks webcam 1 back to low resolution and says "En cours de connexion..." over it.
TEST(TarvWindow, HighResolutionViewOfAWebcamClosedByItsCloseBox)
{
    SimulatedConsole c({});
    ASSERT_TRUE(c.showAndConnect([](TarvWindow &w) { return w.lamp(9)->state() == LampGreen && ConsoleOf(w).available(Capability::webcams); }));
    TarvWindow &w = *c.window;
    auto count = [&](const QString &frame) { return c.sim.frames().count(frame); };
    const QString high1 = QStringLiteral("1<tarv_cmd_webcams_resolution;1;high;$");
    const QString low1 = QStringLiteral("1<tarv_cmd_webcams_resolution;1;low;$");
    const QString low2 = QStringLiteral("1<tarv_cmd_webcams_resolution;2;low;$");
    CameraPanel *panel = w.cameraPanel();
    QTest::mouseDClick(panel->picture(Webcam1), Qt::LeftButton);
    ASSERT_TRUE(panel->hasHighResView());
    TarvHighResView &view = panel->highResView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(high1) == 1 && count(low2) == 1; }, 10000));
    EXPECT_EQ(count(low1), 0);
    EXPECT_TRUE(view.waiting()->isVisible());
    EXPECT_EQ(panel->feeds().HighResViewSource, Webcam1);

    view.close();
    EXPECT_FALSE(view.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(low1) == 1; }, 15000)) << c.log().toStdString();
    EXPECT_EQ(panel->feeds().HighResViewSource, NoCamera);
    EXPECT_FALSE(panel->noImageLabel(Webcam1)->isHidden());
    EXPECT_EQ(panel->noImageLabel(Webcam1)->text(), c.texts.text(7797));
}

// The PC controller's own all-sky camera in the high-resolution view, against the simulator
// (the PC manages the camera, which it reports running): a double-click on the all-sky picture
// asks the PC for the high resolution and shows the view waiting; the view's close box only
// hides it and restarts the all-sky timer, whose next tick asks the PC for the low resolution
// again, says "En cours de connexion..." over the all-sky picture and leaves the view on no
// camera.
TEST(TarvWindow, HighResolutionViewOfThePcsAllSkyCameraClosedByItsCloseBox)
{
    SimulatedConsole c({QStringLiteral("--pc-feeds")});
    c.params.set(IntKey::Tarv_allsky_type, 0);
    c.sim.command(QStringLiteral("state 3 vcas_state=1"));
    ASSERT_TRUE(c.showAndConnect([](TarvWindow &w) { return w.lamp(12)->state() == LampGreen && ConsoleOf(w).available(Capability::vcas); }));
    TarvWindow &w = *c.window;
    auto count = [&](const QString &frame) { return c.sim.frames().count(frame); };
    const QString high = QStringLiteral("3<tarv_cmd_allsky_resolution;high;$");
    const QString low = QStringLiteral("3<tarv_cmd_allsky_resolution;low;$");
    CameraPanel *panel = w.cameraPanel();
    QSignalSpy overPicture(&AllSkyOf(w), &AllSkyTimer::clearImage);
    QTest::mouseDClick(panel->picture(AllSkyCamera), Qt::LeftButton);
    ASSERT_TRUE(panel->hasHighResView());
    TarvHighResView &view = panel->highResView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count(high) == 1; }, 10000)) << c.sim.frames().join(u'|').right(600).toStdString();
    EXPECT_EQ(count(low), 0);
    EXPECT_TRUE(view.waiting()->isVisible());
    EXPECT_EQ(panel->feeds().HighResViewSource, AllSkyCamera);

    view.close();
    EXPECT_FALSE(view.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(low) == 1; }, 15000)) << c.log().toStdString();
    EXPECT_EQ(panel->feeds().HighResViewSource, NoCamera);
    ASSERT_FALSE(overPicture.isEmpty());
    EXPECT_EQ(overPicture.first().first().toString(), c.texts.text(7797));
    EXPECT_TRUE(panel->picture(AllSkyCamera)->pixmap().isNull());
}

// The temperature labels beside the chart stand at the heights where their temperatures are
// drawn: the simulator's temperature server gives 3 °C outside and 19.5 °C inside, so the axis
// runs from -1 to +23 in steps of 6; each line is drawn at the height its temperature has
// between the labels' text centres, within a quarter of the text's height.
TEST(TarvWindow, TemperatureLabelsLineUpWithThePlot)
{
    SimulatedConsole c({});
    ASSERT_TRUE(c.sim.started());
    c.sim.command(QStringLiteral("temp outside 3"));
    c.sim.command(QStringLiteral("temp inside 19.5"));
    c.show();
    TarvWindow &w = *c.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.chartPointCount() >= 6; }, 60000)) << c.log().toStdString();
    QTest::qWait(100); // the chart lays out its plot and the labels follow
    QList<QLabel *> labels;
    for (int k = 0; k < 5; ++k) {
        labels << w.findChild<QLabel *>(QStringLiteral("lblTempY(%1)").arg(k));
        ASSERT_TRUE(labels.back()) << k;
    }
    const QStringList captions{QStringLiteral("-1°"), QStringLiteral("+5°"), QStringLiteral("+11°"), QStringLiteral("+17°"),
                               QStringLiteral("+23°")};
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(labels[k]->text(), captions[k]);

    // The window's picture, and the plot area of the chart in it.
    auto *view = w.findChild<QChartView *>(QStringLiteral("mscTemp"));
    ASSERT_TRUE(view);
    // The whole console, the scrolled part included.
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrConsole"));
    QWidget *frame = scroll ? scroll->widget() : static_cast<QWidget *>(&w);
    const QImage shot = frame->grab().toImage();
    const QRectF area = view->chart()->plotArea();
    auto inWindow = [&](QPointF p) { return view->viewport()->mapTo(frame, view->mapFromScene(view->chart()->mapToScene(p))); };
    const QRect plot(inWindow(area.topLeft()), inWindow(area.bottomRight()));
    // The pixel rows of a line, in the middle of the plot.
    auto rowOf = [&](QColor colour) {
        const int x = plot.center().x();
        double sum = 0;
        int count = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            const QColor p = shot.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) + std::abs(p.blue() - colour.blue()) < 120) {
                sum += y;
                ++count;
            }
        }
        return count ? sum / count : -1.0;
    };
    // The row of the text centre of label k in the window, from the font metrics of the label.
    auto textCentre = [&](int k) {
        QLabel *l = labels[k];
        const QFontMetrics fm(l->font());
        const int top = l->mapTo(frame, QPoint(0, 0)).y() + (l->height() - fm.height()) / 2;
        return top + fm.height() / 2.0;
    };
    const double tolerance = QFontMetrics(labels[0]->font()).height() / 4.0;
    // The series by their names in the legend.
    auto colourOf = [&](const QString &name) {
        for (QAbstractSeries *series : view->chart()->series())
            if (series->name() == name)
                if (auto *line = qobject_cast<QLineSeries *>(series))
                    return line->color();
        return QColor();
    };
    struct Line {
        const char *name;
        int legend; // UI text of the series' name
        double celsius;
    } lines[] = {{"outside, 3 °C", 10060, 3.0}, {"inside, 19.5 °C", 10061, 19.5}};
    for (const Line &line : lines) {
        const QColor colour = colourOf(c.texts.text(line.legend));
        ASSERT_TRUE(colour.isValid()) << line.name;
        const double drawn = rowOf(colour);
        ASSERT_GE(drawn, 0) << line.name;
        // Between the labels below and above it: -1 + 6 k.
        const int k = int((line.celsius + 1) / 6);
        const double fraction = (line.celsius - (-1 + 6 * k)) / 6;
        const double expected = textCentre(k) + fraction * (textCentre(k + 1) - textCentre(k));
        EXPECT_NEAR(drawn, expected, tolerance) << line.name;
    }
    // The time labels stand under the plot, the first at its left end and the last at its right.
    QList<QLabel *> times = w.timeLabels();
    ASSERT_EQ(times.size(), 4);
    auto centreX = [&](QLabel *l) { return l->mapTo(frame, l->rect().center()).x(); };
    EXPECT_NEAR(centreX(times[0]), plot.left(), times[0]->width() / 2 + 1);
    EXPECT_NEAR(centreX(times[3]), plot.right(), times[3]->width() / 2 + 1);
    EXPECT_GE(times[0]->mapTo(frame, QPoint(0, 0)).y(), plot.bottom());
    view->parentWidget()->grab().save(QStringLiteral("/tmp/qor-console-climate-chart.png"));
}

namespace {

// The caption at the start of the grid row that holds a cell.
QString captionOfRow(QWidget *cell)
{
    auto *grid = cell && cell->parentWidget() ? qobject_cast<QGridLayout *>(cell->parentWidget()->layout()) : nullptr;
    if (!grid)
        return QStringLiteral("(no grid)");
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(cell), &row, &column, &rows, &columns);
    QLayoutItem *first = grid->itemAtPosition(row, 0);
    auto *label = first ? qobject_cast<QLabel *>(first->widget()) : nullptr;
    return label ? label->text() : QStringLiteral("(no label)");
}

} // namespace

// The captions the console takes from the UI texts, where it once had texts of its own: the
// mount's position rows, the cap's closing button and the IP video's picture.
TEST(TarvWindow, CaptionsOfTheMountRowsTheCapAndTheVideoAreTheUiTexts)
{
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    TarvWindow w(params, texts, sink, LinkServices{});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *videoPicture = w.findChild<QWidget *>(QStringLiteral("imgVideoCamera"));
    QGroupBox *videoBox = nullptr;
    for (QWidget *p = videoPicture; p && !videoBox; p = p->parentWidget())
        videoBox = qobject_cast<QGroupBox *>(p);
    auto *capClose = w.findChild<QPushButton *>(QStringLiteral("cmdMountCapClose"));
    ASSERT_NE(capClose, nullptr);
    const struct {
        const char *what;
        QString shown;
        int text;
        const char *french;
    } rows[] = {
        {"right ascension row", captionOfRow(w.findChild<QWidget *>(QStringLiteral("lblRa"))), 8079, "AD"},
        {"altitude row", captionOfRow(w.findChild<QWidget *>(QStringLiteral("lblAlt"))), 8080, "h"},
        {"cap closing button", capClose->text(), 8103, "F"},
        {"IP video picture", videoBox ? videoBox->title() : QStringLiteral("(no frame)"), 7992, "Caméra vidéo"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(texts.text(r.text).toStdString(), r.french) << r.what;
        EXPECT_EQ(r.shown.toStdString(), r.french) << r.what;
    }
}

// The console scrolled to its top keeps its Connexion row in view through a connection and
// either way of losing it: a control disabled with the focus does not scroll the console to
// the control that takes the focus next.
TEST(TarvWindow, LosingTheLinkKeepsTheConnexionRowInView)
{
    for (const auto &[byButton, height] : {std::pair{true, 320}, std::pair{false, 320}, std::pair{true, 420}, std::pair{false, 420},
                                           std::pair{true, 560}, std::pair{false, 560}}) {
        SCOPED_TRACE(std::string(byButton ? "Déconnexion" : "controllers 1 and 2 lost") + ", " + std::to_string(height) + " px");
        test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60")});
        ASSERT_TRUE(sim.started());
        core::ParamStore params;
        sim.pointAt(params);
        core::UiTexts texts;
        core::RecordingMessageSink sink;
        LinkServices services;
        services.connectPassword = [] { return QStringLiteral("secret"); };
        TarvWindow w(params, texts, sink, services);
        w.resize(1100, height); // shorter than the console: it scrolls
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrConsole"));
        ASSERT_NE(scroll, nullptr);
        ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
        auto rowInView = [&] {
            const QPoint top = w.connectButton()->mapTo(scroll->viewport(), QPoint(0, 0));
            return top.y() >= 0 && top.y() + w.connectButton()->height() <= scroll->viewport()->height();
        };
        ASSERT_TRUE(rowInView());
        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(1)->state() == LampGreen && w.disconnectButton()->isEnabled(); }, 60000))
            << w.messages()->toPlainText().toStdString();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "connected";
        EXPECT_TRUE(rowInView()) << "connected";
        if (byButton) {
            QTest::mouseClick(w.disconnectButton(), Qt::LeftButton);
        } else {
            sim.command(QStringLiteral("close 1"));
            sim.command(QStringLiteral("close 2"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.connectButton()->isEnabled() && !w.disconnectButton()->isEnabled(); }, 60000));
        QApplication::processEvents();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0)
            << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_TRUE(rowInView());
    }
}
