// The console window's status views offscreen against the observatory simulator and the power
// switch simulator: every value the link shows has its control in the window, the controllers'
// heartbeat shapes blink with their poll replies, the webcam tabs
// take turns on the poll ticks while "RR" is ticked and both webcams show a picture, the power
// switch's refresh button reads the switch once, and a click on the video caption opens the
// delayed exposure.
#include "consolewindow.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/consoledialogs.h"

#include "core/http.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;

namespace {

// The IP power switch simulator (dialect 1: user and password in every request).
struct PowerSwitchSim {
    PowerSwitchSim()
    {
        process.start(QStringLiteral("python3"), QStringList{test::sourceDir() + QStringLiteral("/tests/support/power_switch_sim.py"),
                                                             QStringLiteral("--log"), log(), QStringLiteral("--outlets"),
                                                             QStringLiteral("1011")});
        if (process.waitForStarted(10000) && QTest::qWaitFor([this] { return process.canReadLine(); }, 90000))
            port = process.readLine().trimmed().toInt();
    }
    ~PowerSwitchSim()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QString log() const { return dir.filePath(QStringLiteral("requests.log")); }
    int reads() const
    {
        return int(QString::fromUtf8(test::readFile(log())).split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("cmd=getpower")).size());
    }
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
};

class ConsoleViews : public test::ConsoleWindowTest {
public:
    // The window on the simulators: the observatory's (with simArgs) and the power switch's.
    void open(const QStringList &simArgs = {})
    {
        ASSERT_NE(powerSwitch.port, 0);
        params.set(IntKey::Tarv_ipps_type, 1);
        params.set(LngKey::Tarv_ipps_port, powerSwitch.port);
        params.set(IntKey::Tarv_ipps_time_out, 10);
        services.httpGet = [this](const QString &url, int timeout) { return rest.RestGet(2, url, timeout); };
        services.ippsUser = [] { return QStringLiteral("admin"); };
        services.ippsPassword = [] { return QStringLiteral("pw"); };
        openWindow(simArgs);
    }

    PowerSwitchSim powerSwitch;
    core::RestClient rest;
};

} // namespace

// After a connection with the cloud sensor running, the camera reported and the power switch
// read, each cell the link keeps (a caption, a colour, a tool tip) is a control of the window.
TEST_F(ConsoleViews, EveryValueTheLinkKeepsHasItsControl)
{
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--cw-on-1"), QStringLiteral("--camera")}));
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    sim->command(QStringLiteral("state 1 cw_state=1/-20.5/1/2000/2/3000/1/25/10.5/1/s1"));
    sim->command(QStringLiteral("state 3 camera_state=1/1/2/30/3/1/1/-20/-18/-1000/95/x/x/0"));
    w->link().PowerSwitchTick();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const ConsoleState &s = w->link().state();
        return s.lamps[23] == LampGreen && s.lamps[33] == LampGreen && s.cells.contains(QStringLiteral("lblCurrentExposure"))
               && s.cells.contains(QStringLiteral("shpIPPSStatus(3)"));
    }, 30000)) << w->messages()->toPlainText().toStdString();
    QStringList missing;
    for (auto it = w->link().state().cells.cbegin(); it != w->link().state().cells.cend(); ++it)
        if (it.key() != u"shpScopePos" && !w->findChild<QWidget *>(it.key()))
            missing << it.key();
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    // Each control the link enables or disables is one of the window's (a button, a box, a
    // menu entry), and the heartbeats it keeps have their shapes.
    QStringList noControl;
    for (auto it = w->link().state().enabled.cbegin(); it != w->link().state().enabled.cend(); ++it)
        if (!w->findChild<QObject *>(it.key()))
            noControl << it.key();
    noControl.sort();
    EXPECT_TRUE(noControl.isEmpty()) << noControl.join(u' ').toStdString();
    for (int c = 0; c < 3; ++c)
        EXPECT_NE(w->findChild<QWidget *>(QStringLiteral("shpHeartBeat(%1)").arg(c)), nullptr) << c;
    // The values shown: the brightness condition and the exposure under way.
    auto *brightness = w->findChild<QLabel *>(QStringLiteral("lblCwBrightness1"));
    ASSERT_TRUE(brightness);
    EXPECT_EQ(brightness->text(), QStringLiteral(" Lumineux"));
    auto *exposure = w->findChild<QLabel *>(QStringLiteral("lblCurrentExposure"));
    ASSERT_TRUE(exposure);
    EXPECT_TRUE(exposure->text().startsWith(texts.text(7688) + QStringLiteral("2  >>  30s")));
    showTabOf(exposure);
    EXPECT_TRUE(exposure->isVisible());
    saveShot(QStringLiteral("/tmp/qor-console-status-values.png"));
}

