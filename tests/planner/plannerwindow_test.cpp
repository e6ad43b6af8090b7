// fmPlanner offscreen, driven with real Qt events: Apply on the real deep-sky data, a header
// click sorting, Ctrl+A, Delete, the criteria controls' states, saving and loading a list,
// Escape. A screenshot of the window goes to the test's output folder.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planner/windows/plannerwindow.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::planner;
using core::IntKey;
using core::SngKey;

namespace {

// The sky the window gets through its hooks instead of a chart: a fixed instant and site, so the
// altitudes and the result list do not depend on the day the test runs.
vur::PlannerSky parisSky()
{
    vur::PlannerSky sky;
    sky.Site.Latitude = vur::D2R(48.8566);
    sky.Site.Longitude = vur::D2R(-2.3522);
    vur::DateRecord d;
    d.Day = 15;
    d.Month = 1;
    d.Year = 2024;
    d.Hour = 21;
    sky.JulianDay = vur::Date2JulianDay(d);
    sky.SiderealTime = vur::SideralTime(d, sky.Site);
    return sky;
}

// The window works on the fixture's own list and settings, so a test can click in the window and
// read the outcome there. Members are destroyed in reverse order, so the window goes before the
// list, settings, texts and messages it was given.
class PlannerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::dataDir().isEmpty())
            GTEST_SKIP() << "no catalogue data built";
        vur::UpdateRefractionInDLL(0);
        params.set(core::StrKey::Catalog_path, test::dataDir());
        // The settings are filled in before the window is built, so it finds them whether it reads
        // them on construction or when shown.
        params.set(SngKey::Planner_left, 1500);
        params.set(SngKey::Planner_top, 1500);
        window = std::make_unique<PlannerWindow>(list, params, texts, messages);
        PlannerHost &h = window->hooks.host;
        // Stands in for the chart: a field 60 degrees wide and high, centred at 5 h 35 m on the
        // equator.
        h.context = [] {
            PlannerChartContext c;
            c.sky = parisSky();
            c.centreRA = float(vur::Hms2R(5, 35, 0));
            c.centreDE = 0;
            c.fieldWidth = c.fieldHeight = float(vur::D2R(60));
            return c;
        };
        window->hooks.sky = [] { return parisSky(); };
        window->hooks.listChanged = [this] { ++listChanges; };
        window->hooks.setView = [this](float ra, float de) { centred = {ra, de}; };
        window->show();
        // Focus and mouse events need an exposed window. A fatal failure here keeps the test body
        // from running on a window that did not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Controls are found by object name, with the index of a control array as part of the name.
    // The name must match exactly: findChild returns null otherwise, and the callers use the
    // pointer at once.
    template <typename T> T *find(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    // Selecting the old text first makes the typed text replace it. Key events pass through the
    // box's own input handling, which setText would bypass.
    void type(const char *box, const QString &text)
    {
        auto *e = find<QLineEdit>(box);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    core::UiTexts texts;
    // Collects the message boxes instead of showing them, so that none waits for a click and a
    // test can check that none was asked for.
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    PlannerList list;
    // Declared before the window, so the French locale is in force when the window is built. The
    // tests rely on it for decimal commas such as 9,5.
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    std::unique_ptr<PlannerWindow> window;
    int listChanges = 0;
    std::pair<float, float> centred{-1, -1};
};

} // namespace

