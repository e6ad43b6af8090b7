// The program's file dialogs open where the user's files are, never in the folder the program
// happened to be started from: the observation-program editor's "Enregistrer sous" and
// "Ouvrir" with no folder kept yet open in the documents folder, whatever the process's
// working folder; a kept folder that still exists is where they open.
#include "observatory/windows/programeditorwindow.h"
#include "observatory/wiring/observatoryservice.h"
#include "support/runningprogram.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>

using namespace qor;

namespace {

class FileDialogs : public test::RunningProgram {};

} // namespace

TEST_F(FileDialogs, TheProgramEditorsDialogsOpenInTheDocumentsFolderNotTheWorkingFolder)
{
    QTemporaryDir elsewhere, kept;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    observatory::ObservatoryService &observatory = app->services()->observatory();
    observatory.ShowProgramEditor();
    observatory::ProgramEditorWindow *editor = observatory.programEditor();
    ASSERT_NE(editor, nullptr);
    const QString documents = QDir(dir.path()).absolutePath();
    struct Row {
        const char *button;
        QString keptFolder, expected;
    } rows[] = {
        {"cmdSaveAs", QString(), documents},
        {"cmdLoad", QString(), documents},
        {"cmdSaveAs", QStringLiteral("/nonexistent/qor/programs"), documents},
        {"cmdSaveAs", kept.path(), QDir(kept.path()).absolutePath()},
    };
    for (const Row &r : rows) {
        app->params().set(core::StrKey::Tarv_obsprog_default_path, r.keptFolder);
        QString shown;
        bool isFileDialog = false;
        test::ModalCloser closer;
        closer.beforeClose = [&](QWidget *m) {
            if (auto *d = qobject_cast<QFileDialog *>(m)) {
                isFileDialog = true;
                shown = d->directory().absolutePath();
            }
        };
        QPushButton *b = editor->button(QString::fromLatin1(r.button));
        ASSERT_NE(b, nullptr) << r.button;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(isFileDialog) << r.button;
        EXPECT_EQ(shown.toStdString(), r.expected.toStdString()) << r.button << " kept " << r.keptFolder.toStdString();
        EXPECT_NE(shown.toStdString(), QDir(elsewhere.path()).absolutePath().toStdString()) << r.button;
    }
    QDir::setCurrent(saved);
}
