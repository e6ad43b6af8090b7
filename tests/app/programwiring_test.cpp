// The options dialog, the tool windows and the orbit view in the running program, driven
// through their real windows: Apply reaches the main window (side panel, tool bar,
// keep-on-top), the object filter opens from the options and colours its button, the fixed
// date's year is held to the planetary theory's years, the information and field windows
// stay tool windows of the main window and are marked to open again at the next start, and
// the orbit view's calendar button and the dynamic catalogues' date buttons set their dates.
#include "app/wiring.h"
#include "catalogues/windows/dynamiccataloguesdialog.h"
#include "catalogues/wiring/cataloguesservice.h"
#include "info/wiring/objectinformation.h"
#include "chart/windows/sidepanel.h"
#include "chart/wiring/solarsystemservice.h"
#include "telescope/wiring/telescopewindows.h"
#include "support/runningprogram.h"
#include "vur/vur.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using namespace qor;
using core::IntKey;
using test::RunningProgram;
using test::waitFor;

namespace {

// Runs `act` once, on the first modal window of that name to become the active one.
void whenModal(const QString &name, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act = std::move(act)] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        act(m);
    });
    timer->start();
}

// Brings the tab that holds `w` to the front, so that a click reaches it as the user's would.
void showTabOf(QWidget *w)
{
    for (QWidget *page = w; page && page->parentWidget(); page = page->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
}

template <typename T> T *child(QWidget *parent, const char *name)
{
    T *c = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// With QOR_TEST_SCREENSHOTS set, the window is kept as a picture to look at.
void keep(QWidget *window, const char *file)
{
    const QString folder = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(folder + QLatin1Char('/') + QLatin1String(file));
}

void click(QWidget *parent, const char *name)
{
    if (auto *b = child<QAbstractButton>(parent, name)) {
        showTabOf(b);
        // A tick box or option reacts on its mark and text only, not across its whole width.
        const bool mark = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, mark ? QPoint(8, b->height() / 2) : b->rect().center());
    }
}

class ProgramWiring : public RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Control_pannel=1\r\nInfo_integrate=0\r\nInfo_on_top=0\r\nSolsys_planetary_pos=1\r\n");
    }
    QWidget *shown(const char *objectName)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(objectName) && top->isVisible())
                return top;
        return nullptr;
    }
    // Opens the options dialog, runs `act` in it, then closes it with Escape.
    void inOptions(const std::function<void(QWidget *)> &act)
    {
        bool ran = false;
        whenModal(QStringLiteral("fmOptions"), [&](QWidget *d) {
            act(d);
            ran = true;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
        EXPECT_TRUE(ran);
    }
};

} // namespace

TEST_F(ProgramWiring, ApplyHidesTheSidePanelAndKeepsTheInformationWindowOnTop)
{
    chart::SidePanel &panel = *app->services()->sidePanel();
    ASSERT_TRUE(panel.isVisible());
    const vur::ChartObject *star = find("SAO 113271");
    ASSERT_NE(star, nullptr);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(*star));
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(*star));
    QWidget *info = shown("fmInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    bool panelShownAfterApply = true;
    inOptions([&](QWidget *d) {
        whenModal(QStringLiteral("fmOptionsWindows"), [](QWidget *sub) {
            click(sub, "chkOptionsWinMgtControlPannel");
            click(sub, "chkOptionsWinMgtInfoOnTop");
            click(sub, "cmdOK");
        });
        click(d, "cmdOptionsMiscWindowsManagement");
        click(d, "cmdOptionsApply");
        panelShownAfterApply = panel.isVisible();
    });
    EXPECT_FALSE(panelShownAfterApply) << "Apply left the side panel shown";
    EXPECT_EQ(app->params().get(IntKey::Control_pannel), 0);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(w->button(QStringLiteral("control"))->isChecked());
    EXPECT_EQ(app->params().get(IntKey::Info_on_top), 1);
    EXPECT_TRUE(info->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(info->isVisible());
    EXPECT_TRUE(notAvailableBoxes().isEmpty()) << notAvailableBoxes().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ProgramWiring, TheObjectFilterOpensFromTheOptionsAndColoursItsButton)
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    QColor before, afterWindow;
    bool windowOpened = false;
    inOptions([&](QWidget *d) {
        auto *button = child<QPushButton>(d, "cmdOptionsDeepSkyObjectFilter");
        before = button->palette().color(QPalette::Button);
        whenModal(QStringLiteral("fmObjfilter"), [&](QWidget *filter) {
            windowOpened = true;
            // Galaxies filtered out.
            click(filter, "chkDSObjectFilter(0)");
            keep(filter, "object-filter.png");
            click(filter, "cmdDSObjectFilterOk");
        });
        click(d, "cmdOptionsDeepSkyObjectFilter");
        afterWindow = button->palette().color(QPalette::Button);
        keep(d, "options-object-filter.png");
        click(d, "cmdOptionsApply");
    });
    EXPECT_TRUE(windowOpened);
    EXPECT_EQ(before, face);
    EXPECT_EQ(afterWindow, QColor(255, 128, 128)) << afterWindow.name().toStdString();
    EXPECT_EQ(app->lists().DeepSkyFilterFlags.typeFlags[0], 0);
    EXPECT_TRUE(app->lists().DeepSkyFilterFlags.active);
    EXPECT_TRUE(notAvailableBoxes().isEmpty()) << notAvailableBoxes().join(QLatin1Char(' ')).toStdString();

    // Opened again, the dialog shows the stored filter's colour at once.
    QColor reopened;
    inOptions([&](QWidget *d) { reopened = child<QPushButton>(d, "cmdOptionsDeepSkyObjectFilter")->palette().color(QPalette::Button); });
    EXPECT_EQ(reopened, QColor(255, 128, 128));
}

