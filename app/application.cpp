/*
 * Carries the program from construction to exit: it sets up messages and window filters, runs the
 * start-up as a fixed series of named steps, serves the timers, and prepares the saving of the
 * settings. Most of the work sits behind hooks filled by the wiring; an unset hook leaves its step
 * empty or falls back to a default here. The steps share the state, settings store, constants,
 * lists and chart instant, and later steps rely on values set by earlier ones. An exit can begin
 * inside a box opened by a step, so exiting() is tested between steps and at the points where
 * start() must give up.
 */
#include "app/application.h"

#include "core/fileio.h"

#include "core/transfer.h"

#include "chart/windows/chartpicture.h"
#include "app/interfaceinit.h"
#include "app/layout.h"
#include "app/mainwindow.h"
#include "app/qtmessagesink.h"
#include "app/services.h"
#include "app/sessionend.h"
#include "app/shutdown.h"
#include "app/smallwindows.h"
#include "app/timers.h"
#include "app/wiring.h"
#include "core/anglehelpers.h"
#include "core/chartinstant.h"
#include "core/folders.h"
#include "core/settings/inifile.h"
#include "core/texthelpers.h"
#include "core/windowplacement.h"
#include "core/windowwaits.h"
#include "vur/vur.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QThread>
#include <QTimeZone>
#include <QToolBar>

namespace qor::app {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// Gathers the pixel measures from which the program constants are computed. With no screen or no
// style, the fields concerned keep the defaults of ScreenMetrics.
ScreenMetrics currentScreen()
{
    ScreenMetrics m;
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        m.widthPixels = s->geometry().width();
        m.heightPixels = s->geometry().height();
        m.dotsPerInchX = s->logicalDotsPerInchX();
        m.dotsPerInchY = s->logicalDotsPerInchY();
    }
    if (QStyle *style = QApplication::style()) {
        m.captionHeightPixels = style->pixelMetric(QStyle::PM_TitleBarHeight);
        m.frameWidthPixels = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        m.frameHeightPixels = m.frameWidthPixels;
        // An estimate, as no menu bar is measured: twice the style's margin plus 18, so a margin
        // of 2 gives 22 pixels.
        m.menuHeightPixels = style->pixelMetric(QStyle::PM_MenuBarVMargin) * 2 + 18;
    }
    return m;
}

} // namespace

// Builds the message chain and the two window filters; the main window and the settings store are
// left to start(). A sink given by the caller is used as it is and must outlive this object,
// otherwise one is created and owned here.
Application::Application(QStringList arguments, core::MessageSink *sink, AppEnvironment environment)
    : m_arguments(std::move(arguments)), m_env(std::move(environment)), m_startedAt(QDateTime::currentDateTime())
{
    InstallQtFrenchTranslations();
    if (!sink) {
        m_ownSink = std::make_unique<QtMessageSink>();
        sink = m_ownSink.get();
    }
    // The order follows the dependencies: the queue refers to the sink, and the messages refer to
    // the texts and the queue.
    m_queue = std::make_unique<core::MessageQueue>(*sink);
    m_messages = std::make_unique<core::Messages>(m_texts, *m_queue);
    // Every window shown lies inside the screen's free area, whatever place it was given.
    m_keepOnScreen = std::make_unique<KeepWindowsOnScreen>();
    // A window opened from a tool window goes clear of it; those the main window opens float
    // over its chart.
    m_keepOnScreen->frontWindow = [this]() -> QWidget * { return m_mainWindow.get(); };
    // Every tool window is owned by the window the program shows as its own: the main window,
    // or the picture window or the console the program runs alone as (start modes 1 and 2).
    m_keepOwned = std::make_unique<KeepToolWindowsOwned>([this]() -> QWidget * {
        // Picks the owner at the time of asking, because the window in front changes with the
        // start mode. A hidden main window is still the answer when neither stand-alone window is
        // visible.
        QWidget *main = m_mainWindow.get();
        if (main && main->isVisible())
            return main;
        const char *alone = m_state.StartMode == 1 ? "fmPicture" : m_state.StartMode == 2 ? "fmTarv" : nullptr;
        if (QWidget *front = alone ? m_toolWindows.window(QString::fromLatin1(alone)) : nullptr; front && front->isVisible())
            return front;
        return main;
    });
    // Event filters need the application object; without one the keepers exist but watch nothing.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(m_keepOnScreen.get());
        QCoreApplication::instance()->installEventFilter(m_keepOwned.get());
    }
}

// Takes things down in reverse dependency order. The service pointer leads into the wiring and is
// cleared before the wiring goes; the small windows go before the main window, which the about box
// was given at its creation.
Application::~Application()
{
    core::StopEndingWindowWaits();
    m_sessionEnd.reset();
    m_services = nullptr;
    m_wiring.reset();
    m_about.reset();
    m_message.reset();
    m_loading.reset();
    m_mainWindow.reset();
}

// Runs one named stage of the start-up. The name is traced before the action, so the last name
// traced is the stage in progress. An empty action is allowed: an unset hook is traced and then
// passed over.
void Application::step(const char *name, const std::function<void()> &action)
{
    // A step whose box or window let the exit run leaves the others out.
    if (exiting())
        return;
    if (hooks.trace)
        hooks.trace(name);
    if (action)
        action();
}

// Gives 0 for an exit asked for during the start-up, 1 when the start-up failed or EndAtOnce ended
// it, and otherwise the result of the event loop.
int Application::run()
{
    // A start-up that the program's own exit ended (SIGTERM while a box or the welcome waited)
    // ends well; one that failed does not. Either way no event loop runs on after it: the
    // exit asked the loops to end before the program's own loop began.
    if (!start())
        return exiting() && !m_ended ? 0 : 1;
    // The base is the loop level at which no window is waiting. exec() adds one loop to the level
    // seen here, so 0 outside a loop becomes 1, and a dialog's own loop then runs at 2.
    m_baseLoopLevel = QThread::currentThread()->loopLevel() + 1;
    return QApplication::exec();
}

