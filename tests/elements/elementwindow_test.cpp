// The element window and the import dialog, offscreen with real Qt events: 10,000 records
// listed, sorted, edited and applied; a clipboard import.
#include "elements/windows/elementwindow.h"
#include "elements/windows/importdialog.h"
#include "elements/elementtransfer.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "elements/windows/elementdialogs.h"

namespace {

using namespace qor;
using core::IntKey;

struct Env : test::ElementsEnv {
    elements::ElementImport import{repo, params, messages, {dir.path(), [] { return 2460000.5; }, {}}};
    int positionRuns = 0;
    int refreshRuns = 0;
};

void fill(core::OrbitalElementTable &t, int n)
{
    for (int i = 0; i < n; ++i) {
        core::OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = i % 10 == 9 ? 0 : 1;
        r.Name = QStringLiteral("Objet %1").arg(n - i, 5, 10, QLatin1Char('0'));
        r.Number = i + 1;
        // An orbit the element editor accepts for either kind: q = a (1 - e), a perihelion
        // date and an epoch.
        r.Elements.SemiMajorAxis = 2.5;
        r.Elements.Eccentricity = 0.1;
        r.Elements.PerihelionDistance = 2.25;
        r.Elements.PerihelionTime = 2460100.5;
        r.Elements.Epoch = 2460000.5;
        t.append(r);
    }
}

TEST(ElementWindow, ListsSortsEditsAndApplies)
{
    Env env;
    fill(env.table, 10000);
    env.params.set(IntKey::Ac_filter_a_on_num, 1); // the filter keeps asteroids numbered 1 to 3,000
    env.params.set(core::LngKey::Ac_filter_a_num2, 3000);
    env.params.set(IntKey::AC_a_sort, 0);                   // by name
    env.params.set(IntKey::Ac_asteroid, 1);
    elements::ElementWindow::Hooks hooks;
    hooks.updatePositions = [&](std::int16_t) { ++env.positionRuns; };
    hooks.refreshChart = [&] { ++env.refreshRuns; };
    elements::ElementWindow w(env.repo, env.params, env.messages, std::move(hooks));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.rowCount(), 2700); // asteroids among the first 3,000
    EXPECT_TRUE(env.sink.boxes().empty());
    // Sorted by name: "Objet 07002" (record 2999, the last asteroid kept) first.
    auto *list = w.findChild<QListView *>(QStringLiteral("lstAC"));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("(2999) Objet 07002"));
    EXPECT_EQ(w.rows().Rows.front(), 2999);
    // Edit e of the selected record: typed, then the focus leaves the box.
    auto *e = w.findChild<QLineEdit *>(QStringLiteral("txtACOE3"));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("0,25"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(env.table.record(2999).Elements.Eccentricity, 0.25);
    EXPECT_TRUE(env.repo.HasChanged);
    // A refused value: the box gets its text back, the record is unchanged.
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("abc"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(e->text(), QStringLiteral("0,25"));
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(514));
    // Show its position and apply: saved, positions computed.
    w.findChild<QCheckBox *>(QStringLiteral("chkACDisplayPosition"))->click();
    EXPECT_EQ(env.table.record(2999).ShowPosition, 1);
    w.apply();
    EXPECT_FALSE(env.repo.HasChanged);
    EXPECT_EQ(env.refreshRuns, 1); // the chart's computation places the shown records
    core::OrbitalElementTable reloaded;
    elements::ACrepository again(reloaded, env.params, env.messages);
    again.Load(env.repo.acPath());
    ASSERT_EQ(again.ElementCount(), 10000);
    EXPECT_EQ(reloaded.record(2999).Elements.Eccentricity, 0.25);
    EXPECT_EQ(reloaded.record(2999).ShowPosition, 1);
    // Comets.
    w.findChild<QRadioButton *>(QStringLiteral("optAC1"))->click();
    EXPECT_EQ(w.rowCount(), 1000); // comets have no number test
    EXPECT_EQ(env.params.get(IntKey::Ac_asteroid), 0);
}