TEST_F(ProgramWiring, TheGreyedStarLimitShowsTheLimitApplyHasJustComputed)
{
    // The automatic star limit of the 60-degree field, raised by half a magnitude in the
    // table by field size: after Apply the greyed box shows the limit of the chart just
    // computed, without reopening the dialog.
    const auto number = [](QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')).toFloat(); };
    const float before = engine().results().CurrentStarMagnitudeLimit;
    QString shownBefore, shownAfterApply;
    bool greyed = false, tableOpened = false;
    inOptions([&](QWidget *d) {
        auto *box = child<QLineEdit>(d, "txtOptionsStarMagFilter");
        shownBefore = box->text();
        whenModal(QStringLiteral("fmOptionsStarMag"), [&](QWidget *table) {
            tableOpened = true;
            click(table, "cmdSp");
            click(table, "cmdOk");
        });
        click(d, "cmdOptionsStarMagAuto");
        click(d, "cmdOptionsApply");
        shownAfterApply = box->text();
        greyed = !box->isEnabled();
    });
    ASSERT_TRUE(tableOpened);
    const float after = engine().results().CurrentStarMagnitudeLimit;
    EXPECT_FLOAT_EQ(after, before + 0.5f);
    EXPECT_TRUE(greyed);
    EXPECT_FLOAT_EQ(number(shownBefore), before) << shownBefore.toStdString();
    EXPECT_FLOAT_EQ(number(shownAfterApply), after) << shownAfterApply.toStdString();
}

TEST_F(ProgramWiring, TheFixedDatesYearIsHeldToThePlanetaryTheorysYears)
{
    const chart::PlanetaryTheoryRange &range = app->services()->solarSystem().solsys().range();
    ASSERT_LT(range.LastYear, 2500) << "the theory file covers the year the test refuses";
    ASSERT_GE(range.LastYear, 2030);
    struct Case {
        const char *year;
        bool stored;
    };
    for (const Case &c : {Case{"2500", false}, Case{"2030", true}}) {
        sink.clear();
        app->params().set(IntKey::Date_year, 2024);
        inOptions([&](QWidget *d) {
            click(d, "optSolsysPlanetaryPos(1)");
            auto *year = child<QLineEdit>(d, "txtFixedDateYear");
            showTabOf(year);
            year->selectAll();
            QTest::keyClicks(year, QString::fromLatin1(c.year));
            click(d, "cmdOptionsApply");
        });
        EXPECT_EQ(app->params().get(IntKey::Date_year), c.stored ? 2030 : 2024) << c.year;
        bool refused = false;
        for (const auto &b : sink.boxes())
            refused = refused || b.text == app->texts().text(5821);
        EXPECT_EQ(refused, !c.stored) << c.year;
    }
}

TEST_F(ProgramWiring, InformationFieldAndHandControllerAreToolWindowsMarkedToOpenAtTheNextStart)
{
    app->params().set(IntKey::Control_pannel, 0);
    app->params().set(IntKey::Info_displayed_at_launch, 0);
    app->params().set(IntKey::Field_displayed_at_launch, 0);
    app->params().set(IntKey::Thc_auto_connect, 0);
    const vur::ChartObject *star = find("SAO 113271");
    ASSERT_NE(star, nullptr);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(*star));
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(*star));
    w->entry(QStringLiteral("FieldMenuItem"))->trigger();
    w->entry(QStringLiteral("TelescopeHandControllerMenuItem"))->trigger();
    for (const char *name : {"fmInfo", "fmField", "fmThc"}) {
        QWidget *tool = shown(name);
        ASSERT_NE(tool, nullptr) << name;
        // A window of the main window: the window system keeps it above its owner.
        EXPECT_EQ(tool->parentWidget(), w) << name;
        EXPECT_TRUE(tool->isWindow()) << name;
    }
    // A click on the chart leaves the information window shown.
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, picture().rect().center());
    EXPECT_NE(shown("fmInfo"), nullptr);

    app->PrepareExit();
    EXPECT_EQ(app->params().get(IntKey::Info_displayed_at_launch), 1);
    EXPECT_EQ(app->params().get(IntKey::Field_displayed_at_launch), 1);
    QFile ini(dir.filePath(QStringLiteral("qor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray saved = ini.readAll();
    EXPECT_TRUE(saved.contains("Info_displayed_at_launch=1"));
    EXPECT_TRUE(saved.contains("Field_displayed_at_launch=1"));
    EXPECT_EQ(shown("fmInfo"), nullptr);
    EXPECT_EQ(shown("fmThc"), nullptr);
}

TEST_F(ProgramWiring, TheOrbitViewsCalendarButtonSetsItsDate)
{
    w->entry(QStringLiteral("EclipticViewMenuItem"))->trigger();
    QWidget *orbit = shown("fmEcliptic");
    ASSERT_NE(orbit, nullptr);
    auto *calendar = child<QPushButton>(orbit, "imgEcliCalendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    keep(orbit, "orbit-view.png");
    bool dialog = false;
    whenModal(QStringLiteral("fmDateTime"), [&](QWidget *d) {
        dialog = true;
        // One month on: 15 January 2024 becomes 15 February 2024.
        auto *month = child<QComboBox>(d, "cmbMonth");
        month->setFocus();
        QTest::keyClick(month, Qt::Key_Down);
        click(d, "cmdOk");
    });
    QTest::mouseClick(calendar, Qt::LeftButton);
    EXPECT_TRUE(dialog);
    vur::DateRecord feb15;
    feb15.Day = 15;
    feb15.Month = 2;
    feb15.Year = 2024;
    EXPECT_NEAR(app->params().get(core::DblKey::Ecliptic_date_jd), vur::Date2JulianDay(feb15), 1.0);
}

// The filter of the dynamic catalogues: each date button opens the date dialog in date-only
// mode on the date it stands for, and OK keeps the date chosen there.
TEST_F(ProgramWiring, TheDynamicCataloguesFilterDateButtonsOpenTheDateDialog)
{
    catalogues::DynamicCataloguesDialog *list = app->wiring()->catalogues().dynamicCatalogues();
    ASSERT_NE(list, nullptr);
    vur::DateRecord jan10;
    jan10.Day = 10;
    jan10.Month = 1;
    jan10.Year = 2024;
    app->params().set(core::DblKey::Dc_filter_ms_start, vur::Date2JulianDay(jan10));
    bool dateDialog = false;
    bool timeShown = true;
    whenModal(QStringLiteral("fmDCFilter"), [&](QWidget *filter) {
        whenModal(QStringLiteral("fmDateTime"), [&](QWidget *d) {
            dateDialog = true;
            timeShown = child<QWidget>(d, "fraTime")->isVisible();
            // One month on: 10 January 2024 becomes 10 February 2024.
            auto *month = child<QComboBox>(d, "cmbMonth");
            month->setFocus();
            QTest::keyClick(month, Qt::Key_Down);
            click(d, "cmdOk");
        });
        // The dates count once the period option is chosen.
        click(filter, "optMSDate1");
        click(filter, "imgMSDate0");
        static_cast<QDialog *>(filter)->reject();
    });
    list->show();
    click(list, "cmdFilter");
    list->hide();
    EXPECT_TRUE(dateDialog);
    EXPECT_FALSE(timeShown) << "date only";
    vur::DateRecord feb10 = jan10;
    feb10.Month = 2;
    EXPECT_NEAR(app->params().get(core::DblKey::Dc_filter_ms_start), vur::Date2JulianDay(feb10), 1e-6);
}

// The element window's refresh from JPL says in its legend why it stopped: more than a
// hundred asteroids selected are refused with a box, and the legend says the refresh ended.
TEST_F(ProgramWiring, TheJplRefreshOfTooManyRecordsSaysSoInTheLegend)
{
    QByteArray text = "QOR-ELEMENTS 1\r\n";
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("1;%1;Objet %1;%2;2.5;2.25;0.1;10;20;5;2460000.5;2460600.5;12.5;0.15;0;0;0;0;3\r\n")
                    .arg(i)
                    .arg(i % 360)
                    .toUtf8();
    const QString source = dir.filePath(QStringLiteral("objets.qor"));
    test::writeFile(source, text);
    picture().setFocus();
    QTest::keyClick(&picture(), Qt::Key_A, Qt::ControlModifier);
    QWidget *elements = shown("fmToolAC");
    ASSERT_NE(elements, nullptr);
    whenModal(QStringLiteral("fmToolACimport"), [&](QWidget *d) {
        click(d, "optAorC0");
        click(d, "optImportSource0");
        child<QLineEdit>(d, "txtFile")->setText(source);
        auto *format = child<QComboBox>(d, "cmbFormat");
        format->setCurrentIndex(format->findData(547));
        click(d, "cmdOk");
    });
    click(elements, "cmdACimport");
    auto *list = child<QAbstractItemView>(elements, "lstAC");
    ASSERT_EQ(list->model()->rowCount(), 150);
    list->setFocus();
    list->selectAll();
    sink.clear();
    click(elements, "cmdACUpdFromJPL");
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(8887));
    EXPECT_EQ(child<QLineEdit>(elements, "txtLegend")->text(), app->texts().text(8886));
    elements->hide();
}
