// The observation-program editor offscreen, driven by real clicks and keys: 50 sequences and
// then the refusal, the list commands, typing refused characters, the unsaved-changes
// question, save and reload through the .tarv files, Escape and the system close, and a
// picture of the window to look at.
#include "observatory/windows/programeditorwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/programs/programfile.h"
#include "observatory/programs/programstring.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;

namespace {

class ProgramEditor : public ::testing::Test {
protected:
    ProgramEditor() : messages(texts, sink)
    {
        params.set(core::IntKey::Date_format, 0);
        params.set(core::IntKey::Display_tooltips_help, 1);
    }

    ProgramEditorServices services()
    {
        ProgramEditorServices s;
        s.localJulianDayNow = [] { return 2461389.125; }; // 14/12/2026 15:00 on the PC clock
        s.openFileName = [this](const QString &) { return openName; };
        s.saveFileName = [this](const QString &) { return saveName; };
        return s;
    }

    template <class T>
    static T *child(QWidget &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }

    static void click(QWidget &w, const QString &name, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *c = w.findChild<QWidget *>(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        ASSERT_TRUE(c->isEnabled()) << name.toStdString();
        // Check boxes and option buttons take the click on their indicator.
        const bool indicator = qobject_cast<QCheckBox *>(c) || qobject_cast<QRadioButton *>(c);
        QTest::mouseClick(c, Qt::LeftButton, mods, indicator ? QPoint(7, c->height() / 2) : c->rect().center());
    }

    static void type(QWidget &w, const QString &name, const QString &text)
    {
        auto *e = w.findChild<QLineEdit *>(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }

    QString lastBox() const { return sink.boxes().empty() ? QString() : sink.boxes().back().text; }

    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    QTemporaryDir dir;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages;
    QString openName, saveName;
};

TEST_F(ProgramEditor, FiftySequencesThenRefusalSaveAndReload)
{
    ProgramEditorWindow w(params, texts, messages, services());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), "Programme d'observations TARV");
    EXPECT_FALSE(child<QPushButton>(w, "cmdRemoveSequence")->isEnabled());

    // The first sequence: a program description, a light sequence with R and G.
    QTest::keyClicks(child<QWidget>(w, "txtDescription"), QStringLiteral("Nuit d'hiver"));
    type(w, "txtSeqDescription", QStringLiteral("M42 en couleurs"));
    click(w, "chkSeqFilter(0)");
    click(w, "chkSeqFilter(1)");
    click(w, "chkSeqFilter(3)");
    type(w, "txtSeqExpNum(0)", QStringLiteral("5"));
    type(w, "txtSeqExpLen(1)", QStringLiteral("120,5"));
    EXPECT_TRUE(child<QLineEdit>(w, "txtSeqExpLen(0)")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "txtSeqExpLen(2)")->isEnabled());
    // Guiding: "on" makes its exposure box available.
    EXPECT_FALSE(child<QLineEdit>(w, "txtSeqAgExp")->isEnabled());
    click(w, "chkSeqAg(0)");
    EXPECT_TRUE(child<QLineEdit>(w, "txtSeqAgExp")->isEnabled());
    // A folder name that would cut the program line is refused as typed.
    click(w, "optSeqFolder(2)");
    type(w, "txtSeqFolder", QStringLiteral("nuit;1"));
    QTest::qWait(10);
    EXPECT_EQ(child<QLineEdit>(w, "txtSeqFolder")->text(), "nuit1");
    EXPECT_EQ(lastBox(), texts.text(10780));
    sink.clear();

