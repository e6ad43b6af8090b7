#pragma once
// The INDI device chooser: lists the devices an INDI server offers whose DRIVER_INTERFACE
// has the mount (or focuser) bit, and stores the chosen one as "host:port/device" in
// Ascom_scope_driver_id (or Ascom_focuser_driver_id). The server is reached without ever
// blocking the window thread: a TCP probe first, then the client library, whose answers
// come back as queued calls; a server that stays silent past the deadline, refuses, or goes
// away is reported and the list emptied.
#include "core/settings/paramstore.h"
#include "telescope/mount/indimount.h"
#include "telescope/mount/mountstate.h"

#include <QDialog>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

class IndiDeviceChooser : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Mount, Focuser };

    IndiDeviceChooser(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts, Kind kind,
                      QWidget *parent = nullptr);
    ~IndiDeviceChooser() override;

    // How long the server may take to describe its devices (ms).
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }
    // Asks the server of the server box for its devices; the list fills as they arrive.
    void refresh();
    // The server box's text: the host and port of the stored device, else of the mount's,
    // else "localhost:7624".
    static QString InitialServer(const core::ParamStore &params, Kind kind);

    QListWidget *list() const { return m_list; }
    QLineEdit *serverBox() const { return m_server; }
    QLabel *status() const { return m_status; }
    bool searching() const { return m_deadline.isActive() || m_probe.state() != QAbstractSocket::UnconnectedState; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void probeConnected();
    void probeFailed(IndiFailure why);
    void devicesChanged();
    void deadlinePassed();
    void serverGone();
    void stop();
    void store();
    void fail(int text, IndiFailure why);

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    Kind m_kind;
    int m_deadlineMs = 5000;
    TelescopeState m_state; // the client's own, never the session's
    std::unique_ptr<IndiMount> m_client;
    IndiAddress m_address;
    QTcpSocket m_probe;
    QTimer m_deadline;
    bool m_refreshOnShow = true;

    QLineEdit *m_server = nullptr;
    QPushButton *m_update = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace qor::telescope
