// The element window offscreen with real Qt events: what Close, Escape, Apply and the
// program's end do with unsaved changes; the boxes' numbers under a French and a C locale;
// the sort dialog, the chart-option question, tool tips, keys, the legend and the date pickers.
#include "elements/windows/elementwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using namespace qor;
using core::IntKey;

template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A click where a user clicks a radio button: on its circle (a wide button's middle may lie
// past its text, outside what it answers to).
void clickRadio(QRadioButton *b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    const QRect circle = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b);
    QTest::mouseClick(b, Qt::LeftButton, {}, circle.center());
}

struct Window : test::ElementsEnv {
    int refreshRuns = 0;
    std::vector<int> visibilityCalls;
    std::vector<QString> pressed;
    std::unique_ptr<elements::ElementWindow> w;
    explicit Window(int records, bool show = true)
    {
        for (int i = 0; i < records; ++i) {
            core::OrbitalElementRecord r;
            r.InUse = 1;
            r.IsAsteroid = i % 10 == 9 ? 0 : 1;
            r.Name = QStringLiteral("Objet %1").arg(records - i, 3, 10, QLatin1Char('0'));
            r.Number = i + 1;
            r.Elements.SemiMajorAxis = 2.5;
            r.Elements.PerihelionDistance = 2.25;
            r.Elements.Eccentricity = 0.1;
            r.Elements.Epoch = r.Elements.PerihelionTime = 2460000.5;
            r.H = 17.2F;
            r.G = 0.15F;
            table.append(r);
        }
        params.set(IntKey::Ac_asteroid, 1);
        elements::ElementWindow::Hooks h;
        h.refreshChart = [this] { ++refreshRuns; };
        h.todayJulianDay = [] { return 2460100.5; };
        h.chartJulianDay = [] { return 2460010.25; };
        h.pickDate = [](double) { return std::optional<double>(2460123.25); };
        h.mainWindowVisibility = [this](int mode) { visibilityCalls.push_back(mode); };
        h.mainWindowVisible = [] { return true; };
        h.pressToolBarButton = [this](const QString &key) { pressed.push_back(key); };
        w = std::make_unique<elements::ElementWindow>(repo, params, messages, std::move(h));
        if (show) {
            w->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        }
    }
    QListView *list() const { return w->findChild<QListView *>(QStringLiteral("lstAC")); }
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(w.get(), name), Qt::LeftButton); }
    // Types into a box of the editor and presses Enter.
    void type(const char *name, const QString &text)
    {
        auto *box = child<QLineEdit>(w.get(), name);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST(ElementWindowClose, CloseAsksAndKeepsOrDiscardsWhatTheUserChose)
{
    Window env(10);
    const QString ac = env.repo.acPath();
    env.type("txtACOE3", QStringLiteral("0,25"));
    ASSERT_TRUE(env.repo.HasChanged);
    // Cancel: the window stays open with its changes.
    env.sink.presetAnswer(core::Cancel);
    env.click("cmdACclose");
    ASSERT_FALSE(env.sink.boxes().empty());
    const auto question = env.sink.boxes().back();
    EXPECT_EQ(question.title, env.texts.text(531));
    EXPECT_EQ(question.text, env.texts.text(712));
    EXPECT_EQ(question.buttons, core::Yes | core::No | core::Cancel);
    EXPECT_TRUE(env.w->isVisible());
    EXPECT_TRUE(env.repo.HasChanged);
    EXPECT_FALSE(QFileInfo::exists(ac));
    // No (through Escape): hidden, nothing written, the mark cleared; the table keeps the value.
    env.sink.presetAnswer(core::No);
    QTest::keyClick(env.list(), Qt::Key_Escape);
    EXPECT_FALSE(env.w->isVisible());
    EXPECT_FALSE(env.repo.HasChanged);
    EXPECT_FALSE(QFileInfo::exists(ac));
    EXPECT_EQ(env.visibilityCalls, std::vector<int>{-1});
    // Yes: saved.
    env.w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(env.w.get()));
    env.type("txtACOE3", QStringLiteral("0,3"));
    env.sink.presetAnswer(core::Yes);
    env.click("cmdACclose");
    EXPECT_FALSE(env.w->isVisible());
    core::OrbitalElementTable reloaded;
    elements::ACrepository again(reloaded, env.params, env.messages);
    again.Load(ac);
    ASSERT_EQ(again.ElementCount(), 10);
    EXPECT_EQ(reloaded.record(1).Elements.Eccentricity, 0.3);
    // Closing without changes asks nothing.
    const std::size_t boxes = env.sink.boxes().size();
    env.w->show();
    env.click("cmdACclose");
    EXPECT_EQ(env.sink.boxes().size(), boxes);
}