    // Sequences 2 to 50, the second one a dark.
    click(w, "cmdAddSequence");
    click(w, "optSeqType(1)");
    EXPECT_EQ(child<QLineEdit>(w, "txtSeqFileRoot")->text(), "dark");
    EXPECT_TRUE(child<QRadioButton>(w, "optSeqCap(1)")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, "chkSeqFilter(0)")->isEnabled());
    for (int i = 3; i <= 50; ++i)
        click(w, "cmdAddSequence");
    EXPECT_EQ(child<QLineEdit>(w, "txtNbSequences")->text(), "50");
    EXPECT_EQ(child<QLineEdit>(w, "txtCurrentSequence")->text(), "50");
    EXPECT_TRUE(sink.boxes().empty());
    click(w, "cmdAddSequence");
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(lastBox(), texts.text(8457));
    EXPECT_EQ(sink.boxes().back().icon, core::MessageIcon::Warning);
    EXPECT_EQ(w.model().count(), 50);

    // Ctrl alone jumps to the first; Shift steps by one.
    click(w, "cmdPrevioustSequence", Qt::ControlModifier);
    EXPECT_EQ(child<QLineEdit>(w, "txtCurrentSequence")->text(), "1");
    EXPECT_EQ(child<QLineEdit>(w, "txtSeqDescription")->text(), "M42 en couleurs");
    click(w, "cmdNextSequence", Qt::ShiftModifier);
    EXPECT_EQ(child<QLineEdit>(w, "txtCurrentSequence")->text(), "2");
    EXPECT_TRUE(child<QRadioButton>(w, "optSeqType(1)")->isChecked());
    click(w, "cmdNextSequence", Qt::ControlModifier);
    EXPECT_EQ(child<QLineEdit>(w, "txtCurrentSequence")->text(), "50");

    // Save As writes the file; the caption names it.
    saveName = dir.filePath(QStringLiteral("hiver"));
    click(w, "cmdSaveAs");
    EXPECT_EQ(w.windowTitle(), "Programme d'observations TARV [hiver]");
    ASSERT_TRUE(QFileInfo::exists(saveName));
    const ObservationProgram saved = w.model().program();
    EXPECT_EQ(saved.sequences[0][SeqFilters], "@r(R1,G2)");
    EXPECT_EQ(saved.sequences[0][SeqExpNum], "(5,1)");
    EXPECT_EQ(saved.sequences[0][SeqExpLen], "(1,120.5)");
    EXPECT_EQ(saved.sequences[0][SeqFolder], "nuit1");
    EXPECT_EQ(saved.sequences[0][SeqAg], "100");
    EXPECT_EQ(saved.sequences[1][SeqType], "dark");

    // A fresh editor loads it back whole.
    ProgramEditorWindow other(params, texts, messages, services());
    other.setAttribute(Qt::WA_DeleteOnClose, false);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    openName = saveName;
    click(other, "cmdLoad");
    EXPECT_TRUE(sink.boxes().size() == 1u) << lastBox().toStdString();
    EXPECT_EQ(other.windowTitle(), "Programme d'observations TARV [hiver]");
    EXPECT_EQ(other.model().program(), saved);
    EXPECT_EQ(child<QLineEdit>(other, "txtNbSequences")->text(), "50");
    EXPECT_EQ(child<QLineEdit>(other, "txtSeqExpLen(1)")->text(), "120.5");
    EXPECT_TRUE(child<QPushButton>(other, "cmdRemoveSequence")->isEnabled());
    // Nothing changed since the load: closing asks nothing.
    sink.clear();
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_TRUE(sink.boxes().empty()) << lastBox().toStdString();
    EXPECT_FALSE(other.isVisible());

    // A damaged file changes nothing: the editor, its file and its snapshot stay.
    QFile bad(dir.filePath(QStringLiteral("abime.tarv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("&&2\r\n%%x\r\n#:#;00000:#:#:#:i,0,0:s;p:c:s:#:#;#;#;0;51;$\r\n");
    bad.close();
    openName = bad.fileName();
    other.show();
    click(other, "cmdLoad");
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_TRUE(lastBox().startsWith(texts.text(8452))) << lastBox().toStdString();
    EXPECT_EQ(other.programFilePath(), saveName);
    EXPECT_EQ(other.model().program(), saved);
}

TEST_F(ProgramEditor, ListMenuQuestionsAndUnsavedChanges)
{
    ProgramEditorWindow w(params, texts, messages, services());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < 4; ++i)
        click(w, "cmdAddSequence");
    // Remove asks; No keeps the sequence, Yes removes it.
    sink.presetAnswer(core::No);
    click(w, "cmdRemoveSequence");
    EXPECT_EQ(lastBox(), texts.text(8466));
    EXPECT_EQ(w.model().count(), 5);
    sink.presetAnswer(core::Yes);
    click(w, "cmdRemoveSequence");
    EXPECT_EQ(w.model().count(), 4);

    // Clear all through the menu: duplicate is then unavailable until an add.
    sink.presetAnswer(core::Yes);
    click(w, "cmdSequenceMenu");
    QMenu *menu = w.sequenceMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    QAction *clear = nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == u"MenuItemClearSequences")
            clear = a;
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(clear).center());
    EXPECT_EQ(lastBox(), texts.text(8467));
    EXPECT_EQ(w.model().count(), 1);
    EXPECT_FALSE(w.model().duplicateAvailable);
    EXPECT_FALSE(child<QPushButton>(w, "cmdRemoveSequence")->isEnabled());

    // An edit of the shown sequence alone makes Close ask; No hides without saving.
    sink.clear();
    type(w, "txtSeqExpNum(3)", QStringLiteral("9"));
    sink.presetAnswer(core::No);
    click(w, "cmdClose");
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("La configuration courante a été modifié sans être sauvegardée.")));
    EXPECT_EQ(sink.boxes().back().title, texts.text(8456));
    EXPECT_FALSE(w.isVisible());
    // The program survives the hiding.
    EXPECT_EQ(w.model().program().sequences[0][SeqExpNum], "9");

    // Adjusting the dates without a start date refuses.
    w.show();
    sink.clear();
    click(w, "cmdAdjustDate");
    EXPECT_EQ(lastBox(), texts.text(8584));
    EXPECT_EQ(sink.boxes().back().icon, core::MessageIcon::Error);
    // With a start date a week ago at 21:30, the dates move to tonight.
    QLabel *label = child<QLabel>(w, "lblStartupStartDate");
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(w, "txtStartupStartDate")->isEnabled());
    type(w, "txtStartupStartDate", QStringLiteral("2461382,39583"));
    QTest::keyClick(child<QLineEdit>(w, "txtStartupStartDate"), Qt::Key_Return);
    EXPECT_EQ(label->text(), "07/12/2026 21:30:00");
    click(w, "cmdAdjustDate");
    EXPECT_EQ(child<QLineEdit>(w, "txtStartupStartDate")->text(), "2461389,39583");
    EXPECT_EQ(label->text(), "14/12/2026 21:30:00");

    // Reset asks, then gives a new program without file.
    sink.presetAnswer(core::Yes);
    click(w, "cmdReset");
    EXPECT_EQ(lastBox(), texts.text(8459));
    EXPECT_TRUE(child<QRadioButton>(w, "optStartupStartDate(0)")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(w, "txtStartupStartDate")->text().isEmpty());
    EXPECT_EQ(label->text(), "Date et heure spécifiées");
}

