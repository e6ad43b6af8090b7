// The console window's boxes and log file as the user meets them, against the observatory
// simulator: the automatic sequences' questions and their ending boxes (texts and icons), the
// icons of the maintenance questions and of the power switch's warning, and the cloud sensor's
// log, whose lines keep the columns of its first line across a reset.
#include "consolewindow.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/windows/consoledialogs.h"

#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;

namespace {

class ConsoleBoxes : public test::ConsoleWindowTest {
public:
    void open(const QStringList &simArgs = {})
    {
        openWindow(simArgs);
        if (!HasFatalFailure())
            connectConsole();
    }
    // Sets status pairs of the simulator and waits until the console shows them.
    void observatory(const QStringList &commands, const std::function<bool()> &shown)
    {
        for (const QString &c : commands)
            sim->command(c);
        ASSERT_TRUE(QTest::qWaitFor(shown, 30000)) << log().toStdString();
    }
    // Runs a sequence from the Actions menu, confirmed, and waits for its end.
    void runFromMenu(const char *entry, std::initializer_list<core::MessageButton> answers)
    {
        for (core::MessageButton a : answers)
            sink.presetAnswer(a);
        QMenu *menu = w->actionsMenu();
        QAction *action = w->menuEntry(QString::fromLatin1(entry));
        ASSERT_TRUE(action && action->isEnabled()) << entry;
        QTest::mouseClick(w->actionsButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ConsoleOf(*w).sequenceRunning(); }, 60000)) << log().toStdString();
        QTest::qWait(50); // the boxes shown after the last step
    }
    int lamp(int n) const { return w->lamp(n)->state(); }
};

} // namespace

// The start-up fails at the cloud sensor (no controller manages it), then succeeds once the
// sensor runs; the shut-down asks about the roof, with its reminder of the park, fails on
// Cancel, and succeeds with the roof closed. Failures have the error icon and their second
// line; successes are information.
TEST_F(ConsoleBoxes, AutomaticSequencesAskAndEndWithTheirBoxes)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The video server's outlet powered, as the power switch would read it.
    w->link().state().IppsRoleState[0] = 1;
    const QString stopped = QStringLiteral("\nLe processus a été arrêté");
    // Everything of the start-up is done but the cloud sensor, which no controller manages.
    observatory({QStringLiteral("state 1 lights_state=01"), QStringLiteral("state 1 power_robofocus_state=1")},
                [&] { return lamp(8) == LampYellow && lamp(18) == LampGreen; });
    runFromMenu("MenuItemAutomaticStart", {core::Yes});
    ASSERT_EQ(sink.boxes().size(), 2u) << boxes();
    EXPECT_EQ(sink.boxes()[0].text, texts.text(8163));
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Warning);
    EXPECT_EQ(sink.boxes()[1].icon, core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[1].text, QStringLiteral("Erreur durant la séquence automatique de démarrage.") + stopped);

    // The sensor runs: nothing left to do, success.
    sink.clear();
    observatory({QStringLiteral("state 1 cw_state=1/-20.5/1/2000/1/3000/1/5/10.5/1/s1")}, [&] { return lamp(23) == LampGreen; });
    runFromMenu("MenuItemAutomaticStart", {core::Yes});
    ASSERT_EQ(sink.boxes().size(), 2u) << boxes();
    EXPECT_EQ(sink.boxes()[1].icon, core::MessageIcon::Information);
    EXPECT_EQ(sink.boxes()[1].text, texts.text(8166));
    EXPECT_EQ(sink.boxes()[1].text, QStringLiteral("La séquence automatique de démarrage s'est terminée avec succès"));

    // Shut-down of an observatory already off but for its open roof, the mount parked.
    params.set(IntKey::Tarv_startstop_close_roof, 1);
    observatory({QStringLiteral("state 1 roof_state=010100"), QStringLiteral("state 1 cw_state=?"),
                 QStringLiteral("state 1 lights_state=00"), QStringLiteral("state 1 power_robofocus_state=0"),
                 QStringLiteral("state 1 power_mount_state=0"), QStringLiteral("state 1 power_camera_state=0"),
                 QStringLiteral("state 2 ipvideo_state=0"), QStringLiteral("mount track=2"), QStringLiteral("mount park=1"),
                 QStringLiteral("mount conn=2")},
                [&] {
                    return w->cellLabel(QStringLiteral("lblRoof"))->text() == u"Ouvert" && lamp(16) == LampRed && lamp(17) == LampRed
                           && lamp(30) == LampGreen && lamp(31) != LampGreen && lamp(29) != LampGreen && lamp(11) != LampGreen
                           && lamp(8) != LampYellow && lamp(23) != LampGreen && lamp(18) != LampGreen;
                });
    sink.clear();
    runFromMenu("MenuItemAutomaticStop", {core::Yes, core::Cancel});
    // A failed shut-down says so, and only so (no line claiming it ended).
    ASSERT_EQ(sink.boxes().size(), 3u) << boxes();
    EXPECT_EQ(sink.boxes()[1].title, texts.text(8172));
    EXPECT_EQ(sink.boxes()[1].text, QStringLiteral("Confirmez vous la fermeture du toit?\nVérifier que la monture est en parking."));
    EXPECT_EQ(sink.boxes()[1].icon, core::MessageIcon::Warning);
    EXPECT_EQ(sink.boxes()[2].icon, core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[2].text, QStringLiteral("Erreur durant la séquence automatique d'arrêt.") + stopped);

    // The roof closed: the shut-down has nothing to do and succeeds.
    observatory({QStringLiteral("state 1 roof_state=101100")}, [&] { return w->cellLabel(QStringLiteral("lblRoof"))->text() == u"Fermé"; });
    sink.clear();
    runFromMenu("MenuItemAutomaticStop", {core::Yes});
    ASSERT_EQ(sink.boxes().size(), 2u) << boxes();
    EXPECT_EQ(sink.boxes()[1].icon, core::MessageIcon::Information);
    EXPECT_EQ(sink.boxes()[1].text, texts.text(8175));
}