TEST(ElementWindowClose, EveryCloseAsksAboutAnEditStillInItsBox)
{
    // A value typed and not yet confirmed (no Enter, the focus still in its box): Close asks
    // about it since the click takes the focus out of the box; the title bar's close box and
    // Escape move no focus and must ask the same.
    struct Row {
        const char *name;
        std::function<void(Window &)> close;
    };
    const Row rows[] = {
        {"Fermer", [](Window &env) { env.click("cmdACclose"); }},
        // The window system hands the close box's click to the window as a close event;
        // Qt makes it the widget's spontaneous close.
        {"the title bar's close box",
         [](Window &env) {
             QCloseEvent close;
             QCoreApplication::sendEvent(env.w->windowHandle(), &close);
         }},
        {"Escape", [](Window &env) { QTest::keyClick(child<QLineEdit>(env.w.get(), "txtACOE3"), Qt::Key_Escape); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Window env(10);
        auto *box = child<QLineEdit>(env.w.get(), "txtACOE3");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("0,25"));
        ASSERT_TRUE(box->hasFocus());
        env.sink.presetAnswer(core::Cancel);
        row.close(env);
        if (env.sink.boxes().empty()) {
            ADD_FAILURE() << "no question";
            continue;
        }
        EXPECT_EQ(env.sink.boxes().back().title, env.texts.text(531));
        EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(712));
        EXPECT_TRUE(env.w->isVisible());
        EXPECT_TRUE(env.repo.HasChanged);
        EXPECT_EQ(env.table.record(1).Elements.Eccentricity, 0.25);
    }
}

TEST(ElementWindowClose, ApplyWritesOnlyAChangedTable)
{
    Window env(10);
    const QString ac = env.repo.acPath();
    env.click("cmdACapply");
    EXPECT_FALSE(QFileInfo::exists(ac)); // nothing changed: nothing written
    EXPECT_EQ(env.refreshRuns, 1);
    env.type("txtACOE4", QStringLiteral("12,5"));
    env.click("cmdACapply");
    ASSERT_TRUE(QFileInfo::exists(ac));
    EXPECT_FALSE(env.repo.HasChanged);
    const QDateTime written = QFileInfo(ac).lastModified();
    QTest::qWait(20);
    env.click("cmdACapply");
    EXPECT_EQ(QFileInfo(ac).lastModified(), written);
}

TEST(ElementWindowClose, TheProgramsEndAsksAboutUnsavedChanges)
{
    struct Row {
        const char *name;
        core::MessageButton answer;
        bool saved;
    } rows[] = {{"yes saves", core::Yes, true}, {"no discards", core::No, false}};
    for (const Row &row : rows) {
        Window env(10);
        env.type("txtACOE5", QStringLiteral("33"));
        env.sink.presetAnswer(row.answer);
        env.w->close(); // what the unload of the tool windows at exit does
        ASSERT_FALSE(env.sink.boxes().empty()) << row.name;
        EXPECT_EQ(env.sink.boxes().back().title, env.texts.text(757)) << row.name;
        EXPECT_EQ(env.sink.boxes().back().buttons, core::Yes | core::No) << row.name;
        EXPECT_EQ(QFileInfo::exists(env.repo.acPath()), row.saved) << row.name;
    }
    // Without changes the end asks nothing, even when the window was never shown.
    Window quiet(10, false);
    quiet.w->close();
    EXPECT_TRUE(quiet.sink.boxes().empty());
}