// True after EndAtOnce and also while the main window is closing, so the start-up stops for both
// kinds of exit.
bool Application::exiting() const
{
    return m_ended || (m_mainWindow && m_mainWindow->isClosing());
}

// A folder given by the environment wins over the computed one. The order is fixed: the default
// work folder is derived from the program folder, and the default documents folder from the work
// folder.
void Application::resolveFolders()
{
    AppState &s = m_state;
    s.WindowsVersionName = QSysInfo::prettyProductName();
    // Keeps the first part of the kernel version, so 10.0.19045 gives 10; text that is no number
    // gives 0.
    s.WindowsVersionNumber = QSysInfo::kernelVersion().section(QLatin1Char('.'), 0, 0).toInt();
    s.WindowsVersionText = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType()
                           + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
    s.WindowsUserName = core::GetWindowsUserName();
    s.ProgramFolder = m_env.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_env.programFolder;
    s.WorkFolder = m_env.workFolder.isEmpty() ? core::GetWorkFolder(s.ProgramFolder) : m_env.workFolder;
    s.DocumentsFolder = m_env.documentsFolder.isEmpty() ? core::GetDocumentsFolder(s.WorkFolder)
                                                        : m_env.documentsFolder;
}

// Depends on the work folder, so it is meaningful after resolveFolders has run.
QString Application::settingsPath() const
{
    return settingsFilePath(m_state.WorkFolder, m_texts);
}

// Returns whether the file was written; failure is filled when the write fails and the caller
// passed a string for it, and is otherwise left alone.
bool Application::writeSettingsFile(const core::ParamStore &store, const QString &path, QString *failure) const
{
    // The catalogue path is put back in a copy, so the running program keeps the path it is using
    // while the file gets the stored one.
    core::ParamStore saved = store;
    restoreStoredCatalogPath(saved, m_catalogPathFallback);
    int error = 0;
    const bool written = core::WriteParams(saved, core::kSettingsSection, path,
                                           core::SettingsEnvironment::localeDecimalSeparator(), &error);
    if (!written && failure)
        *failure = core::FileErrorText(m_texts, error);
    return written;
}

// Stands in for the updateChartInstant hook, both at start-up and on the tick. It sets the time
// zone, then the date in UT, then the sidereal time, which needs the other two.
void Application::defaultChartInstant()
{
    // The chart follows the PC clock, or the fixed date of the settings (legal time).
    const core::ParamStore &p = *m_params;
    // Until the observer site is set from the settings, the PC's own time zone applies.
    m_site.TimeZone = QDateTime::currentDateTime().offsetFromUtc() / 3600.0;
    // The clock is read in UTC directly, so no zone conversion is needed here; the fixed date
    // below is legal time and goes through Legal2UT.
    if (p.get(IntKey::Date_PC_time) == 1) {
        m_instant.Date = core::DateRecordOf(QDateTime::currentDateTimeUtc());
    } else {
        vur::DateRecord legal;
        legal.Day = p.get(IntKey::Date_day);
        legal.Month = p.get(IntKey::Date_month);
        legal.Year = p.get(IntKey::Date_year);
        legal.Hour = p.get(IntKey::Date_hours);
        legal.Minute = p.get(IntKey::Date_minutes);
        legal.Second = p.get(IntKey::Date_seconds);
        // The last two arguments give the direction: 1, 0 turns legal time into UT here, while
        // SecondTick passes 0, 1 for the way back. The zone is in hours, so an offset of 7200
        // seconds is 2.0.
        vur::Legal2UT(legal, m_instant.Date, m_site.TimeZone, 1, 0);
    }
    m_instant.SiderealTime = vur::SideralTime(m_instant.Date, m_site);
}

// Tries in turn the view as it is, the view with its centre and field reset, and the default
// settings if the user agrees. Without a validator the view is accepted. Returning false makes
// start() give up.
bool Application::checkView()
{
    if (!hooks.validateView || hooks.validateView())
        return true;
    if (hooks.resetViewCentreAndField)
        hooks.resetViewCentreAndField();
    if (hooks.validateView())
        return true;
    // A view that cannot be repaired would stop every later start: offer the defaults.
    const core::MessageButton answer =
        m_messages->Ask({7631, 8959}, core::Yes | core::No, core::Yes, core::MessageIcon::Error);
    if (answer != core::Yes)
        return false;
    m_params->resetToDefaults();
    // The services are left empty, so no reader is supplied and the settings file does not bring
    // the rejected view back over the defaults.
    m_catalogPathFallback = PrepareLaunch(*m_params, *m_messages, m_texts,
                                          {m_state.ProgramFolder, m_state.WorkFolder}, m_constants, m_lists, {});
    return hooks.validateView();
}

// Puts the window back at its stored place, bounded by the primary screen. A window that is
// maximised, minimised or full screen is left alone.
void Application::restoreGeometry()
{
    MainWindow &w = *m_mainWindow;
    if (w.windowState() != Qt::WindowNoState)
        return;
    const core::ParamStore &p = *m_params;
    QSize screen(1920, 1080);
    if (QScreen *s = QGuiApplication::primaryScreen())
        screen = s->geometry().size();
    // The stored values are in twips: at 15 twips per pixel a width of 15360 is 1024 pixels. The
    // constants must therefore be set before this runs.
    const QRect r = boundedWindowGeometry(p.get(SngKey::Mainwin_left), p.get(SngKey::Mainwin_top),
                                          p.get(SngKey::Mainwin_width), p.get(SngKey::Mainwin_height),
                                          m_constants.ScreenTwipsPerPixelX, m_constants.ScreenTwipsPerPixelY, screen);
    // The flag covers the resize made by the program itself and must go back to 0, or later size
    // changes would stay suppressed too.
    w.SuppressResize = -1;
    w.resize(r.size());
    w.SuppressResize = 0;
    core::MoveFrameTo(w, r.topLeft());
}

