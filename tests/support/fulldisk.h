#pragma once
// A full disk of the test's own: a small memory file system (tmpfs) mounted on a folder the
// test gives, then filled to its last byte by a filler file. Mounting needs the
// administrator's rights (or a user namespace's); without them held() is false and the test
// cannot show the case. free() removes the filler, as a user who frees space; the file
// system goes when the object goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qor::test {

class FullDisk {
public:
    // Mounts a file system of `kilobytes` on `folder` (made when missing) and fills it.
    explicit FullDisk(const QString &folder, int kilobytes = 256) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
        if (::mount("qor-test-full", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
            return;
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool held() const { return m_mounted; }

    // Fills what is left with the filler file ".filler"; true when the disk is full.
    bool fill()
    {
        const QByteArray path = m_folder + "/.filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        const QByteArray block(4096, 'f');
        int e = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), std::size_t(block.size()));
            if (n < 0) {
                e = errno;
                break;
            }
            if (n < block.size()) {
                // The last bytes: one more write says whether the disk is full.
                continue;
            }
        }
        ::close(fd);
        return e == ENOSPC;
    }
    // Frees the space the filler took.
    void free() { ::unlink((m_folder + "/.filler").constData()); }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace qor::test