// The numbers of the boxes read back as they are written, whatever the locale: the "!" date,
// copied and pasted into other records; H and G as typed; the date labels after a new showing.
TEST(ElementWindowClose, BoxNumbersRoundTripUnderFrenchAndC)
{
    for (const QLocale &locale : {QLocale(QLocale::French, QLocale::France), QLocale::c()}) {
        test::ScopedLocale scoped(locale);
        Window env(10);
        const std::string name = locale.name().toStdString();
        const auto plain = [&](double v, int decimals) {
            return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), locale.decimalPoint());
        };
        EXPECT_EQ(child<QLineEdit>(env.w.get(), "txtMagElts0")->text(), plain(17.2, 1)) << name;
        env.w->selectRows({0});
        env.click("cmdACCurrentDate0");
        auto *from = child<QLineEdit>(env.w.get(), "txtACTrajectory0");
        EXPECT_EQ(from->text(), plain(2460100.5, 1)) << name;
        QTest::keyClick(from, Qt::Key_Tab);
        EXPECT_EQ(env.table.record(env.w->rows().Rows[0]).TrajectoryFrom, 2460100.5) << name;
        env.type("txtACNbSteps", QStringLiteral("5"));
        env.click("cmdCopy");
        env.w->selectRows({1, 2});
        env.click("cmdPaste");
        for (int r : {1, 2}) {
            const auto &rec = env.table.record(env.w->rows().Rows[std::size_t(r)]);
            EXPECT_EQ(rec.TrajectoryFrom, 2460100.5) << name << r;
            EXPECT_EQ(rec.TrajectorySteps, 5) << name << r;
        }
        EXPECT_TRUE(env.sink.boxes().empty()) << name << env.sink.boxes().front().text.toStdString();
        // Shown again: the box and its date label.
        env.w->selectRows({0});
        env.w->selectRows({1});
        EXPECT_EQ(from->text(), plain(2460100.5, 1)) << name;
        EXPECT_FALSE(child<QLabel>(env.w.get(), "lblACTrajectory0")->text().isEmpty()) << name;
        // A grouped number as another program copies it is read too.
        env.type("txtACTrajectory1", QStringLiteral("2 460 200,75"));
        EXPECT_EQ(env.table.record(env.w->rows().Rows[1]).TrajectoryTo, 2460200.75) << name;
        EXPECT_TRUE(env.sink.boxes().empty()) << name;
    }
}

TEST(ElementWindowClose, ValuesNoOrbitHasAreRefusedInTheEditor)
{
    Window env(10);
    struct Row {
        const char *box;
        const char *text;
        int message;
    } rows[] = {{"txtACOE3", "1,5", 513}, {"txtACOE1", "1e11", 513}, {"txtACOE6", "500", 513},
                {"txtMagElts0", "1e39", 639}, {"txtACOE0", "abc", 513}};
    for (const Row &r : rows) {
        env.sink.clear();
        auto *box = child<QLineEdit>(env.w.get(), r.box);
        const QString before = box->text();
        env.type(r.box, QString::fromLatin1(r.text));
        ASSERT_EQ(env.sink.boxes().size(), 1u) << r.box;
        EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(514));
        EXPECT_TRUE(env.sink.boxes()[0].text.endsWith(env.texts.text(r.message))) << r.box;
        EXPECT_TRUE(env.sink.boxes()[0].text.contains(QString::fromLatin1(r.text))) << r.box;
        EXPECT_EQ(box->text(), before) << r.box;
    }
    EXPECT_FALSE(env.repo.HasChanged);
}

TEST(ElementWindowClose, SortDialogOrdersTheList)
{
    Window env(20);
    bool shown = false;
    test::whenModal(QStringLiteral("fmToolACsort"), [&](QDialog *d) {
        shown = child<QRadioButton>(d, "optACsort5")->isChecked() && d->windowTitle() == env.texts.text(651);
        child<QRadioButton>(d, "optACsort0")->click();
        QTest::keyClick(d, Qt::Key_Return);
    });
    env.click("cmdACsort");
    EXPECT_TRUE(shown);
    EXPECT_EQ(env.params.get(IntKey::AC_a_sort), 0);
    EXPECT_EQ(env.list()->model()->index(0, 0).data().toString(), QStringLiteral("(19) Objet 002"));
    // Comets stored with the number order show "no sort", the number option disabled.
    clickRadio(child<QRadioButton>(env.w.get(), "optAC1"));
    env.params.set(IntKey::Ac_c_sort, 1);
    bool cometState = false;
    test::whenModal(QStringLiteral("fmToolACsort"), [&](QDialog *d) {
        cometState = child<QRadioButton>(d, "optACsort5")->isChecked() && !child<QRadioButton>(d, "optACsort1")->isEnabled();
        QTest::keyClick(d, Qt::Key_Return);
    });
    env.click("cmdACsort");
    EXPECT_TRUE(cometState);
    EXPECT_EQ(env.params.get(IntKey::Ac_c_sort), 5);
}

