#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>

namespace qor::test {

QString sourceDir()
{
    return qEnvironmentVariable("QOR_SOURCE_DIR");
}

QString dataDir()
{
    QString dir = qEnvironmentVariable("QOR_DATA_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/catalog");
    return QFileInfo(dir).isDir() ? QDir(dir).absolutePath() : QString();
}

ScopedLocale::ScopedLocale(const QLocale &locale) : m_previous(QLocale())
{
    QLocale::setDefault(locale);
}

ScopedLocale::~ScopedLocale()
{
    QLocale::setDefault(m_previous);
}

} // namespace qor::test
