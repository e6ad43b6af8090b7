/*
 * Supplies the planner window with everything it needs from the running program, as a set of
 * callbacks filled in the constructor. The window is made at first use and receives those
 * callbacks then. Data flows in from the chart view, the solar system positions, the element table
 * and the logbook. List changes flow back through updateMarks(), which rewrites the positions the
 * chart layer draws.
 */
#include "app/plannerservice.h"

#include "app/application.h"
#include "app/commands/maincommands.h"
#include "app/elementdatabase.h"
#include "app/logbookservice.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "app/printing.h"
#include "app/textprint.h"
#include "core/textcodec.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <QFileDialog>

namespace qor::app {

using core::IntKey;

// Only stores callbacks: nothing is computed here, and each one reads the program's state when it
// is called. They capture this, so the service must stay at its address while they are in use.
PlannerService::PlannerService(Application &app, ProgramServices &services) : m_app(app), m_services(services)
{
    planner::PlannerHost &h = m_hooks.host;
    // Takes a fresh snapshot at each call, so the planner works with the present chart centre and
    // field.
    h.context = [this] {
        planner::PlannerChartContext c;
        const chart::ChartView &v = m_services.engine().view();
        c.centreRA = v.CentreRA;
        c.centreDE = v.CentreDE;
        c.fieldWidth = v.FieldWidth;
        c.fieldHeight = v.FieldHeight;
        // Two tests: the telescope target may be unset, and when set it may still return no
        // position. In both cases the context's telescope fields are left as constructed.
        if (MainWindow *w = m_app.mainWindow(); w && w->commands().targets.telescopePosition)
            if (const auto p = w->commands().targets.telescopePosition()) {
                c.telescopeRA = float(p->first);
                c.telescopeDE = float(p->second);
            }
        c.fieldMarkerWidths = m_services.fieldMarkerSizes().Width;
        c.catalogPath = m_app.params().get(core::StrKey::Catalog_path);
        c.sky = skyNow();
        return c;
    };
    h.computeChart = [this] {
        if (m_app.hooks.computeChart)
            m_app.hooks.computeChart(0, 1);
    };
    h.refreshChart = [this] {
        if (m_app.hooks.refreshChart)
            m_app.hooks.refreshChart(-1, 0);
    };
    // The button name is ignored: all toggles are brought up to date together. The menu hook below
    // does the same.
    h.pressToolButton = [this](const QString &) {
        if (MainWindow *w = m_app.mainWindow())
            w->commands().UpdateToolBarToggles(true);
    };
    h.checkMenu = [this](const QString &, bool) {
        if (MainWindow *w = m_app.mainWindow())
            w->commands().UpdateToolBarToggles(true);
    };
    // The loop index is stored as the body's identity, so the order must stay that of the
    // positions arrays.
    h.solarSystemBodies = [this] {
        std::vector<planner::PlannerBody> bodies;
        const chart::SolarSystemPositions &p = m_services.solarSystem().solsys().positions();
        for (int i = 0; i < chart::SolarBodyCount; ++i)
            bodies.push_back({i, p.BodyName[std::size_t(i)], p.RightAscension[std::size_t(i)],
                              p.Declination[std::size_t(i)], float(p.Magnitude[std::size_t(i)])});
        return bodies;
    };
    // Asteroids and comets of the element database, at the chart instant with the chart's
    // settings; the added ones keep their place in their records, and vur.ac is saved.
    h.elementRecordCount = [this] { return int(m_services.elementDatabase().repository().table().count()); };
    // The position context is prepared once from the chart's inputs, then used for the whole
    // table. The theory path is passed as a raw pointer into the local inputs, which therefore
    // have to live until the return.
    h.minorBodyPositions = [this](bool asteroids, bool comets, std::vector<planner::PlannerMinorBody> &out) {
        ElementDatabaseService &db = m_services.elementDatabase();
        const elements::ACComputeInputs in = db.computeInputs();
        const core::ParamStore &p = m_app.params();
        vur::ACPositionContext context;
        vur::PrepareACPositionContext(p.get(IntKey::Solsys_equinox_date), p.get(IntKey::Solsys_topo), in.julianDay,
                                      in.site, in.centreRA, in.centreDE, in.field, in.rotation, in.mirror,
                                      in.theoryPath.constData(), context);
        return planner::PlannerMinorBodies(db.repository().table(), context, asteroids, comets, out);
    };
    // Changes the table in memory only; saveElementTable has to follow for the marks to reach the
    // disk.
    h.minorBodyAdded = [this](const planner::PlannerMinorBody &b) {
        planner::MarkPlannerMinorBody(m_services.elementDatabase().repository().table(), b);
    };
    h.saveElementTable = [this] {
        elements::ACrepository &r = m_services.elementDatabase().repository();
        r.Save(r.acPath());
    };
    // The logbook: the filter of objects already observed and the new entry of a list row.
    h.openLogbook = [this] { return m_services.logbook().OpenLogbook(); };
    h.logbookHasName = [this](const QString &name) { return m_services.logbook().session().LogbookLookupName(name); };
    // Copies of the host's callbacks, here and for computeChart below: they must come after the
    // originals are set, and replacing a host callback later does not change them.
    m_hooks.openLogbook = h.openLogbook;
    m_hooks.addLogbookEntry = [this](const QString &name, const QString &name2, const vur::PlannerEntry &e,
                                     double magnitude, const QString &size) {
        LogbookService &l = m_services.logbook();
        // The logbook window is shown before the entry is added to it.
        l.ShowWindow();
        l.AddEntryForObject(name, name2, e.Kind, e.RA, e.DE, magnitude, size, -1);
    };
    m_hooks.sky = [this] { return skyNow(); };
    m_hooks.computeChart = h.computeChart;
    m_hooks.requestChartRedraw = [this] { m_app.RequestChartRedraw(); };
    // Runs on list changes to keep the chart's marks in step; a redraw is a separate request.
    m_hooks.listChanged = [this] { updateMarks(); };
    // Moves the centre and keeps the field size.
    m_hooks.setView = [this](float ra, float de) {
        const chart::ChartView &v = m_services.engine().view();
        m_services.engine().SetView(ra, de, v.FieldWidth, v.FieldHeight);
    };
    m_hooks.slewTelescope = [this](float ra, float de) { m_services.mount().control().SlewTelescopeTo(ra, de); };
    // Rounded to the nearest second: 21 h 30 min 15.4 s gives 75600 + 1800 + 15.4, so 77415. At 23
    // h 59 min 59.6 s the result is 86400, one past the last second of the day.
    m_hooks.chartSecondsOfDay = [this] {
        const vur::DateRecord &d = m_app.instant().Date;
        return std::int32_t(vur::NearestInt(d.Hour * 3600.0 + d.Minute * 60.0 + d.Second));
    };
    m_hooks.openFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(m_window.get(), title, folder, filter);
    };
    m_hooks.saveFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        // The overwrite question is the planner's own.
        return QFileDialog::getSaveFileName(m_window.get(), title, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_hooks.printLines = [this](const QStringList &lines) { PrintListing(m_app, m_services, lines); };
}

// Members go in reverse order of declaration, so the window is destroyed before the list it works
// on.
PlannerService::~PlannerService() = default;

// Site, Julian day and sidereal time come from the same application instant; both the planner
// context and the sky hook use this, so they agree.
vur::PlannerSky PlannerService::skyNow() const
{
    vur::PlannerSky s;
    s.Site = m_app.site();
    s.JulianDay = vur::Date2JulianDay(m_app.instant().Date);
    s.SiderealTime = m_app.instant().SiderealTime;
    return s;
}

planner::PlannerWindow &PlannerService::window()
{
    if (!m_window) {
        m_window = std::make_unique<planner::PlannerWindow>(m_list, m_app.params(), m_app.texts(), m_app.messages(),
                                                            m_app.mainWindow());
        // Handed over once, when the window is made: whatever other parts set through hooks() has
        // to be in place before the first call of window().
        m_window->hooks = m_hooks;
        const auto &names = m_app.constants().ObjectKindNames;
        m_window->model().display.kindCaption = [&names](int k) {
            // A kind outside the table gets an empty caption instead of reading past its end.
            return k >= 0 && k < int(names.size()) ? names[std::size_t(k)] : QString();
        };
    }
    return *m_window;
}

void PlannerService::ShowPlanner()
{
    planner::PlannerWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

// Rebuilds the marks from the whole list rather than adjusting them, so removed and reordered
// entries need no special care. An empty list leaves no marks.
void PlannerService::updateMarks()
{
    std::vector<chart::PlannerEntryPosition> &marks = m_services.drawing().layers().plannerPositions;
    marks.clear();
    for (int i = 0; i < m_list.count; ++i)
        marks.push_back({m_list.at(i).RA, m_list.at(i).DE});
}

// Adds nothing when the object is not of a deep-sky type or when the catalogue lookup at its
// position returns non-zero.
void PlannerService::AddInfoObjectToPlanner(const vur::ChartObject &o)
{
    if (!planner::IsDeepSkyType(o.Kind))
        return;
    vur::RngcIcRecord record;
    std::int32_t error = 0;
    if (vur::InfoRngcic(float(o.RightAscension), float(o.Declination), 0, record, error) != 0)
        return;
    planner::NewPlannerEntry e;
    e.ra = float(o.RightAscension);
    e.de = float(o.Declination);
    e.kind = o.Kind;
    // The length is bounded by the array's size, because a designation that fills it may have no
    // closing zero.
    e.name = core::decodeWindows1252(QByteArray(o.Designation, int(strnlen(o.Designation, sizeof o.Designation))));
    if (e.name.isEmpty())
        e.name = m_app.texts().text(7043);
    // The catalogue of names comes first; the Messier number is used only when that gives nothing,
    // so a record with number 31 becomes "Messier 31".
    e.name2 = m_services.objectInformation().deepSkyNames().GetDeepSkyName(e.name);
    if (e.name2.isEmpty() && record.messier > 0)
        e.name2 = QStringLiteral("Messier %1").arg(record.messier);
    // Missing values get markers: a magnitude of -1000 or less becomes 1000, while 8.4 stays 8.4;
    // a size of 0 becomes -1000.
    e.magnitude = o.Magnitude > -1000.0f ? o.Magnitude : 1000.0f;
    e.size = record.major > 0 ? record.major : -1000.0f;
    // Goes through window(), so the planner is made if needed but stays hidden.
    window().AddObject(e);
}

} // namespace qor::app
