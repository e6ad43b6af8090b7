/*
 * Gathers all lines in memory before the single atomic write, so an empty list still asks for a
 * file, of zero bytes.
 */
#include "planner/plannerfiles.h"

#include "core/fileio.h"
#include "core/textcodec.h"

namespace qor::planner {

bool WritePlannerLines(const QString &path, const QStringList &lines, int *error)
{
    QByteArray bytes;
    for (const QString &l : lines) {
        bytes += core::encodeWindows1252(l);
        bytes += "\r\n";
    }
    return core::WriteFileAtomically(path, bytes, core::Durability::Kept, error);
}

} // namespace qor::planner
