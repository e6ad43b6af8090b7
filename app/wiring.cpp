// The wiring list: the one place that makes the program's services, in order, and hands each
// what it uses.
//
// How a capability's service is wired:
// - It lives with its capability, in <capability>/wiring/<name>service.*, the library
//   qor_<capability>_wiring beside the capability's windows: it may link those windows, the
//   logic libraries of the capabilities it calls and the chart, which the windows library
//   stays free of. The library's name joins qor_capability_services in app/CMakeLists.txt
//   (one a line), which links it into qor. Nothing outside app/ includes app/.
// - Its constructor takes, by reference, only what it uses:
//   - core::ServiceContext (core/wiring/servicecontext.h): the settings store, the messages
//     and UI texts, the work and documents folders, the chart instant and site, the window
//     placement (core::ProgramWindows: the parent window, the program's dress, the tool-window
//     list of the exit, the screen's twips, the status line, the chart picture's redraw, the
//     stand-alone windows' switch) and the command table (core::CommandTable: another entry
//     run by its name, checked entries and buttons, the toggles);
//   - the objects of the libraries below it that it works on (the chart engine, a layer table
//     of the chart drawing, the element repository);
//   - its Links: the few other services it calls, as a small interface declared in the lowest
//     library whose types it needs (images::PictureDisplay in images/) or as functions that
//     this list fills from the other services.
// - It answers the command table's entries, the start-up steps and the hooks of the chart and
//   of other windows through its Entries: core::HookSlot references to those hooks, handed to
//   its wire() by this list once every service exists. A slot keeps what a test or an earlier
//   part has set.
// - It is made here after the services its constructor reads; what it makes on first use (a
//   window, a session) it makes inside itself, so that it answers its entries from the start.
// - It never receives Application or ProgramServices, and its tests live in tests/<capability>,
//   where it is made from its interfaces alone (tests/support/servicefixture.h).
// ProgramServices still holds the parts not yet moved beside their capabilities (the chart's
// mouse and keys); it reaches the services made here through its `wired` pointers, set here
// before it is wired (the options dialog's service through a function that makes it on first
// use: a program without windows never builds the dialog). The services that the
// chart mouse, the side panel and the element tool take while ProgramServices is made (the
// chart's drawing and solar system, the artificial satellites, the mount and its windows, the
// element database, the pictures, the object information) live beside their capabilities
// like the others but are made there, from this list's context, until the chart mouse moves
// out too.
#include "app/wiring.h"

#include "app/application.h"
#include "chart/wiring/chartdrawing.h"
#include "app/chartmouse.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/maincommands.h"
#include "app/launch.h"
#include "app/mainwindow.h"
#include "core/messagequeue.h"
#include "options/windows/nightvision.h"
#include "app/services.h"
#include "chart/windows/sidepanel.h"
#include "chart/interaction/picking.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "chart/wiring/solarsystemservice.h"
#include "app/windoworder.h"
#include "atlas/wiring/atlasservice.h"
#include "automation/owcommand.h"
#include "core/settings/locationlist.h"
#include "automation/wiring/automationservice.h"
#include "backimages/wiring/backimagesservice.h"
#include "catalogues/wiring/cataloguesservice.h"
#include "chart/interaction/chartinteraction.h"
#include "chart/wiring/fullscreenservice.h"
#include "core/chartinstant.h"
#include "elements/windows/elementwindow.h"
#include "elements/wiring/elementdatabase.h"
#include "find/findcontroller.h"
#include "find/wiring/findservice.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/picturewindow.h"
#include "info/wiring/objectinformation.h"
#include "logbook/logbooksession.h"
#include "logbook/wiring/logbookservice.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/wiring/observatoryservice.h"
#include "observing/wiring/observingservice.h"
#include "obslist/wiring/observationlistservice.h"
#include "options/afterapply.h"
#include "options/windows/interfacedialogs.h"
#include "options/wiring/optionsservice.h"
#include "info/datetimeexchange.h"
#include "info/windows/infowindow.h"
#include "chart/windows/textbuffer.h"
#include "core/transfer.h"
#include "app/chartkeys.h"
#include "app/commands/defaulttargets.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "output/printtarget.h"
#include "output/wiring/outputservice.h"
#include "output/wiring/printingservice.h"
#include "planner/wiring/plannerservice.h"
#include "planning/visibility/wiring/visibilityservice.h"
#include "planning/wiring/almanacservice.h"
#include "surveys/wiring/surveyservice.h"
#include "telescope/wiring/mountcommands.h"
#include "telescope/wiring/referencepointsservice.h"
#include "userfiles/wiring/userfilesservice.h"
#include "vur/computeobjects.h"
#include "vur/dynamiclists.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>

