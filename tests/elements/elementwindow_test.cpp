// The element window and the import dialog, offscreen with real Qt events: 10,000 records
// listed, sorted, edited and applied; a clipboard import.
#include "elements/windows/elementwindow.h"
#include "elements/windows/importdialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace qor;
using core::IntKey;

struct Env : test::ElementsEnv {
    elements::ElementImport import{repo, params, messages, {dir.path(), [] { return 2460000.5; }, {}}};
    int positionRuns = 0;
};

void fill(core::OrbitalElementTable &t, int n)
{
    for (int i = 0; i < n; ++i) {
        core::OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = i % 10 == 9 ? 0 : 1;
        r.Name = QStringLiteral("Objet %1").arg(n - i, 5, 10, QLatin1Char('0'));
        r.Number = i + 1;
        r.Elements.SemiMajorAxis = 2.5;
        r.Elements.Eccentricity = 0.1;
        t.append(r);
    }
}

TEST(ElementWindow, ListsSortsEditsAndApplies)
{
    Env env;
    fill(env.table, 10000);
    for (int i = 1; i <= 10000; ++i)
        env.table.record(i).FilteredOut = i > 3000 ? 1 : 0; // the filter keeps 3,000 records
    env.params.set(IntKey::AC_a_sort, 0);                   // by name
    env.params.set(IntKey::Ac_asteroid, 1);
    elements::ElementWindow w(env.repo, env.params, env.messages,
                              {[&](std::int16_t) { ++env.positionRuns; }, {}, {}, {}});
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
    EXPECT_EQ(env.positionRuns, 1);
    core::OrbitalElementTable reloaded;
    elements::ACrepository again(reloaded, env.params, env.messages);
    again.Load(env.repo.acPath());
    ASSERT_EQ(again.ElementCount(), 10000);
    EXPECT_EQ(reloaded.record(2999).Elements.Eccentricity, 0.25);
    EXPECT_EQ(reloaded.record(2999).ShowPosition, 1);
    // Comets.
    w.findChild<QRadioButton *>(QStringLiteral("optAC1"))->click();
    EXPECT_EQ(w.rowCount(), 300);
    EXPECT_EQ(env.params.get(IntKey::Ac_asteroid), 0);
}

TEST(ElementWindow, MoreThanTheListHoldsWarns)
{
    Env env;
    fill(env.table, 4000);
    elements::ElementWindow w(env.repo, env.params, env.messages, {});
    EXPECT_EQ(w.rowCount(), 3000);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(576));
}

TEST(ImportDialog, ClipboardImportGoesThroughVurAci)
{
    Env env;
    env.params.set(IntKey::Ac_mem_imp_asteroid, 1);
    const QString text = QStringLiteral("QOR-ELEMENTS 1\r\n1;5;Astraea;0;2.57;2.3;0.19;358;141;5.4;2460000;2460000;8.7;"
                                        "0.15;0;0;0;0;3\r\n");
    elements::ImportDialog d(env.import, env.repo, env.params, env.messages, env.dir.path(),
                             {[&] { return text; }, {}});
    d.findChild<QRadioButton *>(QStringLiteral("optImportSource3"))->setChecked(true);
    EXPECT_TRUE(d.runImport());
    EXPECT_TRUE(env.sink.boxes().empty());
    ASSERT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("Astraea"));
    EXPECT_TRUE(env.repo.HasChanged);
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.aci"))));
    EXPECT_EQ(env.params.get(IntKey::Ac_imp_a_source), 3);
}

} // namespace
