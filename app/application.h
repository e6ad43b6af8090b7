#pragma once
// The application context: owns the program-wide state (UI texts, messages, settings,
// folders, instant and site, list settings, constants, counters and flags) and the main
// window, and runs the start-up sequence in its fixed order. Steps that belong to other
// parts of the program go through StartupHooks, which those parts fill.
#include "app/constants.h"
#include "app/launch.h"
#include "core/headlessmessages.h"
#include "core/messagequeue.h"
#include "options/windows/nightvision.h"
#include "app/windoworder.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vurtypes.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace qor::app {

class MainWindow;
class QtMessageSink;
class LoadingWindow;
class MessageWindow;
class AboutWindow;
class ProgramServices;
class ProgramWiring;
class SessionEnd;

// Where the program runs; empty fields are resolved from the system at start-up.
struct AppEnvironment {
    QString programFolder;
    QString workFolder;
    QString documentsFolder;
    // Modal windows of the start-up (welcome window) are skipped when false (tests).
    bool interactive = true;
};

// Program-wide values that live for the whole run.
struct AppState {
    QString ProgramFolder;
    QString WorkFolder;
    QString DocumentsFolder;
    QString WindowsUserName;
    QString WindowsVersionName;
    int WindowsVersionNumber = 0;
    QString WindowsVersionText;
    QString LocaleDecimalSeparator;

    std::int16_t StartMode = 0; // 0 normal, 1 image processing, 2 observatory console alone
    std::int32_t SecondsCounter = 0;
    std::int16_t LibraryMessagesOn = -1;
    std::int16_t StartArgumentsDone = 0;
    std::int16_t ChartRedrawPending = 0;
    // Seconds since the last chart refresh; 32-bit so that a chart left running for
    // days never wraps (the count also saturates).
    std::int32_t SecondsSinceRefresh = 0;
    std::int16_t AbortRequested = 0;
    std::int16_t PythonChecked = 0;
    std::int16_t TargetBlinkCount = 0;
    std::int32_t ComputedAsteroidCometCount = 0;
    int SatelliteFileCount = 0;
    std::int16_t EnglishInterface = 0;
    std::int16_t MoonPhaseImageShown = 0;
    std::int16_t LoadedSyntheticStarSet = -1;
    int ReferenceStarCount = 0;
    std::int16_t LegendsLoadState = 0;
    std::int16_t LogbookOpened = 0;
    QString AtlasIndexTempFile;
    QString HelpFile;
    // Half width and height of the three deep-sky icon lists, twips.
    std::array<float, 6> DeepSkyIconHalfSizes{};

    // Form-level values of the main window.
    std::int16_t VersionCheckDone = 0;
    std::int16_t ExitWithoutSaving = 0;
    std::int16_t ChartMouseMode = 1;
};

// Steps of the start-up, of the timers and of the exit that belong to other parts of the
// program. An empty hook does nothing (a validation hook then succeeds).
struct StartupHooks {
    std::function<bool()> isRunningInIde;
    std::function<void()> resetInfoPanelCaptions;
    // No current object, no horizon direction used yet, an empty view history.
    std::function<void()> resetChartState;
    std::function<void()> initPlanetPeriods;
    std::function<void()> loadColourLookup;
    std::function<void(ListSettings &)> defaultToolBarIcons;
    std::function<void(const QString &path)> loadConfiguration;
    std::function<void(const core::ParamStore &)> loadFieldMarkerMemory;
    std::function<void(core::ParamStore &)> saveFieldMarkerMemory;
    std::function<void()> setAtlasImageFormat;
    // The options' Apply after the atlas edition changed: the atlas picture window unloaded.
    std::function<void()> unloadAtlasWindow;
    std::function<void()> selectDefaultPrinter;
    std::function<void()> loadConstellationNames;
    std::function<void()> buildConstellationNameList;
    std::function<void(int flag)> updateToolBarToggles;
    std::function<void()> applyToolBarVisibility;
    std::function<void()> resetHorizonViewDirection;
    std::function<void()> checkDataFolder;
    std::function<void()> loadLocations;
    std::function<void()> updateObserverSite;
    std::function<void()> loadDeepSkyNames;
    std::function<void()> resetAsterismsLoadState;
    std::function<void()> initSchedulerState;
    // Recomputes the chart instant and its sidereal time; empty: from the PC clock.
    std::function<void()> updateChartInstant;
    std::function<void()> initSolarSystem;
    std::function<void()> loadToolAC;
    std::function<void()> loadEphemeris;
    std::function<void()> loadHandController;
    std::function<void()> loadDynamicCatalogues;
    std::function<void()> resetPrepointState;
    std::function<void()> updateRefractionInLibrary;
    std::function<void()> updateHorizonCentre;
    std::function<bool()> validateView;
    std::function<void()> resetViewCentreAndField;
    std::function<void()> prepareSidePanel;
    std::function<void(float width, float height)> setProjectionScale;
    std::function<void()> positionToolBars;
    std::function<void()> buildToolBars;
    std::function<void()> loadBackgroundImageList;
    std::function<void(std::int16_t, std::int16_t)> computeChart;
    std::function<void()> loadExtendedObjects;
    std::function<void()> loadExtendedObjectNames;
    std::function<bool()> isImageProcessingStart;
    std::function<bool()> isTarvStart;
    std::function<void()> updateLegendTexts;
    std::function<void()> arrangeLegends;
    std::function<void()> loadFieldFindInfoWindows;
    std::function<void()> openHandController;
    std::function<void()> openFind;
    std::function<void()> openField;
    std::function<void()> clearObjectInformation;
    std::function<void()> showInfoWindow;
    std::function<void()> hookWheels;
    std::function<void()> unhookWheels;
    std::function<void()> processStartArguments;
    std::function<void()> openCommandSocket;
    // The /ow command of the command line (the text from the switch on).
    std::function<void(const QString &text)> owCommand;

