// Hooks of the windows that the running program fills with the action their window expects,
// each driven through the program and checked where a user sees it: the meridian-flip notice,
// the observatory's site taken for the chart, the frame keys of the first field marker, the
// names of asteroids and comets in the observation list and the information, the Moon phase
// when the planner switches the solar system on, the ecliptic options without the Sun's data,
// and the field markers drawn again over a planet's disc.
#include "chart/compute/chartengine.h"
#include "chart/interaction/picking.h"
#include "chart/solarsystem/solsys.h"
#include "chart/windows/sidepanel.h"
#include "chart/wiring/chartdrawing.h"
#include "chart/wiring/solarsystemservice.h"
#include "elements/wiring/elementdatabase.h"
#include "find/findcontroller.h"
#include "find/windows/findwindow.h"
#include "find/wiring/findservice.h"
#include "info/wiring/objectinformation.h"
#include "observatory/link/controllerlink.h"
#include "observatory/windows/tarvwindow.h"
#include "observatory/wiring/observatoryservice.h"
#include "obslist/wiring/observationlistservice.h"
#include "options/wiring/optionsservice.h"
#include "planner/wiring/plannerservice.h"
#include "support/runningprogram.h"
#include "telescope/mount/mountcontrol.h"
#include "telescope/windows/handcontroller.h"
#include "telescope/wiring/mountsession.h"
#include "telescope/wiring/telescopewindows.h"
#include "vur/vur.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace qor;
using core::IntKey;
using core::SngKey;
using core::StrKey;
using test::RunningProgram;
using test::waitFor;

namespace {

class HookFills : public RunningProgram {
public:
    QWidget *shown(const char *objectName)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(objectName) && top->isVisible())
                return top;
        return nullptr;
    }
    QString statusLine() { return w->findChild<QLabel *>(QStringLiteral("txtLegend"))->text(); }
};

} // namespace

// The flip under way shows its notice over the main window; the emergency stop ends the flip
// and takes the notice away.
TEST_F(HookFills, FlipNoticeShowsAndTheEmergencyStopHidesIt)
{
    app->services()->telescopeWindows().ShowHandController();
    telescope::HandController &hand = app->services()->telescopeWindows().handController();
    const QString west = app->texts().text(5443);
    telescope::MountControlHooks &mount = app->services()->mount().control().hooks();
    ASSERT_TRUE(bool(mount.flipMessage));
    mount.flipMessage(west);
    QWidget *notice = shown("fmMessage");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("lblMsg"))->text(), west);
    // The flip under way; the stop button as a connected mount has it.
    app->services()->mount().state().FlipState = 3;
    QPushButton *stop = hand.findChild<QPushButton *>(QStringLiteral("cmdEmergencyStop"));
    stop->setEnabled(true);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(shown("fmMessage"), nullptr);
}

// The observatory's mount reports a site a degree away: answered Yes, the chart takes the
// predefined location of the observatory's name, or, without one, the mount's longitude and
// latitude (and says the name was not found).
TEST_F(HookFills, ObservatorySiteIsTakenForTheChart)
{
    const core::LocationList &locations = app->services()->locations();
    ASSERT_GE(locations.count(), 2);
    observatory::ControllerLink &link = app->services()->observatory().window().link();
    struct Row {
        const char *name;
        QString location;
        int predefined;
    };
    const Row rows[] = {{"a predefined location", locations.entries[1].name, 2},
                        {"no location of that name", QStringLiteral("Observatoire inconnu"), 0}};
    for (const Row &r : rows) {
        app->params().set(StrKey::Tarv_location, r.location);
        app->params().set(IntKey::Predef_loc, 5);
        sink.clear();
        sink.presetAnswer(core::Yes); // take the mount's site
        sink.presetAnswer(core::No);  // keep the chart's clock
        link.processTarvData(0, QStringLiteral("tarv_ret_mount_location;-5.5;44.25;0;$"));
        QCoreApplication::processEvents();
        EXPECT_EQ(app->params().get(IntKey::Predef_loc), r.predefined) << r.name;
        if (r.predefined) {
            const core::LocationEntry &e = locations.entries[1];
            const double latitude = (e.north ? 1 : -1) *
                                    (e.latitudeDegrees + e.latitudeMinutes / 60.0 + e.latitudeSeconds / 3600.0);
            EXPECT_NEAR(app->site().Latitude * 180 / M_PI, latitude, 1e-4) << r.name;
        } else {
            EXPECT_NEAR(app->site().Latitude * 180 / M_PI, 44.25, 1e-6) << r.name;
            EXPECT_EQ(app->params().get(IntKey::Longitude_d), 5) << r.name;
            EXPECT_EQ(app->params().get(IntKey::Longitude_m), 30) << r.name;
            bool said = false;
            for (const auto &b : sink.boxes())
                said = said || b.text.startsWith(app->texts().text(8148).left(20));
            EXPECT_TRUE(said) << r.name;
        }
    }
}

