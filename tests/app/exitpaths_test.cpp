// Every way the program ends asks the windows that hold unsaved edits, shown or hidden: the
// File menu's exit, the main window's close box, "quit;" on the command socket (a real client
// on the loop-back address), the desktop session's end and SIGTERM. The observation-program
// editor holds a program loaded from a file and then edited; the answer Yes writes the edit
// into that file.
#include "app/sessionend.h"
#include "elements/wiring/elementdatabase.h"
#include "elements/windows/elementwindow.h"
#include "observatory/wiring/observatoryservice.h"
#include "observatory/windows/programeditorwindow.h"
#include "support/runningprogram.h"
#include "support/killedwrite.h"
#include "support/socketrequest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <future>

using namespace qor;
using qor::test::RunningProgram;

namespace {

enum class ExitPath { Menu, CloseBox, SocketQuit, SessionEnd, Sigterm };

struct PathRow {
    const char *name;
    ExitPath path;
};

const PathRow kPaths[] = {
    {"Fichier > Quitter", ExitPath::Menu},
    {"the main window's close box", ExitPath::CloseBox},
    {"quit; on the command socket", ExitPath::SocketQuit},
    {"the desktop session's end", ExitPath::SessionEnd},
    {"SIGTERM", ExitPath::Sigterm},
};

class ExitPaths : public RunningProgram {
protected:
    // The program editor with a program read from a file, then an edit of its sequence's
    // description; shown or hidden by its Close button (whose question is answered No).
    observatory::ProgramEditorWindow &editedProgram(bool hidden)
    {
        observatory::ObservatoryService &observatory = app->services()->observatory();
        observatory.ShowProgramEditor();
        observatory::ProgramEditorWindow *editor = observatory.programEditor();
        EXPECT_NE(editor, nullptr);
        programFile = dir.filePath(QStringLiteral("nuit.tarv"));
        EXPECT_TRUE(editor->WriteProgramFile(programFile));
        EXPECT_TRUE(editor->LoadProgramFile(programFile));
        auto *description = editor->findChild<QLineEdit *>(QStringLiteral("txtSeqDescription"));
        EXPECT_NE(description, nullptr);
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("M51 en LRGB"));
        if (hidden) {
            sink.presetAnswer(core::No);
            QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
            EXPECT_FALSE(editor->isVisible());
        }
        sink.clear();
        return *editor;
    }

    // Ends the program by one of its ways and lets events run until its main window closed.
    void end(ExitPath path)
    {
        switch (path) {
        case ExitPath::Menu: w->entry(QStringLiteral("ExitMenuItem"))->trigger(); break;
        case ExitPath::CloseBox: w->close(); break;
        case ExitPath::SocketQuit: {
            auto client = std::async(std::launch::async, [this] { return test::SocketRequest(port, "quit;"); });
            while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(client.get(), QByteArray("OK\r\n"));
            break;
        }
        case ExitPath::SessionEnd: app->sessionEnd()->end(true); break;
        case ExitPath::Sigterm: std::raise(SIGTERM); break;
        }
        EXPECT_TRUE(test::waitFor([this] { return w->isClosing(); }, 10000));
        QCoreApplication::processEvents();
    }

    // Answers given in advance and not used (a question that never came) are dropped, so
    // that they do not answer the next run's questions.
    void dropUnusedAnswers()
    {
        while (sink.ask(core::MessageIcon::Question, QStringLiteral("?"), QStringLiteral("?"), core::Yes | core::No, core::Cancel) !=
               core::Cancel) {
        }
        sink.clear();
    }

    int questions(int title) const
    {
        int n = 0;
        for (const auto &b : sink.boxes())
            n += b.title == app->texts().text(title) ? 1 : 0;
        return n;
    }

    QString programFile;
};

} // namespace

