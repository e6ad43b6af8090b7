// The batch-update window driven by real events: its boxes from and to the settings, Update
// against a loopback HTTP server started by the test (the comet list downloaded, imported and
// exported), and Cancel during a stalled download that ends the run without any file or box.
#include "elements/windows/batchupdatewindow.h"

#include "support/currentfolder.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace qor;
using core::StrKey;

// One comet record, split over two literals that join into a single line with its fields at fixed
// columns. Its length also gives the size the window must show after the download.
const QByteArray HalleyLine = "0001P         1986 02  9.4589  0.574600  0.967990  111.8657   59.0194  162.2422  "
                              "19860205   5.5  4.0  1P/Halley                                                98, 12   \n";

// Finds a child by type and object name. A missing one is reported with its name, but the test
// goes on with the null pointer returned.
template <class T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Ticks only the box given; the others unticked.
void tickOnly(QWidget &w, int box)
{
    // Clicks only the boxes whose state differs from the one wanted. With box 7, the comets, a
    // window that starts with all eight ticked gets seven clicks, on boxes 0 to 6.
    for (int i = 0; i < 8; ++i) {
        auto *c = child<QCheckBox>(w, QStringLiteral("chkSelect%1").arg(i).toLatin1().constData());
        if (c->isChecked() != (i == box))
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
    }
}

