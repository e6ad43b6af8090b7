// Advanced star-catalogue options: the stored band choices, OK's comparison, the asterism
// size, tool tips and tab stops driven with real events; the index rebuilds' pieces, texts
// and stop question over a fake library piece running on the worker thread.
#include "optionsfixture.h"

#include "options/windows/optionsdialog.h"
#include "options/windows/staradvanceddialog.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace qor;
using namespace qor::options;
using core::IntKey;

namespace {

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

struct StarAdvanced : ::testing::Test {
    test::OptionsFixture f;
    StarAdvancedDialog dialog{f.params, f.messages, f.state.flags};
    void open()
    {
        f.state.flags.OptionsRecomputePending = 0;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Tick boxes and options answer on their indicator and text only: click near the left.
    void click(const char *name)
    {
        QAbstractButton *b = child<QAbstractButton>(dialog, name);
        QTest::mouseClick(b, Qt::LeftButton, {}, qobject_cast<QPushButton *>(b) ? b->rect().center() : QPoint(6, b->height() / 2));
    }
};

TEST_F(StarAdvanced, NomadOutsideItsGroupShowsVAndOkStoresIt)
{
    for (int stored : {9, -1}) {
        f.params.set(IntKey::Staradv_nomadmag, static_cast<std::int16_t>(stored));
        open();
        EXPECT_TRUE(child<QRadioButton>(dialog, "optNOMADmag(1)")->isChecked()) << stored;
        EXPECT_EQ(f.state.flags.OptionsRecomputePending, 0);
        click("cmdOk");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(f.params.get(IntKey::Staradv_nomadmag), 1);
        EXPECT_EQ(f.state.flags.OptionsRecomputePending, -1) << stored;
    }
}

TEST_F(StarAdvanced, StoredFirstAvailableEnablesItsSetButtonAndMarksTheChart)
{
    f.params.set(IntKey::Staradv_ppmxlmag, 8);
    open();
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdPPMXLpriorities")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdPPMXLcompound")->isEnabled());
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, -1);
    // A plain band disables both.
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdNOMADpriorities")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdNOMADcompound")->isEnabled());
}

TEST_F(StarAdvanced, CompoundChoiceIsStoredAtOnceAndSurvivesEscape)
{
    open();
    dialog.tabs()->setCurrentIndex(6);
    click("optUCAC4mag(11)");
    EXPECT_EQ(f.params.get(IntKey::Staradv_ucac4mag), 11);
    EXPECT_TRUE(child<QPushButton>(dialog, "cmdUCAC4compound")->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Staradv_ucac4mag), 11);
}

TEST_F(StarAdvanced, PlainBandAndTickThenCancelChangeNothing)
{
    open();
    dialog.tabs()->setCurrentIndex(7);
    click("optNOMADmag(3)");
    click("chkNOMADexcludeUncertainStars");
    click("cmdCancel");
    EXPECT_EQ(f.params.get(IntKey::Staradv_nomadmag), 1);
    EXPECT_EQ(f.params.get(IntKey::Staradv_nomadex), 0);
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, 0);
    open();
    EXPECT_TRUE(child<QRadioButton>(dialog, "optNOMADmag(1)")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(dialog, "chkNOMADexcludeUncertainStars")->isChecked());
}

TEST_F(StarAdvanced, TickChangeMarksTheChart)
{
    open();
    dialog.tabs()->setCurrentIndex(14);
    click("chkGaiaTrovikVar");
    click("cmdOk");
    EXPECT_EQ(f.params.get(IntKey::Staradv_trovikvar), 1);
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, -1);
}

TEST_F(StarAdvanced, AsterismSize)
{
    struct Row {
        const char *name;
        const char *typed;
        int stored;
        const char *reopened;
    };
    const Row rows[] = {{"plain", "120", 120, "120"},   {"plus sign", "+30", 30, "30"}, {"empty", "", -1, ""},
                        {"decimal", "12,5", -1, ""},    {"negative", "-5", -5, ""},     {"letters", "abc", -1, ""},
                        {"lone sign", "-", -1, ""},     {"beyond 16 bits", "99999", -1, ""}};
    for (const Row &r : rows) {
        open();
        dialog.tabs()->setCurrentIndex(10);
        QLineEdit *box = child<QLineEdit>(dialog, "txtAsterismSize");
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(r.typed));
        click("cmdOk");
        EXPECT_EQ(f.params.get(IntKey::Staradv_asterism_size), r.stored) << r.name;
        // The size alone does not ask for a new computation.
        EXPECT_EQ(f.state.flags.OptionsRecomputePending, 0) << r.name;
        open();
        EXPECT_EQ(box->text(), QString::fromUtf8(r.reopened)) << r.name;
        dialog.hide();
    }
}

