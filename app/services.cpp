/*
 * Builds the program's services around one chart engine and joins them with callbacks. The
 * constructor makes them in order of need: a service passed to another is made first, while links
 * to services made later are lambdas that look the member up when called. wire() then fills the
 * application's start-up hooks that are still empty, and these lead loading, computing, drawing
 * and menu commands to the services. The find service is made on first use. The chart mouse and
 * the panels around it exist only with a main window, so code that reaches them from outside tests
 * for them.
 */
#include "app/services.h"
#include "observatory/wiring/observatoryservice.h"
#include "backimages/wiring/backimagesservice.h"
#include "userfiles/wiring/userfilesservice.h"

#include "app/commands/maincommands.h"

#include "app/application.h"
#include "app/wiring.h"
#include "catalogues/usercataloguelist.h"
#include "images/windows/cameratab.h"
#include "images/windows/picturewindow.h"
#include "observing/focussession.h"
#include "observing/wiring/observingservice.h"
#include "output/wiring/printingservice.h"
#include "chart/windows/chartpicture.h"
#include "chart/windows/sidepanel.h"
#include "chart/windows/magnitudebar.h"
#include "chart/windows/textbuffer.h"
#include "app/mainwindow.h"
#include "app/windoworder.h"
#include "elements/windows/elementwindow.h"
#include "info/datetimeexchange.h"
#include "chart/windows/fieldmarkerdialog.h"
#include "chart/windows/orbitviewwindow.h"
#include "options/windows/nightvision.h"
#include "core/settings/configfile.h"
#include "core/settings/startarguments.h"
#include "vur/vur.h"
#include "chart/interaction/picking.h"
#include "chart/wiring/solarsystemservice.h"
#include "core/chartinstant.h"
#include "vur/acposition.h"
#include "vur/acrecord.h"
#include "vur/solarsystem.h"
#include <QFile>

#include <QAction>
#include <QCheckBox>
#include "options/windows/fileassociationsdialog.h"
#include "options/windows/interfacedialogs.h"
#include "core/headlessmessages.h"
#include "core/transfer.h"

#include <QApplication>
#include <cmath>
#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::app {

namespace {

// The Julian-day and sidereal-time labels: the left button asks for a Julian day, the
// right one shows the day number in the year.
class DateLabelClicks : public QObject {
public:
    DateLabelClicks(Application &app, chart::ChartCommands &commands) : m_app(app), m_commands(commands) {}

protected:
    // Acts on the release of a button; presses and other events go on to the label as usual.
    // Returning true keeps the release of any button from the label, so a middle click does
    // nothing and is still swallowed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        // The type test above makes this cast valid, because Qt delivers MouseButtonRelease as a
        // QMouseEvent.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_commands.SetChartDateFromJulianDay(m_app.state().LocaleDecimalSeparator);
        else if (mouse->button() == Qt::RightButton)
            m_commands.ShowDayOfYear(m_app.instant().Date);
        return true;
    }

private:
    Application &m_app;
    chart::ChartCommands &m_commands;
};

} // namespace

