#pragma once
// Reading a GPS receiver on a serial line without holding the window: the port opens, the
// received bytes go into an NmeaReading as they arrive, and the reading ends when both
// sentences are done, after 10 seconds, on cancel, or at once when the line goes away. Setting the PC clock goes through
// systemd's timedated over D-Bus, which asks polkit for the right.
#include "core/settings/paramstore.h"
#include "options/nmea.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>
#include <functional>

namespace qor::options {

inline constexpr std::array<qint32, 12> kGpsBaudRates{110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200};

// The device of the GPS settings: Gps_nmea_device when set, else the n-th serial port the
// system lists (Gps_nmea_port, from 1); empty when there is none.
QString ResolveGpsDevice(const core::ParamStore &params);

class GpsReader : public QObject {
    Q_OBJECT
public:
    explicit GpsReader(int mode, QObject *parent = nullptr);

    // Opens the line at the speed, no parity, 8 data bits, 1 stop bit; false when it cannot.
    bool open(const QString &device, qint32 baud);
    // Starts reading; finished() comes once.
    void start(int timeoutMs = 10000);
    void cancel();
    // Closes the line; false when closing failed.
    bool close();
    // What the port said of its last failure (a failed open or close).
    QSerialPort::SerialPortError portError() const { return m_port.error(); }

    const NmeaReading &reading() const { return m_reading; }
    bool cancelled() const { return m_cancelled; }
    // The line went away while it was read (adapter pulled out, cable cut): said as a lost
    // link, not as a receiver that sent nothing.
    bool lost() const { return m_lost; }

signals:
    void finished();

private:
    void readAvailable();
    void onError(QSerialPort::SerialPortError error);
    void lineLost();
    void finish();

    QSerialPort m_port;
    QTimer m_timeout;
    QTimer m_hangUp; // a hang-up confirmed once it lasts
    NmeaReading m_reading;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_lost = false;
};

enum class ClockSetResult { Set, NtpActive, Refused, Unavailable };

// Sets the system clock to a UTC date and time through org.freedesktop.timedate1 on the
// system bus; refuses while NTP synchronisation is on.
ClockSetResult SetSystemClockUtc(const NmeaDateTime &utc);

} // namespace qor::options
