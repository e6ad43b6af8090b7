/*
 * Binds the planner's list and window to the chart, the element database, the user catalogues and
 * the links passed in by the caller. The constructor builds one set of callbacks, window() copies
 * it into the window when that is first needed, and the callbacks read chart, site and instant
 * when they are called. Objects come in through the two entries answered in wire(), and changes to
 * the list go out as chart marks through updateMarks(). The callbacks hold this or references into
 * the context, so the service must stay at its address and outlive their use.
 */
#include "planner/wiring/plannerservice.h"
#include "core/folders.h"

#include "catalogues/usercataloguelist.h"
#include "chart/compute/chartengine.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "chart/layers/overlaymarks.h"
#include "chart/solarsystem/solsys.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "elements/acpositions.h"
#include "elements/acrepository.h"
#include "planner/plannercompute.h"
#include "vur/chartrecords.h"
#include "vur/objectinfo.h"
#include "vur/planner.h"
#include "vur/vur.h"

#include <QFile>
#include <QFileDialog>

#include <cstring>

namespace qor::planner {

using core::IntKey;

PlannerService::PlannerService(const core::ServiceContext &context, Chart chart, std::span<const QString> kindNames,
                               Links links)
    : m_ctx(context), m_chart(chart), m_kindNames(kindNames), m_links(std::move(links))
{
    PlannerHost &h = m_hooks.host;
    h.context = [this] {
        PlannerChartContext c;
        const chart::ChartView &v = m_chart.engine.view();
        c.centreRA = v.CentreRA;
        c.centreDE = v.CentreDE;
        c.fieldWidth = v.FieldWidth;
        c.fieldHeight = v.FieldHeight;
        // Both the link and its result are optional; without a position the telescope fields keep
        // the defaults of PlannerChartContext.
        if (m_links.telescopePosition)
            if (const auto p = m_links.telescopePosition()) {
                c.telescopeRA = float(p->first);
                c.telescopeDE = float(p->second);
            }
        c.fieldMarkerWidths = m_chart.fieldMarkers.Width;
        c.catalogPath = m_ctx.params.get(core::StrKey::Catalog_path);
        c.sky = skyNow();
        return c;
    };
    h.computeChart = [this] {
        if (m_links.computeChart)
            m_links.computeChart(0, 1);
    };
    h.refreshChart = [this] {
        if (m_links.refreshChart)
            m_links.refreshChart(-1, 0);
    };
    core::CommandTable &commands = m_ctx.commands;
    // The button name is ignored here, and the menu name and state below: both callbacks only have
    // the command table bring its toggles up to date.
    h.pressToolButton = [&commands](const QString &) { commands.updateToolBarToggles(); };
    h.checkMenu = [&commands](const QString &, bool) { commands.updateToolBarToggles(); };
    h.showMoonPhase = [this] {
        if (m_links.showMoonPhase)
            m_links.showMoonPhase();
    };
    h.solarSystemBodies = [this] {
        std::vector<PlannerBody> bodies;
        const chart::SolarSystemPositions &p = m_chart.solarSystem.positions();
        // The loop index is also the body number handed to the planner, so the order of the
        // parallel position arrays must not be changed on the way.
        for (int i = 0; i < chart::SolarBodyCount; ++i)
            bodies.push_back({i, p.BodyName[std::size_t(i)], p.RightAscension[std::size_t(i)],
                              p.Declination[std::size_t(i)], float(p.Magnitude[std::size_t(i)])});
        return bodies;
    };
    // Asteroids and comets of the element database, at the chart instant with the chart's
    // settings; the added ones keep their place in their records, and vur.ac is saved.
    elements::ACrepository &repository = m_links.elements;
    h.elementRecordCount = [&repository] { return int(repository.table().count()); };
    // elementInputs is called without a test, unlike most links, so it must be set before minor
    // bodies are searched. The inputs are fetched anew for each search, and the local copy keeps
    // the theoryPath pointer valid through both calls below.
    h.minorBodyPositions = [this, &repository](bool asteroids, bool comets, std::vector<PlannerMinorBody> &out) {
        const elements::ACComputeInputs in = m_links.elementInputs();
        const core::ParamStore &p = m_ctx.params;
        vur::ACPositionContext context;
        vur::PrepareACPositionContext(p.get(IntKey::Solsys_equinox_date), p.get(IntKey::Solsys_topo), in.julianDay,
                                      in.site, in.centreRA, in.centreDE, in.field, in.rotation, in.mirror,
                                      in.theoryPath.constData(), context, in.refraction);
        return PlannerMinorBodies(repository.table(), context, asteroids, comets, out);
    };
    h.minorBodiesReached = [&repository](std::int32_t first, std::int32_t last) {
        ClearPlannerMarks(repository.table(), first, last);
    };
    h.minorBodyAdded = [&repository](const PlannerMinorBody &b) { MarkPlannerMinorBody(repository.table(), b); };
    h.saveElementTable = [&repository] { repository.Save(repository.acPath()); };
    // The logbook: the filter of objects already observed and the new entry of a list row.
    h.openLogbook = [this] { return m_links.openLogbook && m_links.openLogbook(); };
    // A missing link answers false, so no object then counts as already in the logbook.
    h.logbookHasName = [this](const QString &name) { return m_links.logbookHasName && m_links.logbookHasName(name); };
    // The planner's fifth source: the objects of the shown user catalogues.
    const QString &work = m_ctx.workFolder;
    h.anyUserCatalogueChecked = [&work] { return catalogues::IsAnyUserCatalogueChecked(work); };
    // Works directly on the entry array and count of the list it is given, so results join the
    // rows of the other sources without an intermediate copy.
    h.searchUserCatalogues = [&work](const vur::PlannerCriteria &c, PlannerList &list, std::int16_t south,
                                     std::int32_t &error, const vur::PlannerSky &sky) -> std::int16_t {
        const std::string path = QFile::encodeName(catalogues::UserCatalogueListPath(work)).toStdString();
        return vur::ComputePlannerUserCatalogues(path, c, list.entries.data(), south, list.count, error, sky);
    };
    m_hooks.openLogbook = h.openLogbook;
    // Kind and position come from the list entry, while names, magnitude and size are passed on as
    // the window supplies them.
    m_hooks.addLogbookEntry = [this](const QString &name, const QString &name2, const vur::PlannerEntry &e,
                                     double magnitude, const QString &size) {
        if (m_links.addLogbookEntry)
            m_links.addLogbookEntry(name, name2, e.Kind, e.RA, e.DE, magnitude, size);
    };
    m_hooks.sky = [this] { return skyNow(); };
    m_hooks.computeChart = h.computeChart;
    m_hooks.requestChartRedraw = [&windows = m_ctx.windows] { windows.requestChartRedraw(); };
    m_hooks.listChanged = [this] { updateMarks(); };
    // Reads the field from the current view and hands it back unchanged, so only the centre moves.
    m_hooks.setView = [this](float ra, float de) {
        const chart::ChartView &v = m_chart.engine.view();
        m_chart.engine.SetView(ra, de, v.FieldWidth, v.FieldHeight);
    };
    m_hooks.slewTelescope = [this](float ra, float de) {
        if (m_links.slewTelescope)
            m_links.slewTelescope(ra, de);
    };
    m_hooks.chartSecondsOfDay = [&instant = m_ctx.instant] {
        const vur::DateRecord &d = instant.Date;
        // Whole seconds; 23:59:59.6 rounds to the next day's 0 h, never to 86400.
        return std::int32_t(vur::NearestInt(d.Hour * 3600.0 + d.Minute * 60.0 + d.Second)) % 86400;
    };
    // The hook is set even when its link is empty, so the window then gets 0 instead of finding an
    // unset hook; the addition below likewise reports 0 rows appended.
    m_hooks.observationCount = [this] { return m_links.observationCount ? m_links.observationCount() : 0; };
    m_hooks.addToObservationList = [this](const std::vector<PlannerListObject> &objects) {
        return m_links.addToObservationList ? m_links.addToObservationList(objects) : 0;
    };
    // The parent is looked up at the moment of the call, because m_window is still empty when this
    // callback is built.
    m_hooks.openFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(m_window.get(), title, core::FileDialogStart(folder, m_ctx.documentsFolder), filter);
    };
    m_hooks.saveFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        // The overwrite question is the planner's own.
        return QFileDialog::getSaveFileName(m_window.get(), title, core::FileDialogStart(folder, m_ctx.documentsFolder), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_hooks.printLines = [this](const QStringList &lines) {
        if (m_links.printLines)
            m_links.printLines(lines);
    };
}

PlannerService::~PlannerService() = default;

// The Julian day is derived from the date, but the sidereal time is taken as stored, so whoever
// changes the instant must keep the two in step.
vur::PlannerSky PlannerService::skyNow() const
{
    vur::PlannerSky s;
    s.Site = m_ctx.site;
    s.JulianDay = vur::Date2JulianDay(m_ctx.instant.Date);
    s.SiderealTime = m_ctx.instant.SiderealTime;
    return s;
}

// Creates the window on first use and returns the same one afterwards. The hooks are copied at
// that moment, so a later change to m_hooks would not reach an existing window.
PlannerWindow &PlannerService::window()
{
    if (!m_window) {
        // The main window is passed as parent while m_window keeps ownership. A Qt parent deletes
        // its children, so the service has to be destroyed before the main window.
        m_window = std::make_unique<PlannerWindow>(m_list, m_ctx.params, m_ctx.texts, m_ctx.messages,
                                                   m_ctx.windows.mainWindow());
        m_window->hooks = m_hooks;
        // The span is copied, not the strings, so the caption array must outlive the window. With
        // 5 names, kind 4 gives the last caption, and -1 or 5 an empty one.
        m_window->model().display.kindCaption = [names = m_kindNames](int k) {
            return k >= 0 && k < int(names.size()) ? names[std::size_t(k)] : QString();
        };
    }
    return *m_window;
}

void PlannerService::ShowPlanner()
{
    PlannerWindow &w = window();
    // Showing alone would leave an already open window behind others; raising and activating bring
    // it forward.
    w.show();
    w.raise();
    w.activateWindow();
}

// Rebuilds the marks from scratch in row order, so deleted or re-sorted rows need no tracking and
// an empty list clears them. It requests no redraw.
void PlannerService::updateMarks()
{
    std::vector<chart::PlannerEntryPosition> &marks = m_chart.marks;
    marks.clear();
    // The bound is the list's own count, not the size of its storage, which may hold entries no
    // longer in use.
    for (int i = 0; i < m_list.count; ++i)
        marks.push_back({m_list.at(i).RA, m_list.at(i).DE});
}

// Turns an object picked on the chart into a new planner entry. Other kinds, and objects the
// catalogue lookup does not find, are dropped silently before any window is created.
void PlannerService::AddInfoObjectToPlanner(const vur::ChartObject &o)
{
    if (!IsDeepSkyType(o.Kind))
        return;
    vur::RngcIcRecord record;
    std::int32_t error = 0;
    // Zero means success here. The record supplies the Messier number and size, while position,
    // kind, name and magnitude come from the picked object.
    if (vur::InfoRngcic(float(o.RightAscension), float(o.Declination), 0, record, error) != 0)
        return;
    NewPlannerEntry e;
    e.ra = float(o.RightAscension);
    e.de = float(o.Declination);
    e.kind = o.Kind;
    // The sizeof gives the full field length only as long as Designation is an array inside the
    // record; a pointer would give the pointer's size.
    e.name = core::decodeCatalogueField(o.Designation, sizeof o.Designation);
    // The substitute text is set before the second name is looked up, so the lookup receives it
    // too.
    if (e.name.isEmpty())
        e.name = m_ctx.texts.text(7043);
    e.name2 = m_links.deepSkyName ? m_links.deepSkyName(e.name) : QString();
    // Used only when the lookup gave nothing: number 31 becomes "Messier 31", while 0 leaves the
    // second name empty.
    if (e.name2.isEmpty() && record.messier > 0)
        e.name2 = QStringLiteral("Messier %1").arg(record.messier);
    // The two missing-value marks differ in sign. A magnitude of -1000 or less becomes 1000,
    // fainter than any real object, while 8.4 stays 8.4; a size of 0 becomes -1000.
    e.magnitude = o.Magnitude > -1000.0f ? o.Magnitude : 1000.0f;
    e.size = record.major > 0 ? record.major : -1000.0f;
    // Goes through window() so that an object can be added before the planner was ever opened.
    window().AddObject(e);
}

void PlannerService::wire(const Entries &entries)
{
    entries.observationPlanner.answer([this] { ShowPlanner(); });
    entries.addToPlanner.answer([this](const vur::ChartObject &o) { AddInfoObjectToPlanner(o); });
}

} // namespace qor::planner
