/*
 * Binds four interface entries to the windows behind them: the object export, the polar clock PDF,
 * the snapshot and the image options. wire() installs the handlers, which build their window's
 * data or hooks at the moment of the call from the shared context, the chart and the links. An
 * export runs from the dialog's hook through exportInputs to ExportFieldObjects. The snapshot
 * window outlives its call and is reused, while the two dialogs live on the stack for one exec().
 * Handlers and hooks capture the service or its members, so the service must outlive them.
 */
#include "output/wiring/outputservice.h"

#include "chart/compute/chartengine.h"
#include "chart/layers/asterisms.h"
#include "chart/layers/extendedobjects.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/orbitalelementtable.h"
#include "core/settings/locationlist.h"
#include "core/uitexts.h"
#include "output/polarclock/polarclock.h"
#include "output/windows/exportdialog.h"
#include "output/windows/exportimagesdialog.h"
#include "planning/visibility/elementtarget.h"
#include "vur/nighttimes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <memory>

namespace qor::output {

using core::IntKey;

namespace {

// Scope guard for the hourglass. Qt stacks override cursors, so the destructor pops exactly what
// the constructor pushed, also on an early return or an exception.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

OutputService::OutputService(const core::ServiceContext &context, Chart chart, Links links)
    : m_context(context), m_chart(chart), m_links(std::move(links))
{
}

OutputService::~OutputService() = default;

char OutputService::decimalSeparator() const
{
    // One character is kept: the first of the text, or a comma when it is empty.
    const QString &s = m_links.decimalSeparator;
    return s.isEmpty() ? ',' : s.at(0).toLatin1();
}

QString OutputService::saveBox(const QString &title, const QString &filter, const QString &folder) const
{
    // Without a dialog the caller gets the empty name that also means "cancelled", so it needs no
    // separate case.
    if (!m_links.saveFileDialog)
        return {};
    return m_links.saveFileDialog(title, filter, folder);
}

void OutputService::exportObjects()
{
    QWidget *w = m_context.windows.mainWindow();
    const core::ServiceContext &context = m_context;
    const Links &links = m_links;
    ExportDialogHooks hooks;
    hooks.saveFileName = [this, &context](const QString &filter, const QString &folder) {
        return saveBox(context.texts(1274), filter, folder);
    };
    hooks.repaintMainWindow = [w] { w->repaint(); };
    hooks.exportObjects = [this, &context](const QString &path) {
        // `bands` is declared before the inputs because they keep a plain pointer to it, which
        // must stay valid until the export returns.
        LibraryBandLookup bands;
        WaitCursor wait;
        std::vector<vur::ChartObject> objects;
        // Gathered when the export runs, not when the dialog opens, so settings stored in between
        // are taken into account.
        const ExportInputs in = exportInputs(&bands, objects);
        return ExportFieldObjects(path, in, context.messages);
    };
    hooks.shellOpen = [&links](const QString &path) {
        if (links.shellOpen)
            links.shellOpen(path);
    };
    ExportDialog dialog(context.params, context.messages, std::move(hooks), w);
    context.windows.dress(&dialog);
    dialog.exec();
}

void OutputService::polarClock()
{
    // The catalogue and the context built on it are locals: they last until CreatePolarClockPdf
    // returns, and so do the hooks set below.
    LibraryPolarClockCatalogue catalogue;
    const core::ServiceContext &context = m_context;
    PolarClockContext c{context.params,
                        context.messages,
                        context.instant,
                        context.site,
                        m_links.locations,
                        context.documentsFolder,
                        context.workFolder,
                        m_links.programVersion,
                        QLatin1Char(decimalSeparator()),
                        catalogue};
    const chart::Solsys &solsys = m_chart.solarSystem;
    c.nightTimes = [&context, &solsys](double julianDay) {
        PolarClockNight night;
        double rise = 0, transit = 0;
        // Held in a named variable so that the pointer from constData() stays valid throughout the
        // computation.
        const QByteArray theory = QFile::encodeName(solsys.theoryPath());
        // Rise and transit are outputs the call requires but the clock drops; the status and the
        // setting time go back.
        vur::ComputeNightTimes(-1, julianDay, context.site, theory.constData(), night.status, rise, transit,
                               night.set);
        return night;
    };
    c.saveFileName = [this, &context](const QString &filter, const QString &folder) {
        return saveBox(context.texts(6627), filter, folder);
    };
    // Calls have to come in pairs: a second busy(true) pushes another cursor that needs its own
    // busy(false).
    c.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    CreatePolarClockPdf(c);
}

// `objects` belongs to the caller and is overwritten here, becoming empty when no shownObjects
// link is set. `bands` is stored without taking ownership.
ExportInputs OutputService::exportInputs(BandLookup *bands, std::vector<vur::ChartObject> &objects) const
{
    ExportInputs in;
    const chart::ChartEngine &engine = m_chart.engine;
    objects = m_links.shownObjects ? m_links.shownObjects() : std::vector<vur::ChartObject>();
    in.objects = objects;
    const chart::ChartView &v = engine.view();
    // A default QSizeF is invalid, with width and height -1; those values reach ShownFrameOf when
    // the engine has no picture size hook.
    const QSizeF picture = engine.hooks.pictureSize ? engine.hooks.pictureSize() : QSizeF();
    // The values are matched to the view's fields by position, so their order must follow the
    // declaration of that type.
    in.view = {v.CentreRA,
               v.CentreDE,
               v.LargerField,
               v.Rotation,
               v.MirrorBits,
               chart::ShownFrameOf(v, float(picture.width()), float(picture.height()),
                                   m_context.params.get(IntKey::FullFieldVisible) == 1),
               engine.drawnRefraction()};
    const chart::SolarSystemPositions &bodies = m_chart.solarSystem.positions();
    // One index addresses the same body in the four arrays, so position, magnitude and name stay
    // together.
    for (std::size_t b = 0; b < 10; ++b) {
        in.bodyRA[b] = bodies.RightAscension[b];
        in.bodyDE[b] = bodies.Declination[b];
        in.bodyMagnitude[b] = bodies.Magnitude[b];
        in.bodyName[b] = bodies.BodyName[b];
    }
    in.elements = m_links.elements.records();
    // The tables are copied whether or not their layer is displayed; the display settings travel
    // along in in.settings further down.
    for (const chart::Asterism &a : m_links.asterisms.entries)
        in.asterisms.push_back({a.Name, a.RightAscension, a.Declination});
    for (const chart::SatellitePosition &p : m_links.satellites.table().entries)
        in.satellites.push_back({p.Name, p.RA, p.DE});
    for (const chart::NaturalSatellitePoint &p : m_chart.solarSystemDrawer.naturalSatellites().entries)
        in.naturalSatelliteNames << p.Name;
    for (const chart::ExtendedObjectEntry &e : m_links.extendedObjects.entries)
        in.extendedObjectNames << e.DisplayName;
    // The image atlas's look-up at the object's place: the first of its name, other
    // designation and comment; none names the object "KX-Atlas".
    const std::int16_t inMo = std::int16_t(m_context.params.get(IntKey::Dsadv_inmo));
    // inMo is captured by value, so a later change of the setting does not affect these inputs. An
    // empty title returns false, and the last two texts are left as they came.
    in.atlasName = [inMo](float ra, float de, QString &object, QString &, QString &) {
        object = planning::AtlasObjectTitle(ra, de, inMo);
        return !object.isEmpty();
    };
    const core::ParamStore &p = m_context.params;
    in.settings.separator = p.get(IntKey::Export_separator);
    in.settings.header = p.get(IntKey::Export_header);
    in.settings.magBands = p.get(IntKey::Export_mag_bands);
    in.settings.solsysDisplay = p.get(IntKey::Solsys_display);
    in.settings.solsysAc = p.get(IntKey::Solsys_ac);
    in.settings.displayAsterisms = p.get(IntKey::Display_asterisms);
    in.settings.displayArtificialSatellites = p.get(IntKey::Display_artificial_satellites);
    in.settings.decimalSeparator = decimalSeparator();
    in.bands = bands;
    return in;
}

SnapshotHooks OutputService::snapshotHooks()
{
    chart::ChartEngine &engine = m_chart.engine;
    chart::SolarSystemDrawer &drawer = m_chart.solarSystemDrawer;
    const Links &links = m_links;
    SnapshotHooks h;
    h.setProjectionScale = [&engine](float width, float height) { engine.SetProjectionScale(width, height); };
    h.computeChart = [&engine] { engine.ComputeChart(0, 1); };
    // The two drawing links are called without a test, so they must be set before a snapshot is
    // drawn: an empty std::function throws.
    h.drawChart = [&links](QImage &image) { links.drawChart(image); };
    h.drawSolarSystem = [&links](QImage &image) { links.drawSolarSystem(image); };
    h.mainPictureSize = [&engine] { return engine.hooks.pictureSize ? engine.hooks.pictureSize() : QSizeF(); };
    // The computations clear the natural satellites the main chart drew, and the
    // snapshot's drawing adds its own: the main chart's are put back afterwards.
    auto kept = std::make_shared<chart::NaturalSatellitePointTable>();
    // Both lambdas share one table through the pointer. beforeSnapshot has to run first, otherwise
    // afterSnapshot would replace the drawer's points with an empty table.
    h.beforeSnapshot = [&drawer, kept] { *kept = drawer.naturalSatellites(); };
    h.afterSnapshot = [&drawer, kept] { drawer.naturalSatellites() = *kept; };
    return h;
}

void OutputService::showSnapshot()
{
    // The QPointer becomes null when the window is destroyed, so the next call builds a new one.
    // Until then the same window returns, with the hooks it was given at creation. The main window
    // is its parent and deletes it.
    if (!m_snapshot) {
        auto *window = new SnapshotWindow(m_context.params, m_context.texts, snapshotHooks(),
                                          m_context.windows.twipsPerPixelX(),
                                          QIcon(QStringLiteral(":/qor/toolbar/snap.svg")),
                                          m_context.windows.mainWindow());
        m_context.windows.dress(window);
        m_snapshot = window;
    }
    m_snapshot->show();
    // show() alone does not bring forward a window that is already visible but covered.
    m_snapshot->raise();
    m_snapshot->activateWindow();
}

void OutputService::wire(const Entries &entries)
{
    if (!m_context.windows.mainWindow())
        return;
    entries.exportObjects.answer([this] { exportObjects(); });
    entries.polarClockPdf.answer([this] { polarClock(); });
    entries.snapshot.answer([this] { showSnapshot(); });
    entries.exportedImageOptions.answer([this] {
        // The options dialog becomes the parent when the link supplies one; otherwise the dialog
        // has no parent.
        ExportImagesDialog d(m_context.params, m_context.texts, m_links.optionsDialog ? m_links.optionsDialog() : nullptr);
        if (m_links.applyInterfaceFont)
            m_links.applyInterfaceFont(&d);
        d.exec();
    });
}

} // namespace qor::output
