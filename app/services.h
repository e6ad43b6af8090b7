#pragma once
// The program's own services behind the start-up and timer hooks: the location lists, the
// observer site and the chart instant from the settings, the chart engine (view,
// computation, legends, folder checks), the chart's drawing and layers, the chart commands
// and the start arguments. The application fills
// every hook that a caller (a test, a later part of the program) has not set already.
#include "app/capabilityservices.h"
#include "chart/wiring/chartcommands.h"
#include "chart/wiring/chartdrawing.h"
#include "telescope/wiring/mountsession.h"
#include "telescope/wiring/telescopewindows.h"
#include "app/chartmouse.h"
#include "info/wiring/objectinformation.h"
#include "elements/wiring/elementdatabase.h"
#include "find/wiring/findservice.h"
#include "images/wiring/pictureservice.h"
#include "options/versioncheck.h"
#include "options/wiring/optionsservice.h"
#include "chart/wiring/solarsystemservice.h"
#include "chart/compute/vurchartengine.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "chart/solarsystem/naturalsatellitescript.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "core/chartinstant.h"
#include "core/orbitalelementtable.h"
#include "core/settings/locationlist.h"
#include "core/scriptrunner.h"
#include "core/settings/startarguments.h"

#include <QPointer>
#include <memory>

namespace qor::chart {
class MagnitudeBar;
class SidePanel;
class TextBuffer;
}

namespace qor::app {

class Application;

class ProgramServices {
public:
    // The chart's services are made from `context`, as the wiring list makes the others.
    ProgramServices(Application &app, const core::ServiceContext &context);
    ~ProgramServices();

    // Fills the empty hooks of the application with these services.
    void wire();

    core::LocationList &locations() { return m_locations; }
    chart::ChartEngine &engine() { return m_chart->engine; }
    chart::ChartDrawing &drawing() { return *m_drawing; }
    chart::ChartCommands &commands() { return *m_commands; }
    chart::SolarSystemService &solarSystem() { return *m_solarSystem; }
    // The options dialog, built hidden when the services are wired.
    options::OptionsService &options() { return wired.options(); }
    int ShowOptionsDialog(int tab = -1) { return options().ShowOptionsDialog(tab); }
    // The mount: serial or INDI controller, hand pad, position poll and chart marker.
    telescope::MountSession &mount() { return *m_mount; }
    // The hand controller over the mount session.
    telescope::TelescopeWindows &telescopeWindows() { return *m_telescopeWindows; }
    chart::ArtificialSatellitesService &satellites() { return *m_satellites; }
    // The chart's mouse, wheel and keys; null without a main window.
    ChartMouse *mouse() { return m_mouse.get(); }
    // The object information: ShowObjectInformation(const vur::ChartObject &) and the
    // dialogs it owns.
    info::ObjectInformationService &objectInformation() { return *m_objectInfo; }
    // The asteroid and comet element database (table, file, imports, positions, layer).
    elements::ElementDatabaseService &elementDatabase() { return *m_elementDatabase; }
    // The magnitude indicators, buttons and sliders of the legend row; null without a window.
    chart::MagnitudeBar *magnitudeBar() { return m_magnitudeBar.get(); }
    // The Python helper scripts' runner.
    core::ScriptRunner &scripts() { return *m_scripts; }
    // The visibility windows that the instant's jumps and the site's changes refresh.
    core::VisibilityHooks visibilityHooks;
    // The integrated side panel (owned by its host in the main window); null without one.
    chart::SidePanel *sidePanel() { return m_sidePanel; }
    // The text buffer over the chart (owned by the chart picture); null without a window.
    chart::TextBuffer *textBuffer() { return m_textBuffer; }
    // The Find window and its searches, made on first use.
    find::FindService &find();
    // The observing logbook (its session and window made on first use).
    logbook::LogbookService &logbook() { return *wired.logbook; }
    // The page set-up, the printers and the chart print, made on first use.
    output::PrintingService &printing() { return *wired.printing; }
    // The observation planner and the observation list.
    planner::PlannerService &planner() { return *wired.planner; }
    obslist::ObservationListService &observationList() { return *wired.observationList; }
    // The picture window and its displayed image.
    images::PictureService &picture() { return *m_picture; }
    atlas::AtlasService &atlas() { return *wired.atlas; }
    // The pre-pointing track and dialog, the drift analysis.
    observing::ObservingService &observing() { return *wired.observing; }
    backimages::BackImagesService &backImages() { return *wired.backImages; }
    surveys::SurveyService &surveys() { return *wired.surveys; }
    userfiles::UserFilesService &userFiles() { return *wired.userFiles; }
    // The remote-observatory console.
    observatory::ObservatoryService &observatory() { return *wired.observatory; }
    // The services that the wiring list (app/wiring.h) makes beside their capabilities, set
    // by it before wire().
    struct Wired {
        userfiles::UserFilesService *userFiles = nullptr;
        backimages::BackImagesService *backImages = nullptr;
        surveys::SurveyService *surveys = nullptr;
        atlas::AtlasService *atlas = nullptr;
        logbook::LogbookService *logbook = nullptr;
        obslist::ObservationListService *observationList = nullptr;
        planner::PlannerService *planner = nullptr;
        observatory::ObservatoryService *observatory = nullptr;
        observing::ObservingService *observing = nullptr;
        output::PrintingService *printing = nullptr;
        // Makes the options dialog's service on first use (a program without windows never
        // asks for it) and returns it.
        std::function<options::OptionsService &()> options;
    } wired;

