/*
 * Creates the four visibility tool windows on first demand and connects them to the rest of the
 * program. Each window gets a set of hooks, lambdas through which it fetches the chart's instant,
 * site and ephemeris or opens dialogs and messages, and is then dressed and registered with the
 * window service. wire() answers the program's requests and must run before they are made. The
 * visibility window holds a reference to m_target, so a request sets the target first and then
 * shows the window. Places computed for the chart's date are taken back to J2000 on the way in,
 * because the graphs precess from there.
 */
#include "planning/visibility/wiring/visibilityservice.h"
#include "core/chartinstant.h"
#include "core/folders.h"

#include "chart/interaction/picking.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/orbitalelementtable.h"
#include "core/scriptrunner.h"
#include "core/uitexts.h"
#include "info/datetimeexchange.h"
#include "info/fieldhistogram.h"
#include "options/colours.h"
#include "options/windows/coloursdialog.h"
#include "options/windows/optionsdialog.h"
#include "planning/visibility/elementtarget.h"
#include "planning/visibility/planetchart.h"
#include "planning/visibility/windows/magnitudehistowindow.h"
#include "planning/visibility/windows/planetvisibilitywindow.h"
#include "planning/visibility/windows/sunrisesetwindow.h"
#include "planning/visibility/windows/visibilitywindow.h"
#include "vur/planner.h"
#include "vur/vur.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>

