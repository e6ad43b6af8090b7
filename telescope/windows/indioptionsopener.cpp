#include "telescope/windows/indioptionsopener.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "telescope/windows/indioptionswindow.h"

#include <QApplication>

namespace qor::telescope {

using core::IntKey;

namespace {
// A driver defines its motion properties just after it reports itself connected: the window
// waits this long for the slew rates before it shows what has come.
constexpr int kSettleMs = 2000;
} // namespace

IndiMountDescription DescribeIndiMount(const IndiMount &mount)
{
    IndiMountDescription d;
    const QString device = mount.mountDevice();
    d.slewRates = mount.slewRates();
    d.hasDateCoordinates = mount.hasProperty(device, QStringLiteral("EQUATORIAL_EOD_COORD"));
    d.hasJ2000Coordinates = mount.hasProperty(device, QStringLiteral("EQUATORIAL_COORD"));
    d.hasPierSide = mount.hasProperty(device, QStringLiteral("TELESCOPE_PIER_SIDE"));
    return d;
}

IndiOptionsOpener::IndiOptionsOpener(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                                     Hooks hooks, QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages), m_texts(texts), m_hooks(std::move(hooks))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &IndiOptionsOpener::timedOut);
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &IndiOptionsOpener::showAndRelease);
}

IndiOptionsOpener::~IndiOptionsOpener() = default;

void IndiOptionsOpener::open()
{
    if (m_client)
        return; // already waiting for the device
    if (m_params.get(core::StrKey::Ascom_scope_driver_id).trimmed().isEmpty()) {
        m_messages.MsgRes(5744, 0);
        return;
    }
    if (m_hooks.connected && m_hooks.connected()) {
        if (m_messages.sink().ask(core::MessageIcon::Warning, m_messages.texts().text(5767), m_messages.texts().text(5766),
                                  core::Yes | core::No, core::No) != core::Yes)
            return;
        if (m_hooks.disconnect)
            m_hooks.disconnect();
    }
    if (m_params.get(IntKey::Telescope_type) != 2) {
        if (m_messages.sink().ask(core::MessageIcon::Warning, m_messages.texts().text(5746), m_messages.texts().text(5745),
                                  core::Yes | core::No, core::No) != core::Yes)
            return;
        m_params.set(IntKey::Telescope_type, 2);
    }
    m_client = std::make_unique<IndiMount>(m_params, m_messages, m_texts, m_state);
    // One box for a failed connection, this sequence's own, before the window opens.
    m_client->setFailureBoxes(false);
    connect(m_client.get(), &IndiMount::connectFinished, this, &IndiOptionsOpener::connected);
    connect(m_client.get(), &IndiMount::propertyChanged, this, [this](const QString &, const QString &name) {
        if (m_settle.isActive() && name == QLatin1String("TELESCOPE_SLEW_RATE"))
            showAndRelease();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_deadline.start(m_deadlineMs);
    // The client says how the connection ended through connectFinished, at once when the
    // address is wrong or the server refuses.
    m_client->command(1101, {});
}

void IndiOptionsOpener::timedOut()
{
    if (!m_client)
        return;
    // The device has not connected in time: the box says what the client saw so far, and the
    // window still opens, with nothing offered.
    m_messages.MsgResText(5731,
                          IndiFailureText(m_texts, m_client->mountServer(), m_client->waitingFailure(),
                                          m_client->mountDevice(), m_deadlineMs / 1000),
                          0);
    QTimer::singleShot(0, this, &IndiOptionsOpener::showAndRelease);
}

void IndiOptionsOpener::connected(bool ok)
{
    if (!m_deadline.isActive())
        return; // already handled
    m_deadline.stop();
    if (!ok) {
        // The client's box: the server and what happened. The window still opens, with
        // nothing offered.
        if (m_client->failureText().isEmpty())
            m_messages.MsgRes(m_client->failureBox() ? m_client->failureBox() : 5731, 0);
        else
            m_messages.MsgResText(m_client->failureBox(), m_client->failureText(), 0);
        QTimer::singleShot(0, this, &IndiOptionsOpener::showAndRelease);
        return;
    }
    if (!m_client->slewRates().isEmpty())
        QTimer::singleShot(0, this, &IndiOptionsOpener::showAndRelease);
    else
        m_settle.start(kSettleMs);
}

void IndiOptionsOpener::showAndRelease()
{
    m_settle.stop();
    if (!m_client)
        return;
    QApplication::restoreOverrideCursor();
    const IndiMountDescription d = m_client->connected() ? DescribeIndiMount(*m_client) : IndiMountDescription{};
    if (m_hooks.showOptions)
        m_hooks.showOptions(d);
    m_client->command(1102, {});
    if (IndiMount *old = m_client.release())
        old->deleteLater();
    emit finished();
}

} // namespace qor::telescope
