// The console's small windows: the goto and calibration window, the delayed exposure and the
// power switch, driven with real mouse and key events over a console connected to the
// observatory simulator; their plain logic on tables. Screenshots of the three windows go to
// QOR_SCREENSHOT_DIR when it is set.
#include "observatory/console/consoledialogs.h"
#include "observatory/windows/consoledialogs.h"
#include "observatory/windows/consolecommands.h"

#include "consolefixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qor;
using namespace qor::observatory;
using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265358979323846;

void shoot(QWidget &w, const char *name)
{
    const QByteArray dir = qgetenv("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

void type(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

} // namespace

TEST(ConsoleDialogs, OutletTextOfTheBoxes)
{
    const std::array<int, 4> byDefault{0, 1, 2, 3}, swapped{3, 1, 2, 0};
    const std::array<int, 4> allOn{1, 1, 1, 1};
    // Nothing changed: no text, no write.
    EXPECT_FALSE(IppsOutletText(byDefault, {true, true, true, true}, allOn));
    // The roof's outlet turned off: three "u" then "0".
    EXPECT_EQ(IppsOutletText(byDefault, {true, true, true, false}, allOn).value_or(QString()), QStringLiteral("uuu0"));
    // Roof on outlet 1, video on outlet 4: the roof's box is the first.
    EXPECT_EQ(IppsOutletText(swapped, {false, true, true, true}, allOn).value_or(QString()), QStringLiteral("0uuu"));
    // An unknown state (-1) counts as off: a ticked box switches it on.
    EXPECT_EQ(IppsOutletText(byDefault, {true, true, true, true}, {1, -1, 1, 1}).value_or(QString()), QStringLiteral("u1uu"));
    // A role without an outlet is skipped.
    EXPECT_FALSE(IppsOutletText({0, 1, 2, -1}, {true, true, true, false}, allOn));
}

TEST(ConsoleDialogs, DelayedExposureLengthAndFrame)
{
    struct Row {
        const char *text;
        int refusal;
        float seconds;
    } rows[] = {{"", 8128, 0},     {"x", 8128, 0},     {"0", 8129, 0},     {"-1", 8129, 0},
                {"3600", 0, 3600}, {"3600.5", 8129, 0}, {"12.5", 0, 12.5f}, {"0.1", 0, 0.1f}};
    for (const Row &r : rows) {
        float s = -1;
        EXPECT_EQ(DelayedExposureLength(QString::fromLatin1(r.text), s), r.refusal) << r.text;
        if (r.refusal == 0) {
            EXPECT_EQ(s, r.seconds) << r.text;
        }
    }
    // JD 2460000.5 is 2023-02-25 0 h UT (Meeus' algorithm, ch. 7); +18 h 5 min 30.5 s rounds
    // the seconds to the even 30, 31.5 s to 32, 59.5 s carries into the next minute.
    const double day = 2460000.5 + (18 * 3600 + 5 * 60) / 86400.0;
    EXPECT_EQ(DelayedExposureFrame(day + 30.5 / 86400, 12.5f, 1, 3),
              QStringLiteral("tarv_cmd_camera_delayed_expose;25;2;2023;18;5;30;12.5;1;3;$"));
    EXPECT_EQ(DelayedExposureFrame(day + 31.5 / 86400, 0.1f, 0, 0),
              QStringLiteral("tarv_cmd_camera_delayed_expose;25;2;2023;18;5;32;0.1;0;0;$"));
    EXPECT_EQ(DelayedExposureFrame(day + 59.6 / 86400, 3600.0f, 3, 7),
              QStringLiteral("tarv_cmd_camera_delayed_expose;25;2;2023;18;6;0;3600;3;7;$"));
    EXPECT_EQ(DelayedExposureDateText(day + 30.5 / 86400, 0), QStringLiteral("25/02/2023 18:05:30"));
}

namespace {

class Dialogs : public test::ConsoleFixture {
public:
    void ready()
    {
        start();
        console->chart.chartJulianDay = [] { return 2461023.5; };
        console->chart.siderealTime = [] { return 2.0; };
        (void)received();
    }
};

} // namespace

TEST_F(Dialogs, GotoWindowValidatesStoresAndSlews)
{
    ready();
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Fermé"; }));
    GotoCalibrDialog w(*console, texts);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Right-ascension mode by a click: stored at once, captions of the mode.
    QTest::mouseClick(w.mode(1), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Tarv_calibr_alpha_ra), 1);
    EXPECT_EQ(w.alphaFrame()->title(), texts.text(5868));
    EXPECT_EQ(w.field(0)->maxLength(), 2);
    // 24 h is refused: message 5326, the window stays open and nothing is sent.
    const char *values[6] = {"24", "30", "0", " -00", "30", "0"};
    for (int i = 0; i < 6; ++i)
        type(w.field(i), QString::fromLatin1(values[i]));
    QTest::mouseClick(w.command(1), Qt::LeftButton);
    EXPECT_EQ(asker.messages, QStringList{texts.text(5326)});
    EXPECT_TRUE(w.isVisible());
    shoot(w, "fmTarvGotoCalibr");
    // 2 h 30 min, -0° 30': the slew's confirmation, then the frame; the texts are stored as typed.
    type(w.field(0), QStringLiteral("2"));
    asker.answers = {Answer::Yes};
    QTest::mouseClick(w.command(1), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(params.get(StrKey::Tarv_calibr_delta_text_d), QStringLiteral(" -00"));
    EXPECT_EQ(expectFrames({{}}), QStringList{QStringLiteral("3tarv_cmd_mount_slew;2.5000000;-0.5000000;$")});
    // Hour-angle mode in ±12 h: the first field takes three characters; Escape hides.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.field(0)->text(), QStringLiteral("2"));
    QTest::mouseClick(w.mode(0), Qt::LeftButton);
    QTest::mouseClick(w.hourAngle12(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(params.get(IntKey::Tarv_alpha_12), 1);
    EXPECT_EQ(w.field(0)->maxLength(), 3);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(params.get(IntKey::Tarv_calibr_alpha_ra), 0);
    // Calibration from the hour-angle mode: "-0" h 30 min with LST 2 rad is RA = LST + 30 min.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const char *hourAngle[6] = {"-0", "30", "0", "10", "0", "0"};
    for (int i = 0; i < 6; ++i)
        type(w.field(i), QString::fromLatin1(hourAngle[i]));
    QTest::mouseClick(w.command(0), Qt::LeftButton);
    const QStringList frames = expectFrames({{}});
    ASSERT_EQ(frames.size(), 1);
    const double hours = frames[0].section(u';', 1, 1).toDouble();
    // The seconds are rounded to whole seconds of time and the place to single precision.
    EXPECT_NEAR(hours, (2.0 + 30 * kPi / 12 / 60) * 12 / kPi, 1.0 / 3600 + 1e-6);
    EXPECT_TRUE(frames[0].startsWith(QStringLiteral("3tarv_cmd_mount_calibrate;")));
    EXPECT_NEAR(frames[0].section(u';', 2, 2).toDouble(), 10.0, 1e-5) << frames[0].toStdString();
}

TEST_F(Dialogs, DelayedExposureLaunchStopAndDate)
{
    ready();
    sim->command(QStringLiteral("state 3 camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0"));
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[33] == LampGreen && link->state().lamps[36] == LampGreen; }));
    DelayedExposureDialog w(*console, texts);
    QString exposure = QStringLiteral("4000");
    w.exposureText = [&] { return exposure; };
    w.binning = [] { return 1; };
    w.filter = [] { return 5; };
    w.chooseDate = [](double) { return std::optional<double>(2460000.5 + 0.75); };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), texts.text(8211));
    // With no date chosen the window shows the chart's instant, and Launch sends it.
    EXPECT_TRUE(w.dateLabel()->text().endsWith(QStringLiteral(" 00:00:00"))) << w.dateLabel()->text().toStdString();
    QTest::mouseClick(w.launchButton(), Qt::LeftButton);
    EXPECT_EQ(asker.messages, QStringList{texts.text(8129)});
    exposure = QStringLiteral("3600");
    QTest::mouseClick(w.launchButton(), Qt::LeftButton);
    EXPECT_EQ(expectFrames({{}}), QStringList{QStringLiteral("3tarv_cmd_camera_delayed_expose;14;12;2025;0;0;0;3600;1;5;$")});
    EXPECT_EQ(params.get(IntKey::Tarv_filter_index), 5);
    EXPECT_EQ(params.get(IntKey::Tarv_camera_binning), 1);
    EXPECT_TRUE(w.isVisible()); // the window stays open
    // The calendar: the chosen date is shown, stored and sent.
    QTest::mouseClick(w.calendarButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(params.get(DblKey::Tarv_delayed_exp_date), 2460000.75 + 0.5);
    EXPECT_TRUE(w.dateLabel()->text().endsWith(QStringLiteral(" 18:00:00")));
    shoot(w, "fmTarvDelayedExposure");
    QTest::mouseClick(w.launchButton(), Qt::LeftButton);
    EXPECT_EQ(expectFrames({{}}), QStringList{QStringLiteral("3tarv_cmd_camera_delayed_expose;25;2;2023;18;0;0;3600;1;5;$")});
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    EXPECT_EQ(expectFrames({{}}), QStringList{QStringLiteral("3tarv_cmd_camera_delayed_stop_expose;$")});
    // The camera disconnected: 8125 and nothing sent.
    link->state().lamps[33] = LampDarkGreen;
    asker.messages.clear();
    QTest::mouseClick(w.launchButton(), Qt::LeftButton);
    EXPECT_EQ(asker.messages, QStringList{texts.text(8125)});
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The chart's clock runs on while the window is open: Launch sends the instant the window
// shows, not the chart's instant of the click.
TEST_F(Dialogs, DelayedExposureSendsTheTimeTheWindowShows)
{
    ready();
    double chartDay = 2461023.5 + (21 * 3600 + 4 * 60 + 10) / 86400.0; // 21:04:10
    console->chart.chartJulianDay = [&] { return chartDay; };
    sim->command(QStringLiteral("state 3 camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0"));
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[33] == LampGreen && link->state().lamps[36] == LampGreen; }));
    DelayedExposureDialog w(*console, texts);
    w.exposureText = [] { return QStringLiteral("60"); };
    w.binning = [] { return 0; };
    w.filter = [] { return 0; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.dateLabel()->text().endsWith(QStringLiteral(" 21:04:10"))) << w.dateLabel()->text().toStdString();
    chartDay += 95 / 86400.0; // a minute and a half later the user clicks
    QTest::mouseClick(w.launchButton(), Qt::LeftButton);
    EXPECT_EQ(expectFrames({{}}), QStringList{QStringLiteral("3tarv_cmd_camera_delayed_expose;14;12;2025;21;4;10;60;0;0;$")});
    EXPECT_TRUE(w.dateLabel()->text().endsWith(QStringLiteral(" 21:04:10")));
}