    // Timers.
    std::function<void(std::int16_t recentre, std::int16_t recordInHistory)> refreshChart;
    std::function<void()> computeSolarSystemPositions;
    std::function<void()> drawSolarSystem;
    std::function<bool()> fullScreenVisible;
    std::function<bool()> sidePanelShowsObject;
    std::function<void()> updateObjectCoordinates;
    std::function<void()> updatePrepointCurrentTarget;
    std::function<void()> blinkTargetMarker;
    // One step of the blink timer when the chart markers count the steps themselves;
    // false when the timer is to stop.
    std::function<bool()> blinkTick;
    std::function<bool()> internetConnected;
    std::function<void()> requestLatestVersionPage;

    // Painting: the chart drawing itself and the marker resets before it.
    std::function<void(QImage &)> drawChart;
    std::function<void()> resetMarkers;
    std::function<void()> repaintMagnitudeFilters;
    // After the whole chart was drawn (markers asked for meanwhile are painted).
    std::function<void()> chartDrawn;

    // Menu commands not handled by the main window itself, by entry name.
    std::function<void(const QString &entry)> menuCommand;
    // A character command of the main window's chart (the view keys, the time steps), sent
    // by another window; false when it is no command.
    std::function<bool(QChar)> chartCharacter;

    // Called with each start-up step's name as it runs (diagnostics and tests).
    std::function<void(const char *step)> trace;
};

class Application {
public:
    explicit Application(QStringList arguments, core::MessageSink *sink = nullptr, AppEnvironment environment = {});
    ~Application();

    // Runs the start-up sequence and shows the main window; false when the program must
    // end at once (no settings are written then).
    bool start();

    core::UiTexts &texts() { return m_texts; }
    core::Messages &messages() { return *m_messages; }
    // Every box of the program passes here; show, resize, paint and timer handlers hold it.
    core::MessageQueue &messageQueue() { return *m_queue; }
    core::ParamStore &params() { return *m_params; }
    bool hasParams() const { return m_params != nullptr; }
    MainWindow *mainWindow() { return m_mainWindow.get(); }
    const QStringList &arguments() const { return m_arguments; }
    AppState &state() { return m_state; }
    const ProgramConstants &constants() const { return m_constants; }
    ListSettings &lists() { return m_lists; }
    vur::ChartInstant &instant() { return m_instant; }
    vur::ObserverSite &site() { return m_site; }
    ToolWindowRegistry &toolWindows() { return m_toolWindows; }
    options::NightVision &nightVision() { return m_nightVision; }
    // The program's own services (chart engine, locations); null before the settings exist.
    ProgramServices *services() { return m_services; }
    // The wiring list that made the services; null before the settings exist.
    ProgramWiring *wiring() { return m_wiring.get(); }
    StartupHooks hooks;

    // Sets the redraw flag and invalidates the chart picture (one drawing at the next paint).
    void RequestChartRedraw();

    // The one-second tick, the minute tick, the blink tick and the delayed redraw.
    void SecondTick();
    void MinuteTick();
    void BlinkTick();
    void FastPlanetTick();

    // Turns night vision on or off (palette, chart colours, labels).
    void ToggleNightVision();

