#pragma once
// A desktop for the test program: an X server of its own (Xvfb, 1600 × 1000 unless
// QOR_TEST_SCREEN names another size, on the first free display it finds itself through
// -displayfd) with the openbox window manager, which
// frames the windows, places them and reads their owners as a user's desktop does; the
// offscreen platform has none of that. The program's windows then run on Qt's xcb platform,
// and their frames and owners are read from the X server with xprop and xwininfo.
//
// The platform must be chosen before the application object exists: a test program includes
// this header and calls StartDesktopDisplay() from the initialiser of a namespace-scope
// constant, which runs before the shared test main. Both servers end with the test program
// (and with it if it dies: they get SIGKILL when it goes). Listing the tests starts nothing.
#include <QByteArray>
#include <QList>
#include <QElapsedTimer>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qor::test {

class DesktopDisplay {
public:
    static DesktopDisplay &instance()
    {
        static DesktopDisplay display;
        return display;
    }
    // Why the desktop is not there (the tests then skip with it); empty when it runs.
    QString unavailable = QStringLiteral("the desktop was not started");
    QString display;  // ":N"
    QSize size{1600, 1000};

    bool start()
    {
        if (listingOnly()) {
            unavailable = QStringLiteral("listing the tests");
            return false;
        }
        for (const char *program : {"Xvfb", "openbox", "xprop", "xwininfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                unavailable = QStringLiteral("%1 is not installed (scripts/setup.sh installs Xvfb, openbox and x11-utils)")
                                  .arg(QLatin1String(program));
                return false;
            }
        int fds[2];
        if (::pipe(fds) != 0)
            return fail("no pipe for Xvfb's display number");
        // QOR_TEST_SCREEN ("1280x800") names another size.
        if (const QList<QByteArray> parts = qgetenv("QOR_TEST_SCREEN").split('x');
            parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            size = QSize(parts[0].toInt(), parts[1].toInt());
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
        // -noreset: the server stays as it is when its last client goes. Otherwise the
        // readiness check's connection, ending before openbox's begins, resets the server
        // under openbox's connection, and openbox ends.
        m_server = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, fds[1]);
        ::close(fds[1]);
        if (m_server <= 0) {
            ::close(fds[0]);
            return fail("Xvfb does not start");
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && (number.empty() || number.back() != '\n')) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty() || number.back() != '\n')
            return fail("Xvfb gave no display number within 30 s");
        number.pop_back();
        display = QStringLiteral(":") + QString::fromStdString(number);
        ::setenv("DISPLAY", display.toLocal8Bit().constData(), 1);
        m_manager = spawn({"openbox", "--sm-disable"}, display.toStdString(), -1);
        if (m_manager <= 0)
            return fail("openbox does not start");
        // The window manager is ready once it names itself on the root window.
        t.restart();
        bool ready = false;
        while (!(ready = command("xprop -root _NET_SUPPORTING_WM_CHECK").contains("window id")) && t.elapsed() < 30000) {
            if (::waitpid(m_manager, nullptr, WNOHANG) == m_manager) {
                m_manager = -1;
                return fail("openbox ended before it took the display");
            }
            ::usleep(50000);
        }
        if (!ready)
            return fail("openbox did not take the display within 30 s");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // The program's own scale, whatever the machine's settings.
        ::setenv("QT_SCALE_FACTOR", "1", 1);
        ::unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
        unavailable.clear();
        return true;
    }

    // The output of a shell command line run on the desktop's display (xprop, xwininfo).
    static QByteArray command(const QString &line)
    {
        QByteArray out;
        if (FILE *f = ::popen((line + QStringLiteral(" 2>/dev/null")).toLocal8Bit().constData(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, qsizetype(n));
            ::pclose(f);
        }
        return out;
    }

    ~DesktopDisplay()
    {
        for (pid_t pid : {m_manager, m_server})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
    }

private:
    DesktopDisplay() = default;

    bool fail(const char *why)
    {
        unavailable = QString::fromLatin1(why);
        return false;
    }

    // gtest_discover_tests lists the tests before running them: no server for that.
    static bool listingOnly()
    {
        const QByteArray line = readCommandLine();
        return line.contains("--gtest_list_tests");
    }
    static QByteArray readCommandLine()
    {
        QByteArray line;
        const int fd = ::open("/proc/self/cmdline", O_RDONLY);
        if (fd < 0)
            return line;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            line.append(buffer, qsizetype(n));
        ::close(fd);
        return line;
    }

    // A child process that ends when this one does; its output goes nowhere. `keepFd` stays
    // open in the child.
    static pid_t spawn(const std::vector<std::string> &argv, const std::string &display, int keepFd)
    {
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid != 0)
            return pid;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                ::close(fd);
        if (!display.empty())
            ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }

    pid_t m_server = -1;
    pid_t m_manager = -1;
};

// Starts the desktop for this test program; false (and the reason in
// DesktopDisplay::instance().unavailable) when it cannot.
inline bool StartDesktopDisplay()
{
    return DesktopDisplay::instance().start();
}

} // namespace qor::test
