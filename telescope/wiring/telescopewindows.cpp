#include "telescope/wiring/telescopewindows.h"

#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsys.h"
#include "core/chartinstant.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "libraries/vur/vur.h"
#include "telescope/mount/indimount.h"
#include "telescope/windows/indidevicechooser.h"
#include "telescope/windows/indioptionsopener.h"
#include "telescope/windows/indioptionswindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>

namespace qor::telescope {

using core::IntKey;

namespace {
// "Le serveur INDI ne répond pas. …"
constexpr int kServerSilentText = 5775;
} // namespace

TelescopeWindows::TelescopeWindows(const core::ServiceContext &context, MountSession &mount, Links links)
    : m_ctx(context), m_mount(mount), m_links(std::move(links))
{
}

TelescopeWindows::~TelescopeWindows() = default;

telescope::HandController &TelescopeWindows::handController()
{
    if (m_hand)
        return *m_hand;
    telescope::HandControllerHooks h;
    h.connectMount = [this] { m_mount.connectMount(); };
    h.disconnectMount = [this] { m_mount.disconnectMount(); };
    h.indiAvailable = [this](QObject *context, std::function<void(bool)> answer) {
        askIndiServer(context, std::move(answer));
    };
    h.serverSilent = [this] { showServerSilent(); };
    h.serialCommand = [this](int code, const telescope::TelescopeCommandArgs &a) {
        return m_mount.serial().command(code, a);
    };
    h.indiCommand = [this](int code, const telescope::TelescopeCommandArgs &a) { return m_mount.indi().command(code, a); };
    h.site = [this] { return m_ctx.site; };
    h.utNow = [this] { return m_mount.utNow(); };
    h.pulsarReply = [this] { return m_mount.state().ParkStatus; };
    h.clearPulsarReply = [this] { m_mount.state().ParkStatus.clear(); };
    h.openSetup = [this] { ShowSetupPanel(); };
    h.mainWindowVisible = [this] { return m_ctx.windows.mainWindowVisible(); };
    h.mainWindowVisibility = [this](int mode) { applyMainWindowVisibility(mode); };
    // The hourglass over the main window too while the mount connects or disconnects.
    h.mainBusy = [this](bool busy) {
        if (QWidget *main = m_ctx.windows.mainWindow()) {
            if (busy)
                main->setCursor(Qt::WaitCursor);
            else
                main->unsetCursor();
        }
    };
    h.hideFlipMessage = [this] {
        if (m_links.notice)
            m_links.notice(QString());
    };
    h.openOptions = [this] { ShowTelescopeOptions(-1); };
    h.openTracking = [this] {
        if (!m_drift)
            m_drift = std::make_unique<telescope::DriftDialog>(
                m_ctx.params, m_ctx.messages, m_ctx.texts,
                [this](int code) { m_mount.control().TelescopeCommand(code, -1, 0); },
                [this](const QString &t) { m_mount.trace().ShowTelescopeMessage(t); }, m_hand.get());
        m_drift->fill();
        m_drift->exec();
    };
    h.twipsPerPixel = m_ctx.params.environment().twipsPerPixel;
    m_hand = std::make_unique<telescope::HandController>(
        telescope::HandControllerParts{m_ctx.params, m_ctx.messages, m_ctx.texts, m_mount.state(), m_mount.pad(),
                                       m_mount.control(), m_mount.trace()},
        h, m_ctx.windows.mainWindow());
    // Closing hides it; the exit unloads it before the settings are written (this service
    // deletes it).
    m_ctx.windows.registerToolWindow(QStringLiteral("fmThc"), m_hand.get(), [this] { m_hand->unload(); });
    QObject::connect(&m_mount, &MountSession::connectionChanged, m_hand.get(),
                     [this](bool ok) { m_hand->mountConnectionChanged(ok); });
    m_mount.hooks.positionDisplayed = [this](const telescope::PositionDisplay &d) { m_hand->showPosition(d); };
    m_mount.hooks.linkHealthChanged = [this](telescope::LinkHealth health) { m_hand->linkHealth(health); };
    m_mount.hooks.queueLamp = [this](QColor colour) { m_hand->queueLamp(colour); };
    m_mount.hooks.parkLamp = [this](QColor colour) { m_hand->parkLamp(colour); };
    QObject::connect(&m_mount.indi(), &telescope::IndiMount::parkStateChanged, m_hand.get(),
                     &telescope::HandController::parkState);
    m_mount.control().hooks().flipMessage = [this](const QString &text) {
        if (m_links.notice)
            m_links.notice(text);
    };
    m_mount.control().hooks().flipDialog = [this](int mode) {
        if (!m_flipPrompt)
            m_flipPrompt = std::make_unique<telescope::FlipPrompt>(m_ctx.texts, m_hand.get());
        const telescope::TelescopeState &s = m_mount.state();
        return m_flipPrompt->ask(mode, s.FlipDirection, s.PierSide);
    };
    // The window loads once, here: loading it turns continuous tracking off.
    if (m_links.continuousTrackingOff)
        m_links.continuousTrackingOff();
    return *m_hand;
}

void TelescopeWindows::askIndiServer(QObject *context, std::function<void(bool)> answer) const
{
    const auto address = telescope::IndiAddress::parse(m_ctx.params.get(core::StrKey::Ascom_scope_driver_id));
    if (!address) {
        // No address chosen yet: the connection itself reports it.
        QMetaObject::invokeMethod(context, [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
        return;
    }
    const QString server = address->server();
    telescope::IndiMount::CheckIndiServer(address->host, address->port, context,
                                          [this, server, answer = std::move(answer)](telescope::IndiFailure why) {
                                              m_serverFailure = telescope::IndiFailureText(m_ctx.texts, server, why, {}, 0);
                                              answer(why == telescope::IndiFailure::None);
                                          });
}

void TelescopeWindows::showServerSilent() const
{
    m_ctx.messages.MsgResText(kServerSilentText, m_serverFailure, -1);
}

bool TelescopeWindows::handControllerShown() const { return m_hand && m_hand->isVisible(); }

void TelescopeWindows::applyMainWindowVisibility(int mode)
{
    if (!m_links.mainWindowVisibility)
        return;
    std::array<bool, 9> shown{};
    for (int i = 1; i <= 8; ++i)
        shown[std::size_t(i)] = i == kHandControllerWindow ? (m_hand && m_hand->isVisible())
                                                           : (otherStandAloneShown && otherStandAloneShown(i));
    m_links.mainWindowVisibility(mode, shown);
}

void TelescopeWindows::ShowHandController()
{
    telescope::HandController &w = handController();
    if (m_links.keepOnTop)
        m_links.keepOnTop(&w, m_ctx.params.get(IntKey::Thc_on_top) == 1);
    w.show();
    w.raise();
    w.activateWindow();
    if (m_ctx.params.get(IntKey::Thc_auto_connect) == 1 && !m_mount.connected())
        w.cmdConnect_Click();
}

telescope::TelescopeOptionsDialog &TelescopeWindows::options()
{
    if (m_options)
        return *m_options;
    telescope::HandController &hand = handController();
    telescope::TelescopeOptionsHooks mh;
    mh.connected = [this] { return m_mount.connected(); };
    mh.connect = [&hand] { hand.cmdConnect_Click(); };
    mh.disconnect = [&hand] { hand.cmdDisconnect_Click(); };
    mh.indiAvailable = [this](QObject *context, std::function<void(bool)> answer) {
        askIndiServer(context, std::move(answer));
    };
    mh.serverSilent = [this] { showServerSilent(); };
    // The hourglass while the changed port or controller reconnects the mount.
    mh.busy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    mh.message = [this](int a, int b, int icon) {
        // OK refused for a server that did not answer: the box names it.
        if (a == kServerSilentText && !b)
            showServerSilent();
        else if (b)
            m_ctx.messages.MsgRes2(a, b, icon);
        else
            m_ctx.messages.MsgRes(a, icon);
    };
    mh.immediateEffect = [this, &hand](telescope::ImmediateBox box, bool on) {
        using B = telescope::ImmediateBox;
        if (box == B::DisplayHAngle) {
            hand.setAlphaCaption(on);
        } else if (box == B::DisplayTU) {
            hand.setTimeLegend(!on);
        } else if (box == B::Swing) {
            // The manual flip is offered exactly while the flip option is on.
            if (m_links.manualFlipEnabled)
                m_links.manualFlipEnabled(on);
        } else if (box == B::HAngle12) {
            hand.setCalibrationAlphaTexts({m_ctx.params.get(core::StrKey::Thc_calibr_alpha_text_h),
                                           m_ctx.params.get(core::StrKey::Thc_calibr_alpha_text_m),
                                           m_ctx.params.get(core::StrKey::Thc_calibr_alpha_text_s)});
        }
    };
    mh.keepOnTop = [this, &hand](bool on) {
        // A hidden hand controller takes the setting when it is next shown.
        if (hand.isVisible() && m_links.keepOnTop)
            m_links.keepOnTop(&hand, on);
    };
    mh.padLabel = [&hand](int i, const QString &t) { hand.setPadLabel(i, t); };
    // The settings are stored by then; 0 stops the timer instead of letting it spin.
    mh.timerInterval = [this](bool, int) { m_mount.serial().link().applyTimerIntervals(); };
    mh.traceFile = [this](bool open) {
        if (open)
            m_mount.trace().OpenTelescopeTraceFile();
        else
            m_mount.trace().CloseTelescopeTraceFile();
    };
    mh.presetsStored = m_links.presetsStored;
    mh.layoutHandController = [&hand] { hand.ApplyAvailability(); };
    telescope::TelescopeOptionsDialogHooks dh;
    dh.presets = [this] { return m_links.presets ? m_links.presets() : telescope::PresetPositionTable{}; };
    dh.audeOptions = [this] {
        if (!m_aude)
            m_aude = std::make_unique<telescope::AudeOptionsDialog>(m_ctx.params, m_ctx.messages, m_ctx.texts,
                                                                    m_options.get());
        return m_aude->run();
    };
    dh.astroPhysicsOptions = [this] {
        if (!m_astroPhysics)
            m_astroPhysics =
                std::make_unique<telescope::AstroPhysicsOptionsDialog>(m_ctx.params, m_ctx.texts, m_options.get());
        m_astroPhysics->run();
    };
    dh.indiOptions = [this, &hand] {
        if (!m_indiOptions) {
            telescope::IndiOptionsOpener::Hooks oh;
            oh.connected = [this] { return m_mount.connected(); };
            oh.disconnect = [&hand] { hand.cmdDisconnect_Click(); };
            oh.showOptions = [this](const telescope::IndiMountDescription &d) {
                telescope::IndiOptionsWindow w(m_ctx.params, m_ctx.messages, m_ctx.texts, d, m_options.get());
                w.trackingManagedChanged = [this](bool on) { m_mount.state().TrackingManaged = on; };
                w.exec();
            };
            m_indiOptions = std::make_unique<telescope::IndiOptionsOpener>(m_ctx.params, m_ctx.messages,
                                                                           m_ctx.texts, oh);
        }
        m_indiOptions->open();
    };
    auto chooser = [this](telescope::IndiDeviceChooser::Kind kind) {
        telescope::IndiDeviceChooser c(m_ctx.params, m_ctx.messages, m_ctx.texts, kind, m_options.get());
        c.exec();
    };
    dh.chooseMount = [chooser] { chooser(telescope::IndiDeviceChooser::Kind::Mount); };
    dh.chooseFocuser = [chooser] { chooser(telescope::IndiDeviceChooser::Kind::Focuser); };
    dh.resetConnection = [this](std::function<void()> done) {
        // The serial link closes on its own deadlines (the last replies, then the port):
        // connecting again before it has closed would find the port still open and do nothing.
        // So the connection is made again when the close has finished, and at the latest
        // after kResetCloseDeadlineMs.
        auto once = std::make_shared<bool>(false);
        auto closedConnection = std::make_shared<QMetaObject::Connection>();
        auto reconnect = [this, done, once, closedConnection] {
            if (*once)
                return;
            *once = true;
            QObject::disconnect(*closedConnection);
            m_mount.connectMount();
            done();
        };
        const bool serialOpen = m_mount.serial().link().isOpen();
        if (serialOpen) {
            *closedConnection = QObject::connect(&m_mount.serial(), &telescope::SerialTelescope::disconnectFinished,
                                                 m_hand.get(), reconnect, Qt::QueuedConnection);
            QTimer::singleShot(kResetCloseDeadlineMs, m_hand.get(), reconnect);
        }
        m_mount.disconnectMount();
        if (!serialOpen)
            reconnect();
    };
    QStringList ports = core::ListSerialPorts();
    const QString device = m_ctx.params.get(core::StrKey::Lx200_com_device).trimmed();
    if (!device.isEmpty() && !ports.contains(device))
        ports << device;
    m_options = std::make_unique<telescope::TelescopeOptionsDialog>(m_ctx.params, m_ctx.messages, m_ctx.texts,
                                                                    mh, dh, ports, m_ctx.windows.mainWindow());
    return *m_options;
}

telescope::ControllerSetupPanel &TelescopeWindows::setupPanel()
{
    if (m_setup)
        return *m_setup;
    telescope::SetupPanelHooks sh;
    sh.command = [this](int code, const telescope::TelescopeCommandArgs &a, std::function<void(int)> done) {
        const int type = m_ctx.params.get(IntKey::Telescope_type);
        if (type == 1) {
            m_mount.serial().commandThen(code, a, std::move(done));
            return;
        }
        const int result = type == 2 ? m_mount.indi().command(code, a) : 0;
        QTimer::singleShot(0, m_setup.get(), [result, done = std::move(done)] { done(result); });
    };
    sh.polling = [this](bool on) { m_mount.control().TelescopeCommand(801, on ? 1 : 0, 0); };
    sh.pcClock = [] { return core::DateRecordOf(QDateTime::currentDateTime()); };
    sh.siteZone = [this] { return double(m_ctx.site.TimeZone); };
    m_setup = std::make_unique<telescope::ControllerSetupPanel>(m_ctx.params, m_ctx.messages, m_ctx.texts,
                                                                m_mount.state(), sh, m_hand.get());
    return *m_setup;
}

telescope::TrackingRateRequest &TelescopeWindows::trackingRate()
{
    if (m_trackingRate)
        return *m_trackingRate;
    telescope::TrackingRateRequest::Hooks h;
    h.positions = [this](const vur::ChartObject &o, double jd) {
        using K = telescope::BodyPositions::Kind;
        telescope::BodyPositions p;
        if (o.Catalogue == 7) {
            // Half an hour each side of the chart instant, seen from the site. The library's
            // error number is not looked at, as for the chart's own places.
            const chart::Solsys &solsys = m_links.solarSystem();
            const std::int16_t body = o.Attribute1;
            p = telescope::SiteBodyPositions(
                [&solsys, body](double t, double &ra, double &dec, double &distance) {
                    double phase = 0, diameter = 0, magnitude = 0;
                    solsys.GetBodyEphemeris(body, t, ra, dec, phase, diameter, magnitude, distance);
                    return true;
                },
                jd, m_ctx.site, solsys.frameFlag() == 0);
        } else if (o.Catalogue == 35) {
            // A minute apart, seen from the site (as the ephemeris script places it): a
            // satellite crosses the sky in minutes.
            chart::ArtificialSatellites &sats = m_links.satellites();
            const vur::ObserverSite site = m_ctx.site;
            if (sats.ComputeSatellitePositionAt(o.Attribute1, jd, site, p.ra1, p.dec1) == 0 ||
                sats.ComputeSatellitePositionAt(o.Attribute1, jd + 1.0 / 1440, site, p.ra2, p.dec2) == 0) {
                p.kind = K::Failed;
                return p;
            }
            p.kind = K::Moving;
            p.perHour = 60.0;
        } else if (o.Catalogue == 8) {
            // The picked record of the element table (its key in Number): one deleted since
            // the pick is said to be gone.
            const core::OrbitalElementRecord *found = m_links.elements().find(o.Number);
            if (!found) {
                p.kind = K::Unavailable;
                return p;
            }
            const core::OrbitalElementRecord &r = *found;
            const QByteArray theory = QFile::encodeName(m_links.solarSystem().theoryPath());
            p = telescope::AsteroidCometPositions(std::int16_t(m_ctx.params.get(IntKey::Solsys_planetary_pos)),
                                                  r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, jd,
                                                  m_ctx.site, theory.constData());
            if (p.kind == K::Failed) {
                // Named once per run, in the same report as the chart's positions.
                m_links.positionFailed(std::int32_t(o.Number));
            }
        }
        return p;
    };
    h.chartJulianDay = [this] { return vur::Date2JulianDay(m_ctx.instant.Date); };
    h.connected = [this] { return m_mount.connected(); };
    h.connect = [this] { handController().cmdConnect_Click(); };
    h.command = [this](int code, const telescope::TelescopeCommandArgs &a) {
        const int type = m_ctx.params.get(IntKey::Telescope_type);
        return type == 1 ? m_mount.serial().command(code, a) : type == 2 ? m_mount.indi().command(code, a) : 0;
    };
    m_trackingRate = std::make_unique<telescope::TrackingRateRequest>(m_ctx.params, m_ctx.messages, m_ctx.texts,
                                                                      m_mount.state(), h);
    return *m_trackingRate;
}

void TelescopeWindows::ShowSetupPanel()
{
    telescope::ControllerSetupPanel &p = setupPanel();
    p.activate();
    p.exec();
}

void TelescopeWindows::ShowTelescopeOptions(int startTab)
{
    telescope::TelescopeOptionsDialog &d = options();
    d.setModal(true);
    d.openOn(startTab);
    d.exec();
}

} // namespace qor::telescope