namespace qor::app {

namespace {

// An object handed over to the observation list (J2000 radians, magnitude, UT seconds of the
// chart's day), without a duration.
obslist::ObservationListItem listItem(const QString &name, double ra, double de, double magnitude, std::int32_t start,
                                      const QString &comment)
{
    obslist::ObservationListItem it;
    it.Name = name;
    it.RightAscension = ra;
    it.Declination = de;
    it.Magnitude = magnitude;
    it.StartTime = start;
    it.Duration = -1;
    it.Comment = comment;
    return it;
}

// The observer site changed in the settings: the site, the chart instant and the chart follow.
void siteChanged(Application &app)
{
    if (app.hooks.updateObserverSite)
        app.hooks.updateObserverSite();
    if (app.hooks.updateChartInstant)
        app.hooks.updateChartInstant();
    if (ProgramServices *s = app.services())
        s->engine().RefreshChart(-1, 0);
}

// The hook `member` of a table that may not exist (no main window, no chart mouse): an empty
// slot then, which drops the service's answer.
template <typename Table, typename Signature>
core::HookSlot<Signature> slot(Table *table, std::function<Signature> Table::*member)
{
    return table ? core::HookSlot<Signature>(table->*member) : core::HookSlot<Signature>();
}

// The current object placed again for the chart's present instant and site when it moves with
// the date: a solar-system body, an asteroid or comet of the element database, a natural
// satellite, an artificial satellite of the last positions computed, a meteor-shower radiant.
// False when it stays as it was: any other object (the stars, the deep sky and the marks of
// trajectories and of the analemma, whose dates are their own), an element record deleted or
// left without a position, a satellite whose positions for the new instant are still to come
// (they place it when they come), a radiant no longer in the stream file.
bool PlaceCurrentObjectAgain(Application &app, ProgramServices &services, chart::ObjectPicker &picker)
{
    const vur::ChartObject before = picker.CurrentObject;
    const chart::ChartView &view = services.engine().view();
    if (before.Kind == 22 && before.Catalogue == 7) {
        picker.SelectSolarSystemBody(before.Attribute1, view, services.solarSystem().solsys().positions());
        return true;
    }
    if ((before.Kind == 5 || before.Kind == 6) && before.Catalogue == 8) {
        // The element record (its key is the object's source index) holds the place the
        // computation just gave it.
        const core::OrbitalElementRecord *found = services.elementDatabase().repository().table().find(before.Number);
        if (!found || !(found->RA > -1000.0f))
            return false;
        const core::OrbitalElementRecord &r = *found;
        chart::AsteroidCometPlace place;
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
        return true;
    }
    if (before.Catalogue == 13) {
        // About its planet as the computation just placed it; the drawn satellites are drawn
        // anew after it.
        chart::NaturalSatellitePoint satellite = chart::NaturalSatelliteOf(before);
        if (!services.solarSystem().drawer().PlaceNaturalSatellite(app.instant().Date, satellite))
            return false;
        picker.SelectNaturalSatellite(satellite, -1, view);
        return true;
    }
    if (before.Kind == 24 && before.Catalogue == 30) {
        // The radiant of the stream file the chart reads (by its IAU and additional numbers),
        // drifted to the new date as the chart places it, with the peak nearest to it.
        vur::RadiantPlace at;
        if (!vur::FindMeteorRadiantAt(services.engine().lastRequest().MeteorShowersPath, before.Attribute1,
                                      before.Attribute2,
                                      vur::MeteorRadiantJulianDay(vur::ChartEpoch(app.instant().Date)), at))
            return false;
        picker.MoveCurrentObject(vur::D2R(at.rightAscension), vur::D2R(at.declination), view);
        picker.CurrentObject.Magnitude = float(at.peak);
        return true;
    }
    if (before.Catalogue == 35) {
        const chart::ArtificialSatellites &satellites = services.satellites().satellites();
        if (satellites.running())
            return false;
        const chart::SatellitePositionTable &table = satellites.table();
        if (const int entry = chart::ArtificialSatelliteEntry(before, table)) {
            picker.SelectArtificialSatellite(table.entries[std::size_t(entry - 1)], entry, view);
        } else {
            // Gone from the positions: it keeps its last place, and its information says so.
            picker.CurrentObject.Attribute1 = 0;
        }
        return true;
    }
    return false;
}

// The current object placed again (PlaceCurrentObjectAgain), and its information shown again
// when it is on display (the information window, or the side panel that shows it). True when
// the information was shown again.
bool FollowCurrentObject(Application &app, ProgramServices &services)
{
    ChartMouse *mouse = services.mouse();
    if (!mouse)
        return false;
    chart::ObjectPicker &picker = mouse->interaction().picker;
    const vur::ChartObject before = picker.CurrentObject;
    if (!(before.RightAscension > -1000.0) || !PlaceCurrentObjectAgain(app, services, picker))
        return false;
    info::ObjectInformationService &info = services.objectInformation();
    const core::ParamStore &p = app.params();
    const QWidget *window = app.toolWindows().window(QStringLiteral("fmInfo"));
    const bool panel = p.get(core::IntKey::Info_integrate) == 1 && p.get(core::IntKey::Control_pannel) == 1;
    const vur::ChartObject &shown = info.currentObject();
    const bool sameObject = info.hasObject() && shown.Kind == before.Kind && shown.Catalogue == before.Catalogue
                            && shown.Attribute1 == before.Attribute1 && shown.Number == before.Number;
    if (!sameObject || !((window && window->isVisible()) || panel))
        return false;
    info.ShowObjectInformation(picker.CurrentObject);
    return true;
}

// After the chart instant changed and the chart was computed again: the current object follows
// (FollowCurrentObject), once for each computation: the computation's own follow-up
// (FollowChartInstant) places the object at once, and the command that asked for the
// computation then finds it done.
bool RefreshTrackedObjectInfo(Application &app, ProgramServices &services)
{
    ProgramServices::CurrentObjectFollow &follow = services.currentObjectFollow;
    if (follow.placedIn == services.engine().ComputationCount)
        return false;
    follow.placedIn = services.engine().ComputationCount;
    return FollowCurrentObject(app, services);
}

// The artificial satellites' positions came for a new instant or site: a selected satellite
// takes its place among them.
void FollowSatellitePositions(Application &app, ProgramServices &services)
{
    ChartMouse *mouse = services.mouse();
    if (mouse && mouse->interaction().picker.CurrentObject.Catalogue == 35)
        FollowCurrentObject(app, services);
}

// After each computation whose instant or site is not the previous computation's, whichever
// command changed them (the command socket's date and site, "/ow", the options, the date keys,
// the Moon-phase calendar, a location chosen): the current object follows, a moving body
// selected again at its new place with its information, the horizontal place of any other
// object shown brought up to date.
void FollowChartInstant(Application &app, ProgramServices &services)
{
    ProgramServices::CurrentObjectFollow &follow = services.currentObjectFollow;
    const double julianDay = vur::Date2JulianDay(app.instant().Date);
    const vur::ObserverSite site = app.site();
    const bool moved = julianDay != follow.julianDay || site.Latitude != follow.site.Latitude
                       || site.Longitude != follow.site.Longitude || site.Altitude != follow.site.Altitude;
    follow.julianDay = julianDay;
    follow.site = site;
    if (!moved || RefreshTrackedObjectInfo(app, services))
        return;
    info::ObjectInformationService &info = services.objectInformation();
    if (info.hasObject())
        info.UpdateObjectHorizontalCoordinates();
}

// Connects the services to one another once they all exist: the chart's identification to
// the object information, the side panel and text buffer to what fills them, the command
// table's targets to the chart interaction and the dialogs. Fills only what is still empty,
// so a test or a later service may set a hook first.
void WireServicesTogether(Application &app, ProgramServices &services, telescope::MountCommands &mountCommands)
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
        // Button 0 drives the mount on the shown object, 3 shows the information window, 6
        // the Find window.
        FillUnsetHook(panel->buttonCommand, [&app, &info, &services, &mountCommands, mouse, panel](int index, int shift) {
            if (index == 0)
                mountCommands.SidePanelTelescopeCommand(shift);
            else if (index == 3)
                info.showInfoWindow();
            else if (index == 6)
                services.find().ShowFindWindow();
            else if (mouse && mouse->interaction().hooks.notAvailable)
                mouse->interaction().hooks.notAvailable(panel->button(index)->text());
        });
    }
    FillUnsetHook(services.commands().hooks.refreshTrackedObjectInfo,
                  [&app, &services] { RefreshTrackedObjectInfo(app, services); });
    FillUnsetHook(services.engine().hooks.computed, [&app, &services] { FollowChartInstant(app, services); });
    FillUnsetHook(services.satellites().positionsReplaced,
                  [&app, &services] { FollowSatellitePositions(app, services); });
    if (chart::TextBuffer *buffer = services.textBuffer())
        FillUnsetHook(info.appendToTextBuffer, [buffer](const QString &t) { buffer->AppendToTextBuffer(t); });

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
        return [&app, entry] {
            if (app.hooks.menuCommand)
                app.hooks.menuCommand(QString::fromLatin1(entry));
        };
    };
    FillUnsetHook(t.fileAssociations, byName("FileAssociationMenuItem"));
    FillUnsetHook(t.asteroidsComets, byName("ToolACMenuItem"));
    FillUnsetHook(t.toggleTextBuffer, [&services] {
        if (chart::TextBuffer *b = services.textBuffer())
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

// The main window's menu entries and tool-bar buttons as the options dialog's Apply sets
// them, by name; a missing one is skipped.
class MainWindowOptionsMirrors : public options::MainWindowMirrors {
public:
    explicit MainWindowOptionsMirrors(Application &app) : m_app(app) {}
    void setMenuChecked(const QString &name, bool on) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QAction *a = w->entry(name))
                a->setChecked(on);
    }
    void setToolButton(const QString &key, int value) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QAction *a = w->button(key))
                a->setChecked(value == 1);
    }
    void setToolButtonEnabled(const QString &key, bool on) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QAction *a = w->button(key))
                a->setEnabled(on);
    }
    void setTimeIncrementType(int index) override
    {
        if (MainWindow *w = m_app.mainWindow(); w && w->timeIncrementList())
            w->timeIncrementList()->setCurrentIndex(index);
    }
    void setTimeIncrementText(const QString &text) override
    {
        if (MainWindow *w = m_app.mainWindow(); w && w->timeIncrementValue())
            w->timeIncrementValue()->setText(text);
    }
    void showSquareFieldLegend(bool square) override
    {
        if (MainWindow *w = m_app.mainWindow())
            w->applyLegendBoxes(square);
    }
    void disableFastPlanetTimer() override
    {
        if (MainWindow *w = m_app.mainWindow())
            w->cancelFastPlanet();
    }
    void unloadAtlasWindow() override
    {
        if (m_app.hooks.unloadAtlasWindow)
            m_app.hooks.unloadAtlasWindow();
    }
    void setAtlasImageFormat() override
    {
        if (m_app.hooks.setAtlasImageFormat)
            m_app.hooks.setAtlasImageFormat();
    }
    void setLocationLabel(const QString &text) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QLabel *l = w->label(QStringLiteral("lblLoc")))
                l->setText(text);
    }