// A program left in the editor (hidden by its Close button, the program kept, or still
// shown): each way out asks once, and Yes writes the edit into the program's file.
TEST_F(ExitPaths, EveryWayOutAsksTheProgramEditorOnceAndYesSavesTheEdit)
{
    for (bool hidden : {true, false}) {
        for (const PathRow &row : kPaths) {
            SCOPED_TRACE(std::string(row.name) + (hidden ? ", editor hidden" : ", editor shown"));
            restart();
            dropUnusedAnswers();
            editedProgram(hidden);
            ASSERT_FALSE(test::readFile(programFile).contains("M51 en LRGB"));
            sink.presetAnswer(core::Yes);
            end(row.path);
            EXPECT_EQ(questions(8456), 1);
            EXPECT_TRUE(test::readFile(programFile).contains("M51 en LRGB")) << "the edit was lost";
        }
    }
}

// The element database changed while its window was hidden (an automation step, a download):
// every way out asks whether to save it, once.
TEST_F(ExitPaths, EveryWayOutAsksAboutTheElementDatabaseOnce)
{
    for (const PathRow &row : kPaths) {
        SCOPED_TRACE(row.name);
        restart();
        app->services()->elementDatabase().repository().HasChanged = true;
        sink.clear();
        end(row.path);
        EXPECT_EQ(questions(757), 1);
    }
}

// When the session ends without leave to ask (a forced shut-down), nobody answers: the
// questions take their default answer on standard error, never a box left open on a screen
// that is going away, and the program still ends with its settings written.
TEST_F(ExitPaths, ASessionEndWithoutLeaveToAskEndsWithoutABox)
{
    editedProgram(true);
    app->params().set(core::IntKey::Ra_h, 7);
    app->sessionEnd()->end(false);
    EXPECT_TRUE(test::waitFor([this] { return w->isClosing(); }, 10000));
    EXPECT_EQ(questions(8456), 0);
    EXPECT_TRUE(test::readFile(dir.filePath(QStringLiteral("qor.ini"))).contains("Ra_h=7"));
}

// A settings file the user made read-only is left as it is at the end: "setra=7.5;quit;" on
// the command socket ends the program, whose settings cannot be saved; the box names the
// file, its folder and the reason (the file is read-only), and Retry meets the same refusal.
TEST_F(ExitPaths, AReadOnlySettingsFileStaysAsItIsAndTheUserIsTold)
{
    const QString ini = dir.filePath(QStringLiteral("qor.ini"));
    ASSERT_TRUE(QFileInfo(ini).isFile());
    const QByteArray before = test::readFile(ini);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0444), 0);
    sink.clear();
    sink.presetAnswer(core::Retry);
    sink.presetAnswer(core::Cancel);
    auto client = std::async(std::launch::async, [this] { return test::SocketRequest(port, "setra=7.5;quit;"); });
    while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(client.get(), QByteArray("OK\r\n"));
    EXPECT_TRUE(test::waitFor([this] { return w->isClosing(); }, 10000));
    QCoreApplication::processEvents();

    EXPECT_EQ(test::readFile(ini), before) << "the file stays as the user left it";
    EXPECT_EQ(QFileInfo(ini).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther), 0);
    int told = 0;
    for (const auto &b : sink.boxes())
        if (b.text.contains(app->texts().text(9531))) {
            ++told;
            EXPECT_TRUE(b.text.contains(QStringLiteral("qor.ini"))) << b.text.toStdString();
            EXPECT_TRUE(b.text.contains(QDir::toNativeSeparators(dir.path()))) << b.text.toStdString();
            // The reason is the file's own: read-only, not a folder the user may not enter.
            EXPECT_TRUE(b.text.contains(QStringLiteral("Le fichier est en lecture seule"))) << b.text.toStdString();
            EXPECT_FALSE(b.text.contains(app->texts().text(9303))) << b.text.toStdString();
        }
    EXPECT_EQ(told, 2) << "asked again after Retry";
    EXPECT_TRUE(test::WriterTemporaries(dir.path()).filter(QRegularExpression(QStringLiteral("^\\.qor\\.ini"))).isEmpty());
}
