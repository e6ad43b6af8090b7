#pragma once
// qor.ini: every setting of the store in one INI section, read with the rules of the Windows
// profile functions (section and key names without regard to case, first "=" separates,
// blanks around the value dropped, a missing key gives its default) and written whole.
// The restore-point file qor.rpf has the same form.
#include "core/settings/paramstore.h"

#include <QString>

namespace qor::core {

// Section name of the settings file (UI text 6).
inline const QString kSettingsSection = QStringLiteral("qor");

// Longest value text read per table (the buffer less its terminating NUL).
int maxIniValueLength(ParamTable table);

// Fills every value of the store from the file. A key missing from the section (or a missing
// section or file) takes its default text; a value that does not convert to its type also
// takes its default text. Reals are read with "." or ",". Returns false when the file could
// not be read (every value then holds its default).
bool ReadParams(ParamStore &store, const QString &section, const QString &path,
                QChar decimalSeparator = SettingsEnvironment::localeDecimalSeparator());

// The whole file as WriteParams writes it: the section line, one "key=value" line per setting
// in table order, then an empty line; CR LF line ends.
QString paramsFileText(const ParamStore &store, const QString &section, QChar decimalSeparator);

// Replaces the file with the whole store. The text goes to a temporary file in the same
// folder, which is then renamed over the old file: a full disk or a crash never leaves a
// half-written or empty settings file, and on failure the old file stays as it was.
// Windows-1252, or UTF-8 when a value holds a character that code page lacks.
bool WriteParams(const ParamStore &store, const QString &section, const QString &path,
                 QChar decimalSeparator = SettingsEnvironment::localeDecimalSeparator());

} // namespace qor::core
