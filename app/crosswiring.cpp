/*
 * Joins services that already exist by filling their empty hooks with small lambdas, so that a
 * click, key or menu entry in one reaches another. The wiring goes from what needs least to what
 * needs most: identification, side panel and text buffer first, then the command targets that need
 * the main window, last those that also need the chart mouse. The lambdas hold references and raw
 * pointers, so the application, its services and windows must outlive any call of a hook. One of
 * the hooks runs the refresh of the tracked object, which selects it anew at its recomputed place.
 */
#include "app/crosswiring.h"

#include "app/application.h"
#include "app/chartmouse.h"
#include "elements/wiring/elementdatabase.h"
#include "app/commands/maincommands.h"
#include "find/wiring/findservice.h"
#include "app/mainwindow.h"
#include "info/wiring/objectinformation.h"
#include "app/services.h"
#include "app/wiring.h"
#include "chart/windows/sidepanel.h"
#include "chart/windows/textbuffer.h"
#include "chart/wiring/solarsystemservice.h"
#include "telescope/wiring/mountcommands.h"
#include "telescope/wiring/telescopewindows.h"
#include "app/hookfill.h"
#include "info/windows/infowindow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>

namespace qor::app {

void RefreshTrackedObjectInfo(Application &app, ProgramServices &services)
{
    ChartMouse *mouse = services.mouse();
    if (!mouse)
        return;
    chart::ObjectPicker &picker = mouse->interaction().picker;
    // A copy, not a reference: the selection below replaces CurrentObject, and the old identity is
    // still needed to compare with the object on display.
    const vur::ChartObject before = picker.CurrentObject;
    // -1000 marks an object without a position. The negated test also turns away a NaN, which a
    // plain "<= -1000" would let through.
    if (!(before.RightAscension > -1000.0))
        return;
    const chart::ChartView &view = services.engine().view();
    // Kind and catalogue together tell which source can give a new place. For a solar-system body
    // Attribute1 says which body to select from the computed positions.
    if (before.Kind == 22 && before.Catalogue == 7) {
        picker.SelectSolarSystemBody(before.Attribute1, view, services.solarSystem().solsys().positions());
    } else if ((before.Kind == 5 || before.Kind == 6) && before.Catalogue == 8) {
        // The element record (its number is the object's) holds the place the computation
        // just gave it; a record deleted or left without a position keeps the old one.
        const core::OrbitalElementTable &table = services.elementDatabase().repository().table();
        // The record may have been deleted since the object was selected, so its presence is
        // checked before it is read.
        if (!table.contains(before.Number))
            return;
        const core::OrbitalElementRecord &r = table.record(before.Number);
        if (!r.InUse || !(r.RA > -1000.0f))
            return;
        chart::AsteroidCometPlace place;
        // Record is the index in the element table, while Number further down is the number stored
        // in the record; the two need not agree.
        place.Record = before.Number;
        place.Asteroid = r.IsAsteroid != 0;
        place.Name = r.Name.text();
        place.Number = r.Number;
        place.Magnitude = r.Magnitude;
        place.RightAscension = r.RA;
        place.Declination = r.DE;
        place.X = r.X;
        place.Y = r.Y;
        picker.SelectAsteroidComet(place, view);
    } else {
        return;
    }
    info::ObjectInformationService &info = services.objectInformation();
    const core::ParamStore &p = app.params();
    const QWidget *window = app.toolWindows().window(QStringLiteral("fmInfo"));
    // The panel counts as showing the object only when both settings are 1; the window has its own
    // test, as it may not exist.
    const bool panel = p.get(core::IntKey::Info_integrate) == 1 && p.get(core::IntKey::Control_pannel) == 1;
    const vur::ChartObject &shown = info.currentObject();
    // Only identity fields are compared, since the position has just changed. If the user is
    // looking at the information of another object, that display is left alone, though the
    // selection has already moved to the new place.
    const bool sameObject = info.hasObject() && shown.Kind == before.Kind && shown.Catalogue == before.Catalogue
                            && shown.Attribute1 == before.Attribute1 && shown.Number == before.Number;
    if (sameObject && ((window && window->isVisible()) || panel))
        info.ShowObjectInformation(picker.CurrentObject);
}

void WireServicesTogether(Application &app, ProgramServices &services)
{
    info::ObjectInformationService &info = services.objectInformation();
    ChartMouse *mouse = services.mouse();
    MainWindow *w = app.mainWindow();

    if (mouse) {
        // A double-click identification shows what the catalogues know of the object.
        FillUnsetHook(mouse->showObjectInformation, [&info](const vur::ChartObject &o) { info.ShowObjectInformation(o); });
    }

    if (chart::SidePanel *panel = services.sidePanel()) {
        info::SidePanelWidgets widgets;
        for (int i = 0; i < info::kPanelCellCount; ++i) {
            // Captions and values share the index i, so panel and information service must number
            // their cells alike.
            widgets.captions[std::size_t(i)] = panel->label(i);
            widgets.values[std::size_t(i)] = panel->cell(i); // null for the multi-line cell 33
        }
        for (int i = 0; i < info::kPanelButtonCount; ++i)
            widgets.buttons[std::size_t(i)] = panel->button(i);
        widgets.moreDistanceInfo = panel->moreDistanceInfo();
        FillUnsetHook(panel->showDistanceInformation, [&info] { info.ShowDistanceInformation(); });
        // The widget list is captured by copy because the local one is gone when the hook runs; it
        // holds pointers to the panel's widgets, not the widgets themselves.
        FillUnsetHook(info.renderSidePanel, [widgets, panel](const info::ObjectInfo &i) {
            info::RenderSidePanel(i, widgets);
            // Cell 33 holds several lines: a plain-text box rather than a line box.
            if (QPlainTextEdit *last = panel->lastCell()) {
                // The multi-line box is the last cell, and RenderSidePanel has only a null pointer
                // for it, so its text and tip are set here.
                const info::PanelCell &cell = i.cells[std::size_t(info::kPanelCellCount - 1)];
                last->setPlainText(cell.text);
                last->setToolTip(cell.tip);
            }
        });
        // The panel's quick search runs with the Find window hidden.
        FillUnsetHook(panel->quickSearch, [&services](const QString &text) { services.find().QuickSearch(text); });
        // Button 0 drives the mount on the shown object, 3 shows the information window, 6
        // the Find window.
        FillUnsetHook(panel->buttonCommand, [&app, &info, &services, mouse, panel](int index, int shift) {
            // The shift state matters to the mount command alone. A button with no action here is
            // reported by its object name, provided the chart has a notAvailable hook.
            if (index == 0)
                app.wiring()->mountCommands().SidePanelTelescopeCommand(shift);
            else if (index == 3)
                info.showInfoWindow();
            else if (index == 6)
                services.find().ShowFindWindow();
            else if (mouse && mouse->interaction().hooks.notAvailable)
                mouse->interaction().hooks.notAvailable(panel->button(index)->objectName());
        });
    }
    // Set before the main-window test below, so the refresh is connected even when there is no
    // window.
    FillUnsetHook(services.commands().hooks.refreshTrackedObjectInfo,
                  [&app, &services] { RefreshTrackedObjectInfo(app, services); });
    if (chart::TextBuffer *buffer = services.textBuffer())
        FillUnsetHook(info.appendToTextBuffer, [buffer](const QString &t) { buffer->AppendToTextBuffer(t); });

    // What follows fills the command table, which belongs to the main window.
    if (!w)
        return;
    MainCommands &commands = w->commands();
    CommandTargets &t = commands.targets;
    FillUnsetHook(t.options, [&services](int tab) { services.ShowOptionsDialog(tab); });
    if (chart::SidePanel *panel = services.sidePanel()) {
        // Ctrl+F and Ctrl+H with the tools integrated in the panel: the keyboard goes to its
        // boxes, text selected so that typing replaces it.
        FillUnsetHook(t.focusQuickSearch, [panel] {
            panel->searchBox()->setFocus(Qt::ShortcutFocusReason);
            panel->searchBox()->selectAll();
        });
        FillUnsetHook(t.focusSidePanelField, [panel] {
            panel->fieldBox(0)->setFocus(Qt::ShortcutFocusReason);
            panel->fieldBox(0)->selectAll();
        });
    }
    // Entries the services answer by name.
    auto byName = [&app](const char *entry) {
        // The hook is looked up at each call, so a menuCommand set after this wiring is still
        // used; while it is empty the entry does nothing. Keeping the bare pointer works because
        // the names passed are string literals, which live as long as the program.
        return [&app, entry] {
            if (app.hooks.menuCommand)
                app.hooks.menuCommand(QString::fromLatin1(entry));
        };
    };
    FillUnsetHook(t.fileAssociations, byName("FileAssociationMenuItem"));
    FillUnsetHook(t.asteroidsComets, byName("ToolACMenuItem"));
    FillUnsetHook(t.toggleTextBuffer, [&services] {
        // The buffer is fetched at each call rather than captured, so the entry does nothing while
        // there is none.
        if (chart::TextBuffer *b = services.textBuffer())
            b->ToggleTextBuffer();
    });
    // Without a chart mouse the targets above stay connected, and those below remain empty.
    if (!mouse)
        return;
    chart::ChartInteraction &ci = mouse->interaction();
    // The context menu's entries run through the command table, which reads the click point
    // from ContextMenuPoint: record it as the menu opens.
    auto exec = mouse->execMenu;
    // This replaces execMenu instead of filling it only when empty, and calls the former handler,
    // kept by copy, if there was one. Running the wiring twice would therefore nest one wrapper in
    // another.
    mouse->execMenu = [&commands, &ci, exec](QMenu *menu, const QPoint &at) {
        // The point must be stored before the menu runs: exec returns only after the menu has
        // closed, and the chosen entry is triggered before that.
        commands.ContextMenuPoint = QPointF(ci.drag.LastClickX, ci.drag.LastClickY);
        if (exec)
            exec(menu, at);
        else
            menu->exec(at);
    };
    FillUnsetHook(t.executeChartAction,
         [&ci](int code, QPointF point) { ci.ExecuteChartAction(code, float(point.x()), float(point.y())); });
    // The action code picks which pair of coordinates is stored: 13 with 5.5 and 20 sets the
    // astrometric centre to RA 5.5, DE 20. Codes 22 and 23 share the preset position, so the later
    // call overwrites the earlier; other codes store nothing.
    FillUnsetHook(t.setChartActionTarget, [&ci](int code, float ra, float de) {
        chart::ChartActionTargets &a = ci.targets;
        switch (code) {
        case 12: a.SlewPositionRA = ra, a.SlewPositionDE = de; break;
        case 13: a.AstrometricCentreRA = ra, a.AstrometricCentreDE = de; break;
        case 14: a.CalibratePositionRA = ra, a.CalibratePositionDE = de; break;
        case 22:
        case 23: a.PresetPositionRA = ra, a.PresetPositionDE = de; break;
        default: break;
        }
    });
    FillUnsetHook(t.setSamplingTarget, [&ci](double x, double y) {
        ci.targets.AstrometricSamplingX = x;
        ci.targets.AstrometricSamplingY = y;
    });
    // This one runs the other way, from the chart to the telescope windows, which are fetched only
    // when a rate is set.
    FillUnsetHook(ci.targets.setTrackingRate, [&services](const vur::ChartObject &o, bool manual, bool reset) {
        services.telescopeWindows().trackingRate().SetTrackingRateForObject(o, manual, reset);
    });
    FillUnsetHook(t.formKeyDown, [&ci](int key, int shift) { ci.Form_KeyDown(key, shift); });
    // The hook has to return a bool, and the answer is true for every character, whether or not
    // the chart has a use for it.
    FillUnsetHook(t.formKeyPress, [&ci](QChar c) {
        ci.Form_KeyPress(c);
        return true;
    });
}

} // namespace qor::app