    // How the chart's current object keeps up with the computations (app/wiring.cpp): the
    // computation it was last placed in, and the instant and site of the last computation.
    struct CurrentObjectFollow {
        std::uint64_t placedIn = 0;
        double julianDay = 0.0;
        vur::ObserverSite site{};
    } currentObjectFollow;

    // The field-marker memory kept between runs.
    chart::FieldMarkerSizes &fieldMarkerSizes() { return m_fieldMarkerSizes; }
    // The PC clock the chart instant and the sky of the all-sky camera read.
    const core::Clock &clock() const { return m_clock; }

    // What the start argument can be handed to: the windows of the stand-alone start modes
    // are added here as they come; a configuration file is loaded with restart.
    core::StartArgumentHandlers startArgumentHandlers();
    // Loads a configuration file into the settings (qor.ini is written as the user's
    // settings); with restart the main window's load runs again from them.
    void loadConfiguration(const QString &path, bool restart, bool askSummerTime);

private:
    void showLegend(const chart::LegendTexts &texts);
    // The chart mouse's asteroids and comets, as the last computation placed them and the last
    // drawing drew their trajectories.
    void takeAsteroidCometPlaces();

    Application &m_app;
    core::LocationList m_locations;
    core::SystemClock m_clock;
    chart::FieldMarkerSizes m_fieldMarkerSizes;
    std::unique_ptr<chart::VurChartEngine> m_chart;
    std::unique_ptr<chart::ChartDrawing> m_drawing;
    std::unique_ptr<chart::ChartCommands> m_commands;
    std::unique_ptr<chart::SolarSystemService> m_solarSystem;
    std::unique_ptr<core::ScriptRunner> m_scripts;
    std::unique_ptr<chart::ArtificialSatellitesService> m_satellites;
    std::unique_ptr<info::ObjectInformationService> m_objectInfo;
    std::unique_ptr<chart::NaturalSatelliteScriptCache> m_naturalSatellites;
    std::unique_ptr<ChartMouse> m_mouse;
    chart::SidePanel *m_sidePanel = nullptr;
    chart::TextBuffer *m_textBuffer = nullptr;
    std::unique_ptr<QObject> m_dateLabelClicks;
    // The asteroid and comet elements (empty until an element file is loaded) and the orbit
    // view, created when first shown and destroyed by the tool-window unload at exit.
    core::OrbitalElementTable m_elements;
    QPointer<QWidget> m_orbitView;
    std::unique_ptr<telescope::MountSession> m_mount;
    std::unique_ptr<telescope::TelescopeWindows> m_telescopeWindows;
    std::unique_ptr<elements::ElementDatabaseService> m_elementDatabase;
    std::unique_ptr<chart::MagnitudeBar> m_magnitudeBar;
    std::unique_ptr<options::VersionCheck> m_versionCheck;
    std::unique_ptr<find::FindService> m_find;
    std::unique_ptr<images::PictureService> m_picture;
};

} // namespace qor::app
