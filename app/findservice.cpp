/*
 * Connects the search controller to the chart, the object information, the solar-system positions,
 * the element database and the list files of the work folder. The constructor fills a set of
 * callbacks, moves them into the controller, adds the quick-search hooks and tables, then loads
 * the name lists. The window comes later, from window(), which the start-up hook, QuickSearch,
 * ShowFindWindow and the activateFind callback share, so the first of them to run makes it. The
 * callbacks keep references to the application, the services or this object, so all of these must
 * live as long as the controller may call them.
 */
#include "app/findservice.h"

#include "app/hookfill.h"

#include "catalogues/usercataloguelist.h"
#include "vur/usercatalogues.h"
#include <QFile>

#include <QApplication>

#include "app/application.h"
#include "app/chartmouse.h"
#include "app/elementdatabase.h"
#include "app/mainwindow.h"
#include "app/objectinformation.h"
#include "app/services.h"
#include "chart/wiring/solarsystemservice.h"
#include "chart/compute/chartengine.h"
#include "chart/interaction/chartinteraction.h"
#include "core/messages.h"
#include "core/scriptrunner.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/dynamiclists.h"

namespace qor::app {

using core::IntKey;

namespace {

// Table entries 2 to kConstellationCount + 1 are taken, so position 0 of the list is entry 2 of
// the table; going back from a list position to the table means adding 2.
QStringList activeNames(const chart::ConstellationNameTable &t)
{
    QStringList names;
    for (int i = 2; i <= chart::kConstellationCount + 1; ++i)
        names << t.ActiveNames[std::size_t(i)];
    return names;
}

} // namespace

FindService::FindService(Application &app, ProgramServices &services) : m_app(app), m_services(services)
{
    find::FindServices s;
    s.message = [&app](int text) { app.messages().MsgRes(text, 0); };
    s.errorMessage2 = [&app](int a, int b) { app.messages().MsgRes2(a, b, -1); };
    // Titled "Recherche rapide" rather than the product name, through the program's boxes
    // (the socket and the tests answer them too).
    s.quickSearchNotFound = [&app] {
        app.messages().sink().show(core::MessageIcon::Warning, app.texts().text(931), app.texts().text(932));
    };
    // The main window is looked up on each call, as it may not exist yet or any more; without one
    // the code is dropped.
    s.status = [&app](int code) {
        if (MainWindow *w = app.mainWindow())
            w->status().SetStatusText(code);
    };
    // Qt keeps override cursors on a stack, so each switch-on needs its own switch-off. The test
    // keeps a switch-off with an empty stack from doing anything.
    s.hourglass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
    s.ensureVisible = [&services](double ra, double dec) { services.engine().EnsureVisible(ra, dec, 0); };
    // The information counts as shown in two ways: its own window is visible, or both
    // Info_integrate and Control_pannel are 1. With Info_integrate at 1 and Control_pannel at 0,
    // the window's visibility decides.
    s.informationShown = [&app, &services] {
        const core::ParamStore &p = app.params();
        return services.objectInformation().infoWindow().isVisible() ||
               (p.get(IntKey::Info_integrate) == 1 && p.get(IntKey::Control_pannel) == 1);
    };
    // Without a chart mouse the answer is false, the same as when nothing could be selected.
    s.selectObjectByCoordinates = [&services](float ra, float de) {
        ChartMouse *mouse = services.mouse();
        return mouse && mouse->interaction().SelectObjectByCoordinates(ra, de);
    };
    s.showCurrentObjectInformation = [&services] {
        if (ChartMouse *mouse = services.mouse())
            services.objectInformation().ShowObjectInformation(mouse->interaction().picker.CurrentObject);
    };
    s.showFoundPosition = [&services](float ra, float de) {
        // A right ascension of -1000 lies outside any real range, so the object picked earlier
        // does not keep its old coordinates while a bare position is shown.
        if (ChartMouse *mouse = services.mouse())
            mouse->interaction().picker.CurrentObject.RightAscension = -1000.0;
        services.objectInformation().ShowFoundPosition(ra, de);
    };
    // Tests m_window directly: going through window() would make the window just to learn that it
    // is not visible.
    s.findVisible = [this] { return m_window && m_window->isVisible(); };
    s.activateFind = [this] { window().activateWindow(); };
    s.solarSystemPosition = [&services](int body, double &ra, double &dec) {
        const chart::SolarSystemPositions &p = services.solarSystem().solsys().positions();
        // An index outside 0 to SolarBodyCount - 1 would read past the position arrays; it returns
        // false and leaves ra and dec as they were.
        if (body < 0 || body >= chart::SolarBodyCount)
            return false;
        ra = p.RightAscension[std::size_t(body)];
        dec = p.Declination[std::size_t(body)];
        return true;
    };
    // The callbacks are moved out of s here, so any later wiring has to go through m_controller.
    m_controller = std::make_unique<find::FindController>(app.params(), std::move(s));
    // Any non-zero value of contained is passed on as -1, and zero as 0.
    m_controller->deepSkyIdByName = [&services](const QString &name, int contained) {
        return services.objectInformation().deepSkyNames().FindDeepSkyIdByName(name, contained ? -1 : 0);
    };
    m_controller->quickHooks.asteroidComet = [&services](const QString &text, int pass, double &ra, double &dec) {
        return services.elementDatabase().searchByName(text, pass, ra, dec);
    };
    // The downloaded lists of the work folder, each when it is shown on the chart.
    auto listSearch = [&app, &services](const chart::DynamicCatalogueFlags::Entry chart::DynamicCatalogueFlags::*entry,
                                        const char *file, auto search) {
        // The returned function runs long after this call has ended, so the member pointer, the
        // file name and the search function are captured by value.
        return [&app, &services, entry, file, search](const QString &text, double &ra, double &dec) {
            // A list whose flag is anything but -1 is passed over before its file is touched.
            if ((services.engine().dynamicCatalogues().*entry).displayed != -1)
                return false;
            std::int32_t error = 0;
            // The path is put together at each search, so a change of WorkFolder is followed.
            const std::string path = (app.state().WorkFolder + QLatin1Char('/') + QLatin1String(file)).toStdString();
            return search(path, text.toStdString(), ra, dec, error) == 0;
        };
    };
    m_controller->quickHooks.exoplanetTransits =
        listSearch(&chart::DynamicCatalogueFlags::exoplanetTransits, "vur.etd", vur::SearchETDbyName);
    m_controller->quickHooks.meteorShowers =
        listSearch(&chart::DynamicCatalogueFlags::meteorShowers, "vur.met", vur::SearchIAUMetorShower);
    // The shown user catalogues, in the order of vur.ucl: the first object of that name.
    m_controller->quickHooks.userCatalogues = [&app](const QString &text, double &ra, double &dec) {
        std::vector<vur::UserCatalogueHit> hits;
        const std::string list = QFile::encodeName(catalogues::UserCatalogueListPath(app.state().WorkFolder)).toStdString();
        // Zero and negative results both count as a miss; hits.front() below relies on a positive
        // result having left at least one hit.
        if (vur::SearchUserCatalogues(list, text.toLocal8Bit().toStdString(), hits) <= 0)
            return false;
        ra = hits.front().record.rightAscension;
        dec = hits.front().record.declination;
        return true;
    };
    m_controller->quickHooks.gaiaScript = [&app, &services](const QString &sourceId) {
        return services.scripts().RunPythonHelper(core::PythonGaiaSearch, QStringLiteral("qor_gaia.py"),
                                                  {QStringLiteral("search"), sourceId}, 5.0f, false,
                                                  app.params().get(IntKey::Python_enable) == 1);
    };
    QStringList bodies;
    for (int n = 385; n <= 394; ++n)
        bodies << app.texts().text(n);
    QStringList common;
    for (const auto &e : services.objectInformation().deepSkyNames().DeepSkyCommonNameList())
        common << e.Name;
    // The table is handed over by address, not copied, so the engine's names must outlive the
    // controller.
    m_controller->quickTables.constellations = &services.engine().constellationNames();
    m_controller->quickTables.meteorWord = app.texts().text(7839);
    // The constellation names given here are those active at this moment; the window asks for them
    // anew through activeConstellationNames.
    m_controller->Load(bodies, activeNames(services.engine().constellationNames()), common, app.texts().text(203));
    // The window reads its place and choices when it is made: at the start-up step that loads
    // it, after the settings file (the controller above may be wanted before).
    FillUnsetHook(app.hooks.loadFieldFindInfoWindows, [this] { window(); });
}

// Makes the window at the first call and returns the same one afterwards. The controller must
// exist by then, since the window is built on it.
find::FindWindow &FindService::window()
{
    if (m_window)
        return *m_window;
    m_window = std::make_unique<find::FindWindow>(*m_controller, m_app.params(), m_app.texts(), m_app.mainWindow());
    // Its close stores its place and marks it to open again at the next start.
    m_app.toolWindows().registerWindow(QStringLiteral("fmFind"), m_window.get(), [this] { m_window->close(); });
    // The callback below outlives this function. Capturing this local reference by reference binds
    // to the services object itself, not to the local name.
    ProgramServices &services = m_services;
    m_window->activeConstellationNames = [&services] { return activeNames(services.engine().constellationNames()); };
    m_window->refresh();
    return *m_window;
}

// Members are destroyed in reverse order of declaration, so the window goes before the controller
// it was built on. Swapping the two in the class would break that.
FindService::~FindService() = default;

void FindService::ShowFindWindow()
{
    // Showing a window that is already visible does not bring it forward, hence the raise and the
    // activation.
    find::FindWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

// Makes the window when there is none yet, but does not show it here.
void FindService::QuickSearch(const QString &text) { window().runQuickSearch(text); }

} // namespace qor::app
