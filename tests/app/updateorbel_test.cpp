// The start argument "/update_orbel" in the running program: the batch update runs from the
// settings without the user (its messages to standard error), then the main window closes;
// the user's element database is left as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QThread>

#include "app/application.h"
#include "elements/wiring/elementdatabase.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "core/messages.h"
#include "support/testsupport.h"

using namespace qor::app;

namespace {

const QByteArray CeresBowell =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
    "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917\n";

TEST(UpdateOrbel, RunsTheBatchUpdateAndEnds)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("orbel"));
    QDir().mkpath(out);
    const QString astorb = dir.filePath(QStringLiteral("astorb.dat"));
    qor::test::writeFile(astorb, CeresBowell + CeresBowell);
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    qor::test::writeFile(QDir(dir.path()).filePath(QStringLiteral("qor.ini")),
                         QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                        "Oe_out_dir=%2\r\nOe_path_astorb=%3\r\nOe_upd_sel=1,0,0,0,0,0,0,0\r\n")
                             .arg(data, out, astorb)
                             .toUtf8());
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor"), QStringLiteral("/update_orbel")}, &sink, env);
    app.start();
    for (const char *f : {"ast_500.qor", "ast_1000.qor", "ast_2000.qor"})
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QString::fromLatin1(f)))) << f;
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(app.services()->elementDatabase().repository().ElementCount(), 0);
    QElapsedTimer t;
    t.start();
    while (app.mainWindow() && app.mainWindow()->isVisible() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    EXPECT_FALSE(app.mainWindow() && app.mainWindow()->isVisible());
    // A second run without an output folder reports on standard error and gives status 1.
    app.params().set(qor::core::StrKey::Oe_out_dir, QString());
    EXPECT_EQ(app.services()->elementDatabase().runBatchUpdateHeadless(), 1);
    EXPECT_TRUE(sink.boxes().empty());
}

} // namespace

namespace {

// Ctrl+Shift+U in the main window opens the batch-update window (on no menu) with the settings.
TEST(UpdateOrbel, CtrlShiftAltEOpensTheUpdateWindow)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    qor::test::writeFile(QDir(dir.path()).filePath(QStringLiteral("qor.ini")),
                         QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                        "Oe_out_dir=/elsewhere/orbel\r\n")
                             .arg(data)
                             .toUtf8());
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    app.start();
    ASSERT_NE(app.mainWindow(), nullptr);
    app.mainWindow()->show();
    app.mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow()));
    // Ctrl+Shift+Alt+E reaches the chart's key preview as one key press (a simulated click
    // would press the modifier keys one by one first).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QApplication::sendEvent(app.mainWindow(), &press);
    QWidget *update = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fmToolACupdate"))
            update = w;
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isVisible());
    EXPECT_EQ(update->findChild<QLineEdit *>(QStringLiteral("txtOutputDir"))->text(), QStringLiteral("/elsewhere/orbel"));
    EXPECT_TRUE(sink.boxes().empty());
    QTest::keyClick(update, Qt::Key_Escape);
    EXPECT_FALSE(update->isVisible());
    app.mainWindow()->hide();
}

} // namespace
