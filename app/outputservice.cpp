/*
 * Connects the export commands to the running program: the object list written to a file, the
 * polar clock as PDF, the chart snapshot window and the exported-images options. WireOutput puts
 * an opener behind each command, and the openers gather the chart's data when the user acts, not
 * when they are wired. ExportInputsOf collects what an export reads from the engine, the solar
 * system and the drawing layers; part of it is a view into the engine's buffers, so it must be
 * used before the chart is computed again. SnapshotHooksFor lets a snapshot work with the main
 * chart's own engine, with the natural satellites saved before and put back after.
 */
#include "app/outputservice.h"

#include "app/application.h"
#include "chart/wiring/chartdrawing.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/launch.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "app/services.h"
#include "chart/wiring/solarsystemservice.h"
#include "output/polarclock/polarclock.h"
#include "output/windows/exportdialog.h"
#include "output/windows/exportimagesdialog.h"
#include "planning/visibility/elementtarget.h"
#include "vur/nighttimes.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <memory>

namespace qor::app {

using core::IntKey;

namespace {

// Takes the first character of the locale's separator, so "." gives '.', and falls back to a comma
// when none is set. A character outside Latin-1 becomes 0.
char decimalSeparatorOf(Application &app)
{
    const QString s = app.state().LocaleDecimalSeparator;
    return s.isEmpty() ? ',' : s.at(0).toLatin1();
}

// Override cursors form a stack in Qt, so each one set needs its restore. Tying the pair to a
// scope keeps it balanced on every way out, a return in the middle included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString saveBox(MainWindow *w, const QString &title, const QString &filter, const QString &folder)
{
    CommandTargets &t = w->commands().targets;
    // Without a dialog hook the result is an empty name, the same type of answer as from a box
    // that gave no file.
    if (!t.saveFileDialog)
        return {};
    return t.saveFileDialog(FileDialogRequest{title, filter, folder});
}

void exportObjects(Application &app, ProgramServices &services, MainWindow *w)
{
    output::ExportDialogHooks hooks;
    hooks.saveFileName = [&app, w](const QString &filter, const QString &folder) {
        return saveBox(w, app.texts()(1274), filter, folder);
    };
    hooks.repaintMainWindow = [w] { w->repaint(); };
    hooks.exportObjects = [&app, &services](const QString &path) {
        // Declared before the inputs, which keep only a pointer to it; it has to live until the
        // export has finished.
        output::LibraryBandLookup bands;
        // Set before the inputs are gathered, so the wait cursor covers the collecting as well as
        // the writing.
        WaitCursor wait;
        const output::ExportInputs in = ExportInputsOf(app, services, &bands);
        return output::ExportFieldObjects(path, in, app.messages());
    };
    hooks.shellOpen = [w](const QString &path) {
        if (w->commands().targets.shellOpen)
            w->commands().targets.shellOpen(path);
    };
    // The hooks hold references and the window pointer; that holds because the dialog is modal and
    // ends within this function.
    output::ExportDialog dialog(app.params(), app.messages(), std::move(hooks), w);
    ApplyInterfaceFont(&dialog, app.params().get(IntKey::Font_interface_truetype));
    SetWindowIcon(&dialog, false);
    dialog.exec();
}

void polarClock(Application &app, ProgramServices &services, MainWindow *w)
{
    // The context refers to this local catalogue, which is enough because the PDF is created
    // before the function returns.
    output::LibraryPolarClockCatalogue catalogue;
    const AppState &s = app.state();
    output::PolarClockContext c{app.params(), app.messages(), app.instant(), app.site(), services.locations(),
                                s.DocumentsFolder, s.WorkFolder, kProgramVersion,
                                QLatin1Char(decimalSeparatorOf(app)), catalogue};
    c.nightTimes = [&app, &services](double julianDay) {
        output::PolarClockNight night;
        double rise = 0, transit = 0;
        // The encoded path needs a name of its own: constData points into it and must stay valid
        // during the call below.
        const QByteArray theory = QFile::encodeName(services.solarSystem().solsys().theoryPath());
        // Only the status and the set time go into the night; rise and transit are filled because
        // the function demands them, then dropped.
        vur::ComputeNightTimes(-1, julianDay, app.site(), theory.constData(), night.status, rise, transit, night.set);
        return night;
    };
    c.saveFileName = [&app, w](const QString &filter, const QString &folder) {
        return saveBox(w, app.texts()(6627), filter, folder);
    };
    // Each call with true must be followed by one with false, or the wait cursor stays on the
    // stack.
    c.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    output::CreatePolarClockPdf(c);
}

} // namespace

output::ExportInputs ExportInputsOf(Application &app, ProgramServices &services, output::BandLookup *bands)
{
    output::ExportInputs in;
    const chart::ChartEngine &engine = services.engine();
    const chart::ChartObjectList &list = engine.buffers().ChartObjects;
    // A view, not a copy: it covers the first count records and becomes stale when the engine
    // refills its list. A negative count is taken as 0 and gives an empty span.
    in.objects = std::span<const vur::ChartObject>(list.records.data(), std::size_t(std::max(0, list.count)));
    const chart::ChartView &v = engine.view();
    in.view = {v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, v.AspectX, v.AspectY};
    const chart::SolarSystemPositions &bodies = services.solarSystem().solsys().positions();
    // Copies ten bodies, index for index, so position b means the same body in all four arrays.
    for (std::size_t b = 0; b < 10; ++b) {
        in.bodyRA[b] = bodies.RightAscension[b];
        in.bodyDE[b] = bodies.Declination[b];
        in.bodyMagnitude[b] = bodies.Magnitude[b];
        in.bodyName[b] = bodies.BodyName[b];
    }
    in.elements = services.elementDatabase().repository().table().records();
    for (const chart::Asterism &a : services.drawing().layers().asterisms.entries)
        in.asterisms.push_back({a.Name, a.RightAscension, a.Declination});
    for (const chart::SatellitePosition &p : services.satellites().satellites().table().entries)
        in.satellites.push_back({p.Name, p.RA, p.DE});
    for (const chart::NaturalSatellitePoint &p : services.solarSystem().drawer().naturalSatellites().entries)
        in.naturalSatelliteNames << p.Name;
    for (const chart::ExtendedObjectEntry &e : services.drawing().layers().extendedObjects.entries)
        in.extendedObjectNames << e.DisplayName;
    // The image atlas's look-up at the object's place: the first of its name, other
    // designation and comment; none names the object "KX-Atlas".
    const std::int16_t inMo = std::int16_t(app.params().get(IntKey::Dsadv_inmo));
    // The month setting is captured by value because the look-up is called after this function has
    // returned. Only the object's name is set; the other two strings stay as passed, and an empty
    // title is reported as not found.
    in.atlasName = [inMo](float ra, float de, QString &object, QString &, QString &) {
        object = planning::AtlasObjectTitle(ra, de, inMo);
        return !object.isEmpty();
    };
    const core::ParamStore &p = app.params();
    in.settings.separator = p.get(IntKey::Export_separator);
    in.settings.header = p.get(IntKey::Export_header);
    in.settings.magBands = p.get(IntKey::Export_mag_bands);
    in.settings.solsysDisplay = p.get(IntKey::Solsys_display);
    in.settings.solsysAc = p.get(IntKey::Solsys_ac);
    in.settings.displayAsterisms = p.get(IntKey::Display_asterisms);
    in.settings.displayArtificialSatellites = p.get(IntKey::Display_artificial_satellites);
    in.settings.decimalSeparator = decimalSeparatorOf(app);
    // Not owned: the caller keeps the band look-up alive as long as the inputs are used.
    in.bands = bands;
    return in;
}

output::SnapshotHooks SnapshotHooksFor(ProgramServices &services)
{
    chart::ChartEngine &engine = services.engine();
    output::SnapshotHooks h;
    h.setProjectionScale = [&engine](float width, float height) { engine.SetProjectionScale(width, height); };
    // This is the main chart's engine, so a snapshot changes its scale and results too, not a
    // separate set.
    h.computeChart = [&engine] { engine.ComputeChart(0, 1); };
    h.drawChart = [&services](QImage &image) { services.drawing().draw(image); };
    h.drawSolarSystem = [&services](QImage &image) { services.solarSystem().draw(image, 0); };
    // With no picture hook the size is a default QSizeF, which is invalid with -1 for both sides.
    h.mainPictureSize = [&engine] { return engine.hooks.pictureSize ? engine.hooks.pictureSize() : QSizeF(); };
    // The computations clear the natural satellites the main chart drew, and the
    // snapshot's drawing adds its own: the main chart's are put back afterwards.
    auto kept = std::make_shared<chart::NaturalSatellitePointTable>();
    // Both hooks share one table through the shared pointer. This one has to run first:
    // afterSnapshot on its own would put back an empty table and wipe the main chart's satellites.
    h.beforeSnapshot = [&services, kept] { *kept = services.solarSystem().drawer().naturalSatellites(); };
    h.afterSnapshot = [&services, kept] { services.solarSystem().drawer().naturalSatellites() = *kept; };
    return h;
}

void WireOutput(Application &app, ProgramServices &services)
{
    MainWindow *w = app.mainWindow();
    // The commands live in the main window, so without it nothing is connected, the options entry
    // included.
    if (!w)
        return;
    CommandTargets &t = w->commands().targets;
    FillUnsetHook(t.exportObjects, [&app, &services, w] { exportObjects(app, services, w); });
    FillUnsetHook(t.polarClockPdf, [&app, &services, w] { polarClock(app, services, w); });
    // The shared pointer keeps the holder alive in the hook after this function ends, and the
    // QPointer inside turns null when the window is destroyed, so the next call makes a new one.
    auto snapshot = std::make_shared<QPointer<output::SnapshotWindow>>();
    FillUnsetHook(t.snapshot, [&app, &services, w, snapshot] {
        if (!*snapshot) {
            auto *window = new output::SnapshotWindow(app.params(), app.texts(), SnapshotHooksFor(services),
                                                      app.constants().ScreenTwipsPerPixelX,
                                                      QIcon(QStringLiteral(":/qor/toolbar/snap.svg")), w);
            ApplyInterfaceFont(window, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(window, false);
            *snapshot = window;
        }
        (*snapshot)->show();
        (*snapshot)->raise();
        (*snapshot)->activateWindow();
    });
    auto &subDialogs = services.options().dialog().hooks.subDialogs;
    const QString images = QStringLiteral("cmdOptionsMiscExportedImages");
    // An opener already present is kept. Looking it up with the index operator adds an empty
    // entry, which is then filled.
    if (!subDialogs[images])
        subDialogs[images] = [&app, &services] {
            // The parent is the options dialog, so this modal box opens above it; it is built anew
            // at each opening.
            output::ExportImagesDialog d(app.params(), app.texts(), &services.options().dialog());
            ApplyInterfaceFont(&d, app.params().get(IntKey::Font_interface_truetype));
            d.exec();
        };
}

} // namespace qor::app
