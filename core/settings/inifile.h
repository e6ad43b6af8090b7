#pragma once
// qor.ini: every setting of the store in one INI section, read with the rules of the Windows
// profile functions (section and key names without regard to case, first "=" separates,
// blanks around the value dropped, a missing key gives its default) and written whole.
// The restore-point file qor.rpf has the same form.
#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QString>
#include <QStringList>

namespace qor::core {

// Section name of the settings file (UI text 6).
inline const QString kSettingsSection = QStringLiteral("qor");

// Longest value text read per table (the buffer less its terminating NUL).
int maxIniValueLength(ParamTable table);

// Fills every value of the store from the file (a regular file only: a FIFO in its place
// reads as a missing file). A key missing from the section (or a missing section or file)
// takes its default text; a value that does not convert to its type also takes its default
// text, but for Command_socket_port, which then reads -1 (a port the socket refuses with its
// message). Of a key written twice the last line counts. Reals are read with "." or ",". Returns false when the file could
// not be read (every value then holds its default).
// Lines may end in CR LF, LF or CR; the file may be Windows-1252, UTF-8 (with or without a
// byte-order mark) or UTF-16 with its byte-order mark; keys above the first section line
// count as keys of the section. A value outside its setting's meaningful range
// (paramranges.tsv) takes the default text too.
bool ReadParams(ParamStore &store, const QString &section, const QString &path,
                QChar decimalSeparator = SettingsEnvironment::localeDecimalSeparator());

// What ReadParams found in the file.
struct ParamsFileRead {
    bool readable = false; // the file was opened and read
    FileReadStatus status = FileReadStatus::Missing; // what the reading found
    int error = 0;         // the system's error number of a failed open or read
    qint64 size = 0;       // its length in bytes
    int settingsRead = 0;  // settings of the store that the section names
};
ParamsFileRead ReadParamsFile(ParamStore &store, const QString &section, const QString &path,
                              QChar decimalSeparator = SettingsEnvironment::localeDecimalSeparator());

// An existing, non-empty settings file from which not one setting was read is about to be
// replaced by the defaults at the next write: it is copied first to the first free name of
// path + ".bak", ".bak.1", ... (an older backup is never replaced); when the copy cannot be
// written (a full disk), the file itself is renamed to that name. Returns the backup's path,
// empty when no copy was needed (a backup of the same bytes exists) or nothing could keep
// the file: `why` (when given) then holds the copy's system error number.
QString KeepUnreadSettingsFile(const ParamsFileRead &read, const QString &path, int *why = nullptr);

// A settings file that is there but could not be read (`status` TooLarge, Unreadable or
// CannotOpen: no access, a loop of links, a read error) would be replaced by the defaults at
// the next write, unseen: it is renamed to the first free name of path + ".bak", ".bak.1",
// ... (a link's target, which the writer replaces, is the file renamed; a link that leads to
// no file is renamed itself). Returns the new name; empty when nothing moved (another
// status, a file the user made read-only, which the writer leaves as it is, or a failure).
QString SetUnreadSettingsFileAside(FileReadStatus status, const QString &path);

// Start-up reading of the settings file: ReadParamsFile, then KeepUnreadSettingsFile; a
// backup made is named in a warning box (UI text 9533), once per unread file content; a file
// that could be neither copied nor renamed is named with the reason, and `unkept` (when
// given) is set: no write may replace it (KeepUnkeptSettingsFile). A file
// that is there but cannot be read (a FIFO, a device or a folder in its place, one too large,
// one that cannot be opened, a read that fails) is named with the reason (UI text 9534): the
// run starts with the defaults, and a regular one or a link to nothing is set aside
// (SetUnreadSettingsFileAside), its new name in the same box. Only a file that does not exist
// is read silently as the defaults.
// The folders, files and programs the settings name are then taken whole from the program's
// current folder (TakeSettingPlacesWhole).
void ReadSettingsAtStart(ParamStore &store, Messages &messages, const QString &section, const QString &path,
                         bool *unkept = nullptr);

// Before the settings are written over an unread file the start could not keep: it is
// renamed to the first free backup name now (space may have been freed since). Returns its
// new name; empty with `error` set (the system's number) when it still cannot be kept, and
// the write must not replace it.
QString KeepUnkeptSettingsFile(const QString &path, int *error);

// The settings that name a folder or file of this computer, a program or a source file, as
// whole paths from the program's current folder (WholePath, WholeProgramPath and
// WholeSourcePath of core/folders.h): a settings file written by hand may name them relative
// to the folder the program starts in. Whole paths, bare program names, addresses and empty
// values stay as they are; names of files on the observatory's controller are no places here.
void TakeSettingPlacesWhole(ParamStore &store);

// The whole file as WriteParams writes it: the section line, one "key=value" line per setting
// in table order, then an empty line; CR LF line ends.
QString paramsFileText(const ParamStore &store, const QString &section, QChar decimalSeparator);

// Replaces the file with the whole store. The text goes to a temporary file in the same
// folder, which is then renamed over the old file (WriteFileAtomically, core/fileio.h): a
// full disk or a crash never leaves a half-written or empty settings file, and on failure
// the old file stays as it was. Windows-1252, or UTF-8 when a value holds a character that
// code page lacks. On failure, `error` (when given) receives the system's error number
// (FileErrorText gives its reason in French).
bool WriteParams(const ParamStore &store, const QString &section, const QString &path,
                 QChar decimalSeparator = SettingsEnvironment::localeDecimalSeparator(),
                 int *error = nullptr);

} // namespace qor::core
