// The telescope options dialog offscreen: filling does not write, a user's toggle does,
// a refused OK keeps the dialog open with its edits, Cancel restores, and the Positions tab.
#include "telescope/windows/telescopeoptions.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/currentfolder.h"
#include "support/fixedsettings.h"
#include "support/testsupport.h"
#include "support/indiserverprocess.h"
#include "support/refusingport.h"
#include "support/silentserver.h"
#include "telescope/mount/indimount.h"
#include "telescope/mount/telescopetrace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <gtest/gtest.h>

#include "telescope/mount/mountlink.h"

using namespace qor;
using namespace qor::telescope;
using core::IntKey;
using core::StrKey;

namespace {

struct Rig {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    PresetPositionTable stored{};
    // The INDI server asked: one that accepts by default (a listening socket of 127.0.0.1).
    QTcpServer accepting;
    int serverPort = 0;
    int mountChosen = 0;
    std::unique_ptr<TelescopeOptionsDialog> dialog;
    explicit Rig(const QStringList &ports = {QStringLiteral("/dev/ttyUSB0")})
    {
        TelescopeOptionsHooks mh;
        mh.connected = [] { return false; };
        accepting.listen(QHostAddress::LocalHost, 0);
        serverPort = accepting.serverPort();
        mh.indiAvailable = [this](QObject *context, std::function<void(bool)> answer) {
            IndiMount::IsAscomAvailable(QStringLiteral("127.0.0.1"), serverPort, context, std::move(answer));
        };
        mh.message = [this](int a, int b, int icon) {
            if (b)
                messages.MsgRes2(a, b, icon);
            else
                messages.MsgRes(a, icon);
        };
        mh.presetsStored = [this](const PresetPositionTable &t) { stored = t; };
        TelescopeOptionsDialogHooks dh;
        dh.chooseMount = [this] { ++mountChosen; };
        dialog = std::make_unique<TelescopeOptionsDialog>(params, messages, texts, mh, dh, ports);
    }
    template <class T> T *child(const char *name) { return dialog->findChild<T *>(QLatin1String(name)); }
};

TEST(TelescopeOptionsDialog, EightTabsAndImmediateBoxes)
{
    Rig r;
    r.params.set(IntKey::Thc_reverse_alp, 1);
    r.dialog->openOn(-1);
    EXPECT_EQ(r.dialog->tabs()->count(), 8);
    EXPECT_EQ(r.dialog->tabs()->tabText(6), QStringLiteral("Positions"));
    EXPECT_EQ(r.child<QRadioButton>("optTelescopeInterface0")->text(), r.texts.text(5396));
    EXPECT_EQ(r.child<QRadioButton>("optTelescopeInterface1")->text(), QStringLiteral("INDI"));
    EXPECT_FALSE(r.child<QCheckBox>("chkNativeCommDriver")->isVisible());
    QCheckBox *inv = r.child<QCheckBox>("chkOptionsInvAlpha");
    EXPECT_TRUE(inv->isChecked());
    // The user's click writes at once; Cancel writes it back.
    inv->click();
    EXPECT_EQ(r.params.get(IntKey::Thc_reverse_alp), 0);
    r.child<QPushButton>("cmdOptionsCancel")->click();
    EXPECT_EQ(r.params.get(IntKey::Thc_reverse_alp), 1);
    EXPECT_FALSE(r.dialog->isVisible());
}

// With no serial port present the port list offers the first port by its Linux device; OK
// stores that device for the link to open.
TEST(TelescopeOptionsDialog, WithoutSerialPortsThePortListNamesALinuxDevice)
{
    Rig r(QStringList{});
    r.params.set(IntKey::Telescope_type, 1);
    r.dialog->openOn(-1);
    auto *ports = r.child<QComboBox>("cmbPortTelescopeController");
    ASSERT_NE(ports, nullptr);
    QStringList offered;
    for (int i = 0; i < ports->count(); ++i)
        offered << ports->itemText(i);
    EXPECT_EQ(offered, QStringList{QStringLiteral("/dev/ttyS0")});
    QTest::mouseClick(r.child<QPushButton>("cmdOptionsOK"), Qt::LeftButton);
    EXPECT_EQ(r.params.get(core::StrKey::Lx200_com_device), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(MountDevicePath(r.params), QStringLiteral("/dev/ttyS0"));
}

TEST(TelescopeOptionsDialog, AllTabCaptionsShownAndNoTextNamesAscom)
{
    Rig r;
    r.dialog->openOn(0);
    QTabBar *bar = r.dialog->tabs()->tabBar();
    const QString shots = qEnvironmentVariable("QOR_TELESCOPE_OPTIONS_SHOTS");
    for (int i = 0; i < r.dialog->tabs()->count(); ++i) {
        r.dialog->tabs()->setCurrentIndex(i);
        QApplication::processEvents();
        // Every caption whole inside the bar, the bar inside the dialog: no scroll arrows to hunt with.
        for (int j = 0; j < bar->count(); ++j) {
            const QRect tab = bar->tabRect(j);
            EXPECT_GE(tab.left(), 0) << i << " " << j;
            EXPECT_LE(tab.right(), bar->width()) << i << " " << j;
            EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(j))) << j;
        }
        EXPECT_LE(bar->mapTo(r.dialog.get(), QPoint(bar->width(), 0)).x(), r.dialog->width()) << i;
        for (QWidget *w : r.dialog->tabs()->widget(i)->findChildren<QWidget *>()) {
            QString text;
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            else if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                text = g->title();
            EXPECT_FALSE(text.contains(QStringLiteral("ASCOM"))) << w->objectName().toStdString();
        }
        if (!shots.isEmpty())
            r.dialog->grab().save(QStringLiteral("%1/telescope-options-%2.png").arg(shots).arg(i));
    }
    EXPECT_EQ(r.child<QCheckBox>("chkAscomUseFocuser")->text(), QStringLiteral("Utiliser un focuser INDI"));
}