// The application must already hold its parameters, messages and state, as they are read or
// referred to here. A null main window is accepted: the engine then gets no status bar, and the
// chart mouse, magnitude bar, side panel and text buffer are not made.
ProgramServices::ProgramServices(Application &app, const core::ServiceContext &context) : m_app(app)
{
    // The null entry is the status bar, set below when there is a window. The last two entries are
    // addresses in the application's state, not copies, so a later change is seen through them,
    // and that state must outlive the engine.
    chart::ChartEngineContext ctx{app.params(), app.messages(), nullptr, app.instant(), app.site(),
                                  app.state().ProgramFolder, app.state().WorkFolder,
                                  &app.state().LibraryMessagesOn, &app.state().SecondsSinceRefresh};
    if (app.mainWindow())
        ctx.status = &app.mainWindow()->status();
    // Made first, because the engine it holds is handed to the services below, which must not use
    // it after m_chart is gone.
    m_chart = std::make_unique<chart::VurChartEngine>(ctx);
    chart::ChartEngine &engine = m_chart->engine;
    // These links ask the application when they are called instead of copying values now. Colours,
    // the filter flag or a folder changed later are therefore picked up by the next call without
    // making the drawing again.
    m_drawing = std::make_unique<chart::ChartDrawing>(
        context, engine, m_fieldMarkerSizes,
        chart::ChartDrawing::Links{
            .surface = [&app]() -> chart::MainChartSurface * { return app.mainWindow(); },
            .colours = [&app] { return chartColoursOf(app.lists().ColourPreferences); },
            .deepSkyFilterActive = [&app] { return app.lists().DeepSkyFilterFlags.active; },
            .compassNames =
                [&app] {
                    std::array<QString, 8> names;
                    // CompassPointNames is read from index 1 while the result counts from 0:
                    // names[0] takes entry 1 and names[7] takes entry 8.
                    for (std::size_t i = 0; i < names.size(); ++i)
                        names[i] = app.constants().CompassPointNames[i + 1];
                    return names;
                },
            .programFolder = [&app] { return app.state().ProgramFolder; },
            .userCataloguesShown =
                [&app] { return catalogues::IsUserCatalogueDisplayed(app.params(), app.state().WorkFolder); },
        });
    // Needs the painter of the drawing made just above, so the two cannot change places. The last
    // two links are addresses of state fields, not functions, so the current value is read through
    // them.
    m_solarSystem = std::make_unique<chart::SolarSystemService>(
        context, engine, m_drawing->painter(), m_clock,
        chart::SolarSystemService::Links{
            .surface = [&app]() -> chart::MainChartSurface * { return app.mainWindow(); },
            .colours = [&app] { return chartColoursOf(app.lists().ColourPreferences); },
            .decimalSeparator = [&app] { return app.state().LocaleDecimalSeparator; },
            .dataFolderWarningsOn = &app.state().LibraryMessagesOn,
            .moonPhaseImageShown = &app.state().MoonPhaseImageShown,
        });
    // The mount and its windows are made here, from the wiring list's context: the chart's
    // mouse and the element tool reach them while these services are made.
    m_mount = std::make_unique<telescope::MountSession>(
        context, engine, m_clock, telescope::MountSession::Links{.heldBox = [&app](int text) {
            // Held, the box waits in the program's message queue.
            core::MessageQueue::Hold hold(&app.messageQueue());
            // The hold ends when the lambda returns, so the message has to be sent while that
            // object is still in scope.
            app.messages().MsgRes(text, 0);
        }});
    // Several links below use m_satellites and m_elementDatabase, which are still null at this
    // point. They may only be called after the constructor has made those services further down;
    // the lambdas read the members at the call, so nothing has to be set again then.
    m_telescopeWindows = std::make_unique<telescope::TelescopeWindows>(
        context, *m_mount,
        telescope::TelescopeWindows::Links{
            .continuousTrackingOff =
                [&app] {
                    if (MainWindow *main = app.mainWindow())
                        main->commands().SetContinuousTracking(false);
                },
            .keepOnTop = [](QWidget *window, bool onTop) { KeepWindowOnTop(window, onTop); },
            .manualFlipEnabled =
                [&app](bool enabled) {
                    if (MainWindow *w = app.mainWindow())
                        if (QAction *a = w->entry(QStringLiteral("ManualSwingTelescopeMenuItem")))
                            a->setEnabled(enabled);
                },
            .presets =
                [&app] {
                    // A stored preset counts as used only when its number is 1. The other slots
                    // keep what a new table starts with, and the two angles are narrowed to float
                    // on the way.
                    telescope::PresetPositionTable table;
                    for (std::size_t i = 0; i < 5; ++i) {
                        const TelescopePreset &p = app.lists().TelescopePresetPositions[i];
                        if (p.number == 1) {
                            table[i].inUse = 1;
                            table[i].name = p.name;
                            table[i].azimuth = float(p.azimuth);
                            table[i].altitude = float(p.altitude);
                        }
                    }
                    return table;
                },
            .presetsStored =
                [&app](const telescope::PresetPositionTable &table) {
                    for (std::size_t i = 0; i < 5; ++i) {
                        TelescopePreset &p = app.lists().TelescopePresetPositions[i];
                        // Each slot is reset before it is filled, so a preset that the table no
                        // longer has in use loses its old name and angles instead of keeping them.
                        p = TelescopePreset{};
                        if (table[i].inUse == 1) {
                            p.number = 1;
                            p.name = table[i].name;
                            p.azimuth = table[i].azimuth;
                            p.altitude = table[i].altitude;
                        }
                    }
                },
            .solarSystem = [this]() -> const chart::Solsys & { return m_solarSystem->solsys(); },
            .satellites = [this]() -> chart::ArtificialSatellites & { return m_satellites->satellites(); },
            .elements = [this]() -> const core::OrbitalElementTable & {
                return m_elementDatabase->repository().table();
            },
            .positionFailed =
                [this](std::int32_t key) {
                    const core::OrbitalElementTable &table = m_elementDatabase->repository().table();
                    // The report works with indexes of the table, here a list of one, so the
                    // record's key is looked up first, in the same table that is handed over.
                    m_elementDatabase->positionFailures().report(table, {table.indexOf(key)}, m_app.messages());
                },
            .mainWindowVisibility =
                [&app](int mode, const std::array<bool, kStandAloneWindowCount + 1> &shown) {
                    MainWindow *main = app.mainWindow();
                    if (!main)
                        return;
                    // The decision is worked out apart from the window, from the mode, the asking
                    // window's number, the start mode, the windows shown and the present
                    // visibility. The main window is touched only when the result reports a
                    // change, so a call that alters nothing neither shows nor hides it.
                    const MainVisibilityChange r = UpdateMainWindowVisibility(
                        mode, telescope::TelescopeWindows::kHandControllerWindow, app.state().StartMode, shown,
                        main->isVisible());
                    if (r.change)
                        main->setVisible(r.visible);
                },
            .notice = [&app](const QString &text) { app.showNotice(text); },
        });
    // Made here, from the wiring list's context: the services of the wiring list show their
    // pictures in it from the start.
    m_picture = std::make_unique<images::PictureService>(
        context, engine,
        images::PictureService::Links{
            .programFolder = app.state().ProgramFolder,
            .startMode = [&app] { return app.state().StartMode; },
            .syncTelescope = [this](double ra, double de) { m_mount->control().SyncTelescopeTo(ra, de); },
            .chartObject = [this]() -> std::optional<std::pair<double, double>> {
                // The mouse is made later than this service, and only with a main window. Until it
                // exists there is no current object to offer.
                if (!m_mouse)
                    return std::nullopt;
                const vur::ChartObject &o = m_mouse->interaction().picker.CurrentObject;
                return std::pair<double, double>{o.RightAscension, o.Declination};
            },
            .replaceBackground = [this](int slot,
                                        const QString &rendered) { backImages().ReplaceFromPicture(slot, rendered); },
            .addBackground =
                [this](const QString &title, const QString &rendered, const QString &source, float width,
                       float height) { backImages().AddFromPicture(title, rendered, source, width, height); },
            .wireObservingTools =
                [this](images::PictureWindow &window) {
                    // this-> is required, because inside its own initializer the name observing
                    // already means the new reference. The hooks below keep that reference, so the
                    // observing service must outlive their use.
                    observing::ObservingService &observing = this->observing();
                    // The focus tool on the displayed image and the last star measured.
                    window.startFocusTool = [&observing](const QString &path,
                                                         const images::PictureWindow::StarSelection &star, int low,
                                                         int high) {
                        return observing.StartFocusTool(path, observing::StarWindow{star.x1, star.y1, star.x2, star.y2},
                                                        observing::FocusFigure(star.fwhmX, star.fwhmY), low, high);
                    };
                    images::CameraTab *tab = window.cameraTab();
                    // A picture window without a camera tab gets the focus tool alone; the log
                    // window's buttons are then left as they are.
                    if (!tab)
                        return;
                    // The camera tab's log, its two shared buttons, its countdown and its options.
                    observing::AcquisitionLogWindow &info = observing.acquisitionWindow();
                    tab->hooks.log = [&observing](const QString &line) {
                        observing.acquisitionLog().AddAcquisitionLog(line);
                    };
                    tab->hooks.setAction = [&observing](int button, int mode, const QString &caption) {
                        observing.acquisitionWindow().setAction(button, std::int16_t(mode), caption);
                    };
                    tab->hooks.enableAction2 = [&observing](bool on) {
                        // The button is found by its object name. If it were renamed in the log
                        // window, the search would give null and this hook would quietly do
                        // nothing.
                        if (auto *b = observing.acquisitionWindow().findChild<QPushButton *>(
                                QStringLiteral("cmdAction2")))
                            b->setEnabled(on);
                    };
                    tab->hooks.setKingTimer = [&observing](const QString &text) {
                        observing.acquisitionWindow().setKingTimer(text);
                    };
                    // A QPointer turns null when the picture window is destroyed, so the hook then
                    // hands over null and not the address of a deleted window.
                    QPointer<images::PictureWindow> shown = &window;
                    tab->hooks.showInfoWindow = [&observing, shown] {
                        observing.acquisitionWindow().showClearOf(shown.data());
                    };
                    tab->hooks.showOptions = [&observing] { observing.ShowAcquisitionOptions(); };
                    // Qt drops this connection when either the tab or the log window is destroyed,
                    // so a picture window that goes away needs no disconnect of its own.
                    QObject::connect(&info, &observing::AcquisitionLogWindow::actionPressed, tab,
                                     &images::CameraTab::actionPressed);
                    // The window's idle roles: copy the log, close.
                    info.setAction(1, 2, m_app.texts().text(6302));
                    info.setAction(2, 6, m_app.texts().text(6312));
                },
        });
    // The printing service is fetched inside the lambda, when a page set-up is asked for, and not
    // while this constructor runs. The argument true selects the print mode of the page set-up.
    m_picture->showPageSetup = [this] { return printing().ShowPageSetup(true); };
    m_picture->openPrinter = [this]() -> std::unique_ptr<output::PrintTarget> {
        // openPrinter is a public function object that can be replaced. When it is empty the
        // picture service gets a null target, so a null result has to be expected there.
        return printing().openPrinter ? printing().openPrinter() : nullptr;
    };
    // The solar system needed the drawing's painter to be made, so the drawing's link back to it
    // can only be set now. The Sun and Moon callback below goes the same way.
    m_drawing->connectSolarSystem(m_solarSystem->solsys());
    m_drawing->services().SunMoon = [this](double &sun, double &moon, double &phase) {
        m_solarSystem->sunMoon(sun, moon, phase);
    };
    m_commands = std::make_unique<chart::ChartCommands>(app.params(), engine, m_fieldMarkerSizes, app.site(), m_clock);
    chart::ChartEngineHooks &h = engine.hooks;
    h.pictureSize = [this] {
        MainWindow *w = m_app.mainWindow();
        const ProgramConstants &c = m_app.constants();
        // Without a window the size is 1 by 1, which keeps both sides above zero for whoever
        // calculates with them.
        if (!w)
            return QSizeF(1, 1);
        // The engine gets the size in twips, as pixels times twips per pixel: at 15 twips per
        // pixel, a picture of 800 by 600 pixels gives 12000 by 9000.
        return QSizeF(w->picMap()->width() * c.ScreenTwipsPerPixelX, w->picMap()->height() * c.ScreenTwipsPerPixelY);
    };
    h.redrawRequested = [this] { m_app.RequestChartRedraw(); };
    h.legendTextsChanged = [this](const chart::LegendTexts &t) { showLegend(t); };
    // Qt keeps override cursors on a stack, so each call with true needs its own call with false.
    // Two starts and one end would leave the hourglass on the screen.
    h.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };

    h.userCataloguesSwitchedOff = [this] {
        MainWindow *w = m_app.mainWindow();
        if (!w)
            return;
        // The tool-bar button and the menu entry show the same setting, so both lose their tick.
        // setChecked emits toggled but not triggered, so a command bound to triggered does not run
        // again from here.
        if (QAction *a = w->button(QStringLiteral("usercat")))
            a->setChecked(false);
        if (QAction *a = w->entry(QStringLiteral("UserCataloguesMenuItem")))
            a->setChecked(false);
    };
    // UI text 306 is shown: without the computation library the program cannot go on.
    h.libraryUnavailable = [this] { m_app.EndAtOnce(); };

    chart::ViewHooks &vh = engine.viewController().hooks;
    vh.beep = [] { QApplication::beep(); };
    // A view that the validation refused: the field window, where the user mends it.
    vh.openFieldWindow = [this] {
        if (m_app.hooks.openField)
            m_app.hooks.openField();
    };
    vh.historyCommandsEnabled = [this](bool back, bool next) {
        MainWindow *w = m_app.mainWindow();
        if (!w)
            return;
        // The first letter of the entry's name picks the flag: P takes back and N takes next. A
        // name added to this list gets next unless it begins with P.
        for (const char *name : {"PreviousFieldMenuItem", "NextFieldMenuItem"})
            if (QAction *a = w->entry(QString::fromLatin1(name)))
                a->setEnabled(name[0] == 'P' ? back : next);
        if (QAction *a = w->button(QStringLiteral("back")))
            a->setEnabled(back);
        if (QAction *a = w->button(QStringLiteral("next")))
            a->setEnabled(next);
    };

    chart::ChartMarkers &markers = engine.markers();
    // The markers reach the window only through these two callbacks. The window is looked up at
    // each call, so without one a blink or a repaint request does nothing.
    markers.startBlinkTimer = [this] {
        if (MainWindow *w = m_app.mainWindow())
            w->tmrBlink().start();
    };
    markers.screenChanged = [this] {
        if (MainWindow *w = m_app.mainWindow())
            w->picMap()->update();
    };
    if (MainWindow *w = app.mainWindow()) {
        const ProgramConstants &c = app.constants();
        // The markers receive the address of the picture's own buffer, not a copy. Should the
        // picture ever use another buffer object, setSurface would have to be called again with
        // the new address.
        markers.setSurface(&w->picMap()->buffer(), c.ScreenTwipsPerPixelX, c.ScreenTwipsPerPixelY);
        chart::ChartPicture *pic = w->picMap();
        // These two callbacks keep a pointer to this object, so the picture must not paint through
        // them once the services are destroyed.
        pic->hasOverlay = [this] { return m_drawing->hasOverlay(); };
        pic->paintOverlay = [this](QImage &screen) { m_drawing->paintOverlay(screen); };
    }

    chart::ChartCommandHooks &ch = m_commands->hooks;
    // The hook is looked up when the command runs, not now: wire() fills the application's hooks
    // only after this constructor, so a copy taken here could still be empty.
    ch.updateChartInstant = [this] {
        if (m_app.hooks.updateChartInstant)
            m_app.hooks.updateChartInstant();
    };
    ch.showNextLegend = [this] { m_drawing->showNextLegend(); };
    ch.text = [this](int n) { return m_app.texts().text(n); };
    ch.askText = [this](const QString &prompt, const QString &title) {
        // Qt returns a null string when the user cancels, so a caller that tests isEmpty treats
        // cancelling like an empty entry.
        return QInputDialog::getText(m_app.mainWindow(), title, prompt);
    };
    ch.showInformation = [this](const QString &text) { m_app.messages().MsgInfoText(text); };
    // Made before the satellites and the object information, which are both handed this runner.
    // The day-number hook and other lambdas below also use it, but only when they are called.
    m_scripts = std::make_unique<core::ScriptRunner>(app.messages(), app.state().ProgramFolder,
                                                     app.state().WorkFolder);
    // Given as a function and not as a value, so a changed interpreter setting can take effect
    // without making a new runner.
    m_scripts->setConfiguredInterpreter([this] { return m_app.params().get(core::StrKey::Python_interpreter); });
    ch.dayNumberInYear = [this](const QString &date) {
        // The 3.0f is the time limit in seconds, in the place where the ephemeris callback below
        // passes its own timeoutSeconds. The last argument is true only when Python_enable is
        // exactly 1; any other value counts as off.
        return m_scripts->RunPythonHelper(core::PythonDayNumber, QStringLiteral("qor_ephem.py"),
                                          {QStringLiteral("day_num_in_year"), date}, 3.0f, true,
                                          m_app.params().get(core::IntKey::Python_enable) == 1);
    };
    m_satellites = std::make_unique<chart::ArtificialSatellitesService>(
        context, engine, *m_scripts, m_drawing->hooks(),
        chart::ArtificialSatellitesService::Links{
            .fileCountChanged = [&app](int count) { app.state().SatelliteFileCount = count; }});
    // The parts made in this block need a main window. Code outside must test m_mouse, m_sidePanel
    // and m_textBuffer before using them, while the callbacks set inside need no such test for the
    // mouse and the text buffer, as they are installed only when both are made.
    if (app.mainWindow()) {
        m_mouse = std::make_unique<ChartMouse>(app, engine, *m_drawing, *m_solarSystem, *m_commands, *m_satellites,
                                               context.windows);
        chart::ChartInteractionHooks &ih = m_mouse->interaction().hooks;
        m_magnitudeBar = std::make_unique<chart::MagnitudeBar>(
            context, engine, *app.mainWindow(),
            chart::MagnitudeBar::Links{.showTip =
                                           [this](const QString &text, QWidget *below) {
                                               m_mouse->ShowPopupTip(text, below);
                                               m_mouse->HidePopupTipAfterOneSecond();
                                           },
                                       .deepSkyFilterActive = [&app] { return app.lists().DeepSkyFilterFlags.active; },
                                       .userCataloguesShown = [this] { return m_drawing->userCataloguesShown(); }});
        m_magnitudeBar->openOptions = [this](int tab) { ShowOptionsDialog(tab); };
        // A main window may offer no place for the side panel. m_sidePanel is then not made here,
        // the legend update passes it by, and wire() leaves the prepareSidePanel hook empty.
        if (QWidget *host = app.mainWindow()->sidePanelHost()) {
            auto *hostLayout = new QVBoxLayout(host);
            hostLayout->setContentsMargins(0, 0, 0, 0);
            m_sidePanel = new chart::SidePanel(context, m_mouse->interaction(), *app.mainWindow(), host);
            m_sidePanel->fieldsApplied = [&app] {
                // The tests run from left to right: a missing hook or a view refused by the
                // validation stops before the chart is refreshed. In the last call, 0 is the
                // recentre argument and -1 the record argument.
                if (app.hooks.validateView && app.hooks.validateView() && app.hooks.refreshChart)
                    app.hooks.refreshChart(0, -1);
            };
            // Adding the panel to this layout makes the host its Qt parent. The host then deletes
            // the panel, so it must not be deleted here as well.
            hostLayout->addWidget(m_sidePanel);
        }
        m_textBuffer = new chart::TextBuffer(app.mainWindow()->picMap());
        m_textBuffer->toggled = [this](bool shown) {
            if (QAction *a = m_app.mainWindow()->entry(QStringLiteral("TextBufferMenuItem")))
                a->setChecked(shown);
        };
        ih.appendToTextBuffer = [this](const QString &t) { m_textBuffer->AppendToTextBuffer(t); };
        // The drawing asks for the picked object when it needs it, so it follows a new pick
        // without being told. Both coordinates come from the same picker object.
        m_drawing->currentObject = [this](double &ra, double &de) {
            ra = m_mouse->interaction().picker.CurrentObject.RightAscension;
            de = m_mouse->interaction().picker.CurrentObject.Declination;
        };
    }
    // Made here, from the wiring list's context: the chart's mouse and the side panel show
    // through it while these services are made.
    m_objectInfo = std::make_unique<info::ObjectInformationService>(
        context, engine, *m_scripts, m_clock,
        info::ObjectInformationService::Links{
            .programFolder = app.state().ProgramFolder,
            .nightVision = [&app] { return app.nightVision().isOn(); },
            .findUserImage = [this](const QString &name,
                                    int kind) { return userFiles().files().FindUserImage(name, kind); },
            .solarSystem = [this]() -> chart::Solsys & { return m_solarSystem->solsys(); },
            .menuCommand =
                [&app](const QString &entry) {
                    if (app.hooks.menuCommand)
                        app.hooks.menuCommand(entry);
                },
            .keepOnTop = [](QWidget *window, bool onTop) { KeepWindowOnTop(window, onTop); },
        });
    m_objectInfo->asterismEntry = [this](int index, info::AsterismEntry &e) {
        const auto &table = m_drawing->layers().asterisms.entries;
        // Object indexes count from 1 and the vector from 0. With 3 entries, index 3 reads
        // table[2], while 0 and 4 return false and leave e unchanged.
        if (index < 1 || index > int(table.size()))
            return false;
        const chart::Asterism &a = table[std::size_t(index - 1)];
        // The values stand in the order of AsterismEntry's members, without names. Reordering that
        // struct could swap fields of the same type here and still compile.
        e = {a.DiscovererId, a.SizeA, a.SizeB, a.Catalogue, a.Page, a.Notes};
        return true;
    };
    m_objectInfo->satelliteFileName = [this](int index, QString &file) {
        const auto &table = m_satellites->satellites().table().entries;
        // The same counting from 1 applies. The table is looked up at each call, so an index that
        // a newly read table no longer reaches returns false, and the caller's file name stays as
        // it was.
        if (index < 1 || index > int(table.size()))
            return false;
        file = table[std::size_t(index - 1)].File;
        return true;
    };
    // An index the table no longer holds (rebuilt since the pick) names nothing.
    m_objectInfo->artificialSatelliteName = [this](int index) {
        const auto &table = m_satellites->satellites().table().entries;
        return index >= 1 && index <= int(table.size()) ? table[std::size_t(index - 1)].Name : QString();
    };
    // A natural satellite carries its name and offsets: the drawn list is made anew by every
    // drawing, and a satellite that follows the date is placed again without it.
    m_objectInfo->naturalSatellite = [](const vur::ChartObject &o) {
        const chart::NaturalSatellitePoint p = chart::NaturalSatelliteOf(o);
        return info::NaturalSatelliteMark{p.Name, p.RaOffset, p.DeOffset};
    };
    // The object's source index is its element record's key: a record deleted since the pick
    // (or a table read again) names nothing.
    m_objectInfo->elementRecord = [this](std::int32_t key, info::ElementRecord &record) {
        const core::OrbitalElementRecord *r = m_elements.find(key);
        if (!r)
            return false;
        record.name = r->Name.text();
        record.number = r->Number;
        return true;
    };
    // An asteroid's or comet's geocentric J2000 place and distance at any instant (its rise,
    // transit and set follow its own motion), with the planetary theory of the chart.
    m_objectInfo->asteroidCometPosition = [this, &app](std::int32_t key, double jd, double &ra, double &de,
                                                        double &distance) {
        // The key is looked up before anything is computed. For a record that is gone the function
        // returns false with ra, de and distance untouched.
        const core::OrbitalElementRecord *found = m_elements.find(key);
        if (!found)
            return false;
        const core::OrbitalElementRecord &r = *found;
        const chart::Solsys &solsys = m_solarSystem->solsys();
        // The encoded path needs a variable of its own, because the library gets only a pointer
        // into it. A temporary would end with its statement, before ComputeACPlaceAt uses the
        // prepared context.
        const QByteArray theory = QFile::encodeName(solsys.theoryPath());
        // The place before the chart records' 32-bit rounding: the window shows the distance
        // to a millionth of an AU, finer than a float keeps near 2 AU.
        vur::ACPositionContext context;
        vur::PrepareACPositionContext(0, 0, jd, app.site(), 0.0, 0.0, 1.0, 0.0, 0, theory.constData(), context);
        vur::ACPlace place;
        // Any result other than 0 is a failure. The three output values are assigned only after
        // this test, so a failed computation leaves them as the caller set them.
        if (vur::ComputeACPlaceAt(context, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, place) != 0)
            return false;
        ra = place.RA;
        de = place.DE;
        distance = place.Distance;
        return true;
    };
    // The printed object list names the NGC and IC objects by their common names.
    m_drawing->services().GetDeepSkyName = [this](const QString &id) {
        return m_objectInfo->deepSkyNames().GetDeepSkyName(id);
    };
    m_objectInfo->asterismName = [this](int index) {
        const auto &table = m_drawing->layers().asterisms.entries;
        return index >= 1 && index <= int(table.size()) ? table[std::size_t(index - 1)].Name : QString();
    };
    m_objectInfo->extendedObjectName = [this](int index) {
        const auto &table = m_drawing->layers().extendedObjects.entries;
        // The rule is that of the asterism names: index 1 reads entry 0, and 0 or a number above
        // the table's size gives an empty name, not an error.
        return index >= 1 && index <= int(table.size()) ? table[std::size_t(index - 1)].DisplayName : QString();
    };
    // Made here, from the wiring list's context: the information and the chart's keys reach
    // it while these services are made.
    m_elementDatabase = std::make_unique<elements::ElementDatabaseService>(
        context, engine, m_drawing->hooks(), m_elements,
        elements::ElementDatabaseService::Links{
            .theoryPath = [this] { return m_solarSystem->solsys().theoryPath(); },
            .internetConnected = [&app] { return !app.hooks.internetConnected || app.hooks.internetConnected(); },
            .positionsComputed = [&app](std::int32_t count) { app.state().ComputedAsteroidCometCount = count; },
            .headlessSink = []() -> std::unique_ptr<core::MessageSink> {
                // Ownership of the sink passes to the caller, so each call makes a separate one
                // and nothing is kept here.
                return std::make_unique<core::HeadlessMessageSink>();
            },
            .notice = [&app](const QString &text) { app.showNotice(text); },
        });
    m_elementDatabase->pickDate = [this](double julianDay) -> std::optional<double> {
        info::DateTimeExchange x;
        x.FromJulianDay = -1;
        x.JulianDay = julianDay;
        // The exchange is input and output at once: it goes in with the given Julian day, is
        // edited in place, and its JulianDay is read again afterwards.
        if (!m_objectInfo->EditDateTime(x))
            return std::nullopt;
        return x.JulianDay;
    };
    // The element window (7) and the hand controller (3) hide the main window and bring it back.
    m_elementDatabase->mainWindowVisibility = [this](int mode) {
        MainWindow *main = m_app.mainWindow();
        if (!main)
            return;
        // The array has one element more than the number of windows, so window numbers serve
        // directly as indexes. The braces set each entry to false, and then only the element
        // window and the hand controller are filled in; the element window may not have been made
        // yet, hence the null test.
        std::array<bool, kStandAloneWindowCount + 1> shown{};
        auto *elementWindow = m_elementDatabase->window();
        shown[7] = elementWindow && elementWindow->isVisible();
        shown[telescope::TelescopeWindows::kHandControllerWindow] = m_telescopeWindows->handControllerShown();
        const MainVisibilityChange r =
            UpdateMainWindowVisibility(mode, 7, m_app.state().StartMode, shown, main->isVisible());
        if (r.change)
            main->setVisible(r.visible);
    };
    // The counterpart for the telescope's windows: it answers for window 7 alone and gives false
    // for other numbers. It can be set only here, since the element database was made after the
    // telescope windows.
    m_telescopeWindows->otherStandAloneShown = [this](int n) {
        return n == 7 && m_elementDatabase->window() && m_elementDatabase->window()->isVisible();
    };
    m_elementDatabase->runEphemerisScript = [this](const QStringList &arguments, float timeoutSeconds) {
        return m_scripts->RunPythonHelper(core::PythonSmallBodyLookup, QStringLiteral("qor_ephem.py"), arguments,
                                          timeoutSeconds, true, m_app.params().get(core::IntKey::Python_enable) == 1);
    };
    // Jupiter's and Saturn's satellites outside the library's years come from the script,
    // in the chart's frame.
    m_naturalSatellites =
        std::make_unique<chart::NaturalSatelliteScriptCache>([this](int body, const QString &date, int frame) {
            return m_scripts->RunPythonHelper(core::PythonNaturalSatellites, QStringLiteral("qor_ephem.py"),
                                              {QStringLiteral("natsat"), QString::number(body), date,
                                               QString::number(frame)},
                                              3.0f, false, m_app.params().get(core::IntKey::Python_enable) == 1);
        });
    // A planet drawn at its true size covers the field markers: they are drawn again over it.
    m_solarSystem->drawer().hooks.drawHorizonFrame = [this](chart::LayerContext &c) {
        if (m_drawing->hooks().FieldMarkers)
            m_drawing->hooks().FieldMarkers(c);
    };
    m_solarSystem->drawer().hooks.naturalSatelliteScript = [this](int body, const QString &date) {
        // The drawer asks with a body and a date only. The frame flag is added here at each
        // question, so the answer belongs to the frame in force at that moment and not to the one
        // at start-up.
        return m_naturalSatellites->answer(body, date, m_solarSystem->solsys().frameFlag());
    };
    if (MainWindow *w = app.mainWindow()) {
        // The filter is owned here and the labels get only its address. Qt takes a destroyed
        // filter off the objects it watches, so the labels need no clean-up.
        m_dateLabelClicks = std::make_unique<DateLabelClicks>(app, *m_commands);
        for (const char *name : {"lblJD", "lblST"})
            if (QLabel *l = w->label(QString::fromLatin1(name)))
                l->installEventFilter(m_dateLabelClicks.get());
    }
    // Clears the legend and repaints the picture from what it already holds. Unlike the redraw
    // request of the field marker dialog below, this asks nothing of the engine.
    ch.repaintChart = [this] {
        m_drawing->clearLegend();
        if (MainWindow *w = m_app.mainWindow())
            w->picMap()->update();
    };
    ch.openFieldMarkerDialog = [this] {
        MainWindow *w = m_app.mainWindow();
        chart::ChartEngine &e = m_chart->engine;
        // The dialog lives on the stack and exec blocks until it is closed, so the references it
        // is given stay valid for its whole life. Its callback lets it ask for a redraw through
        // the engine.
        chart::FieldMarkerDialog dialog(m_app.params(), m_app.messages(), m_fieldMarkerSizes,
                                        [&e] { e.RequestChartRedraw(); }, w);
        dialog.exec();
    };
    ch.openOrbitView = [this] {
        // The window is made on the first command and then reused: later calls skip this block and
        // only show, raise and activate it. The interface font and the icon are therefore applied
        // once, when it is made.
        if (!m_orbitView) {
            chart::OrbitViewWindow::Hooks hooks;
            hooks.chartInstant = [this] { return m_app.instant(); };
            // The date dialog opens on the shown day (the chart's when the view follows it).
            hooks.chooseDate = [this](double julianDay) -> std::optional<double> {
                info::DateTimeExchange exchange;
                exchange.FromJulianDay = -1;
                // A day above 0 is used as it is; otherwise the chart's instant is cut back to the
                // midnight that began its day. Julian days change at noon, hence the shift by a
                // half: 2451545.25 less 0.5 is 2451544.75, the floor is 2451544, and adding 0.5
                // gives 2451544.5.
                exchange.JulianDay = julianDay > 0.0 ? julianDay : std::floor(vur::Date2JulianDay(m_app.instant().Date) - 0.5) + 0.5;
                // A false result and a Cancelled of -1 both count as no choice, and the orbit view
                // then gets no date.
                if (!m_objectInfo->EditDateTime(exchange) || exchange.Cancelled == -1)
                    return std::nullopt;
                return exchange.JulianDay;
            };
            auto *w = new chart::OrbitViewWindow(m_app.params(), m_app.messages(), m_elements, std::move(hooks),
                                                 m_app.constants().ScreenTwipsPerPixelX, m_app.mainWindow());
            options::ApplyInterfaceFont(w, m_app.params().get(core::IntKey::Font_interface_truetype));
            options::SetWindowIcon(w, false);
            m_app.toolWindows().registerWindow(QStringLiteral("fmEcliptic"), w);
            m_orbitView = w;
            // The wheel of a window made after the hooks follows the chart's state.
            w->setWheelHooked(m_mouse && m_mouse->wheelHooked());
        }
        m_orbitView->show();
        m_orbitView->raise();
        m_orbitView->activateWindow();
    };
}

