/*
 * Creates the observatory's windows on first request and wires them to the chart, the settings,
 * the secret service and the rest of the program through callbacks. The console made by window()
 * is the centre: the options dialog, the FTP image sessions and the program editor's commands
 * reach its controller link through it. Credentials go through credential() and setCredential(),
 * which share the set of keys stored during this run. In the other direction, the mount's
 * position, the chart hooks and the computed timetable reach the chart engine and the observation
 * list. Nearly all the callbacks capture this service, so it has to live as long as the windows
 * that call them.
 */
#include "observatory/wiring/observatoryservice.h"
#include "core/folders.h"

#include "chart/compute/chartengine.h"
#include "core/http.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "info/datetimeexchange.h"
#include "observatory/console/allskytimer.h"
#include "observatory/link/credentials.h"
#include "observatory/programs/positions.h"
#include "observatory/programs/programdates.h"
#include "observatory/programs/timetable.h"
#include "observatory/windows/programeditorwiring.h"
#include "obslist/wiring/observationlistservice.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/console/focusing.h"
#include "observatory/windows/consolecommands.h"
#include "libraries/vur/vur.h"
#include "observatory/windows/camerapanel.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

namespace qor::observatory {

using core::IntKey;

namespace {

// Alone (start argument "/tarv"), the console is the program: closing it ends Qor as the main
// window's close does (settings saved).
class EndsTheRunOnClose : public QObject {
public:
    // The alone test is copied but the window registry is kept by reference, so the registry must
    // outlive this filter. The parent owns the filter and deletes it.
    EndsTheRunOnClose(const std::function<bool()> &alone, core::ProgramWindows &windows, QObject *parent)
        : QObject(parent), m_alone(alone), m_windows(windows)
    {
    }
    // The base class answers false, so the close event still reaches the console after this filter
    // has seen it, and the console's own close handling runs as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The question is put at every close rather than once at creation. An empty function
        // counts as not alone, and the close then has no further effect here.
        if (event->type() == QEvent::Close && m_alone && m_alone()) {
            QPointer<QWidget> main = m_windows.mainWindow();
            // The zero delay lets the console finish its own close event before the program starts
            // to end. The main window is held by a QPointer because it may be gone by the time the
            // timer fires.
            QTimer::singleShot(0, [main] {
                if (main)
                    main->close();
                // Quitting comes after the main window's close, so that the close handling there
                // runs first. It is also reached when there is no main window at all, which would
                // otherwise leave the program running.
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_alone;
    core::ProgramWindows &m_windows;
};

} // namespace

// Nothing is opened here: the console, the dialogs and the image sessions are built when first
// asked for. The engine is kept by reference and must outlive the service.
ObservatoryService::ObservatoryService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links))
{
}

ObservatoryService::~ObservatoryService()
{
    // The pointer is null when the console was never made or when its parent, the main window, has
    // already deleted it; deleting null does nothing.
    delete m_window.data();
}

// Returns a credential from one of two places: straight from the secret store for a key set during
// this run, otherwise through ReadCredential(), which is given the settings as well as the store.
QString ObservatoryService::credential(core::StrKey key)
{
    // The settings may still hold an older value, since setCredential() clears it only when the
    // store reports Done. After a new FTP user is set without a secret service, for example, this
    // test makes the new one count, not the one left in the settings.
    if (m_credentialsSet.contains(int(key)))
        return m_secrets.password(QString::fromLatin1(core::paramKey(key)));
    const observatory::CredentialRead r = observatory::ReadCredential(m_ctx.params, key, m_secrets);
    // The flag is shared by all keys, so the notice is logged once and not again for each
    // credential. The console is tested, not created, because a log line is no reason to build it.
    if (r.sessionOnly && !m_sessionOnlySaid) {
        m_sessionOnlySaid = true;
        if (m_window)
            m_window->link().LogMessage(m_ctx.texts.text(10054));
    }
    return r.value;
}

QStringList ObservatoryService::publicAddressServices() const
{
    return observatory::PublicAddressServicesFrom(m_ctx.params.get(core::StrKey::Tarv_public_ip_services));
}

void ObservatoryService::setCredential(core::StrKey key, const QString &value)
{
    // The parameter's key name serves as the secret's name too; credential() looks it up under the
    // same name, so the two must stay alike.
    const core::SecretStore::Status status = m_secrets.setPassword(QString::fromLatin1(core::paramKey(key)), value);
    // The key is marked whatever the status was, because from now on credential() has to read this
    // value and not the one in the settings.
    m_credentialsSet.insert(int(key));
    // A legacy value is obsolete once the secret service holds the new one; without a secret
    // service it stays for the next run, the new value lasting this run only.
    if (status == core::SecretStore::Status::Done)
        m_ctx.params.set(key, QString());
}

// Builds the dialog and its model once and returns the same dialog afterwards. The dialog is given
// the console, so asking for the options also creates the console when there is none yet.
observatory::TarvOptionsDialog &ObservatoryService::optionsDialog()
{
    if (!m_options) {
        observatory::TarvOptionsHost h;
        h.readCredential = [this](core::StrKey k) { return credential(k); };
        h.writeCredential = [this](core::StrKey k, const QString &v) { setCredential(k, v); };
        // This password goes straight to the secret store without credential(), so no settings
        // parameter is consulted or cleared. The name must match the one that the all-sky services
        // read in window().
        h.readAllSkyPassword = [this] { return m_secrets.password(QStringLiteral("Tarv_allsky_http_password")); };
        h.writeAllSkyPassword = [this](const QString &v) { m_secrets.setPassword(QStringLiteral("Tarv_allsky_http_password"), v); };
        h.consoleConnected = [this] { return m_window && m_window->link().isConnected(); };
        // The console's full disconnection (cooler, camera, mount and cloud sensor first).
        h.disconnectConsole = [this] {
            if (m_window)
                observatory::ConsoleOf(*m_window).Disconnect();
        };
        h.filterListsChanged = [this] {
            if (m_window)
                if (observatory::ConsoleCommandsPanel *p = observatory::CommandsOf(*m_window))
                    p->reloadFilterLists();
        };
        h.resetPollSchedule = [this] {
            if (m_window)
                m_window->link().OptionsApplied();
        };
        // With a port of 0 or less nothing is polled and the timer is not started. Otherwise one
        // tick runs at once, so the new settings show without waiting for the timer.
        h.powerSwitchTick = [this] {
            if (!m_window)
                return;
            observatory::ControllerLink &link = m_window->link();
            if (m_ctx.params.get(core::LngKey::Tarv_ipps_port) > 0) {
                link.PowerSwitchTick();
                // Starting a running QTimer again would begin its interval anew and put off the
                // next tick, hence the test.
                if (!link.powerSwitchTimer().isActive())
                    link.powerSwitchTimer().start();
            }
        };
        h.publicAddress = [this] {
            // The list of services is read from the settings at each call, so an edited list takes
            // effect without rebuilding the dialog.
            return observatory::PublicAddressFrom(publicAddressServices(),
                                                  [this](const QString &url) { return m_rest.RestGet(1, url, 3); });
        };
        h.resetTempServer = [this] { window().link().ResetTempServer(); };
        // The host is moved into the model, so its callbacks must all be set above this line. The
        // model comes before the dialog, which is handed a reference to it, while the service
        // keeps the ownership.
        m_optionsModel = std::make_unique<observatory::TarvOptionsModel>(m_ctx.params, m_ctx.messages, std::move(h));
        m_options = new observatory::TarvOptionsDialog(*m_optionsModel, m_ctx.texts, &window());
    }
    return *m_options;
}

// Creates the FTP sessions once for the whole service; the camera feeds and the all-sky camera use
// the same object. The callbacks look up the console at the time of the call and do without it
// when it is gone.
observatory::ImageSessions &ObservatoryService::imageSessions()
{
    if (!m_imageSessions) {
        observatory::TarvWindow &w = window();
        observatory::ImageSessionServices s;
        // The FTP host is the name the link's socket was told to connect to, so images come from
        // the same machine as the controller. Without a console or a socket it is an empty string.
        s.controllerHost = [this](int index) {
            QAbstractSocket *socket = m_window ? m_window->link().socket(index) : nullptr;
            return socket ? socket->peerName() : QString();
        };
        s.ftpUser = [this] { return credential(core::StrKey::Tarv_ftp_user); };
        s.ftpPassword = [this] { return credential(core::StrKey::Tarv_ftp_password); };
        s.log = [this](const QString &text) {
            if (m_window)
                m_window->link().LogMessage(text);
        };
        s.errorBox = [this](int first, int second) { m_ctx.messages.MsgRes2(first, second, -1); };
        s.showNoImage = [this](const QString &label, const QString &text) {
            if (!m_window)
                return;
            // The cell is copied, changed and put back, which keeps its other fields; insert()
            // replaces the entry of the same label. The window is told last, because it shows what
            // the state holds at that moment.
            observatory::Cell cell = m_window->link().state().cell(label);
            cell.caption = text;
            cell.visible = true;
            m_window->link().state().cells.insert(label, cell);
            m_window->cellChanged(label);
        };
        m_imageSessions = std::make_unique<observatory::ImageSessions>(m_ctx.params, m_ctx.texts,
                                                                       w.link().state().capabilities, std::move(s));
    }
    return *m_imageSessions;
}

void ObservatoryService::ShowOptions(int page)
{
    optionsDialog().open(page);
}

// Shows the remote mount's position on the chart, or removes it. The console's link calls this
// through the remoteMountMarker service set in window().
void ObservatoryService::drawRemoteMarker(double ra, double dec, int image)
{
    chart::ChartMarkers &markers = m_engine.markers();
    // A coordinate of -1000 or less means that there is no position. One such value is enough: the
    // marker is erased if shown, and the view stays as it is.
    if (ra <= -1000 || dec <= -1000) {
        if (markers.TelescopeMarkerShown)
            markers.EraseTelescopeMarker();
        return;
    }
    QWidget *w = m_ctx.windows.mainWindow();
    if (!w || !w->isVisible())
        return;
    // A marker drawn with another picture is erased before the new one is drawn. With the same
    // picture, DrawTelescopeMarker() is called directly.
    if (markers.TelescopeMarkerShown && markers.TelescopeMarkerPicture != image)
        markers.EraseTelescopeMarker();
    const chart::ChartView &v = m_engine.view();
    const chart::PlanePoint xy = m_engine.skyToPlane(ra, dec);
    const float px = v.pictureX(xy.x), py = v.pictureY(xy.y);
    // The picture's size is twice its centre: a centre of 400, 300 gives 800 by 600. A marker at x
    // = 810 is then outside, while one at exactly 800 still counts as inside.
    const float width = 2.0f * v.ScreenCentreX, height = 2.0f * v.ScreenCentreY;
    const bool outside = px < 0 || py < 0 || px > width || py > height;
    // With automatic tracking on, a mount that has left the picture recentres the chart with the
    // field size unchanged, and no marker is drawn in this call. Otherwise the marker routine is
    // called with -1 to say that the position lies outside.
    if (outside && m_ctx.params.get(IntKey::Thc_auto_tracking) == 1)
        m_engine.SetView(float(ra), float(dec), v.FieldWidth, v.FieldHeight);
    else
        markers.DrawTelescopeMarker(outside ? -1 : 0, px, py, std::int16_t(image));
}

// Returns the console and builds it on the first call, without showing it; ShowConsole() does
// that. Other methods call this just to reach the link, so a first call may come from the options
// or the program editor.
observatory::TarvWindow &ObservatoryService::window()
{
    if (!m_window) {
        observatory::LinkServices s;
        // The longitude comes first in the pair, then the latitude.
        s.observerSite = [this] {
            const auto &site = m_ctx.site;
            return std::pair<double, double>(site.Longitude, site.Latitude);
        };
        // An unset link gives false, so the caller sees that no location was selected.
        s.selectLocation = [this](const QString &name) {
            return m_links.selectLocation && m_links.selectLocation(name);
        };
        s.setSiteDegrees = [this](double westLongitude, double latitude) {
            if (m_links.setSiteDegrees)
                m_links.setSiteDegrees(westLongitude, latitude);
        };
        s.chartFollowsPcClock = [this] { return m_ctx.params.get(IntKey::Date_PC_time) != 0; };
        s.usePcClock = [this] {
            if (m_links.usePcClock)
                m_links.usePcClock();
        };
        s.remoteMountMarker = [this](double ra, double dec, int image) { drawRemoteMarker(ra, dec, image); };
        s.workFolder = [this] { return m_ctx.workFolder; };
        // The credentials are fetched when the link asks for them, not copied here, so a password
        // changed in the options applies without making the console anew.
        s.connectPassword = [this] { return credential(core::StrKey::Tarv_connect_password); };
        s.roofPassword = [this] { return credential(core::StrKey::Tarv_roof_password); };
        s.ippsUser = [this] { return credential(core::StrKey::Tarv_ipps_user); };
        s.ippsPassword = [this] { return credential(core::StrKey::Tarv_ipps_password); };
        s.httpGet = [this](const QString &url, int timeout) { return m_rest.RestGet(2, url, timeout); };
        s.publicAddress = [this] {
            return observatory::PublicAddressFrom(publicAddressServices(), [this](const QString &url) {
                return m_rest.RestGet(1, url, 3);
            });
        };
        // Decided once, at creation: alone, the console has no parent and no main-window switch.
        // Otherwise the main window is its parent and will delete it along with itself.
        const bool alone = m_links.consoleAlone && m_links.consoleAlone();
        QWidget *parent = alone ? nullptr : m_ctx.windows.mainWindow();
        m_window = new observatory::TarvWindow(m_ctx.params, m_ctx.texts, m_ctx.messages.sink(), std::move(s), parent);
        // Closing must only hide the console: the link, its state and the callbacks wired below
        // belong to an object that is used again at the next showing.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The camera feeds read the video server's credentials from the secret service and
        // open the FTP image sessions of the webcams and the all-sky camera.
        if (observatory::CameraPanel *cameras = m_window->cameraPanel()) {
            observatory::CameraFeedServices &fs = cameras->feeds().services();
            fs.credential = [this](core::StrKey key) { return credential(key); };
            fs.imageSessions = [this]() -> observatory::ImageSessions & { return imageSessions(); };
        }
        // The filter is installed in both cases and decides for itself at each close. Being a
        // child of the console, it disappears with it.
        m_window->installEventFilter(new EndsTheRunOnClose(m_links.consoleAlone, m_ctx.windows, m_window));
        QObject::connect(m_window, &observatory::TarvWindow::optionsRequested, m_window, [this](int page) { ShowOptions(page); });
        QObject::connect(m_window, &observatory::TarvWindow::programEditorRequested, m_window, [this] { ShowProgramEditor(); });
        // The main window's switch (window 8); alone ("/tarv") the console has none.
        m_window->setWindowAloneShown(!alone);
        m_window->mainWindowVisible = [this] { return m_ctx.windows.mainWindow() && m_ctx.windows.mainWindowVisible(); };
        QObject::connect(m_window, &observatory::TarvWindow::windowAloneClicked, m_window, [this] {
            QWidget *main = m_ctx.windows.mainWindow();
            if (!main)
                return;
            // The callback runs before the painting, since the switch's colour is taken from the
            // main window's visibility afterwards. Painted earlier, it would show the state before
            // the click.
            if (m_links.windowAloneClicked)
                m_links.windowAloneClicked();
            m_window->paintWindowAlone(main->isVisible());
        });
        // The place is stored before the console is hidden, while the window still stands as the
        // user left it.
        m_ctx.windows.registerToolWindow(QStringLiteral("fmTarv"), m_window, [this] {
            m_window->storePlaces();
            m_window->hide();
        });
        // The all-sky camera: the sky for its exposures, the web server's password from the
        // secret service (the camera's factory password until the user stores another), the
        // FTP session of the PC's camera.
        observatory::AllSkyServices &allSky = observatory::AllSkyOf(*m_window).services();
        // The function is tested at each call, so it may be set after the console was made. Until
        // then the camera gets a default sky.
        allSky.sky = [this] { return allSkySky ? allSkySky() : observatory::AllSkySky{}; };
        allSky.httpPassword = [this] {
            const QString stored = m_secrets.password(QStringLiteral("Tarv_allsky_http_password"));
            return stored.isEmpty() ? QStringLiteral("melk_vorbin") : stored;
        };
        // imageSessions() calls window() in turn. That call returns at once because m_window is
        // already set, so this line must stay below the console's creation.
        allSky.sessions = &imageSessions();
        // The console's chart: its instant for the slew checks, its view for the focusing star.
        observatory::ConsoleOf(*m_window).chart = consoleChart();
        // The focus commands are found by their object name. If the name changed on one side
        // alone, the search would give null and they would silently be left without chart hooks.
        if (auto *focus = m_window->findChild<observatory::FocusCommands *>(QStringLiteral("focusCommands")))
            focus->chart = consoleChart();
        // The delayed exposure's date: the date and time dialog on a Julian day, the PC clock as
        // it reads for its Now button.
        if (observatory::ConsoleCommandsPanel *panel = observatory::CommandsOf(*m_window))
            panel->chooseDate = [this](double julianDay) -> std::optional<double> {
                // No date is returned when the dialog is not linked, fails or is cancelled. The
                // exchange's flags use -1 for yes and 0 for no.
                if (!m_links.editDateTime)
                    return std::nullopt;
                info::DateTimeExchange x;
                x.FromJulianDay = -1;
                x.JulianDay = julianDay;
                x.PcClockAsIs = -1;
                x.DateOnly = 0;
                if (!m_links.editDateTime(x) || x.Cancelled == -1)
                    return std::nullopt;
                return vur::Date2JulianDay(x.Date);
            };
    }
    return *m_window;
}

namespace {

// The position buttons of the program editor: mode 0 the identified object, 1 the chart
// centred on the position, 2 a focus star, 3 the chart centre, 4 the test point (row -1: the
// sequence's own position, 0..7 a focus row).
void ProgramPosition(const core::ServiceContext &ctx, chart::ChartEngine &engine,
                     const std::function<const vur::ChartObject *()> &currentObject, int row, int mode,
                     observatory::SequenceFormModel &model)
{
    using observatory::PositionBoxes;
    // The six boxes run in a fixed order, 0 to 2 for the right ascension and 3 to 5 for the
    // declination. The reader below relies on the same order.
    const auto write = [&model](int r, const PositionBoxes &b) {
        auto &boxes = model.positionBoxes(r);
        const QString texts[6] = {b.raH, b.raM, b.raS, b.decD, b.decM, b.decS};
        for (int i = 0; i < 6; ++i)
            boxes[std::size_t(i)].text = texts[i];
    };
    // Gives an empty result when the boxes do not hold a position; the modes that read one then
    // stop without changing the chart or the boxes.
    const auto read = [&model](int r) {
        const auto &b = model.positionBoxes(r);
        return observatory::ReadSequencePosition({b[0].text, b[1].text, b[2].text, b[3].text, b[4].text, b[5].text});
    };
    switch (mode) {
    case 0: { // the object identified on the chart
        const vur::ChartObject *current = currentObject ? currentObject() : nullptr;
        // An object with a coordinate of -1000 or less has no position, so it gets the same
        // message as no object at all.
        if (!current || current->RightAscension <= -1000 || current->Declination <= -1000) {
            ctx.messages.MsgRes(8458, 0);
            return;
        }
        write(row, observatory::RadiansToPositionBoxes(current->RightAscension, current->Declination));
        return;
    }
    case 1: { // the chart centred on the position
        const auto position = read(row);
        if (!position)
            return;
        const chart::ChartView &v = engine.view();
        engine.SetView(float(position->first), float(position->second), v.FieldWidth, v.FieldHeight);
        if (QWidget *w = ctx.windows.mainWindow(); w && w->isVisible())
            w->activateWindow();
        return;
    }
    case 2: { // a focus star around the sequence's own target
        // The target is read from row -1 whatever row was clicked, and the star is written into
        // the clicked row. For row 3, the search runs around the sequence's own position and fills
        // the boxes of row 3.
        const auto target = read(-1);
        if (!target)
            return;
        const observatory::FocusStarResult star = observatory::FindFocusStar(
            target->first, target->second, ctx.params.get(core::StrKey::Tarv_focus_mag),
            ctx.params.get(core::SngKey::Tarv_focus_mag_tolerance), row, ctx.params.get(IntKey::South_origin_az));
        // A result of 0 is a star found and 1 gives an information message; other values show the
        // search's own error text. The boxes change only in the first case.
        if (star.found == 0)
            write(row, observatory::RadiansToPositionBoxes(star.ra, star.dec));
        else if (star.found == 1)
            ctx.messages.MsgInfoRes(8685);
        else
            ctx.messages.MsgRes(star.errorText, -1);
        return;
    }
    case 3: { // the chart centre
        const core::ParamStore &p = ctx.params;
        // De_negzero goes along with the degrees because an integer 0 carries no sign: -0° 30' and
        // +0° 30' both have 0 degrees.
        write(row, observatory::ChartCentreBoxes(p.get(IntKey::Ra_h), p.get(IntKey::Ra_m), p.get(IntKey::Ra_s),
                                                 p.get(IntKey::De_d), p.get(IntKey::De_m), p.get(IntKey::De_s),
                                                 p.get(IntKey::De_negzero)));
        return;
    }
    default: { // the test point, azimuth 314° and altitude 42°
        // The point is fixed in the sky above the site, so its right ascension and declination
        // depend on the chart's instant and place. Modes other than 0 to 3 all end here.
        const auto [ra, dec] = observatory::TestPointJ2000(ctx.instant, ctx.site);
        write(row, observatory::RadiansToPositionBoxes(ra, dec));
        return;
    }
    }
}

} // namespace

// Builds the editor once with its services, then shows it and brings it to the front. Later calls
// do only the latter, so the program being edited is kept.
void ObservatoryService::ShowProgramEditor()
{
    if (!m_programEditor) {
        observatory::ProgramEditorServices s;
        s.localJulianDayNow = [] { return observatory::JulianDayOfLocalClock(QDateTime::currentDateTime()); };
        // The .tarv dialogs: no overwrite question and no default extension, as typed.
        const auto filter = [this] {
            // Keeps the part before the first bar and the whole text when there is none: "Programs
            // (*.x)|*.x" becomes "Programs (*.x)". Qt wants the filters in this form, joined by
            // two semicolons.
            const auto qtFilter = [](QString f) {
                const int bar = f.indexOf(u'|');
                return bar >= 0 ? f.left(bar) : f;
            };
            return qtFilter(m_ctx.texts.text(8453)) + QStringLiteral(";;") + qtFilter(m_ctx.texts.text(8454));
        };
        // The filter function is captured by value because it is a local of this method and the
        // dialogs open later. The editor pointer is read at the call, as it is still null here.
        s.openFileName = [this, filter](const QString &folder) {
            return QFileDialog::getOpenFileName(m_programEditor, QString(), core::FileDialogStart(folder, m_ctx.documentsFolder),
                                                filter(), nullptr, QFileDialog::ReadOnly);
        };
        s.saveFileName = [this, filter](const QString &folder) {
            return QFileDialog::getSaveFileName(m_programEditor, QString(), core::FileDialogStart(folder, m_ctx.documentsFolder),
                                                filter(), nullptr, QFileDialog::DontConfirmOverwrite);
        };
        s.pickDate = [this](double &jd) {
            if (!m_links.editDateTime)
                return false;
            info::DateTimeExchange exchange;
            exchange.FromJulianDay = -1;
            exchange.PcClockAsIs = -1;
            exchange.DateOnly = 0;
            exchange.JulianDay = jd;
            // The caller's date is changed only after the dialog was accepted; on a cancel or a
            // failure it keeps its value.
            if (!m_links.editDateTime(exchange) || exchange.Cancelled != 0)
                return false;
            jd = exchange.JulianDay;
            return true;
        };
        // The observatory commands play their checks with the editor's boxes and send on the
        // console's link; the console is made (not shown) when it was not there yet.
        observatory::WireConsoleCommands(
            s, [this] { return &window(); }, [this] { return static_cast<QWidget *>(m_programEditor.data()); },
            m_ctx.messages.sink(), m_ctx.texts);
        s.timeTable = [this](const observatory::ObservationProgram &p) { ProgramTimeTable(p); };
        s.position = [this](int row, int mode, observatory::SequenceFormModel &model) {
            ProgramPosition(m_ctx, m_engine, m_links.currentObject, row, mode, model);
        };
        // The program's positions on the chart: drawn anew, the main window then has the focus.
        s.positionsShown = [this](bool) {
            // Switching the marks on and off needs the same redraw, so the argument is ignored;
            // the function registered below tells whether there are marks to draw.
            m_ctx.windows.requestChartRedraw();
            if (QWidget *w = m_ctx.windows.mainWindow(); w && w->isVisible())
                w->activateWindow();
        };
        if (m_links.setPositionMarks)
            m_links.setPositionMarks([this] {
                // This is asked while the chart uses the marks, possibly when the editor is gone
                // or has them switched off; the list is then empty. Otherwise the marks come from
                // the editor's current table, not from a copy made earlier.
                if (!m_programEditor || !m_programEditor->positionsShown())
                    return std::vector<ProgramPositionMark>();
                return ProgramPositionMarks(m_programEditor->model().table);
            });
        // A tool window of the main window: it stays above it.
        m_programEditor = new observatory::ProgramEditorWindow(m_ctx.params, m_ctx.texts, m_ctx.messages,
                                                               std::move(s), m_ctx.windows.mainWindow());
    }
    m_programEditor->show();
    m_programEditor->raise();
    m_programEditor->activateWindow();
}

// Computes the timetable of a program for the chart's date and site, replaces the observation list
// with it and opens the scheduler on the result.
void ObservatoryService::ProgramTimeTable(const observatory::ObservationProgram &program)
{
    obslist::ObservationListService &list = m_links.observationList;
    obslist::SchedulerWindow &scheduler = list.window();
    const vur::DateRecord &date = m_ctx.instant.Date;
    observatory::TimeTableInput in;
    in.year = date.Year;
    in.month = date.Month;
    in.day = date.Day;
    in.hour = date.Hour;
    in.minute = date.Minute;
    in.second = date.Second;
    // The calendar fields and the Julian day come from the same date record, so the two forms of
    // the chart's date agree.
    in.chartJulianDay = vur::Date2JulianDay(date);
    in.zoneHours = m_ctx.site.TimeZone;
    in.chartFollowsPcClock = m_ctx.params.get(IntKey::Date_PC_time) != 0;
    const observatory::TimeTable table = observatory::ProduceTimeTable(program, in);

    // The previous list is dropped, not added to, and its Computed mark is reset because the new
    // entries have not been through the scheduler.
    list.list().items.clear();
    list.list().Computed = 0;
    // The night found by the timetable goes into the settings before the scheduler's controls are
    // filled, so that both speak of the same night.
    m_ctx.params.set(IntKey::Scheduler_obsdate_type, 1);
    m_ctx.params.set(IntKey::Scheduler_obsdate_day, std::int16_t(table.nightDay));
    m_ctx.params.set(IntKey::Scheduler_obsdate_month, std::int16_t(table.nightMonth));
    m_ctx.params.set(IntKey::Scheduler_obsdate_year, std::int16_t(table.nightYear));
    scheduler.FillSchedulerControls();
    for (int notice : table.notices)
        m_ctx.messages.MsgInfoRes(notice);
    for (const observatory::TimeTableEntry &e : table.entries) {
        obslist::ObservationListItem item;
        item.Name = obslist::ObservationListText(e.name);
        item.RightAscension = e.ra;
        item.Declination = e.dec;
        item.StartTime = e.start;
        item.Duration = e.duration;
        item.Comment = obslist::ObservationListText(e.comment);
        list.list().items.push_back(item);
    }
    // Entries produced before the error are already in the list at this point, but the scheduler
    // is neither refreshed nor brought up.
    if (table.errorText != 0) {
        m_ctx.messages.MsgRes(table.errorText, 0);
        return;
    }
    scheduler.RefreshObservationList(0);
    list.ShowScheduler();
}

// Makes a set of hooks that read the chart's instant, site and view at each call, so nothing goes
// stale when the chart's date changes. The set holds just this service, so the console and the
// focus commands can each have their own.
observatory::ConsoleChartHooks ObservatoryService::consoleChart()
{
    observatory::ConsoleChartHooks c;
    c.chartJulianDay = [this] { return vur::Date2JulianDay(m_ctx.instant.Date); };
    c.j2000ToChartDate = [this](double ra, double dec) {
        // Direction 1 takes J2000 coordinates to the chart's date; horizontalToJ2000 uses -1 for
        // the way back.
        double r = ra, d = dec;
        vur::Precession(vur::Date2JulianDay(m_ctx.instant.Date), 1, ra, dec, r, d);
        return std::pair<double, double>(r, d);
    };
    c.horizontalOfDate = [this](double ra, double dec) {
        double az = 0, alt = 0;
        vur::Equa2Horiz(m_ctx.params.get(IntKey::South_origin_az), ra, dec, m_ctx.instant.SiderealTime, m_ctx.site,
                        az, alt);
        return std::pair<double, double>(az, alt);
    };
    c.siderealTime = [this] { return m_ctx.instant.SiderealTime; };
    c.horizontalToJ2000 = [this](double az, double alt) {
        double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
        // Horizontal coordinates belong to the equator of date, so they are turned into right
        // ascension and declination of date first and only then precessed to J2000. The steps
        // cannot be swapped.
        vur::Horiz2Equa(az, alt, m_ctx.instant.SiderealTime, m_ctx.site, ra, dec);
        vur::Precession(vur::Date2JulianDay(m_ctx.instant.Date), -1, ra, dec, ra0, dec0);
        return std::pair<double, double>(ra0, dec0);
    };
    c.mainWindowVisible = [this] { return m_ctx.windows.mainWindow() && m_ctx.windows.mainWindowVisible(); };
    c.raiseMainWindow = [this] {
        if (QWidget *w = m_ctx.windows.mainWindow()) {
            // Raising a minimised window does not restore it, so it is brought back to its normal
            // size first.
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
        }
    };
    c.mapField = [this] { return int(m_ctx.params.get(IntKey::Map_field)); };
    c.setMapField = [this](int v) { m_ctx.params.set(IntKey::Map_field, std::int16_t(v)); };
    c.resetViewHistory = [this] { m_engine.ResetViewHistory(); };
    c.updateToolBarToggles = [this] {
        // The toolbar takes -1 for on and 0 for off: a Map_field of 1 gives -1, other values give
        // 0.
        if (m_links.updateToolBarToggles)
            m_links.updateToolBarToggles(m_ctx.params.get(IntKey::Map_field) == 1 ? -1 : 0);
    };
    c.setHorizonViewDirection = [this](int d) { m_engine.viewController().HorizonDirection = std::int16_t(d); };
    c.fieldSize = [this] {
        return std::pair<double, double>(m_engine.view().FieldWidth, m_engine.view().FieldHeight);
    };
    c.setView = [this](double ra, double dec, double w, double h) {
        // The view works in single precision, so the hook's doubles are rounded here.
        m_engine.SetView(float(ra), float(dec), float(w), float(h));
    };
    c.ensureVisible = [this](double ra, double dec, int marker) { m_engine.EnsureVisible(ra, dec, std::int16_t(marker)); };
    return c;
}

void ObservatoryService::ShowConsole()
{
    // Creates the console if needed. Raising and activating also serve a console that is already
    // open behind other windows, where show() alone would change nothing.
    observatory::TarvWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace qor::observatory