// The heartbeat shape of each controller (1, 2 and the PC's) beside its cell blinks while its
// poll replies come, each reply turning it; a controller lost hides its shape and it stays
// hidden.
TEST_F(ConsoleViews, HeartbeatShapesBlinkWithThePollReplies)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(connectConsole([this] {
        return w->lamp(1)->state() == LampGreen && w->lamp(2)->state() == LampGreen && w->lamp(3)->state() == LampGreen;
    }));
    for (int c = 0; c < 3; ++c) {
        auto *shape = control<QWidget>(QStringLiteral("shpHeartBeat(%1)").arg(c));
        ASSERT_NE(shape, nullptr) << c;
        // Beside its controller's cell, in the window's first row.
        auto *cell = control<QWidget>(QStringLiteral("lblInfoController%1").arg(c == 2 ? QStringLiteral("PC") : QString::number(c + 1)));
        ASSERT_NE(cell, nullptr);
        EXPECT_LE(std::abs(shape->mapTo(w.get(), QPoint()).y() - cell->mapTo(w.get(), QPoint()).y()), cell->height()) << c;
        int changes = 0;
        bool last = shape->isVisible();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (shape->isVisible() != last) {
                last = !last;
                ++changes;
            }
            return changes >= 3;
        }, 30000)) << "controller " << c + 1 << " never blinks";
        // The shape keeps its room when hidden: the row does not move as it blinks.
        EXPECT_TRUE(shape->sizePolicy().retainSizeWhenHidden());
    }
    auto *first = control<QWidget>(QStringLiteral("shpHeartBeat(0)"));
    const QRect row(0, 0, w->width(), first->mapTo(w.get(), QPoint()).y() + 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 10000));
    w->grab(row).save(QStringLiteral("/tmp/qor-console-heartbeat-on.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isVisible(); }, 10000));
    w->grab(row).save(QStringLiteral("/tmp/qor-console-heartbeat-off.png"));

    // Controller 2 lost: its lamp turns red and its shape stays hidden.
    sim->command(QStringLiteral("close 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lamp(2)->state() == LampRed; }, 30000)) << log().toStdString();
    auto *second = control<QWidget>(QStringLiteral("shpHeartBeat(1)"));
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(second->isVisible());
        QTest::qWait(100);
    }
}

// "RR" ticked beside the webcam tabs: with both webcams showing a picture the shown tab changes
// every fourth poll tick; while one of them shows its "no image" label it never changes.
TEST_F(ConsoleViews, WebcamTabsTakeTurnsOnThePollTicks)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTabTarvWebcam"));
    auto *roundRobin = w->findChild<QCheckBox *>(QStringLiteral("chkRoundRobinWebcam"));
    ASSERT_TRUE(tabs && roundRobin);
    EXPECT_EQ(roundRobin->text(), QStringLiteral("RR"));
    CameraPanel *panel = w->cameraPanel();
    // The webcams stay off: no fetch shows a label over their pictures meanwhile.
    sim->command(QStringLiteral("state 1 webcams_state=00"));
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    QSignalSpy ticks(&w->link().pollTimer(), &QTimer::timeout);
    ASSERT_EQ(tabs->currentIndex(), 0);
    // One webcam without a picture: no turn over five ticks.
    panel->hideNoImage(Webcam1);
    panel->showNoImage(Webcam2, texts.text(7747));
    QTest::mouseClick(roundRobin, Qt::LeftButton, {}, QPoint(4, roundRobin->height() / 2));
    ASSERT_TRUE(roundRobin->isChecked());
    // The focus goes to the webcam tabs.
    EXPECT_TRUE(QApplication::focusWidget() == tabs || tabs->isAncestorOf(QApplication::focusWidget()));
    int start = int(ticks.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= start + 5; }, 30000));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Both webcams with a picture: the fourth tick turns the tabs, and the fourth after it.
    panel->hideNoImage(Webcam2);
    start = int(ticks.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == 1; }, 30000));
    EXPECT_EQ(ticks.size() - start, 4);
    start = int(ticks.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == 0; }, 30000));
    EXPECT_EQ(ticks.size() - start, 4);

    // Unticked: the tabs stay.
    QTest::mouseClick(roundRobin, Qt::LeftButton, {}, QPoint(4, roundRobin->height() / 2));
    ASSERT_FALSE(roundRobin->isChecked());
    start = int(ticks.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() >= start + 5; }, 30000));
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// The power switch's refresh button reads the switch once, at once, and shows its outlets.
TEST_F(ConsoleViews, PowerSwitchRefreshReadsTheSwitchOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto *refresh = w->findChild<QPushButton *>(QStringLiteral("cmdIPPSRefresh"));
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(refresh->isVisible());
    const int before = powerSwitch.reads();
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(powerSwitch.reads(), before + 1);
    auto *ipps = w->findChild<QLabel *>(QStringLiteral("lblInfoIPPS"));
    ASSERT_TRUE(ipps);
    EXPECT_EQ(ipps->text(), QStringLiteral("OK"));
    // Outlets "1011": the second outlet off.
    QWidget *outlet1 = w->findChild<QWidget *>(QStringLiteral("shpIPPSStatus(1)"));
    QWidget *outlet2 = w->findChild<QWidget *>(QStringLiteral("shpIPPSStatus(2)"));
    ASSERT_TRUE(outlet1 && outlet2);
    EXPECT_EQ(outlet1->palette().color(outlet1->backgroundRole()), QColor(255, 0, 0));
    EXPECT_EQ(outlet2->palette().color(outlet2->backgroundRole()), QColor(0, 255, 0));
}

