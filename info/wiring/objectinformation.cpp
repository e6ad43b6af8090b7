/*
 * Keeps one current ObjectInfo and shows it in the main window's side panel and in the floating
 * information window. A chosen chart object is stored, built into m_info with the bundle that
 * services() puts together, and then handed to both displays by show(). A position found without
 * an object takes the same way with cleared fields, and m_hasObject tells the later steps which of
 * the two is current. The windows are made on first use, and their hooks lead back here for the
 * one-second update, the centring and the main window's commands. Date editing and the distance
 * text pass through to functions of the info namespace.
 */
#include "info/wiring/objectinformation.h"

#include "chart/compute/chartengine.h"
#include "chart/solarsystem/solsys.h"
#include "core/colourhelpers.h"
#include "core/scriptrunner.h"
#include "info/cataloguebuilders.h"
#include "info/countdown.h"
#include "core/windowplacement.h"

namespace qor::info {

using core::IntKey;
using core::SngKey;
using core::StrKey;

ObjectInformationService::ObjectInformationService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                                   core::ScriptRunner &scripts, const core::Clock &clock, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links)), m_scripts(scripts), m_clock(clock)
{
    m_info = info::ClearedObjectInformation(context.texts);
    info::RegisterCatalogueInformationBuilders(m_builders);
    // The lambdas capture this and read asterismEntry, satelliteFileName and the work folder when
    // they run, not now. Hooks assigned after construction are therefore still picked up, but the
    // service must stay at the same address as long as the builders are used.
    m_builders.registerBuilder(26, info::CatalogueBuilderFor(info::BuildAsterismInformation,
                                                             [this](info::CatalogueInfoServices &s) { s.asterismEntry = asterismEntry; }));
    m_builders.registerBuilder(35, info::CatalogueBuilderFor(info::BuildArtificialSatelliteInformation,
                                                             [this](info::CatalogueInfoServices &s) {
                                                                 s.satelliteFileName = satelliteFileName;
                                                             }));
    // The downloaded lists of the work folder, read at each look-up.
    m_builders.registerBuilder(30, info::CatalogueBuilderFor(info::BuildMeteorShowerInformation,
                                                             [this](info::CatalogueInfoServices &s) {
                                                                 s.infoMeteorShower = info::MeteorShowerLookUp(
                                                                     m_ctx.workFolder + QStringLiteral("/vur.met"));
                                                             }));
    m_builders.registerBuilder(25, info::CatalogueBuilderFor(info::BuildExoplanetTransitInformation,
                                                             [this](info::CatalogueInfoServices &s) {
                                                                 s.searchEtd = info::EtdLookUp(m_ctx.workFolder +
                                                                                               QStringLiteral("/vur.etd"));
                                                             }));
}

// Defaulted here, where the window classes are complete types: a std::unique_ptr needs that at the
// point where its object is deleted.
ObjectInformationService::~ObjectInformationService() = default;

// The names are loaded while the arguments of DeepSkyNamesReportText are evaluated, so the report
// already describes the result. An empty report means that no message appears.
void ObjectInformationService::LoadDeepSkyNames()
{
    const QString path = m_ctx.params.get(StrKey::Catalog_path) + QStringLiteral("/dsonames.txt");
    const QString said = info::DeepSkyNamesReportText(m_ctx.texts, path, m_deepSkyNames.LoadDeepSkyNames(path));
    if (!said.isEmpty())
        m_ctx.messages.MsgText(said, 0);
}

// Gathers what a build or an update may ask for, afresh on each call, so settings and positions
// changed since the last one are seen. The settings, texts, library, builders and names go in as
// pointers to members or context objects, so the bundle must not outlive this service. nightVision
// and solarSystem are called without a test and must be set in the links.
info::InfoServices ObjectInformationService::services()
{
    info::InfoServices s;
    s.settings = &m_ctx.params;
    s.texts = &m_ctx.texts;
    s.library = &m_library;
    s.builders = &m_builders;
    s.deepSkyNames = &m_deepSkyNames;
    s.instant = m_ctx.instant;
    s.site = m_ctx.site;
    s.nightVision = m_links.nightVision();
    s.findUserImage = m_links.findUserImage;
    // The values of bodies 0 to 9 are taken over now, while the rise and transit and Red Spot
    // functions below keep a reference to the solar system object and compute when called.
    const chart::SolarSystemPositions &p = m_links.solarSystem().positions();
    for (std::size_t i = 0; i < 10; ++i) {
        s.solarBodies.name[i] = p.BodyName[i];
        s.solarBodies.diameter[i] = p.ApparentDiameter[i];
        s.solarBodies.phase[i] = p.Phase[i];
        s.solarBodies.distance[i] = p.DistanceAU[i];
    }
    s.solarBodies.moonAge = p.MoonAgeDays;
    chart::Solsys &solsys = m_links.solarSystem();
    s.sampleRiseTransitSet = [&solsys](std::int16_t body, double jd, double &r, double &t, double &set) {
        return solsys.SampleRiseTransitSet(body, jd, r, t, set);
    };
    s.greatRedSpotOffset = [&solsys](double jd) { return solsys.GreatRedSpotOffset(jd); };
    s.naturalSatellite = naturalSatellite;
    // Every look-up writes into the single m_elementRecord, so a returned pointer shows the new
    // record after the next successful call; copy what must last. The result is null when the hook
    // is unset or reports false.
    s.elementRecord = [this](std::int32_t index) -> const info::ElementRecord * {
        return elementRecord && elementRecord(index, m_elementRecord) ? &m_elementRecord : nullptr;
    };
    s.asteroidCometPosition = asteroidCometPosition;
    s.asterismName = asterismName;
    s.extendedObjectName = extendedObjectName;
    s.artificialSatelliteName = artificialSatelliteName;
    s.userCatalogues = userCatalogues;
    s.runElongationScript = [this](const QStringList &args) {
        return m_scripts.RunPythonHelper(core::PythonElongations, QStringLiteral("qor_ephem.py"), args, 3.0f, false,
                                         m_ctx.params.get(IntKey::Python_enable) == 1);
    };
    return s;
}

