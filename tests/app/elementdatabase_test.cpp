// The element database in the running program: Ctrl+A from a tool-bar box opens its window,
// an import through the import dialog, an edit, the program's end and a new start keep or
// discard exactly what the user answered.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "elements/wiring/elementdatabase.h"
#include "app/mainwindow.h"
#include "app/smallwindows.h"
#include "app/services.h"
#include "core/messages.h"
#include "elements/windows/elementwindow.h"
#include "support/testsupport.h"

#include "../elements/elementstestpeers.h"

using namespace qor::app;

namespace {

QString settings(const QString &data)
{
    return QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                          "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2025\r\nDate_hours=21\r\n")
        .arg(data);
}

// n asteroids in Qor's own format.
QByteArray qorFile(int n)
{
    QByteArray text = "QOR-ELEMENTS 1\r\n";
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("1;%1;Objet %1;%2;2.5;2.25;0.1;10;20;5;2460000.5;2460600.5;12.5;0.15;0;0;0;0;3\r\n")
                    .arg(i)
                    .arg(i % 360)
                    .toUtf8();
    return text;
}

TEST(ElementDatabaseInTheProgram, ImportEditEndAndStartAgainKeepWhatTheUserChose)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    struct Row {
        const char *name;
        qor::core::MessageButton answer;
        int imported;
        int records;      // after the new start
        bool startNotice; // the new start says it reads the asteroids (a file of 1,000,001 bytes or more)
    } rows[] = {{"yes keeps the import and the edit", qor::core::Yes, 3000, 3000, false},
                {"no keeps nothing", qor::core::No, 3000, 0, false},
                {"a large table is announced at the start", qor::core::Yes, 6000, 6000, true}};
    for (const Row &row : rows) {
        QTemporaryDir dir;
        AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = dir.path();
        env.interactive = false;
        qor::test::writeFile(dir.filePath(QStringLiteral("qor.ini")), settings(data).toUtf8());
        const QString source = dir.filePath(QStringLiteral("objets.qor"));
        qor::test::writeFile(source, qorFile(row.imported));
        {
            qor::core::RecordingMessageSink sink;
            Application app(QStringList{QStringLiteral("qor")}, &sink, env);
            ASSERT_TRUE(app.start());
            MainWindow *main = app.mainWindow();
            main->show();
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main));
            // Ctrl+A on the chart opens the element window (in a tool-bar box it selects the
            // box's text).
            main->picMap()->setFocus();
            QTest::keyClick(main->picMap(), Qt::Key_A, Qt::ControlModifier);
            qor::elements::ElementWindow *w = app.services()->elementDatabase().window();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->isVisible()) << row.name;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            // The import dialog: a Qor file of asteroids.
            qor::test::whenModal(QStringLiteral("fmToolACimport"), [&](QDialog *d) {
                d->findChild<QRadioButton *>(QStringLiteral("optAorC0"))->click();
                d->findChild<QRadioButton *>(QStringLiteral("optImportSource0"))->click();
                d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(source);
                auto *format = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
                format->setCurrentIndex(format->findData(547));
                d->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
            });
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdACimport")), Qt::LeftButton);
            ASSERT_EQ(app.services()->elementDatabase().repository().ElementCount(), row.imported) << row.name;
            if (row.imported == 3000) {
                EXPECT_EQ(w->rowCount(), 3000);
            }
            // An edit of the first row's eccentricity.
            auto *e = w->findChild<QLineEdit *>(QStringLiteral("txtACOE3"));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("0.2"));
            QTest::keyClick(e, Qt::Key_Return);
            // The program ends with the window open: one question, answered.
            sink.clear();
            sink.presetAnswer(row.answer);
            main->exitProgram(false);
            std::vector<QString> questions;
            for (const auto &b : sink.boxes())
                if (b.text == app.texts().text(712))
                    questions.push_back(b.title);
            EXPECT_EQ(questions, std::vector<QString>{app.texts().text(757)}) << row.name;
        }
        // A new start.
        qor::core::RecordingMessageSink sink;
        Application again(QStringList{QStringLiteral("qor")}, &sink, env);
        ASSERT_TRUE(again.start());
        const auto &repo = again.services()->elementDatabase().repository();
        ASSERT_EQ(repo.ElementCount(), row.records) << row.name;
        const QString notice = again.messageWindow()->lblMsg()->text();
        EXPECT_EQ(notice == again.texts().text(6642), row.startNotice) << row.name << ": " << notice.toStdString();
        EXPECT_FALSE(again.messageWindow()->isVisible()) << row.name;
        if (row.records > 0) {
            EXPECT_EQ(repo.table().record(1).Elements.Eccentricity, 0.2) << row.name;
        }
        again.mainWindow()->exitProgram(false);
    }
}

} // namespace