// Ctrl+Page Up on the chart turns the CCD frame of the first field marker by one degree and
// the status line says the angle; Alt+Page Down turns the guider's frame back by one.
TEST_F(HookFills, FrameKeysTurnTheFirstFieldMarker)
{
    chart::FieldMarkerSizes &sizes = app->services()->fieldMarkerSizes();
    sizes.Width[0] = sizes.Height[0] = float(0.5 * M_PI / 180);
    app->params().set(SngKey::Fm_ccd_rot, 10.0f);
    app->params().set(SngKey::Fm_ccd_g_angle, 0.0f);
    picture().setFocus();
    QTest::keyClick(&picture(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(app->params().get(SngKey::Fm_ccd_rot), 11.0f);
    // The status line of that key (the redraw's own line follows it).
    w->status().SetStatusText(27);
    EXPECT_TRUE(statusLine().startsWith(app->texts().text(7634))) << statusLine().toStdString();
    EXPECT_TRUE(statusLine().contains(QStringLiteral("11"))) << statusLine().toStdString();
    QTest::keyClick(&picture(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_FLOAT_EQ(app->params().get(SngKey::Fm_ccd_g_angle), 359.0f);
    w->status().SetStatusText(28);
    EXPECT_TRUE(statusLine().contains(QStringLiteral("359"))) << statusLine().toStdString();
}

// An asteroid picked on the chart goes into the observation list under its record's name and
// number, and the information names it the same way.
TEST_F(HookFills, AnAsteroidKeepsItsNameInTheListAndTheInformation)
{
    elements::ACrepository &repository = app->services()->elementDatabase().repository();
    const double ceres[9] = {188.7, 2.766, 2.766 * (1 - 0.0794), 0.0794, 73.27, 80.25, 10.588, 0, 2460000.5};
    repository.Add(true, QStringLiteral("Ceres"), 1, ceres, 3.34f, 0.12f, 0, 0, 0, 0, 0);
    app->params().set(IntKey::Solsys_display, 1);
    app->params().set(IntKey::Solsys_ac, 1);
    const std::int32_t record = repository.table().count();
    repository.table().record(record).ShowPosition = 1;
    engine().ComputeChart(0, 1);
    const core::OrbitalElementRecord &r = repository.table().record(record);
    ASSERT_GT(r.RA, -1000.0f) << "a place computed";
    engine().SetView(r.RA, r.DE, float(10 * M_PI / 180), float(10 * M_PI / 180));
    drawn();
    const chart::AsteroidCometPlace *place = nullptr;
    for (const chart::AsteroidCometPlace &p : mouse().asteroidsComets)
        if (p.Record == record)
            place = &p;
    ASSERT_NE(place, nullptr) << "Ceres on the chart";
    const chart::ChartView &v = engine().view();
    const float x = v.pictureX(place->X), y = v.pictureY(place->Y);
    mouse().interaction().ExecuteChartAction(11, x, y); // "Ajouter au programme d'observations"
    const obslist::ObservationList &list = app->services()->observationList().list();
    ASSERT_GE(list.count(), 1);
    EXPECT_EQ(list.items.back().Name, QStringLiteral("(1) Ceres"));
    app->services()->objectInformation().ShowObjectInformation(mouse().interaction().picker.PickedObject);
    EXPECT_EQ(app->services()->objectInformation().current().txtInfoName, QStringLiteral("(1) Ceres"));
}

// The planner's solar-system search switches the solar system on when the user agrees: the
// main window's Moon-phase picture shows with it.
TEST_F(HookFills, PlannerSwitchingTheSolarSystemOnShowsTheMoonPhase)
{
    app->params().set(IntKey::Solsys_display, 0);
    app->params().set(IntKey::Plnr_object_type, 0);
    app->params().set(IntKey::Plnr_solsys_planets, 1);
    QLabel *moon = w->findChild<QLabel *>(QStringLiteral("picMoonPhase"));
    ASSERT_NE(moon, nullptr);
    moon->setVisible(false);
    action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
    planner::PlannerWindow &window = app->services()->planner().window();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    sink.clear();
    sink.presetAnswer(core::Yes); // show the solar system
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
    EXPECT_EQ(app->params().get(IntKey::Solsys_display), 1);
    EXPECT_TRUE(moon->isVisibleTo(w));
}

// Without the Sun's data file the options offer neither the ecliptic nor the equator; with it
// again both come back.
TEST_F(HookFills, EclipticOptionsFollowTheSunsData)
{
    QTemporaryDir empty;
    auto box = [this](const char *name) {
        return app->services()->options().dialog().findChild<QCheckBox *>(QString::fromLatin1(name));
    };
    ASSERT_NE(box("chkSolsysEcliptic"), nullptr);
    EXPECT_TRUE(box("chkSolsysEcliptic")->isEnabled());
    const QString data = app->params().get(StrKey::Catalog_path);
    app->params().set(StrKey::Catalog_path, empty.path());
    app->services()->solarSystem().solsys().InitSolarSystem();
    EXPECT_FALSE(box("chkSolsysEcliptic")->isEnabled());
    EXPECT_FALSE(box("chkSolsysEquator")->isEnabled());
    app->params().set(StrKey::Catalog_path, data);
    app->services()->solarSystem().solsys().InitSolarSystem();
    EXPECT_TRUE(box("chkSolsysEcliptic")->isEnabled());
    EXPECT_TRUE(box("chkSolsysEquator")->isEnabled());
}

// Saturn drawn at its true size in the middle of the chart: the first field marker, drawn
// before the planets, is drawn again over the disc.
TEST_F(HookFills, FieldMarkersAreDrawnAgainOverAPlanetsDisc)
{
    app->params().set(IntKey::Solsys_display, 1);
    engine().ComputeChart(0, 1);
    const chart::SolarSystemPositions &p = app->services()->solarSystem().solsys().positions();
    const int saturn = 5;
    const float field = float(2.0 / 60 * M_PI / 180); // 2'
    engine().SetView(float(p.RightAscension[saturn]), float(p.Declination[saturn]), field, field);
    chart::FieldMarkerSizes &sizes = app->services()->fieldMarkerSizes();
    sizes.Width[0] = sizes.Height[0] = 0.0f;
    drawn();
    const QImage bare = picture().buffer().copy();
    sizes.Width[0] = sizes.Height[0] = float(20.0 / 3600 * M_PI / 180); // 20", across the disc
    drawn();
    const QImage marked = picture().buffer().copy();
    if (const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS"); !shots.isEmpty()) {
        bare.save(QDir(shots).filePath(QStringLiteral("saturn-bare.png")));
        marked.save(QDir(shots).filePath(QStringLiteral("saturn-marker.png")));
    }
    // The disc's pixels that the marker's outline covers.
    int covered = 0;
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x) {
            const QRgb b = bare.pixel(x, y);
            covered += qRed(b) + qGreen(b) + qBlue(b) > 300 && marked.pixel(x, y) != b;
        }
    EXPECT_GT(covered, 40) << "the marker's outline over the disc";
}

// The Find window's deep-sky search: an empty number is refused and its box takes the
// keyboard; a search while the chart shows Messier objects alone warns first, then finds.
TEST_F(HookFills, FindWarnsOfTheFiltersAndFocusesTheRefusedBox)
{
    find::FindService &f = app->services()->find();
    f.ShowFindWindow();
    ASSERT_TRUE(waitFor([&] { return f.window().isVisible(); }));
    f.window().activateWindow();
    find::FindController &c = f.controller();
    c.deepSkyIndex = int(c.deepSkyNames.indexOf(QStringLiteral("NGC")));
    ASSERT_GE(c.deepSkyIndex, 0);
    c.deepSkyNumber.clear();
    sink.clear();
    c.cmdFindDeepSky_Click();
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(254));
    EXPECT_TRUE(waitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget()->window(), &f.window());

    app->params().set(IntKey::Warning_on_search, 1);
    app->params().set(IntKey::Deepsky_messier_only, 1);
    c.deepSkyNumber = QStringLiteral("224");
    sink.clear();
    c.cmdFindDeepSky_Click();
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes()[0].title, app->texts().text(258));
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("filtres"))) << sink.boxes()[0].text.toStdString();
    app->params().set(IntKey::Warning_on_search, 0);
    sink.clear();
    c.cmdFindDeepSky_Click();
    for (const auto &b : sink.boxes())
        EXPECT_NE(b.title, app->texts().text(258)) << "no warning when the option is off";
}

