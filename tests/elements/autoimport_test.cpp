// The automatic element downloads: the NEA epoch codes and the stored choices, then the window
// driven by real events against a loopback HTTP server started by the test: a comet list
// imported with the clearing of comets only, a failed first download leaving the table as it
// was, and Cancel during a stalled download.
#include "elements/windows/autoimportdialog.h"

#include "elements/elementimport.h"
#include "support/currentfolder.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;

// One record of the comet list, split over two literals that join into a single line. The fields
// are read by position, so a space lost at the join or elsewhere would shift those behind it. The
// closing newline ends the record.
const QByteArray HalleyLine = "0001P         1986 02  9.4589  0.574600  0.967990  111.8657   59.0194  162.2422  "
                              "19860205   5.5  4.0  1P/Halley                                                98, 12   \n";

TEST(AutoImport, NeaEpochCodes)
{
    // The index counts days from 15 days back, so the offset is index minus 15: 0 gives -15 and
    // "m15", 18 gives +3 and "p03", 30 gives +15 and "p15". Offset zero, at index 15, takes the
    // minus letter: "m00".
    const struct {
        const char *name;
        int index;
        const char *code;
    } rows[] = {{"minus 15 days", 0, "m15"}, {"today", 15, "m00"}, {"minus 5", 10, "m05"},
                {"plus 3", 18, "p03"},       {"plus 15", 30, "p15"}};
    for (const auto &r : rows)
        EXPECT_EQ(elements::NeaEpochCode(r.index), QString::fromLatin1(r.code)) << r.name;
}

TEST(AutoImport, StoredChoices)
{
    test::ElementsEnv env;
    env.params.set(StrKey::Oe_autoimport_sel, QStringLiteral("1,1,1,1,1,1,1,1,1,1,1")); // eleven: none ticked
    env.params.set(IntKey::Oe_nea_epoch, std::int16_t(40));
    env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(9));
    const elements::AutoImportChoice c = elements::AutoImportChoice::read(env.params);
    // A stored choice holds twelve values. With eleven the string is not read box by box: every
    // box stays unticked although each value is 1.
    for (bool b : c.boxes)
        EXPECT_FALSE(b);
    // 40 is outside the indexes 0 to 30, so the reading falls back to 15, the index of today.
    EXPECT_EQ(c.neaEpoch, 15);
    // In the same way 9 is no Bowell option and is read as 6, the list option.
    EXPECT_EQ(c.bowellOption, 6);
}

// The order of the members matters. import is built from parts of env, so env must come first and
// go last, and the server is declared after the folder it serves so that it ends before that
// folder is removed.
struct AutoImportWindow : ::testing::Test {
    test::ElementsEnv env;
    elements::ElementImport import{env.repo, env.params, env.messages, {env.dir.path(), {}, {}}};
    QTemporaryDir served;
    std::unique_ptr<test::PythonServer> server;
    QString base;

