#pragma once
// Writing the planner's files: lines ended by CR LF, in Windows-1252 when the code page
// holds every name and in UTF-8 otherwise (the object list's reader takes both, name by
// name), through a temporary file renamed over the old one (a failed write leaves the old
// file whole).
#include <QString>
#include <QStringList>

namespace qor::planner {

// False with the system's error number in `error` (for core::FileErrorText) when the file
// could not be written.
bool WritePlannerLines(const QString &path, const QStringList &lines, int *error = nullptr);

} // namespace qor::planner