// The printed object list and the labels name NGC and IC objects by their common names.
TEST_F(HookFills, TheChartKnowsTheDeepSkyCommonNames)
{
    const chart::PainterServices &s = app->services()->drawing().services();
    ASSERT_TRUE(bool(s.GetDeepSkyName));
    EXPECT_EQ(s.GetDeepSkyName(QStringLiteral("NGC 1976")),
              app->services()->objectInformation().deepSkyNames().GetDeepSkyName(QStringLiteral("NGC 1976")));
    EXPECT_FALSE(s.GetDeepSkyName(QStringLiteral("NGC 1976")).isEmpty()) << "the Orion nebula has a name";
    ASSERT_TRUE(bool(s.NomadCatalogType));
    QTemporaryDir none;
    EXPECT_EQ(s.NomadCatalogType(none.path()), 0) << "no NOMAD there";
}

// The chart menu's "Créer une nouvelle entrée" on a deep-sky object hands the logbook the
// object's common name with its designation, as the planner's entry does: the Orion nebula
// comes with its name, not an empty second name.
TEST_F(HookFills, TheChartsLogbookEntryCarriesTheDeepSkyName)
{
    const QString expected =
        app->services()->objectInformation().deepSkyNames().GetDeepSkyName(QStringLiteral("NGC 1976"));
    ASSERT_FALSE(expected.isEmpty()) << "the Orion nebula has a name";
    // A small field on the nebula: it is the object under the centre.
    engine().SetView(float(vur::Hms2R(5, 35, 17)), float(vur::D2R(-5.39)), float(vur::D2R(1.0)), float(vur::D2R(1.0)));
    drawn();
    const auto &objects = engine().buffers().ChartObjects;
    const vur::ChartObject *nebula = nullptr;
    for (std::int32_t i = 0; i < objects.count; ++i)
        if (chart::DesignationText(objects.records[std::size_t(i)]) == QStringLiteral("NGC 1976"))
            nebula = &objects.records[std::size_t(i)];
    ASSERT_NE(nebula, nullptr) << "NGC 1976 on the chart";
    // The logbook itself is not what is looked at: the entry it is handed is.
    chart::ChartActionTargets &targets = mouse().interaction().targets;
    QString name, second;
    int entries = 0;
    targets.openLogbook = [] { return true; };
    targets.addLogbookEntry = [&](const QString &n, const QString &n2, const vur::ChartObject &, const QString &, int) {
        name = n;
        second = n2;
        ++entries;
    };
    const chart::ChartView &v = engine().view();
    mouse().interaction().ExecuteChartAction(16, v.pictureX(nebula->X), v.pictureY(nebula->Y));
    ASSERT_EQ(entries, 1);
    EXPECT_EQ(name, QStringLiteral("NGC 1976"));
    EXPECT_EQ(second, expected);
}

