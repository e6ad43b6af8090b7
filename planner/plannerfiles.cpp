#include "planner/plannerfiles.h"

#include "core/fileio.h"
#include "core/textcodec.h"

#include <cstring>

namespace qor::planner {

bool WritePlannerLines(const QString &path, const QStringList &lines, QString *why)
{
    QByteArray bytes;
    for (const QString &l : lines) {
        bytes += core::encodeWindows1252(l);
        bytes += "\r\n";
    }
    int error = 0;
    if (core::WriteFileAtomically(path, bytes, &error))
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

} // namespace qor::planner
