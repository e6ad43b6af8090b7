#include "support/testsupport.h"

#include "support/ordinaryrights.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::test {

QString sourceDir()
{
    return qEnvironmentVariable("QOR_SOURCE_DIR");
}

namespace {

// Whether the ordinary user of OrdinaryRights can read every file under `dir` (and reach it):
// asked of the system in a child that takes that user's rights, so that the folders above
// (a clone in /root, mode 700) count as they do for the program.
bool ordinaryUserReads(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        files << it.next();
    std::vector<QByteArray> paths{QFile::encodeName(dir)};
    for (const QString &f : files)
        paths.push_back(QFile::encodeName(f));
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgid(OrdinaryRights::kUser) != 0 || ::setuid(OrdinaryRights::kUser) != 0)
            ::_exit(2);
        if (::access(paths[0].constData(), R_OK | X_OK) != 0)
            ::_exit(1);
        for (std::size_t i = 1; i < paths.size(); ++i)
            if (::access(paths[i].constData(), R_OK) != 0)
                ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The same files as `dir` in a folder of the temporary folder that every user can read: hard
// links where the file system allows them, copies otherwise. Removed when the test program ends.
QString readableMirror(const QString &dir, int number)
{
    static QTemporaryDir mirror(QDir::tempPath() + QStringLiteral("/qor-data-XXXXXX"));
    if (!mirror.isValid())
        return {};
    const QString root = mirror.filePath(QString::number(number));
    const auto open = [](const QString &folder) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    };
    open(mirror.path());
    open(root);
    const QDir from(dir);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const QString to = root + QLatin1Char('/') + from.relativeFilePath(f.filePath());
        // A link in the folder (a test's own view of the data) stands for the file it names.
        const QString source = f.isSymLink() ? f.canonicalFilePath() : f.filePath();
        if (f.isDir()) {
            open(to);
        } else if (::link(QFile::encodeName(source).constData(), QFile::encodeName(to).constData()) != 0) {
            QFile::copy(source, to);
            QFile::setPermissions(to, f.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
    }
    return root;
}

} // namespace

QString dataDir()
{
    QString dir = qEnvironmentVariable("QOR_DATA_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/catalog");
    if (!QFileInfo(dir).isDir())
        return {};
    dir = QDir(dir).absolutePath();
    // A test that takes an ordinary user's rights (OrdinaryRights) must find the program's
    // data readable by that user wherever the project stands: a folder it cannot reach is
    // offered through a mirror it can, made once for the test program.
    if (::geteuid() != 0)
        return dir;
    static QHash<QString, QString> offered;
    auto at = offered.find(dir);
    if (at == offered.end()) {
        QString mirror = ordinaryUserReads(dir) ? dir : readableMirror(dir, int(offered.size()));
        at = offered.insert(dir, mirror.isEmpty() ? dir : mirror);
    }
    return *at;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList pdfFonts(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // A heading line, a line of dashes, then one font a line, its name first.
    QStringList names;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (name.size() > 7 && name[6] == QLatin1Char('+'))
            name.remove(0, 7);
        if (!names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

ScopedLocale::ScopedLocale(const QLocale &locale) : m_previous(QLocale())
{
    QLocale::setDefault(locale);
}

ScopedLocale::~ScopedLocale()
{
    QLocale::setDefault(m_previous);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes)
{
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previousSoft = limit.rlim_cur;
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ADD_FAILURE() << "cannot limit the file size";
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previousSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

} // namespace qor::test