private:
    Application &m_app;
};

// The window placement over the application's main window.
class MainWindowPlacement : public core::ProgramWindows {
public:
    explicit MainWindowPlacement(Application &app) : m_app(app) {}
    // The stand-alone windows the switch reads besides the caller's own.
    ProgramServices *services = nullptr;

    QWidget *mainWindow() const override { return m_app.mainWindow(); }
    void dress(QWidget *window) override
    {
        options::ApplyInterfaceFont(window, m_app.params().get(core::IntKey::Font_interface_truetype));
        options::SetWindowIcon(window, false);
    }
    void registerToolWindow(const QString &name, QWidget *window, std::function<void()> unload) override
    {
        m_app.toolWindows().registerWindow(name, window, std::move(unload));
    }
    float twipsPerPixelX() const override { return m_app.constants().ScreenTwipsPerPixelX; }
    float twipsPerPixelY() const override { return m_app.constants().ScreenTwipsPerPixelY; }
    core::StatusText *status() override { return m_app.mainWindow() ? &m_app.mainWindow()->status() : nullptr; }
    void requestChartRedraw() override { m_app.RequestChartRedraw(); }
    bool mainWindowVisible() const override { return m_app.mainWindow() && m_app.mainWindow()->isVisible(); }
    void toggleMainWindow() override
    {
        if (MainWindow *w = m_app.mainWindow())
            w->setVisible(!w->isVisible());
    }
    void standAloneWindowChanged(int window, int mode) override
    {
        MainWindow *main = m_app.mainWindow();
        if (!main)
            return;
        std::array<bool, kStandAloneWindowCount + 1> shown{};
        if (window >= 1 && window <= kStandAloneWindowCount)
            shown[std::size_t(window)] = mode != -1;
        if (services) {
            const elements::ElementWindow *elementWindow = services->elementDatabase().window();
            shown[7] = elementWindow && elementWindow->isVisible();
            shown[telescope::TelescopeWindows::kHandControllerWindow] = services->telescopeWindows().handControllerShown();
        }
        const MainVisibilityChange r =
            UpdateMainWindowVisibility(mode, window, m_app.state().StartMode, shown, main->isVisible());
        if (r.change)
            main->setVisible(r.visible);
    }

private:
    Application &m_app;
};

// The command table of the application's main window.
class MainWindowCommands : public core::CommandTable {
public:
    explicit MainWindowCommands(Application &app) : m_app(app) {}

    bool run(const QString &name) override { return m_app.mainWindow() && m_app.mainWindow()->commands().run(name); }
    void setChecked(const QString &name, bool checked) override
    {
        MainWindow *w = m_app.mainWindow();
        if (!w)
            return;
        if (QAction *a = w->entry(name))
            a->setChecked(checked);
        if (QAction *a = w->button(name))
            a->setChecked(checked);
    }
    void updateToolBarToggles() override
    {
        if (MainWindow *w = m_app.mainWindow())
            w->commands().UpdateToolBarToggles(true);
    }

private:
    Application &m_app;
};

} // namespace