// Opens the windows the settings ask for once the clock runs. Find and field open on their own
// when they are not part of a displayed side panel.
void Application::openWindowsAtLaunch()
{
    const core::ParamStore &p = *m_params;
    bool opened = false;
    if (p.get(IntKey::Thc_display_at_startup) == 1) {
        step("TelescopeHandControllerMenuItem_Click", hooks.openHandController);
        opened = true;
    }
    // Both settings must be on for the find box to live in the panel: with Find_integrate 1 and
    // Control_pannel 0 there is no panel to hold it, so the window is opened.
    if ((p.get(IntKey::Find_integrate) == 0 || p.get(IntKey::Control_pannel) == 0)
        && p.get(IntKey::Find_displayed_at_launch) == 1) {
        step("FindMenuItem_Click", hooks.openFind);
        opened = true;
    }
    if ((p.get(IntKey::Field_integrate) == 0 || p.get(IntKey::Control_pannel) == 0)
        && p.get(IntKey::Field_displayed_at_launch) == 1) {
        step("FieldMenuItem_Click", hooks.openField);
        opened = true;
    }
    // With the information shown in the panel, its content is cleared and no window opens.
    // Otherwise the window is cleared before it is shown, and just when its placing is not
    // automatic.
    if (p.get(IntKey::Info_integrate) != 0 && p.get(IntKey::Control_pannel) != 0) {
        step("ClearObjectInformation", hooks.clearObjectInformation);
    } else if (p.get(IntKey::Info_displayed_at_launch) == 1 && p.get(IntKey::Info_auto_place) == 0) {
        step("ClearObjectInformation", hooks.clearObjectInformation);
        step("ShowInfoWindow", hooks.showInfoWindow);
        opened = true;
    }
    if (opened) {
        // Pending show events are handled first, so that the activation after them leaves the main
        // window in front. In start modes 1 and 2 that window is hidden and is not activated.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (m_state.StartMode == 0)
            m_mainWindow->activateWindow();
    }
}