// Defined here and not in the header, because destroying a unique_ptr needs the complete type of
// what it holds, and the includes above supply the service types.
ProgramServices::~ProgramServices() = default;

// Makes the service at the first call and returns the same one afterwards. It reads the wiring
// list's context from the application, so it must not be called before that wiring exists.
find::FindService &ProgramServices::find()
{
    if (!m_find) {
        // Made on first use, from the wiring list's context.
        m_find = std::make_unique<find::FindService>(
            m_app.wiring()->context(), m_chart->engine, *m_scripts, m_objectInfo->deepSkyNames(),
            find::FindService::Links{
                .informationWindowShown = [this] { return m_objectInfo->infoWindow().isVisible(); },
                .selectObjectByCoordinates =
                    [this](float ra, float de) {
                        // Without a chart mouse the answer is false, as nothing was selected.
                        return m_mouse && m_mouse->interaction().SelectObjectByCoordinates(ra, de);
                    },
                .showCurrentObjectInformation =
                    [this] {
                        if (m_mouse)
                            m_objectInfo->ShowObjectInformation(m_mouse->interaction().picker.CurrentObject);
                    },
                .showFoundPosition =
                    [this](float ra, float de) {
                        // A found position is not a picked object. -1000 lies outside any right
                        // ascension, so the place of the earlier pick cannot be taken for the one
                        // just found.
                        if (m_mouse)
                            m_mouse->interaction().picker.CurrentObject.RightAscension = -1000.0;
                        m_objectInfo->ShowFoundPosition(ra, de);
                    },
                .solarSystemPositions = [this]() -> const chart::SolarSystemPositions & {
                    return m_solarSystem->solsys().positions();
                },
                .asteroidComet = [this](const QString &text, int pass, double &ra,
                                        double &dec) { return m_elementDatabase->searchByName(text, pass, ra, dec); },
                .deepSkyFilterActive = [this] { return m_app.lists().DeepSkyFilterFlags.active; },
                .dataFolderWarningsOn = [this] { return m_app.state().LibraryMessagesOn == -1; },
                .extendedObjects = m_drawing->layers().extendedObjects,
                .asterisms = m_drawing->layers().asterisms,
                .satellites = m_satellites->satellites(),
            });
        // The hook is taken when the service is made, so it has to be in the application's hooks
        // before the first call of find().
        m_find->wire({.loadFieldFindInfoWindows = m_app.hooks.loadFieldFindInfoWindows});
    }
    return *m_find;
}

