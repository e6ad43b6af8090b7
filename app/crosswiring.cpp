#include "app/crosswiring.h"

#include "app/application.h"
#include "app/automationservice.h"
#include "app/chartmouse.h"
#include "app/commands/maincommands.h"
#include "app/findservice.h"
#include "app/fullscreenwindow.h"
#include "app/mainwindow.h"
#include "app/objectinformation.h"
#include "app/outputservice.h"
#include "app/referencepoints.h"
#include "app/services.h"
#include "app/sidepanel.h"
#include "app/telescopewindows.h"
#include "app/textbuffer.h"
#include "app/hookfill.h"
#include "info/windows/infowindow.h"

#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>

namespace qor::app {

void WireServicesTogether(Application &app, ProgramServices &services)
{
    ObjectInformationService &info = services.objectInformation();
    ChartMouse *mouse = services.mouse();
    MainWindow *w = app.mainWindow();

    if (mouse) {
        // A double-click identification shows what the catalogues know of the object.
        FillUnsetHook(mouse->showObjectInformation, [&info](const vur::ChartObject &o) { info.ShowObjectInformation(o); });
        // The command socket's selected object is the chart's current object.
        FillUnsetHook(services.automation().selectedObject, [mouse] {
            const vur::ChartObject &o = mouse->interaction().picker.CurrentObject;
            return std::pair<double, double>(o.RightAscension, o.Declination);
        });
    }

    if (SidePanel *panel = services.sidePanel()) {
        info::SidePanelWidgets widgets;
        for (int i = 0; i < info::kPanelCellCount; ++i) {
            widgets.captions[std::size_t(i)] = panel->label(i);
            widgets.values[std::size_t(i)] = panel->cell(i); // null for the multi-line cell 33
        }
        for (int i = 0; i < info::kPanelButtonCount; ++i)
            widgets.buttons[std::size_t(i)] = panel->button(i);
        widgets.moreDistanceInfo = panel->moreDistanceInfo();
        FillUnsetHook(panel->showDistanceInformation, [&info] { info.ShowDistanceInformation(); });
        FillUnsetHook(info.renderSidePanel, [widgets, panel](const info::ObjectInfo &i) {
            info::RenderSidePanel(i, widgets);
            // Cell 33 holds several lines: a plain-text box rather than a line box.
            if (QPlainTextEdit *last = panel->lastCell()) {
                const info::PanelCell &cell = i.cells[std::size_t(info::kPanelCellCount - 1)];
                last->setPlainText(cell.text);
                last->setToolTip(cell.tip);
            }
        });
        // The panel's quick search runs with the Find window hidden.
        FillUnsetHook(panel->quickSearch, [&services](const QString &text) { services.find().QuickSearch(text); });
        // Button 3 shows the information window, 6 the Find window; the telescope button (0)
        // waits for the hand controller.
        FillUnsetHook(panel->buttonCommand, [&info, &services, mouse, panel](int index, int) {
            if (index == 3)
                info.showInfoWindow();
            else if (index == 6)
                services.find().ShowFindWindow();
            else if (mouse && mouse->interaction().hooks.notAvailable)
                mouse->interaction().hooks.notAvailable(panel->button(index)->objectName());
        });
    }
    if (TextBuffer *buffer = services.textBuffer())
        FillUnsetHook(info.appendToTextBuffer, [buffer](const QString &t) { buffer->AppendToTextBuffer(t); });

    if (!w)
        return;
    MainCommands &commands = w->commands();
    CommandTargets &t = commands.targets;
    FillUnsetHook(t.options, [&services](int tab) { services.ShowOptionsDialog(tab); });
    WireFullScreen(app, services);
    WireReferencePoints(app, services);
    WireOutput(app, services);
    // Entries the services answer by name.
    auto byName = [&app](const char *entry) {
        return [&app, entry] {
            if (app.hooks.menuCommand)
                app.hooks.menuCommand(QString::fromLatin1(entry));
        };
    };
    FillUnsetHook(t.fileAssociations, byName("FileAssociationMenuItem"));
    FillUnsetHook(t.asteroidsComets, byName("ToolACMenuItem"));
    FillUnsetHook(t.toggleTextBuffer, [&services] {
        if (TextBuffer *b = services.textBuffer())
            b->ToggleTextBuffer();
    });
    if (!mouse)
        return;
    chart::ChartInteraction &ci = mouse->interaction();
    // The context menu's entries run through the command table, which reads the click point
    // from ContextMenuPoint: record it as the menu opens.
    auto exec = mouse->execMenu;
    mouse->execMenu = [&commands, &ci, exec](QMenu *menu, const QPoint &at) {
        commands.ContextMenuPoint = QPointF(ci.drag.LastClickX, ci.drag.LastClickY);
        if (exec)
            exec(menu, at);
        else
            menu->exec(at);
    };
    FillUnsetHook(t.executeChartAction,
         [&ci](int code, QPointF point) { ci.ExecuteChartAction(code, float(point.x()), float(point.y())); });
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
    FillUnsetHook(ci.targets.setTrackingRate, [&services](const vur::ChartObject &o, bool manual, bool reset) {
        services.telescopeWindows().trackingRate().SetTrackingRateForObject(o, manual, reset);
    });
    FillUnsetHook(t.formKeyDown, [&ci](int key, int shift) { ci.Form_KeyDown(key, shift); });
    FillUnsetHook(t.formKeyPress, [&ci](QChar c) {
        ci.Form_KeyPress(c);
        return true;
    });
}

} // namespace qor::app