TEST(BatchUpdateWindow, LoadsTheSettingsAndEscapeStoresTheBoxes)
{
    test::ElementsEnv env;
    env.params.set(StrKey::Oe_upd_sel, QStringLiteral("0,0,0,0,0,0,0")); // seven values: all ticked
    env.params.set(StrKey::Oe_out_dir, QStringLiteral("/tmp/out"));
    elements::BatchUpdateWindow w(env.params, env.messages, env.dir.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(child<QCheckBox>(w, QStringLiteral("chkSelect%1").arg(i).toLatin1().constData())->isChecked());
    EXPECT_EQ(child<QLineEdit>(w, "txtOutputDir")->text(), QStringLiteral("/tmp/out"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orbital Elements Update"));

    tickOnly(w, 7);
    auto *comets = child<QLineEdit>(w, "txtComObs");
    // The box may come filled from the settings, and typed keys would be added to that text.
    comets->clear();
    QTest::keyClicks(comets, QStringLiteral("/data/cmt.txt"));
    // The key goes to the line edit, which leaves Escape to the window around it; the window
    // closes and stores its boxes.
    QTest::keyClick(comets, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(env.params.get(StrKey::Oe_upd_sel), QStringLiteral("0,0,0,0,0,0,0,1"));
    EXPECT_EQ(env.params.get(StrKey::Oe_path_comobs), QStringLiteral("/data/cmt.txt"));
}

TEST(BatchUpdateWindow, UpdateDownloadsImportsAndExportsTheCometList)
{
    test::ElementsEnv env;
    QTemporaryDir served, out;
    test::writeFile(served.filePath(QStringLiteral("cmt.txt")), HalleyLine);
    test::PythonServer server(test::FileHttpServer, {served.path()});
    ASSERT_GT(server.port, 0);
    elements::BatchUpdateWindow w(env.params, env.messages, env.dir.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Box 7 goes with txtComObs and com_obs.qor. With the other seven unticked, the run fetches
    // nothing but the list served here.
    tickOnly(w, 7);
    auto *outBox = child<QLineEdit>(w, "txtOutputDir");
    outBox->clear();
    QTest::keyClicks(outBox, out.path());
    auto *comets = child<QLineEdit>(w, "txtComObs");
    comets->clear();
    QTest::keyClicks(comets, QStringLiteral("http://127.0.0.1:%1/cmt.txt").arg(server.port));

    QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
    EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes().front().text.toStdString();
    const QByteArray written = test::readFile(QDir(out.path()).filePath(QStringLiteral("com_obs.qor")));
    EXPECT_TRUE(written.contains("Halley")) << written.constData();
    EXPECT_EQ(child<QLineEdit>(w, "txtLegend")->text(), env.texts.text(5017));
    // The size stays on view after a run that succeeded; a cancelled one empties the box.
    EXPECT_EQ(child<QLineEdit>(w, "txtSize")->text(), core::KiloBytesText(HalleyLine.size()));
    EXPECT_FALSE(QFile::exists(QDir(env.dir.path()).filePath(QStringLiteral("vur.acu"))));
    EXPECT_TRUE(child<QPushButton>(w, "cmdUpdate")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cmdCancelTransfer")->isEnabled());
    EXPECT_FALSE(w.running());
}

// A source file or output folder typed relative to the program's current folder is kept whole:
// the boxes and the settings name it whole, and the update still reads and writes there once
// the current folder has moved on. Addresses and whole paths are kept as typed.
TEST(BatchUpdateWindow, PathsTypedInAFolderStillServeFromAnotherFolder)
{
    // Both names are typed relative to the starting folder. "./sortie/" must come out as that
    // folder followed by "/sortie", without the dot and the closing slash.
    struct Case {
        const char *name;
        QString output, comets;   // as typed
        QString wholeOutput;      // relative to the folder of the moment
    };
    const Case cases[] = {
        {"sub-folders", QStringLiteral("sortie"), QStringLiteral("sources/cmt.txt"), QStringLiteral("sortie")},
        {"with dots", QStringLiteral("./sortie/"), QStringLiteral("./sources/../sources/cmt.txt"),
         QStringLiteral("sortie")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ElementsEnv env;
        QTemporaryDir started, later;
        test::writeFile(started.filePath(QStringLiteral("sources/cmt.txt")), HalleyLine);
        ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("sortie")));
        test::CurrentFolder here(started.path());
        const QString whole = test::CurrentFolder::here();
        elements::BatchUpdateWindow w(env.params, env.messages, env.dir.path());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        tickOnly(w, 7);
        auto *outBox = child<QLineEdit>(w, "txtOutputDir");
        outBox->clear();
        QTest::keyClicks(outBox, c.output);
        auto *comets = child<QLineEdit>(w, "txtComObs");
        comets->clear();
        QTest::keyClicks(comets, c.comets);
        auto *bright = child<QLineEdit>(w, "txtAstBrgt");
        // The address already in this box is noted before closing, to check that making paths
        // whole leaves an address alone.
        const QString address = bright->text();
        QTest::keyClick(comets, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(env.params.get(StrKey::Oe_out_dir), whole + QLatin1Char('/') + c.wholeOutput);
        EXPECT_EQ(env.params.get(StrKey::Oe_path_comobs), whole + QStringLiteral("/sources/cmt.txt"));
        EXPECT_EQ(env.params.get(StrKey::Oe_path_astbrgt), address);
        // The same window is shown again after the move, so its boxes must now carry the whole
        // names.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(outBox->text(), whole + QLatin1Char('/') + c.wholeOutput);
        EXPECT_EQ(comets->text(), whole + QStringLiteral("/sources/cmt.txt"));
        // The current folder is now the later one, which holds neither sources nor sortie. The
        // update can succeed only through the whole names, and its result is looked for in the
        // starting folder.
        QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
        EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes().front().text.toStdString();
        const QByteArray written =
            test::readFile(QDir(started.path()).filePath(QStringLiteral("sortie/com_obs.qor")));
        EXPECT_TRUE(written.contains("Halley")) << written.constData();
        w.hide();
    }
}

TEST(BatchUpdateWindow, CancelEndsAStalledDownloadAndTheRun)
{
    test::ElementsEnv env;
    QTemporaryDir served, out;
    test::PythonServer server(test::FileHttpServer, {served.path()});
    ASSERT_GT(server.port, 0);
    elements::BatchUpdateWindow w(env.params, env.messages, env.dir.path());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    tickOnly(w, 7);
    child<QLineEdit>(w, "txtOutputDir")->setText(out.path());
    child<QLineEdit>(w, "txtComObs")->setText(QStringLiteral("http://127.0.0.1:%1/stall").arg(server.port));
    auto *cancel = child<QPushButton>(w, "cmdCancelTransfer");
    auto *size = child<QLineEdit>(w, "txtSize");

    // While the download waits: the size received shown, then Cancel clicked.
    QString shownSize;
    // Starts false and is set only by the timer, so it also fails the test if the moment to cancel
    // never came.
    bool updateDisabled = false;
    QTimer poll;
    // The click on Update below returns only when the run is over, so this timer does the work
    // meanwhile: once the size for 2000 bytes is shown, it notes the state of the window, stops
    // itself so as not to click twice, and clicks Cancel.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cancel->isEnabled() && size->text() == core::KiloBytesText(2000)) {
            shownSize = size->text();
            updateDisabled = !child<QPushButton>(w, "cmdUpdate")->isEnabled();
            poll.stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(child<QPushButton>(w, "cmdUpdate"), Qt::LeftButton);
    // The run has to end soon after the Cancel and not wait for the stalled server.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(shownSize, core::KiloBytesText(2000));
    EXPECT_TRUE(updateDisabled);
    EXPECT_TRUE(env.sink.boxes().empty()); // a cancel is no failure message
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("com_obs.qor"))));
    // A cancel puts the window back as before the run: no size shown, Cancel disabled and Update
    // ready for another try.
    EXPECT_TRUE(size->text().isEmpty());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "cmdUpdate")->isEnabled());
}

} // namespace