// The power switch is read at once when the console becomes active and then on its timer;
// closing the console stops the timer, and activating it again reads the switch at once.
TEST_F(ConsoleViews, ThePowerSwitchTimerFollowsTheConsole)
{
    params.set(IntKey::Tarv_ipps_poll_interval, 60);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(QTest::qWaitFor([&] { return powerSwitch.reads() == 1; }, 10000)) << powerSwitch.reads();
    EXPECT_TRUE(w->link().powerSwitchTimer().isActive());
    QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->link().powerSwitchTimer().isActive());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return powerSwitch.reads() == 2; }, 10000)) << powerSwitch.reads();
    EXPECT_TRUE(w->link().powerSwitchTimer().isActive());
    // Activated again while the timer runs: no extra read.
    w->clearFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(powerSwitch.reads(), 2);
}

// A click on the video caption of the status row opens the delayed exposure, modal.
TEST_F(ConsoleViews, VideoCaptionOpensTheDelayedExposure)
{
    ASSERT_NO_FATAL_FAILURE(open());
    auto *caption = w->findChild<QLabel *>(QStringLiteral("lblLedVideo"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), texts.text(8059));
    ASSERT_EQ(w->findChild<DelayedExposureDialog *>(), nullptr);
    QTest::mouseClick(caption, Qt::LeftButton);
    DelayedExposureDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = w->findChild<DelayedExposureDialog *>();
        return dialog && dialog->isVisible();
    }, 5000));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), texts.text(8211));
    dialog->grab().save(QStringLiteral("/tmp/qor-console-delayed-from-video.png"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}