ProgramWiring::ProgramWiring(Application &app)
    : m_app(app), m_windows(std::make_unique<MainWindowPlacement>(app)),
      m_commands(std::make_unique<MainWindowCommands>(app)),
      m_context{app.params(),
                app.messages(),
                app.texts(),
                app.state().WorkFolder,
                app.state().DocumentsFolder,
                app.instant(),
                app.site(),
                *m_windows,
                *m_commands}
{
    m_services = std::make_unique<ProgramServices>(app, m_context);
    ProgramServices &s = *m_services;
    static_cast<MainWindowPlacement &>(*m_windows).services = &s;
    StartupHooks &h = app.hooks;
    chart::ChartEngine &engine = s.engine();
    const chart::Solsys &solarSystem = s.solarSystem().solsys();
    const auto editDateTime = [&s](info::DateTimeExchange &exchange) {
        return s.objectInformation().EditDateTime(exchange);
    };
    const auto slewTelescope = [&s](float ra, float de) { s.mount().control().SlewTelescopeTo(ra, de); };
    const auto printLines = [&s](const QStringList &lines) { s.printing().PrintListing(lines); };

    m_userFiles = std::make_unique<userfiles::UserFilesService>(
        m_context, userfiles::UserFilesService::Links{.pictures = s.picture(), .quickSearch = [&s](const QString &text) {
                                                          s.find().QuickSearch(text);
                                                      }});
    m_backImages = std::make_unique<backimages::BackImagesService>(
        m_context, engine, s.drawing().layers().backgroundImages, backimages::BackImagesService::Links{s.picture()});
    m_surveys = std::make_unique<surveys::SurveyService>(m_context, engine, surveys::SurveyService::Links{s.picture()});
    m_atlas = std::make_unique<atlas::AtlasService>(
        m_context,
        atlas::AtlasService::Links{
            .showPageSetup = [&s] { return s.picture().showPageSetup && s.picture().showPageSetup(); },
            .openPrinter = [&s]() -> std::unique_ptr<output::PrintTarget> {
                return s.picture().openPrinter ? s.picture().openPrinter() : nullptr;
            },
            .sharedPopup = [&s]() -> QLabel * { return s.mouse() ? s.mouse()->popup() : nullptr; },
            .chartColour = [&app](int entry) -> QRgb {
                const chart::ChartColourTable t = chartColoursOf(app.lists().ColourPreferences);
                return entry >= 0 && std::size_t(entry) < t.size() ? t[std::size_t(entry)] : qRgb(0, 0, 0);
            },
            .showUserImage = [this] { m_userFiles->ListUserFilesForObject(1, 1); },
            .shownInformation = [&s]() -> const info::ObjectInfo & { return s.objectInformation().current(); },
        });
    m_logbook = std::make_unique<logbook::LogbookService>(
        m_context, solarSystem, engine.constellationNames(),
        logbook::LogbookService::Links{.pictures = s.picture(), .editDateTime = editDateTime});
    m_observationList = std::make_unique<obslist::ObservationListService>(
        m_context, engine, solarSystem,
        obslist::ObservationListService::Links{
            .openLogbook = [this] { return m_logbook->OpenLogbook(); },
            .addLogbookEntry =
                [this](const obslist::ObservationListItem &item) {
                    m_logbook->ShowWindow();
                    m_logbook->AddEntryForObject(item.Name, QString(), -1, item.RightAscension, item.Declination,
                                                 item.Magnitude, QString(), -1);
                },
            .slewTelescope = slewTelescope,
            .chartCharacter =
                [&h](QChar c) {
                    if (h.chartCharacter)
                        h.chartCharacter(c);
                },
            .printLines = printLines,
            .editDateTime = editDateTime,
        });
    m_catalogues = std::make_unique<catalogues::CataloguesService>(
        m_context, engine,
        catalogues::CataloguesService::Links{
            .addToObservationList =
                [this](const std::vector<catalogues::ObservationListObject> &objects) {
                    std::vector<obslist::ObservationListItem> items;
                    items.reserve(objects.size());
                    for (const catalogues::ObservationListObject &o : objects)
                        items.push_back(listItem(o.name, o.ra, o.de, o.magnitude, std::int32_t(o.start), QString()));
                    return m_observationList->AppendObjects(items);
                },
            .observationListFill =
                [this] {
                    m_observationList->window();
                    return catalogues::ObservationListFill{m_observationList->list().count(),
                                                           obslist::kObservationAddLimit};
                },
            .pickDate = [editDateTime](double julianDay) -> std::optional<double> {
                info::DateTimeExchange x;
                x.FromJulianDay = -1;
                x.JulianDay = julianDay;
                x.DateOnly = -1;
                if (!editDateTime(x) || x.Cancelled)
                    return std::nullopt;
                return x.JulianDay;
            },
            .shownObjects = [&s](bool userCatalogues) { return s.drawing().shownObjects(userCatalogues); },
        });
    m_planner = std::make_unique<planner::PlannerService>(
        m_context,
        planner::PlannerService::Chart{engine, solarSystem, s.fieldMarkerSizes(), s.drawing().layers().plannerPositions},
        app.constants().ObjectKindNames,
        planner::PlannerService::Links{
            .computeChart =
                [&h](std::int16_t record, std::int16_t fieldOnly) {
                    if (h.computeChart)
                        h.computeChart(record, fieldOnly);
                },
            .refreshChart =
                [&h](std::int16_t recentre, std::int16_t record) {
                    if (h.refreshChart)
                        h.refreshChart(recentre, record);
                },
            .telescopePosition = [&app]() -> std::optional<std::pair<double, double>> {
                MainWindow *w = app.mainWindow();
                if (!w || !w->commands().targets.telescopePosition)
                    return std::nullopt;
                return w->commands().targets.telescopePosition();
            },
            .slewTelescope = slewTelescope,
            .elements = s.elementDatabase().repository(),
            .elementInputs = [&s] { return s.elementDatabase().computeInputs(); },
            .openLogbook = [this] { return m_logbook->OpenLogbook(); },
            .logbookHasName = [this](const QString &name) { return m_logbook->session().LogbookLookupName(name); },
            .addLogbookEntry =
                [this](const QString &name, const QString &name2, int kind, double ra, double de, double magnitude,
                       const QString &size) {
                    m_logbook->ShowWindow();
                    m_logbook->AddEntryForObject(name, name2, kind, ra, de, magnitude, size, -1);
                },
            .observationCount = [this] { return m_observationList->window(), m_observationList->list().count(); },
            .addToObservationList =
                [this](const std::vector<planner::PlannerListObject> &objects) {
                    std::vector<obslist::ObservationListItem> items;
                    items.reserve(objects.size());
                    for (const planner::PlannerListObject &o : objects)
                        items.push_back(listItem(o.name, o.ra, o.de, o.magnitude, o.start, o.comment));
                    return m_observationList->AppendObjects(items);
                },
            .deepSkyName =
                [&s](const QString &designation) {
                    return s.objectInformation().deepSkyNames().GetDeepSkyName(designation);
                },
            .printLines = printLines,
            .showMoonPhase =
                [&app] {
                    MainWindow *w = app.mainWindow();
                    if (w && w->commands().targets.setMoonPhaseVisible)
                        w->commands().targets.setMoonPhaseVisible(true);
                },
        });

    m_referencePoints = std::make_unique<telescope::ReferencePointsService>(
        m_context, engine, s.drawing().layers().referenceStars,
        telescope::ReferencePointsService::Links{
            .libraryMessagesShown = [&app] { return app.state().LibraryMessagesOn == -1; },
            .countChanged = [&app](int count) { app.state().ReferenceStarCount = count; },
            .updateToolBarToggles =
                [&h](int flag) {
                    if (h.updateToolBarToggles)
                        h.updateToolBarToggles(flag);
                },
        });
    m_observatory = std::make_unique<observatory::ObservatoryService>(
        m_context, engine,
        observatory::ObservatoryService::Links{
            .consoleAlone = [&app] { return app.state().StartMode == 2; },
            .usePcClock = [&s] { s.commands().UsePCClockDate(); },
            .editDateTime = editDateTime,
            .currentObject = [&s]() -> const vur::ChartObject * {
                return s.mouse() ? &s.mouse()->interaction().picker.CurrentObject : nullptr;
            },
            .windowAloneClicked =
                [&app] {
                    QWidget *main = app.mainWindow();
                    if (!main)
                        return;
                    const MainVisibilityChange r =
                        UpdateMainWindowVisibility(0, 8, app.state().StartMode, {}, main->isVisible());
                    if (r.change)
                        main->setVisible(r.visible);
                },
            .updateToolBarToggles =
                [&h](int flag) {
                    if (h.updateToolBarToggles)
                        h.updateToolBarToggles(flag);
                },
            .setPositionMarks =
                [&s](std::function<std::vector<observatory::ProgramPositionMark>()> marks) {
                    s.drawing().positionMarks = [marks = std::move(marks)] {
                        std::vector<chart::ChartDrawing::PositionMark> out;
                        for (const observatory::ProgramPositionMark &m : marks())
                            out.push_back({m.ra, m.dec, QString::number(m.sequence), m.focus});
                        return out;
                    };
                },
            .observationList = *m_observationList,
            .selectLocation =
                [&app, &s](const QString &name) {
                    const core::LocationList &l = s.locations();
                    for (int i = 1; i <= l.count(); ++i)
                        if (l.entries[std::size_t(i - 1)].name == name) {
                            core::SelectLocation(i, l, app.params(), [&app] { siteChanged(app); });
                            return true;
                        }
                    return false;
                },
            .setSiteDegrees =
                [&app](double westLongitude, double latitude) {
                    automation::SetLatitudeDegrees(app.params(), latitude);
                    automation::SetLongitudeDegrees(app.params(), westLongitude);
                    siteChanged(app);
                },
        });
    // The sky of the all-sky camera's exposures at the PC clock's instant.
    m_observatory->allSkySky = [&s, &app] {
        observatory::AllSkySky sky;
        const chart::Solsys &solsys = s.solarSystem().solsys();
        const QByteArray theory = QFile::encodeName(solsys.theoryPath());
        const double jd = core::JulianDayOfPcClock(-1, app.site(), s.clock());
        double az = 0, sun = 0, moon = 0;
        vur::GetBodyTopocentricAltAz(vur::Sun, theory.constData(), solsys.frameFlag(), jd, app.site(), az, sun);
        vur::GetBodyTopocentricAltAz(vur::Moon, theory.constData(), solsys.frameFlag(), jd, app.site(), az, moon);
        sky.sunAltitude = sun * 180.0 / 3.14159265358979323846;
        sky.moonAltitude = moon * 180.0 / 3.14159265358979323846;
        float percentage = 0;
        std::int16_t waxing = 0;
        sky.moonIllumination = solsys.GetMoonIllumination(jd, percentage, waxing);
        return sky;
    };

    // The chart's services.
    m_fullScreen = std::make_unique<chart::FullScreenService>(
        m_context, engine,
        chart::FullScreenService::Links{
            .drawChart = [&s](QImage &image) { s.drawing().draw(image); },
            .drawSolarSystem = [&s](QImage &image) { s.solarSystem().draw(image, 0); },
            .keyDown =
                [&s](int key, int shift) {
                    if (ChartMouse *mouse = s.mouse())
                        mouse->interaction().Form_KeyDown(key, shift);
                },
            .keyPress =
                [&s](QChar c) {
                    if (ChartMouse *mouse = s.mouse())
                        mouse->interaction().Form_KeyPress(c);
                },
            .mainBuffer = [&app]() -> QImage * {
                return app.mainWindow() ? &app.mainWindow()->picMap()->buffer() : nullptr;
            },
            .showPendingDrawing =
                [&app] {
                    if (app.state().ChartRedrawPending == -1 && app.mainWindow())
                        app.mainWindow()->picMap()->update();
                },
        });
    // The telescope's and the tools' services.
    m_mountCommands = std::make_unique<telescope::MountCommands>(
        m_context, s.mount(), s.telescopeWindows(),
        telescope::MountCommands::Links{
            .slewRemoteMount =
                [this](double ra, double dec) { observatory::ConsoleOf(m_observatory->window()).slewMountTo(ra, dec); },
            .calibrateRemoteMount =
                [this](double ra, double dec) {
                    observatory::ConsoleOf(m_observatory->window()).CalibrateMountAt(ra, dec);
                },
            .panelObject = [&s]() -> const vur::ChartObject * {
                return s.objectInformation().hasObject() ? &s.objectInformation().currentObject() : nullptr;
            },
            .focusPanel =
                [&s] {
                    if (chart::SidePanel *panel = s.sidePanel())
                        if (QLineEdit *cell = panel->cell(2))
                            cell->setFocus();
                },
        });
    // The services of output and planning.
    // The main window's chart picture in pixels (none without it), its save dialog, and the
    // interface font of the settings on a dialog.
    const auto chartPictureSize = [&app]() -> std::optional<QSize> {
        MainWindow *w = app.mainWindow();
        if (!w || !w->picMap())
            return std::nullopt;
        return w->picMap()->size();
    };
    const auto saveFileDialog = [&app](const QString &title, const QString &filter, const QString &folder) {
        MainWindow *w = app.mainWindow();
        if (!w || !w->commands().targets.saveFileDialog)
            return QString();
        return w->commands().targets.saveFileDialog(FileDialogRequest{title, filter, folder});
    };
    const auto applyInterfaceFont = [&app](QWidget *dialog) {
        options::ApplyInterfaceFont(dialog, app.params().get(core::IntKey::Font_interface_truetype));
    };
    m_printing = std::make_unique<output::PrintingService>(
        m_context, engine,
        output::PrintingService::Links{
            .buildFrame = [&s](chart::ChartFrame &frame) { s.drawing().buildFrameForPrint(frame); },
            .chartTables =
                [&s](output::PrintChartInput &in) {
                    chart::ChartLayers &layers = s.drawing().layers();
                    in.extendedObjects = &layers.extendedObjects;
                    in.extendedSource = layers.extendedObjectSource;
                    chart::SolarSystemService &solar = s.solarSystem();
                    in.solarSystem.positions = &solar.solsys().positions();
                    in.solarSystem.style = solar.solsys().style();
                    in.solarSystem.satelliteScript = solar.drawer().hooks.naturalSatelliteScript;
                },
            .screenLayers = [&s]() -> const chart::PainterHooks & { return s.drawing().hooks(); },
            .naturalSatellites =
                [&s](chart::LayerContext &c, int body, double ra, double de, int count, const double *raOffsets,
                     const double *deOffsets) {
                    chart::SolarSystemService &solar = s.solarSystem();
                    solar.drawer().DrawNaturalSatellites(c, body, ra, de, count, raOffsets, deOffsets,
                                                         solar.drawSettings());
                },
            .chartPictureSize = chartPictureSize,
            .dateCaption =
                [&app] {
                    MainWindow *w = app.mainWindow();
                    const QLabel *label = w ? w->label(QStringLiteral("lblDate")) : nullptr;
                    return label ? label->text() : QString();
                },
            .repaintChart =
                [&app] {
                    if (MainWindow *w = app.mainWindow()) {
                        w->update();
                        if (w->picMap())
                            w->picMap()->update();
                    }
                },
        });
    s.wired.printing = m_printing.get();
    m_output = std::make_unique<output::OutputService>(
        m_context, output::OutputService::Chart{engine, s.solarSystem().solsys(), s.solarSystem().drawer()},
        output::OutputService::Links{
            .elements = s.elementDatabase().repository().table(),
            .asterisms = s.drawing().layers().asterisms,
            .extendedObjects = s.drawing().layers().extendedObjects,
            .satellites = s.satellites().satellites(),
            .locations = s.locations(),
            .decimalSeparator = app.state().LocaleDecimalSeparator,
            .programVersion = kProgramVersion,
            .saveFileDialog = saveFileDialog,
            .shellOpen =
                [&app](const QString &path) {
                    MainWindow *w = app.mainWindow();
                    if (w && w->commands().targets.shellOpen)
                        w->commands().targets.shellOpen(path);
                },
            .drawChart = [&s](QImage &image) { s.drawing().draw(image); },
            .drawSolarSystem = [&s](QImage &image) { s.solarSystem().draw(image, 0); },
            .applyInterfaceFont = applyInterfaceFont,
            .optionsDialog = [&s]() -> QWidget * { return &s.options().dialog(); },
            .shownObjects = [&s] { return s.drawing().shownObjects(s.drawing().userCataloguesShown()); },
        });
    m_automation = std::make_unique<automation::AutomationService>(
        m_context, engine, s.fieldMarkerSizes(),
        automation::AutomationService::Links{
            .programFolder = app.state().ProgramFolder,
            .quit =
                [&app] {
                    if (MainWindow *w = app.mainWindow())
                        w->exitProgram(false);
                },
            .divertBoxes = [&app](core::MessageSink *sink) { app.messageQueue().setDivert(sink); },
            // A box waiting for the user runs its own event loop: a request served from inside it
            // would act behind the user's back (a quit would end the program while its failed-save
            // question is still open).
            .busy =
                [&app] {
                    const MainWindow *w = app.mainWindow();
                    return app.messageQueue().boxOpen() || (w && w->isClosing()) || app.exitDeferred();
                },
            .updateObserverSite = h.updateObserverSite,
            .updateChartInstant = h.updateChartInstant,
            .updateToolBarToggles = h.updateToolBarToggles,
            .updateLegendTexts = h.updateLegendTexts,
            .showRectangularField =
                [&app] {
                    if (MainWindow *w = app.mainWindow())
                        w->applyLegendBoxes(false);
                },
            .toolButtonPressed =
                [&app](const QString &key, bool pressed) {
                    if (MainWindow *w = app.mainWindow())
                        if (QAction *a = w->button(key))
                            a->setChecked(pressed);
                },
            .landmarkCommandsEnabled =
                [&app](bool enabled) {
                    if (MainWindow *w = app.mainWindow())
                        for (const char *name : {"GotoLandmarkMenuItem", "ClearLandmarkMenuItem"})
                            if (QAction *a = w->entry(QString::fromLatin1(name)))
                                a->setEnabled(enabled);
                },
            .fetchUsnoB =
                [&app] {
                    if (MainWindow *w = app.mainWindow())
                        if (w->commands().targets.remoteCatalogue)
                            w->commands().targets.remoteCatalogue(-1);
                },
            .elements = s.elementDatabase().repository(),
            .elementListStale =
                [&s] {
                    if (elements::ElementWindow *w = s.elementDatabase().window())
                        w->markListStale();
                },
            .updateAsteroidPositions = [&s] { s.elementDatabase().updatePositions(2); },
            .importBowell =
                [&s](const QString &designation, const QString &astorbPath) {
                    s.elementDatabase().import().ImportBowellElements(0, designation, astorbPath);
                },
        });
    m_observing = std::make_unique<observing::ObservingService>(
        m_context, engine, solarSystem,
        observing::ObservingService::Links{
            .pictures = s.picture(),
            .repaintPicture =
                [&s] {
                    if (s.picture().hasWindow())
                        s.picture().window().update();
                },
            .currentObject = [this, &s]() -> std::optional<std::pair<double, double>> {
                ChartMouse *mouse = s.mouse();
                if (!mouse || !mouse->interaction().picker.hasCurrentObject())
                    return std::nullopt;
                // The pre-pointing takes a J2000 place: a solar-system body computed of date
                // goes back to J2000.
                const vur::ChartObject &o = mouse->interaction().picker.CurrentObject;
                std::pair<double, double> place;
                core::StoredPlaceAtJ2000(o.Catalogue, m_context.params, vur::Date2JulianDay(m_context.instant.Date),
                                         o.RightAscension, o.Declination, place.first, place.second);
                return place;
            },
            .chartPictureSize = chartPictureSize,
        });
    s.wired.observing = m_observing.get();
    m_visibility = std::make_unique<planning::VisibilityService>(
        m_context, s.solarSystem().solsys(), s.scripts(),
        planning::VisibilityService::Links{
            .elements = s.elementDatabase().repository().table(),
            .extendedObjectName =
                [&s](int index) {
                    const auto &e = s.drawing().layers().extendedObjects.entries;
                    return index >= 1 && index <= int(e.size()) ? e[std::size_t(index - 1)].DisplayName : QString();
                },
            .forwardKey =
                [&app](QChar c) {
                    MainWindow *w = app.mainWindow();
                    if (w && w->commands().targets.formKeyPress)
                        w->commands().targets.formKeyPress(c);
                },
            .stepChartDate = [&s](bool forward) { s.commands().StepChartDateAndRedraw(forward ? -1 : 0, 3, 1); },
            .usePcClockDate = [&s] { s.commands().UsePCClockDate(); },
            .editDateTime = editDateTime,
            .shownObject = [&s] { return s.objectInformation().currentObject(); },
        });
    m_almanac = std::make_unique<planning::AlmanacService>(
        m_context, engine, solarSystem,
        planning::AlmanacService::Links{
            .elements = s.elementDatabase().repository().table(),
            .listsStale = [&s]() -> std::array<std::int16_t, 2> & { return s.elementDatabase().EphemerisListsStale; },
            .planetPositionColours = app.lists().PlanetPositionColours,
            .editDateTime = editDateTime,
            .saveFileDialog = saveFileDialog,
            .pageSetup = [&s] { return s.printing().ShowPageSetup(true); },
            .printer = [&s] { return s.printing().printers().newPrinter(); },
            .updateChartInstant =
                [&h] {
                    if (h.updateChartInstant)
                        h.updateChartInstant();
                },
            .pressPathsButton =
                [&app] {
                    if (MainWindow *w = app.mainWindow())
                        if (QAction *a = w->button(QStringLiteral("solsyspaths")))
                            a->setChecked(true);
                },
            .applyInterfaceFont = applyInterfaceFont,
        });

    ProgramServices::Wired &wired = s.wired;
    wired.options = [this]() -> options::OptionsService & { return optionsService(); };
    wired.userFiles = m_userFiles.get();
    wired.backImages = m_backImages.get();
    wired.surveys = m_surveys.get();
    wired.atlas = m_atlas.get();
    wired.logbook = m_logbook.get();
    wired.observationList = m_observationList.get();
    wired.planner = m_planner.get();
    wired.observatory = m_observatory.get();
}

