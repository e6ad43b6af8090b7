/*
 * Turns a file or web address into a started program that can show it. ShellOpen normalises the
 * target, works out its MIME types, has a Finder pick a desktop entry and starts the result as a
 * separate process that may outlive this one. The Finder loads the association lists once, in
 * order of preference, and walks them type by type; a terminal program with no terminal emulator
 * is only remembered while the search goes on. Refusals are reported before ShellOpen returns, and
 * failures of the started program through the process's signals.
 */
#include "core/desktopopener.h"

#include "core/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QUrl>

#include <optional>

namespace qor::core {

namespace {

// Relative entries are dropped, and the fallback stands in only when nothing is left:
// "rel:/opt/share" gives /opt/share alone, while "rel" or an empty value gives the fallback.
QStringList splitDirs(const QByteArray &value, const QStringList &fallback)
{
    QStringList dirs;
    for (const QString &d : QString::fromLocal8Bit(value).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs << d;
    return dirs.isEmpty() ? fallback : dirs;
}

// The groups of a desktop entry or of a mimeapps.list: group name, then key and raw value.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// A file that is absent, not regular, above 1 MiB or unreadable gives an empty result, so callers
// can chain value() lookups and simply get empty strings. The file type is tested before open()
// because opening a FIFO could block.
KeyFile readKeyFile(const QString &path)
{
    KeyFile groups;
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops lines without "=", lines with an empty key and anything before the first group
        // header. A translated key such as Name[fr] is stored under that full text, so it never
        // displaces the plain Name.
        if (eq <= 0 || group.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed();
        if (!groups[group].contains(key)) // the first of a repeated key stands
            groups[group].insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

// A string value of a desktop entry with its escapes (\s \n \t \r \\) resolved.
QString unescapeValue(const QString &v)
{
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] != QLatin1Char('\\') || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        if (c == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (c == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (c == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (c == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (c == QLatin1Char('\\'))
            out += c;
        else // not a string escape: left for the Exec line's own quoting
            out += QLatin1Char('\\') + c;
    }
    return out;
}

// Desktop-file IDs of a list value ("a.desktop;b.desktop;").
QStringList idList(const QString &value)
{
    QStringList ids;
    for (const QString &id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

// The Exec line cut into arguments by the desktop entry's quoting rules: an argument in
// double quotes keeps its blanks, and in it a backslash escapes ", `, $ and \.
QStringList splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool inArg = false, quoted = false;
    // The input has already been through unescapeValue, so backslashes are reduced twice: four of
    // them inside quotes in the file arrive here as two and end up as one.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                // The character after the backslash is taken literally whatever it is, which keeps
                // an escaped quote from closing the argument.
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Setting inArg here lets an empty pair of quotes count as an empty argument. A
            // closing quote does not end the argument, so a"b c"d becomes the single argument ab
            // cd.
            quoted = inArg = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    // The last argument has no blank after it to push it out; text after an unclosed quote is
    // delivered here too.
    if (inArg)
        args << current;
    return args;
}

// Gives the path of an executable, or an empty string when there is none. A name with a slash must
// be absolute and is not looked up in the folders; a bare name takes the first match in folder
// order. The isFile() test matters because folders usually carry the execute permission as well.
QString findProgram(const QString &name, const QStringList &path)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo f(name);
        return f.isAbsolute() && f.isFile() && f.isExecutable() ? name : QString();
    }
    for (const QString &dir : path) {
        const QFileInfo f(QDir(dir).filePath(name));
        if (f.isFile() && f.isExecutable())
            return f.absoluteFilePath();
    }
    return {};
}

// The scheme counts only together with "://", while a local HTML file qualifies through its MIME
// type. The answer selects both the browser search in Finder::find and the wording of the
// messages.
bool isWebPage(const QString &target, const QStringList &mimeTypes)
{
    const QString scheme = QUrl(target).scheme().toLower();
    return (target.contains(QStringLiteral("://")) && (scheme == u"http" || scheme == u"https"))
           || mimeTypes.contains(QStringLiteral("text/html"));
}

// The types a web browser registers: a page is shown by one of their programs only. An HTML
// file's own type derives from text/plain, whose programs (text editors) show its source.
QStringList webBrowserTypes(const QStringList &mimeTypes)
{
    static const QStringList kWeb{QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml"),
                                  QStringLiteral("x-scheme-handler/https"), QStringLiteral("x-scheme-handler/http")};
    // The target's own web types keep their order and the remaining ones follow. For text/html
    // with its ancestor text/plain, text/plain is dropped and the XHTML, https and http types are
    // appended, so a browser registered for addresses only can still show a local page.
    QStringList types;
    for (const QString &t : mimeTypes)
        if (kWeb.contains(t))
            types << t;
    for (const QString &t : kWeb)
        if (!types.contains(t))
            types << t;
    return types;
}

// Serves one lookup for one target: the constructor reads the lists and finds the terminal, then
// find() runs the search and leaves its intermediate results in m_found, m_textOnly and m_all.
class Finder {
public:
    Finder(const QString &target, const DesktopSearch &search) : m_target(target), m_search(search)
    {
        // The user's folder comes first, so its desktop entries take precedence over system
        // entries with the same ID.
        m_appDirs << QDir(search.dataHome).filePath(QStringLiteral("applications"));
        for (const QString &d : search.dataDirs)
            m_appDirs << QDir(d).filePath(QStringLiteral("applications"));
        // The lists, most preferred first: the user's, the system's, then those beside the
        // desktop entries; each desktop's own list before the common one.
        QStringList folders{search.configHome};
        folders += search.configDirs;
        folders += m_appDirs;
        for (const QString &folder : folders) {
            for (const QString &desktop : search.desktops)
                m_lists << readKeyFile(QDir(folder).filePath(desktop + QStringLiteral("-mimeapps.list")));
            m_lists << readKeyFile(QDir(folder).filePath(QStringLiteral("mimeapps.list")));
        }
        // The user's choice is tried first, then the generic alternative. If both are absent
        // m_terminal stays empty, and launchOf marks terminal programs as TextOnly.
        m_terminal = findProgram(search.terminal, search.path);
        if (m_terminal.isEmpty())
            m_terminal = findProgram(QStringLiteral("x-terminal-emulator"), search.path);
    }

    // Defaults are tried for every type before any other association. With the types text/x-csrc
    // and text/plain, a default set for text/plain therefore wins over an added association for
    // text/x-csrc. The order of the types decides only within each pass.
    DesktopOpener find(const QStringList &targetTypes)
    {
        const bool page = isWebPage(m_target, targetTypes);
        const QStringList mimeTypes = page ? webBrowserTypes(targetTypes) : targetTypes;
        for (const QString &mime : mimeTypes)
            for (const KeyFile &list : m_lists)
                if (tryIds(mime, idList(list.value(QStringLiteral("Default Applications")).value(mime))))
                    return m_found;
        for (const QString &mime : mimeTypes) {
            for (const KeyFile &list : m_lists)
                if (tryIds(mime, idList(list.value(QStringLiteral("Added Associations")).value(mime))))
                    return m_found;
            // Entries that merely declare the type come after the associations added for it, but
            // before anything known for the next, less specific type.
            if (tryIds(mime, entriesFor(mime)))
                return m_found;
        }
        if (page) {
            // Debian's choices of web browser (the alternatives system), as the desktop's opener
            // falls back to them: the graphical one, then the one of a terminal.
            const QString browser = findProgram(QStringLiteral("x-www-browser"), m_search.path);
            if (!browser.isEmpty())
                return {DesktopOpenerKind::Graphical, QStringLiteral("x-www-browser"), browser, {m_target}};
            const QString text = findProgram(QStringLiteral("www-browser"), m_search.path);
            if (!text.isEmpty()) {
                // Named after the program the alternative leads to (w3m, lynx).
                const QString name = QFileInfo(QFileInfo(text).canonicalFilePath()).fileName();
                if (!m_terminal.isEmpty())
                    return {DesktopOpenerKind::InTerminal, name, m_terminal, {QStringLiteral("-e"), text, m_target}};
                // A text program already met through the associations keeps its place; the
                // alternative is used only when there was none.
                if (!m_textOnly)
                    m_textOnly = DesktopOpener{DesktopOpenerKind::TextOnly, name, text, {m_target}};
            }
        }
        // Reached only when nothing can show the target. The remembered program is returned so
        // that the message to the user can name it.
        if (m_textOnly)
            return *m_textOnly;
        return {};
    }

private:
    // The file of a desktop-file ID: "vendor-app.desktop" may also be "vendor/app.desktop".
    static QString fileOfId(const QString &dir, const QString &id)
    {
        const QString direct = QDir(dir).filePath(id);
        if (QFileInfo(direct).isFile())
            return direct;
        // Each dash may stand for a folder boundary, so they are tried from left to right, with
        // recursion for deeper folders. "a-b-c.desktop" is looked for as a/b-c.desktop, then
        // a/b/c.desktop, then a-b/c.desktop. A dash in first place is skipped, as it would name an
        // empty folder.
        for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
            const QString sub = QDir(dir).filePath(id.left(dash));
            if (QFileInfo(sub).isDir()) {
                const QString found = fileOfId(sub, id.mid(dash + 1));
                if (!found.isEmpty())
                    return found;
            }
        }
        return {};
    }

    // The first folder holding the ID settles it. If launchOf then refuses that file, for instance
    // for Hidden=true, a system entry with the same ID is not tried, which lets a user's entry
    // mask it.
    QString fileOfId(const QString &id) const
    {
        for (const QString &dir : m_appDirs) {
            const QString f = fileOfId(dir, id);
            if (!f.isEmpty())
                return f;
        }
        return {};
    }

    // tryIds asks this for ids from all its sources, so a removed association is passed over
    // whether it came as a default, an added association or a declared type.
    bool removed(const QString &mime, const QString &id) const
    {
        for (const KeyFile &list : m_lists)
            if (idList(list.value(QStringLiteral("Removed Associations")).value(mime)).contains(id))
                return true;
        return false;
    }

    // The desktop entries that name `mime` in their MimeType key, the first folder's first.
    QStringList entriesFor(const QString &mime)
    {
        // The index is filled on first need, so a lookup settled by a default or an added
        // association of the first type never reads all the desktop entries. Later types reuse it.
        if (m_all.empty()) {
            QSet<QString> seen;
            for (const QString &dir : m_appDirs)
                collect(dir, QString(), seen);
        }
        QStringList ids;
        for (const auto &[id, types] : m_all)
            if (types.contains(mime))
                ids << id;
        return ids;
    }

    // Builds IDs the opposite way to fileOfId: x.desktop in the subfolder kde gets the prefix
    // "kde-" and becomes kde-x.desktop.
    void collect(const QString &dir, const QString &prefix, QSet<QString> &seen)
    {
        const QDir d(dir);
        QStringList files = d.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            const QString id = prefix + f;
            if (seen.contains(id))
                continue;
            // Marked as seen even if the entry declares no MIME type, so a user's entry without
            // types still hides the system's entry of the same ID.
            seen.insert(id);
            const KeyFile entry = readKeyFile(d.filePath(f));
            m_all.push_back({id, idList(entry.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")))});
        }
        for (const QString &sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            collect(d.filePath(sub), prefix + sub + QLatin1Char('-'), seen);
    }

    // True when one of the ids opens the target (m_found set); a terminal program without a
    // terminal emulator is kept aside in case nothing graphical turns up.
    bool tryIds(const QString &mime, const QStringList &ids)
    {
        for (const QString &id : ids) {
            if (removed(mime, id))
                continue;
            // Lists can name programs that are no longer installed; such an ID is skipped and the
            // next one tried.
            const QString file = fileOfId(id);
            if (file.isEmpty())
                continue;
            const std::optional<DesktopOpener> o = launchOf(file);
            if (!o)
                continue;
            // The search goes on instead of stopping here, because a later candidate may be
            // graphical. Only the first such program is kept, being the most preferred.
            if (o->kind == DesktopOpenerKind::TextOnly) {
                if (!m_textOnly)
                    m_textOnly = o;
                continue;
            }
            m_found = *o;
            return true;
        }
        return false;
    }

    // Translates a desktop entry into a command, or gives nullopt when it cannot be launched,
    // which makes tryIds move on to the next ID.
    std::optional<DesktopOpener> launchOf(const QString &file) const
    {
        const QHash<QString, QString> e = readKeyFile(file).value(QStringLiteral("Desktop Entry"));
        // A missing Type counts as Application. An unreadable file therefore passes this test too,
        // but is refused below for its empty Exec.
        const QString type = e.value(QStringLiteral("Type"), QStringLiteral("Application"));
        if (type != u"Application" || e.value(QStringLiteral("Hidden")) == u"true")
            return std::nullopt;
        if (e.contains(QStringLiteral("TryExec"))
            && findProgram(unescapeValue(e.value(QStringLiteral("TryExec"))), m_search.path).isEmpty())
            return std::nullopt;
        // The line is split before the field codes are replaced, so a target with blanks stays one
        // argument: "viewer --open %f" with "/tmp/a b.pdf" gives --open and "/tmp/a b.pdf". No
        // shell is involved.
        QStringList exec = splitExec(unescapeValue(e.value(QStringLiteral("Exec"))));
        if (exec.isEmpty())
            return std::nullopt;
        const QString program = findProgram(exec.takeFirst(), m_search.path);
        if (program.isEmpty())
            return std::nullopt;
        const QString name = unescapeValue(e.value(QStringLiteral("Name"), QFileInfo(program).fileName()));
        QStringList args;
        bool placed = false;
        for (const QString &a : exec) {
            // Only a separate %i is expanded; within a longer argument it is dropped like an
            // unknown code.
            if (a == u"%i") { // the icon: two arguments, or none
                if (const QString icon = e.value(QStringLiteral("Icon")); !icon.isEmpty())
                    args << QStringLiteral("--icon") << icon;
                continue;
            }
            QString arg;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (a[i] != QLatin1Char('%') || i + 1 == a.size()) {
                    arg += a[i];
                    continue;
                }
                const QChar code = a[++i];
                if (code == u'%') {
                    arg += code;
                } else if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                    // The inserted text is not scanned again, so a target containing "a%20b" keeps
                    // its percent sign.
                    arg += m_target;
                    placed = true;
                } else if (code == u'c') {
                    arg += name;
                } else if (code == u'k') {
                    arg += file;
                } // %d, %D, %n, %N, %v, %m and unknown codes: deprecated, dropped
            }
            // An argument that was only a dropped code is no argument.
            if (!arg.isEmpty() || !a.startsWith(QLatin1Char('%')))
                args << arg;
        }
        // An Exec line without a file or address code would start the program with no document, so
        // the target is added as the last argument.
        if (!placed)
            args << m_target;
        if (e.value(QStringLiteral("Terminal")) != u"true")
            return DesktopOpener{DesktopOpenerKind::Graphical, name, program, args};
        if (m_terminal.isEmpty())
            return DesktopOpener{DesktopOpenerKind::TextOnly, name, program, args};
        // The emulator becomes the program to start, and the real command follows -e: for lynx the
        // arguments are -e, the path of lynx, then its own arguments.
        return DesktopOpener{DesktopOpenerKind::InTerminal, name, m_terminal, QStringList{QStringLiteral("-e"), program} + args};
    }

    QString m_target;
    // Held by reference: the DesktopSearch must outlive the Finder, as it does in
    // FindDesktopOpener.
    const DesktopSearch &m_search;
    QStringList m_appDirs;
    QList<KeyFile> m_lists;
    QString m_terminal;
    std::vector<std::pair<QString, QStringList>> m_all;
    // Meaningful only after tryIds has returned true.
    DesktopOpener m_found;
    std::optional<DesktopOpener> m_textOnly;
};

// What the user is told when `target` could not be shown.
QString notShownText(const QString &target, const DesktopOpener &o, bool page)
{
    const QString shown = target.contains(QStringLiteral("://")) ? target : QDir::toNativeSeparators(target);
    switch (o.kind) {
    case DesktopOpenerKind::NoDisplay:
        return page ? QStringLiteral("Impossible d'afficher la page %1 : aucune session graphique n'est ouverte.").arg(shown)
                    : QStringLiteral("Impossible d'ouvrir le fichier %1 : aucune session graphique n'est ouverte.").arg(shown);
    case DesktopOpenerKind::TextOnly:
        return page ? QStringLiteral("Impossible d'afficher la page %1 : le seul navigateur web de cet ordinateur (%2) "
                                     "fonctionne dans un terminal, et aucun terminal graphique n'est installé pour le "
                                     "montrer. Installez un navigateur web graphique (Firefox, par exemple).")
                          .arg(shown, o.name)
                    : QStringLiteral("Impossible d'ouvrir le fichier %1 : le programme associé à ce type de fichier (%2) "
                                     "fonctionne dans un terminal, et aucun terminal graphique n'est installé pour le "
                                     "montrer.")
                          .arg(shown, o.name);
    // ShellOpen starts the Graphical and InTerminal kinds instead of reporting them, so from there
    // only None ends up here.
    default: return ShellOpenFailureText(target);
    }
}

// `started` separates a program that ran and ended badly from one that could not be launched at
// all.
QString failedText(const QString &target, const DesktopOpener &o, bool page, bool started)
{
    const QString shown = target.contains(QStringLiteral("://")) ? target : QDir::toNativeSeparators(target);
    const QString what = page ? QStringLiteral("Impossible d'afficher la page %1 : ").arg(shown)
                              : QStringLiteral("Impossible d'ouvrir le fichier %1 : ").arg(shown);
    return what + (started ? QStringLiteral("le programme %1 s'est arrêté en erreur.").arg(o.name)
                           : QStringLiteral("le programme %1 n'a pas pu être lancé.").arg(o.name));
}

// The owner of the programs the opener started and that still run.
QObject *openers()
{
    // Created on first use and deliberately not deleted, because destroying it would destroy its
    // QProcess children and end the programs they run.
    static QObject *const owner = new QObject;
    return owner;
}

} // namespace

int RunningOpenerCount()
{
    // Each opener is a direct child of the owner. One that has ended is still counted until the
    // event loop carries out its deleteLater().
    return int(openers()->findChildren<QProcess *>(Qt::FindDirectChildrenOnly).size());
}

DesktopSearch DesktopSearch::fromEnvironment()
{
    DesktopSearch s;
    const QString home = QDir::homePath();
    s.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable reads as an empty string, which is not absolute either, so unset, empty
    // and relative values all take the default.
    if (!QDir::isAbsolutePath(s.dataHome))
        s.dataHome = home + QStringLiteral("/.local/share");
    s.dataDirs = splitDirs(qgetenv("XDG_DATA_DIRS"), {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    s.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(s.configHome))
        s.configHome = home + QStringLiteral("/.config");
    s.configDirs = splitDirs(qgetenv("XDG_CONFIG_DIRS"), {QStringLiteral("/etc/xdg")});
    // Lower case because these names become file names: GNOME leads to gnome-mimeapps.list.
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        s.desktops << d.toLower();
    s.path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    s.terminal = qEnvironmentVariable("TERMINAL");
    // A variable that is set but empty counts as no session.
    s.graphicalSession = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return s;
}

QStringList MimeTypesOfTarget(const QString &target)
{
    if (target.contains(QStringLiteral("://"))) {
        const QString scheme = QUrl(target).scheme().toLower();
        // A file address is typed by the file it names, through a second call with the local path.
        if (scheme == u"file")
            return MimeTypesOfTarget(QUrl(target).toLocalFile());
        QStringList types{QStringLiteral("x-scheme-handler/") + scheme};
        // A browser registered for http only is accepted for https after the exact scheme, and
        // text/html comes last: https gives the https handler, the http handler, then text/html.
        if (scheme == u"https")
            types << QStringLiteral("x-scheme-handler/http");
        if (scheme == u"http" || scheme == u"https")
            types << QStringLiteral("text/html");
        return types;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(target);
    return QStringList{type.name()} + type.allAncestors();
}

DesktopOpener FindDesktopOpener(const QString &target, const QStringList &mimeTypes, const DesktopSearch &search)
{
    // Answered before a Finder exists, so no association list is read when nothing could be shown.
    if (!search.graphicalSession)
        return {DesktopOpenerKind::NoDisplay, {}, {}, {}};
    return Finder(target, search).find(mimeTypes);
}

// Returns 2 when the target is refused, after reporting the reason, and 42 once a start has been
// requested. 42 does not promise success: a program that cannot start or ends in error is reported
// through `failed`, which may be empty.
int ShellOpen(const QString &target, std::function<void(const QString &reason)> failed, const DesktopSearch &search)
{
    QString document = target;
    if (target.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive))
        document = QUrl(target).toLocalFile();
    const bool address = document.contains(QStringLiteral("://"));
    // The program that shows the document may already run in a folder of its own.
    if (!address && !document.isEmpty())
        document = QFileInfo(document).absoluteFilePath();
    const auto say = [&failed](const QString &reason) {
        if (failed)
            failed(reason);
    };
    // An empty target also ends here, as it names no existing file.
    if (!address && !QFileInfo::exists(document)) {
        say(QStringLiteral("Impossible d'ouvrir le fichier %1 : il n'existe pas.").arg(QDir::toNativeSeparators(document)));
        return 2;
    }
    const QStringList types = MimeTypesOfTarget(document);
    const bool page = isWebPage(document, types);
    const DesktopOpener opener = FindDesktopOpener(document, types, search);
    if (opener.kind != DesktopOpenerKind::Graphical && opener.kind != DesktopOpenerKind::InTerminal) {
        say(notShownText(document, opener, page));
        return 2;
    }
    // Not waited for: a browser may stay for as long as the user reads. Its owner is never
    // destroyed, so that it outlives the program (Qt ends a child process whose QProcess is
    // destroyed); its end only tells whether the document was shown.
    auto *process = new QProcess(openers());
    process->setProgram(opener.program);
    process->setArguments(opener.arguments);
    // With the null device on all three streams the program depends on no pipe to this process,
    // which may end first.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Captures copies, unlike `say` above, because it can be called after ShellOpen has returned
    // and its locals are gone.
    const auto fail = [failed, document, opener, page](bool started) {
        if (failed)
            failed(failedText(document, opener, page, started));
    };
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail(true);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished(), which reports them and frees
        // the process; handling them here would report them twice. A failed start emits no
        // finished(), so the process must be released here.
        if (error != QProcess::FailedToStart)
            return;
        fail(false);
        process->deleteLater();
    });
    // Started only after both connections are made, so that an early failure is not missed.
    process->start();
    return 42;
}

// False for an empty name, for Notepad or notepad.exe in any case, and for xdg-open with or
// without a folder. "/usr/bin/xdg-open" is thus no editor, while "gedit" is.
bool NamesTextEditor(const QString &editor)
{
    const QString e = editor.trimmed();
    return !e.isEmpty() && e.compare(QStringLiteral("Notepad"), Qt::CaseInsensitive) != 0
           && e.compare(QStringLiteral("notepad.exe"), Qt::CaseInsensitive) != 0 && e != u"xdg-open"
           && !e.endsWith(QStringLiteral("/xdg-open"));
}

int ShellOpen(const QString &target, std::function<void(const QString &reason)> failed)
{
    // The environment is read anew on each call, so a changed variable takes effect at the next
    // opening.
    return ShellOpen(target, std::move(failed), DesktopSearch::fromEnvironment());
}

} // namespace qor::core
