#include "app/chartkeys.h"

#include "app/application.h"
#include "app/chartmouse.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/maincommands.h"
#include "elements/wiring/elementdatabase.h"
#include "find/wiring/findservice.h"
#include "app/mainwindow.h"
#include "core/unwired.h"
#include "telescope/wiring/mountsession.h"
#include "info/wiring/objectinformation.h"
#include "app/services.h"
#include "chart/windows/sidepanel.h"
#include "app/toolbarboxes.h"
#include "app/windoworder.h"
#include "app/wiring.h"
#include "chart/wiring/legendclicks.h"
#include "chart/wiring/solarsystemservice.h"
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "core/settings/locationlist.h"
#include "core/settings/paramstore.h"
#include "images/windows/picturewindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace qor::app {

namespace {

// A button of the side panel or of the information window, when it is there to be pressed.
bool enabled(const QPushButton *b) { return b && b->isEnabled(); }

} // namespace

void WireChartKeys(Application &app, ProgramServices &services)
{
    ChartMouse *mouse = services.mouse();
    MainWindow *w = app.mainWindow();
    if (!mouse || !w)
        return;
    chart::ChartInteractionHooks &h = mouse->interaction().hooks;
    auto menu = [&app](const char *entry) {
        return [&app, entry] {
            if (app.hooks.menuCommand)
                app.hooks.menuCommand(QString::fromLatin1(entry));
        };
    };
    MainCommands &commands = w->commands();
    // The frame keys turn the CCD and guider frames of the first main field marker, once it
    // has a width and a height; the status line shows the new angle.
    h.firstFieldMarkerSize = [&services](float &width, float &height) {
        const chart::FieldMarkerSizes &m = services.fieldMarkerSizes();
        width = m.Width[0];
        height = m.Height[0];
        return true;
    };
    core::StatusText &status = w->status();
    status.ccdRotation = [&app] { return app.params().get(core::SngKey::Fm_ccd_rot); };
    status.ccdGuideAngle = [&app] { return app.params().get(core::SngKey::Fm_ccd_g_angle); };
    // The name an asteroid or comet of the chart takes in the observation list: its record's.
    mouse->interaction().targets.elementRecord = [&services](std::int32_t key, QString &name, std::int32_t &number) {
        const core::OrbitalElementRecord *r = services.elementDatabase().repository().table().find(key);
        if (!r)
            return false;
        name = r->Name.text();
        number = r->Number;
        return true;
    };
    // The logbook entry the chart's menu adds for a deep-sky object carries its common name
    // (M 31's "Andromeda Galaxy"), as the planner's does.
    mouse->interaction().targets.deepSkyName = [&services](const QString &designation) {
        return services.objectInformation().deepSkyNames().GetDeepSkyName(designation);
    };
    // F2 is the Edit menu's Find: the quick search of the side panel or the Find window.
    h.findCommand = [&commands] { commands.run(QStringLiteral("FindMenuItem")); };
    // Ctrl+Home and Ctrl+End run the File menu's commands of the default configuration.
    h.loadDefaultConfiguration = [&commands] { commands.LoadDefaultConfiguration(); };
    h.saveDefaultConfiguration = [&commands] { commands.SaveDefaultConfiguration(); };
    h.showFindWindow = [&app, &services] {
        services.find().ShowFindWindow();
        KeepFindOnTop(app.toolWindows(), app.params().get(core::IntKey::Find_on_top));
    };
    h.showFieldWindow = [&services] { services.objectInformation().ShowFieldWindow(); };
    h.showElementUpdateWindow = [&app, &services] {
        elements::ElementDatabaseService &e = services.elementDatabase();
        e.open(e.openers.batchUpdate, core::PlainCaption(app.texts().text(11101)));
    };
    h.setMainWindowSize = [&app](float width, float height) {
        const ProgramConstants &c = app.constants();
        if (MainWindow *m = app.mainWindow())
            m->resize(int(width / c.ScreenTwipsPerPixelX), int(height / c.ScreenTwipsPerPixelY));
    };
    h.tagUserObjectsChecked = [w](bool on) {
        if (QAction *a = w->entry(QStringLiteral("TagUserObjectsMenuItem")))
            a->setChecked(on);
    };
    // "$" switches the reference points on through their menu command when they are off.
    h.referencePointsOn = [w, menu] {
        // The entry runs the command table's command; the services' fallback knows only the
        // entries the table leaves to them.
        QAction *a = w->entry(QStringLiteral("RefPointsMenuItem"));
        if (!a)
            menu("RefPointsMenuItem")();
        else if (!a->isChecked())
            a->trigger();
    };
    // Space/X and I press the side panel's centre or clear button when it is enabled, else
    // the information window's one when that window is shown.
    h.pressCentreOrClear = [&services](bool centre) {
        const int index = centre ? 4 : 5;
        chart::SidePanel *panel = services.sidePanel();
        if (panel && panel->isVisible() && enabled(panel->button(index))) {
            panel->cmd2I_MouseDown(index, 0);
            return true;
        }
        info::InfoWindow &info = services.objectInformation().infoWindow();
        auto *b = info.findChild<QPushButton *>(
            centre ? QStringLiteral("cmdInfoCenter") : QStringLiteral("cmdInfoClearIdentificationTarget"));
        if (info.isVisible() && enabled(b)) {
            b->click();
            return true;
        }
        return false;
    };
    // The map menu's field-marker and telescope entries.
    mouse->hooks.mapMenuState = [&services](chart::MapMenuInputs &in) {
        in.markerWidth0 = services.fieldMarkerSizes().Width[0];
        in.markerWidth1 = services.fieldMarkerSizes().Width[1];
        in.telescopeConnected = services.mount().connected();
        in.handControllerConnectEnabled = !in.telescopeConnected;
        // The astrometry entries need the picture window's boxes.
        images::PictureService &picture = services.picture();
        in.pictureVisible = picture.hasWindow() && picture.window().isVisible();
        if (in.pictureVisible) {
            in.pictureRaEnabled = picture.window().astrometryBox("txtRaH")->isEnabled();
            in.pictureScaleEnabled = picture.window().astrometryBox("txtXscale")->isEnabled();
        }
    };
    // Both astrometry entries store the settings, then the boxes show them.
    if (!mouse->interaction().targets.showAstrometricCentre)
        mouse->interaction().targets.showAstrometricCentre = [&services] {
            if (services.picture().hasWindow())
                services.picture().window().showAstrometricCentre();
        };
    // The boxes of the secondary tool bar and the legend strip's labels.
    new ToolBarBoxes(app, mouse->interaction(), services.engine(), *w);
    new chart::LegendClicks(
        app.wiring()->context(), *w,
        chart::LegendClicks::Links{
            .chartOwnsKeyboard = [mouse] { mouse->interaction().FocusOwner = 1; },
            .selectSolarSystemBody =
                [mouse, &services](std::int16_t body) {
                    chart::ObjectPicker &picker = mouse->interaction().picker;
                    picker.SelectSolarSystemBody(body, services.engine().view(),
                                                 services.solarSystem().solsys().positions());
                    services.objectInformation().ShowObjectInformation(picker.CurrentObject);
                },
            .showOptions = [&services](int tab) { services.ShowOptionsDialog(tab); },
        });
    // The commands of the tool bars and menus read and give the keyboard through the
    // chart's FocusOwner.
    chart::ChartInteraction &ci = mouse->interaction();
    commands.targets.keyboardTarget = [&ci] { return ci.FocusOwner; };
    commands.targets.chartTakesKeyboard = [&ci, w] {
        w->picMap()->setFocus(Qt::OtherFocusReason);
        ci.FocusOwner = 1;
    };
    // "Poser le repère" makes the landmark entries usable.
    ci.targets.landmarkSet = [w] {
        for (const char *name : {"GotoLandmarkMenuItem", "ClearLandmarkMenuItem"})
            if (QAction *a = w->entry(QString::fromLatin1(name)))
                a->setEnabled(true);
    };
    // "Suivi continu de la cible": the chart follows the telescope marker to each new point.
    chart::ChartEngine &engine = services.engine();
    commands.targets.setContinuousTracking = [&engine](bool on) {
        engine.markers().ContinuousTargetTracking = on ? -1 : 0;
    };
    engine.markers().trackTelescope = [&ci](float x, float y) { ci.ExecuteChartAction(3, x, y); };
    // The map menu tells the command table the constellation of the point it opened on.
    mouse->contextConstellation = [&commands](std::int16_t constellation) {
        commands.ContextMenuConstellation = constellation;
    };

    // After the default configuration's element file replaced vur.ac.
    if (!commands.targets.reloadElementTable)
        commands.targets.reloadElementTable = [&services] { services.elementDatabase().reload(); };

    // Ctrl+0 to Ctrl+9: the predefined locations bound to the digits.
    h.locationShortcuts = [&services] { return services.locations().shortcuts; };
    h.locationName = [&services](std::int16_t index) {
        const core::LocationList &l = services.locations();
        return index >= 1 && index <= l.count() ? l.entries[std::size_t(index - 1)].name : QString();
    };
    h.selectLocation = [&app, &services](std::int16_t index) {
        core::SelectLocation(index, services.locations(), app.params(), [&app] {
            if (app.hooks.updateObserverSite)
                app.hooks.updateObserverSite();
            if (app.hooks.updateChartInstant)
                app.hooks.updateChartInstant();
            if (ProgramServices *s = app.services())
                s->engine().RefreshChart(-1, 0);
        });
    };
}

} // namespace qor::app
