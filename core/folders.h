#pragma once
// Folders, files and system information on Linux: the work folder (with its override file
// qor.store), the documents folder, file look-ups with wildcards, path splitting, drive
// readiness, opening documents and web addresses, the serial-port list, the user name and
// the system's name and version.
//
// Paths use "/" as the separator; folder paths are kept without a final "/" and callers
// append "/" and a name.
#include <QString>

#include <functional>
#include <QStringList>

namespace qor::core {

// The work folder, the first rule that gives a folder winning:
// 1. the first line of `qor.store` in the program folder, used unchanged, when it names an
//    existing folder (the file is read as UTF-8, or Windows-1252 when it is not UTF-8);
// 2. `Qorw` in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share),
//    created (with its parents) when missing;
// 3. the program folder.
QString GetWorkFolder(const QString &programFolder);
// The same with the user's data folder given (an empty text skips rule 2).
QString GetWorkFolder(const QString &programFolder, const QString &dataHome);

// `Qor` in the user's documents folder, created when missing (the documents folder itself
// is never created); the work folder when there is no documents folder or the creation fails.
QString GetDocumentsFolder(const QString &workFolder);
QString GetDocumentsFolder(const QString &workFolder, const QString &documentsLocation);

// A folder or file the user named in a text field, a settings file or a list, as the whole
// path from the program's current folder at this moment: outside programs run in folders of
// their own, and the value must still name the same place after the current folder changes.
// An empty (or blank) text stays as it is, and so does a path that is already whole.
QString WholePath(const QString &typed);

// A program the user named: a bare name without a folder ("python3") is kept, the system
// looks it up on PATH when it starts it; a name with a folder is made whole as WholePath does.
QString WholeProgramPath(const QString &typed);

// True when a source of element files names an address to download (http..., ftp...)
// rather than a file of this computer.
bool NamesAnAddress(const QString &source);

// A source that is a file unless it names an address: an address is kept as typed, a file
// is made whole as WholePath does.
QString WholeSourcePath(const QString &typed);

// Where a file dialog opens, never the process's working folder (where a dialog given an
// empty or relative start opens, whatever the user last did): `start` itself when it is an
// absolute path to an existing folder, or to a file (existing or proposed) in an existing
// folder; otherwise `fallback` when that is an existing folder (a caller's documents folder),
// else the desktop's documents folder, else the home folder, with start kept at its end when
// it is a bare file name ("name.bmp"). Every file dialog of the program opens here.
QString FileDialogStart(const QString &start, const QString &fallback = {});

// Shell folder numbers the program asks for.
inline constexpr int kSpecialFolderDocuments = 5;
// The path of a special folder by its shell folder number; empty for numbers without a
// Linux folder (only 5, the user's documents, has one).
QString GetSpecialFolderPath(int number);

// Looks up `path`, whose last component may hold the wildcards "*" and "?". With
// flag -1 files and folders match, with any other value files only. Returns the name (last
// component) of the first match in name order, or an empty text (also for any failure).
QString FileExists(const QString &path, int flag);
// The text after the last "/"; the whole text when it has none; empty when it ends in "/".
QString FileNameOf(const QString &path);
// The text before the last "/"; a path ending in "/" loses only that "/".
QString FolderOf(const QString &path);
// The name without its last extension; unchanged when it has no ".".
QString BaseNameOf(const QString &fileName);

// 1 no such drive, 2 not ready, 3 ready. Linux has no drive letters: a letter ("Q", "Q:",
// "Q:\") is ready; a path is not ready only when the file system that holds it reports so
// (an unmounted medium), otherwise ready and the caller's own look-up decides.
int CheckDrive(const QString &drive);

// The one opener of the program's documents, help pages and web addresses: starts the
// program the desktop associates with the target (core/desktopopener.h), not waited for.
// Returns a value above 32 when it started and 2 when nothing could start, as callers of the
// shell expect. Whenever the target cannot be shown (a missing file, no graphical session,
// no program for it, only a terminal program and no terminal to show it, a program that
// ends in error) `failed` receives the reason in French: at once when nothing started,
// later when the program ends.
int ShellOpen(const QString &target, std::function<void(const QString &reason)> failed = {});
// The French reason given when no program opens `target`.
QString ShellOpenFailureText(const QString &target);
// Whether the text-editor setting names an editor of its own: not when it is empty, the
// Windows default "Notepad" or the desktop's generic opener, which all mean the program the
// desktop associates with text files (opened through ShellOpen).
bool NamesTextEditor(const QString &editor);

// The printer to make current: `printerDefault` when a printer of that exact name is
// installed, otherwise the system's default.
QString SelectDefaultPrinter(const QString &printerDefault, const QStringList &installedPrinters,
                             const QString &systemDefault);

// Device paths of the serial ports (such as /dev/ttyUSB0), at most 128, sorted naturally.
QStringList ListSerialPorts();
// Natural order: runs of digits compare by value, so ttyS2 comes before ttyS10.
bool NaturalLess(const QString &a, const QString &b);
QStringList SortNaturally(QStringList names);

// The login name from the environment (USER, else LOGNAME); empty when unknown.
QString GetWindowsUserName();

struct SystemVersion {
    QString name;   // e.g. "Debian GNU/Linux 12 (bookworm)"
    QString number; // e.g. "12"; read as a number by callers (leading decimal number)
};
// The operating system's name and version (what the program shows and compares in place of
// the Windows version).
SystemVersion GetWindowsVersionName();
// The descriptive text of the About window: name, " (v", kernel version, ")".
QString GetWindowsVersionText();

} // namespace qor::core