// The program's wiring connects every command of the editor. One left unconnected says so as
// a fault of the program (error icon, "Erreur interne"), never as a feature to come; connected,
// the click runs the command and shows nothing.
TEST_F(ProgramEditor, AnUnconnectedCommandIsAFaultOfTheProgram)
{
    struct Row {
        const char *button;
        const char *caption;
    } rows[] = {
        {"cmdCameraTemperature(0)", "Refroidir"},
        {"cmdCameraTemperature(1)", "Réchauffer"},
        {"cmdShutdownObs", "Arrêter l'observatoire"},
        {"cmdLoad", "Ouvrir…"},
        {"cmdSaveAs", "Enregistrer sous…"},
    };
    for (const bool connected : {false, true}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.button) + (connected ? ", connected" : ", unconnected"));
            int ran = 0;
            ProgramEditorServices s = services();
            if (connected) {
                s.cameraTemperature = [&](int, const ObservationProgram &) { ++ran; };
                s.shutdownObservatory = [&] { ++ran; };
                // The file dialogs, cancelled.
                s.openFileName = [&](const QString &) { ++ran; return QString(); };
                s.saveFileName = [&](const QString &) { ++ran; return QString(); };
            } else {
                s.openFileName = nullptr;
                s.saveFileName = nullptr;
            }
            ProgramEditorWindow w(params, texts, messages, s);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            sink.clear();
            click(w, QString::fromUtf8(r.button));
            if (connected) {
                EXPECT_EQ(ran, 1);
                EXPECT_TRUE(sink.boxes().empty()) << lastBox().toStdString();
            } else {
                ASSERT_EQ(sink.boxes().size(), 1u);
                EXPECT_EQ(sink.boxes().back().icon, core::MessageIcon::Error);
                EXPECT_EQ(lastBox(), QStringLiteral("Erreur interne\r\n« %1 » n'est relié à aucune commande du programme.")
                                         .arg(QString::fromUtf8(r.caption)));
                EXPECT_FALSE(lastBox().contains(QStringLiteral("pas encore disponible")));
            }
        }
    }
}

TEST_F(ProgramEditor, SystemCloseUnloadsAndPictureIsFrench)
{
    QPointer<ProgramEditorWindow> w = new ProgramEditorWindow(params, texts, messages, services());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    QTest::qWait(50);
    EXPECT_EQ(child<QPushButton>(*w, "cmdSeqFocusPosMap(3)")->toolTip(), texts.text(2375));
    const QString shot = QStringLiteral("/tmp/qor-program-editor.png");
    w->grab().save(shot);
    // Every button reads in French and shows its whole caption.
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (!b->isVisible())
            continue;
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->objectName().toStdString();
    }
    for (QRadioButton *r : w->findChildren<QRadioButton *>()) {
        if (r->isVisible() && !r->text().isEmpty()) {
            EXPECT_GE(r->width(), r->sizeHint().width()) << r->objectName().toStdString();
        }
    }
    w->close();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

} // namespace

