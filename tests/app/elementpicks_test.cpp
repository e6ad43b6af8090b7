// Asteroids and comets picked on the chart of the running program after the element table
// changed under them, through the element window as a user changes it (a record deleted, a
// set deleted, an import appending or replacing by name, an edit, a duplicate): every use of a
// pick answers for the body that was drawn, or says that the body has left the table. The
// table holds Ceres (record 1), Vesta (2) and 2P/Encke (3), shown on the chart; the mount is a
// Gemini Pulsar controller simulated on a pseudo-terminal. The uses: the tracking rate asked
// (its question and what the mount receives), the side panel after a double-click, the
// information window, the observation list's name, the visibility window, and the selection
// made before the change once the date moves on.
#include "elementbodies.h"
#include "support/mountsimulatorprocess.h"
#include "support/runningprogram.h"

#include "../elements/elementstestpeers.h"

#include "chart/windows/sidepanel.h"
#include "elements/windows/elementwindow.h"
#include "elements/wiring/elementdatabase.h"
#include "info/windows/infowindow.h"
#include "info/wiring/objectinformation.h"
#include "telescope/wiring/mountsession.h"
#include "obslist/wiring/observationlistservice.h"
#include "planning/visibility/windows/graphpicture.h"
#include "planning/windows/ephemeriswindow.h"
#include "planner/windows/plannerwindow.h"
#include "planner/wiring/plannerservice.h"
#include "planning/visibility/windows/visibilitywindow.h"
#include "telescope/wiring/telescopewindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace qor;
using core::IntKey;
using test::waitFor;

// What the chart's tracking-rate request gave for a drawn body: the question's text (empty
// when none was asked), the other boxes, and the ":YSZ" command the mount received.
struct RateAnswer {
    QString question;
    QStringList said;
    QString sent;
};

// What every use of a pick of one drawn body showed.
struct Uses {
    RateAnswer rate;
    QString panelName, panelDistance, panelOther; // side panel cells 2 and 21, the multi-line cell
    QString infoName;                             // the information window's name box
    QString listName;                             // the observation list's new row
    QImage visibility;                            // the visibility window's graph
};

// Elements in the program's own element format ("QOR-ELEMENTS 1"), one body a line.
QByteArray qorLine(const test::Body &b, const char *name)
{
    QByteArray line = QByteArray(b.asteroid ? "1;" : "0;") + QByteArray::number(b.number) + ';' + name;
    for (double e : b.elements)
        line += ';' + QByteArray::number(e, 'g', 17);
    line += ';' + QByteArray::number(double(b.h)) + ';' + QByteArray::number(double(b.g)) + ';' +
            QByteArray::number(b.law) + ";0;0;0;3\r\n";
    return line;
}