// Rebuilds both pick lists from the start; the chartDrawn hook calls it after each drawing. The
// lists hold copies and not pointers, so a change to the element table afterwards cannot leave the
// mouse with the address of a record that has moved.
void ProgramServices::takeAsteroidCometPlaces()
{
    if (!m_mouse)
        return;
    // What a click can pick: the records placed by the last computation and the trajectory
    // points the last drawing drew.
    std::vector<chart::AsteroidCometPlace> &places = m_mouse->asteroidsComets;
    std::vector<chart::AsteroidCometTrackPoint> &track = m_mouse->asteroidCometTrack;
    places.clear();
    track.clear();
    const core::OrbitalElementTable &table = m_elements;
    // Table records count from 1 up to and including count(), unlike the trajectory points below,
    // which count from 0.
    for (std::int32_t i = 1; i <= table.count(); ++i) {
        const core::OrbitalElementRecord &r = table.record(i);
        // Keeps a record that is in use, shown, and placed by the last computation. The negated
        // comparison also drops a right ascension that is not a number; writing it as RA <=
        // ACNotComputed would let that one through.
        if (r.InUse != 1 || r.ShowPosition != 1 || !(r.RA > vur::ACNotComputed))
            continue;
        chart::AsteroidCometPlace p;
        // The lasting key is stored and not the loop index, because after a deletion the same
        // index could mean another record. The information window later finds the record by this
        // key.
        p.Record = r.Key;
        p.Asteroid = r.IsAsteroid != 0;
        p.Name = r.Name.text();
        p.Number = r.Number;
        p.Magnitude = r.Magnitude;
        p.RightAscension = r.RA;
        p.Declination = r.DE;
        p.X = r.X;
        p.Y = r.Y;
        places.push_back(p);
    }
    const chart::ACTrajectoryPointTable &points = m_elementDatabase->trajectoryPoints();
    // Count is the limit and not the size of Points, so entries beyond the ones in use are not
    // read.
    for (int k = 0; k < points.Count; ++k) {
        const chart::ACTrajectoryPoint &q = points.Points[std::size_t(k)];
        chart::AsteroidCometTrackPoint t;
        t.Record = q.Record;
        const core::OrbitalElementRecord *r = table.find(q.Record);
        // A point whose record has left the table stays in the list, only with Asteroid false, so
        // the number of track points always equals Count.
        t.Asteroid = r && r->IsAsteroid != 0;
        t.JulianDay = q.JulianDay;
        t.Magnitude = q.Magnitude;
        t.RightAscension = q.RA;
        t.Declination = q.DE;
        t.X = q.X;
        t.Y = q.Y;
        track.push_back(t);
    }
}

