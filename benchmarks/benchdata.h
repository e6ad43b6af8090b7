#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/vfs.h>

namespace qor::bench {

// The catalogue data folder: QOR_DATA_DIR, else <build>/bin/catalog beside the benchmark
// programs, which live in <build>/benchmarks.
inline QString dataFolder()
{
    const QString env = qEnvironmentVariable("QOR_DATA_DIR");
    if (!env.isEmpty())
        return env;
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir(QFileInfo(exe).absolutePath() + QStringLiteral("/../bin/catalog")).absolutePath();
}

// A folder on a real disk for the files a benchmark writes (a flush costs nothing on tmpfs,
// which /tmp may be): QOR_BENCH_WORK, else <build>/benchmarks/work beside the programs.
inline QString realDiskFolder()
{
    QString folder = qEnvironmentVariable("QOR_BENCH_WORK");
    if (folder.isEmpty()) {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        folder = QFileInfo(exe).absolutePath() + QStringLiteral("/work");
    }
    QDir().mkpath(folder);
    return folder;
}

// A template for QTemporaryDir in realDiskFolder().
inline QString realDiskTemplate(const QString &name)
{
    return realDiskFolder() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

// Whether `folder` lies on a file system in memory (where a flush is free), to be shown
// beside a figure that counts on a real disk.
inline bool onMemoryFileSystem(const QString &folder)
{
    struct statfs s {};
    return ::statfs(QFile::encodeName(folder).constData(), &s) == 0 && s.f_type == 0x01021994; // TMPFS_MAGIC
}

} // namespace qor::bench