class ElementPicks : public test::RunningProgram {
public:
    void SetUp() override
    {
        sim = std::make_unique<test::MountSimulatorProcess>(QStringList{QStringLiteral("--family"), QStringLiteral("gemini")});
        ASSERT_FALSE(sim->path().isEmpty());
        ASSERT_TRUE(dir.isValid());
        test::writeFile(dir.filePath(QStringLiteral("vur.ac")), test::elementFile());
        RunningProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        app->services()->mount().connectMount();
        ASSERT_TRUE(waitFor([&] { return app->services()->mount().connected(); }, 8000));
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nRefraction_used=0\r\n"
                              "Solsys_display=1\r\nSolsys_ac=1\r\nSolsys_topo=1\r\nSolsys_equinox_date=0\r\n"
                              "Info_integrate=1\r\nControl_pannel=1\r\n"
                              "Telescope_type=1\r\nLx200_type=4\r\nLx200_com_device=%1\r\n"
                              "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\nThc_auto_connect=0\r\n")
            .arg(sim->path());
    }

    elements::ElementDatabaseService &database() { return app->services()->elementDatabase(); }

    const chart::AsteroidCometPlace *placeOf(const QString &name)
    {
        for (const chart::AsteroidCometPlace &p : mouse().asteroidsComets)
            if (p.Name == name)
                return &p;
        return nullptr;
    }
    // Where the last drawing put the body named `name` (a pixel of the chart picture).
    std::optional<QPoint> drawnAt(const QString &name)
    {
        const chart::AsteroidCometPlace *p = placeOf(name);
        if (!p)
            return std::nullopt;
        const chart::ChartView &v = engine().view();
        const app::ProgramConstants &c = app->constants();
        return QPoint(int(std::floor(v.pictureX(p->X) / c.ScreenTwipsPerPixelX)),
                      int(std::floor(v.pictureY(p->Y) / c.ScreenTwipsPerPixelY)));
    }
    // The chart centred on the body named `name` on a 20-degree field.
    void viewOn(const QString &name)
    {
        const chart::AsteroidCometPlace *p = placeOf(name);
        ASSERT_NE(p, nullptr) << name.toStdString();
        const chart::ChartView &v = engine().view();
        const float field = float(20.0 * M_PI / 180.0);
        engine().SetView(p->RightAscension, p->Declination, field * v.FieldWidth / v.FieldHeight, field);
        drawn();
    }

    // An entry of the chart's context menu opened at `at`.
    void contextEntry(QPoint at, const char *entry)
    {
        test::ModalCloser closer;
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, at);
        closer.closeNow();
        w->entry(QString::fromLatin1(entry))->trigger();
        QCoreApplication::processEvents();
    }

    // The tracking rate asked on the chart's context menu at `at`, answered Yes.
    RateAnswer askRate(QPoint at)
    {
        sink.clear();
        const int before = int(sim->received().size());
        sink.presetAnswer(core::Yes);
        contextEntry(at, "PopupSetTrackingRateMenuItem(0)");
        telescope::TrackingRateRequest &request = app->services()->telescopeWindows().trackingRate();
        waitFor([&] { return !request.waiting(); }, 8000);
        RateAnswer a;
        const QString title = app->texts().text(8666);
        for (const auto &b : sink.boxes()) {
            if (b.title == title)
                a.question = b.text;
            else
                a.said << b.text;
        }
        for (const QString &c : sim->received().mid(before))
            if (c.startsWith(QLatin1String(":YSZ")))
                a.sent = c;
        return a;
    }

    QString cell(int i)
    {
        chart::SidePanel *side = app->services()->sidePanel();
        QLineEdit *e = side ? side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i)) : nullptr;
        return e ? e->text() : QStringLiteral("<no cell>");
    }

    // A double-click on the chart at `at` (the information of what is there).
    void identify(QPoint at)
    {
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // The side panel's and the information window's boxes emptied, so that what a pick
    // writes in them is told from what they showed before.
    void clearShown()
    {
        chart::SidePanel *side = app->services()->sidePanel();
        for (int i : {2, 21})
            if (QLineEdit *e = side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i)))
                e->clear();
        if (QPlainTextEdit *other = side->lastCell())
            other->clear();
        if (auto *name = app->services()->objectInformation().infoWindow().findChild<QLineEdit *>(QStringLiteral("txtInfoName")))
            name->clear();
    }

    // Every use of a pick at `at`.
    Uses uses(QPoint at)
    {
        Uses u;
        u.rate = askRate(at);
        clearShown();
        identify(at);
        u.panelName = cell(2);
        u.panelDistance = cell(21);
        if (QPlainTextEdit *other = app->services()->sidePanel()->lastCell())
            u.panelOther = other->toPlainText();
        contextEntry(at, "PopupInfosMenuItem");
        if (auto *name = app->services()->objectInformation().infoWindow().findChild<QLineEdit *>(QStringLiteral("txtInfoName")))
            u.infoName = name->text();
        app->services()->objectInformation().infoWindow().close();
        obslist::ObservationList &list = app->services()->observationList().list();
        const int rows = list.count();
        contextEntry(at, "AddScheduleContextMenuItem");
        if (list.count() == rows + 1)
            u.listName = list.items.back().Name;
        auto *visibility = w->findChild<planning::VisibilityWindow *>();
        const int draws = visibility ? visibility->drawCount() : 0;
        contextEntry(at, "PopupVisibilityMenuItem");
        visibility = w->findChild<planning::VisibilityWindow *>();
        if (visibility && waitFor([&] { return visibility->drawCount() > draws && visibility->painted(); }, 5000))
            u.visibility = visibility->picture()->grab().toImage();
        // The double-click's body is the selection again (the context menu picks without selecting).
        identify(at);
        return u;
    }

    // The element window opened with Ctrl+A on the chart, its list on the kind of `name` and,
    // unless `name` is empty, the row of `name` clicked.
    elements::ElementWindow *openOn(const QString &name, bool asteroid)
    {
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        w->picMap()->setFocus();
        QTest::keyClick(w->picMap(), Qt::Key_A, Qt::ControlModifier);
        elements::ElementWindow *e = database().window();
        if (!e || !QTest::qWaitForWindowExposed(e))
            return nullptr;
        e->findChild<QRadioButton *>(asteroid ? QStringLiteral("optAC0") : QStringLiteral("optAC1"))->click();
        if (name.isEmpty())
            return e;
        auto *list = e->findChild<QListView *>(QStringLiteral("lstAC"));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (!index.data().toString().endsWith(name))
                continue;
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
            return e;
        }
        return nullptr;
    }
    static void press(QWidget *e, const char *button)
    {
        QTest::mouseClick(e->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // The element window's import of a file in the program's own format.
    void import(elements::ElementWindow *e, const QByteArray &lines, bool asteroids, bool overwrite)
    {
        const QString file = dir.filePath(QStringLiteral("import.qor"));
        test::writeFile(file, "QOR-ELEMENTS 1\r\n" + lines);
        test::whenModal(QStringLiteral("fmToolACimport"), [&](QDialog *d) {
            d->findChild<QRadioButton *>(asteroids ? QStringLiteral("optAorC0") : QStringLiteral("optAorC1"))->click();
            d->findChild<QRadioButton *>(QStringLiteral("optImportSource0"))->click();
            d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(file);
            auto *format = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
            format->setCurrentIndex(format->findData(547));
            auto *replace = d->findChild<QCheckBox *>(QStringLiteral("chkACimportOverwriteOldObjects"));
            if (replace->isChecked() != overwrite)
                replace->click();
            d->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
        press(e, "cmdACimport");
    }

    std::pair<QString, QString> selected()
    {
        return {socket(QStringLiteral("getselectedra;")), socket(QStringLiteral("getselectedde;"))};
    }

    std::unique_ptr<test::MountSimulatorProcess> sim;
};

// One way of changing the element table, and the drawn body picked after it.
struct Change {
    const char *name;
    const char *body;   // picked on the chart
    bool asteroid;      // the body's kind
    bool kept;          // still in the table after the change
    int records;        // records in the table after the change
    std::function<void(ElementPicks &)> apply;
};

class ElementTableChanges : public ElementPicks, public ::testing::WithParamInterface<Change> {};

} // namespace

// Every use of the drawn body, picked on the drawing made before the change: for a body kept,
// what it showed before; for a body deleted, that it is gone (and nothing sent to the mount).
// Then the date moves on: the selection made before the change follows its own body, or stays
// where it was when the body is gone; the new drawing draws it, or not.
TEST_P(ElementTableChanges, EveryUseOfAPickAnswersForTheDrawnBody)
{
    const Change &c = GetParam();
    const QString name = QString::fromLatin1(c.body);
    viewOn(name);
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<QPoint> at = drawnAt(name);
    ASSERT_TRUE(at) << c.body << " is not drawn";
    const Uses before = uses(*at);
    ASSERT_TRUE(before.rate.question.contains(name)) << before.rate.question.toStdString();
    ASSERT_FALSE(before.rate.sent.isEmpty());
    ASSERT_TRUE(before.panelName.endsWith(name)) << before.panelName.toStdString();
    ASSERT_FALSE(before.visibility.isNull());
    const std::pair<QString, QString> selection = selected();

    c.apply(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(database().repository().ElementCount(), c.records);
    if (auto *e = database().window(); e && e->isVisible()) {
        sink.presetAnswer(core::Yes); // saved when asked
        press(e, "cmdACclose");
    }
    w->activateWindow();

    const Uses after = uses(*at);
    const QString gone = app->texts().text(9492).arg(name);
    if (c.kept) {
        EXPECT_EQ(after.rate.question.toStdString(), before.rate.question.toStdString())
            << after.rate.said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(after.rate.sent.toStdString(), before.rate.sent.toStdString()) << "the mount's rates";
        EXPECT_EQ(after.panelName.toStdString(), before.panelName.toStdString());
        EXPECT_EQ(after.panelDistance.toStdString(), before.panelDistance.toStdString());
        EXPECT_EQ(after.infoName.toStdString(), before.infoName.toStdString());
        EXPECT_EQ(after.listName.toStdString(), before.listName.toStdString());
        EXPECT_TRUE(after.visibility == before.visibility) << "the visibility graph";
    } else {
        EXPECT_TRUE(after.rate.question.isEmpty()) << after.rate.question.toStdString();
        EXPECT_EQ(after.rate.said, QStringList{gone}) << after.rate.said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(after.rate.sent.isEmpty()) << after.rate.sent.toStdString();
        EXPECT_EQ(after.panelName, name);
        EXPECT_TRUE(after.panelDistance.isEmpty()) << after.panelDistance.toStdString();
        EXPECT_TRUE(after.panelOther.contains(app->texts().text(11040))) << after.panelOther.toStdString();
        EXPECT_EQ(after.infoName, name);
        EXPECT_EQ(after.listName, name);
    }

    // The date moves on by the date step ("+" on the chart).
    w->picMap()->setFocus();
    QTest::keyClick(w->picMap(), Qt::Key_Plus);
    drawn();
    const chart::AsteroidCometPlace *now = placeOf(name);
    if (c.kept) {
        ASSERT_NE(now, nullptr) << "drawn again";
        const double ra = socket(QStringLiteral("getselectedra;")).section(QLatin1Char(';'), 0, 0).toDouble();
        const double de = socket(QStringLiteral("getselectedde;")).section(QLatin1Char(';'), 0, 0).toDouble();
        EXPECT_NEAR(ra, now->RightAscension * 12.0 / M_PI, 1e-5) << "the selection on the drawn body";
        EXPECT_NEAR(de, now->Declination * 180.0 / M_PI, 1e-4);
        EXPECT_NE(selected(), selection) << "the body moved with the date";
        // A pick on the new drawing.
        const std::optional<QPoint> there = drawnAt(name);
        ASSERT_TRUE(there);
        EXPECT_TRUE(askRate(*there).question.contains(name));
    } else {
        EXPECT_EQ(now, nullptr) << "no longer drawn";
        EXPECT_EQ(selected(), selection) << "the selection stays where the body was";
    }
}

// The lists other windows keep of the element table: the orbit view's asteroid, the
// ephemerides' asteroid and the planner's row, chosen as Vesta before Ceres is deleted, still
// draw, compute and show Vesta afterwards (the windows not activated again in between).
TEST_F(ElementPicks, TheOrbitViewTheEphemeridesAndThePlannerKeepTheirAsteroid)
{
    const QString vesta = QStringLiteral("Vesta");
    // The orbit view: asteroids ticked, Vesta chosen.
    w->entry(QStringLiteral("EclipticViewMenuItem"))->trigger();
    QWidget *orbits = app->toolWindows().window(QStringLiteral("fmEcliptic"));
    ASSERT_NE(orbits, nullptr);
    QCheckBox *asteroids = nullptr;
    for (QCheckBox *box : orbits->findChildren<QCheckBox *>())
        if (box->text() == app->texts().text(6089))
            asteroids = box;
    ASSERT_NE(asteroids, nullptr);
    if (!asteroids->isChecked())
        asteroids->click();
    QComboBox *orbitList = nullptr;
    for (QComboBox *list : orbits->findChildren<QComboBox *>())
        if (list->findText(vesta, Qt::MatchEndsWith) >= 0)
            orbitList = list;
    ASSERT_NE(orbitList, nullptr);
    orbitList->setCurrentIndex(orbitList->findText(vesta, Qt::MatchEndsWith));
    QWidget *area = orbits->findChild<QWidget *>(QStringLiteral("picEcli"));
    auto orbitPicture = [&] {
        // One day on and back again: the view computes its bodies afresh.
        press(orbits, "cmdEcliNext");
        press(orbits, "cmdEcliPrev");
        QCoreApplication::processEvents();
        return area->grab().toImage();
    };
    const QImage orbitsBefore = orbitPicture();

    // The ephemerides: the asteroid ticked, Vesta chosen, computed.
    w->entry(QStringLiteral("EphemerisMenuItem"))->trigger();
    auto *ephemerides = qobject_cast<planning::EphemerisWindow *>(app->toolWindows().window(QStringLiteral("fmEphemeris")));
    ASSERT_NE(ephemerides, nullptr);
    auto *tick = ephemerides->findChild<QCheckBox *>(QStringLiteral("chkObject(10)"));
    if (!tick->isChecked())
        tick->click();
    auto *ephemerisList = ephemerides->findChild<QComboBox *>(QStringLiteral("cmbAsteroid"));
    ASSERT_GE(ephemerisList->findText(vesta, Qt::MatchEndsWith), 0);
    ephemerisList->setCurrentIndex(ephemerisList->findText(vesta, Qt::MatchEndsWith));
    press(ephemerides, "cmdEphCurrentMonth"); // the dates of the month
    auto rows = [&] {
        press(ephemerides, "cmdApply");
        waitFor([&] { return !ephemerides->computing(); }, 20000);
        const QAbstractItemModel *m = ephemerides->findChild<QTableView *>(QStringLiteral("fgEphem"))->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList ephemerisBefore = rows();
    ASSERT_FALSE(ephemerisBefore.isEmpty());
    ASSERT_TRUE(ephemerisBefore.join(QLatin1Char('\n')).contains(vesta)) << ephemerisBefore.size() << " rows; boxes: " << [&] { QStringList b; for (const auto &x : sink.boxes()) b << x.text; return b.join(QLatin1Char('|')).toStdString(); }();

    // The planner's solar-system search: Vesta's row shown in the visibility window.
    app->params().set(IntKey::Plnr_search_everywhere, 1);
    app->params().set(IntKey::Plnr_object_type, 0);
    app->params().set(IntKey::Plnr_solsys_planets, 0);
    app->params().set(IntKey::Plnr_solsys_asteroids, 1);
    app->params().set(IntKey::Plnr_solsys_comets, 1);
    action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
    planner::PlannerWindow &planner = app->services()->planner().window();
    ASSERT_TRUE(waitFor([&] { return planner.isVisible(); }));
    press(&planner, "cmdPlnrApply");
    int vestaRow = -1;
    for (int r = 0; r < planner.model().rowCount(); ++r)
        if (planner.model().index(r, 0).data().toString().endsWith(vesta))
            vestaRow = r;
    ASSERT_GE(vestaRow, 0);
    auto plannerVisibility = [&] {
        const QModelIndex row = planner.model().index(vestaRow, 0);
        QTest::mouseClick(planner.grid()->viewport(), Qt::LeftButton, {}, planner.grid()->visualRect(row).center());
        auto *visibility = w->findChild<planning::VisibilityWindow *>();
        const int draws = visibility ? visibility->drawCount() : 0;
        press(&planner, "cmdPlnrVisibility");
        visibility = w->findChild<planning::VisibilityWindow *>();
        if (!visibility || !waitFor([&] { return visibility->drawCount() > draws && visibility->painted(); }, 5000))
            return QImage();
        // The graph over the months, where the body moves along its orbit.
        auto *months = visibility->findChild<QRadioButton *>(QStringLiteral("optVisibilityType(1)"));
        if (!months->isChecked()) {
            const int drawn = visibility->drawCount();
            visibility->clearPainted();
            months->click();
            if (!waitFor([&] { return visibility->drawCount() > drawn && visibility->painted(); }, 5000))
                return QImage();
        }
        return visibility->picture()->grab().toImage();
    };
    const QImage plannerBefore = plannerVisibility();
    ASSERT_FALSE(plannerBefore.isNull());

    elements::ElementWindow *e = openOn(QStringLiteral("Ceres"), true);
    ASSERT_NE(e, nullptr);
    sink.presetAnswer(core::Yes);
    press(e, "cmdACdelete");
    ASSERT_EQ(database().repository().ElementCount(), 2);
    press(e, "cmdACclose");

    EXPECT_TRUE(plannerVisibility() == plannerBefore) << "the planner's Vesta in the visibility window";
    EXPECT_TRUE(orbitPicture() == orbitsBefore) << "the orbit view draws Vesta where it did";
    const QStringList ephemerisAfter = rows();
    EXPECT_EQ(ephemerisAfter.join(QLatin1Char('\n')).toStdString(), ephemerisBefore.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ElementTableChanges,
    ::testing::Values(
        // The report's case: the records after Ceres move up one place.
        Change{"DeleteCeresVestaPicked", "Vesta", true, true, 2,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QStringLiteral("Ceres"), true);
                   ASSERT_NE(e, nullptr);
                   t.sink.presetAnswer(core::Yes);
                   ElementPicks::press(e, "cmdACdelete");
               }},
        Change{"DeleteCeresEnckePicked", "2P/Encke", false, true, 2,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QStringLiteral("Ceres"), true);
                   ASSERT_NE(e, nullptr);
                   t.sink.presetAnswer(core::Yes);
                   ElementPicks::press(e, "cmdACdelete");
               }},
        Change{"DeleteVestaVestaPicked", "Vesta", true, false, 2,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QStringLiteral("Vesta"), true);
                   ASSERT_NE(e, nullptr);
                   t.sink.presetAnswer(core::Yes);
                   ElementPicks::press(e, "cmdACdelete");
               }},
        // "Tout supprimer": every asteroid (Encke moves up two places), or every comet.
        Change{"DeleteAllAsteroidsEnckePicked", "2P/Encke", false, true, 1,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QString(), true);
                   ASSERT_NE(e, nullptr);
                   test::whenModal(QStringLiteral("fmToolACselect"), [](QDialog *d) {
                       d->findChild<QRadioButton *>(QStringLiteral("optClear2"))->click();
                       d->findChild<QPushButton *>(QStringLiteral("cmdSelectOk"))->click();
                   });
                   t.sink.presetAnswer(core::Yes);
                   ElementPicks::press(e, "cmdACclear");
               }},
        Change{"DeleteAllCometsEnckePicked", "2P/Encke", false, false, 2,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QString(), false);
                   ASSERT_NE(e, nullptr);
                   test::whenModal(QStringLiteral("fmToolACselect"), [](QDialog *d) {
                       d->findChild<QRadioButton *>(QStringLiteral("optClear3"))->click();
                       d->findChild<QPushButton *>(QStringLiteral("cmdSelectOk"))->click();
                   });
                   t.sink.presetAnswer(core::Yes);
                   ElementPicks::press(e, "cmdACclear");
               }},
        // An import that replaces Vesta by name keeps its record in its place (the record
        // read from the file is not shown: its position is ticked again and applied); one
        // that appends adds records after it.
        Change{"ImportReplacingVesta", "Vesta", true, true, 3,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QString(), true);
                   ASSERT_NE(e, nullptr);
                   t.import(e, qorLine(test::kBodies[1], "Vesta"), true, true);
                   ASSERT_EQ(t.openOn(QStringLiteral("Vesta"), true), e);
                   auto *position = e->findChild<QCheckBox *>(QStringLiteral("chkACDisplayPosition"));
                   ASSERT_FALSE(position->isChecked());
                   position->click();
                   ElementPicks::press(e, "cmdACapply");
                   t.drawn();
               }},
        Change{"ImportAppendingPallas", "Vesta", true, true, 4,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QString(), true);
                   ASSERT_NE(e, nullptr);
                   t.import(e, qorLine(test::kBodies[0], "Pallas"), true, false);
               }},
        // Vesta's absolute magnitude edited in the record editor (its place does not depend on it).
        Change{"EditVesta", "Vesta", true, true, 3,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QStringLiteral("Vesta"), true);
                   ASSERT_NE(e, nullptr);
                   auto *h = e->findChild<QLineEdit *>(QStringLiteral("txtMagElts0"));
                   h->setFocus();
                   h->selectAll();
                   QTest::keyClicks(h, QStringLiteral("3.3"));
                   QTest::keyClick(h, Qt::Key_Tab);
               }},
        Change{"DuplicateCeres", "Vesta", true, true, 4,
               [](ElementPicks &t) {
                   elements::ElementWindow *e = t.openOn(QStringLiteral("Ceres"), true);
                   ASSERT_NE(e, nullptr);
                   ElementPicks::press(e, "cmdACduplicate");
               }}),
    [](const ::testing::TestParamInfo<Change> &i) { return std::string(i.param.name); });
