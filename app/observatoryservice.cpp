/*
 * Builds the remote observatory's console, its options dialog and its image sessions on first use,
 * and gives them their services as callbacks. The dialog and the sessions both call window() while
 * being built, so the console exists before either. Credentials are read through credential() and
 * written through setCredential(), which share the record of keys set during this run. Positions
 * reported by the remote mount come back through drawRemoteMarker onto the main window's chart.
 */
#include "app/observatoryservice.h"

#include "app/application.h"
#include "app/chartcommands.h"
#include "app/mainwindow.h"
#include "chart/compute/chartengine.h"
#include "core/http.h"
#include "observatory/link/credentials.h"
#include "libraries/vur/vur.h"
#include "observatory/windows/camerapanel.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>


namespace qor::app {

using core::IntKey;

namespace {

// Alone (start argument "/tarv"), the console is the program: closing it ends Qor as the main
// window's close does (settings saved).
class EndsTheRunOnClose : public QObject {
public:
    EndsTheRunOnClose(Application &app, QObject *parent) : QObject(parent), m_app(app) {}
    // Watches the close without consuming it: the event goes on to the base class, and the console
    // closes as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && m_app.state().StartMode == 2) {
            QPointer<QWidget> main = m_app.mainWindow();
            // The zero timer lets the close event finish before the main window is closed and the
            // program quits. The lambda holds only a guarded pointer, not this filter, so it still
            // works if the console or the main window has gone by then; quit is called even
            // without a main window.
            QTimer::singleShot(0, [main] {
                if (main)
                    main->close();
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Application &m_app;
};

} // namespace

ObservatoryService::ObservatoryService(Application &app, chart::ChartEngine &engine, ChartCommands &commands)
    : m_app(app), m_engine(engine), m_commands(commands)
{
}

ObservatoryService::~ObservatoryService()
{
    // The guarded pointer is null if the window was already deleted along with its Qt parent, and
    // deleting null does nothing.
    delete m_window.data();
}

QString ObservatoryService::credential(core::StrKey key)
{
    // A key set during this run is answered from the secret store alone. Without a secret service
    // the old value is still in the parameters, and reading through ReadCredential could bring it
    // back in place of the new one.
    if (m_credentialsSet.contains(int(key)))
        return m_secrets.password(QString::fromLatin1(core::paramKey(key)));
    const observatory::CredentialRead r = observatory::ReadCredential(m_app.params(), key, m_secrets);
    // One flag serves all keys, so several session-only credentials give at most one message.
    if (r.sessionOnly && !m_sessionOnlySaid) {
        m_sessionOnlySaid = true;
        if (m_window)
            m_window->link().LogMessage(m_app.texts().text(10054));
    }
    return r.value;
}

QStringList ObservatoryService::publicAddressServices() const
{
    return observatory::PublicAddressServicesFrom(m_app.params().get(core::StrKey::Tarv_public_ip_services));
}

void ObservatoryService::setCredential(core::StrKey key, const QString &value)
{
    const core::SecretStore::Status status = m_secrets.setPassword(QString::fromLatin1(core::paramKey(key)), value);
    // Recorded whatever the status, because the new value must count for the rest of the run even
    // when it could not be stored for good.
    m_credentialsSet.insert(int(key));
    // A legacy value is obsolete once the secret service holds the new one; without a secret
    // service it stays for the next run, the new value lasting this run only.
    if (status == core::SecretStore::Status::Done)
        m_app.params().set(key, QString());
}

// The console callbacks test m_window first, so they do nothing when no console exists;
// resetTempServer is the exception and makes one through window().
observatory::TarvOptionsDialog &ObservatoryService::optionsDialog()
{
    if (!m_options) {
        observatory::TarvOptionsHost h;
        h.readCredential = [this](core::StrKey k) { return credential(k); };
        h.writeCredential = [this](core::StrKey k, const QString &v) { setCredential(k, v); };
        h.consoleConnected = [this] { return m_window && m_window->link().isConnected(); };
        h.disconnectConsole = [this] {
            if (m_window)
                m_window->link().Disconnect();
        };
        h.resetPollSchedule = [this] {
            if (m_window)
                m_window->link().OptionsApplied();
        };
        h.powerSwitchTick = [this] {
            if (!m_window)
                return;
            observatory::ControllerLink &link = m_window->link();
            if (m_app.params().get(core::LngKey::Tarv_ipps_port) > 0) {
                link.PowerSwitchTick();
                // The switch is read at once, so a port just entered does not wait for the timer.
                // A running timer is left alone because start() would begin its countdown again.
                if (!link.powerSwitchTimer().isActive())
                    link.powerSwitchTimer().start();
            }
        };
        h.publicAddress = [this] {
            return observatory::PublicAddressFrom(publicAddressServices(),
                                                  [this](const QString &url) { return m_rest.RestGet(1, url, 3); });
        };
        h.resetTempServer = [this] { window().link().ResetTempServer(); };
        // The dialog takes the model by reference, so the model is built first and must stay alive
        // as long as the dialog uses it.
        m_optionsModel = std::make_unique<observatory::TarvOptionsModel>(m_app.params(), m_app.messages(), std::move(h));
        m_options = new observatory::TarvOptionsDialog(*m_optionsModel, m_app.texts(), &window());
    }
    return *m_options;
}

observatory::ImageSessions &ObservatoryService::imageSessions()
{
    if (!m_imageSessions) {
        // The console is needed already here, as the sessions are built with its link's
        // capabilities. The callbacks below still test m_window, since they run later.
        observatory::TarvWindow &w = window();
        observatory::ImageSessionServices s;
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
        s.errorBox = [this](int first, int second) { m_app.messages().MsgRes2(first, second, -1); };
        s.showNoImage = [this](const QString &label, const QString &text) {
            if (!m_window)
                return;
            // A copy of the cell is changed and put back before cellChanged, so that the window
            // finds the new text when it is told of the change.
            observatory::Cell cell = m_window->link().state().cell(label);
            cell.caption = text;
            cell.visible = true;
            m_window->link().state().cells.insert(label, cell);
            m_window->cellChanged(label);
        };
        m_imageSessions = std::make_unique<observatory::ImageSessions>(m_app.params(), m_app.texts(),
                                                                       w.link().state().capabilities, std::move(s));
    }
    return *m_imageSessions;
}

void ObservatoryService::ShowOptions(int page)
{
    optionsDialog().open(page);
}

// Shows the remote mount on the chart, or moves the chart to it. A coordinate of -1000 or less in
// either place means no position: a marker on show is erased and nothing else happens.
void ObservatoryService::drawRemoteMarker(double ra, double dec, int image)
{
    chart::ChartMarkers &markers = m_engine.markers();
    if (ra <= -1000 || dec <= -1000) {
        if (markers.TelescopeMarkerShown)
            markers.EraseTelescopeMarker();
        return;
    }
    MainWindow *w = m_app.mainWindow();
    if (!w || !w->isVisible())
        return;
    // A marker shown with another picture is erased while the old picture is still the recorded
    // one; only then is the new one drawn.
    if (markers.TelescopeMarkerShown && markers.TelescopeMarkerPicture != image)
        markers.EraseTelescopeMarker();
    const chart::ChartView &v = m_engine.view();
    double x = 0, y = 0;
    vur::Equa2XY(ra, dec, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y);
    const float px = v.pictureX(x), py = v.pictureY(y);
    // The picture's size is twice its centre, and the edges count as inside: with a centre at 400
    // the width is 800, so 800 is inside and 810 outside.
    const float width = 2.0f * v.ScreenCentreX, height = 2.0f * v.ScreenCentreY;
    const bool outside = px < 0 || py < 0 || px > width || py > height;
    // With auto tracking the chart is centred on the mount at its present field size, and no
    // marker is drawn in this call. Otherwise the marker call is told by -1 that the position is
    // outside, by 0 that it is inside.
    if (outside && m_app.params().get(IntKey::Thc_auto_tracking) == 1)
        m_engine.SetView(float(ra), float(dec), v.FieldWidth, v.FieldHeight);
    else
        markers.DrawTelescopeMarker(outside ? -1 : 0, px, py, std::int16_t(image));
}

// The console is made once and kept. Passwords are passed as callbacks rather than values, so one
// changed in the options counts the next time the link asks for it.
observatory::TarvWindow &ObservatoryService::window()
{
    if (!m_window) {
        observatory::LinkServices s;
        s.observerSite = [this] {
            const auto &site = m_app.site();
            return std::pair<double, double>(site.Longitude, site.Latitude);
        };
        s.chartFollowsPcClock = [this] { return m_app.params().get(IntKey::Date_PC_time) != 0; };
        s.usePcClock = [this] { m_commands.UsePCClockDate(); };
        s.remoteMountMarker = [this](double ra, double dec, int image) { drawRemoteMarker(ra, dec, image); };
        s.workFolder = [this] { return m_app.state().WorkFolder; };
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
        // Run alone, the console gets no parent and is a top-level window of its own instead of
        // belonging to the main window.
        QWidget *parent = m_app.state().StartMode == 2 ? nullptr : m_app.mainWindow();
        m_window = new observatory::TarvWindow(m_app.params(), m_app.texts(), m_app.messages().sink(), std::move(s), parent);
        // Closing must only hide the console: its link, the options dialog and the image sessions
        // go on using the same object.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The camera feeds read the video server's credentials from the secret service and
        // open the FTP image sessions of the webcams and the all-sky camera.
        if (observatory::CameraPanel *cameras = m_window->cameraPanel()) {
            observatory::CameraFeedServices &fs = cameras->feeds().services();
            fs.credential = [this](core::StrKey key) { return credential(key); };
            fs.imageSessions = [this]() -> observatory::ImageSessions & { return imageSessions(); };
        }
        // The filter is a child of the window it watches and is deleted with it.
        m_window->installEventFilter(new EndsTheRunOnClose(m_app, m_window));
        QObject::connect(m_window, &observatory::TarvWindow::optionsRequested, m_window, [this](int page) { ShowOptions(page); });
        m_app.toolWindows().registerWindow(QStringLiteral("fmTarv"), m_window, [this] { m_window->hide(); });
        // The power switch is read on its own timer once a port is set.
        if (m_app.params().get(core::LngKey::Tarv_ipps_port) > 0) {
            // The interval is set in seconds and is at least one: 0 gives 1000 ms, 5 gives 5000
            // ms. Without the lower limit a 0 would make the timer fire without pause.
            m_window->link().powerSwitchTimer().start(
                std::max<int>(1, m_app.params().get(IntKey::Tarv_ipps_poll_interval)) * 1000);
        }
    }
    return *m_window;
}

void ObservatoryService::ShowConsole()
{
    observatory::TarvWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace qor::app