ProgramWiring::~ProgramWiring() = default;

options::OptionsService &ProgramWiring::optionsService()
{
    if (m_options)
        return *m_options;
    ProgramServices &s = *m_services;
    Application &app = m_app;
    StartupHooks &h = app.hooks;
    // A start-up step run when the program has set it.
    const auto step = [&h](std::function<void()> StartupHooks::*member) {
        return [&h, member] {
            if (h.*member)
                (h.*member)();
        };
    };
    m_optionsMirrors = std::make_unique<MainWindowOptionsMirrors>(app);
    m_options = std::make_unique<options::OptionsService>(
        m_context, app.site(), app.instant(), s.engine(), s.solarSystem().solsys(), s.locations(), s.clock(),
        app.lists().ColourPreferences, *m_optionsMirrors,
        options::OptionsService::Links{
            .loadLocations = step(&StartupHooks::loadLocations),
            .initSolarSystem = step(&StartupHooks::initSolarSystem),
            .updateLegendTexts = step(&StartupHooks::updateLegendTexts),
            .prepareSidePanel = step(&StartupHooks::prepareSidePanel),
            .positionToolBars = step(&StartupHooks::positionToolBars),
            .refreshTrackedObjectInfo = [&app, &s] { RefreshTrackedObjectInfo(app, s); },
            // Window 0 the information window, 1 Find, 2 the field window.
            .toolWindowShown =
                [&app](int window) {
                    static const char *const kWindows[3] = {"fmInfo", "fmFind", "fmField"};
                    const QWidget *w = window >= 0 && window < 3
                                           ? app.toolWindows().window(QString::fromLatin1(kWindows[window]))
                                           : nullptr;
                    return w && w->isVisible();
                },
            .keepOnTop =
                [&app](int window, bool onTop) {
                    ToolWindowRegistry &r = app.toolWindows();
                    if (window == 0)
                        KeepInfoOnTop(r, 0, onTop ? 1 : 0);
                    else if (window == 1)
                        KeepFindOnTop(r, onTop ? 1 : 0);
                    else if (window == 2)
                        KeepFieldOnTop(r, onTop ? 1 : 0);
                },
            .setDeepSkyFilter =
                [&app](bool active, const std::array<int, 9> &types, const std::array<int, 8> &classes) {
                    DeepSkyFilter &f = app.lists().DeepSkyFilterFlags;
                    f.active = active;
                    for (int i = 0; i < 9; ++i)
                        f.typeFlags[i] = static_cast<std::int16_t>(types[i]);
                    for (int i = 0; i < 8; ++i)
                        f.galaxyClassFlags[i] = static_cast<std::int16_t>(classes[i]);
                },
            .deepSkyFilterFlags =
                [&app] {
                    const DeepSkyFilter &f = app.lists().DeepSkyFilterFlags;
                    std::pair<std::array<int, 9>, std::array<int, 8>> out;
                    for (int i = 0; i < 9; ++i)
                        out.first[i] = f.typeFlags[i];
                    for (int i = 0; i < 8; ++i)
                        out.second[i] = f.galaxyClassFlags[i];
                    return out;
                },
        });
    options::OptionsService &o = *m_options;
    // The system options run the program's Python 3 and set the proxy of its transfers.
    o.dialog().hooks.subDialogs[QStringLiteral("cmdOptionsMiscSystem")] = [&app, &s, &o] {
        options::SystemOptionsDialog d(app.params(), app.messages(), s.scripts(), &o.dialog());
        d.stored = [&app] { core::SetTransferProxy(core::ProxyFromSettings(app.params())); };
        d.exec();
    };
    // Apply rebuilds the site itself: the shown visibility windows follow it.
    o.context().visibilityHooks = &s.visibilityHooks;
    o.dialog().hooks.editDateTime = [&s](vur::DateRecord &date) {
        info::DateTimeExchange exchange;
        exchange.Date = date;
        if (!s.objectInformation().EditDateTime(exchange) || exchange.Cancelled == -1)
            return false;
        date = exchange.Date;
        return true;
    };
    return o;
}