TEST_F(PlannerWindowTest, ApplySortSelectDeleteAndClose)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Planification d'observations"));
    // First start: deep sky, all classes, bounds empty, logbook box light green.
    EXPECT_TRUE(find<QRadioButton>("optPlnrObjectType(1)")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("chkPlnrSolsys(0)")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("txtPlnrRAh")->isEnabled());
    EXPECT_TRUE(find<QLineEdit>("txtPlnrMagPrimMax")->text().isEmpty());
    // The grid has 19 rows before any search has run, so the row count of the model is not the
    // number of objects found.
    EXPECT_EQ(window->model().rowCount(), 19);

    type("txtPlnrPosAltMin", QStringLiteral("20"));
    type("txtPlnrMagPrimMax", QStringLiteral("9,5"));
    QTest::mouseClick(find<QRadioButton>("optPlnrWoMag(1)"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("cmdPlnrApply"), Qt::LeftButton);
    // Apply also stores the criteria. The typed 9,5 arrives as 9.5, which shows that the comma was
    // read as the decimal sign.
    EXPECT_FLOAT_EQ(params.get(SngKey::Plnr_mag_prim_max), 9.5f);
    // The setting keeps the altitude in degrees as typed, while the entries hold radians, hence
    // the D2R in the check further down.
    EXPECT_FLOAT_EQ(params.get(SngKey::Plnr_pos_alt_min), 20.0f);
    ASSERT_GT(list.count, 20);
    EXPECT_TRUE(window->message().endsWith(QStringLiteral("objets identifiés"))) << window->message().toStdString();
    for (int i = 0; i < list.count; ++i) {
        EXPECT_LE(list.at(i).Magnitude, 9.5f);
        EXPECT_GE(list.at(i).Altitude, float(vur::D2R(20)));
    }
    // Sorted by magnitude (the default key), ascending.
    for (int i = 1; i < list.count; ++i)
        ASSERT_LE(list.at(i - 1).Magnitude, list.at(i).Magnitude);
    EXPECT_GT(listChanges, 0);

    // A click on the "Nom" header sorts by name; a second click reverses it.
    QHeaderView *header = window->grid()->horizontalHeader();
    // Ten pixels inside the first column, away from the section's edge, where a press would start
    // a resize instead of a sort.
    const QPoint nameHeader(header->sectionViewportPosition(0) + 10, header->height() / 2);
    // QHeaderView is a scroll area and takes its mouse events on the viewport, so the click is
    // sent there.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    EXPECT_EQ(params.get(IntKey::Plnr_sort_criteria), 0);
    EXPECT_EQ(params.get(IntKey::Plnr_sort_direction), 0);
    // The column that sorts the list shows its title in dark red.
    EXPECT_EQ(window->model().headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(192, 0, 0));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    EXPECT_EQ(params.get(IntKey::Plnr_sort_direction), 1);
    EXPECT_EQ(window->message(), QStringLiteral("Prêt"));

    const QString shot = QDir::temp().filePath(QStringLiteral("qor-planner-window.png"));
    window->grab().save(shot);
    // Every caption of a check box or option is shown whole.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if ((qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) && !b->text().isEmpty()) {
            // The captions are the French texts, so a longer wording or a narrower control shows
            // up here by the control's name.
            EXPECT_LE(ButtonCaptionWidth(b), b->width()) << b->objectName().toStdString();
        }

    // Ctrl+A selects every entry, Delete removes them all.
    const int count = list.count;
    QTest::keyClick(window->grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->grid()->selectionModel()->selectedRows().size(), count);
    QTest::mouseClick(find<QPushButton>("cmdPlnrDelete"), Qt::LeftButton);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(window->message(), QStringLiteral("0 objets dans la liste"));
    // With nothing selected, the centre button answers with a message.
    QTest::mouseClick(find<QPushButton>("cmdPlnrCenter"), Qt::LeftButton);
    EXPECT_EQ(window->message(), QStringLiteral("Pas d'objet sélectionné"));

    // Escape in a text box closes (hides) the window and stores the criteria.
    type("txtPlnrMagPrimMin", QStringLiteral("31"));
    // The key goes to the text box, not to the window, so this checks that Escape works while a
    // box has the focus.
    QTest::keyClick(find<QLineEdit>("txtPlnrMagPrimMin"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // 31 is not accepted as a magnitude: the setting gets 1000, the value for no bound, and the
    // box is emptied.
    EXPECT_FLOAT_EQ(params.get(SngKey::Plnr_mag_prim_min), 1000.0f);
    EXPECT_TRUE(find<QLineEdit>("txtPlnrMagPrimMin")->text().isEmpty());
}

TEST_F(PlannerWindowTest, CriteriaControlsFollowTheSource)
{
    // Option 4 is WDS, whose double stars bring in the separation and second-magnitude fields and
    // switch off the object-kind buttons.
    QTest::mouseClick(find<QRadioButton>("optPlnrObjectType(4)"), Qt::LeftButton);
    EXPECT_TRUE(find<QComboBox>("cmbPlnrStarSeparation")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("txtPlnrStarSeparation2")->isEnabled());
    EXPECT_TRUE(find<QLineEdit>("txtPlnrMagSecMin")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("cmdPlnrObjectAll")->isEnabled());
    // The second separation value belongs to the comparison at index 5. Setting the index in code
    // still emits the combo box's change signal, so the window reacts as it would to a user.
    find<QComboBox>("cmbPlnrStarSeparation")->setCurrentIndex(5);
    EXPECT_TRUE(find<QLineEdit>("txtPlnrStarSeparation2")->isEnabled());
    // Clearing the minimum magnitude on WDS empties both minima.
    type("txtPlnrMagPrimMin", QStringLiteral("3"));
    type("txtPlnrMagSecMin", QStringLiteral("4"));
    QTest::mouseClick(find<QPushButton>("cmdPlnrMagMinClear"), Qt::LeftButton);
    EXPECT_TRUE(find<QLineEdit>("txtPlnrMagSecMin")->text().isEmpty());
    QTest::mouseClick(find<QRadioButton>("optPlnrObjectType(5)"), Qt::LeftButton);
    EXPECT_TRUE(find<QLineEdit>("txtPlnrSizeMin")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("cmbPlnrStarSeparation")->isEnabled());
    // Zone: "AD/DE" shows the extent row, the field hides it; everywhere disables the options.
    QTest::mouseClick(find<QRadioButton>("optPlnrSearchZoneDiam(3)"), Qt::LeftButton);
    EXPECT_TRUE(find<QLineEdit>("txtPlnrValRaH")->isVisible());
    QTest::mouseClick(find<QRadioButton>("optPlnrSearchZoneDiam(0)"), Qt::LeftButton);
    EXPECT_FALSE(find<QLineEdit>("txtPlnrValRaH")->isVisible());
    // Integer boxes: "+5" is 5, "75" gives 0.
    QTest::mouseClick(find<QRadioButton>("optPlnrSearchZoneCenter(2)"), Qt::LeftButton);
    // These go in while the boxes are enabled; ticking "everywhere" then disables them, yet the
    // save below still stores their values.
    type("txtPlnrRAm", QStringLiteral("+5"));
    type("txtPlnrRAs", QStringLiteral("75"));
    QTest::mouseClick(find<QCheckBox>("chkPlnrSearchEverywhere"), Qt::LeftButton);
    EXPECT_FALSE(find<QRadioButton>("optPlnrSearchZoneCenter(2)")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("txtPlnrRAm")->isEnabled());
    window->SavePlannerParameters();
    EXPECT_EQ(params.get(IntKey::Plnr_search_ra_m), 5);
    EXPECT_EQ(params.get(IntKey::Plnr_search_ra_s), 0);
    EXPECT_EQ(params.get(IntKey::Plnr_object_type), 5);
}

TEST_F(PlannerWindowTest, SaveThenLoadTheObjectList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.qor"));
    // The hooks take the place of the file dialogs, and both return the same path, so Load reads
    // what Save wrote.
    window->hooks.saveFileName = [path](const QString &, const QString &, const QString &) { return path; };
    window->hooks.openFileName = [path](const QString &, const QString &, const QString &) { return path; };
    params.set(IntKey::Plnr_search_everywhere, 1);
    params.set(SngKey::Plnr_mag_prim_max, 6);
    // The window was built before these two settings changed, so they must be loaded into its
    // controls. Otherwise Apply would search with the old criteria.
    window->LoadPlannerParameters();
    QTest::mouseClick(find<QPushButton>("cmdPlnrApply"), Qt::LeftButton);
    const int count = list.count;
    ASSERT_GT(count, 5);
    QTest::mouseClick(find<QPushButton>("cmdPlnrSave"), Qt::LeftButton);
    EXPECT_EQ(params.get(core::StrKey::Plnr_dir_path), dir.path());
    // Emptied behind the window's back, so the count checked below can only come from the file.
    list.count = 0;
    QTest::mouseClick(find<QPushButton>("cmdPlnrLoad"), Qt::LeftButton);
    EXPECT_EQ(list.count, count);
    EXPECT_EQ(window->message(), QStringLiteral("%1 objets chargés").arg(count));
    EXPECT_TRUE(sink.boxes().empty());
}
