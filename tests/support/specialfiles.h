#pragma once
// The special files that stand where a reader expects a file: a FIFO (opened for reading it
// waits for a writer), a link to /dev/zero (it never ends) and a folder.
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>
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

// What may stand where the program reads a file by name: nothing there, the special files, a
// loop of links, and a file of `bytes` its user may not read (shown only to an ordinary user,
// OrdinaryRights: `ordinary`). `reason` is the UI text the box gives for it: the file missing
// (9341), not a regular file (9340), a loop of links (9384), no access (9303).
struct FileShape {
    const char *name;
    std::function<void(const QString &path)> make;
    int reason;
    bool ordinary = false;
};

inline std::vector<FileShape> unreadableFileShapes(const QByteArray &bytes = QByteArray("x\n"))
{
    return {
        {"missing", [](const QString &) {}, 9341},
        {"a folder", [](const QString &p) { makeSpecial(Special::Folder, p); }, 9340},
        {"a FIFO", [](const QString &p) { makeSpecial(Special::Fifo, p); }, 9340},
        {"a link to /dev/zero", [](const QString &p) { makeSpecial(Special::DevZero, p); }, 9340},
        {"a loop of links", [](const QString &p) { QFile::link(p, p); }, 9384},
        {"no access",
         [bytes](const QString &p) {
             QFile f(p);
             if (f.open(QIODevice::WriteOnly))
                 f.write(bytes);
             f.close();
             ::chmod(QFile::encodeName(p).constData(), 0);
         },
         9303, true},
    };
}

// A box's text that begins with `text` and names the file at `path` and `reason`: what a
// reader says of a file it cannot read.
inline ::testing::AssertionResult saysWhy(const QString &said, const QString &text, const QString &path,
                                          const QString &reason)
{
    if (said.startsWith(text) && said.contains(QDir::toNativeSeparators(path)) && said.contains(reason))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "said \"" << said.toStdString() << "\", not \"" << text.toStdString()
                                         << "\" with " << path.toStdString() << " and \"" << reason.toStdString()
                                         << "\"";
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