// The cloud sensor's log written by the polls, reset from its log image (confirmed), then
// written on: every line has as many columns as the first line names.
TEST_F(ConsoleBoxes, CloudSensorLogKeepsOneHeaderAcrossAReset)
{
    params.set(IntKey::Tarv_cw_log, 1);
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--cw-on-1")}));
    const QString path = work.filePath(QStringLiteral("tarv_cw.log"));
    auto lines = [&] { return QString::fromLatin1(test::readFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); };
    int stamp = 0;
    auto newReadings = [&](int count) {
        const int before = int(lines().size());
        sim->command(QStringLiteral("state 1 cw_state=1/-20.5/1/2000/1/3000/1/5/10.5/1/s%1").arg(++stamp));
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() >= before + count; }, 30000)) << log().toStdString();
    };
    newReadings(2);
    auto *image = w->findChild<QLabel *>(QStringLiteral("imgTarv(1)"));
    ASSERT_TRUE(image);
    sink.presetAnswer(core::Yes);
    QTest::mouseClick(image, Qt::LeftButton);
    ASSERT_EQ(lines().size(), 1);
    newReadings(1);
    const QStringList all = lines();
    ASSERT_GE(all.size(), 2);
    const int columns = int(all[0].split(u';').size());
    EXPECT_EQ(columns, 12) << all[0].toStdString();
    for (const QString &line : all)
        EXPECT_EQ(line.split(u';').size(), columns) << line.toStdString();
}

// Each maintenance order's questions with the icon of their kind (the question mark for the
// routine ones, the critical stop for those that cut the link or stop a controller), and the
// power switch's warning before its outlets change with the critical stop.
TEST_F(ConsoleBoxes, EachQuestionHasTheIconOfItsKind)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The target dialog answers "Aucun": every order ends after its questions, nothing sent.
    dynamic_cast<WindowAsker &>(ConsoleOf(*w).asker()).presetTarget = 3;
    using core::MessageIcon;
    const MessageIcon Q = MessageIcon::Question, E = MessageIcon::Error;
    struct Row {
        int order;
        std::vector<std::pair<int, MessageIcon>> questions; // text, icon
    } rows[] = {
        {0, {{7912, Q}, {7854, E}}}, {1, {{7793, E}}}, {2, {{7794, E}}}, {3, {{7853, Q}, {7854, E}}},
        {4, {{7855, E}, {7856, E}}}, {5, {{7919, Q}}}, {6, {{7922, Q}}}, {7, {{7978, E}}}, {8, {{8356, Q}}},
    };
    auto *list = control<QComboBox>(QStringLiteral("cmbMaintenance"));
    auto *run = control<QPushButton>(QStringLiteral("cmdMaintenance"));
    ASSERT_TRUE(list && run);
    showTabOf(run);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->isEnabled(); }, 30000)) << log().toStdString();
    for (const Row &r : rows) {
        sink.clear();
        // Yes to each question, but No to the endurance test's (it would start).
        for (std::size_t i = 0; i < r.questions.size(); ++i)
            sink.presetAnswer(r.order == 7 ? core::No : core::Yes);
        list->setCurrentIndex(r.order);
        QTest::mouseClick(run, Qt::LeftButton);
        ASSERT_EQ(sink.boxes().size(), r.questions.size()) << "order " << r.order << "\n" << boxes();
        for (std::size_t i = 0; i < r.questions.size(); ++i) {
            EXPECT_EQ(sink.boxes()[i].text, texts.text(r.questions[i].first)) << "order " << r.order;
            EXPECT_EQ(int(sink.boxes()[i].icon), int(r.questions[i].second)) << "order " << r.order << ", " << r.questions[i].first;
        }
    }

    // The power switch: one outlet changed, Apply: the warning 7903 with the critical stop.
    ConsoleState &s = w->link().state();
    s.IppsOutletOfRole = {0, 1, 2, 3};
    s.IppsRoleState = {1, 1, 1, 1};
    PowerSwitchDialog ipps(ConsoleOf(*w), texts, w.get());
    ipps.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ipps));
    QTest::mouseClick(ipps.outlet(3), Qt::LeftButton);
    sink.clear();
    sink.presetAnswer(core::No);
    QTest::mouseClick(ipps.applyButton(), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u) << boxes();
    EXPECT_EQ(sink.boxes()[0].title, texts.text(7904));
    EXPECT_EQ(sink.boxes()[0].text, texts.text(7903));
    EXPECT_EQ(int(sink.boxes()[0].icon), int(MessageIcon::Error));
}
