#pragma once
// The program the desktop associates with a document or a web address, found as the
// desktop itself reads it (the MIME types of shared-mime-info, the default
// applications of mimeapps.list, the desktop entries' MimeType keys), and told apart:
// a graphical program shows the page, a program of a terminal (lynx, w3m) shows it only in
// a terminal window, and with no graphical session nothing shows at all. The desktop's
// generic opener cannot tell these apart: on a desktop without a graphical browser it falls
// back to a text browser started without a terminal and reports success while nothing shows.
#include <QString>
#include <QStringList>

#include <functional>

namespace qor::core {

// Where the associations are looked up, as the process environment gives them.
struct DesktopSearch {
    QString dataHome;          // XDG_DATA_HOME, else ~/.local/share
    QStringList dataDirs;      // XDG_DATA_DIRS, else /usr/local/share and /usr/share
    QString configHome;        // XDG_CONFIG_HOME, else ~/.config
    QStringList configDirs;    // XDG_CONFIG_DIRS, else /etc/xdg
    QStringList desktops;      // XDG_CURRENT_DESKTOP in lower case (its desktop-specific lists)
    QStringList path;          // PATH: where programs named without a folder are found
    QString terminal;          // TERMINAL: the terminal emulator the user chose, if any
    bool graphicalSession = true; // DISPLAY or WAYLAND_DISPLAY is set

    static DesktopSearch fromEnvironment();
};

enum class DesktopOpenerKind {
    Graphical,  // a program with windows of its own
    InTerminal, // a terminal program, run inside a terminal emulator
    TextOnly,   // only terminal programs, and no terminal emulator to show them
    None,       // no program at all
    NoDisplay,  // no graphical session: nothing the program starts can show
};

struct DesktopOpener {
    DesktopOpenerKind kind = DesktopOpenerKind::None;
    QString name;          // the application's name (Name=, else its program's file name)
    QString program;       // what to start (an absolute path)
    QStringList arguments; // its arguments, the document among them
};

// The program that would open `target` (a local path or an address with a scheme such as
// https://), given the target's MIME types, most specific first (for a file: its type and
// the types it derives from; for an address: x-scheme-handler/<scheme>).
DesktopOpener FindDesktopOpener(const QString &target, const QStringList &mimeTypes, const DesktopSearch &search);

// The MIME types of a target as FindDesktopOpener takes them.
QStringList MimeTypesOfTarget(const QString &target);

// The programs started by ShellOpen that still run (they outlive the program).
int RunningOpenerCount();

// ShellOpen with the associations of `search` instead of the process environment's.
int ShellOpen(const QString &target, std::function<void(const QString &reason)> failed, const DesktopSearch &search);

} // namespace qor::core