TEST(TelescopeOptionsDialog, RefusedOkStaysOpenWithItsEdits)
{
    Rig r;
    r.dialog->openOn(4);
    EXPECT_EQ(r.dialog->tabs()->currentIndex(), 4);
    r.child<QLineEdit>("txtOptionsAlphaP")->setText(QStringLiteral("Est"));
    r.child<QLineEdit>("txtOptionsTimerValuePos")->setText(QStringLiteral("10001"));
    r.child<QPushButton>("cmdOptionsOK")->click();
    EXPECT_TRUE(r.dialog->isVisible());
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    EXPECT_TRUE(r.sink.boxes()[0].text.contains(r.texts.text(5299)));
    EXPECT_EQ(r.child<QLineEdit>("txtOptionsTimerValuePos")->text(), QStringLiteral("500"));
    EXPECT_EQ(r.child<QLineEdit>("txtOptionsAlphaP")->text(), QStringLiteral("Est"));
    EXPECT_EQ(r.params.get(StrKey::Thc_label_alpha_plus), QStringLiteral("Alpha +"));
    r.child<QPushButton>("cmdOptionsOK")->click();
    EXPECT_FALSE(r.dialog->isVisible());
    EXPECT_EQ(r.params.get(StrKey::Thc_label_alpha_plus), QStringLiteral("Est"));
}