// Runs the start-up in six phases and returns true when the program is ready for events. It may
// run again on the same objects, which is why the window, the store and the wiring are created
// just when missing.
bool Application::start()
{
    AppState &s = m_state;
    // Phase 1: process and system values.
    if (!m_mainWindow) {
        m_mainWindow = std::make_unique<MainWindow>(*this);
        // The program's own message boxes get the main window as parent as soon as there is one.
        if (m_ownSink)
            m_ownSink->setParent(m_mainWindow.get());
        m_sessionEnd = std::make_unique<SessionEnd>([this](bool mayAsk) { EndOfSession(mayAsk); });
    }
    MainWindow &w = *m_mainWindow;
    const bool inIde = hooks.isRunningInIde && hooks.isRunningInIde();
    step("VersionAndFlags", [&] {
        s.VersionCheckDone = 0;
        s.ExitWithoutSaving = 0;
        s.LibraryMessagesOn = -1;
    });
    step("Folders", [&] { resolveFolders(); });
    step("ProgramIcon", [&] {
        const QString ico = QDir(s.ProgramFolder).filePath(QStringLiteral("qor.ico"));
        // Decoded from a regular file only (a FIFO there would hold the start-up).
        const QImage icon = core::ReadRegularImage(ico);
        if (!icon.isNull())
            w.setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    });
    step("InitLocaleInfo", [&] { s.LocaleDecimalSeparator = core::InitLocaleInfo(); });

    // Phase 2: settings tables, loading window, constants and texts.
    step("BuildParamTables", [&] {
        // A configuration load with restart runs the sequence again on the same store.
        if (!m_params) {
            // The store takes the program and documents folders when it is built, so the Folders
            // step has to come first.
            core::SettingsEnvironment env;
            env.programFolder = s.ProgramFolder;
            env.documentsFolder = s.DocumentsFolder;
            m_params = std::make_unique<core::ParamStore>(env);
        }
        if (!m_wiring) {
            // The main window is made earlier in this function because wiring code needs it:
            // WireAlmanac, for one, does nothing without it. The service pointer is set before
            // wire() so that it is usable during the wiring.
            m_wiring = std::make_unique<ProgramWiring>(*this);
            m_services = &m_wiring->services();
            m_wiring->wire();
        }
    });
    if (!inIde)
        step("options::SetWindowIcon", [&] { options::SetWindowIcon(&w, true); });
    step("LoadingWindow", [&] {
        if (!m_loading)
            m_loading = std::make_unique<LoadingWindow>(m_texts, *m_messages);
        if (m_env.interactive) {
            m_loading->show();
            m_loading->repaint();
            QCoreApplication::processEvents();
            QThread::msleep(100);
        }
    });
    step("InitConstantsAndVariables", [&] {
        s.SecondsSinceRefresh = 0;
        // Uses the system name found by the Folders step. The twips per pixel it yields are needed
        // by the icon sizes, the window geometry and the projection scale further on.
        m_constants = InitConstantsAndVariables(m_texts, currentScreen(), s.WindowsVersionName);
        s.LoadedSyntheticStarSet = -1;
        s.ReferenceStarCount = 0;
        if (hooks.initPlanetPeriods)
            hooks.initPlanetPeriods();
        s.LegendsLoadState = 0;
        s.LogbookOpened = 0;
        options::registerInterfaceFontSubstitutes();
    });
    // The colour is looked up when the picture asks for it, so a change of the colour list, as by
    // night vision, needs no new assignment.
    w.picMap()->background = [this] { return m_lists.ColourPreferences[0]; };
    step("Captions", [&] { w.applyCaptions(); });
    step("MenuVisibility", [&] { w.applyMenuVisibility(); });
    step("ResetInfoPanelCaptions", hooks.resetInfoPanelCaptions);
    step("ResetChartState", hooks.resetChartState);

    // Phase 3: settings and the data that depend on them.
    step("PrepareLaunch", [&] {
        LaunchServices services;
        // What killed writes left in the program's own folders (the work folder, the
        // user's lists); other folders are cleaned at their next write.
        core::RemoveStaleTemporaries(settingsPath(), m_startedAt);
        for (const QString &folder : {m_state.WorkFolder, m_state.DocumentsFolder})
            core::RemoveLeftTemporaries(folder);
        services.readParams = [this](core::ParamStore &store, const QString &path) {
            core::ReadSettingsAtStart(store, *m_messages, core::kSettingsSection, path);
        };
        services.loadConfiguration = hooks.loadConfiguration;
        services.loadColourLookup = hooks.loadColourLookup;
        services.defaultToolBarIcons = hooks.defaultToolBarIcons;
        // Counted when PrepareLaunch asks, not when the callback is set up.
        services.mainToolBarButtonCount = [&w] { return static_cast<int>(w.mainToolBar()->actions().size()); };
        services.loadFieldMarkerMemory = hooks.loadFieldMarkerMemory;
        services.clearWindowLoadedFlags = [this] { m_toolWindows.clearFlags(); };
        // The boxes of the preparation (the settings kept aside, an older version's, a
        // configuration's) come after the reading: SIGTERM in one of them writes the settings.
        services.settingsRead = [this] { m_settingsRead = true; };
        // PrepareLaunch also returns this value, but an exit from one of its boxes writes the
        // settings before it has returned, and writeSettingsFile needs the fallback by then.
        services.catalogPathChosen = [this](const CatalogPathFallback &f) { m_catalogPathFallback = f; };
        m_catalogPathFallback = PrepareLaunch(*m_params, *m_messages, m_texts, {s.ProgramFolder, s.WorkFolder},
                                              m_constants, m_lists, services);
        // Until this flag is set, PrepareExit treats the session as one that must not save, so
        // defaults cannot replace the user's file. It is set again here in case the callback was
        // not called.
        m_settingsRead = true;
    });
    step("options::ApplyInterfaceFont", [&] { options::ApplyInterfaceFont(&w, m_params->get(IntKey::Font_interface_truetype)); });
    // The proxy comes from the settings, so it can be set no earlier than this.
    step("TransferProxy", [&] { core::SetTransferProxy(core::ProxyFromSettings(*m_params)); });
    step("SetAtlasImageFormat", hooks.setAtlasImageFormat);
    step("SelectDefaultPrinter", hooks.selectDefaultPrinter);
    step("LoadConstellationNames", hooks.loadConstellationNames);
    step("BuildConstellationNameList", hooks.buildConstellationNameList);
    step("InitInterface", [&] {
        const InterfaceState st = computeInterfaceState(*m_params, m_texts);
        w.applyInterfaceState(st);
        s.EnglishInterface = static_cast<std::int16_t>(st.englishInterface);
        if (hooks.updateToolBarToggles)
            hooks.updateToolBarToggles(st.toolBarTogglesFlag);
        s.AtlasIndexTempFile = QDir(s.WorkFolder).filePath(QStringLiteral("_Qorw_tmp.idx"));
        s.HelpFile = QDir(s.ProgramFolder).filePath(QStringLiteral("Vivi.rov"));
        // The deep-sky icon lists hold 16, 24 and 32-pixel icons.
        const float sizes[] = {16, 24, 32};
        for (int i = 0; i < 3; ++i) {
            // Half of each icon size in twips, horizontal at even indexes and vertical at odd
            // ones: a 16-pixel icon at 15 twips per pixel gives 16 * 15 / 2 = 120.
            s.DeepSkyIconHalfSizes[2 * i] = sizes[i] * m_constants.ScreenTwipsPerPixelX / 2;
            s.DeepSkyIconHalfSizes[2 * i + 1] = sizes[i] * m_constants.ScreenTwipsPerPixelY / 2;
        }
        if (hooks.applyToolBarVisibility)
            hooks.applyToolBarVisibility();
    });
    step("ResetHorizonViewDirection", hooks.resetHorizonViewDirection);
    step("CheckDataFolder", hooks.checkDataFolder);
    step("LoadLocations", hooks.loadLocations);
    step("UpdateObserverSite", hooks.updateObserverSite);
    step("LoadDeepSkyNames", hooks.loadDeepSkyNames);
    step("ResetAsterismsLoadState", hooks.resetAsterismsLoadState);
    step("InitSchedulerState", hooks.initSchedulerState);
    // Comes after the observer site and before the solar system and the horizon centre, so that
    // these work with the current instant.
    step("UpdateChartInstant", [&] {
        if (hooks.updateChartInstant)
            hooks.updateChartInstant();
        else
            defaultChartInstant();
    });
    step("InitSolarSystem", hooks.initSolarSystem);
    step("LoadToolAC", hooks.loadToolAC);
    // The hook filled by WireAlmanac builds its hidden window here, after PrepareLaunch has read
    // the settings.
    step("LoadEphemeris", hooks.loadEphemeris);
    step("LoadHandController", hooks.loadHandController);
    step("LoadDynamicCatalogues", hooks.loadDynamicCatalogues);
    step("ResetPrepointState", hooks.resetPrepointState);
    // Every altitude follows the option, whichever view the program starts in.
    step("UpdateRefractionInDLL", hooks.updateRefractionInLibrary);
    if (m_params->get(IntKey::Map_field) == 0)
        step("UpdateHorizonCentre", hooks.updateHorizonCentre);
    bool viewOk = true;
    // A step passed over because of an exit leaves viewOk true, hence the separate test of
    // exiting() after it.
    step("ValidateView", [&] { viewOk = checkView(); });
    if (!viewOk || exiting()) {
        m_loading.reset();
        return false;
    }

    // Phase 4: window geometry and layout.
    step("RestoreGeometry", [&] { restoreGeometry(); });
    step("Prepare_2I_interface", hooks.prepareSidePanel);
    step("TimeIncrement", [&] {
        const int stored = m_params->get(IntKey::Time_increment);
        const int selection = timeIncrementSelection(stored);
        // Written back just when the stored selection had to be corrected.
        if (selection != stored)
            m_params->set(IntKey::Time_increment, static_cast<std::int16_t>(selection));
        w.fillTimeIncrement(m_params->get(IntKey::Time_increment_val), selection);
    });
    step("ToolBarsVisibility", [&] {
        w.setToolBarsVisible(m_params->get(IntKey::Toolbar_display_main) == 1,
                             m_params->get(IntKey::Toolbar_display_secondary) == 1);
    });
    // Remembers the picture size the projection scale was computed for, so that the ComputeChart
    // step can tell whether the layout has moved since.
    QSize scaledPicture;
    auto scalePicture = [&] {
        // 28/08/2088 23:58:58: the widest digits in every field.
        const double sidereal = (23 + 58 / 60.0 + 58 / 3600.0) * 15.0 * 3.14159265358979 / 180.0;
        // Room is reserved with sample texts before the layout is settled, so the running clock
        // does not change the width of the bars and with it the picture. The sidereal sample is
        // 23.98 hours, about 359.74 degrees or 6.279 radians.
        w.reserveClockLabels(
            dateLabelText(core::FormatDate(28, 8, 2088, m_params->get(IntKey::Date_format)), 23, 58, 58.0, false,
                          m_texts),
            julianDayLabelText(2488888.88888, m_params->get(IntKey::Time_display_besselian_date) == 1, m_texts),
            siderealTimeLabelText(sidereal, m_texts));
        w.settleLayout();
        scaledPicture = w.picMap()->size();
        // The scale takes the picture in twips: 1000 pixels at 15 twips per pixel are passed as
        // 15000.
        if (hooks.setProjectionScale)
            hooks.setProjectionScale(static_cast<float>(w.picMap()->width()) * m_constants.ScreenTwipsPerPixelX,
                                     static_cast<float>(w.picMap()->height()) * m_constants.ScreenTwipsPerPixelY);
    };
    step("SetProjectionScale", scalePicture);
    step("PositionToolBars", hooks.positionToolBars);
    step("LegendBoxes", [&] { w.applyLegendBoxes(m_params->get(IntKey::Field_square) == 1); });
    step("BuildToolBars", hooks.buildToolBars);
    step("HideLoadingWindow", [&] { m_loading.reset(); });
    step("LoadBackgroundImageList", hooks.loadBackgroundImageList);

    // Phase 5: first chart, start mode and show.
    step("ComputeChart", [&] {
        // The legend boxes and tool bars placed since may have moved the picture's edges.
        w.settleLayout();
        // Scaling again before the first chart keeps projection and picture at the same size; when
        // nothing moved, the earlier scale stands.
        if (w.picMap()->size() != scaledPicture)
            scalePicture();
        // The request is cleared because the chart is computed right here.
        s.ChartRedrawPending = 0;
        if (hooks.computeChart)
            hooks.computeChart(-1, 1);
    });
    if (exiting())
        return false;
    // From now on a new size of the picture refits the chart (not while the window shows).
    w.setChartReady(true);
    step("LoadExtendedObjects", hooks.loadExtendedObjects);
    step("LoadExtendedObjectNames", hooks.loadExtendedObjectNames);
    step("StartMode", [&] {
        // Showing lays out and resizes the chart picture, which recomputes the chart.
        core::MessageQueue::Hold hold(m_queue.get());
        // Showing the window resizes the picture. The flag holds that back until the start mode is
        // settled, and fitChartIfResized then makes up for a real change of size.
        w.SuppressResize = -1;
        if (hooks.isImageProcessingStart && hooks.isImageProcessingStart()) {
            s.StartMode = 1;
        } else if (hooks.isTarvStart && hooks.isTarvStart()) {
            s.StartMode = 2;
        } else {
            s.StartMode = 0;
            const bool wasNormal = w.windowState() == Qt::WindowNoState;
            w.show();
            // A normal window that came up maximised is returned to normal, hidden and shown
            // afresh. The setting records the maximised state, and the code after this step
            // applies it.
            if (wasNormal && w.isMaximized()) {
                w.showNormal();
                w.hide();
                QCoreApplication::processEvents();
                w.show();
                m_params->set(IntKey::Main_window_maximized, 1);
            }
        }
        w.SuppressResize = 0;
        // Only a window that came up at another size than it was laid out for needs the
        // chart again.
        w.fitChartIfResized();
    });
    step("UpdateLegendTexts", hooks.updateLegendTexts);
    if (m_params->get(IntKey::Main_window_maximized) == 1) {
        core::MessageQueue::Hold hold(m_queue.get());
        // The bit is added to the present state, so other state bits are kept.
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
    }
    step("RequestChartRedraw", [&] { RequestChartRedraw(); });
    w.SavedWindowWidth = static_cast<float>(w.width()) * m_constants.ScreenTwipsPerPixelX;
    w.SavedWindowHeight = static_cast<float>(w.height()) * m_constants.ScreenTwipsPerPixelY;
    // The welcome introduces the chart's main window: started alone as the picture window or
    // the observatory console (the main window hidden) the program comes up without it, its
    // command socket listening, instead of waiting on a window over a hidden one.
    if (m_params->get(IntKey::Display_welcome_window) == 1 && m_env.interactive && s.StartMode == 0) {
        step("WelcomeWindow", [&] {
            WelcomeWindow welcome(m_texts, *m_params, *m_messages, &w);
            welcome.exec();
        });
    }
    if (exiting())
        return false;

    // Phase 6: clock, tool windows, hooks, command line, socket.
    step("StartClock", [&] {
        s.SecondsCounter = 0;
        // The first tick is made by hand, so the clock labels are filled at once and not a second
        // later.
        w.tmrSecond().start();
        SecondTick();
    });
    step("LoadFieldFindInfoWindows", hooks.loadFieldFindInfoWindows);
    step("WindowsAtLaunch", [&] { openWindowsAtLaunch(); });
    step("IdleMouseMode", [&] {
        s.ChartMouseMode = 1;
        s.LibraryMessagesOn = -1;
        // The start-up ends with the keyboard on the chart, not on the first box of the bars.
        w.picMap()->setFocus(Qt::OtherFocusReason);
        if (m_services && m_services->mouse())
            m_services->mouse()->interaction().FocusOwner = 1;
    });
    step("HookWheels", hooks.hookWheels);
    // start() may run a second time in the same session, and the arguments must act once. The mark
    // is set before the step, so a start reached while they are processed does not repeat them.
    if (s.StartArgumentsDone == 0) {
        s.StartArgumentsDone = 1;
        step("ProcessStartArguments", hooks.processStartArguments);
    }
    if (exiting())
        return false;
    s.PythonChecked = 0;
    step("OpenCommandSocket", hooks.openCommandSocket);
    w.status().SetStatusText(1);
    if (exiting())
        return false;
    // The events are run from here on by the caller's own loop (or by hand in a test).
    m_baseLoopLevel = QThread::currentThread()->loopLevel();
    // Until this is set DeferExit refuses to put an exit off, so an exit during the start-up is
    // handled by the exiting() tests.
    m_running = true;
    return true;
}

