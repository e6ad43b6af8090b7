/*
 * Joins a FindController to the chart, the messages, the object information and the work folder's
 * files through a set of callbacks, and makes the Find window on demand. The constructor fills the
 * callbacks, hands them to the controller, then sets its quick-search hooks; most of them read
 * settings and chart state when called, so changes count at the next search. The start-up hook,
 * ShowFindWindow and QuickSearch all reach the window through window(), which creates it once. The
 * callbacks keep references to the engine, the script runner and the name table, which must
 * therefore outlive the controller.
 */
#include "find/wiring/findservice.h"

#include "catalogues/usercataloguelist.h"
#include "chart/compute/chartengine.h"
#include "chart/layers/asterisms.h"
#include "chart/layers/extendedobjects.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsys.h"
#include "core/messages.h"
#include "core/scriptrunner.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "info/deepskynames.h"
#include "vur/dynamiclists.h"
#include "vur/usercatalogues.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <utility>

namespace qor::find {

using core::IntKey;

namespace {

QStringList activeNames(const chart::ConstellationNameTable &t)
{
    QStringList names;
    // Entries 0 and 1 of the table are skipped, so row r of the list is table entry r + 2: row 3
    // holds entry 5. Code that turns a chosen row back into a table index must add the 2.
    for (int i = 2; i <= chart::kConstellationCount + 1; ++i)
        names << t.ActiveNames[std::size_t(i)];
    return names;
}

// The quick search's named places of a chart table (J2000, radians).
template <typename Entry, typename Place>
void appendPlaces(std::vector<NamedPlace> &places, const std::vector<Entry> &entries, Place place)
{
    // Replaces what the vector held, so a table filled again does not hold each place twice. An
    // empty source leaves it empty.
    places.clear();
    places.reserve(entries.size());
    for (const Entry &e : entries)
        places.push_back(place(e));
}

} // namespace

FindService::FindService(const core::ServiceContext &context, chart::ChartEngine &engine,
                         core::ScriptRunner &scripts, info::DeepSkyNames &deepSkyNames, Links links)
    : m_ctx(context), m_links(std::move(links))
{
    // Refers to the member, not to the constructor's parameter: the lambdas that capture app by
    // reference run long after the parameter may be gone. For the same reason, and because others
    // capture this, the service must stay at one address.
    const core::ServiceContext &app = m_ctx;
    find::FindServices s;
    s.message = [&app](int text) { app.messages.MsgRes(text, 0); };
    s.errorMessage2 = [&app](int a, int b) { app.messages.MsgRes2(a, b, -1); };
    // Titled "Recherche rapide" rather than the product name, through the program's boxes
    // (the socket and the tests answer them too).
    s.quickSearchNotFound = [&app] {
        app.messages.sink().show(core::MessageIcon::Warning, app.texts.text(931), app.texts.text(932));
    };
    s.status = [&app](int code) {
        // Without a status display the code is dropped.
        if (core::StatusText *status = app.windows.status())
            status->SetStatusText(code);
    };
    s.hourglass = [](bool on) {
        // Qt keeps override cursors on a stack, so each call with true needs one with false. The
        // check on the way back only covers an empty stack; an extra false would remove a cursor
        // set by someone else.
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
    s.ensureVisible = [&engine](double ra, double dec) { engine.EnsureVisible(ra, dec, 0); };
    s.informationShown = [this] {
        const core::ParamStore &p = m_ctx.params;
        // The information also counts as shown while its own window is hidden, when both settings
        // are 1.
        return m_links.informationWindowShown() ||
               (p.get(IntKey::Info_integrate) == 1 && p.get(IntKey::Control_pannel) == 1);
    };
    s.selectObjectByCoordinates = [this](float ra, float de) { return m_links.selectObjectByCoordinates(ra, de); };
    s.showCurrentObjectInformation = [this] { m_links.showCurrentObjectInformation(); };
    s.showFoundPosition = [this](float ra, float de) { m_links.showFoundPosition(ra, de); };
    // Null until window() has run. The controller exists before that, so this callback and the
    // focus one must cope without a window.
    s.findVisible = [this] { return m_window && m_window->isVisible(); };
    s.focus = [this](find::FindControl c) {
        if (m_window)
            m_window->focusControl(c);
    };
    // A search while filters hide objects of the chart: the user is warned first.
    s.warnIfFiltersActive = [this, &engine] {
        const core::ParamStore &p = m_ctx.params;
        if (p.get(IntKey::Warning_on_search) != 1)
            return;
        // A limit of exactly 1000 counts as no magnitude limit; with 12, say, the warning appears.
        // Any one of the three conditions is enough. The link is tested before its call because
        // calling an empty std::function throws.
        if (engine.results().CurrentDeepSkyMagnitudeLimit != 1000.0f || p.get(IntKey::Deepsky_messier_only) > 0 ||
            (m_links.deepSkyFilterActive && m_links.deepSkyFilterActive()))
            m_ctx.messages.sink().show(core::MessageIcon::Warning, m_ctx.texts.text(258),
                                       QStringLiteral("Des filtres sont actifs sur la carte (magnitude limite du ciel "
                                                      "profond, objets de Messier seuls ou filtre du ciel profond) : "
                                                      "l'objet recherché peut ne pas y être dessiné."));
    };
    s.dataErrorMessagesEnabled = [this] { return m_links.dataFolderWarningsOn && m_links.dataFolderWarningsOn(); };
    // Goes through window(), so unlike the focus callback it creates the window when there is none
    // yet.
    s.activateFind = [this] { window().activateWindow(); };
    s.constellationNames = [&engine] { return activeNames(engine.constellationNames()); };
    s.deepSkyCommonNames = [&deepSkyNames] {
        QStringList common;
        for (const auto &e : deepSkyNames.DeepSkyCommonNameList())
            common << e.Name;
        return common;
    };
    s.chartPlaces = [this](QuickSearchTables &t) {
        appendPlaces(t.extendedObjects, m_links.extendedObjects.entries, [](const chart::ExtendedObjectEntry &e) {
            return NamedPlace{e.DisplayName, double(e.RightAscension), double(e.Declination)};
        });
        appendPlaces(t.asterisms, m_links.asterisms.entries, [](const chart::Asterism &a) {
            return NamedPlace{a.Name, a.RightAscension, a.Declination};
        });
        appendPlaces(t.satellites, m_links.satellites.table().entries, [](const chart::SatellitePosition &p) {
            return NamedPlace{p.Name, p.RA, p.DE};
        });
    };
    s.largerFieldSide = [&engine] { return double(engine.view().LargerField); };
    s.solarSystemPosition = [this](int body, double &ra, double &dec) {
        const chart::SolarSystemPositions &p = m_links.solarSystemPositions();
        // A body number outside the table returns false and leaves ra and dec as they were.
        if (body < 0 || body >= chart::SolarBodyCount)
            return false;
        ra = p.RightAscension[std::size_t(body)];
        dec = p.Declination[std::size_t(body)];
        return true;
    };
    // The callbacks are moved into the controller, so s must not be used below this line; window()
    // reads them back through services().
    m_controller = std::make_unique<find::FindController>(app.params, std::move(s));
    m_controller->workFolder = app.workFolder;
    m_controller->deepSkyIdByName = [&deepSkyNames](const QString &name, int contained) {
        // Any nonzero value of contained is passed on as -1, the other case as 0.
        return deepSkyNames.FindDeepSkyIdByName(name, contained ? -1 : 0);
    };
    m_controller->quickHooks.asteroidComet = [this](const QString &text, int pass, double &ra, double &dec) {
        return m_links.asteroidComet(text, pass, ra, dec);
    };
    // The downloaded lists of the work folder, each when it is shown on the chart.
    auto listSearch = [&app, &engine](const chart::DynamicCatalogueFlags::Entry chart::DynamicCatalogueFlags::*entry,
                                      const char *file, auto search) {
        // Makes one hook for each list: entry picks the display flag, file the name in the work
        // folder, search the lookup. A flag other than -1 ends the hook before a path is built.
        // The lookup returns 0 for a hit, which becomes true here.
        return [&app, &engine, entry, file, search](const QString &text, double &ra, double &dec) {
            if ((engine.dynamicCatalogues().*entry).displayed != -1)
                return false;
            std::int32_t error = 0;
            const std::string path = (app.workFolder + QLatin1Char('/') + QLatin1String(file)).toStdString();
            return search(path, text.toStdString(), ra, dec, error) == 0;
        };
    };
    m_controller->quickHooks.exoplanetTransits =
        listSearch(&chart::DynamicCatalogueFlags::exoplanetTransits, "vur.etd", vur::SearchETDbyName);
    m_controller->quickHooks.meteorShowers =
        listSearch(&chart::DynamicCatalogueFlags::meteorShowers, "vur.met", vur::SearchIAUMetorShower);
    // The shown user catalogues, in the order of vur.ucl: the first object of that name.
    // A catalogue keeps the bytes of its names, Windows-1252 or UTF-8 (core::decodeCatalogueText
    // reads both): the typed name is looked for in both forms.
    m_controller->quickHooks.userCatalogues = [&app](const QString &text, double &ra, double &dec) {
        const std::string list = QFile::encodeName(catalogues::UserCatalogueListPath(app.workFolder)).toStdString();
        std::vector<vur::UserCatalogueHit> hits, more;
        const QByteArray utf8 = text.toUtf8();
        bool lossless = false;
        const QByteArray ansi = core::encodeWindows1252(text, &lossless);
        vur::SearchUserCatalogues(list, utf8.toStdString(), hits);
        // The second search runs only when it can add something. An ASCII name has the same bytes
        // in both forms and would bring every hit twice, while é is one byte in Windows-1252 and
        // two in UTF-8. A name that Windows-1252 cannot hold is looked for in UTF-8 only.
        if (lossless && ansi != utf8 && vur::SearchUserCatalogues(list, ansi.toStdString(), more) > 0)
            hits.insert(hits.end(), more.begin(), more.end());
        if (hits.empty())
            return false;
        // The hits of both searches stand one after the other, so the first in the list need not
        // be the first in the catalogues. Catalogue index is compared before object index: object
        // 40 of catalogue 1 comes before object 3 of catalogue 2.
        const auto first = std::min_element(hits.begin(), hits.end(), [](const auto &a, const auto &b) {
            return std::pair(a.catalogueIndex, a.objectIndex) < std::pair(b.catalogueIndex, b.objectIndex);
        });
        ra = first->record.rightAscension;
        dec = first->record.declination;
        return true;
    };
    m_controller->quickHooks.gaiaScript = [&app, &scripts](const QString &sourceId) {
        // The Python setting is read at each call, so a change applies to the next search.
        return scripts.RunPythonHelper(core::PythonGaiaSearch, QStringLiteral("qor_gaia.py"),
                                       {QStringLiteral("search"), sourceId}, 5.0f, false,
                                       app.params.get(IntKey::Python_enable) == 1);
    };
    // A pointer to the engine's own table, so changes to it are seen here; the word below is
    // fetched once, so the texts must be loaded before this service is made.
    m_controller->quickTables.constellations = &engine.constellationNames();
    m_controller->quickTables.meteorWord = app.texts.text(7839);
}

void FindService::wire(const Entries &entries)
{
    // The window reads its place and choices when it is made: at the start-up step that loads
    // it, after the settings file (the controller above may be wanted before).
    entries.loadFieldFindInfoWindows.answer([this] { window(); });
}

find::FindWindow &FindService::window()
{
    if (m_window)
        return *m_window;
    // The window's load: its lists from the body names and the program's tables as they stand.
    QStringList bodies;
    // Ten names in the order of their text numbers: row 0 is text 385, row 9 is text 394.
    for (int n = 385; n <= 394; ++n)
        bodies << m_ctx.texts.text(n);
    const FindServices &s = m_controller->services();
    // The controller gets its lists before the window that mirrors it is built. m_window is still
    // null during Load, so nothing in it may call activateFind, which would enter window() again
    // and start over.
    m_controller->Load(bodies, s.constellationNames(), s.deepSkyCommonNames(), m_ctx.texts.text(203));
    m_window = std::make_unique<find::FindWindow>(*m_controller, m_ctx.params, m_ctx.texts, m_ctx.windows.mainWindow());
    // Its close stores its place and marks it to open again at the next start.
    m_ctx.windows.registerToolWindow(QStringLiteral("fmFind"), m_window.get(), [this] { m_window->close(); });
    m_window->refresh();
    return *m_window;
}

// Members go in reverse order of declaration: the window first, then the controller it refers to,
// then the links and context the callbacks use. Keep that order in the class.
FindService::~FindService() = default;

void FindService::ShowFindWindow()
{
    find::FindWindow &w = window();
    // show() does nothing for a window already visible, perhaps behind others; the next two calls
    // bring it forward and give it the keyboard.
    w.show();
    w.raise();
    w.activateWindow();
}

void FindService::QuickSearch(const QString &text) { window().runQuickSearch(text); }

} // namespace qor::find