    // Puts one asteroid and one comet in the table, so that a test can tell from the names left
    // which kind was cleared. The comet list is the only file served; a request for another list
    // gets a 404. The tests that download check the port themselves before going on.
    void SetUp() override
    {
        const double e[9] = {1, 2.5, 0, 0.1, 3, 4, 5, 0, 2460000.5};
        env.repo.Add(true, QStringLiteral("Mine"), 7, e, 9.0F, 0.15F, 0, 0, 0, 0, 3);
        // A comet's own elements are q (third) and its perihelion date (eighth).
        const double c[9] = {0, 0, 1.2, 0.1, 3, 4, 5, 2460100.5, 2460000.5};
        env.repo.Add(false, QStringLiteral("OldComet"), 0, c, 9.0F, 0.15F, 0, 0, 0, 0, 3);
        QDir(served.path()).mkpath(QStringLiteral("iau/MPCORB"));
        // The path below the served folder is the one the window asks for below its mpcBase.
        test::writeFile(served.filePath(QStringLiteral("iau/MPCORB/CometEls.txt")), HalleyLine);
        server = std::make_unique<test::PythonServer>(test::FileHttpServer, QStringList{served.path()});
        base = QStringLiteral("http://127.0.0.1:%1").arg(server->port);
    }
    // Names of the records of one kind, in table order. Slots not in use are passed over, since
    // the table can hold them between live records, and the names are trimmed so that padding does
    // not upset the comparisons.
    QStringList names(bool asteroid)
    {
        QStringList n;
        for (const auto &r : env.table.records())
            if (r.InUse && (r.IsAsteroid == 1) == asteroid)
                n << QString(r.Name).trimmed();
        return n;
    }
    // Gives a window already shown and exposed, ready for mouse and key events. The JPL and maker
    // addresses lead to the loopback server too, even when a test gives another mpcBase. The check
    // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<elements::AutoImportDialog> dialog(const QString &mpcBase)
    {
        elements::AutoImportEnvironment e;
        e.workFolder = env.dir.path();
        e.mpcBase = mpcBase;
        e.jplBase = e.makerBase = base;
        auto d = std::make_unique<elements::AutoImportDialog>(env.repo, import, env.params, env.messages, e);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // Clicks only a box that is not ticked yet, since a second click would untick one already set
    // from the settings. The click goes near the left edge at mid-height, on the box itself; the
    // centre of a wide widget may lie beyond its label, where a click does nothing. A failed
    // ASSERT leaves tick only, not the test that called it.
    static void tick(QWidget &d, const char *name)
    {
        auto *c = d.findChild<QCheckBox *>(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        if (!c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
    }
    static QPushButton *button(QWidget &d, const char *name) { return d.findChild<QPushButton *>(QString::fromLatin1(name)); }
};

// The click on Update returns when the whole run has ended, so the checks follow it directly. The
// run downloads the list, clears the comets and imports the new one.
TEST_F(AutoImportWindow, CometListReplacesTheCometsOnly)
{
    ASSERT_GT(server->port, 0);
    auto d = dialog(base);
    tick(*d, "chkCometMPC");
    tick(*d, "chkACimportClearBeforeImport");
    QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes().front().text.toStdString();
    // "Mine" stays although the clearing box is ticked, because no asteroid list was asked for.
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")});
    ASSERT_EQ(names(false).size(), 1);
    EXPECT_TRUE(names(false).front().contains(QStringLiteral("Halley")));
    // done() is -1 after a run that imported and 0 after one that failed or was cancelled.
    EXPECT_EQ(d->done(), -1);
    EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("txtLegend"))->text(), env.texts.text(6606));
    EXPECT_FALSE(QFile::exists(QDir(env.dir.path()).filePath(QStringLiteral("vur.acu"))));
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    // Escape stores the choices. The first of the twelve values stands for chkCometMPC; the
    // clearing box has no place in this string.
    EXPECT_EQ(env.params.get(StrKey::Oe_autoimport_sel), QStringLiteral("1,0,0,0,0,0,0,0,0,0,0,0"));
}

// The clearing waits for a download that succeeded. Here the asteroid list comes first and is
// refused, which ends the run: the comet list would have been served but is not fetched, and both
// old records stay.
TEST_F(AutoImportWindow, AFailedFirstDownloadClearsNothing)
{
    ASSERT_GT(server->port, 0);
    auto d = dialog(base);
    tick(*d, "chkAsteroidNeaMPC"); // not served: 404
    tick(*d, "chkCometMPC");
    tick(*d, "chkACimportClearBeforeImport");
    QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes().front().text.contains(QStringLiteral("404 : Not Found")));
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(names(false), QStringList{QStringLiteral("OldComet")}); // the run ended before the comets
    EXPECT_EQ(d->done(), 0);
    EXPECT_TRUE(button(*d, "cmdUpdate")->isEnabled());
}

// The click on Update does not return before the run ends, so Cancel has to be clicked from inside
// it: a timer, served by the events the run lets through, watches the window and clicks.
TEST_F(AutoImportWindow, CancelDuringAStalledDownload)
{
    ASSERT_GT(server->port, 0);
    auto d = dialog(base + QStringLiteral("/stall"));
    tick(*d, "chkAsteroidNeaMPC");
    tick(*d, "chkACimportClearBeforeImport");
    auto *cancel = button(*d, "cmdCancelTransfer");
    auto *size = d->findChild<QLineEdit *>(QStringLiteral("txtSize"));
    EXPECT_FALSE(cancel->isEnabled());
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits until the window shows the size for 2000 bytes, so that the cancel falls in the
        // middle of a transfer and not before data has come. The timer is stopped before the click
        // so that it cannot fire again while the click is being handled.
        if (cancel->isEnabled() && size->text() == core::KiloBytesText(2000)) {
            shown = size->text();
            poll.stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    // The timer has to be running before Update is clicked, since nothing after that click is
    // reached until the run is over.
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton);
    // Bounds the wait: the run must end because of the Cancel, not because the stalled connection
    // gave up much later. Had the timer never seen its moment, shown would still be empty below.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(shown, core::KiloBytesText(2000));
    EXPECT_TRUE(env.sink.boxes().empty());
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(d->done(), 0);
    EXPECT_TRUE(size->text().isEmpty());
    EXPECT_FALSE(cancel->isEnabled());
    // The legend no longer says data are being received.
    EXPECT_NE(d->findChild<QLineEdit *>(QStringLiteral("txtLegend"))->text(), env.texts.text(629));
}

} // namespace