// Loading a configuration with the chart on the PC clock asks the helper whether summer time
// runs now: the setting follows the zone database.
TEST_F(HookFills, LoadingAConfigurationOnThePcClockReadsSummerTime)
{
    QFile::copy(test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py"), dir.filePath(QStringLiteral("qor_ephem.py")));
    app->params().set(IntKey::Python_enable, 1);
    const QString config = dir.filePath(QStringLiteral("pc.ccf"));
    test::writeFile(config, "Date_PC_time 1\r\n");
    qputenv("TZ", "Australia/Sydney");
    const char *probe = "import datetime, zoneinfo; "
                        "print(1 if datetime.datetime.now(zoneinfo.ZoneInfo('Australia/Sydney')).dst() else 0)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(probe)});
    ASSERT_TRUE(p.waitForFinished(30000));
    const int expected = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
    w->commands().targets.loadConfiguration(config, false, true);
    qunsetenv("TZ");
    EXPECT_EQ(app->params().get(IntKey::Summer_time), expected);
}

// F3 to F6 typed in the search window run the main window's zoom and field history, as they
// do on the chart: each key in turn, the field the chart then shows (degrees).
TEST_F(HookFills, SearchWindowKeysZoomAndStepThroughTheFields)
{
    const auto field = [this] { return engine().view().FieldWidth * 180.0 / 3.14159265358979; };
    ASSERT_NEAR(field(), 60.0, 1e-3);
    app->services()->find().ShowFindWindow();
    QWidget *search = &app->services()->find().window();
    ASSERT_TRUE(search->isVisible());
    // Typed with the search window active, as a user types in it (not the main window's).
    search->activateWindow();
    QApplication::setActiveWindow(search);
    ASSERT_TRUE(QTest::qWaitForWindowActive(search));
    struct Step {
        const char *name;
        Qt::Key key;
        double field;
    };
    const Step steps[] = {
        {"F3 zooms in", Qt::Key_F3, 30.0},
        {"F4 zooms out", Qt::Key_F4, 60.0},
        {"F5 goes back to the previous field", Qt::Key_F5, 30.0},
        {"F6 goes forward again", Qt::Key_F6, 60.0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(search, s.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), search);
        EXPECT_NEAR(field(), s.field, 1e-3);
    }
}

// The program's wiring fills every command of the chart's keys. One found unset (a fault of the
// program) is said by the running program as one: error icon, "Erreur interne" with the
// command's caption, never as a feature to come; set again, the key runs it and says nothing.
TEST_F(HookFills, AnUnsetChartKeyCommandIsAFaultOfTheProgram)
{
    chart::ChartInteraction &ci = mouse().interaction();
    const std::function<void()> find = ci.hooks.findCommand;
    ASSERT_TRUE(find);
    ci.hooks.findCommand = nullptr;
    sink.clear();
    ci.Form_KeyDown(113, 0); // F2
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[0].text, test::unwiredBoxText(QStringLiteral("Rechercher..."))) << sink.boxes()[0].text.toStdString();
    int ran = 0;
    ci.hooks.findCommand = [&ran] { ++ran; };
    sink.clear();
    ci.Form_KeyDown(113, 0);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(sink.boxes().empty());
    ci.hooks.findCommand = find;
}

