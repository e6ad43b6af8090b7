// The program's real boxes for files that could not be saved or read: the text names the file
// and says what happened, in French, and the box holds it whole on a 1280 × 800 screen.
#include "app/application.h"
#include "app/qtmessagesink.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>

using namespace qor;

TEST(FileBoxes, AFailedSaveOrReadingNamesTheFileAndSaysWhatHappened)
{
    QTemporaryDir dir;
    app::AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    core::RecordingMessageSink unused;
    app::Application program(QStringList{QStringLiteral("qor")}, &unused, env);

    const core::UiTexts texts;
    app::QtMessageSink boxes;
    core::Messages messages(texts, boxes);
    const QString ac = QStringLiteral("/home/observateur/.local/share/Qorw/vur.ac");
    struct Row {
        const char *name;
        std::function<void()> show;
        QStringList parts; // each must be read in the box
    } rows[] = {
        {"fullDisk", [&] { messages.MsgFileError(8632, ac, ENOSPC, -1); }, {ac, texts.text(9301)}},
        {"fifo", [&] { messages.MsgFileError(681, ac, vur::files::NotRegularError, -1); }, {ac, texts.text(9340)}},
        {"neverDownloaded", [&] { messages.MsgResText(9343, QStringLiteral("/home/observateur/.local/share/Qorw/vur.etd"), 0); },
         {texts.text(9343)}},
    };
    const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
    for (const Row &row : rows) {
        QString shown;
        QRect frame;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            frame = box->frameGeometry();
            if (!shots.isEmpty())
                box->grab().save(shots + QStringLiteral("/filebox-%1.png").arg(QLatin1String(row.name)));
            QTest::keyClick(box, Qt::Key_Return);
        });
        row.show();
        for (const QString &part : row.parts)
            EXPECT_TRUE(shown.contains(part)) << row.name << ": " << shown.toStdString();
        EXPECT_LE(frame.width(), 1280) << row.name;
        EXPECT_LE(frame.height(), 800) << row.name;
    }
}
