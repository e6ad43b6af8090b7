#include "core/seriallost.h"

#include "core/fileio.h"
#include "core/uitexts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::core {

namespace {

constexpr int kTextNoSerialPort = 9441;
constexpr int kTextDeviceMissing = 9442;
constexpr int kTextNotADevice = 9443;
constexpr int kTextDeviceGroup = 9444;
constexpr int kTextDeviceBusy = 9445;
constexpr int kTextNotSerial = 9446;
constexpr int kTextDeviceRefused = 9447;
constexpr int kTextDeviceLost = 9448;

} // namespace

bool SerialLineHungUp(QSerialPort &port)
{
    if (!port.isOpen())
        return false;
    pollfd line{static_cast<int>(port.handle()), POLLIN, 0};
    return ::poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

QString SerialErrorText(const UiTexts &texts, QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return texts.text(kTextDeviceMissing);
    case QSerialPort::PermissionError: return texts.text(kTextDeviceBusy);
    case QSerialPort::UnsupportedOperationError: return texts.text(kTextNotSerial);
    case QSerialPort::ResourceError: return texts.text(kTextDeviceLost);
    default: return texts.text(kTextDeviceRefused);
    }
}

QString SerialOpenFailureText(const UiTexts &texts, const QString &device, QSerialPort::SerialPortError error)
{
    if (device.trimmed().isEmpty())
        return texts.text(kTextNoSerialPort);
    // What stands at the path says more than QSerialPort's error, which folds many causes
    // into one (a folder or a FIFO is an "unknown" error, a missing right a "permission" one
    // as a port held by another program is).
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        // A name that leads nowhere (a link to an unplugged adapter's device too) is a missing
        // device; a loop of links or a path one may not cross is said as the system says it.
        const int e = errno;
        return e == ENOENT ? texts.text(kTextDeviceMissing) : FileErrorText(texts, e);
    }
    if (!S_ISCHR(st.st_mode))
        return texts.text(kTextNotADevice);
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
        // A serial device is opened by the members of its group (dialout on most systems).
        if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
            if (const group *g = ::getgrgid(st.st_gid))
                return texts.text(kTextDeviceGroup).arg(QString::fromLocal8Bit(g->gr_name));
        }
        return FileErrorText(texts, EACCES);
    }
    return SerialErrorText(texts, error);
}

} // namespace qor::core