namespace qor::planning {

using core::IntKey;
using core::StrKey;

VisibilityService::VisibilityService(const core::ServiceContext &context, chart::Solsys &solarSystem,
                                     core::ScriptRunner &scripts, Links links)
    : m_context(context), m_solarSystem(solarSystem), m_scripts(scripts), m_links(std::move(links))
{
}

VisibilityService::~VisibilityService() = default;

// Built anew at each call from the current theory path. The path is turned into the bytes the file
// system expects, so names with accents can be opened.
BodyEphemeris VisibilityService::ephemeris() const
{
    return TheoryFileEphemeris(QFile::encodeName(m_solarSystem.theoryPath()).toStdString());
}

// Returns an empty string when the user cancels, which the visibility window's export takes as no
// choice. The search starts from the given folder, with the documents folder handed over as well.
QString VisibilityService::chooseFolder(QWidget *parent, const QString &start) const
{
    return QFileDialog::getExistingDirectory(parent, m_context.texts(897), core::FileDialogStart(start, m_context.documentsFolder),
                                             QFileDialog::ShowDirsOnly);
}

// The exit unloads the window through its close box: it stores its place.
void VisibilityService::registerTool(const QString &name, QWidget *window)
{
    // The guarded pointer turns null when the window is deleted, so the callback kept by the
    // window service then does nothing instead of touching a dead object.
    QPointer<QWidget> p(window);
    m_context.windows.registerToolWindow(name, window, [p] {
        if (p)
            p->close();
    });
}

// Body i has text 385 + i, the same numbering as the visibility window's ten tick boxes, so index
// and body agree in both.
std::array<QString, 10> VisibilityService::bodyNames() const
{
    std::array<QString, 10> names;
    for (int i = 0; i < 10; ++i)
        names[std::size_t(i)] = m_context.texts(385 + i);
    return names;
}

QImage VisibilityService::moonPicture() const
{
    const int index = m_solarSystem.positions().MoonPictureIndex;
    // An index of 0 or less has no picture and gives a null image.
    return index > 0 ? chart::MoonPhasePicture(index) : QImage();
}

// Returns the one visibility window, building it with its hooks on the first call. The hooks run
// long after this function has returned, so they capture references to what the service holds, and
// the service must still exist whenever one is called.
VisibilityWindow &VisibilityService::visibilityWindow()
{
    if (m_visibility)
        return *m_visibility;
    QWidget *w = m_context.windows.mainWindow();
    const core::ServiceContext &context = m_context;
    const Links &links = m_links;
    chart::Solsys &solsys = m_solarSystem;
    VisibilityWindowHooks h;
    h.graphInput = [this, &context, &links, &solsys] {
        // Comes first because the Moon's phase and picture index read below are results of this
        // computation.
        solsys.ComputeSolarSystemPositions();
        VisibilityGraphInput in;
        in.instant = context.instant.Date;
        in.site = context.site;
        in.ephemeris = ephemeris();
        in.bodyNames = bodyNames();
        in.texts = [&context](int n) { return context.texts(n); };
        in.moonPhase = solsys.positions().Phase[9];
        in.moonPicture = moonPicture();
        // An asteroid or comet target moves from night to night: placed from its record's
        // elements (taken now: the table may change while the window stays open).
        const core::OrbitalElementTable &table = links.elements;
        const VisibilityTarget &t = m_target;
        // Only a catalogue 8 target whose record is found gets targetAt; for others it stays
        // unset.
        if (const core::OrbitalElementRecord *found = t.Catalogue == 8 ? table.find(t.SourceIndex) : nullptr) {
            const core::OrbitalElementRecord &r = *found;
            ElementOrbit orbit{r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw};
            const vur::ObserverSite site = context.site;
            const std::string theory = QFile::encodeName(solsys.theoryPath()).toStdString();
            // Orbit, site and theory path are captured by value, so all dates of a graph are
            // computed from the same data, and nothing points at the table's record, which may
            // move or vanish.
            in.targetAt = [orbit, site, theory](double jd, double &ra, double &dec) {
                return ElementPlaceAt(orbit, jd, site, theory, ra, dec);
            };
        }
        return in;
    };
    // Gives a solar-system target its body's present place. Other targets are left alone, and so
    // is one whose place cannot be refreshed.
    h.reloadTarget = [&context, &solsys](VisibilityTarget &t) {
        if (!t.isSolarSystemBody())
            return;
        // The chart's place of the body, brought back to J2000 when the chart shows the
        // equinox of date: the graphs precess from J2000 themselves.
        vur::ChartObject o;
        o.Kind = t.Kind;
        o.Catalogue = t.Catalogue;
        // The chart object carries the body's number in Attribute1, which tells the refresh which
        // body to look up.
        o.Attribute1 = t.BodyIndex;
        if (!chart::RefreshVisibilitySolarSystemPosition(o, solsys.positions()))
            return;
        double ra = 0, dec = 0;
        core::StoredPlaceAtJ2000(o.Catalogue, context.params, vur::Date2JulianDay(context.instant.Date),
                                 o.RightAscension, o.Declination, ra, dec);
        t.RightAscension = float(ra);
        t.Declination = float(dec);
    };
    // Builds the title from lookups that are used only during this call, which is why one of them
    // may hold a reference to the target.
    h.title = [&context, &links](const VisibilityTarget &t) {
        TitleLookups l;
        l.texts = [&context](int n) { return context.texts(n); };
        // A body number outside 0 to 9 gives an empty name instead of the text of some unrelated
        // number.
        l.bodyName = [&context](int b) { return b >= 0 && b <= 9 ? context.texts(385 + b) : QString(); };
        l.extendedObjectName = [&links](int index) {
            return links.extendedObjectName ? links.extendedObjectName(index) : QString();
        };
        l.elementTitle = [&links, &t](std::int32_t key) {
            const core::OrbitalElementRecord *r = links.elements.find(key);
            // If the record is no longer in the table, the name stored in the target is used.
            return r ? ElementRecordTitle(r->Number, r->Name.text()) : t.Name;
        };
        l.atlasObjectName = [&context](float ra, float dec) {
            return AtlasObjectTitle(ra, dec, context.params.get(IntKey::Dsadv_inmo));
        };
        return VisibilityTitle(t, l);
    };
    h.forwardKey = [&links](QKeyEvent *event) {
        // Passes on the first character alone. at(0) needs a text that is not empty, which the
        // window checks before it calls the hook.
        if (links.forwardKey)
            links.forwardKey(event->text().at(0));
    };
    h.chooseFolder = [this, w](const QString &start) { return chooseFolder(w, start); };
    h.information = [&context](const QString &t) { context.messages.MsgInfoText(t); };
    h.warning = [&context](const QString &t) { context.messages.MsgText(t, 0); };
    m_visibility = new VisibilityWindow(context.params, context.texts, m_target, std::move(h), w);
    context.windows.dress(m_visibility);
    registerTool(QStringLiteral("fmVisibility"), m_visibility);
    return *m_visibility;
}

// Sets the target, then shows the window. object may be null, and the null is passed on; the mode
// tells SetVisibilityTarget() where the request comes from: 0 for the plain command, 1 the
// information window, 4 the chart.
void VisibilityService::showVisibility(int mode, const vur::ChartObject *object)
{
    // The graphs carry a J2000 place to each night themselves: a solar-system body's place
    // computed of the chart date goes back to J2000 first.
    vur::ChartObject j2000;
    if (object) {
        // The whole object is copied first and then only its place is replaced, so the caller's
        // object is not changed.
        j2000 = *object;
        core::StoredPlaceAtJ2000(object->Catalogue, m_context.params, vur::Date2JulianDay(m_context.instant.Date),
                                 object->RightAscension, object->Declination, j2000.RightAscension,
                                 j2000.Declination);
    }
    SetVisibilityTarget(m_target, mode, object ? &j2000 : nullptr);
    visibilityWindow().ShowForTarget();
}

// The same pattern for the planets' window: built once, with hooks onto the service. It takes
// m_colours by reference, so colours edited there are changed in the service too.
PlanetVisibilityWindow &VisibilityService::planetWindow()
{
    if (m_planets)
        return *m_planets;
    QWidget *w = m_context.windows.mainWindow();
    const core::ServiceContext &context = m_context;
    const Links &links = m_links;
    PlanetVisibilityHooks h;
    h.chartInput = [this, &context] {
        m_solarSystem.ComputeSolarSystemPositions();
        PlanetChartInput in;
        in.instant = context.instant.Date;
        in.site = context.site;
        in.ephemeris = ephemeris();
        in.bodyNames = bodyNames();
        in.moonPicture = moonPicture();
        return in;
    };
    h.stepChartDate = [&links](bool forward) {
        if (links.stepChartDate)
            links.stepChartDate(forward);
    };
    h.usePcClockDate = [&links] {
        if (links.usePcClockDate)
            links.usePcClockDate();
    };
    // The dialog works on unsigned colours and the window on signed ones, so the eight values are
    // converted on the way in and back afterwards. The casts keep the bits: -1 becomes 4294967295
    // and returns as -1.
    h.editColours = [&context, w](std::array<std::int32_t, 8> &colours) {
        std::array<std::uint32_t, 8> working{}, defaults{};
        const std::array<std::int32_t, 8> d = PlanetVisibilityDefaultColours();
        for (std::size_t i = 0; i < 8; ++i) {
            working[i] = std::uint32_t(colours[i]);
            defaults[i] = std::uint32_t(d[i]);
        }
        // Both are local to this call, so whatever the dialog records in them is dropped when it
        // ends.
        options::OptionsFlags flags;
        options::MainWindowMirrors mirrors;
        options::ColoursDialog dialog(context.params, context.messages, flags, mirrors, w);
        context.windows.dress(&dialog);
        dialog.open(3, working, defaults, options::PlanetColourItems(3, context.texts));
        for (std::size_t i = 0; i < 8; ++i)
            colours[i] = std::int32_t(working[i]);
    };
    h.showVisibilityWindow = [this] { showVisibility(0, nullptr); };
    h.chooseFolder = [this, w](const QString &start) { return chooseFolder(w, start); };
    h.information = [&context](const QString &t) { context.messages.MsgInfoText(t); };
    h.warning = [&context](const QString &t) { context.messages.MsgText(t, 0); };
    m_planets = new PlanetVisibilityWindow(context.params, context.texts, m_colours, std::move(h), w);
    context.windows.dress(m_planets);
    registerTool(QStringLiteral("fmPlanetVisibility"), m_planets);
    return *m_planets;
}

// Builds the window at the first request and after that only brings it to the front.
void VisibilityService::showSunRiseSet()
{
    if (!m_sun) {
        const core::ServiceContext &context = m_context;
        const Links &links = m_links;
        SunRiseSetHooks h;
        h.computeSunTimes = [this, &context](const vur::DateRecord &date, std::int16_t local) {
            return ComputeSunTimes(date, local, context.site, ephemeris());
        };
        h.chartDate = [&context] { return context.instant.Date; };
        // Lets the user choose a date and returns true only if one was accepted. The caller's date
        // is written at the very end, so a missing link, a failure or a cancel leaves it as it
        // was.
        h.chooseDate = [&links](vur::DateRecord &date) {
            info::DateTimeExchange e;
            e.Date = date;
            // Only the day is edited, so the time is set to 0:00:00 and the accepted date carries
            // that time as well.
            e.Date.Hour = e.Date.Minute = 0;
            e.Date.Second = 0;
            e.DateOnly = -1;
            if (!links.editDateTime || !links.editDateTime(e) || e.Cancelled == -1)
                return false;
            date = e.Date;
            return true;
        };
        m_sun = new SunRiseSetWindow(context.params, context.texts, std::move(h), context.windows.mainWindow());
        context.windows.dress(m_sun);
        registerTool(QStringLiteral("fmSunRiseSet"), m_sun);
    }
    m_sun->show();
    m_sun->raise();
    m_sun->activateWindow();
}

// Like the sun window, built once and then shown again. Counting is done by the compute hook, and
// the plot is handed to a Python script with the window's arguments.
void VisibilityService::showMagnitudeHistogram()
{
    if (!m_histogram) {
        const core::ServiceContext &context = m_context;
        core::ScriptRunner &scripts = m_scripts;
        MagnitudeHistogramHooks h;
        h.compute = [&context](double minimumAltitude, info::FieldMagnitudeClasses &counts) {
            return info::ComputeFieldMagnitudeHistogram(minimumAltitude, context.params.get(IntKey::South_origin_az),
                                                        counts);
        };
        h.plot = [&context, &scripts](const QStringList &arguments) {
            scripts.RunPythonHelper(core::PythonHistograms, QStringLiteral("qor_graph.py"), arguments, -1.0f, true,
                                    context.params.get(IntKey::Python_enable) != 0);
        };
        h.warning = [&context](int text) { context.messages.MsgRes(text, 0); };
        // Qt stacks override cursors, so each call with true needs one with false, or the wait
        // cursor stays.
        h.busy = [](bool on) {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
        m_histogram = new MagnitudeHistogramWindow(context.params, context.texts, std::move(h),
                                                   context.windows.mainWindow());
        context.windows.dress(m_histogram);
        registerTool(QStringLiteral("fmMagnitudeHisto"), m_histogram);
    }
    m_histogram->show();
    m_histogram->raise();
    m_histogram->activateWindow();
}

// Connects the service to the program's requests. Without a main window nothing is connected,
// since the tool windows are its children.
void VisibilityService::wire(const Entries &entries)
{
    if (!m_context.windows.mainWindow())
        return;
    // PlanetVisibilityColours: read at start; written back whenever the colour dialog
    // changed them, so that the settings file saved at exit holds them.
    m_colours = PlanetVisibilityColoursFromSetting(m_context.params.get(StrKey::Pvis_color_preferences));

    entries.visibilityWindow.answer([this] { showVisibility(0, nullptr); });
    // The planner's row (mode 2): its name, kind, catalogue and J2000 place.
    entries.plannerShowVisibility.answer([this](const QString &name, const vur::PlannerEntry &e) {
        TargetValues v;
        v.name = name;
        v.kind = e.Kind;
        v.catalogue = e.Catalogue;
        // A body the planner found of date goes back to J2000, as the graphs expect.
        double ra = 0, de = 0;
        core::StoredPlaceAtJ2000(e.Catalogue, m_context.params, vur::Date2JulianDay(m_context.instant.Date), e.RA,
                                 e.DE, ra, de);
        v.rightAscension = float(ra);
        v.declination = float(de);
        v.bodyIndex = e.BodyIndex;
        v.sourceIndex = e.ElementIndex;
        SetVisibilityTarget(m_target, 2, nullptr, v);
        visibilityWindow().ShowForTarget();
    });
    // Shared by three entries. It tests the pointer first because the window does not exist before
    // its first use, and a hidden window counts as not shown.
    const auto visibilityShown = [this] { return m_visibility && m_visibility->isVisible(); };
    entries.plannerVisibilityShown.answer(visibilityShown);
    entries.planetVisibility.answer([this] {
        PlanetVisibilityWindow &p = planetWindow();
        p.ShowPlanetVisibilityWindow();
        m_context.params.set(StrKey::Pvis_color_preferences, PlanetVisibilityColoursToSetting(m_colours));
    });
    entries.sunRiseSet.answer([this] { showSunRiseSet(); });
    entries.magnitudeHistogram.answer([this] { showMagnitudeHistogram(); });

    entries.chartShowVisibility.answer([this](const vur::ChartObject &o) { showVisibility(4, &o); });
    entries.informationShowVisibility.answer([this] {
        // If no link supplies the shown object, a default one is used, so showVisibility() gets a
        // valid pointer either way.
        const vur::ChartObject o = m_links.shownObject ? m_links.shownObject() : vur::ChartObject{};
        showVisibility(1, &o);
    });

    // Refreshes: the instant's jumps and the site's changes, the options' refraction and the
    // Great Red Spot's longitude.
    entries.visibilityShown.assign(visibilityShown);
    // Uses the window without a test, so it may be called only after visibilityShown has answered
    // true. The flags are turned into -1 by hand: a bool passed directly would arrive as 1, which
    // RefreshVisibilityWindow() takes as false.
    entries.refreshVisibility.assign(
        [this](bool reload, bool clear) { m_visibility->RefreshVisibilityWindow(reload ? -1 : 0, clear ? -1 : 0); });
    entries.planetVisibilityShown.assign([this] { return m_planets && m_planets->isVisible(); });
    // The same rule holds here: ask planetVisibilityShown first, as the window may not exist yet.
    entries.refreshPlanetVisibility.assign([this] { m_planets->RefreshPlanetVisibilityWindow(); });
    entries.optionsVisibilityShown.answer(visibilityShown);
    // This one tests for the window itself, so the options may call it at any time.
    entries.optionsRefreshVisibility.answer([this] {
        if (m_visibility)
            m_visibility->RefreshVisibilityWindow(0, 0);
    });
}

} // namespace qor::planning