// Reached from the engine's legendTextsChanged hook and from updateLegendTexts. That engine hook
// is set in the constructor before the side panel and the object information are made, so the null
// tests also cover a legend change during construction.
void ProgramServices::showLegend(const chart::LegendTexts &t)
{
    // The side panel's field boxes show the same centre and field as the legend.
    if (m_sidePanel)
        m_sidePanel->followView();
    if (m_objectInfo)
        m_objectInfo->followView();
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return;
    // The nine boxes are named txtLgdEquaPos(0) to txtLgdEquaPos(8), with the array index inside
    // the name. A box the window does not have is passed over.
    for (int i = 0; i < 9; ++i)
        if (QLineEdit *box = w->legendBox(QStringLiteral("txtLgdEquaPos(%1)").arg(i)))
            box->setText(t.equatorialPosition[i]);
    if (QLineEdit *box = w->legendBox(QStringLiteral("txtLgdField")))
        box->setText(t.field);
}

// Connects the application's start-up hooks to the services. The lambdas hold references and this,
// so the hooks must not be called once the services are destroyed. With a QApplication it also
// makes the options dialog.
void ProgramServices::wire()
{
    StartupHooks &h = m_app.hooks;
    Application &app = m_app;
    chart::ChartEngine &engine = m_chart->engine;
    chart::ChartDrawing &drawing = *m_drawing;
    chart::ChartCommands &commands = *m_commands;
    // A hook that is already set wins, so a replacement has to be put in before wire() runs.
    // Calling wire() a second time does not change what the first call filled.
    auto fill = [](auto &hook, auto value) {
        if (!hook)
            hook = value;
    };

    fill(h.loadConstellationNames, [&engine] { engine.LoadReferenceLists(); });
    fill(h.loadColourLookup, [&engine] { engine.ReadColourLookup(); });
    fill(h.resetHorizonViewDirection, [&engine] { engine.viewController().ResetHorizonViewDirection(); });
    fill(h.checkDataFolder, [&engine, &app, &drawing] {
        engine.folderChecks().CheckDataFolder(app.state().LibraryMessagesOn);
        // The flag is copied to the drawing after the check, so the drawing gets the value that
        // holds once the folder has been looked at.
        drawing.DataFolderValid = app.state().LibraryMessagesOn;
    });
    // Fills m_locations, which updateObserverSite below hands on to find the site. At start this
    // hook therefore has to run before that one.
    fill(h.loadLocations, [this, &app] {
        core::LocationSources sources{app.state().DocumentsFolder, app.state().WorkFolder,
                                      app.params().get(core::StrKey::Catalog_path),
                                      app.state().LibraryMessagesOn == -1};
        core::LoadLocations(m_locations, sources, app.messages());
    });
    fill(h.updateObserverSite, [this, &app] {
        // The site is updated even without a window; only the returned caption needs the label.
        const QString caption = core::UpdateObserverSite(app.site(), app.params(), m_locations, visibilityHooks);
        if (app.mainWindow())
            if (QLabel *loc = app.mainWindow()->label(QStringLiteral("lblLoc")))
                loc->setText(caption);
    });
    // Takes the observer's site as updateObserverSite left it, so after a change of place that
    // hook has to run first.
    fill(h.updateChartInstant,
         [this, &app] { core::UpdateChartInstant(app.instant(), app.site(), app.params(), m_clock, visibilityHooks); });
    fill(h.updateHorizonCentre, [&engine, &app] {
        engine.viewController().UpdateHorizonCentre(app.params().get(core::DblKey::Az),
                                                   app.params().get(core::DblKey::Alt));
    });
    fill(h.validateView, [&engine] { return engine.ValidateView(); });
    fill(h.resetViewCentreAndField, [&engine] { engine.viewController().ResetViewCentreAndField(); });
    fill(h.setProjectionScale,
         [&engine](float width, float height) { engine.viewController().SetProjectionScale(width, height); });
    fill(h.computeChart, [&engine](std::int16_t record, std::int16_t fieldOnly) { engine.ComputeChart(record, fieldOnly); });
    fill(h.refreshChart, [&engine](std::int16_t recentre, std::int16_t record) { engine.RefreshChart(recentre, record); });
    // The returned texts go through the same function as those the engine reports by itself, so
    // the legend boxes, the side panel and the object information are brought up to date together.
    fill(h.updateLegendTexts, [this, &engine] { showLegend(engine.UpdateLegendTexts()); });
    fill(h.chartDrawn, [this, &engine] {
        // The engine finishes its own part first; then the lists for picking are copied, so a
        // click meets the places of the drawing just made.
        engine.ChartDrawn();
        takeAsteroidCometPlaces();
    });
    chart::SolarSystemService &solar = *m_solarSystem;
    // The order matters: the solar system service is told only when the image holds the finished
    // chart.
    fill(h.drawChart, [&drawing, &solar](QImage &image) {
        drawing.draw(image);
        solar.chartDrawn(image);
    });
    fill(h.initSolarSystem, [&solar] { solar.solsys().InitSolarSystem(); });
    fill(h.computeSolarSystemPositions, [&solar] { solar.solsys().ComputeSolarSystemPositions(); });
    fill(h.drawSolarSystem, [&solar] { solar.drawOnMainChart(); });
    // A redraw asked for outside the engine (night vision, the delayed planet redraw) also
    // makes the markers forget the positions the drawing wipes.
    fill(h.resetMarkers, [&engine] { engine.markers().beginRedraw(); });
    fill(h.blinkTick, [&engine] { return engine.markers().BlinkTick(); });
    fill(h.loadExtendedObjects, [&drawing] { drawing.loadExtendedObjects(); });
    fill(h.loadExtendedObjectNames, [&drawing] { drawing.loadExtendedObjectNames(); });
    fill(h.resetAsterismsLoadState, [&drawing] { drawing.layers().asterisms.ResetLoadState(); });
    // Hands the refraction setting to the computation library. Changing the parameter alone does
    // not reach the library, so this hook has to be called after such a change.
    fill(h.updateRefractionInLibrary,
         [&app] { vur::UpdateRefractionInDLL(app.params().get(core::IntKey::Refraction_used)); });
    // Offers the entry to one handler after another and stops at the first that takes it: options,
    // chart mouse, text buffer, file associations, satellites, element database. What is left goes
    // to the chart commands. If two handlers know the same entry, the earlier one gets it.
    fill(h.menuCommand, [this, &commands](const QString &entry) {
        if (entry == QLatin1String("OptionsMenuItem")) {
            ShowOptionsDialog(-1);
            return;
        }
        if (m_mouse && m_mouse->menuCommand(entry))
            return;
        // Without a text buffer this entry is not dropped but goes on to the handlers below.
        if (m_textBuffer && entry == QLatin1String("TextBufferMenuItem")) {
            m_textBuffer->ToggleTextBuffer();
            return;
        }
        if (entry == QLatin1String("FileAssociationMenuItem")) {
            options::FileAssociationsDialog dialog(m_app.messages(), QCoreApplication::applicationFilePath(),
                                                   options::XdgFolders::fromEnvironment(), m_app.mainWindow());
            dialog.exec();
            return;
        }
        // The tests have effects, as each command() call may carry the entry out. The element
        // database is asked only when the satellites refused, and Run is reached only when both
        // did.
        if (!m_satellites->command(entry) && !m_elementDatabase->command(entry))
            commands.Run(entry);
    });
    // A build never runs inside a development environment: icons and the wheel always apply.
    fill(h.isRunningInIde, [] { return false; });
    // Without a side panel this hook stays empty, so a caller has to test it before the call.
    if (m_sidePanel)
        fill(h.prepareSidePanel, [this] { m_sidePanel->Prepare_2I_interface(); });
    if (m_mouse) {
        // A character command sent to the chart by another window (the observation list's map
        // button, the visibility window's keys): the chart's own character handler, which acts
        // while the chart holds the keyboard. Keys typed on the main window reach that handler
        // through the chart's key preview, not through this hook.
        fill(h.chartCharacter, [this](QChar c) {
            // What Form_KeyPress did is not passed on: this hook answers true for each character,
            // while the one set without a mouse returns the result of KeyCharacter.
            m_mouse->interaction().Form_KeyPress(c);
            return true;
        });
        // The orbit view is looked up at each switch, and the cast gives null when there is none.
        // A window opened later is brought into line by openOrbitView, which reads the wheel state
        // itself.
        m_mouse->wheelSwitches.orbitView = [this](bool on) {
            if (auto *v = qobject_cast<chart::OrbitViewWindow *>(m_orbitView.data()))
                v->setWheelHooked(on);
        };
        fill(h.hookWheels, [this] { m_mouse->hookWheel(); });
        fill(h.unhookWheels, [this] { m_mouse->unhookWheel(true); });
    } else {
        fill(h.chartCharacter, [&commands](QChar c) { return commands.KeyCharacter(c); });
    }
    // This hook and the next two build the handlers anew at each call, so they carry the owCommand
    // hook as it stands at that moment and not as it was during wiring.
    fill(h.isImageProcessingStart,
         [this, &app] { return core::IsImageProcessingStart(app.arguments(), startArgumentHandlers()); });
    fill(h.isTarvStart, [this, &app] { return core::IsTarvStart(app.arguments(), startArgumentHandlers()); });
    fill(h.processStartArguments,
         [this, &app] { core::ProcessStartArguments(app.arguments(), startArgumentHandlers(), app.messages()); });
    fill(h.resetChartState, [this, &engine] {
        engine.IdentificationTargetShown = -1;
        if (m_mouse)
            m_mouse->interaction().picker.ResetCurrentObject();
        // -1000 lies outside any azimuth or altitude, so no real direction can equal the
        // remembered one after a reset.
        engine.viewController().LastHorizonAz = -1000.0;
        engine.viewController().LastHorizonAlt = -1000.0;
        engine.viewController().ResetViewHistory();
    });
    // The sizes are assigned into the existing member, so a reference to m_fieldMarkerSizes given
    // out in the constructor stays valid and shows the loaded values.
    fill(h.loadFieldMarkerMemory,
         [this](const core::ParamStore &store) { m_fieldMarkerSizes = chart::FieldMarkerSizes::fromStore(store); });
    fill(h.saveFieldMarkerMemory, [this](core::ParamStore &store) { m_fieldMarkerSizes.toStore(store); });
    // Neither a restart nor the summer-time question is asked for here, whereas the same load from
    // a start argument passes true for the restart.
    fill(h.loadConfiguration, [this](const QString &path) { loadConfiguration(path, false, false); });
    fill(h.internetConnected, [] { return options::GetInternetConnectionState(); });
    fill(h.requestLatestVersionPage, [this, &app] {
        // Made on the first request and kept as a member, so the object lives on after the hook
        // returns and later requests use it again.
        if (!m_versionCheck)
            m_versionCheck = std::make_unique<options::VersionCheck>(app.params(), app.messages());
        m_versionCheck->RequestLatestVersionPage();
    });
    // The options dialog exists hidden from start-up on: the tool-bar builder and the
    // location loader reach its controls before any command opens it.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        options();
        // Without the Sun's ecliptic data the options offer neither the ecliptic nor the
        // equator.
        m_solarSystem->solsys().hooks.eclipticAvailable = [this](bool available) {
            for (const char *name : {"chkSolsysEcliptic", "chkSolsysEquator"})
                if (auto *box = options().dialog().findChild<QCheckBox *>(QString::fromLatin1(name))) {
                    // The tick is removed only when the data are missing. When they become
                    // available again the box is enabled but stays without a tick, and the user
                    // has to set it anew.
                    if (!available)
                        box->setChecked(false);
                    box->setEnabled(available);
                }
        };
    }
    // find() is called inside the lambda, so wiring does not yet make the find service; the first
    // opening of its window does.
    fill(h.openFind, [this] { find().ShowFindWindow(); });
    fill(h.openHandController, [this] { m_telescopeWindows->ShowHandController(); });
    info::ObjectInformationService &info = *m_objectInfo;
    fill(h.loadDeepSkyNames, [&info] { info.LoadDeepSkyNames(); });
    fill(h.clearObjectInformation, [&info] { info.ClearObjectInformation(); });
    fill(h.showInfoWindow, [&info] { info.showInfoWindow(); });
    fill(h.openField, [&info] { info.ShowFieldWindow(); });
    fill(h.sidePanelShowsObject, [&info] { return info.hasObject(); });
    fill(h.updateObjectCoordinates, [&info] { info.UpdateObjectHorizontalCoordinates(); });
}