TEST(ElementWindowClose, ApplyOffersTheChartOptions)
{
    Window env(10);
    env.params.set(IntKey::Solsys_ac, 0);
    env.params.set(IntKey::Solsys_paths, 0);
    env.table.record(1).ShowPosition = 1;
    env.sink.presetAnswer(core::Yes);
    env.click("cmdACapply");
    ASSERT_EQ(env.sink.boxes().size(), 1u); // no record shows a trajectory: one question
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(5283));
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(5284));
    EXPECT_EQ(env.params.get(IntKey::Solsys_ac), 1);
    EXPECT_EQ(env.pressed, std::vector<QString>{QStringLiteral("ac")});
    EXPECT_EQ(env.params.get(IntKey::Solsys_paths), 0);
}

TEST(ElementWindowClose, KeysLegendTipsNumbersPositionAndPickers)
{
    core::ParamStore probe;
    const double twips = probe.environment().twipsPerPixel;
    Window env(30, false);
    env.params.set(core::SngKey::ToolAC_left, float(120 * twips));
    env.params.set(core::SngKey::ToolAC_top, float(-5 * twips));
    env.params.set(IntKey::Display_tooltips_help, 0);
    elements::ElementWindow::Hooks h;
    h.pickDate = [](double) { return std::optional<double>(2460123.25); };
    h.mainWindowVisibility = [&](int mode) { env.visibilityCalls.push_back(mode); };
    elements::ElementWindow w(env.repo, env.params, env.messages, std::move(h));
    EXPECT_EQ(w.pos(), QPoint(120, 0)); // a negative place starts at the edge
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(child<QLineEdit>(&w, "txtACOE0")->toolTip().isEmpty());
    w.hide();
    env.params.set(IntKey::Display_tooltips_help, 1);
    w.show();
    EXPECT_EQ(child<QLineEdit>(&w, "txtACOE0")->toolTip(), env.texts.text(1200));
    EXPECT_EQ(child<QPushButton>(&w, "cmdACsort")->toolTip(), env.texts.text(1219));
    // Ctrl+A in a box of the editor selects every row.
    auto *list = w.findChild<QListView *>(QStringLiteral("lstAC"));
    auto *box = child<QLineEdit>(&w, "txtACOE4");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), w.rowCount());
    // The legend shows its beginning and has room for a full database's counts.
    auto *legend = child<QLineEdit>(&w, "txtLegend");
    const QString longest = env.texts.text(590) + QStringLiteral(" - 1300099 ") + env.texts.text(600) +
                            QStringLiteral(" / 3000 ") + env.texts.text(601);
    w.setLegend(longest);
    EXPECT_EQ(legend->cursorPosition(), 0);
    EXPECT_GE(legend->width(), legend->fontMetrics().horizontalAdvance(longest));
    // Comets: the numbers tick is off and cannot be used; back to asteroids it follows the setting.
    auto *numbers = child<QCheckBox>(&w, "chkACdisplayNum");
    clickRadio(child<QRadioButton>(&w, "optAC1"));
    EXPECT_FALSE(numbers->isEnabled());
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_EQ(env.params.get(IntKey::Ac_display_num), 1);
    // The perihelion time of a comet from the date dialog.
    w.selectRows({0});
    QTest::mouseClick(child<QPushButton>(&w, "imgACOET"), Qt::LeftButton);
    EXPECT_EQ(env.table.record(w.rows().Rows[0]).Elements.PerihelionTime, 2460123.25);
    EXPECT_TRUE(env.repo.HasChanged);
    clickRadio(child<QRadioButton>(&w, "optAC0"));
    EXPECT_TRUE(numbers->isEnabled());
    EXPECT_TRUE(numbers->isChecked());
    // The main-window switch.
    QTest::mouseClick(child<QPushButton>(&w, "imgWindowAlone"), Qt::LeftButton);
    EXPECT_EQ(env.visibilityCalls, std::vector<int>{0});
    // Screenshot for the eye.
    w.resize(w.sizeHint());
    w.grab().save(QStringLiteral("/tmp/qor-element-window.png"));
    env.sink.presetAnswer(core::No);
}

} // namespace