// Ends the program without the exit sequence: this method itself asks nothing and writes no
// settings. Marking the end first makes the remaining start-up steps drop out; stopping the timers
// keeps ticks away from the hidden window.
void Application::EndAtOnce()
{
    m_ended = true;
    if (m_mainWindow) {
        m_mainWindow->tmrSecond().stop();
        m_mainWindow->tmrMinute().stop();
        m_mainWindow->tmrBlink().stop();
        m_mainWindow->tmrFastPlanet().stop();
        m_mainWindow->hide();
    }
    if (onUnload)
        onUnload();
}

// Marks the chart as out of date and asks Qt for a paint event. Nothing is drawn here, and several
// requests before the next paint are merged. Without a main window just the mark is left.
void Application::RequestChartRedraw()
{
    m_state.ChartRedrawPending = -1;
    if (m_mainWindow)
        m_mainWindow->picMap()->update();
}

// Brings the instant up to date first, since the labels, the periodic refresh, the solar system
// and the coordinates that follow depend on it. StartClock also calls it once directly.
void Application::SecondTick()
{
    if (!m_params || !m_mainWindow)
        return;
    AppState &s = m_state;
    const core::ParamStore &p = *m_params;
    MainWindow &w = *m_mainWindow;
    // The tick comes back every second, also while a box is open: its boxes wait for the end
    // of the tick instead of nesting one inside the other.
    core::MessageQueue::Hold hold(m_queue.get());
    // Stops at the largest value, because going past it would overflow a signed integer.
    if (s.SecondsCounter < INT32_MAX)
        ++s.SecondsCounter;
    if (hooks.updateChartInstant)
        hooks.updateChartInstant();
    else
        defaultChartInstant();

    const int datePc = p.get(IntKey::Date_PC_time);
    const int localTime = p.get(IntKey::Time_display_local_time);
    const DateLabelColours colours = dateLabelColours(datePc, m_nightVision.isOn(), localTime);
    w.setDateLabelColours(colours.background, colours.text, colours.backgroundIsButtonFace);

    vur::DateRecord shown = m_instant.Date;
    // Converts a copy for display. The chart's instant stays in UT, and the Julian Day below is
    // taken from it and not from the local time shown.
    if (localTime == 1) {
        vur::DateRecord ut = m_instant.Date;
        vur::Legal2UT(shown, ut, m_site.TimeZone, 0, 1);
    }
    const QString date = dateLabelText(core::FormatDate(shown.Day, shown.Month, shown.Year,
                                                        p.get(IntKey::Date_format)),
                                       shown.Hour, shown.Minute, shown.Second, localTime == 1, m_texts);
    const double jd = vur::Date2JulianDay(m_instant.Date);
    w.setClockLabels(date, julianDayLabelText(jd, p.get(IntKey::Time_display_besselian_date) == 1, m_texts),
                     siderealTimeLabelText(m_instant.SiderealTime, m_texts));

    PeriodicRefreshInputs in;
    in.datePcTime = datePc;
    in.displayHorizon = p.get(IntKey::Display_horizon);
    in.refreshValue = p.get(IntKey::Refresh_value);
    in.displayArtificialSatellites = p.get(IntKey::Display_artificial_satellites);
    in.refreshArtsatValue = p.get(IntKey::Refresh_artsat_value);
    in.satelliteFileCount = s.SatelliteFileCount;
    in.solsysAc = p.get(IntKey::Solsys_ac);
    in.refreshAcValue = p.get(IntKey::Refresh_ac_value);
    in.refreshAcIndex = p.get(IntKey::Refresh_ac_index);
    in.computedAsteroidCometCount = s.ComputedAsteroidCometCount;
    in.refreshIntervals = m_constants.RefreshIntervals;
    // The counter returns to 0 even when no refresh hook is set, so a new interval begins in both
    // cases.
    if (periodicRefreshDue(in, s.SecondsSinceRefresh)) {
        if (hooks.refreshChart)
            hooks.refreshChart(-1, 0);
        s.SecondsSinceRefresh = 0;
    }

    const bool solsys = p.get(IntKey::Solsys_display) == 1;
    // Positions are computed before the drawing below, so the drawing uses those of this second.
    // With the option off, MinuteTick computes them instead.
    if (p.get(IntKey::Solsys_every_second) == 1 && solsys && hooks.computeSolarSystemPositions)
        hooks.computeSolarSystemPositions();
    if (p.get(IntKey::Solsys_display) == 0) {
        s.MoonPhaseImageShown = -1;
    } else if (p.get(IntKey::Map_field) != 2 && !(hooks.fullScreenVisible && hooks.fullScreenVisible())) {
        if (hooks.drawSolarSystem)
            hooks.drawSolarSystem();
    }
    // The hooks are tested before they are called, and the tests run from left to right, so an
    // unset hook ends the condition without a call.
    if (p.get(IntKey::Info_integrate) == 1 && p.get(IntKey::Control_pannel) == 1 && hooks.sidePanelShowsObject
        && hooks.sidePanelShowsObject() && hooks.updateObjectCoordinates)
        hooks.updateObjectCoordinates();
    if (p.get(IntKey::Prepoint_set) == 1 && p.get(IntKey::Prepoint_display_current_time_target) == 1
        && hooks.updatePrepointCurrentTarget)
        hooks.updatePrepointCurrentTarget();
}