TEST(ElementWindow, MoreThanTheListHoldsWarns)
{
    Env env;
    fill(env.table, 4000);
    elements::ElementWindow w(env.repo, env.params, env.messages, {});
    EXPECT_EQ(w.rowCount(), 0); // built at the first showing
    w.show();
    EXPECT_EQ(w.rowCount(), 3000);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(576));
}


template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

struct Window : Env {
    std::vector<std::pair<float, float>> centred;
    std::unique_ptr<elements::ElementWindow> w;
    explicit Window(int records)
    {
        fill(table, records);
        params.set(IntKey::Ac_asteroid, 1);
        elements::ElementWindow::Hooks h;
        h.updatePositions = [this](std::int16_t) { ++positionRuns; };
        h.centreOn = [this](float ra, float de) { centred.emplace_back(ra, de); };
        h.positionAt = [](std::int32_t index, double jd, float &ra, float &de, float &x, float &y, float &m) {
            ra = float(index) / 100.0F;
            de = float(jd - 2460000.0);
            x = y = 0;
            m = 9.5F;
            return true;
        };
        h.chartJulianDay = [] { return 2460010.0; };
        h.todayJulianDay = [] { return 2460100.5; };
        w = std::make_unique<elements::ElementWindow>(repo, params, messages, std::move(h));
        w->show();
        // Active before any dialog opens: a late activation of the list window would take the
        // focus from the dialog and its boxes would never be checked.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    QString rowText(int r) const { return w->findChild<QListView *>(QStringLiteral("lstAC"))->model()->index(r, 0).data().toString(); }
    void click(const char *name) { child<QPushButton>(w.get(), name)->click(); }
};

TEST(ElementDialogs, AddTwiceRenameAndDuplicate)
{
    Window env(10);
    test::whenModal(QStringLiteral("fmToolACadd"), [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Ajoût d'un objet"));
        EXPECT_TRUE(child<QRadioButton>(d, "optAorC0")->isChecked()); // Ac_mem_add_asteroid 1
        typeInto(child<QLineEdit>(d, "txtName"), QStringLiteral("Vesta"));
        typeInto(child<QLineEdit>(d, "txtNumber"), QStringLiteral("+4"));
        QTest::keyClick(d, Qt::Key_Return);
    });
    env.click("cmdACadd");
    ASSERT_EQ(env.repo.ElementCount(), 11);
    const auto &added = env.table.record(11);
    EXPECT_EQ(added.Name.text(), QStringLiteral("Vesta"));
    EXPECT_EQ(added.Number, 4);
    EXPECT_EQ(added.Elements.Epoch, 2460100.5);
    EXPECT_EQ(added.TrajectoryStepUnit, 3);
    EXPECT_TRUE(env.repo.HasChanged);
    EXPECT_EQ(env.w->rows().Rows[std::size_t(env.w->findChild<QListView *>(QStringLiteral("lstAC"))->currentIndex().row())], 11);
    // Second add: the boxes still hold the first entry; Escape cancels.
    QString shownName;
    test::whenModal(QStringLiteral("fmToolACadd"), [&](QDialog *d) {
        shownName = child<QLineEdit>(d, "txtName")->text() + QLatin1Char('/') + child<QLineEdit>(d, "txtNumber")->text();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    env.click("cmdACadd");
    EXPECT_EQ(shownName, QStringLiteral("Vesta/+4"));
    EXPECT_EQ(env.repo.ElementCount(), 11);
    // An empty name cancels with UI text 520.
    test::whenModal(QStringLiteral("fmToolACadd"), [](QDialog *d) {
        child<QLineEdit>(d, "txtName")->clear();
        child<QPushButton>(d, "cmdOk")->click();
    });
    env.click("cmdACadd");
    EXPECT_EQ(env.repo.ElementCount(), 11);
    ASSERT_FALSE(env.sink.boxes().empty());
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(520));

    // Rename a comet without a number: comet chosen, kinds disabled, number box empty and
    // disabled; OK stores -1.
    env.w->findChild<QRadioButton *>(QStringLiteral("optAC1"))->click();
    ASSERT_EQ(env.w->rowCount(), 1); // record 10
    bool disabledEmpty = false;
    test::whenModal(QStringLiteral("fmToolACadd"), [&](QDialog *d) {
        auto *number = child<QLineEdit>(d, "txtNumber");
        disabledEmpty = child<QRadioButton>(d, "optAorC1")->isChecked() && !child<QRadioButton>(d, "optAorC0")->isEnabled() &&
                        !number->isEnabled() && d->windowTitle() == QStringLiteral("Modification du nom");
        typeInto(child<QLineEdit>(d, "txtName"), QStringLiteral("C/2023 A3"));
        QTest::keyClick(d, Qt::Key_Return);
    });
    env.table.record(10).Number = 0;
    auto *list = env.w->findChild<QListView *>(QStringLiteral("lstAC"));
    const QPoint first = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_TRUE(disabledEmpty);
    EXPECT_EQ(env.table.record(10).Number, -1);
    EXPECT_EQ(QByteArray(env.table.record(10).Name.Bytes, 11), QByteArray("C/2023 A3\0 ", 11));
    EXPECT_EQ(env.rowText(0), QStringLiteral("C/2023 A3"));
    // Duplicate: the copy is selected.
    env.click("cmdACduplicate");
    ASSERT_EQ(env.w->rowCount(), 2);
    EXPECT_EQ(env.rowText(list->currentIndex().row()), QStringLiteral("C/2023 A3 - Copie"));
}

TEST(ElementDialogs, SearchSelectsTheFirstMatchingRow)
{
    Window env(20);
    test::whenModal(QStringLiteral("fmToolACsearch"), [](QDialog *d) {
        typeInto(child<QLineEdit>(d, "txtName"), QStringLiteral("objet 0001"));
        QTest::keyClick(d, Qt::Key_Return);
    });
    env.click("cmdACsearch");
    EXPECT_EQ(env.params.get(core::StrKey::Ac_search_str), QStringLiteral("objet 0001"));
    auto *list = env.w->findChild<QListView *>(QStringLiteral("lstAC"));
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(env.rowText(list->selectionModel()->selectedRows()[0].row()), QStringLiteral("(2) Objet 00019"));
    // With case: no match, UI text 570, the selection kept.
    test::whenModal(QStringLiteral("fmToolACsearch"), [](QDialog *d) {
        EXPECT_EQ(child<QLineEdit>(d, "txtName")->text(), QStringLiteral("objet 0001"));
        child<QCheckBox>(d, "chkCase")->click();
        QTest::keyClick(d, Qt::Key_Return);
    });
    env.click("cmdACsearch");
    ASSERT_FALSE(env.sink.boxes().empty());
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(570));
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
}

TEST(ElementDialogs, SetsOfRecordsThroughTheSelectDialog)
{
    Window env(10);
    env.params.set(IntKey::Ac_display_all_index, 3);
    // Cancel: nothing changes.
    test::whenModal(QStringLiteral("fmToolACselect"), [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    env.click("cmdACDisplayAll");
    EXPECT_FALSE(env.repo.HasChanged);
    EXPECT_EQ(env.positionRuns, 0);
    // OK with the remembered comets option, then asteroids chosen.
    bool cometsPreselected = false;
    test::whenModal(QStringLiteral("fmToolACselect"), [&](QDialog *d) {
        cometsPreselected = child<QRadioButton>(d, "optClear3")->isChecked() &&
                            d->windowTitle() == env.texts.text(602);
        child<QRadioButton>(d, "optClear2")->click();
        child<QPushButton>(d, "cmdSelectOk")->click();
    });
    env.table.record(10).ShowPosition = 1; // a comet
    env.click("cmdACDisplayAll");
    EXPECT_TRUE(cometsPreselected);
    EXPECT_EQ(env.params.get(IntKey::Ac_display_all_index), 2);
    EXPECT_EQ(env.table.record(1).ShowPosition, 1);
    EXPECT_EQ(env.table.record(10).ShowPosition, 0);
    EXPECT_EQ(env.positionRuns, 1);
    EXPECT_TRUE(env.repo.HasChanged);
    // Delete a set (asteroids) after Yes: packed, listed again.
    env.sink.presetAnswer(core::Yes);
    test::whenModal(QStringLiteral("fmToolACselect"), [&](QDialog *d) {
        child<QRadioButton>(d, "optClear2")->click();
        child<QPushButton>(d, "cmdSelectOk")->click();
    });
    env.click("cmdACclear");
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(598));
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(env.w->rowCount(), 0);
    EXPECT_FALSE(env.repo.HasChanged); // saved by the packing
    EXPECT_TRUE(QFile::exists(env.repo.acPath()));
}

TEST(ElementDialogs, FilterDialogRebuildsTheListAndLightsTheLamp)
{
    Window env(50);
    auto *lamp = env.w->findChild<QLabel *>(QStringLiteral("picFilter"));
    EXPECT_EQ(lamp->property("IndexLed").toInt(), 4);
    test::whenModal(QStringLiteral("fmToolACfilter"), [&](QDialog *d) {
        // The focus moves between the boxes of the active window only.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        child<QCheckBox>(d, "chkFilter1")->click();
        EXPECT_TRUE(child<QLineEdit>(d, "txtNum0")->isEnabled());
        // A refused eccentricity: UI text 567 when the focus leaves, the old text back.
        child<QCheckBox>(d, "chkFilter2")->click();
        auto *e = child<QLineEdit>(d, "txtE1");
        // The focus coming into the box and leaving it, as Tab gives them in the active window
        // (sent to the box itself: the platform may activate another window of the test late,
        // and then no focus event would reach the dialog).
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(e, &in);
        typeInto(e, QStringLiteral("abc"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
        EXPECT_EQ(e->text(), QStringLiteral("1"));
        child<QCheckBox>(d, "chkFilter2")->click();
        typeInto(child<QLineEdit>(d, "txtNum1"), QStringLiteral("10"));
        child<QCheckBox>(d, "chkAutoPositionFilter")->setChecked(false);
        child<QPushButton>(d, "cmdOk")->click();
    });
    env.click("cmdACfilter");
    ASSERT_FALSE(env.sink.boxes().empty());
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(567));
    EXPECT_EQ(env.params.get(IntKey::Ac_filter_a_on_num), 1);
    EXPECT_EQ(env.params.get(core::LngKey::Ac_filter_a_num2), 10);
    EXPECT_EQ(env.w->rowCount(), 9); // numbers 1..10 less the comet (record 10)
    EXPECT_EQ(lamp->property("IndexLed").toInt(), 2);
    // Comets: the number box is unticked and disabled.
    env.w->findChild<QRadioButton *>(QStringLiteral("optAC1"))->click();
    bool numberOff = false;
    test::whenModal(QStringLiteral("fmToolACfilter"), [&](QDialog *d) {
        auto *number = child<QCheckBox>(d, "chkFilter1");
        numberOff = !number->isChecked() && !number->isEnabled() && !child<QLineEdit>(d, "txtNum0")->isEnabled();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    env.click("cmdACfilter");
    EXPECT_TRUE(numberOff);
}

// The date under a trajectory box rounds its seconds once and carries them into the minute,
// the hour and the date.
TEST(ElementDialogs, TrajectoryDateLabelCarriesItsSeconds)
{
    Window env(1);
    env.w->UpdateForm();
    env.w->selectRows({0});
    auto *from = env.w->findChild<QLineEdit *>(QStringLiteral("txtACTrajectory0"));
    auto *label = env.w->findChild<QLabel *>(QStringLiteral("lblACTrajectory0"));
    const struct {
        const char *typed, *shown; // 6 March 2024 0 h UT is JD 2460375.5; the date as the settings write it
    } rows[] = {{"2460375.4999965", "2024/03/06 00:00:00"},   // 23:59:59.7
                {"2460375.4999931", "2024/03/05 23:59:59"},   // 23:59:59.4
                {"2460375.5069410", "2024/03/06 00:10:00"}};  // 00:09:59.7
    for (const auto &r : rows) {
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, QLatin1String(r.typed));
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(label->text(), QLatin1String(r.shown)) << r.typed;
    }
}

TEST(ElementDialogs, TrajectorySettingsResetGotoAndNone)
{
    Window env(10);
    for (int i = 1; i <= 10; ++i) {
        auto &r = env.table.record(i);
        r.TrajectoryFrom = 2460000.5;
        r.TrajectoryTo = 2460030.5;
        r.TrajectorySteps = 12;
        r.TrajectoryStepUnit = 2;
        r.ShowTrajectory = 1;
    }
    env.w->UpdateForm();
    env.w->selectRows({0});
    // Go to: the start of the trajectory.
    env.click("cmdACTrajectorygoto");
    ASSERT_EQ(env.centred.size(), 1u);
    EXPECT_FLOAT_EQ(env.centred[0].second, 0.5F); // jd handed = the trajectory start
    auto *from = env.w->findChild<QLineEdit *>(QStringLiteral("txtACTrajectory0"));
    EXPECT_FALSE(env.w->findChild<QLabel *>(QStringLiteral("lblACTrajectory0"))->text().isEmpty());
    // Copy, reset three rows, a second reset changes nothing.
    env.click("cmdCopy");
    env.w->selectRows({0, 1, 2});
    env.repo.HasChanged = false;
    env.click("cmdACTrajectoryReset");
    for (int i : {1, 2, 3}) {
        const auto &r = env.table.record(env.w->rows().Rows[std::size_t(i - 1)]);
        EXPECT_EQ(r.TrajectoryFrom, 0.0);
        EXPECT_EQ(r.TrajectoryTo, 0.0);
        EXPECT_EQ(r.TrajectorySteps, 0);
        EXPECT_EQ(r.TrajectoryStepUnit, 3);
        EXPECT_EQ(r.ShowTrajectory, 1);
    }
    EXPECT_TRUE(env.repo.HasChanged);
    env.repo.HasChanged = false;
    env.click("cmdACTrajectoryReset");
    EXPECT_FALSE(env.repo.HasChanged);
    // Go to on an incomplete trajectory: UI text 685, the chart untouched.
    env.w->selectRows({0});
    EXPECT_TRUE(from->text().isEmpty());
    env.w->findChild<QCheckBox *>(QStringLiteral("chkACDisplayTrajectory"))->click();
    env.w->findChild<QCheckBox *>(QStringLiteral("chkACDisplayTrajectory"))->click();
    env.click("cmdACTrajectorygoto");
    EXPECT_EQ(env.centred.size(), 1u);
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(685));
    // Paste gives the three rows their settings back.
    env.w->selectRows({0, 1, 2});
    env.click("cmdPaste");
    const auto &r0 = env.table.record(env.w->rows().Rows[0]);
    EXPECT_EQ(r0.TrajectoryFrom, 2460000.5);
    EXPECT_EQ(r0.TrajectorySteps, 12);
    EXPECT_EQ(r0.TrajectoryStepUnit, 2);
    // None on every record of the table.
    test::whenModal(QStringLiteral("fmToolACselect"), [](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Suppression de l'affichage des trajectoires"));
        child<QRadioButton>(d, "optClear1")->click();
        child<QPushButton>(d, "cmdSelectOk")->click();
    });
    env.click("cmdACTrajectoryNone");
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(env.table.record(i).ShowTrajectory, 0);
    // The position tick computes at the chart instant; Go to centres there.
    env.w->selectRows({1});
    env.click("cmdACgoto");
    const auto &r1 = env.table.record(env.w->rows().Rows[1]);
    EXPECT_EQ(r1.ShowPosition, 1);
    EXPECT_EQ(r1.Magnitude, 9.5F);
    ASSERT_EQ(env.centred.size(), 2u);
    EXPECT_FLOAT_EQ(env.centred[1].second, 10.0F);
}

TEST(ImportDialog, ClipboardImportGoesThroughVurAci)
{
    Env env;
    env.params.set(IntKey::Ac_mem_imp_asteroid, 1);
    const QString text = QStringLiteral("QOR-ELEMENTS 1\r\n1;5;Astraea;0;2.57;2.3;0.19;358;141;5.4;2460000;2460000;8.7;"
                                        "0.15;0;0;0;0;3\r\n");
    elements::ImportDialog::Hooks hooks;
    hooks.clipboardText = [&] { return text; };
    elements::ImportDialog d(env.import, env.repo, env.params, env.messages, env.dir.path(), std::move(hooks));
    d.findChild<QRadioButton *>(QStringLiteral("optImportSource3"))->setChecked(true);
    EXPECT_TRUE(d.runImport());
    EXPECT_TRUE(env.sink.boxes().empty());
    ASSERT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("Astraea"));
    EXPECT_TRUE(env.repo.HasChanged);
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.aci"))));
    EXPECT_EQ(env.params.get(IntKey::Ac_imp_a_source), 3);
}

// A long file is read off the window's thread: the window's events go on meanwhile, a second
// OK and a Cancel then do nothing, and the records arrive once.
TEST(ImportDialog, LongFileReadWhileTheWindowsEventsGoOn)
{
    struct LiveEnv : test::ElementsEnv {
        elements::ElementImport import{repo, params, messages,
                                       {dir.path(), [] { return 2460000.5; },
                                        [](const std::function<void()> &reader) {
                                            elements::RunWhileEventsRun(reader);
                                        }}};
    } env;
    const QByteArray line = "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  "
                            "0.21424651   2.7660512  0 E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   "
                            "4000 (1) Ceres                   20241101\n";
    constexpr int Lines = 400000;
    const QString path = env.dir.filePath(QStringLiteral("MPCORB.DAT"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text;
        text.reserve(line.size() * Lines);
        for (int i = 0; i < Lines; ++i)
            text += line;
        f.write(text);
    }
    elements::ImportDialog d(env.import, env.repo, env.params, env.messages, env.dir.path(), {});
    d.show();
    d.findChild<QRadioButton *>(QStringLiteral("optAorC0"))->setChecked(true);
    d.findChild<QRadioButton *>(QStringLiteral("optImportSource0"))->setChecked(true);
    d.findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(path);
    auto *format = d.findChild<QComboBox *>(QStringLiteral("cmbFormat"));
    format->setCurrentIndex(format->findData(546));
    ASSERT_GE(format->currentIndex(), 0);
    auto *ok = d.findChild<QPushButton *>(QStringLiteral("cmdOk"));
    auto *cancel = d.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (++ticks == 1) {
            QTest::mouseClick(ok, Qt::LeftButton);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    beat.start(1);
    QTest::mouseClick(ok, Qt::LeftButton);
    beat.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(env.repo.ElementCount(), Lines);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(env.sink.boxes().empty());
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.act"))));
}

} // namespace

// The element database writes its names in Windows-1252: a name typed with a Greek letter is
// taken with "?" in its place, and the user is told before.
TEST(ElementDialogs, ANameBeyondWindows1252IsSaid)
{
    Window env(10);
    test::whenModal(QStringLiteral("fmToolACadd"), [](QDialog *d) {
        child<QLineEdit>(d, "txtName")->setText(QStringLiteral("ω Béla"));
        child<QPushButton>(d, "cmdOk")->click();
    });
    env.click("cmdACadd");
    ASSERT_EQ(env.repo.ElementCount(), 11);
    EXPECT_EQ(env.table.record(11).Name.text(), QStringLiteral("? Béla"));
    ASSERT_FALSE(env.sink.boxes().empty());
    EXPECT_TRUE(env.sink.boxes().back().text.contains(QStringLiteral("Windows-1252")));
    EXPECT_TRUE(env.sink.boxes().back().text.endsWith(QStringLiteral("? Béla")));
}