// The trace file typed relative to the program's current folder is kept whole: the setting
// and the next showing name it whole, and the trace is still written there once the current
// folder has moved on. A whole path and an empty box are kept as they are.
TEST(TelescopeOptionsDialog, ATraceFileTypedInAFolderIsWrittenThereFromAnotherFolder)
{
    struct Case {
        const char *name;
        QString typed;
        QString expected; // relative to the folder of the moment; "=" for the text as typed
    };
    const Case cases[] = {
        {"in a sub-folder", QStringLiteral("journaux/monture.dbg"), QStringLiteral("journaux/monture.dbg")},
        {"with dots", QStringLiteral("./journaux/../journaux/monture.dbg"), QStringLiteral("journaux/monture.dbg")},
        {"whole", QStringLiteral("/nulle/part/monture.dbg"), QStringLiteral("=")},
        {"empty", QString(), QStringLiteral("=")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        QTemporaryDir started, later;
        ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("journaux")));
        test::CurrentFolder here(started.path());
        const QString whole = c.expected == u"=" ? c.typed : test::CurrentFolder::here() + QLatin1Char('/') + c.expected;
        r.params.set(IntKey::Thc_debug_trace_in_file, 1); // the trace in a file: its box enabled
        r.dialog->openOn(0);
        auto *box = r.child<QLineEdit>("txtOptionsDebugFile");
        ASSERT_TRUE(box->isEnabled());
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < r.dialog->tabs()->count(); ++i)
            if (r.dialog->tabs()->widget(i)->isAncestorOf(box))
                r.dialog->tabs()->setCurrentIndex(i);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        QTest::mouseClick(r.child<QPushButton>("cmdOptionsOK"), Qt::LeftButton);
        EXPECT_FALSE(r.dialog->isVisible());
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(r.params.get(StrKey::Thc_debug_trace_file), whole);
        r.dialog->openOn(0);
        EXPECT_EQ(box->text(), whole);
        r.dialog->hide();
        if (c.expected == u"=")
            continue;
        TelescopeTrace trace(r.params, r.messages);
        trace.OpenTelescopeTraceFile();
        ASSERT_TRUE(trace.fileOpen());
        trace.ShowTelescopeTrace(QStringLiteral("TELESCOPE :GR#"));
        trace.CloseTelescopeTraceFile();
        EXPECT_TRUE(test::readFile(started.path() + QStringLiteral("/journaux/monture.dbg")).contains("TELESCOPE :GR#"));
    }
}

TEST(TelescopeOptionsDialog, SerialOptionsButtonFollowsTheControllerType)
{
    Rig r;
    r.dialog->openOn(0);
    QPushButton *options = r.child<QPushButton>("cmdSerialOptions");
    r.child<QRadioButton>("optTelescopeControllerType2")->click();
    EXPECT_EQ(options->text(), r.texts.text(5493));
    EXPECT_TRUE(options->isVisible());
    r.child<QRadioButton>("optTelescopeControllerType0")->click();
    EXPECT_TRUE(options->text().isEmpty());
    EXPECT_FALSE(options->isVisible());
    r.child<QRadioButton>("optTelescopeControllerType2")->click();
    r.child<QRadioButton>("optTelescopeInterface1")->click();
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(options->isEnabled());
    // Not connected: no reset.
    r.child<QRadioButton>("optTelescopeInterface0")->click();
    EXPECT_FALSE(r.child<QPushButton>("cmdTelescopeControllerReset")->isEnabled());
}

// The serial options button's help tool tip follows Display_tooltips_help like every other
// help tool tip: none with 0, UI text 1623 (AudeCom) with 1.
TEST(TelescopeOptionsDialog, SerialOptionsToolTipFollowsTheHelpSetting)
{
    for (const int help : {0, 1}) {
        Rig r;
        r.params.set(IntKey::Display_tooltips_help, std::int16_t(help));
        r.dialog->openOn(0);
        r.child<QRadioButton>("optTelescopeControllerType2")->click();
        EXPECT_EQ(r.child<QPushButton>("cmdSerialOptions")->toolTip().toStdString(),
                  help ? "Options pour la platine AudeCom" : "")
            << "Display_tooltips_help=" << help;
    }
}

TEST(TelescopeOptionsDialog, PresetRowsStored)
{
    Rig r;
    r.dialog->openOn(6);
    r.child<QLineEdit>("txtPredefPosName0")->setText(QStringLiteral("Parc"));
    r.child<QLineEdit>("txtPredefPosAz0")->setText(QStringLiteral("180"));
    r.child<QLineEdit>("txtPredefPosAlt0")->setText(QStringLiteral("0"));
    r.child<QLineEdit>("txtPredefPosName2")->setText(QStringLiteral("Z#1"));
    r.child<QLineEdit>("txtPredefPosAz2")->setText(QStringLiteral("0"));
    r.child<QLineEdit>("txtPredefPosAlt2")->setText(QStringLiteral("90"));
    r.child<QPushButton>("cmdOptionsOK")->click();
    EXPECT_EQ(r.params.get(StrKey::Thc_scope_predef_pos),
              QStringLiteral("1;Parc;180;0;-1000;-1000#1;Z 1;0;90;-1000;-1000"));
    EXPECT_EQ(r.stored[2].inUse, 1);
    EXPECT_EQ(r.stored[1].inUse, 0);
}

} // namespace