// Computes the solar system when the per-second option is off, then looks after the version check.
// The early return skips that check once it is marked as done, so work added below it would be
// skipped too.
void Application::MinuteTick()
{
    if (!m_params)
        return;
    core::ParamStore &p = *m_params;
    if (p.get(IntKey::Solsys_every_second) == 0 && p.get(IntKey::Solsys_display) == 1
        && hooks.computeSolarSystemPositions)
        hooks.computeSolarSystemPositions();
    if (m_state.VersionCheckDone != 0)
        return;
    const bool connected = hooks.internetConnected && hooks.internetConnected();
    const double localJd = vur::Date2JulianDay(core::DateRecordOf(QDateTime::currentDateTime()));
    // A local copy goes to the test; it is stored, and the page requested, just when the check is
    // due.
    double next = p.get(DblKey::Jd_check_new_version);
    if (versionCheckDue(m_state.VersionCheckDone, connected, localJd, next)) {
        p.set(DblKey::Jd_check_new_version, next);
        if (hooks.requestLatestVersionPage)
            hooks.requestLatestVersionPage();
    }
}

// Runs one blink and stops its own timer when no more are left. A blinkTick hook replaces the
// counting here altogether; otherwise blinkStep counts on the shared blink counter.
void Application::BlinkTick()
{
    bool more = false;
    if (hooks.blinkTick) {
        more = hooks.blinkTick();
    } else {
        more = blinkStep(m_state.TargetBlinkCount);
        if (more && hooks.blinkTargetMarker)
            hooks.blinkTargetMarker();
    }
    if (!more && m_mainWindow)
        m_mainWindow->tmrBlink().stop();
}

