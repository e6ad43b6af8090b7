#pragma once
// The address space of the test process, limited around a call: a reader that takes memory for
// a picture before it finds the file too short fails under the limit (a null QImage, bad_alloc,
// a null malloc), so that a test sees what was allocated as an event, not as a time.
#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace qor::test::pictures {

// The bytes the process maps now (VmSize).
inline qint64 mappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// While it lives, the process may map at most `margin` bytes more than it maps when it is made:
// an allocation beyond fails (a null QImage, bad_alloc, a null malloc).
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 margin = qint64(256) << 20)
    {
        ::getrlimit(RLIMIT_AS, &m_previous);
        const qint64 now = mappedBytes();
        rlimit r = m_previous;
        r.rlim_cur = rlim_t(now + margin);
        if (r.rlim_max != RLIM_INFINITY && r.rlim_cur > r.rlim_max)
            r.rlim_cur = r.rlim_max;
        m_set = now > 0 && ::setrlimit(RLIMIT_AS, &r) == 0;
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_previous); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

} // namespace qor::test::pictures