core::StartArgumentHandlers ProgramServices::startArgumentHandlers()
{
    // Every argument has its target here; the dispatch says one found unset as a fault of the
    // program.
    core::StartArgumentHandlers handlers;
    handlers.loadConfiguration = [this](const QString &path) { loadConfiguration(path, true, false); };
    handlers.owCommand = m_app.hooks.owCommand;
    handlers.imageProcessing = [this] { m_picture->ShowImageProcessing(); };
    // wired.observatory is read when the argument is carried out, so the wiring list must have set
    // it by then.
    handlers.console = [this] { wired.observatory->ShowConsole(); };
    // Only the path is used; the second string that comes with the argument is ignored.
    handlers.openImage = [this](const QString &path, const QString &) { m_picture->OpenImage(path); };
    handlers.updateElements = [this] {
        // The update runs without the user, then the program ends as an ordinary exit does,
        // with the update's status.
        const int status = m_elementDatabase->runBatchUpdateHeadless();
        // QCoreApplication::exit has no effect before the event loop runs, and start arguments can
        // be handled earlier than that. The zero timer fires once the loop is running. The window
        // is closed first, and exit then gives the program the update's status, which is captured
        // by value because the handler has returned by that time.
        QTimer::singleShot(0, [this, status] {
            if (auto *w = m_app.mainWindow())
                w->close();
            QCoreApplication::exit(status);
        });
    };
    return handlers;
}