void ProgramWiring::wire()
{
    ProgramServices &s = *m_services;
    s.wire();
    WireServicesTogether(m_app, s, *m_mountCommands);
    WireChartKeys(m_app, s);
    WireCommandTargets(m_app, s);

    StartupHooks &h = m_app.hooks;
    MainWindow *w = m_app.mainWindow();
    CommandTargets *t = w ? &w->commands().targets : nullptr;
    ChartMouse *mouse = s.mouse();
    chart::ChartActionTargets *menu = mouse ? &mouse->interaction().targets : nullptr;
    info::ObjectInformationService &info = s.objectInformation();
    find::FindController &find = s.find().controller();

    m_atlas->wire({.browseAtlas = slot(t, &CommandTargets::browseAtlas),
                   .setAtlasImageFormat = h.setAtlasImageFormat,
                   .unloadAtlasWindow = h.unloadAtlasWindow,
                   .showObjectImage = slot(menu, &chart::ChartActionTargets::showObjectImage),
                   .showInformationImage = info.showImage,
                   .atlasObjectList = find.services().atlasObjectList,
                   .quickAtlasObjects = find.quickHooks.atlasObjects,
                   .searchAtlasObject = find.services().searchAtlasObject});
    m_catalogues->wire({.userCatalogues = slot(t, &CommandTargets::userCatalogues),
                        .remoteCatalogue = slot(t, &CommandTargets::remoteCatalogue),
                        .dynamicCatalogueList = slot(t, &CommandTargets::dynamicCatalogueList),
                        .loadDynamicCatalogues = slot(w ? &h : nullptr, &StartupHooks::loadDynamicCatalogues),
                        .userCatalogueList = info.userCatalogues.loadList,
                        .userCatalogueInfo = info.userCatalogues.catalogueInfo,
                        .compiledObject = info.userCatalogues.compiledObject,
                        .textObject = info.userCatalogues.textObject,
                        .userCatalogueObject = slot(mouse ? &mouse->hooks : nullptr, &ChartMouse::Hooks::userCatalogueObject)});
    m_logbook->wire({.openLogbook = slot(t, &CommandTargets::openLogbook),
                     .logbookWindow = slot(t, &CommandTargets::logbookWindow),
                     .chartOpenLogbook = slot(menu, &chart::ChartActionTargets::openLogbook),
                     .addLogbookEntry = slot(menu, &chart::ChartActionTargets::addLogbookEntry),
                     .showLogbookEntries = slot(menu, &chart::ChartActionTargets::showLogbookEntries)});
    m_backImages->wire({.backgroundImages = slot(t, &CommandTargets::backgroundImages),
                        .loadBackgroundImageList = h.loadBackgroundImageList});
    m_surveys->wire({.dss = slot(t, &CommandTargets::dss)});
    chart::PainterServices &painter = s.drawing().services();
    m_userFiles->wire({.userImagesObservations = slot(t, &CommandTargets::userImagesObservations),
                       .scanUserImageFolders = painter.ScanUserImageFolders,
                       .findUserImage = painter.FindUserImage,
                       .listUserFiles = slot(menu, &chart::ChartActionTargets::listUserFiles),
                       .informationObservations = info.showObservations});
    // The observation list's part of each drawing comes with the main window's chart.
    chart::ChartDrawing *drawing = w ? &s.drawing() : nullptr;
    chart::PainterHooks *layers = w ? &s.drawing().hooks() : nullptr;
    m_observationList->wire({.observationScheduler = slot(t, &CommandTargets::observationScheduler),
                             .addToObservationList = slot(menu, &chart::ChartActionTargets::addToObservationList),
                             .drawingFrame = slot(drawing, &chart::ChartDrawing::observationListFrame),
                             .observationTracks = slot(layers, &chart::PainterHooks::ObservationTracks)});
    m_referencePoints->wire({.loadReferenceStars = slot(t, &CommandTargets::loadReferenceStars),
                             .clearReferenceStars = slot(t, &CommandTargets::clearReferenceStars)});
    // The entries of the chart's services.
    m_fullScreen->wire({.fullScreen = slot(t, &CommandTargets::fullScreen),
                        .fullScreenVisible = slot(w ? &h : nullptr, &StartupHooks::fullScreenVisible),
                        .drawingHeld = slot(w ? w->picMap() : nullptr, &chart::ChartPicture::drawingHeld)});
    // The entries of the telescope's and the tools' services.
    s.elementDatabase().wire({.loadToolAC = h.loadToolAC});
    m_mountCommands->wire({.slewTelescope = slot(menu, &chart::ChartActionTargets::slewTelescope),
                           .syncTelescope = slot(menu, &chart::ChartActionTargets::syncTelescope),
                           .fillHandController = slot(menu, &chart::ChartActionTargets::fillHandController),
                           .slewRemoteMount = slot(menu, &chart::ChartActionTargets::slewRemoteMount),
                           .calibrateRemoteMount = slot(menu, &chart::ChartActionTargets::calibrateRemoteMount),
                           .telescopePosition = slot(t, &CommandTargets::telescopePosition),
                           .flipTelescope = slot(t, &CommandTargets::flipTelescope)});
    // The entries of the services of output and planning.
    m_printing->wire({.printChart = slot(t, &CommandTargets::printChart),
                      .pageSetup = slot(t, &CommandTargets::pageSetup),
                      .setAspectFactor = slot(t, &CommandTargets::setAspectFactor)});
    // The options dialog's exported-image options come with the main window.
    auto *subDialogs = w ? &s.options().dialog().hooks.subDialogs : nullptr;
    m_output->wire({.exportObjects = slot(t, &CommandTargets::exportObjects),
                    .polarClockPdf = slot(t, &CommandTargets::polarClockPdf),
                    .snapshot = slot(t, &CommandTargets::snapshot),
                    .exportedImageOptions = subDialogs ? core::HookSlot<void()>(
                                                             (*subDialogs)[QStringLiteral("cmdOptionsMiscExportedImages")])
                                                       : core::HookSlot<void()>()});
    m_automation->wire({.openCommandSocket = h.openCommandSocket, .owCommand = h.owCommand});
    // The command socket's selected object is the chart's current object.
    if (mouse)
        core::FillUnsetHook(m_automation->selectedObject, [mouse] {
            const vur::ChartObject &o = mouse->interaction().picker.CurrentObject;
            return std::pair<double, double>(o.RightAscension, o.Declination);
        });
    m_observing->wire({.prepointTrack = s.drawing().hooks().PrepointTrack,
                       .resetPrepointState = h.resetPrepointState,
                       .updatePrepointCurrentTarget = h.updatePrepointCurrentTarget,
                       .prepointing = slot(t, &CommandTargets::prepointing),
                       .trackingDriftAnalysis = slot(t, &CommandTargets::trackingDriftAnalysis)});
    // The options dialog's refreshes come with the main window.
    options::AfterApplyActions *afterApply = w ? &s.options().dialog().afterApplyActions() : nullptr;
    if (afterApply && !afterApply->refreshAltitudes)
        afterApply->refreshAltitudes = [this] {
            m_services->objectInformation().UpdateObjectHorizontalCoordinates();
            m_observationList->RefreshLoadedList();
        };
    m_visibility->wire({.visibilityWindow = slot(t, &CommandTargets::visibilityWindow),
                        .planetVisibility = slot(t, &CommandTargets::planetVisibility),
                        .sunRiseSet = slot(t, &CommandTargets::sunRiseSet),
                        .magnitudeHistogram = slot(t, &CommandTargets::magnitudeHistogram),
                        .plannerShowVisibility = m_planner->hooks().showVisibility,
                        .plannerVisibilityShown = m_planner->hooks().visibilityVisible,
                        .chartShowVisibility = slot(menu, &chart::ChartActionTargets::showVisibility),
                        .informationShowVisibility = info.showVisibility,
                        .visibilityShown = s.visibilityHooks.visibilityShown,
                        .refreshVisibility = s.visibilityHooks.refreshVisibility,
                        .planetVisibilityShown = s.visibilityHooks.planetVisibilityShown,
                        .refreshPlanetVisibility = s.visibilityHooks.refreshPlanetVisibility,
                        .optionsVisibilityShown = slot(afterApply, &options::AfterApplyActions::visibilityShown),
                        .optionsRefreshVisibility = slot(afterApply, &options::AfterApplyActions::refreshVisibility)});
    m_almanac->wire({.loadEphemeris = h.loadEphemeris,
                     .ephemerides = slot(t, &CommandTargets::ephemerides),
                     .moonPhasesLoaded = slot(t, &CommandTargets::moonPhasesLoaded),
                     .moonPhasesRedraw = slot(t, &CommandTargets::moonPhasesRedraw),
                     .moonPhases = slot(t, &CommandTargets::moonPhases),
                     .planetPositions = slot(t, &CommandTargets::planetPositions),
                     .solarSystemTrajectories = slot(t, &CommandTargets::solarSystemTrajectories)});

    m_planner->wire({.observationPlanner = slot(t, &CommandTargets::observationPlanner),
                     .addToPlanner = slot(menu, &chart::ChartActionTargets::addToPlanner)});
}

} // namespace qor::app
