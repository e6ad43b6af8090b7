/*
 * Works out where the program keeps its data, turns typed paths into whole ones, and answers small
 * questions about files, drives, printers, serial ports and the system. The folder choices run
 * down a list of candidates and end on a folder the caller gave or on the root, so a failed step
 * moves on to the next instead of reporting an error. Paths are cut as plain text at the last
 * slash, and the file search builds on those cuts. The functions keep no state of their own, but
 * results for relative paths depend on the current folder at the moment of the call.
 */
#include "core/folders.h"
#include "core/fileio.h"

#include "core/textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <algorithm>

namespace qor::core {

namespace {

// The first line of a small text file, read by the rule of the program's text files
// (UTF-8 when valid, else Windows-1252). Empty when the file cannot be read.
QString firstLineOf(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return QString();
    // The read stops at 64 KiB even when no line end has come, so a large file without line breaks
    // is not loaded whole. Only the line ends are stripped below; blanks at either end stay part
    // of the text.
    QByteArray line = file.readLine(64 * 1024);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return decodeAnsiText(line);
}

// "*" any run of characters, "?" one character; everything else matches itself exactly.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            // Remembers where the star stood and that it covers nothing yet. On a later mismatch
            // the star takes one more character and matching resumes just after it. With "*.ini"
            // against "a.b.ini", the first point matches, "b" fails against "i", and the star
            // grows until it covers "a.b".
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up here, so what is left of the pattern may only be stars, which can match
    // an empty run.
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// Accepts the ASCII digits alone, unlike QChar::isDigit, because NaturalLess compares runs of
// digits by their length and character codes.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

QString GetWorkFolder(const QString &programFolder)
{
    return GetWorkFolder(programFolder,
                         QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString GetWorkFolder(const QString &programFolder, const QString &dataHome)
{
    // The folder named in the first line of this file wins, provided it exists; it is not created.
    // An empty line, an unreadable file or a name that is no folder falls through to the data
    // folder, then to the program's own.
    const QString store = QDir(programFolder).filePath(QStringLiteral("qor.store"));
    if (QFileInfo(store).isFile()) {
        const QString line = firstLineOf(store);
        // A folder named relative to the current folder is kept whole: the scripts and the
        // solver run in folders of their own.
        if (!line.isEmpty() && QFileInfo(line).isDir())
            return WholePath(line);
    }
    if (!dataHome.isEmpty()) {
        const QString folder = QDir(dataHome).filePath(QStringLiteral("Qorw"));
        // mkpath also makes missing parent folders, so this works for a user whose data folder
        // does not exist yet.
        if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
            return folder;
    }
    return programFolder;
}

QString GetDocumentsFolder(const QString &workFolder)
{
    return GetDocumentsFolder(workFolder, GetSpecialFolderPath(kSpecialFolderDocuments));
}

QString GetDocumentsFolder(const QString &workFolder, const QString &documentsLocation)
{
    if (documentsLocation.isEmpty())
        return workFolder;
    const QString folder = QDir(documentsLocation).filePath(QStringLiteral("Qor"));
    // mkdir makes the last level only: when the documents folder itself is missing it fails, and
    // the work folder is used instead.
    if (QFileInfo(folder).isDir() || QDir().mkdir(folder))
        return folder;
    return workFolder;
}

QString WholePath(const QString &typed)
{
    // Blanks are part of the name, as they are when the text is opened as it stands.
    if (typed.trimmed().isEmpty() || QFileInfo(typed).isAbsolute())
        return typed;
    // The path is completed from the current folder, so the call must come before that folder
    // changes. "../a" typed in /home/u/b becomes /home/u/a; cleanPath resolves the dots as text,
    // without looking at links.
    return QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
}

QString WholeProgramPath(const QString &typed)
{
    // A bare name stays as typed: completing it would tie it to the current folder.
    return typed.contains(QLatin1Char('/')) ? WholePath(typed) : typed;
}

bool NamesAnAddress(const QString &source)
{
    // Only the start of the text is tested, so "https" passes through "http".
    return source.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ||
           source.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
}

QString WholeSourcePath(const QString &typed)
{
    return NamesAnAddress(typed) ? typed : WholePath(typed);
}

QString FileDialogStart(const QString &start, const QString &fallback)
{
    const QString &text = start;
    const QFileInfo info(text);
    if (!text.isEmpty() && info.isAbsolute()) {
        if (info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
        // The file itself need not exist, only its folder, so a proposed name for a new file
        // survives. A final slash means a folder was named, and the test above has just found that
        // it is not there.
        if (QFileInfo(info.absolutePath()).isDir() && !text.endsWith(u'/'))
            return QDir::cleanPath(info.absoluteFilePath());
    }
    QString folder;
    for (const QString &candidate : {fallback, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                     QDir::homePath()}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isAbsolute() && QFileInfo(candidate).isDir()) {
            folder = QDir::cleanPath(candidate);
            break;
        }
    }
    if (folder.isEmpty())
        folder = QDir::rootPath();
    // A bare file name the caller proposed is kept in that folder; a path whose folder is not
    // there may have named a folder: nothing of it is kept.
    return text.isEmpty() || text.contains(u'/') ? folder : QDir(folder).filePath(text);
}

QString GetSpecialFolderPath(int number)
{
    if (number == kSpecialFolderDocuments)
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QString();
}

QString FileExists(const QString &path, int flag)
{
    const QString pattern = FileNameOf(path);
    if (pattern.isEmpty())
        return QString();
    const bool foldersToo = flag == -1;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A slash at position 0 needs its own case, since the text to its left would be empty instead
    // of the root.
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    const bool wildcard = pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
    if (!wildcard) {
        const QFileInfo info(path);
        // Without a wildcard the disk is asked directly, and a folder counts only when the flag is
        // -1. The result is the name alone, without its folder.
        if (!info.exists() || (info.isDir() && !foldersToo))
            return QString();
        return pattern;
    }
    QDir dir(folder);
    if (!dir.exists())
        return QString();
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (foldersToo)
        filters |= QDir::Dirs;
    // A final ".*" also matches a name without any extension ("*.*" matches every name), as
    // on the systems that wrote the older configuration files.
    const bool anyExtension = pattern.endsWith(QStringLiteral(".*"));
    // For "data.*" this leaves "data", so both "data.txt" and "data" are found; for "*.*" it
    // leaves "*".
    const QString withoutExtension = pattern.chopped(anyExtension ? 2 : 0);
    // Sorting by name makes the first match the same from one call to the next, whatever order the
    // disk lists the files in.
    const QStringList names = dir.entryList(filters, QDir::Name);
    for (const QString &name : names) {
        if (wildcardMatch(pattern, name) || (anyExtension && wildcardMatch(withoutExtension, name)))
            return name;
    }
    return QString();
}

QString FileNameOf(const QString &path)
{
    // A path that ends in a slash gives an empty name, which FileExists answers with an empty
    // result.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QString BaseNameOf(const QString &fileName)
{
    // Expects a name without its folder, as a point in a folder name would be taken too. Only the
    // last extension goes: "a.tar.gz" gives "a.tar", and ".ini" gives an empty text.
    const qsizetype point = fileName.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? fileName : fileName.left(point);
}

int CheckDrive(const QString &drive)
{
    // Drive letters in the forms "C", "C:" and "C:\" get 3 without any look at the disk, as does
    // an empty name.
    const bool driveLetter = drive.size() == 1
                             || (drive.size() == 2 && drive.endsWith(QLatin1Char(':')))
                             || (drive.size() == 3 && drive.mid(1) == QStringLiteral(":\\"));
    if (driveLetter || drive.isEmpty())
        return 3;
    const QStorageInfo storage(drive);
    // Only a volume that is found but not ready gives 2; a path for which no volume is found also
    // gives 3.
    if (storage.isValid() && !storage.isReady())
        return 2;
    return 3;
}

QString ShellOpenFailureText(const QString &target)
{
    const bool page = target.contains(QStringLiteral("://"))
                      || target.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)
                      || target.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
    // An address keeps its slashes; only a file path is shown with the system's own separators.
    const QString shown = target.contains(QStringLiteral("://")) ? target : QDir::toNativeSeparators(target);
    return page ? QStringLiteral("Impossible d'afficher la page %1 : aucun navigateur web n'est installé ou "
                                 "associé aux pages web sur cet ordinateur.")
                      .arg(shown)
                : QStringLiteral("Impossible d'ouvrir le fichier %1 : aucun programme n'est associé à ce type de "
                                 "fichier sur cet ordinateur.")
                      .arg(shown);
}

QString SelectDefaultPrinter(const QString &printerDefault, const QStringList &installedPrinters,
                             const QString &systemDefault)
{
    // The name must match exactly, letter case included. The system's default is returned without
    // being looked up in the list.
    return installedPrinters.contains(printerDefault, Qt::CaseSensitive) ? printerDefault
                                                                         : systemDefault;
}

QStringList ListSerialPorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        // The limit applies before sorting, so beyond 128 names it is the order of enumeration
        // that decides which are kept.
        if (names.size() >= 128)
            break;
        const QString location = port.systemLocation();
        if (!location.isEmpty() && !names.contains(location))
            names.append(location);
    }
    return SortNaturally(names);
}

bool NaturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Compare the values without leading zeros: first by length, then digit by digit.
            qsizetype si = i, sj = j;
            // Stops before the last digit, so that "000" still leaves "0" to compare.
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            const QStringView da = QStringView(a).sliced(si, ei - si);
            const QStringView db = QStringView(b).sliced(sj, ej - sj);
            // Without leading zeros the longer run is the larger number: "ttyS2" comes before
            // "ttyS10" because 1 digit is less than 2. No conversion to an integer takes place, so
            // runs of any length are compared without overflow.
            if (da.size() != db.size())
                return da.size() < db.size();
            const int c = da.compare(db);
            if (c != 0)
                return c < 0;
            // Equal values jump past both whole runs, which may differ in length: "01" and "1"
            // move on by 2 and 1.
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one text is used up here, so the one with characters left goes after: "a" before
    // "a1".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b; // same value with different leading zeros: a stable, total order
}

QStringList SortNaturally(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), NaturalLess);
    return names;
}

QString GetWindowsUserName()
{
    // Taken from the environment, so the result is empty when neither variable is set.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

SystemVersion GetWindowsVersionName()
{
    SystemVersion version;
    version.name = QSysInfo::prettyProductName();
    version.number = QSysInfo::productVersion();
    if (version.number.isEmpty() || version.number == QStringLiteral("unknown")) {
        // Fall back on the kernel's major.minor.
        const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
        // A kernel version "6.1.0-13" gives "6.1"; with no point in it the number stays empty.
        version.number = parts.size() >= 2 ? parts[0] + QLatin1Char('.') + parts[1] : QString();
    }
    return version;
}

QString GetWindowsVersionText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (v") + QSysInfo::kernelVersion()
           + QLatin1Char(')');
}

} // namespace qor::core