// Creates the window and fills its hooks on the first call; later calls return the same one. Code
// that may run before that and must not create it tests m_window instead.
info::InfoWindow &ObjectInformationService::infoWindow()
{
    if (!m_window) {
        // A tool window of the main window: it stays above it (a click on the chart does
        // not hide it).
        m_window = std::make_unique<info::InfoWindow>(m_ctx.params, m_ctx.texts, m_ctx.windows.mainWindow());
        m_ctx.windows.registerToolWindow(QStringLiteral("fmInfo"), m_window.get(),
                                         [this] { m_window->unloadWindow(); });
        info::InfoWindowHooks &h = m_window->hooks;
        // The wrapper looks at showVisibility when the button is used, so that member may be set
        // or replaced after the window was made. The next three hooks work in the same way.
        h.visibility = [this] {
            if (showVisibility)
                showVisibility();
        };
        h.image = [this] {
            if (showImage)
                showImage();
        };
        h.observations = [this] {
            if (showObservations)
                showObservations();
        };
        h.appendToTextBuffer = [this](const QString &line) {
            if (appendToTextBuffer)
                appendToTextBuffer(line);
        };
        h.tick = [this] { UpdateObjectHorizontalCoordinates(); };
        h.horizontalSettingChanged = [this] { UpdateObjectHorizontalCoordinates(); };
        // Moves the chart to the current object, or to the found position when there is no object,
        // and keeps the field width and height as they are.
        h.centre = [this] {
            const float ra = float(m_hasObject ? m_object.RightAscension : m_foundRA);
            const float de = float(m_hasObject ? m_object.Declination : m_foundDE);
            const chart::ChartView &v = m_engine.view();
            m_engine.SetView(ra, de, v.FieldWidth, v.FieldHeight);
            m_engine.IdentificationTargetShown = -1;
        };
        h.clearTarget = [this] {
            m_engine.IdentificationTargetShown = 0;
            m_engine.RequestChartRedraw();
        };
        h.nowUt = [this] {
            const core::ParamStore &p = m_ctx.params;
            return info::CurrentUtFromClock(m_clock, p.get(IntKey::Date_local_time), m_ctx.site.TimeZone,
                                            p.get(SngKey::Date_time_zone));
        };
        h.chartInstant = [this] { return m_ctx.instant.Date; };
        h.site = [this] { return m_ctx.site; };
        h.warning = [this](int text) { m_ctx.messages.MsgRes(text, 0); };
        h.playSound = [this] {
            // Static, so one output object is made at the first sound and lives on after the hook
            // returns.
            static core::ProcessSoundOutput output;
            core::PlaySound(1, m_links.programFolder, output);
        };
        // Only the pointer to the entry name is captured, which is sound for string literals
        // because they last as long as the program. A name from a temporary buffer would dangle by
        // the time the key is pressed.
        auto command = [this](const char *entry) {
            return [this, entry] {
                if (m_links.menuCommand)
                    m_links.menuCommand(QString::fromLatin1(entry));
            };
        };
        h.keys.find = command("FindMenuItem");
        h.keys.zoomIn = command("ZoomInMenuItem");
        h.keys.zoomOut = command("ZoomOutMenuItem");
        h.keys.previousField = command("PreviousFieldMenuItem");
        h.keys.nextField = command("NextFieldMenuItem");
    }
    return *m_window;
}

void ObjectInformationService::showInfoWindow()
{
    // Must come before m_window.get() below, since this call is what makes the pointer non-null.
    info::InfoWindow &w = infoWindow();
    m_links.keepOnTop(m_window.get(), m_ctx.params.get(IntKey::Info_on_top) == 1);
    w.show();
}

void ObjectInformationService::ClearObjectInformation()
{
    m_info = info::ClearedObjectInformation(m_ctx.texts);
    info::ColourPanelCells(m_info, false);
    // Clearing does not create the window; if it was never opened, only m_info and the side panel
    // change.
    if (m_window)
        m_window->clearInfo();
    if (renderSidePanel)
        renderSidePanel(m_info);
}

