// The console window offscreen: real clicks on Connect and Disconnect against the observatory
// simulator, the lamps and cells after a poll, no lamp repainted by a steady observatory, and
// a picture of the window to look at.
#include "observatory/windows/tarvwindow.h"
#include "observatory/windows/consolecommands.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/windows/infopopup.h"
#include "observatory/windows/skyplotwidget.h"
#include "observatorysim.h"

#include <QSignalSpy>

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

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;

TEST(TarvWindow, ConnectsShowsTheObservatoryAndDisconnects)
{
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60")});
    ASSERT_TRUE(sim.started());
    core::ParamStore params;
    params.set(IntKey::Tarv_local_network, 1);
    params.set(LngKey::Tarv_port_1, sim.port("c1"));
    params.set(LngKey::Tarv_port_2, sim.port("c2"));
    params.set(LngKey::Tarv_port_pc, sim.port("pc"));
    params.set(LngKey::Tarv_tempserver_port, sim.port("udp"));
    params.set(IntKey::Tarv_poll_interval, 1);
    params.set(IntKey::Tarv_temp_plot_poll, 1);
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.connectPassword = [] { return QStringLiteral("secret"); };
    TarvWindow w(params, texts, sink, services);
    w.resize(1000, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contrôle de l'observatoire distant"));
    EXPECT_EQ(w.connectButton()->text(), QStringLiteral("Connecter"));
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
    params.set(IntKey::Tarv_local_network, 1);
    params.set(LngKey::Tarv_port_1, sim.port("c1"));
    params.set(LngKey::Tarv_port_2, sim.port("c2"));
    params.set(LngKey::Tarv_port_pc, sim.port("pc"));
    params.set(LngKey::Tarv_tempserver_port, sim.port("udp"));
    params.set(IntKey::Tarv_poll_interval, 1);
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
        auto *choice = dialog->findChild<QRadioButton *>(QStringLiteral("optTarget(2)"));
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