// Gathers what core::LoadConfiguration needs, the settings, the messages, the work folder and a
// set of host callbacks, and runs it at the end. The context is local and the callbacks refer to
// this object and the application, so they are meant for the length of that call.
void ProgramServices::loadConfiguration(const QString &path, bool restart, bool askSummerTime)
{
    Application &app = m_app;
    core::ConfigurationContext ctx{app.params(), app.messages(), app.state().WorkFolder, QString(), {}};
    core::ConfigurationHost &host = ctx.host;
    host.writeSettings = [&app](const core::ParamStore &store, const QString &file) {
        app.writeSettingsFile(store, file);
    };
    // This is a plain copy, so a hook that is not set arrives empty in the host, as does the wheel
    // hook below.
    host.loadBackgroundImageList = app.hooks.loadBackgroundImageList;
    // Comes after the copy above, so a member that both of them set keeps the value of the
    // background image service.
    backImages().fillConfigurationHost(host);
    host.unhookWheels = app.hooks.unhookWheels;
    // Whether the PC's clock runs on summer time now: "1", another text for no, empty when the
    // helper could not tell.
    host.askSummerTime = [this] {
        return m_scripts->RunPythonHelper(core::PythonSummerTime, QStringLiteral("qor_ephem.py"),
                                          {QStringLiteral("is_dst")}, 3.0f, false,
                                          m_app.params().get(core::IntKey::Python_enable) == 1);
    };
    host.restart = [&app] {
        // A view that cannot be repaired ends the program, as at the first start.
        if (!app.start() && !app.ended())
            app.EndAtOnce();
    };
    core::LoadConfiguration(ctx, path, restart, askSummerTime);
}

} // namespace qor::app
