/*
 * Connects the main window's commands to the program's services, the chart engine and the start-up
 * hooks by offering a small lambda for each command target through FillUnsetHook. Lambdas that
 * forward to a start-up hook look it up when they run, so the hook may be set after this wiring.
 * The last part also works the other way and gives some start-up hooks their tool-bar actions from
 * the window. The lambdas hold references to the application, services, engine and window, which
 * must therefore outlive every call.
 */
#include "app/commands/defaulttargets.h"
#include "backimages/wiring/backimagesservice.h"

#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/chartpositions.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "observatory/wiring/observatoryservice.h"
#include "app/toolbars/toolbardialog.h"
#include "app/toolbars/helptooltips.h"
#include "app/toolbars/toolbars.h"
#include "core/folders.h"
#include "core/settings/configfile.h"


#include <QApplication>
#include <QFile>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <algorithm>

namespace qor::app {

namespace {

// The folder check of a star catalogue code; -1 for a catalogue without one.
std::int16_t checkStarFolder(chart::CatalogueFolderChecks &checks, std::int16_t code)
{
    using chart::FolderWarning;
    switch (code) {
    // The one check here that takes no warning mode.
    case 3: return checks.CheckUsnoCdrom();
    case 4: return checks.CheckTycho2Path(FolderWarning::Always);
    case 17: return checks.CheckHipparcosPath(FolderWarning::Always);
    case 12: return checks.CheckUcac1Path(FolderWarning::Always);
    case 15: return checks.CheckUcac2Path(FolderWarning::Always);
    case 22: return checks.CheckUcac3Path(FolderWarning::Always);
    case 28: return checks.CheckUcac4Path(FolderWarning::Always);
    case 18: return checks.CheckNomadPath(FolderWarning::Always);
    case 27: return checks.CheckPpmxlPath(FolderWarning::Always);
    case 32: return checks.CheckCmc15Path(FolderWarning::Always);
    case 33: return checks.CheckUrat1Path(FolderWarning::Always);
    case 36: return checks.CheckGaiaPath(FolderWarning::Always);
    // Callers read -1 as usable and 0 as not, so a code with no folder check, 5 for example,
    // passes.
    default: return -1;
    }
}

} // namespace

// Needs the main window to exist already, because the targets are a member of the window's
// commands object. It stores callbacks and starts none of the commands itself.
void WireCommandTargets(Application &app, ProgramServices &services)
{
    MainWindow *w = app.mainWindow();
    // Without a window nothing is wired, and that includes the tool-bar start-up hooks filled at
    // the end.
    if (!w)
        return;
    MainCommands &commands = w->commands();
    CommandTargets &t = commands.targets;
    StartupHooks &h = app.hooks;
    chart::ChartEngine &engine = services.engine();

    // While the hook is empty the call does nothing and tells the user nothing: the target itself
    // is filled, so an empty-target test cannot notice the gap. The other targets that test a hook
    // of the same kind behave alike.
    FillUnsetHook(t.refreshChart, [&app](std::int16_t recentre, std::int16_t record) {
        if (app.hooks.refreshChart)
            app.hooks.refreshChart(recentre, record);
    });
    FillUnsetHook(t.requestChartRedraw, [&app] { app.RequestChartRedraw(); });
    FillUnsetHook(t.computeChart, [&app](std::int16_t record, std::int16_t fieldOnly) {
        if (app.hooks.computeChart)
            app.hooks.computeChart(record, fieldOnly);
    });
    // The hook takes the picture size in twips, so pixels are multiplied by the twips of one
    // pixel, read at call time: 800 pixels at 15 twips give 12000. Width and height have their own
    // factors.
    FillUnsetHook(t.setProjectionScaleToPicture, [&app, w] {
        if (app.hooks.setProjectionScale)
            app.hooks.setProjectionScale(float(w->picMap()->width()) * app.constants().ScreenTwipsPerPixelX,
                                         float(w->picMap()->height()) * app.constants().ScreenTwipsPerPixelY);
    });
    // Returns a copy of the view, so a caller that alters it changes nothing on the chart; changes
    // go through setView.
    FillUnsetHook(t.view, [&engine] { return engine.view(); });
    FillUnsetHook(t.setView, [&engine](float ra, float de, float width, float height) { engine.SetView(ra, de, width, height); });
    // The engine's zoom takes a sky position; this command passes the current chart centre, not
    // the mouse position.
    FillUnsetHook(t.zoom, [&engine](bool zoomIn) {
        const chart::ChartView &v = engine.view();
        engine.Zoom(zoomIn, v.CentreRA, v.CentreDE);
    });
    FillUnsetHook(t.previousField, [&engine] { engine.GoBack(); });
    FillUnsetHook(t.nextField, [&engine] { engine.GoForward(); });
    FillUnsetHook(t.setFieldSize, [&engine](float field) { engine.SetFieldSize(field); });
    FillUnsetHook(t.validateView, [&engine] { return engine.ValidateView(); });
    FillUnsetHook(t.resetViewHistory, [&engine] { engine.ResetViewHistory(); });
    FillUnsetHook(t.updateLegendTexts, [&app] {
        if (app.hooks.updateLegendTexts)
            app.hooks.updateLegendTexts();
    });
    FillUnsetHook(t.imageProcessing, [&services] { services.picture().ShowImageProcessing(); });
    FillUnsetHook(t.imageAnalysis, [&services] { services.picture().ShowImageAnalysis(); });
    FillUnsetHook(t.remoteObservatory, [&services] { services.observatory().ShowConsole(); });
    FillUnsetHook(t.pictureWindowImageSize, [&services] { return services.picture().ImageSize(); });
    FillUnsetHook(t.fieldMarkerSizes, [&services] { return services.fieldMarkerSizes(); });
    FillUnsetHook(t.checkStarCatalogueFolder,
         [&engine](std::int16_t code) { return checkStarFolder(engine.folderChecks(), code); });
    FillUnsetHook(t.chartImage, [w] { return w->picMap()->buffer(); });
    FillUnsetHook(t.usePcClockDate, [&services] { services.commands().UsePCClockDate(); });
    // An unset hook gives false, which the caller reads as no command having that character.
    FillUnsetHook(t.formKeyPress, [&app](QChar c) { return app.hooks.chartCharacter && app.hooks.chartCharacter(c); });
    FillUnsetHook(t.prepareSidePanel, [&app] {
        if (app.hooks.prepareSidePanel)
            app.hooks.prepareSidePanel();
    });
    FillUnsetHook(t.arrangeLegends, [&app] {
        if (app.hooks.arrangeLegends)
            app.hooks.arrangeLegends();
    });
    FillUnsetHook(t.positionToolBars, [w](bool changeMain, bool changeSecondary) { w->positionToolBars(changeMain, changeSecondary); });
    // The label is looked up by name at each call, and a window without it is left alone.
    FillUnsetHook(t.setMoonPhaseVisible, [w](bool visible) {
        if (QLabel *l = w->label(QStringLiteral("picMoonPhase")))
            l->setVisible(visible);
    });
    FillUnsetHook(t.stopFastPlanetTimer, [w] { w->cancelFastPlanet(); });
    FillUnsetHook(t.setTextBoxesForView, [&app, w](bool fieldView) { w->setRotationBox(fieldView, app.params().get(core::SngKey::Map_field_rotation)); });

    // The requested folder goes to FileDialogStart together with the documents folder to settle
    // where the dialog opens. Cancelling gives an empty string, which callers must test before
    // using the path.
    FillUnsetHook(t.openFileDialog, [&app, w](const FileDialogRequest &r) {
        return QFileDialog::getOpenFileName(w, r.title, core::FileDialogStart(r.initialDir, app.state().DocumentsFolder), r.filter);
    });
    FillUnsetHook(t.saveFileDialog, [&app, w](const FileDialogRequest &r) {
        // The overwrite question is the command's own.
        return QFileDialog::getSaveFileName(w, r.title, core::FileDialogStart(r.initialDir, app.state().DocumentsFolder), r.filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    });
    FillUnsetHook(t.loadConfiguration, [&services](const QString &path, bool restart, bool askSummerTime) {
        services.loadConfiguration(path, restart, askSummerTime);
    });
    FillUnsetHook(t.saveConfiguration, [&app, &services](const QString &path) {
        // The context is built afresh for each save, so it takes the work folder as it is at that
        // moment. Its host part has to be filled before SaveConfiguration receives the context.
        core::ConfigurationContext ctx{app.params(), app.messages(), app.state().WorkFolder, QString(), {}};
        services.backImages().fillConfigurationHost(ctx.host);
        return core::SaveConfiguration(ctx, path);
    });
    // The window geometry is taken when the command runs, so this must be called before the save
    // for the file to hold the current size and position.
    FillUnsetHook(t.updateVariablesBeforeSaving, [&app, w] {
        UpdateVariablesBeforeSaving(app.params(), app.lists(), ExitWindowGeometry(*w, app.constants()),
                                    app.hooks.saveFieldMarkerMemory);
    });
    FillUnsetHook(t.exitProgram, [w](bool withoutSaving) { w->exitProgram(withoutSaving); });
    FillUnsetHook(t.setClipboardImage, [](const QImage &image) {
        QClipboard *c = QGuiApplication::clipboard();
        // False tells the command that there is no clipboard and the image was not copied.
        if (!c)
            return false;
        c->clear();
        c->setImage(image);
        return true;
    });
    FillUnsetHook(t.setClipboardText, [](const QString &text) {
        if (QClipboard *c = QGuiApplication::clipboard()) {
            c->clear();
            c->setText(text);
        }
    });
    // A page or file the desktop cannot open (no web browser) is said in French.
    FillUnsetHook(t.shellOpen, [&app](const QString &target) {
        return core::ShellOpen(target, [&app](const QString &reason) { app.messages().MsgText(reason, 0); });
    });
    // Qt keeps override cursors on a stack, so each call needs its own restoreCursor; two calls
    // and one restore leave the wait cursor showing.
    FillUnsetHook(t.setWaitCursor, [] { QApplication::setOverrideCursor(Qt::WaitCursor); });
    FillUnsetHook(t.restoreCursor, [] { QApplication::restoreOverrideCursor(); });

    FillUnsetHook(t.artificialSatellites,
         [&services] { services.satellites().command(QStringLiteral("ArtificialSatellitesMenuItem")); });
    FillUnsetHook(t.about, [&app] { app.showAbout(); });
    // The product's web page, as the About window's address opens it.
    FillUnsetHook(t.productUpgrades, [&app, &t] {
        // Going through t.shellOpen keeps a replaced opener in use and gives the user the failure
        // message; the direct call below is for an empty target and passes no message callback.
        // Capturing t by reference works because it belongs to the window's commands, not to this
        // function.
        const QString page = app.texts().text(913);
        if (t.shellOpen)
            t.shellOpen(page);
        else
            core::ShellOpen(page);
    });
    FillUnsetHook(t.toggleNightVision, [&app] { app.ToggleNightVision(); });
    FillUnsetHook(t.eclipticView, [&services] { services.commands().Run(QStringLiteral("EclipticViewMenuItem")); });
    FillUnsetHook(t.fieldMarkers, [&services] { services.commands().Run(QStringLiteral("FieldBordersMenuItem")); });
    // Windows that other parts of the program register as start-up hooks, looked up when
    // the command runs: the hook may be filled after these targets.
    const auto viaHook = [&commands](std::function<void()> StartupHooks::*hook, StartupHooks &hooks,
                                     const char *entry) {
        // Filling the target hides from the command that the window may not exist, so this lambda
        // has to report it: with openFind empty, "FindMenuItem" goes to Unwired. The hook is kept
        // as a member pointer and read at each call, since copying the function here would freeze
        // it in its present, perhaps empty, state.
        return [&commands, &hooks, hook, name = QString::fromLatin1(entry)] {
            if (hooks.*hook)
                (hooks.*hook)();
            else
                commands.Unwired(name);
        };
    };
    FillUnsetHook(t.showFieldWindow, viaHook(&StartupHooks::openField, h, "FieldMenuItem"));
    FillUnsetHook(t.showFindWindow, viaHook(&StartupHooks::openFind, h, "FindMenuItem"));
    FillUnsetHook(t.handController, viaHook(&StartupHooks::openHandController, h, "TelescopeHandControllerMenuItem"));
    // The hand controller owns the connection: the menu goes through its two buttons.
    FillUnsetHook(t.telescopeConnected, [&services] { return services.mount().connected(); });
    FillUnsetHook(t.telescopeConnect, [&services] { services.telescopeWindows().handController().cmdConnect_Click(); });
    FillUnsetHook(t.telescopeDisconnect, [&services] { services.telescopeWindows().handController().cmdDisconnect_Click(); });
    FillUnsetHook(t.telescopeOptions, [&services](int tab) { services.telescopeWindows().ShowTelescopeOptions(tab); });

    // The boundaries are drawn for an index of the first name list (Latin names, the
    // library's numbering).
    FillUnsetHook(t.constellationName, [&engine](int code) {
        const auto &names = engine.constellationNames().LatinNames;
        // The range is tested before the conversion to an unsigned index, so a code of -1 gives an
        // empty name; in a list of 88 names, 87 is the last valid code.
        return code >= 0 && code < int(names.size()) ? names[std::size_t(code)] : QString();
    });
    FillUnsetHook(t.constellationIndex, [&engine](const QString &name) {
        const auto &names = engine.constellationNames().LatinNames;
        // The comparison is exact, upper and lower case included, and the first match wins. An
        // empty name gives -1 even if the list has an empty entry. The index returned is one that
        // constellationName accepts.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!name.isEmpty() && names[i] == name)
                return int(i);
        return -1;
    });
    // The view and refraction are fetched at each call and come from the same engine calls as in
    // presetTarget, so both directions agree with each other.
    FillUnsetHook(t.chartPlaneToSky,
                  [&engine](double x, double y) { return ChartPlaneToSky(engine.view(), x, y, engine.drawnRefraction()); });
    FillUnsetHook(t.presetTarget,
         [&app, &engine](double az, double alt) -> std::optional<std::pair<QPointF, std::pair<float, float>>> {
             // Must come before app.instant() is read below: a fixed azimuth and altitude point to
             // a different right ascension as time passes. The sky turns about 15 degrees an hour,
             // so an instant four minutes old would put the target about one degree off.
             if (app.hooks.updateChartInstant)
                 app.hooks.updateChartInstant();
             const auto p = PlacePreset(az, alt, app.instant(), app.site(), engine.view(), engine.drawnRefraction());
             if (!p)
                 return std::nullopt;
             // The chart point comes first, then RA and DE, as the target's type lays them out.
             return std::pair{p->point, std::pair{p->ra, p->de}};
         });
    FillUnsetHook(t.presetPosition, [&app](int k, int &defined, QString &name, double &az, double &alt) {
        // An index outside 0 to 4 is moved to the nearest end and not reported: 7 reads preset 4,
        // and -1 reads preset 0. Callers must look at the defined flag, as the other values are
        // filled in either way.
        const TelescopePreset &p = app.lists().TelescopePresetPositions[std::size_t(std::clamp(k, 0, 4))];
        defined = p.number;
        name = p.name;
        az = p.azimuth;
        alt = p.altitude;
    });

    // Start-up steps of the tool bars.
    FillUnsetHook(h.defaultToolBarIcons, [](ListSettings &lists) {
        // An unusable stored list: nothing of it is kept, the flags past the buttons included.
        lists.ToolBarIconsDisplayed.fill(0);
        SetDefaultToolBarIcons(lists.ToolBarButtonFlags, lists.ToolBarIconsDisplayed, true);
    });
    FillUnsetHook(h.applyToolBarVisibility,
         [&app, w] { ApplyToolBarVisibility(w->mainToolBar(), app.lists().ToolBarIconsDisplayed); });
    FillUnsetHook(t.toolBarCustomisation, [&app, w] {
        // Loaded at the first opening, then only hidden and shown again.
        auto *d = w->findChild<ToolBarDialog *>();
        // The window is given as the dialog's parent, which is how findChild finds the same dialog
        // at the next opening and why it is destroyed with the window. Without that parent each
        // opening would create another one.
        if (!d)
            d = new ToolBarDialog(w->mainToolBar(), app.lists().ToolBarIconsDisplayed, app.lists().ToolBarButtonFlags,
                                  app.params(), app.texts(), w);
        d->exec();
    });
    FillUnsetHook(h.updateToolBarToggles, [w](int flag) { w->commands().UpdateToolBarToggles(flag != 0); });
    FillUnsetHook(h.positionToolBars, [w] { w->positionToolBars(false, false); });
    FillUnsetHook(h.buildToolBars, [&app, w] {
        // The tooltip setting is read when this hook runs, so a later change of it does not reach
        // the tool bars through this call.
        ApplyHelpToolTips(app.params().get(core::IntKey::Display_tooltips_help), app.texts(),
                          {w->mainToolBar(), w->secondaryToolBar(), {}});
    });
}

} // namespace qor::app
