#pragma once
// The camera behind an INDI server: a CCD device and, when there is one, a filter wheel
// device (Camera_indi_server "host:port", Camera_indi_device and Camera_indi_wheel; empty
// names take the first CCD and the first wheel the server lists). The client library runs
// its own thread; what it reports is copied and handed to the window thread, which alone
// keeps the cache and sends. Exposures come back as the CCD1 BLOB, kept in memory until
// saveImage writes it.
#include "telescope/camera/camera.h"
#include "telescope/mount/indimount.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace qor::core {
class ParamStore;
}

namespace qor::telescope {

// Interface bits of DRIVER_INTERFACE (INDI::BaseDevice::DRIVER_INTERFACE).
inline constexpr unsigned kIndiCcdInterface = 1u << 1;
inline constexpr unsigned kIndiFilterInterface = 1u << 2;
// Largest image accepted from the server (a 16-bit 16k × 16k frame and its header).
inline constexpr qsizetype kIndiMaxImageBytes = qsizetype(600) * 1024 * 1024;

class IndiCamera : public QObject, public Camera {
    Q_OBJECT
public:
    explicit IndiCamera(core::ParamStore &params, QObject *parent = nullptr);
    ~IndiCamera() override;

    void link(int timeoutMs, std::function<void(bool)> done) override;
    bool serverFailed() const override { return m_serverFailed; }
    QString failureText(const core::UiTexts &texts) const override;
    void onLost(std::function<void()> handler) override { m_lostHandler = std::move(handler); }
    bool linked() const override;
    bool unlink() override;
    bool hasFilterWheel() const override;
    QStringList filterNames() const override;
    bool setFilter(int slot) override;
    bool canSetTemperature() const override;
    std::optional<int> sensorWidth() const override;
    std::optional<int> sensorHeight() const override;
    bool setBinning(int bin) override;
    int binX() const override { return m_bin; }
    int binY() const override { return m_bin; }
    bool setFullFrame() override;
    bool setSubFrame(int x, int y, int width, int height) override;
    bool expose(double seconds, bool light) override;
    bool imageReady() const override { return m_imageReady; }
    bool abortExposure() override;
    bool saveImage(const QString &path) override;
    std::optional<int> cameraStatus() const override;
    std::optional<bool> coolerOn() const override;
    bool setCoolerOn(bool on) override;
    std::optional<double> temperature() const override;
    std::optional<double> coolerPower() const override;
    std::optional<double> temperatureSetpoint() const override { return m_setpoint; }
    bool setTemperatureSetpoint(double celsius) override;

    QString cameraDevice() const { return m_device; }
    QString wheelDevice() const { return m_wheel; }
    bool serverUp() const { return m_serverUp; }
    const IndiProperty *property(const QString &device, const QString &name) const;

signals:
    void serverLost();

private:
    class Client;
    void received(IndiProperty p);
    void blobReceived(const QString &device, const QString &name, QByteArray bytes, QString format);
    void lost();
    void chooseDevices();
    // The link's two waits (the devices' driver information, then the CONNECT answer), moved
    // on by every property the server reports, the server's loss and a deadline timer.
    // Settling: connected, the rest of the driver's burst of definitions still coming.
    // Reaching: the server's address probed by a socket that does not wait, as the client
    // library's own connection waits for the TCP handshake.
    enum class LinkStage { Idle, Reaching, Devices, Connecting, Settling };
    void serverReached();
    void serverUnreachable(IndiFailure why);
    void waitForDevices();
    void progressLink();
    void finishLink(bool ok);
    bool sendNumbers(const QString &device, const QString &name, const std::vector<std::pair<QString, double>> &v);
    bool sendSwitch(const QString &device, const QString &name, const QString &element);

    core::ParamStore &m_params;
    std::unique_ptr<Client> m_client;
    QHash<QString, IndiProperty> m_cache;
    QStringList m_deviceOrder;
    QString m_device, m_wheel;
    bool m_serverUp = false;
    bool m_serverFailed = false;
    IndiFailure m_failure = IndiFailure::None;
    std::function<void()> m_lostHandler;
    bool m_exposing = false;
    bool m_imageReady = false;
    int m_bin = 1;
    QByteArray m_image;
    std::optional<double> m_setpoint;
    LinkStage m_linkStage = LinkStage::Idle;
    std::function<void(bool)> m_linkDone;
    int m_linkTimeoutMs = 0;
    bool m_wheelNamed = false;
    bool m_linkExpired = false;
    QDeadlineTimer m_linkDeadline;
    QTimer m_linkTimer;
    QTimer m_settleTimer;
    QTcpSocket m_probe;
    IndiAddress m_address;
};

} // namespace qor::telescope
