#include "telescope/windows/indidevicechooser.h"

#include "core/messages.h"
#include "core/uitexts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::telescope {

namespace {
constexpr int kServerCaption = 9651;
constexpr int kDevicesCaption = 9652;
constexpr int kNoDevice = 9653;
constexpr int kSearching = 9654;
constexpr int kServerLost = 9655;
constexpr int kServerSilent = 5775;
constexpr int kDefaultPort = 7624;

core::StrKey settingOf(IndiDeviceChooser::Kind kind)
{
    return kind == IndiDeviceChooser::Kind::Mount ? core::StrKey::Ascom_scope_driver_id
                                                  : core::StrKey::Ascom_focuser_driver_id;
}

// "host:port" or "host" (the INDI port then).
std::optional<IndiAddress> parseServer(const QString &text)
{
    return IndiAddress::parse(text.trimmed() + QStringLiteral("/-"));
}
} // namespace

QString IndiDeviceChooser::InitialServer(const core::ParamStore &params, Kind kind)
{
    for (core::StrKey k : {settingOf(kind), core::StrKey::Ascom_scope_driver_id})
        if (const auto a = IndiAddress::parse(params.get(k)))
            return a->host + QLatin1Char(':') + QString::number(a->port);
    return QStringLiteral("localhost:%1").arg(kDefaultPort);
}

IndiDeviceChooser::IndiDeviceChooser(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                                     Kind kind, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(texts), m_kind(kind)
{
    setObjectName(QStringLiteral("fmIndiChooser"));
    setWindowTitle(m_texts.text(kind == Kind::Mount ? 5742 : 5769));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(m_texts.text(kServerCaption), this), 0, 0);
    m_server = new QLineEdit(InitialServer(params, kind), this);
    m_server->setObjectName(QStringLiteral("txtServer"));
    top->addWidget(m_server, 0, 1);
    m_update = new QPushButton(m_texts.text(5819), this);
    m_update->setObjectName(QStringLiteral("cmdUpdate"));
    m_update->setAutoDefault(false);
    top->addWidget(m_update, 0, 2);
    layout->addLayout(top);
    layout->addWidget(new QLabel(m_texts.text(kDevicesCaption), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstDevices"));
    layout->addWidget(m_list);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(m_status);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setEnabled(false);
    QPushButton *cancel = buttons->addButton(m_texts.text(5423), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);

    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &IndiDeviceChooser::deadlinePassed);
    connect(&m_probe, &QTcpSocket::connected, this, &IndiDeviceChooser::probeConnected);
    connect(&m_probe, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { probeFailed(IndiReachFailure(error)); });
    connect(m_update, &QPushButton::clicked, this, &IndiDeviceChooser::refresh);
    connect(m_server, &QLineEdit::returnPressed, this, &IndiDeviceChooser::refresh);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &IndiDeviceChooser::store);
    connect(m_ok, &QPushButton::clicked, this, &IndiDeviceChooser::store);
    connect(cancel, &QPushButton::clicked, this, [this] {
        stop();
        reject();
    });
}

IndiDeviceChooser::~IndiDeviceChooser() = default;

void IndiDeviceChooser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_refreshOnShow) {
        m_refreshOnShow = false;
        refresh();
    }
}

void IndiDeviceChooser::stop()
{
    m_deadline.stop();
    m_probe.abort();
    if (m_client)
        m_client->command(1102, {});
    // Deleted later: a queued answer of the client may still be on its way to it.
    if (IndiMount *old = m_client.release())
        old->deleteLater();
}

void IndiDeviceChooser::refresh()
{
    stop();
    m_list->clear();
    m_ok->setEnabled(false);
    const auto address = parseServer(m_server->text());
    if (!address) {
        fail(kServerSilent, IndiFailure::UnknownHost);
        return;
    }
    m_address = *address;
    m_status->setText(m_texts.text(kSearching));
    m_deadline.start(m_deadlineMs);
    // The connection of the client library waits for the TCP handshake: it is only started
    // once this probe, which does not wait, got through.
    m_probe.connectToHost(m_address.host, static_cast<quint16>(m_address.port));
}

void IndiDeviceChooser::probeConnected()
{
    m_probe.abort();
    m_client = std::make_unique<IndiMount>(m_params, m_messages, m_texts, m_state);
    connect(m_client.get(), &IndiMount::propertyChanged, this, [this](const QString &, const QString &name) {
        if (name == QLatin1String("DRIVER_INFO"))
            devicesChanged();
    });
    connect(m_client.get(), &IndiMount::disconnected, this, &IndiDeviceChooser::serverGone);
    if (!m_client->connectServer(m_address))
        fail(kServerSilent, IndiFailure::NoAnswer);
}

void IndiDeviceChooser::probeFailed(IndiFailure why)
{
    if (!m_deadline.isActive())
        return; // an abort of ours
    fail(kServerSilent, why);
}

void IndiDeviceChooser::devicesChanged()
{
    const QStringList devices =
        m_client->devices(m_kind == Kind::Mount ? kIndiTelescopeInterface : kIndiFocuserInterface);
    const QString current = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    const auto stored = IndiAddress::parse(m_params.get(settingOf(m_kind)));
    m_list->clear();
    m_list->addItems(devices);
    QString wanted = current;
    if (wanted.isEmpty() && stored && stored->host == m_address.host && stored->port == m_address.port)
        wanted = stored->device;
    const int row = int(devices.indexOf(wanted));
    if (row >= 0)
        m_list->setCurrentRow(row);
    if (!devices.isEmpty()) {
        m_deadline.stop();
        m_status->clear();
    }
}

void IndiDeviceChooser::deadlinePassed()
{
    if (m_list->count() > 0)
        return;
    // A server that answered but described no device of the kind, or said nothing at all (one
    // whose address takes no connection is still being probed).
    const bool described = m_client && !m_client->devices(~0u).isEmpty();
    fail(described ? kNoDevice : kServerSilent,
         described ? IndiFailure::None : (m_client ? IndiFailure::Silent : IndiFailure::NoAnswer));
}

void IndiDeviceChooser::serverGone()
{
    m_list->clear();
    fail(kServerLost, IndiFailure::None);
}

void IndiDeviceChooser::fail(int text, IndiFailure why)
{
    stop();
    m_list->clear();
    m_ok->setEnabled(false);
    m_status->setText(m_texts.text(text));
    // The box names the server asked, and what happened when it did not answer.
    const QString asked = why == IndiFailure::UnknownHost ? m_server->text().trimmed() : m_address.server();
    const QString server = IndiFailureText(m_texts, asked, why, {}, (m_deadlineMs + 999) / 1000);
    m_messages.MsgResText(text, server, text == kServerSilent ? -1 : 0);
}

void IndiDeviceChooser::store()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    IndiAddress chosen = m_address;
    chosen.device = item->text();
    m_params.set(settingOf(m_kind), chosen.text());
    stop();
    accept();
}

} // namespace qor::telescope
