#pragma once
// The special files that stand where a reader expects a file: a FIFO (opened for reading it
// waits for a writer), a link to /dev/zero (it never ends) and a folder.
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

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

} // namespace qor::test
