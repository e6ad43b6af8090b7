#include "app/telescopewindows.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/commands/maincommands.h"
#include "app/launch.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "app/services.h"
#include "app/windoworder.h"
#include "chart/wiring/solarsystemservice.h"
#include "app/elementdatabase.h"
#include "libraries/vur/vur.h"
#include "core/folders.h"
#include "core/messages.h"
#include "telescope/mount/indimount.h"
#include "telescope/windows/indidevicechooser.h"
#include "telescope/windows/indioptionsopener.h"
#include "telescope/windows/indioptionswindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>

namespace qor::app {

using core::IntKey;

TelescopeWindows::TelescopeWindows(Application &app, MountSession &mount) : m_app(app), m_mount(mount) {}

TelescopeWindows::~TelescopeWindows() = default;

telescope::HandController &TelescopeWindows::handController()
{
    if (m_hand)
        return *m_hand;
    telescope::HandControllerHooks h;
    h.connectMount = [this] { m_mount.connectMount(); };
    h.disconnectMount = [this] { m_mount.disconnectMount(); };
    h.indiAvailable = [this] {
        const auto address = telescope::IndiAddress::parse(m_app.params().get(core::StrKey::Ascom_scope_driver_id));
        // No address chosen yet: the connection itself reports it.
        return !address || telescope::IndiMount::IsAscomAvailable(address->host, address->port);
    };
    h.serialCommand = [this](int code, const telescope::TelescopeCommandArgs &a) {
        return m_mount.serial().command(code, a);
    };
    h.indiCommand = [this](int code, const telescope::TelescopeCommandArgs &a) { return m_mount.indi().command(code, a); };
    h.site = [this] { return m_app.site(); };
    h.utNow = [this] { return m_mount.utNow(); };
    h.pulsarReply = [this] { return m_mount.state().ParkStatus; };
    h.clearPulsarReply = [this] { m_mount.state().ParkStatus.clear(); };
    h.openSetup = [this] { ShowSetupPanel(); };
    h.mainWindowVisible = [this] { return m_app.mainWindow() && m_app.mainWindow()->isVisible(); };
    h.mainWindowVisibility = [this](int mode) { applyMainWindowVisibility(mode); };
    h.mainBusy = [](bool) {};
    h.openOptions = [this] { ShowTelescopeOptions(-1); };
    h.openTracking = [this] {
        if (!m_drift)
            m_drift = std::make_unique<telescope::DriftDialog>(
                m_app.params(), m_app.messages(), m_app.texts(),
                [this](int code) { m_mount.control().TelescopeCommand(code, -1, 0); },
                [this](const QString &t) { m_mount.trace().ShowTelescopeMessage(t); }, m_hand.get());
        m_drift->fill();
        m_drift->exec();
    };
    h.twipsPerPixel = m_app.params().environment().twipsPerPixel;
    m_hand = std::make_unique<telescope::HandController>(
        telescope::HandControllerParts{m_app.params(), m_app.messages(), m_app.texts(), m_mount.state(), m_mount.pad(),
                                       m_mount.control(), m_mount.trace()},
        h, m_app.mainWindow());
    // Closing hides it; at exit the registry hides it too (this service deletes it).
    m_app.toolWindows().registerWindow(QStringLiteral("fmThc"), m_hand.get(), [this] { m_hand->hide(); });
    QObject::connect(&m_mount, &MountSession::connectionChanged, m_hand.get(),
                     [this](bool ok) { m_hand->mountConnectionChanged(ok); });
    m_mount.hooks.positionDisplayed = [this](const telescope::PositionDisplay &d) { m_hand->showPosition(d); };
    m_mount.hooks.linkHealthChanged = [this](telescope::LinkHealth health) { m_hand->linkHealth(health); };
    QObject::connect(&m_mount.indi(), &telescope::IndiMount::parkStateChanged, m_hand.get(),
                     &telescope::HandController::parkState);
    m_mount.control().hooks().flipDialog = [this](int mode) {
        if (!m_flipPrompt)
            m_flipPrompt = std::make_unique<telescope::FlipPrompt>(m_app.texts(), m_hand.get());
        const telescope::TelescopeState &s = m_mount.state();
        return m_flipPrompt->ask(mode, s.FlipDirection, s.PierSide);
    };
    // The window loads once, here: loading it turns continuous tracking off.
    if (MainWindow *main = m_app.mainWindow())
        main->commands().SetContinuousTracking(false);
    return *m_hand;
}

bool TelescopeWindows::handControllerShown() const { return m_hand && m_hand->isVisible(); }

void TelescopeWindows::applyMainWindowVisibility(int mode)
{
    MainWindow *main = m_app.mainWindow();
    if (!main)
        return;
    std::array<bool, kStandAloneWindowCount + 1> shown{};
    for (int i = 1; i <= kStandAloneWindowCount; ++i)
        shown[i] = i == kHandControllerWindow ? (m_hand && m_hand->isVisible())
                                              : (otherStandAloneShown && otherStandAloneShown(i));
    const MainVisibilityChange r =
        UpdateMainWindowVisibility(mode, kHandControllerWindow, m_app.state().StartMode, shown, main->isVisible());
    if (r.change)
        main->setVisible(r.visible);
}

void TelescopeWindows::ShowHandController()
{
    telescope::HandController &w = handController();
    KeepHandControllerOnTop(m_app.toolWindows(), m_app.params().get(IntKey::Thc_on_top));
    w.show();
    w.raise();
    w.activateWindow();
    if (m_app.params().get(IntKey::Thc_auto_connect) == 1 && !m_mount.connected())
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
    mh.indiAvailable = [this] {
        const auto address = telescope::IndiAddress::parse(m_app.params().get(core::StrKey::Ascom_scope_driver_id));
        return !address || telescope::IndiMount::IsAscomAvailable(address->host, address->port);
    };
    mh.message = [this](int a, int b, int icon) {
        if (b)
            m_app.messages().MsgRes2(a, b, icon);
        else
            m_app.messages().MsgRes(a, icon);
    };
    mh.immediateEffect = [this, &hand](telescope::ImmediateBox box, bool on) {
        using B = telescope::ImmediateBox;
        if (box == B::DisplayHAngle) {
            hand.setAlphaCaption(on);
        } else if (box == B::DisplayTU) {
            hand.setTimeLegend(!on);
        } else if (box == B::Swing) {
            // The manual flip is offered exactly while the flip option is on.
            if (MainWindow *w = m_app.mainWindow())
                if (QAction *a = w->entry(QStringLiteral("ManualSwingTelescopeMenuItem")))
                    a->setEnabled(on);
        } else if (box == B::HAngle12) {
            hand.setCalibrationAlphaTexts({m_app.params().get(core::StrKey::Thc_calibr_alpha_text_h),
                                           m_app.params().get(core::StrKey::Thc_calibr_alpha_text_m),
                                           m_app.params().get(core::StrKey::Thc_calibr_alpha_text_s)});
        }
    };
    mh.keepOnTop = [this, &hand](bool on) {
        // A hidden hand controller takes the setting when it is next shown.
        if (hand.isVisible())
            KeepHandControllerOnTop(m_app.toolWindows(), on ? 1 : 0);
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
    mh.presetsStored = [this](const telescope::PresetPositionTable &table) {
        for (std::size_t i = 0; i < 5; ++i) {
            TelescopePreset &p = m_app.lists().TelescopePresetPositions[i];
            p = TelescopePreset{};
            if (table[i].inUse == 1) {
                p.number = 1;
                p.name = table[i].name;
                p.azimuth = table[i].azimuth;
                p.altitude = table[i].altitude;
            }
        }
    };
    mh.layoutHandController = [&hand] { hand.ApplyAvailability(); };
    telescope::TelescopeOptionsDialogHooks dh;
    dh.presets = [this] {
        telescope::PresetPositionTable table;
        for (std::size_t i = 0; i < 5; ++i) {
            const TelescopePreset &p = m_app.lists().TelescopePresetPositions[i];
            if (p.number == 1) {
                table[i].inUse = 1;
                table[i].name = p.name;
                table[i].azimuth = float(p.azimuth);
                table[i].altitude = float(p.altitude);
            }
        }
        return table;
    };
    dh.audeOptions = [this] {
        if (!m_aude)
            m_aude = std::make_unique<telescope::AudeOptionsDialog>(m_app.params(), m_app.messages(), m_app.texts(),
                                                                    m_options.get());
        return m_aude->run();
    };
    dh.astroPhysicsOptions = [this] {
        if (!m_astroPhysics)
            m_astroPhysics =
                std::make_unique<telescope::AstroPhysicsOptionsDialog>(m_app.params(), m_app.texts(), m_options.get());
        m_astroPhysics->run();
    };
    dh.indiOptions = [this, &hand] {
        if (!m_indiOptions) {
            telescope::IndiOptionsOpener::Hooks oh;
            oh.connected = [this] { return m_mount.connected(); };
            oh.disconnect = [&hand] { hand.cmdDisconnect_Click(); };
            oh.showOptions = [this](const telescope::IndiMountDescription &d) {
                telescope::IndiOptionsWindow w(m_app.params(), m_app.messages(), m_app.texts(), d, m_options.get());
                w.trackingManagedChanged = [this](bool on) { m_mount.state().TrackingManaged = on; };
                w.exec();
            };
            m_indiOptions = std::make_unique<telescope::IndiOptionsOpener>(m_app.params(), m_app.messages(),
                                                                           m_app.texts(), oh);
        }
        m_indiOptions->open();
    };
    auto chooser = [this](telescope::IndiDeviceChooser::Kind kind) {
        telescope::IndiDeviceChooser c(m_app.params(), m_app.messages(), m_app.texts(), kind, m_options.get());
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
    const QString device = m_app.params().get(core::StrKey::Lx200_com_device).trimmed();
    if (!device.isEmpty() && !ports.contains(device))
        ports << device;
    m_options = std::make_unique<telescope::TelescopeOptionsDialog>(m_app.params(), m_app.messages(), m_app.texts(),
                                                                    mh, dh, ports, m_app.mainWindow());
    return *m_options;
}

telescope::ControllerSetupPanel &TelescopeWindows::setupPanel()
{
    if (m_setup)
        return *m_setup;
    telescope::SetupPanelHooks sh;
    sh.command = [this](int code, const telescope::TelescopeCommandArgs &a, std::function<void(int)> done) {
        const int type = m_app.params().get(IntKey::Telescope_type);
        if (type == 1) {
            m_mount.serial().commandThen(code, a, std::move(done));
            return;
        }
        const int result = type == 2 ? m_mount.indi().command(code, a) : 0;
        QTimer::singleShot(0, m_setup.get(), [result, done = std::move(done)] { done(result); });
    };
    sh.polling = [this](bool on) { m_mount.control().TelescopeCommand(801, on ? 1 : 0, 0); };
    sh.pcClock = [] {
        const QDateTime now = QDateTime::currentDateTime();
        vur::DateRecord pc;
        pc.Day = std::int16_t(now.date().day());
        pc.Month = std::int16_t(now.date().month());
        pc.Year = std::int16_t(now.date().year());
        pc.Hour = std::int16_t(now.time().hour());
        pc.Minute = std::int16_t(now.time().minute());
        pc.Second = now.time().second() + now.time().msec() / 1000.0;
        return pc;
    };
    sh.siteZone = [this] { return double(m_app.site().TimeZone); };
    m_setup = std::make_unique<telescope::ControllerSetupPanel>(m_app.params(), m_app.messages(), m_app.texts(),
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
        ProgramServices *services = m_app.services();
        if (!services)
            return p;
        if (o.Catalogue == 7) {
            // Half an hour each side of the chart instant.
            const chart::Solsys &solsys = services->solarSystem().solsys();
            p.kind = K::Moving;
            solsys.GetBodyEquatorialPosition(o.Attribute1, jd - 1.0 / 48, p.ra1, p.dec1);
            solsys.GetBodyEquatorialPosition(o.Attribute1, jd + 1.0 / 48, p.ra2, p.dec2);
        } else if (o.Catalogue == 35) {
            // A minute apart: a satellite crosses the sky in minutes.
            chart::ArtificialSatellites &sats = services->satellites().satellites();
            const vur::ObserverSite site = m_app.site();
            if (sats.ComputeSatellitePositionAt(o.Attribute1, jd, site, p.ra1, p.dec1) == 0 ||
                sats.ComputeSatellitePositionAt(o.Attribute1, jd + 1.0 / 1440, site, p.ra2, p.dec2) == 0) {
                p.kind = K::Failed;
                return p;
            }
            p.kind = K::Moving;
            p.perHour = 60.0;
        } else if (o.Catalogue == 8) {
            // The picked record of the element table (its number in Number).
            const core::OrbitalElementTable &table = services->elementDatabase().repository().table();
            if (!table.contains(o.Number)) {
                p.kind = K::Unavailable;
                return p;
            }
            const core::OrbitalElementRecord &r = table.record(o.Number);
            const QByteArray theory = QFile::encodeName(services->solarSystem().solsys().theoryPath());
            p = telescope::AsteroidCometPositions(std::int16_t(m_app.params().get(IntKey::Solsys_planetary_pos)),
                                                  r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, jd,
                                                  m_app.site(), theory.constData());
            if (p.kind == K::Failed) {
                // Named once per run, in the same report as the chart's positions.
                services->elementDatabase().positionFailures().report(table, {std::int32_t(o.Number)},
                                                                      m_app.messages());
            }
        }
        return p;
    };
    h.chartJulianDay = [this] { return vur::Date2JulianDay(m_app.instant().Date); };
    h.connected = [this] { return m_mount.connected(); };
    h.connect = [this] { handController().cmdConnect_Click(); };
    h.command = [this](int code, const telescope::TelescopeCommandArgs &a) {
        const int type = m_app.params().get(IntKey::Telescope_type);
        return type == 1 ? m_mount.serial().command(code, a) : type == 2 ? m_mount.indi().command(code, a) : 0;
    };
    m_trackingRate = std::make_unique<telescope::TrackingRateRequest>(m_app.params(), m_app.messages(), m_app.texts(),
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

} // namespace qor::app
