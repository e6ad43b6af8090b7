#include "options/gpsreader.h"

#include "core/seriallost.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDateTime>
#include <QSerialPortInfo>

namespace qor::options {

QString ResolveGpsDevice(const core::ParamStore &params)
{
    const QString device = params.get(core::StrKey::Gps_nmea_device).trimmed();
    if (!device.isEmpty())
        return device;
    const int n = params.get(core::IntKey::Gps_nmea_port);
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    if (n < 1 || n > ports.size())
        return {};
    return ports[n - 1].systemLocation();
}

GpsReader::GpsReader(int mode, QObject *parent) : QObject(parent), m_reading(mode)
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &GpsReader::finish);
    connect(&m_port, &QSerialPort::readyRead, this, &GpsReader::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, &GpsReader::onError);
    m_hangUp.setSingleShot(true);
    connect(&m_hangUp, &QTimer::timeout, this, [this] {
        if (!m_finished && core::SerialLineHungUp(m_port))
            lineLost();
    });
}

bool GpsReader::open(const QString &device, qint32 baud)
{
    if (device.isEmpty())
        return false;
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadOnly))
        return false;
    // A pseudo-terminal may refuse some line settings; the bytes still flow.
    m_port.setBaudRate(baud);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    return true;
}

void GpsReader::start(int timeoutMs)
{
    m_timeout.start(timeoutMs);
    readAvailable();
}

void GpsReader::readAvailable()
{
    if (m_finished)
        return;
    m_reading.feed(m_port.readAll());
    if (m_reading.done())
        finish();
}

void GpsReader::onError(QSerialPort::SerialPortError error)
{
    if (m_finished || !m_port.isOpen())
        return;
    if (core::SerialLineLost(error)) {
        lineLost();
        return;
    }
    // The line only reads: a hang-up shows as read errors; one that lasts is the loss.
    if (error == QSerialPort::ReadError && core::SerialLineHungUp(m_port) && !m_hangUp.isActive())
        m_hangUp.start(core::kSerialHangUpConfirmMs);
}

void GpsReader::lineLost()
{
    // What had arrived before the loss still counts.
    m_reading.feed(m_port.readAll());
    m_port.close();
    m_lost = true;
    finish();
}

void GpsReader::cancel()
{
    m_cancelled = true;
    finish();
}

void GpsReader::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    m_hangUp.stop();
    emit finished();
}

bool GpsReader::close()
{
    if (!m_port.isOpen())
        return true;
    m_port.close();
    return m_port.error() == QSerialPort::NoError || m_port.error() == QSerialPort::NotOpenError;
}

ClockSetResult SetSystemClockUtc(const NmeaDateTime &utc)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return ClockSetResult::Unavailable;
    QDBusInterface timedate(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                            QStringLiteral("org.freedesktop.timedate1"), bus);
    if (!timedate.isValid())
        return ClockSetResult::Unavailable;
    if (timedate.property("NTP").toBool())
        return ClockSetResult::NtpActive;
    const QDateTime when(QDate(utc.year, utc.month, utc.day), QTime(utc.hour, utc.minute, utc.second), Qt::UTC);
    if (!when.isValid())
        return ClockSetResult::Refused;
    const qint64 usec = when.toMSecsSinceEpoch() * 1000;
    const QDBusMessage reply = timedate.call(QStringLiteral("SetTime"), QVariant::fromValue(usec), false, true);
    return reply.type() == QDBusMessage::ErrorMessage ? ClockSetResult::Refused : ClockSetResult::Set;
}

} // namespace qor::options