// A command of a control or key found unconnected is said with what the user sees of it: the
// button's own caption, the command's entry caption for a key without a control, never an
// object name of the program ("cmd2I(6)", "cmdMoreDistanceInfo", "fmToolACupdate").
TEST_F(HookFills, AnUnsetCommandIsNamedAsTheUserSeesIt)
{
    chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    app->params().set(IntKey::Info_integrate, 1);
    app->params().set(IntKey::Control_pannel, 1);
    panel->Prepare_2I_interface();
    w->show();
    QCoreApplication::processEvents();
    info::ObjectInfo distances;
    distances.moreDistanceInfoVisible = true;
    app->services()->objectInformation().renderSidePanel(distances);
    chart::ChartInteraction &ci = mouse().interaction();
    elements::ElementDatabaseService &elements = app->services()->elementDatabase();
    const QString update = app->texts().text(11101).trimmed();
    const auto updateKey = [this] {
        picture().setFocus();
        QTest::keyClick(&picture(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    };
    struct Row {
        const char *name;
        std::function<void()> unset;
        std::function<void()> act;
        QString caption;
    };
    const Row rows[] = {
        {"side panel's Find button",
         [&] { panel->buttonCommand = nullptr; },
         [&] { QTest::mouseClick(panel->button(6), Qt::LeftButton); }, panel->button(6)->text()},
        {"side panel's distance button",
         [&] { panel->showDistanceInformation = nullptr; },
         [&] { QTest::mouseClick(panel->moreDistanceInfo(), Qt::LeftButton); }, QStringLiteral("+")},
        {"Ctrl+Maj+Alt+E, the chart's key", [&] { ci.hooks.showElementUpdateWindow = nullptr; }, updateKey, update},
        {"Ctrl+Maj+Alt+E, the element database's window", [&] { elements.openers.batchUpdate = nullptr; }, updateKey,
         update},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto buttonCommand = panel->buttonCommand;
        const auto showDistance = panel->showDistanceInformation;
        const auto updateWindow = ci.hooks.showElementUpdateWindow;
        const auto batchUpdate = elements.openers.batchUpdate;
        row.unset();
        sink.clear();
        row.act();
        QCoreApplication::processEvents();
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
        EXPECT_EQ(sink.boxes()[0].text, test::unwiredBoxText(row.caption)) << sink.boxes()[0].text.toStdString();
        panel->buttonCommand = buttonCommand;
        panel->showDistanceInformation = showDistance;
        ci.hooks.showElementUpdateWindow = updateWindow;
        elements.openers.batchUpdate = batchUpdate;
    }
}

// Every command of the main window (its menus' entries, its context menu's, its tool-bar
// buttons and drop-down entries), found unconnected, is named by the caption the user reads on
// it, never by its object name or key.
TEST_F(HookFills, EveryUnconnectedCommandIsNamedByItsCaption)
{
    const QStringList names = w->commands().names();
    ASSERT_GT(names.size(), 100);
    QStringList named;
    for (const QString &name : names) {
        sink.clear();
        w->commands().Unwired(name);
        ASSERT_EQ(sink.boxes().size(), 1u) << name.toStdString();
        if (sink.boxes()[0].text.contains(QStringLiteral("« %1 »").arg(name)))
            named << name;
    }
    EXPECT_TRUE(named.isEmpty()) << named.size() << " named by their object name: "
                                 << named.join(QStringLiteral(", ")).toStdString();
}
