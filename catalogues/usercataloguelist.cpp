/*
 * Keeps the list of user catalogues, each a path and a shown flag, in one file of the work folder.
 * The vur library reads the file and composes its text; the code here converts paths between Qt's
 * form and the file system's encoding and does the saving. Nothing is cached: every question about
 * the list reads the file again.
 */
#include "catalogues/usercataloguelist.h"

#include "core/settings/paramstore.h"

#include <QDir>
#include <QFile>
#include "core/fileio.h"

namespace qor::catalogues {

QString UserCatalogueListPath(const QString &workFolder)
{
    return QDir(workFolder).filePath(kUserCatalogueListFile);
}

bool LoadUserCatalogueList(const QString &workFolder, vur::UserCatalogueList &list)
{
    return vur::ReadUserCatalogueList(QFile::encodeName(UserCatalogueListPath(workFolder)).toStdString(), list);
}

bool LoadUserCatalogueEntries(const QString &workFolder, std::vector<UserCatalogueEntry> &entries)
{
    entries.clear();
    vur::UserCatalogueList list;
    const bool read = LoadUserCatalogueList(workFolder, list);
    // Runs whatever the reader returned, so the entries mirror what `list` holds and only the
    // result tells whether the read succeeded.
    for (std::int16_t i = 0; i < list.CatalogueCount; ++i)
        entries.push_back({QFile::decodeName(QByteArray::fromStdString(list.CataloguePaths[std::size_t(i)])),
                           list.CatalogueDisplayed[std::size_t(i)] != 0});
    return read;
}

bool IsAnyUserCatalogueChecked(const QString &workFolder)
{
    vur::UserCatalogueList list;
    // A list that cannot be read counts as one with nothing checked.
    if (!LoadUserCatalogueList(workFolder, list))
        return false;
    for (std::int16_t i = 0; i < list.CatalogueCount; ++i)
        if (list.CatalogueDisplayed[std::size_t(i)] != 0)
            return true;
    return false;
}

bool IsUserCatalogueDisplayed(const core::ParamStore &params, const QString &workFolder)
{
    // The setting is tested first, so the file is read only when it is exactly 1.
    return params.get(core::IntKey::Display_user_catalogues) == 1 && IsAnyUserCatalogueChecked(workFolder);
}

bool WriteUserCatalogueList(const QString &workFolder, const std::vector<UserCatalogueEntry> &entries, QString *error)
{
    std::vector<std::string> paths;
    std::vector<bool> shown;
    for (const UserCatalogueEntry &e : entries) {
        // Reverse of the decodeName in LoadUserCatalogueEntries; both must change together.
        paths.push_back(QFile::encodeName(e.path).toStdString());
        shown.push_back(e.shown);
    }
    const std::string text = vur::UserCatalogueListText(paths, shown);
    core::SaveFile file(UserCatalogueListPath(workFolder), core::Durability::Kept);
    // A short write fails just like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace qor::catalogues