TEST(TelescopeOptionsDialog, IndiButtonsAndOkAskTheServerWithoutStoppingTheWindow)
{
    // Each INDI button and OK with the INDI interface ask the server first. While it is asked
    // the dialog is greyed but its events go on (a timer ticks); a server that never answers,
    // or refuses, ends in message 5775 with nothing chosen or stored; one that accepts goes on.
    test::SilentServer silent;
    ASSERT_NE(silent.port, 0);
    struct Row {
        const char *name;
        int port; // 0: the rig's accepting server
        bool answers;
    };
    const test::RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    const Row rows[] = {{"never answers", silent.port, false},
                        {"refuses", refusing.port, false},
                        {"accepts", 0, true}};
    for (const Row &row : rows) {
        for (const char *button : {"cmdASCOMTelescopeDriver", "cmdOptionsOK"}) {
            SCOPED_TRACE(std::string(row.name) + " / " + button);
            Rig r;
            if (row.port)
                r.serverPort = row.port;
            r.params.set(IntKey::Telescope_type, 1);
            r.dialog->openOn(0);
            r.child<QRadioButton>("optTelescopeInterface1")->click();
            QPushButton *ok = r.child<QPushButton>("cmdOptionsOK");
            int ticks = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
            ticker.start(10);
            QTest::mouseClick(r.child<QPushButton>(button), Qt::LeftButton);
            // Asked, not yet answered: nothing said, nothing done, the dialog greyed.
            EXPECT_TRUE(r.sink.boxes().empty());
            EXPECT_EQ(r.mountChosen, 0);
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_EQ(r.params.get(IntKey::Telescope_type), 1);
            QElapsedTimer t;
            t.start();
            int ticksAtAnswer = -1;
            while (ticksAtAnswer < 0 && t.elapsed() < 10000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (ok->isEnabled())
                    ticksAtAnswer = ticks;
            }
            ASSERT_GE(ticksAtAnswer, 0) << "no answer";
            if (row.port == silent.port) {
                EXPECT_GT(ticksAtAnswer, 0) << "no timer event ran while the server was asked";
            }
            const bool isOk = QLatin1String(button) == QLatin1String("cmdOptionsOK");
            if (row.answers) {
                EXPECT_TRUE(r.sink.boxes().empty());
                EXPECT_EQ(r.mountChosen, isOk ? 0 : 1);
                EXPECT_EQ(r.params.get(IntKey::Telescope_type), isOk ? 2 : 1);
                EXPECT_EQ(r.dialog->isVisible(), !isOk);
            } else {
                ASSERT_EQ(r.sink.boxes().size(), 1u);
                EXPECT_EQ(r.sink.boxes()[0].text, r.texts.text(5775));
                EXPECT_EQ(r.mountChosen, 0);
                EXPECT_EQ(r.params.get(IntKey::Telescope_type), 1);
                EXPECT_TRUE(r.dialog->isVisible());
                EXPECT_TRUE(r.child<QPushButton>("cmdOptionsCancel")->isEnabled());
            }
        }
    }
}

// The program's wiring gives the serial options button its Aude window. Found unconnected, the
// click says so as a fault of the program (error icon, "Erreur interne" with the button's
// caption), never as a feature to come.
TEST(TelescopeOptionsDialog, AnUnconnectedSerialOptionsWindowIsAFaultOfTheProgram)
{
    Rig r;
    r.dialog->openOn(0);
    r.child<QRadioButton>("optTelescopeControllerType2")->click();
    QPushButton *options = r.child<QPushButton>("cmdSerialOptions");
    ASSERT_TRUE(options->isVisible());
    ASSERT_TRUE(options->isEnabled());
    r.sink.clear();
    QTest::mouseClick(options, Qt::LeftButton);
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    EXPECT_EQ(r.sink.boxes()[0].icon, core::MessageIcon::Error);
    QString caption = r.texts.text(5493);
    caption.remove(QLatin1Char('&'));
    EXPECT_EQ(r.sink.boxes()[0].text,
              QStringLiteral("Erreur interne\r\n« %1 » n'est relié à aucune commande du programme.").arg(caption.trimmed()));
}