namespace {

// One asteroid of astorb.dat fetched from an anonymous FTP server started by the test.
TEST_F(AutoImportWindow, OneRemoteAsteroidByFtp)
{
    // The FTP server gets a folder of its own, apart from the one served over HTTP by the fixture.
    QTemporaryDir ftpRoot;
    QDir(ftpRoot.path()).mkpath(QStringLiteral("pub/elgb"));
    const QByteArray ceres =
        "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
        "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917\n";
    // The same orbit under another number and name (fields at their columns).
    QByteArray pallas = ceres;
    // The new text has exactly the 25 characters it replaces, so the fields behind the name keep
    // their columns.
    pallas.replace(0, 25, "     2 Pallas            ");
    // Ceres stands first, so an import that merely took the first record of the file would not
    // find Pallas.
    test::writeFile(ftpRoot.filePath(QStringLiteral("pub/elgb/astorb.dat")), ceres + pallas);
    test::PythonServer ftp(test::AnonymousFtpServer, {ftpRoot.path()});
    ASSERT_GT(ftp.port, 0);
    // Built by hand instead of through dialog(), because the remote file needs its server, as host
    // and port without a scheme, and its path on that server.
    elements::AutoImportEnvironment e;
    e.workFolder = env.dir.path();
    e.astorbServer = QStringLiteral("127.0.0.1:%1").arg(ftp.port);
    e.astorbFile = QStringLiteral("pub/elgb/astorb.dat");
    // Option 5 takes one asteroid, by name, from the remote file. It goes with the name box, which
    // is therefore enabled below while the list file's box is not. The settings are in place
    // before the window opens.
    env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(5));
    env.params.set(StrKey::Oe_autoimport_asteroid_name, QStringLiteral("Pallas"));
    elements::AutoImportDialog d(env.repo, import, env.params, env.messages, e);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    tick(d, "chkAsteroidBowell");
    EXPECT_TRUE(d.findChild<QLineEdit *>(QStringLiteral("txtAsteroidBowell"))->isEnabled());
    EXPECT_FALSE(d.findChild<QLineEdit *>(QStringLiteral("txtListAsteroidBowell"))->isEnabled());
    QTest::mouseClick(button(d, "cmdUpdate"), Qt::LeftButton);
    EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes().front().text.toStdString();
    EXPECT_TRUE(names(true).contains(QStringLiteral("Pallas"))) << names(true).join(',').toStdString();
    EXPECT_FALSE(names(true).contains(QStringLiteral("Mine"))); // asteroids cleared (the default)
    EXPECT_FALSE(names(true).contains(QStringLiteral("Ceres")));
    EXPECT_EQ(names(false), QStringList{QStringLiteral("OldComet")});
    EXPECT_EQ(d.done(), -1);
    EXPECT_FALSE(QFile::exists(QDir(env.dir.path()).filePath(QStringLiteral("vur.aci"))));
}

} // namespace