// Acts as a single shot: the timer is stopped at its first tick, then the chart is redrawn.
void Application::FastPlanetTick()
{
    if (m_mainWindow)
        m_mainWindow->tmrFastPlanet().stop();
    RequestChartRedraw();
}

// Switches the colour list, the palette, the labels and the buttons together, so they agree on one
// state. PrepareExit also uses it to leave night vision before the exit.
void Application::ToggleNightVision()
{
    if (!m_params || !m_mainWindow)
        return;
    MainWindow &w = *m_mainWindow;
    std::int16_t coloredSao = m_params->get(IntKey::Colored_SAO_stars);
    const QPalette palette = m_nightVision.toggle(m_lists.ColourPreferences, m_constants.NightColourPreferences,
                                                  coloredSao, QApplication::palette());
    // The toggle works on a local copy of the option, so the result has to be stored, whether it
    // was changed or restored.
    m_params->set(IntKey::Colored_SAO_stars, coloredSao);
    QApplication::setPalette(palette);
    const bool on = m_nightVision.isOn();
    w.applyNightLabelColours(on, m_params->get(IntKey::Date_PC_time), m_params->get(IntKey::Time_display_local_time));
    // The star colour button is locked during night vision. Its check mark is set again on
    // leaving, from the option as it then stands: checked when the value is not 1.
    if (QAction *a = w.button(QStringLiteral("starsBw"))) {
        a->setEnabled(!on);
        if (!on)
            a->setChecked(coloredSao != 1);
    }
    if (QAction *a = w.entry(QStringLiteral("NightVisionMenuItem")))
        a->setChecked(on);
    if (QAction *a = w.button(QStringLiteral("nightVision")))
        a->setChecked(on);
    RequestChartRedraw();
}

// Made at first use and shared by showNotice and the saving message, so whoever changes its style
// must reset it.
MessageWindow *Application::messageWindow()
{
    if (!m_message)
        m_message = std::make_unique<MessageWindow>(m_texts, m_state.AbortRequested);
    return m_message.get();
}

// Shows a short text over the main window without waiting for an answer; an empty text hides it.
void Application::showNotice(const QString &text)
{
    MessageWindow *m = messageWindow();
    if (text.isEmpty()) {
        m->hide();
        return;
    }
    m->resetStyle();
    m->lblMsg()->setText(text);
    m->adjustSize();
    // The window is not on screen yet, so its frame is estimated and added to its size before
    // centring. The size must be adjusted to the text first.
    if (m_mainWindow)
        core::MoveFrameTo(*m, centredOver(core::FrameGeometry(*m_mainWindow),
                                          m->size().grownBy(core::ExpectedFrameMargins(m->windowHandle(), m->windowFlags()))));
    m->show();
    // repaint draws at once, so the notice can be read even if the caller goes on working without
    // returning to the event loop.
    m->repaint();
    if (m_mainWindow)
        m_mainWindow->repaint();
}

void Application::showAbout()
{
    if (!m_about)
        m_about = std::make_unique<AboutWindow>(m_texts, *m_messages, m_state.WindowsVersionText, m_mainWindow.get());
    // The box is kept after its first use, so its captions are applied again at each opening.
    m_about->applyCaptions();
    m_about->exec();
}

// Starts the exit for the end of a session, unless one is under way. When questions are not
// allowed, the flag is set before the exit begins, because divertExitQuestions looks at it.
void Application::EndOfSession(bool mayAsk)
{
    if (!m_mainWindow || m_mainWindow->isClosing())
        return;
    if (!mayAsk)
        m_exitUnattended = true;
    m_mainWindow->exitProgram(false);
}

void Application::divertExitQuestions(bool on)
{
    if (m_exitUnattended)
        m_queue->setDivert(on ? &m_unattended : nullptr);
}