TEST_F(StarAdvanced, ToolTipsFollowTheSetting)
{
    open();
    EXPECT_EQ(child<QWidget>(dialog, "chkGaiaTrovikVar")->toolTip(), QStringLiteral("2433"));
    EXPECT_EQ(child<QWidget>(dialog, "optNOMADmag(6)")->toolTip(), QStringLiteral("2304"));
    EXPECT_EQ(child<QWidget>(dialog, "optUCAC3mag(2)")->toolTip(), QStringLiteral("1914"));
    EXPECT_TRUE(child<QWidget>(dialog, "optURAT1mag(0)")->toolTip().isEmpty());
    dialog.hide();
    f.params.set(IntKey::Display_tooltips_help, 0);
    open();
    for (QWidget *w : dialog.findChildren<QWidget *>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

TEST_F(StarAdvanced, TabKeyStaysInTheTabAndSwitchingFocusesOk)
{
    open();
    dialog.tabs()->setCurrentIndex(7); // NOMAD
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(dialog, "cmdOk"));
    QStringList visited;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    for (const QString &name : visited) {
        const QString tagOf = dialog.findChild<QWidget *>(name)->property("tag").toString();
        EXPECT_TRUE(tagOf == QLatin1String("7") || tagOf == QLatin1String("-1")) << name.toStdString();
    }
    // Of the band group only the selected option takes the focus.
    EXPECT_TRUE(visited.contains(QStringLiteral("optNOMADmag(1)")));
    EXPECT_FALSE(visited.contains(QStringLiteral("optNOMADmag(0)")));
}

TEST_F(StarAdvanced, SetButtonsReachTheCompoundWindow)
{
    f.params.set(IntKey::Staradv_ppmxlmag, 9);
    open();
    dialog.tabs()->setCurrentIndex(8);
    click("cmdPPMXLcompound");
    ASSERT_EQ(f.shown().size(), 1);
    // Unconnected (the program's wiring connects it): a fault of the program, said as one.
    EXPECT_EQ(f.sink.boxes()[0].icon, core::MessageIcon::Error);
    EXPECT_EQ(f.shown()[0], QStringLiteral("60\r\n« 7844 » n'est relié à aucune commande du programme."));
    std::pair<int, int> asked{0, 0};
    dialog.hooks.compoundMagnitudes = [&](int catalogue, int mode) { asked = {catalogue, mode}; };
    click("cmdPPMXLcompound");
    EXPECT_EQ(asked, std::make_pair(4, 2));
}

// ---- Rebuilds ---------------------------------------------------------------------------------

TEST(IndexRebuild, PiecesAndTheirTexts)
{
    const auto cmc = RebuildPieces(IndexCatalogue::Cmc15, QStringLiteral("T "));
    ASSERT_EQ(cmc.size(), 36u);
    EXPECT_TRUE(cmc[9].label.isEmpty());
    EXPECT_EQ(cmc[10].label, QStringLiteral("T 1/19  (0%)"));
    EXPECT_EQ(cmc[28].label, QStringLiteral("T 19/19  (95%)"));
    EXPECT_TRUE(cmc[29].label.isEmpty());
    EXPECT_EQ(cmc[35].lastCall, 1);
    EXPECT_EQ(cmc[34].lastCall, 0);
    const auto ppmxl = RebuildPieces(IndexCatalogue::Ppmxl, QStringLiteral("T "));
    ASSERT_EQ(ppmxl.size(), 720u);
    EXPECT_EQ(ppmxl[0].label, QStringLiteral("T n00a.dat  (0%)"));
    EXPECT_EQ(ppmxl[4 * 7 + 2].label, QStringLiteral("T n07c.dat  (4%)"));
    EXPECT_EQ(ppmxl[180].label, QStringLiteral("T n45a.dat  (25%)"));
    EXPECT_EQ(ppmxl[360].label, QStringLiteral("T s00a.dat  (50%)"));
    EXPECT_EQ(ppmxl[719].label, QStringLiteral("T s89d.dat  (100%)"));
    EXPECT_EQ(ppmxl[719].lastCall, 1);
    EXPECT_EQ(ppmxl[718].lastCall, 0);
    EXPECT_EQ(ppmxl[719].zone, 1);
    EXPECT_EQ(ppmxl[719].band, 89);
    EXPECT_EQ(ppmxl[719].part, 3);
}

// A library piece that waits for the test's go before it returns.
struct GatedPiece {
    std::mutex m;
    std::condition_variable cv;
    int released = 0;
    int calls = 0;
    int failAt = -1;
    std::vector<int> lastCalls;
    RebuildPieceCall call()
    {
        return [this](const RebuildPiece &p, std::int32_t &error) -> std::int16_t {
            std::unique_lock lock(m);
            const int n = calls++;
            lastCalls.push_back(p.lastCall);
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return released > n; });
            if (n == failAt) {
                error = 7155;
                return -1;
            }
            return 0;
        };
    }
    void release(int count)
    {
        std::lock_guard lock(m);
        released = count;
        cv.notify_all();
    }
    int callsSoFar()
    {
        std::lock_guard lock(m);
        return calls;
    }
};