// Sends m_info to the panel and then to the window, which is emptied first so that nothing of the
// previous object remains. Errors collected by the build are reported after both are filled.
void ObjectInformationService::show(bool)
{
    const core::ParamStore &p = m_ctx.params;
    if (renderSidePanel)
        renderSidePanel(m_info);
    info::InfoWindow &w = infoWindow();
    w.clearInfo();
    w.showInfo(m_info);
    for (const info::ErrorBox &e : m_info.errors)
        m_ctx.messages.MsgRes2(e.first, e.second, -1);
    // With the information integrated in a displayed panel, the window is filled but not brought
    // up: settings 1 and 1 return here, 1 and 0 go on.
    if (p.get(IntKey::Info_integrate) != 0 && p.get(IntKey::Control_pannel) != 0)
        return;
    m_links.keepOnTop(m_window.get(), p.get(IntKey::Info_on_top) == 1);
}

void ObjectInformationService::ShowObjectInformation(const vur::ChartObject &object)
{
    info::InfoWindow &w = infoWindow();
    // A minimized window is restored before it is placed beside the object.
    if (w.isMinimized())
        w.showNormal();
    if (m_ctx.params.get(IntKey::Info_auto_place) == 1 && m_ctx.windows.mainWindow())
        w.placeBeside(object.X, object.Y, core::FrameGeometry(*m_ctx.windows.mainWindow()));
    // A running countdown belongs to the object shown before, so it ends before m_object is
    // replaced.
    if (w.countdownRunning())
        w.stopCountdown();
    m_object = object;
    m_hasObject = true;
    m_info = info::BuildObjectInformation(object, services());
    show(true);
}

void ObjectInformationService::ShowFoundPosition(double ra, double dec)
{
    // Rounded to single precision, as the centre hook does again later: 5.1 is stored as about
    // 5.0999999, and the second conversion then changes nothing.
    m_foundRA = double(float(ra));
    m_foundDE = double(float(dec));
    m_hasObject = false;
    info::InfoWindow &w = infoWindow();
    if (w.countdownRunning())
        w.stopCountdown();
    m_info = info::ClearedObjectInformation(m_ctx.texts);
    // The clear above resets the button states, so these are set after it: a bare position can
    // still be centred on and its target cleared.
    m_info.panelButtons[4] = m_info.panelButtons[5] = true;
    m_info.cmdInfoCenterEnabled = m_info.cmdInfoClearTargetEnabled = true;
    info::ColourPanelCells(m_info, false);
    show(false);
}

// Refreshes the horizontal coordinates inside the existing m_info, without a full build. A found
// position has no object and returns at once, so the last object's coordinates are not written
// over it.
void ObjectInformationService::UpdateObjectHorizontalCoordinates()
{
    if (!m_hasObject)
        return;
    // The info:: prefix is needed: inside this member the plain name finds the member itself,
    // which takes no arguments.
    info::UpdateObjectHorizontalCoordinates(m_object, services(), m_info);
    if (m_window)
        m_window->showHorizontal(m_info);
    if (renderSidePanel)
        renderSidePanel(m_info);
}

void ObjectInformationService::ShowDistanceInformation()
{
    if (!m_text)
        m_text = std::make_unique<info::TextInformationWindow>(m_ctx.params);
    info::ShowDistanceInformation(m_ctx.workFolder, *m_text, m_ctx.texts);
}

void ObjectInformationService::ShowFieldWindow()
{
    if (!m_field) {
        m_field = std::make_unique<info::FieldWindow>(m_ctx.params, m_ctx.texts, m_ctx.windows.mainWindow());
        m_ctx.windows.registerToolWindow(QStringLiteral("fmField"), m_field.get(),
                                           [this] { m_field->unloadWindow(); });
        m_field->hooks.fill = [this] { return m_engine.viewController().FillFieldWindow(); };
        // Takes over the five key commands from the information window, which is created here if
        // need be, so both windows run the same commands.
        m_field->hooks.keys = infoWindow().hooks.keys;
        // Returns false without a refresh when the view is not valid; the chart is redrawn only
        // after the check passes.
        m_field->hooks.applyView = [this] {
            if (!m_engine.ValidateView())
                return false;
            m_engine.RefreshChart(0, -1);
            return true;
        };
    }
    m_field->showField();
    m_links.keepOnTop(m_field.get(), m_ctx.params.get(IntKey::Field_on_top) == 1);
}

void ObjectInformationService::followView()
{
    if (m_field)
        m_field->followView();
}

bool ObjectInformationService::EditDateTime(info::DateTimeExchange &exchange)
{
    const QString theory = m_ctx.params.get(StrKey::Catalog_path) + QStringLiteral("/vur.b98");
    // The temporary byte array holding the path lives until this whole call ends, so the pointer
    // is good during the dialog but must not be kept beyond it.
    return info::EditDateTime(exchange, m_ctx.params, m_ctx.texts, m_clock, m_ctx.site.TimeZone,
                              theory.toLocal8Bit().constData(), m_ctx.windows.mainWindow());
}

} // namespace qor::info
