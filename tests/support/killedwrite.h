#pragma once
// A write killed half-way, as a kill or a power cut leaves it: the write runs in a child
// process whose files may not grow beyond a size, so that the system kills it (SIGXFSZ) in
// the middle of its data, before its rename. And the temporary files such writes leave.
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::test {

// Runs `prepare`, then `write` with files limited to `limitBytes`, in a child process; true
// when the child was killed by the limit (the write was cut in its middle).
inline bool KillWriteMidway(const std::function<void()> &write, long long limitBytes,
                            const std::function<void()> &prepare = {})
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (prepare)
            prepare();
        struct rlimit limit {rlim_t(limitBytes), rlim_t(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// Runs `work` in a child process, as another run of the program would (a run of its own: the
// folders this process wrote into are new to it only when this process has not written there
// yet); true when it ended normally.
inline bool RunInChild(const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The hidden temporary files of the program's writer in `folder` (".NAME.~" and six letters
// or digits, or ".NAME.tmp-" and six as earlier versions named them), sorted.
inline QStringList WriterTemporaries(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^\\..+\\.(~|tmp-)[A-Za-z0-9]{6}$"));
    QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(name);
    found.sort();
    return found;
}

} // namespace qor::test
