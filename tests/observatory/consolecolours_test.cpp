// The console's coloured controls as the user sees them, by their drawn pixels: the alarms
// box in each state of the connection and of the alarms (the button face before Connexion and
// after either way of disconnecting; light green or light yellow once connected, as the box is
// ticked; pink while an alarm sounds, pale green after), and every cell the link colours.
#include "consolewindow.h"

#include "observatory/console/alarms.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>

#include <map>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;

namespace {

// The colour most of the widget's drawn pixels have (its face, whatever its text and marks).
QRgb faceOf(QWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (const auto &[colour, n] : count)
        if (n > most) {
            most = n;
            best = colour;
        }
    return best;
}

std::string rgb(QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).toStdString(); }

class ConsoleColours : public test::ConsoleWindowTest {};

} // namespace

TEST_F(ConsoleColours, AlarmsBoxInEachState)
{
    params.set(IntKey::Tarv_alarms_on, 1);
    openWindow({});
    ASSERT_FALSE(HasFatalFailure());
    auto *box = control<QCheckBox>(QStringLiteral("chkAlarms"));
    ASSERT_NE(box, nullptr);
    showTabOf(box);
    auto *monitor = w->findChild<AlarmMonitor *>(QStringLiteral("alarmMonitor"));
    ASSERT_NE(monitor, nullptr);
    const QRgb buttonFace = box->palette().color(QPalette::Button).rgb() | 0xFF000000u;
    const QRgb green = qRgb(128, 255, 128), yellow = qRgb(255, 255, 128), pink = qRgb(255, 192, 192),
               paleGreen = qRgb(192, 255, 192);
    int shot = 0;
    auto expectFace = [&](QRgb wanted, const char *state) {
        // The box is drawn as it is shown; the picture is kept for a look.
        const QRgb face = faceOf(box);
        box->grab().save(QStringLiteral("/tmp/qor-alarms-box-%1.png").arg(++shot));
        EXPECT_EQ(rgb(face), rgb(wanted)) << state;
    };
    expectFace(buttonFace, "before Connexion");

    connectConsole();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isEnabled(); }, 30000));
    expectFace(green, "connected, alarms on");
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_FALSE(box->isChecked());
    expectFace(yellow, "alarms switched off");
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->isChecked());
    expectFace(green, "alarms switched on again");

    // Strong wind with the roof open: the alarm sounds at the timer's next tick.
    sim->command(QStringLiteral("state 1 roof_state=010100"));
    sim->command(QStringLiteral("state 1 cw_state=1/-20.5/1/2000/1/3000/3/25/10.5/1/s1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->link().state().CloudConditions[3] == 3 && w->lamp(23)->state() == LampGreen; }, 30000))
        << log().toStdString();
    monitor->timer().start(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->sounding(); }, 30000));
    expectFace(pink, "an alarm sounds");
    saveShot(QStringLiteral("/tmp/qor-console-alarm-sounding.png"));
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdAlarmStop")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor->sounding(); }, 30000));
    expectFace(paleGreen, "the alarm stopped");
    // Controller 2 lost, controller 1 still there: the console stays connected and the box
    // keeps the colour the alarms gave it.
    sim->command(QStringLiteral("close 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lamp(2)->state() == LampRed; }, 30000)) << log().toStdString();
    EXPECT_TRUE(box->isEnabled());
    expectFace(paleGreen, "controller 2 lost");

    QTest::mouseClick(w->disconnectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->connectButton()->isEnabled() && !w->disconnectButton()->isEnabled(); }, 30000));
    expectFace(buttonFace, "after Déconnexion");

    // Connected with the alarms off, then controllers 1 and 2 lost.
    QTest::mouseClick(box, Qt::LeftButton); // a disabled box takes no click
    EXPECT_TRUE(box->isChecked());
    params.set(IntKey::Tarv_alarms_on, 0);
    connectConsole([&] { return w->disconnectButton()->isEnabled() && box->isEnabled(); });
    ASSERT_FALSE(HasFatalFailure());
    expectFace(yellow, "connected, alarms off");
    sim->command(QStringLiteral("close 1"));
    sim->command(QStringLiteral("close 2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->connectButton()->isEnabled() && !w->disconnectButton()->isEnabled(); }, 30000));
    expectFace(buttonFace, "after controllers 1 and 2 were lost");
}

// Every cell the link colours while connected draws that colour: labels, shapes, text boxes
// and check boxes alike.
TEST_F(ConsoleColours, EveryColouredCellDrawsItsColour)
{
    openWindow({});
    ASSERT_FALSE(HasFatalFailure());
    connectConsole();
    ASSERT_FALSE(HasFatalFailure());
    ControllerLink &link = w->link();
    const QRgb colours[] = {qRgb(12, 200, 77), qRgb(250, 40, 160)};
    int checked = 0;
    for (const QString &name : link.state().cells.keys()) {
        QWidget *widget = w->findChild<QWidget *>(name);
        // The exposure's bar is drawn by its progress; the captions over the camera pictures
        // are the pictures' (black), not coloured cells.
        if (!widget || name == u"lblCurrentExposure" || name.contains(u"NoImage"))
            continue;
        if (widget->width() <= 4 || widget->height() <= 4)
            continue;
        for (QRgb colour : colours) {
            Cell c = link.state().cell(name);
            c.back = colour;
            c.caption = QStringLiteral("8");
            c.visible = true;
            link.setCellShown(name, c);
            EXPECT_EQ(rgb(faceOf(widget)), rgb(colour)) << name.toStdString();
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// Every lamp in each of its six states draws the fill the lamp table names: bright green,
// red, yellow, light grey, dark red, dark green (read from its pixels, beside the highlight).
TEST_F(ConsoleColours, EveryLampDrawsTheFillOfItsState)
{
    core::RecordingMessageSink quiet;
    TarvWindow window(params, texts, quiet, services);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto named = [](QRgb c) -> std::string {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        if (g > 150 && r < 80 && b < 80)
            return "bright green";
        if (r > 150 && g < 80 && b < 80)
            return "red";
        if (r > 150 && g > 150 && b < 80)
            return "yellow";
        if (r > 120 && std::abs(r - g) < 16 && std::abs(g - b) < 16)
            return "light grey";
        if (r > 60 && r <= 150 && g < 40 && b < 40)
            return "dark red";
        if (g > 60 && g <= 150 && r < 40 && b < 40)
            return "dark green";
        return "other " + rgb(c);
    };
    const char *fills[] = {"", "bright green", "red", "yellow", "light grey", "dark red", "dark green"};
    for (int n = 1; n <= kLampCount; ++n) {
        for (int state = 1; state <= 6; ++state) {
            window.link().showLamp(n, LampState(state));
            LampWidget *lamp = window.lamp(n);
            const QImage image = lamp->grab().toImage();
            // Below and right of the centre: the fill, away from the highlight and the rim.
            const QRgb fill = image.pixel(image.width() * 3 / 5, image.height() * 3 / 5);
            EXPECT_EQ(named(fill), fills[state]) << "lamp " << n << ", state " << state;
        }
    }
}

// The console loses the observatory, by its Déconnexion button or by the loss of controllers 1
// and 2, in each state of the alarms (on and quiet, switched off, sounding, stopped after a
// sounding): every coloured cell, the alarms box among them, then draws the colour it drew
// when the console was first opened, and keeps it (nothing paints over the disconnected
// console afterwards).
TEST_F(ConsoleColours, EveryColouredCellAfterEachWayOfDisconnectingInEachAlarmState)
{
    params.set(IntKey::Tarv_alarms_on, 1);
    openWindow({});
    ASSERT_FALSE(HasFatalFailure());
    auto *box = control<QCheckBox>(QStringLiteral("chkAlarms"));
    ASSERT_NE(box, nullptr);
    showTabOf(box);
    auto *monitor = w->findChild<AlarmMonitor *>(QStringLiteral("alarmMonitor"));
    ASSERT_NE(monitor, nullptr);
    ControllerLink &link = w->link();
    // Every coloured cell drawn by its colour (the exposure's bar and the captions over the
    // camera pictures are not coloured cells); the power switch's cells follow its own timer,
    // whatever the controllers do.
    auto faces = [&] {
        std::map<QString, QRgb> out;
        for (const QString &name : link.state().cells.keys()) {
            QWidget *widget = w->findChild<QWidget *>(name);
            if (!widget || name == u"lblCurrentExposure" || name.contains(u"NoImage") || name.contains(u"IPPS"))
                continue;
            if (widget->width() <= 4 || widget->height() <= 4)
                continue;
            out[name] = faceOf(widget);
        }
        return out;
    };
    const std::map<QString, QRgb> first = faces();
    ASSERT_TRUE(first.count(QStringLiteral("chkAlarms")));
    EXPECT_GT(first.size(), 20u);

    enum class Alarms { OnQuiet, Off, Sounding, StoppedAfterSounding };
    const std::pair<Alarms, const char *> states[] = {
        {Alarms::OnQuiet, "alarms on, quiet"},
        {Alarms::Off, "alarms switched off"},
        {Alarms::Sounding, "an alarm sounding"},
        {Alarms::StoppedAfterSounding, "an alarm stopped after sounding"},
    };
    const QRgb pink = qRgb(255, 192, 192), paleGreen = qRgb(192, 255, 192);
    int stamp = 0; // the cloud sensor's readings are new while their stamp changes
    for (const auto &[alarms, stateName] : states) {
        for (bool byButton : {true, false}) {
            const std::string row = std::string(stateName) + (byButton ? ", Déconnexion" : ", controllers 1 and 2 lost");
            SCOPED_TRACE(row);
            params.set(IntKey::Tarv_alarms_on, 1);
            sim->command(QStringLiteral("state 1 roof_state=101100"));
            sim->command(QStringLiteral("state 1 cw_state=1/-20.5/1/2000/1/3000/1/5/10.5/1/s%1").arg(++stamp));
            connectConsole([&] { return w->disconnectButton()->isEnabled() && box->isEnabled(); });
            ASSERT_FALSE(HasFatalFailure());
            // The box ticked for the alarms on, unticked for them off, by a click.
            const bool on = alarms != Alarms::Off;
            if (box->isChecked() != on)
                QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_EQ(box->isChecked(), on);
            if (alarms == Alarms::Sounding || alarms == Alarms::StoppedAfterSounding) {
                // Strong wind with the roof open; the console activated again ends a silence.
                monitor->windowActivated();
                sim->command(QStringLiteral("state 1 roof_state=010100"));
                sim->command(QStringLiteral("state 1 cw_state=1/-20.5/1/2000/1/3000/3/25/10.5/1/s%1").arg(++stamp));
                ASSERT_TRUE(QTest::qWaitFor([&] { return link.state().CloudConditions[3] == 3 && w->lamp(23)->state() == LampGreen; }, 30000))
                    << log().toStdString();
                monitor->timer().start(10);
                ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->sounding(); }, 30000));
                EXPECT_EQ(rgb(faceOf(box)), rgb(pink));
                if (alarms == Alarms::StoppedAfterSounding) {
                    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdAlarmStop")), Qt::LeftButton);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor->sounding(); }, 30000));
                    EXPECT_EQ(rgb(faceOf(box)), rgb(paleGreen));
                }
            }

            if (byButton) {
                QTest::mouseClick(w->disconnectButton(), Qt::LeftButton);
            } else {
                sim->command(QStringLiteral("close 1"));
                sim->command(QStringLiteral("close 2"));
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->connectButton()->isEnabled() && !w->disconnectButton()->isEnabled(); }, 30000))
                << log().toStdString();
            EXPECT_FALSE(monitor->sounding());
            // A round of the sounding (a second) and more: nothing paints over the console.
            QTest::qWait(1500);
            const std::map<QString, QRgb> now = faces();
            for (const auto &[name, face] : first)
                EXPECT_EQ(rgb(now.at(name)), rgb(face)) << name.toStdString();
            box->grab().save(QStringLiteral("/tmp/qor-alarms-box-disconnected-%1-%2.png").arg(int(alarms)).arg(byButton));
        }
    }
}
