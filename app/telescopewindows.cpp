#include "app/telescopewindows.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "core/messages.h"
#include "telescope/mount/indimount.h"

#include <QApplication>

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
    h.site = [this] { return m_app.site(); };
    h.mainWindowVisible = [this] { return m_app.mainWindow() && m_app.mainWindow()->isVisible(); };
    h.mainBusy = [](bool) {};
    h.twipsPerPixel = m_app.params().environment().twipsPerPixel;
    m_hand = std::make_unique<telescope::HandController>(
        telescope::HandControllerParts{m_app.params(), m_app.messages(), m_app.texts(), m_mount.state(), m_mount.pad(),
                                       m_mount.control(), m_mount.trace()},
        h);
    QObject::connect(&m_mount, &MountSession::connectionChanged, m_hand.get(),
                     [this](bool ok) { m_hand->mountConnectionChanged(ok); });
    m_mount.hooks.positionDisplayed = [this](const telescope::PositionDisplay &d) { m_hand->showPosition(d); };
    return *m_hand;
}

void TelescopeWindows::ShowHandController()
{
    telescope::HandController &w = handController();
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace qor::app