namespace {

// Closing after an import: UI text 6606 on the element-database window, then the question 663
// when a magnitude filter on apparent magnitudes needs the positions of the kinds imported (or
// none when the filter shows positions by itself); a No for the asteroids is not asked again
// for the comets and a Yes holds for both.
TEST_F(AutoImportWindow, CloseAfterAnImportOffersThePositions)
{
    ASSERT_GT(server->port, 0);
    const QByteArray ceres =
        "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
        "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917\n";
    const QString astorb = env.dir.filePath(QStringLiteral("astorb.dat"));
    test::writeFile(astorb, ceres);
    using B = core::MessageButton;
    // One closing: what is imported and how the filters stand, then what is expected. The answers
    // are given to the questions in order. In updated, 1 stands for the asteroids and 0 for the
    // comets, in the order of the calls.
    struct Case {
        const char *name;
        bool asteroids; // the local astorb asteroid (option 4) besides the comet list
        bool aOnMag, cOnMag, automatic, asteroidFilterSet, cometFilterSet;
        std::vector<B> answers;
        int questions;
        bool asteroidsShown, cometsShown;
        std::vector<int> updated;
    };
    // In the third row both kinds need positions, but a single No is preset and one question
    // expected: nothing is shown or updated. In the fifth only comets are imported, yet both kinds
    // are shown, because both filters are set and the automatic positions are on.
    const Case cases[] = {
        {"comets asked, yes", false, false, true, false, false, false, {core::Yes}, 1, false, true, {0}},
        {"comets asked, no", false, false, true, false, false, false, {core::No}, 1, false, false, {}},
        {"asteroids no: comets not asked", true, true, true, false, false, false, {core::No}, 1, false, false, {}},
        {"asteroids yes holds for comets", true, true, true, false, false, false, {core::Yes}, 1, true, true, {1, 0}},
        {"filters show positions by themselves", false, false, false, true, true, true, {}, 0, true, true, {1, 0}},
        {"no filter on apparent magnitudes", true, false, false, false, false, false, {}, 0, false, false, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The environment and its table carry over from case to case, so the boxes of the case
        // before must go or its questions would be counted again.
        env.sink.clear();
        env.params.set(StrKey::Solsys_astorb_path, astorb);
        env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(4));
        env.params.set(StrKey::Oe_autoimport_asteroid_name, QStringLiteral("Ceres"));
        // Unticks all the list boxes, so that the asteroid box ticked in one case cannot come back
        // in the next, which may import comets alone.
        env.params.set(StrKey::Oe_autoimport_sel, QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0"));
        env.params.set(IntKey::Ac_filter_a_on_mag, std::int16_t(k.aOnMag ? 1 : 0));
        env.params.set(IntKey::Ac_filter_a_mag_abs, std::int16_t(0));
        env.params.set(IntKey::Ac_filter_c_on_mag, std::int16_t(k.cOnMag ? 1 : 0));
        env.params.set(IntKey::Ac_filter_c_mag_abs, std::int16_t(0));
        env.params.set(IntKey::Ac_filter_auto_pos, std::int16_t(k.automatic ? 1 : 0));
        QString legend;
        std::vector<int> updated;
        elements::AutoImportEnvironment e;
        e.workFolder = env.dir.path();
        e.mpcBase = e.jplBase = e.makerBase = base;
        e.databaseLegend = [&](const QString &text) { legend = text; };
        e.updatePositions = [&](std::int16_t kind) { updated.push_back(kind); };
        // Declared after legend and updated, which its callbacks hold by reference, so the window
        // is gone before they are.
        elements::AutoImportDialog d(env.repo, import, env.params, env.messages, e);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        if (k.asteroids)
            tick(d, "chkAsteroidBowell");
        tick(d, "chkCometMPC");
        QTest::mouseClick(button(d, "cmdUpdate"), Qt::LeftButton);
        // Without an import the closing offers nothing, and the checks that follow would have no
        // meaning.
        ASSERT_EQ(d.done(), -1);
        // The marks and HasChanged are reset between the import and the closing, so that what is
        // found afterwards can come only from the closing.
        for (auto &r : env.table.records())
            r.ShowPosition = 0;
        env.repo.HasChanged = false;
        env.repo.IsAsteroidFilterSet = k.asteroidFilterSet;
        env.repo.IsCometFilterSet = k.cometFilterSet;
        // The answers must be waiting before the click, since the questions are asked and answered
        // within it.
        for (B a : k.answers)
            env.sink.presetAnswer(a);
        QTest::mouseClick(button(d, "cmdClose"), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(legend, env.texts.text(6606));
        int questions = 0;
        for (const auto &b : env.sink.boxes())
            if (b.text == env.texts.text(663)) {
                ++questions;
                EXPECT_EQ(b.title, env.texts.text(664));
            }
        EXPECT_EQ(questions, k.questions);
        for (const auto &r : env.table.records()) {
            if (r.InUse) {
                EXPECT_EQ(r.ShowPosition, (r.IsAsteroid == 1 ? k.asteroidsShown : k.cometsShown) ? 1 : 0)
                    << QString(r.Name).toStdString();
            }
        }
        // The table counts as changed only if the closing switched positions on; a No leaves it
        // unchanged.
        EXPECT_EQ(env.repo.HasChanged, k.asteroidsShown || k.cometsShown);
        EXPECT_EQ(updated, k.updated);
    }
}

// Closing without an import this time: no legend, no question, whatever the filters.
TEST_F(AutoImportWindow, CloseWithoutAnImportAsksNothing)
{
    // A comet filter on apparent magnitudes that is set, with automatic positions on: after an
    // import this would bring up the positions. Only the missing import can explain the silence
    // checked below.
    env.params.set(IntKey::Ac_filter_c_on_mag, std::int16_t(1));
    env.params.set(IntKey::Ac_filter_c_mag_abs, std::int16_t(0));
    env.params.set(IntKey::Ac_filter_auto_pos, std::int16_t(1));
    env.repo.IsCometFilterSet = true;
    bool legend = false, updated = false;
    elements::AutoImportEnvironment e;
    e.workFolder = env.dir.path();
    e.databaseLegend = [&](const QString &) { legend = true; };
    e.updatePositions = [&](std::int16_t) { updated = true; };
    elements::AutoImportDialog d(env.repo, import, env.params, env.messages, e);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    tick(d, "chkCometJPL");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(legend);
    EXPECT_FALSE(updated);
    EXPECT_TRUE(env.sink.boxes().empty());
    // The ticked box is stored even though no update was run; chkCometJPL is the last of the
    // twelve values.
    EXPECT_EQ(env.params.get(StrKey::Oe_autoimport_sel), QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,1"));
}

// A list file typed relative to the program's current folder is kept whole: the setting and
// the next window name it whole, and it still names the list once the current folder has
// moved on. A whole path and an empty box are kept as they are.
// The asteroid list of the list option and the local Astorb file it reads, whatever stands in
// the place of either, the database to be cleared first: only a name that leads nowhere is
// "not found" (8393 for the list, 7181 for Astorb); anything else that cannot be read is said
// with the file and the system's reason (8394, 555) before anything is cleared, never waited
// on.
TEST_F(AutoImportWindow, AListOrALocalAstorbThatCannotBeReadIsSaidAndClearsNothing)
{
    // While one of the two files takes the unreadable shapes the other is readable, so the message
    // can only be about the file under test.
    const QString goodList = env.dir.filePath(QStringLiteral("list.txt"));
    test::writeFile(goodList, "Ceres\r\n");
    const QString goodAstorb = env.dir.filePath(QStringLiteral("astorb.dat"));
    test::writeFile(goodAstorb, "");
    int n = 0;
    for (bool list : {true, false}) {
        for (const test::FileShape &shape : test::unreadableFileShapes()) {
            SCOPED_TRACE(std::string(list ? "the list, " : "the local Astorb file, ") + shape.name);
            // A new name for each shape, so that what an earlier one left in the folder is not in
            // the way.
            const QString path = env.dir.filePath(QStringLiteral("shape%1").arg(++n));
            shape.make(path);
            env.params.set(StrKey::Solsys_astorb_path, list ? goodAstorb : path);
            env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(6)); // the list option
            env.params.set(StrKey::Oe_autoimport_asteroid_list, list ? path : goodList);
            env.sink.clear();
            auto d = dialog(base);
            tick(*d, "chkAsteroidBowell");
            tick(*d, "chkACimportClearBeforeImport");
            // Opening a FIFO that nobody writes to can block for good. The watchdog is set before
            // the click and steps in after 5000 ms, so a wait shows up as a failed check and not
            // as a test that hangs.
            const test::FifoWatchdog watchdog(path, 5000);
            // Some shapes are unreadable only under ordinary rights, so the click is run with the
            // rights the shape calls for. When that returns false, the checks for this shape are
            // passed over.
            if (!test::runWithRights(shape.ordinary, env.dir.path(),
                                     [&] { QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton); }))
                continue;
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
            ASSERT_EQ(env.sink.boxes().size(), 1u);
            const QString said = env.sink.boxes()[0].text;
            // Compares the characters; == would compare only the two pointers.
            if (std::strcmp(shape.name, "missing") == 0) {
                EXPECT_EQ(said, env.texts.text(list ? 8393 : 7182));
            } else {
                EXPECT_TRUE(test::saysWhy(said, env.texts.text(list ? 8394 : 555), path, env.texts.text(shape.reason)));
            }
            EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")}) << "the asteroids were cleared";
            QTest::keyClick(d.get(), Qt::Key_Escape);
        }
    }
}

TEST_F(AutoImportWindow, AListFileTypedInAFolderIsKeptWhole)
{
    struct Case {
        const char *name;
        QString typed;
        QString expected; // relative to the folder of the moment; "=" for the text as typed
    };
    // With the program in /x, "./listes/../listes/asteroides.txt" must be stored as
    // /x/listes/asteroides.txt: the dots are resolved as well as the folder added. The whole path
    // need not exist, since it is only compared as text.
    const Case cases[] = {
        {"in a sub-folder", QStringLiteral("listes/asteroides.txt"), QStringLiteral("listes/asteroides.txt")},
        {"with dots", QStringLiteral("./listes/../listes/asteroides.txt"), QStringLiteral("listes/asteroides.txt")},
        {"whole", QStringLiteral("/data/asteroides.txt"), QStringLiteral("=")},
        {"empty", QString(), QStringLiteral("=")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir started, later;
        test::writeFile(started.filePath(QStringLiteral("listes/asteroides.txt")), "Ceres\r\n");
        test::CurrentFolder here(started.path());
        // Built from the current folder as the program sees it, because the path of the temporary
        // folder may spell the same place differently, through a symbolic link for example.
        const QString whole = c.expected == u"=" ? c.typed : test::CurrentFolder::here() + QLatin1Char('/') + c.expected;
        env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(6)); // the list option
        env.params.set(StrKey::Oe_autoimport_asteroid_list, QString());
        {
            // The first window lives in this block only, so the one opened after the move can have
            // the name from the settings alone.
            auto d = dialog(base);
            tick(*d, "chkAsteroidBowell");
            auto *box = d->findChild<QLineEdit *>(QStringLiteral("txtListAsteroidBowell"));
            ASSERT_TRUE(box->isEnabled());
            box->setFocus();
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(d.get(), Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        }
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(env.params.get(StrKey::Oe_autoimport_asteroid_list), whole);
        if (c.expected != u"=") {
            // The file is looked up after the current folder has moved, so a name stored as typed
            // would not be found here.
            EXPECT_TRUE(QFileInfo::exists(env.params.get(StrKey::Oe_autoimport_asteroid_list)));
        }
        auto d = dialog(base);
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("txtListAsteroidBowell"))->text(), whole);
        QTest::keyClick(d.get(), Qt::Key_Escape);
    }
}

// The list file's "..." button: a file dialog filtered on text files, starting from the box's
// name; a name chosen goes to the box, which takes the focus; Escape leaves the box as it was.
TEST_F(AutoImportWindow, ListFileBrowseButton)
{
    const QString list = env.dir.filePath(QStringLiteral("liste.txt"));
    test::writeFile(list, "Ceres\r\n");
    env.params.set(StrKey::Oe_autoimport_asteroid_list, env.dir.filePath(QStringLiteral("ancienne.txt")));
    env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(6)); // the list option
    auto d = dialog(base);
    tick(*d, "chkAsteroidBowell");
    auto *box = d->findChild<QLineEdit *>(QStringLiteral("txtListAsteroidBowell"));
    auto *browse = button(*d, "cmdFileListAsteroidBowell");
    ASSERT_NE(browse, nullptr);
    struct Step {
        const char *name;
        bool choose;
        QString expected;
    };
    // The cancelled step comes first because it expects the old name, which the choice then
    // replaces. The name chosen comes back with the separators of the system.
    const Step steps[] = {{"cancelled", false, env.dir.filePath(QStringLiteral("ancienne.txt"))},
                          {"chosen", true, QDir::toNativeSeparators(list)}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        QStringList filters;
        QString start;
        // Set up before the click on the button, which does not return while the file dialog is
        // open. The filters and the folder are copied out because the dialog may be gone
        // afterwards. An ASSERT in here leaves the handler only.
        test::whenModal(QStringLiteral("cdlAutoImport"), [&](QDialog *dlg) {
            auto *fd = qobject_cast<QFileDialog *>(dlg);
            ASSERT_NE(fd, nullptr);
            filters = fd->nameFilters();
            start = fd->directory().absolutePath();
            if (!s.choose) {
                QTest::keyClick(fd, Qt::Key_Escape);
                return;
            }
            // This is the object name Qt gives the name box of its own file dialog; a native
            // system dialog has no such child.
            auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, list);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(box->text(), s.expected);
        // Also catches a handler that never ran, and guards the two indexed reads below.
        ASSERT_EQ(filters.size(), 2);
        EXPECT_EQ(filters[0], env.texts.text(553) + QStringLiteral(" (*.txt)"));
        EXPECT_EQ(filters[1], env.texts.text(554) + QStringLiteral(" (*.*)"));
        EXPECT_EQ(start, QDir(env.dir.path()).absolutePath());
        if (s.choose) {
            EXPECT_EQ(d->focusWidget(), box);
        }
    }
}

} // namespace
