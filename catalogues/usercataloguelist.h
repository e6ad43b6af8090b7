#pragma once
// The user-catalogue list vur.ucl of the work folder, as the program reads and writes it.
// The file is read anew at every call (it is a few short lines); the catalogue files are
// read by the computation library. Paths are kept in the file system's own encoding, so
// that the library opens exactly the file the dialog chose.
#include <QString>
#include <QStringList>
#include <vector>

#include "vur/usercatalogues.h"

namespace qor::core {
class ParamStore;
}

namespace qor::catalogues {

inline const QString kUserCatalogueListFile = QStringLiteral("vur.ucl");

// One entry of the list, as the dialog shows it.
struct UserCatalogueEntry {
    QString path;
    bool shown = false;
};

QString UserCatalogueListPath(const QString &workFolder);

// Reads vur.ucl into `list` (CatalogueCount 0 first). True when the file was read to its
// end; false when it cannot be opened or holds a line of one character (the entries
// before that line stay counted).
bool LoadUserCatalogueList(const QString &workFolder, vur::UserCatalogueList &list);
// The same as entries; `entries` holds what was read even when the result is false.
bool LoadUserCatalogueEntries(const QString &workFolder, std::vector<UserCatalogueEntry> &entries);

// True when Display_user_catalogues is 1, the list reads and one entry is shown (the file is
// not read when the setting is not 1).
bool IsUserCatalogueDisplayed(const core::ParamStore &params, const QString &workFolder);
// True when the list reads and one entry is shown, whatever the setting.
bool IsAnyUserCatalogueChecked(const QString &workFolder);

// Writes vur.ucl through a temporary file of the same folder renamed over the old one, so a
// failed write leaves the previous list whole. False (with the reason in `error`) on failure.
bool WriteUserCatalogueList(const QString &workFolder, const std::vector<UserCatalogueEntry> &entries,
                            QString *error = nullptr);

} // namespace qor::catalogues