#include "observatory/windows/programeditorwiring.h"
#include "observatory/windows/tarvwindow.h"
#include "observatorysim.h"

namespace {

using core::IntKey;
using core::LngKey;

// The editor's buttons on a console connected to the observatory simulator: the exact frames
// the PC controller receives, and the refusals while a program runs.
TEST_F(ProgramEditor, SendsTestsAndStopsOnTheSimulator)
{
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60")});
    ASSERT_TRUE(sim.started());
    sim.pointAt(params);
    LinkServices link;
    link.connectPassword = [] { return QStringLiteral("secret"); };
    link.httpGet = [](const QString &, int) { return QString(); };
    TarvWindow console(params, texts, sink, link);
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    QTest::mouseClick(console.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return console.link().state().programState == ProgramState::Available && console.lamp(16)->state() == LampGreen;
    }, 60000));

    ProgramEditorServices s = services();
    ProgramEditorWindow *editorPtr = nullptr;
    WireConsoleCommands(s, [&console] { return &console; }, [&editorPtr] { return editorPtr; }, sink, texts);
    ProgramEditorWindow w(params, texts, messages, s);
    editorPtr = &w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A light sequence with a position and a file root; the instruments powered at start-up.
    click(w, "chkStartupPowerInstruments");
    click(w, "chkStartupFocuserInit"); // its two settings are not filled in here
    click(w, "optSeqPos(1)");
    type(w, "txtSeqPosRAh", QStringLiteral("5"));
    type(w, "txtSeqPosDEd", QStringLiteral("-5"));
    type(w, "txtSeqFileRoot", QStringLiteral("M42"));
    click(w, "cmdAddSequence");
    click(w, "optSeqType(1)");
    const QString line = BuildProgramString(w.model().program(), 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral(":05h00m00s-05d00'00\":"))) << line.toStdString();

    const auto programFrames = [&sim] {
        QStringList out;
        for (const QString &f : sim.frames())
            if (f.startsWith(u"3<tarv_cmd_obs_prog"))
                out << f.mid(2);
        return out;
    };
    sink.clear();
    click(w, "cmdTestProgram");
    ASSERT_TRUE(QTest::qWaitFor([&] { return programFrames().size() == 1; }, 20000));
    EXPECT_EQ(programFrames().last(), QStringLiteral("tarv_cmd_obs_prog_test;") + line);
    EXPECT_TRUE(sink.boxes().empty()) << lastBox().toStdString();

    // Envoyer asks first; Yes sends and the controller reports the program running.
    sink.presetAnswer(core::Yes);
    click(w, "cmdSendProgram");
    EXPECT_EQ(lastBox(), texts.text(8460));
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.link().state().programState == ProgramState::Running; }, 30000))
        << lastBox().toStdString();
    EXPECT_EQ(programFrames().last(), QStringLiteral("tarv_cmd_obs_prog_start;") + line);

    // While it runs, a second start and the stop are refused with nothing sent.
    sink.clear();
    click(w, "cmdTestProgram");
    EXPECT_TRUE(lastBox().startsWith(texts.text(8563))) << lastBox().toStdString();
    sink.presetAnswer(core::Yes);
    click(w, "cmdShutdownObs");
    EXPECT_EQ(lastBox(), texts.text(8478));
    QTest::qWait(1200);
    EXPECT_EQ(programFrames().size(), 2);

    // Available again: the stop goes out.
    sim.command(QStringLiteral("obsprog 0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return console.link().state().programState == ProgramState::Available; }, 30000));
    sink.presetAnswer(core::Yes);
    click(w, "cmdShutdownObs");
    EXPECT_EQ(lastBox(), texts.text(8476));
    ASSERT_TRUE(QTest::qWaitFor([&] { return programFrames().size() == 3; }, 20000));
    EXPECT_EQ(programFrames().last(), QStringLiteral("tarv_cmd_obs_prog_shutdown;$"));

    // The command shown is the program line, also on the clipboard.
    click(w, "cmdShowCommand");
    EXPECT_EQ(lastBox(), line);
    EXPECT_EQ(sink.boxes().back().title, texts.text(8456));
}

} // namespace
