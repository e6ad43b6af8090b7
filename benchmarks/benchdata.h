#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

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

} // namespace qor::bench