std::vector<RebuildPiece> fewPieces(int n)
{
    std::vector<RebuildPiece> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)].label = QString::number(i);
    out.back().lastCall = 1;
    return out;
}

TEST(IndexRebuild, EscapeAsksBetweenPiecesNoGoesOnYesStops)
{
    test::OptionsFixture f;
    GatedPiece gate;
    std::int16_t cancel = 0;
    RebuildProgressWindow window(f.texts, cancel);
    window.show();
    IndexRebuildRunner runner(IndexCatalogue::Ppmxl, fewPieces(4), gate.call(), f.messages, cancel);
    QSignalSpy ended(&runner, &IndexRebuildRunner::ended);
    QStringList labels;
    QObject::connect(&runner, &IndexRebuildRunner::progress, [&](const QString &l, int) { labels << l; });
    runner.start();
    // Escape while piece 0 runs: the window stays alive and keeps the request.
    QTRY_COMPARE(gate.callsSoFar(), 1);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(cancel, -1);
    f.sink.presetAnswer(core::No);
    gate.release(1);
    QTRY_COMPARE(gate.callsSoFar(), 2);
    EXPECT_EQ(cancel, 0);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].title, QStringLiteral("7149"));
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("7157"));
    QTest::keyClick(&window, Qt::Key_Escape);
    f.sink.presetAnswer(core::Yes);
    gate.release(2);
    QTRY_COMPARE(ended.count(), 1);
    EXPECT_EQ(runner.outcome(), IndexRebuildRunner::Outcome::Cancelled);
    EXPECT_EQ(gate.callsSoFar(), 2);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(f.sink.boxes().back().text, QStringLiteral("7150"));
    EXPECT_EQ(f.sink.boxes().back().icon, core::MessageIcon::Information);
}

TEST(IndexRebuild, EscapeDuringTheLastPieceStillSucceeds)
{
    test::OptionsFixture f;
    GatedPiece gate;
    std::int16_t cancel = 0;
    IndexRebuildRunner runner(IndexCatalogue::Cmc15, fewPieces(2), gate.call(), f.messages, cancel);
    QSignalSpy ended(&runner, &IndexRebuildRunner::ended);
    runner.start();
    gate.release(1);
    QTRY_COMPARE(gate.callsSoFar(), 2);
    cancel = -1;
    gate.release(2);
    QTRY_COMPARE(ended.count(), 1);
    EXPECT_EQ(runner.outcome(), IndexRebuildRunner::Outcome::Finished);
    EXPECT_EQ(gate.lastCalls, (std::vector<int>{0, 1}));
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("8252"));
}

TEST(IndexRebuild, LibraryFailureShowsOnlyItsText)
{
    test::OptionsFixture f;
    GatedPiece gate;
    gate.failAt = 0;
    gate.release(5);
    std::int16_t cancel = 0;
    IndexRebuildRunner runner(IndexCatalogue::Ppmxl, fewPieces(3), gate.call(), f.messages, cancel);
    QSignalSpy ended(&runner, &IndexRebuildRunner::ended);
    runner.start();
    QTRY_COMPARE(ended.count(), 1);
    EXPECT_EQ(runner.outcome(), IndexRebuildRunner::Outcome::Failed);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("7155"));
    EXPECT_EQ(f.sink.boxes()[0].icon, core::MessageIcon::Error);
}