// The maintenance target window: its caption, its label, its six choices and its two buttons
// in their own texts; "Aucun" chosen at each opening; Apply and Cancel give their targets.
TEST(MaintenanceTargetWindow, TextsChoicesAndButtons)
{
    core::UiTexts texts;
    struct Row {
        int choice; // index of the option clicked, -1 none
        bool apply;
        int target;
    } rows[] = {{-1, true, 3}, {1, true, 4}, {2, true, 5}, {3, true, 6}, {4, true, 7}, {5, true, 8}, {5, false, 3}};
    for (const Row &r : rows) {
        MaintenanceTargetDialog d(texts);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), texts.text(7857));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Maintenance TARV"));
        auto *label = d.findChild<QLabel *>(QStringLiteral("lblControllers"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), texts.text(7858));
        const int captions[6] = {7859, 7860, 7861, 7862, 8233, 8647};
        for (int k = 0; k < 6; ++k) {
            auto *option = d.findChild<QAbstractButton *>(QStringLiteral("optController(%1)").arg(k));
            ASSERT_NE(option, nullptr) << k;
            EXPECT_EQ(option->text(), texts.text(captions[k])) << k;
            EXPECT_EQ(option->isChecked(), k == 0) << k;
        }
        auto *apply = d.findChild<QPushButton *>(QStringLiteral("cmdApply"));
        auto *cancel = d.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        ASSERT_TRUE(apply && cancel);
        EXPECT_EQ(apply->text(), texts.text(7864));
        EXPECT_EQ(cancel->text(), texts.text(7863));
        // Wide enough for its caption and its buttons side by side.
        EXPECT_GE(d.width(), d.fontMetrics().horizontalAdvance(d.windowTitle()) + 120);
        EXPECT_GE(d.width(), apply->sizeHint().width() + cancel->sizeHint().width());
        if (r.choice >= 0) {
            auto *option = d.findChild<QAbstractButton *>(QStringLiteral("optController(%1)").arg(r.choice));
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        }
        if (r.apply && r.choice == -1)
            d.grab().save(QStringLiteral("/tmp/qor-tarv-maintenance-target.png"));
        QTest::mouseClick(r.apply ? apply : cancel, Qt::LeftButton);
        EXPECT_EQ(d.target(), r.target) << r.choice << " " << r.apply;
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(Dialogs, PowerSwitchBoxesCaptionsAndWrite)
{
    ready();
    params.set(IntKey::Tarv_ipps_outlet_1, 3); // roof on outlet 1
    params.set(IntKey::Tarv_ipps_outlet_4, 0); // video on outlet 4
    ConsoleState &s = link->state();
    s.IppsOutletOfRole = {3, 1, 2, 0};
    s.IppsRoleState = {1, 1, 0, 1};
    PowerSwitchDialog w(*console, texts);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.roleLabel(0)->text(), texts.text(7897)); // "Toiture"
    EXPECT_EQ(w.roleLabel(3)->text(), texts.text(7894)); // "Vidéo"
    EXPECT_TRUE(w.outlet(0)->isChecked());
    EXPECT_FALSE(w.outlet(2)->isChecked());
    EXPECT_EQ(w.outlet(2)->text(), texts.text(7901));
    // A click changes the caption; a second click returns to the caption at activation.
    QTest::mouseClick(w.outlet(0), Qt::LeftButton);
    EXPECT_EQ(w.outlet(0)->text(), texts.text(7909));
    EXPECT_EQ(w.outlet(0)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QTest::mouseClick(w.outlet(0), Qt::LeftButton);
    EXPECT_EQ(w.outlet(0)->text(), texts.text(7898));
    // Apply without a change: hidden, no question, no request.
    QTest::mouseClick(w.applyButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_TRUE(switchRequests.isEmpty());
    // The roof's outlet turned off, confirmed: "0uuu" reaches the switch as outlet 1 off.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.outlet(0), Qt::LeftButton);
    shoot(w, "fmTarvIPPS");
    asker.answers = {Answer::Yes};
    QTest::mouseClick(w.applyButton(), Qt::LeftButton);
    EXPECT_EQ(asker.questions, QStringList{texts.text(7904) + u'|' + texts.text(7903)});
    EXPECT_EQ(w.lastWritten(), QStringLiteral("0uuu"));
    ASSERT_EQ(switchRequests.size(), 1);
    EXPECT_EQ(switchRequests[0], QStringLiteral("+p61=0"));
    EXPECT_FALSE(w.isVisible());
}
