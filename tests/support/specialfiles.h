#pragma once
// The special files that stand where a reader expects a file: a FIFO (opened for reading it
// waits for a writer), a link to /dev/zero (it never ends) and a folder.
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qor::test {

enum class Special { Fifo, DevZero, Folder };

inline constexpr Special kSpecialKinds[] = {Special::Fifo, Special::DevZero, Special::Folder};

// Makes one at `path`; false when it could not be made.
inline bool makeSpecial(Special kind, const QString &path)
{
    switch (kind) {
    case Special::Fifo: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Special::DevZero: return QFile::link(QStringLiteral("/dev/zero"), path);
    case Special::Folder: return QDir().mkpath(path);
    }
    return false;
}

inline const char *specialName(Special kind)
{
    switch (kind) {
    case Special::Fifo: return "fifo";
    case Special::DevZero: return "/dev/zero";
    case Special::Folder: return "folder";
    }
    return "";
}

// Bounds a test that must not wait on a FIFO: after `ms` it lets a reader blocked in opening
// the FIFO at `path` go (it opens the FIFO for writing and closes it: the reader sees an
// empty file), and says whether it had to.
class FifoWatchdog {
public:
    FifoWatchdog(const QString &path, int ms) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this, ms] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!m_stop && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_released = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~FifoWatchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;
    // True when a reader was blocked on the FIFO past the time.
    bool released() const { return m_released; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace qor::test
