#pragma once
// What may stand where the settings name a serial device, for the tests of every device the
// program opens: the device missing, a link to a missing device, a folder, a FIFO, a regular
// file, a loop of links, and a real terminal device (a pty) that the user may not open, its
// group being the one whose members may (dialout where the system has it). Each row says
// which reason the box must give (a UI text number) and whether it needs an ordinary user's
// rights (OrdinaryRights).
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::test {

struct DeviceShape {
    const char *name;
    // Makes the shape at `path` (a name in the test's folder); returns the device to name.
    std::function<QString(const QString &path)> prepare;
    int reason;        // the UI text of the reason
    bool ordinaryUser; // shown only to a user without rights on the device
};

// The group whose members may open serial devices: dialout, else the terminals' group.
inline gid_t serialGroup(QString *name = nullptr)
{
    for (const char *candidate : {"dialout", "uucp", "tty"})
        if (const group *g = ::getgrnam(candidate)) {
            if (name)
                *name = QString::fromLocal8Bit(g->gr_name);
            return g->gr_gid;
        }
    if (name)
        *name = QStringLiteral("root");
    return 0;
}

// A pseudo-terminal whose far end stays open as long as the object lives.
struct HeldPty {
    int master = -1, slave = -1;
    QString path;
    HeldPty()
    {
        char name[128];
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~HeldPty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    HeldPty(const HeldPty &) = delete;
    HeldPty &operator=(const HeldPty &) = delete;
};

// The rows; `pty` is the terminal the last row gives to the serial group.
inline std::vector<DeviceShape> deviceShapes(HeldPty &pty)
{
    return {
        {"a missing device", [](const QString &p) { return p; }, 9442, false},
        {"a link to a missing device",
         [](const QString &p) {
             QFile::link(QStringLiteral("/dev/qor-unplugged-adapter"), p);
             return p;
         },
         9442, false},
        {"a folder",
         [](const QString &p) {
             QDir().mkpath(p);
             return p;
         },
         9443, false},
        {"a FIFO",
         [](const QString &p) {
             ::mkfifo(QFile::encodeName(p).constData(), 0600);
             return p;
         },
         9443, false},
        {"a regular file",
         [](const QString &p) {
             writeFile(p, "not a device");
             return p;
         },
         9443, false},
        {"a loop of links",
         [](const QString &p) {
             QFile::link(p, p);
             return p;
         },
         9384, false},
        {"a terminal of a group the user is not in",
         [&pty](const QString &) {
             const QByteArray path = QFile::encodeName(pty.path);
             if (::chown(path.constData(), 0, serialGroup()) != 0 || ::chmod(path.constData(), 0660) != 0)
                 return QString();
             return pty.path;
         },
         9444, true},
    };
}

} // namespace qor::test
