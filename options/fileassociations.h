#pragma once
// File associations on a freedesktop system: Qor's desktop entry and its two own MIME types
// (configuration files .ccf and PIC images) under $XDG_DATA_HOME, and the default
// application of each type in $XDG_CONFIG_HOME/mimeapps.list. An extension counts as
// registered when Qor is the default application of its type. The FITS extensions share
// image/fits, which stays Qor's while one of them is still ticked.
#include <QString>
#include <array>
#include <functional>

namespace qor::options {

struct AssociationEntry {
    int caption;         // UI text of the list line
    const char *extension;
    const char *mimeType;
};

inline constexpr std::array<AssociationEntry, 5> kAssociations{{
    {5275, "ccf", "application/x-qor-configuration"},
    {5276, "fits", "image/fits"},
    {5277, "fts", "image/fits"},
    {5278, "fit", "image/fits"},
    {5279, "pic", "image/x-qor-pic"},
}};

struct XdgFolders {
    QString dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    QString configHome; // $XDG_CONFIG_HOME, else ~/.config
    static XdgFolders fromEnvironment();
};

inline const QString kDesktopFileName = QStringLiteral("qor.desktop");

// True when Qor is the default application of the extension's type.
bool IsAssociated(int entry, const XdgFolders &folders);

// Writes the desktop entry (Exec with the program's path quoted and %f), the MIME package
// and the defaults of the ticked entries; removes Qor as default of the types no ticked
// entry keeps. Then runs the database updates through `run` (program, arguments; unset: not
// run). Empty on success, else the failed step's path.
QString WriteAssociations(const std::array<bool, 5> &ticked, const QString &programPath, const XdgFolders &folders,
                          const std::function<void(const QString &, const QStringList &)> &run = {});

} // namespace qor::options