    // The close request of the main window: never refused.
    void PrepareExit();
    // The desktop session ends or SIGTERM came: the program's exit, as File > Quitter; when
    // nobody may be asked (mayAsk false) the questions take their default answer on standard
    // error.
    void EndOfSession(bool mayAsk);
    // An exit asked while a wait that lets events run is on the stack (an import, a transfer, a
    // modal dialog or box, a loop over the events): the waits are asked to end (their work
    // cancelled as Cancel does, or awaited; modal windows closed as their close box does) and
    // the exit runs once the stack is back in the program's own loop, as File > Quitter.
    // True when the exit was deferred so; false when it may run now.
    bool DeferExit();
    // The exit waits for the stack to unwind.
    bool exitDeferred() const;
    // While the exit runs: its questions take their default answers on standard error when the
    // session gave no leave to ask.
    void divertExitQuestions(bool on);
    // What takes the session's end and SIGTERM (made with the main window).
    SessionEnd *sessionEnd() { return m_sessionEnd.get(); }
    // Settings file path of this run.
    QString settingsPath() const;
    // Writes the settings file as the user's settings: a data folder this run fell back to
    // is not saved over the user's path. On failure, `failure` (when given) receives the
    // system's reason in French.
    bool writeSettingsFile(const core::ParamStore &store, const QString &path, QString *failure = nullptr) const;
    const CatalogPathFallback &catalogPathFallback() const { return m_catalogPathFallback; }
    // Called when the main window has unloaded: the program ends (main sets it).
    std::function<void()> onUnload;
    // Ends the program at once without writing the settings (a fatal error); during the
    // start-up, start() then returns false.
    void EndAtOnce();
    bool ended() const { return m_ended; }
    // Starts the program and runs its events until it ends; the process's exit code: 0 when
    // it ended by its own exit (also during the start-up), 1 when the start-up failed.
    int run();
    // The program's exit has run (the session's end, SIGTERM, a quit): during the start-up,
    // from inside a box or a window the start-up waits on, the rest of the start-up is left
    // out and start() returns false, so that no program runs on without its windows.
    bool exiting() const;

    // The message window of long operations (created on first use).
    MessageWindow *messageWindow();
    // A notice in the message window, centred on the main window and shown without blocking
    // (the meridian flip under way); an empty text hides it.
    void showNotice(const QString &text);
    // Shows the About window.
    void showAbout();

private:
    void step(const char *name, const std::function<void()> &action);
    void resolveFolders();
    void defaultChartInstant();
    bool checkView();
    void restoreGeometry();
    void openWindowsAtLaunch();

    QStringList m_arguments;
    AppEnvironment m_env;
    QDateTime m_startedAt; // temporary files older than this are a killed write's
    core::UiTexts m_texts;
    std::unique_ptr<QtMessageSink> m_ownSink;
    std::unique_ptr<core::MessageQueue> m_queue;
    std::unique_ptr<core::Messages> m_messages;
    std::unique_ptr<core::ParamStore> m_params;
    AppState m_state;
    ProgramConstants m_constants;
    ListSettings m_lists;
    CatalogPathFallback m_catalogPathFallback;
    vur::ChartInstant m_instant;
    vur::ObserverSite m_site;
    ToolWindowRegistry m_toolWindows;
    options::NightVision m_nightVision;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<LoadingWindow> m_loading;
    std::unique_ptr<MessageWindow> m_message;
    std::unique_ptr<AboutWindow> m_about;
    std::unique_ptr<ProgramWiring> m_wiring;
    ProgramServices *m_services = nullptr;
    std::unique_ptr<KeepWindowsOnScreen> m_keepOnScreen;
    core::HeadlessMessageSink m_unattended;
    std::unique_ptr<SessionEnd> m_sessionEnd;
    std::unique_ptr<KeepToolWindowsOwned> m_keepOwned;
    bool m_ended = false;
    // The start-up has ended: an exit inside a wait is deferred from then on.
    bool m_running = false;
    // The event-loop level of the program's own loop (0 when the events are run by hand).
    int m_baseLoopLevel = 0;
    // The session's end gave no leave to ask.
    bool m_exitUnattended = false;
    // Looks, from whatever loop runs, whether the stack is back in the program's own loop.
    std::unique_ptr<QTimer> m_deferredExit;
    void deferredExitTick();
    void endWaits();
    // The settings file has been read: an exit before then writes nothing over it.
    bool m_settingsRead = false;
    // The start could not keep an unread settings file: the next write keeps it first.
    mutable bool m_settingsUnkept = false;
};

// The main window's geometry as the exit stores it: its frame's place and its client size, in
// twips.
WindowGeometry ExitWindowGeometry(const QWidget &window, const ProgramConstants &constants);

} // namespace qor::app
