#include "planner/plannerfiles.h"

#include "core/fileio.h"
#include "core/textcodec.h"

namespace qor::planner {

bool WritePlannerLines(const QString &path, const QStringList &lines, int *error)
{
    return core::WriteFileAtomically(path, core::encodeAnsiLines(lines), core::Durability::Kept, error);
}

} // namespace qor::planner
