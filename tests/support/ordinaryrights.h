#pragma once
// A run as root reads every file whatever its access rights. For what a file its user may not
// read does, the test takes an ordinary user's rights for a while: the effective user and
// group of every thread of the process (the C library passes the change to them all) become
// an ordinary user's, owner of the test's folder; they come back when the object goes.
// Nothing changes for a test run by an ordinary user.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

namespace qor::test {

class OrdinaryRights {
public:
    // The nobody user of Linux systems: owns nothing of the system's.
    static constexpr uid_t kUser = 65534;

    explicit OrdinaryRights(const QString &tree)
    {
        if (::geteuid() != 0) {
            m_held = true;
            return;
        }
        const auto own = [](const QString &path) {
            return ::lchown(QFile::encodeName(path).constData(), kUser, kUser) == 0;
        };
        bool owned = own(tree);
        QDirIterator it(tree, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            owned = own(it.next()) && owned;
        if (!owned || ::setresgid(gid_t(-1), kUser, gid_t(-1)) != 0)
            return;
        if (::setresuid(uid_t(-1), kUser, uid_t(-1)) != 0) {
            ::setresgid(gid_t(-1), 0, gid_t(-1));
            return;
        }
        m_switched = m_held = true;
    }
    ~OrdinaryRights()
    {
        if (m_switched) {
            ::setresuid(uid_t(-1), 0, uid_t(-1));
            ::setresgid(gid_t(-1), 0, gid_t(-1));
        }
    }
    OrdinaryRights(const OrdinaryRights &) = delete;
    OrdinaryRights &operator=(const OrdinaryRights &) = delete;

    // False when a run as root could not take them (the test then cannot show the case).
    bool held() const { return m_held; }

private:
    bool m_held = false;
    bool m_switched = false;
};

// Runs `act`, with an ordinary user's rights over `tree` when `ordinary` (a file its user may
// not read shows only to one); false, nothing run, when those rights cannot be taken.
template <typename Act> bool runWithRights(bool ordinary, const QString &tree, Act act)
{
    if (!ordinary) {
        act();
        return true;
    }
    const OrdinaryRights rights(tree);
    if (!rights.held())
        return false;
    act();
    return true;
}

} // namespace qor::test