TEST_F(StarAdvanced, RebuildButtonAsksHidesBothDialogsAndReports)
{
    QDialog owner;
    owner.show();
    StarAdvancedDialog d(f.params, f.messages, f.state.flags, &owner);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.tabs()->setCurrentIndex(12);
    // Both rebuilds call the computation library unless a test replaces the call.
    EXPECT_TRUE(d.hooks.cmc15Piece);
    EXPECT_TRUE(d.hooks.ppmxlPiece);

    GatedPiece gate;
    gate.release(1000);
    d.hooks.cmc15Piece = gate.call();
    f.sink.presetAnswer(core::No);
    QTest::mouseClick(child<QPushButton>(d, "cmdCMC15rebuildIndex"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(gate.callsSoFar(), 0);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].title, QStringLiteral("8248"));
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("7148"));
    EXPECT_EQ(f.sink.boxes()[0].icon, core::MessageIcon::Warning);

    f.sink.clear();
    f.sink.presetAnswer(core::Yes);
    QTest::mouseClick(child<QPushButton>(d, "cmdCMC15rebuildIndex"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(owner.isVisible());
    ASSERT_NE(d.progressWindow(), nullptr);
    EXPECT_EQ(d.progressWindow()->windowTitle(), QStringLiteral("8249"));
    QSignalSpy ended(d.rebuild(), &IndexRebuildRunner::ended);
    QTRY_COMPARE(ended.count(), 1);
    EXPECT_EQ(gate.callsSoFar(), 36);
    EXPECT_FALSE(d.progressWindow()->isVisible());
    EXPECT_EQ(d.progressWindow()->findChild<QLabel *>(QStringLiteral("lblMsg"))->text(),
              QStringLiteral("715219/19  (95%)"));
    EXPECT_EQ(f.sink.boxes().back().text, QStringLiteral("8252"));
}

// The PPMXL button over the computation library itself: every piece of a catalogue
// folder, then the index in the data folder; a catalogue folder without any PPMXL file
// is refused with the catalogue's "cannot access" text and keeps the old index; an index
// folder that cannot be written stops at the first piece with the library's text.
TEST_F(StarAdvanced, PpmxlRebuildThroughTheLibrary)
{
    QTemporaryDir catalogue, ppmxl, noPpmxl;
    QFile zone(ppmxl.filePath(QStringLiteral("n00a.dat")));
    ASSERT_TRUE(zone.open(QIODevice::WriteOnly));
    zone.close();
    struct Row {
        const char *name;
        QString ppmxlFolder, catalogueFolder;
        QString message;
        bool indexWritten;
    };
    const Row rows[] = {
        {"writable", ppmxl.path(), catalogue.path(), QStringLiteral("7153"), true},
        {"no catalogue in the folder", noPpmxl.path(), catalogue.path(), QStringLiteral("7121"), false},
        {"missing folder", ppmxl.path(), catalogue.path() + QStringLiteral("/none"), QStringLiteral("7155"), false}};
    for (const Row &r : rows) {
        const QString index = r.catalogueFolder + QStringLiteral("/vur.ppi");
        QFile old(index);
        if (old.open(QIODevice::WriteOnly)) {
            old.write("old index");
            old.close();
        }
        f.params.set(core::StrKey::Ppmxl_path, r.ppmxlFolder);
        f.params.set(core::StrKey::Catalog_path, r.catalogueFolder);
        open();
        dialog.tabs()->setCurrentIndex(8);
        f.sink.clear();
        f.sink.presetAnswer(core::Yes);
        click("cmdPPMXLrebuildIndex");
        ASSERT_NE(dialog.rebuild(), nullptr) << r.name;
        QTRY_VERIFY_WITH_TIMEOUT(dialog.rebuild()->outcome() != IndexRebuildRunner::Outcome::Running, 60000);
        EXPECT_EQ(f.sink.boxes().back().text, r.message) << r.name;
        EXPECT_EQ(f.sink.boxes().back().icon, r.indexWritten ? core::MessageIcon::Information : core::MessageIcon::Error)
            << r.name;
        if (QFile::exists(index)) {
            QFile read(index);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            EXPECT_EQ(read.readAll() != "old index", r.indexWritten) << r.name;
        } else {
            EXPECT_FALSE(r.indexWritten) << r.name;
        }
    }
}

TEST(StarAdvancedFromOptions, ButtonOpensTheDialog)
{
    test::OptionsFixture f;
    OptionsDialog dialog(f.state, f.context, {});
    QTimer::singleShot(0, [&] {
        auto *d = dialog.findChild<StarAdvancedDialog *>();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOptionsStarAdvancedOptions")), Qt::LeftButton);
    EXPECT_TRUE(f.shown().isEmpty());
}

} // namespace