// Returns true when the exit has been put off because a window still waits in a loop of its own;
// false means the caller may go on now. Destroying windows under such a loop would pull them from
// beneath the code waiting in it.
bool Application::DeferExit()
{
    if (!m_running || !core::InsideWindowWait(m_baseLoopLevel))
        return false;
    if (!m_deferredExit) {
        // The timer is made once and then reused; a second request while it runs does not start it
        // afresh.
        m_deferredExit = std::make_unique<QTimer>();
        m_deferredExit->setInterval(20);
        QObject::connect(m_deferredExit.get(), &QTimer::timeout, [this] { deferredExitTick(); });
    }
    if (!m_deferredExit->isActive())
        m_deferredExit->start();
    // The waits are ended now, and the timer repeats this every 20 ms for those that need more
    // than one attempt.
    endWaits();
    return true;
}

bool Application::exitDeferred() const { return m_deferredExit && m_deferredExit->isActive(); }

void Application::endWaits()
{
    core::EndWindowWaits();
    // A modal dialog or box still open is closed as its close box does, without applying it
    // (a box without a way to close it waits for its answer).
    QList<QPointer<QWidget>> modal;
    // The windows are listed before one is closed, because closing can change the list. Guarded
    // pointers are used since closing one dialog may delete another, and visibility is checked
    // again before closing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            modal << w;
    for (const QPointer<QWidget> &w : modal)
        if (w && w->isVisible())
            w->close();
    // A menu open over them waits for its choice in a loop of its own: closed as Escape does.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void Application::deferredExitTick()
{
    // Called from whichever loop runs: inside a wait, the waits begun since are ended too.
    if (core::InsideWindowWait(m_baseLoopLevel)) {
        endWaits();
        return;
    }
    // Stopped before the close, so a loop run during the exit brings no further tick into this
    // method.
    m_deferredExit->stop();
    if (m_mainWindow && !m_mainWindow->isClosing())
        m_mainWindow->close();
    core::StopEndingWindowWaits();
}

// Collects the state and the actions of the exit; their order is decided by the free function
// called at the end. Without a store or a main window there is nothing to save.
void Application::PrepareExit()
{
    if (!m_params || !m_mainWindow)
        return;
    MainWindow &w = *m_mainWindow;
    ExitState state;
    state.nightVisionOn = m_nightVision.isOn();
    // Before the settings file was read the store holds the defaults: they replace nothing.
    state.exitWithoutSaving = m_state.ExitWithoutSaving != 0 || !m_settingsRead;
    state.saveparamMsg = m_params->get(IntKey::Saveparam_msg);

    ExitServices services;
    services.leaveNightVision = [this] { ToggleNightVision(); };
    services.unloadToolWindows = [this] { UnloadToolWindows(m_toolWindows); };
    services.updateVariablesBeforeSaving = [this, &w] {
        // Copies lists and window geometry into the settings store, so it has to run before the
        // store is written.
        UpdateVariablesBeforeSaving(*m_params, m_lists, ExitWindowGeometry(w, m_constants), hooks.saveFieldMarkerMemory);
    };
    // Qt keeps override cursors on a stack, so a call with true must be matched by one with false.
    services.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    services.showSavingMessage = [this, &w] {
        MessageWindow *m = messageWindow();
        // A twip is 1/1440 inch, so 15 twips per pixel means 96 dots per inch, the resolution at
        // which the picture style is used.
        m->setBackgroundPictureStyle(m_constants.ScreenTwipsPerPixelX == 15.0f);
        m->lblMsg()->setText(m_texts.text(530));
        m->adjustSize();
        // Start modes 1 and 2 centre it over the picture window or the console.
        QWidget *owner = &w;
        if (m_state.StartMode == 1 && m_toolWindows.window(QStringLiteral("fmPicture")))
            owner = m_toolWindows.window(QStringLiteral("fmPicture"));
        else if (m_state.StartMode == 2 && m_toolWindows.window(QStringLiteral("fmTarv")))
            owner = m_toolWindows.window(QStringLiteral("fmTarv"));
        core::MoveFrameTo(*m, centredOver(core::FrameGeometry(*owner),
                                          m->size().grownBy(core::ExpectedFrameMargins(m->windowHandle(), m->windowFlags()))));
        m->show();
        m->repaint();
        w.repaint();
    };
    services.writeParams = [this](QString &failure) { return writeSettingsFile(*m_params, settingsPath(), &failure); };
    services.retryWrite = [this](const QString &failure) {
        return AskRetrySettingsWrite(*m_messages, QDir::toNativeSeparators(m_state.WorkFolder), failure);
    };
    // The style is reset along with hiding, because showNotice uses the same window.
    services.hideSavingMessage = [this] {
        MessageWindow *m = messageWindow();
        m->hide();
        m->resetStyle();
    };
    services.unhookWheels = hooks.unhookWheels;
    // The qualified name is needed: inside this class a plain PrepareExit would find the member
    // and not the free function.
    qor::app::PrepareExit(state, services);
}

// Gives the geometry in twips, the unit of the settings: a left edge at 100 pixels with 15 twips
// per pixel becomes 1500. The place is that of the frame and the size that of the inside, which
// matches restoreGeometry, where the window is resized and its frame then moved.
WindowGeometry ExitWindowGeometry(const QWidget &window, const ProgramConstants &constants)
{
    WindowGeometry g;
    g.maximised = window.isMaximized();
    g.minimised = window.isMinimized();
    const QPoint place = core::FramePlace(window);
    g.left = static_cast<float>(place.x()) * constants.ScreenTwipsPerPixelX;
    g.top = static_cast<float>(place.y()) * constants.ScreenTwipsPerPixelY;
    g.width = static_cast<float>(window.width()) * constants.ScreenTwipsPerPixelX;
    g.height = static_cast<float>(window.height()) * constants.ScreenTwipsPerPixelY;
    return g;
}

} // namespace qor::app
