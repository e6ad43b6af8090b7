#pragma once
// Checks that a star catalogue's folder or file can be reached before the computation
// library is asked for it, with the message naming the catalogue that cannot.
#include "core/settings/paramstore.h"
#include "vur/chartrecords.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
class Messages;
} // namespace qor::core

namespace qor::chart {

// How a failed check speaks.
enum class FolderWarning {
    Silent,        // no message
    Always,        // a message at every failure (menu commands, options)
    OncePerFolder, // a message the first time a folder fails in this run (the chart
                   // computation, which the one-second timer repeats)
};

class CatalogueFolderChecks {
public:
    CatalogueFolderChecks(core::ParamStore &params, core::Messages &messages, QString workFolder = {});

    // Whether the computation library's reader of the star catalogue `code` (a
    // CatalogueCode) reads it from the request's paths. The program's chart engine fills it
    // with its library's readers: a folder that the reader takes (the discs copied as
    // sub-folders, a Guide Star folder of its "gsc" and "tables" folders alone) passes the
    // check even with no file at its root. Unset, the checks look at the folders alone.
    std::function<bool(std::int16_t code, const vur::ChartRequest &request)> readsCatalogue;

    // Each returns -1 when the catalogue can be reached, 0 when not.
    std::int16_t CheckGscCdrom();  // always warns
    std::int16_t CheckUsnoCdrom(); // always warns; Usnoa_path, then Usnoa_path_alt
    std::int16_t CheckTycho2Path(FolderWarning warn);
    std::int16_t CheckHipparcosPath(FolderWarning warn);
    std::int16_t CheckUcac1Path(FolderWarning warn);
    std::int16_t CheckUcac2Path(FolderWarning warn);
    std::int16_t CheckUcac3Path(FolderWarning warn);
    std::int16_t CheckUcac4Path(FolderWarning warn);
    std::int16_t CheckUrat1Path(FolderWarning warn);
    std::int16_t CheckGaiaPath(FolderWarning warn);
    std::int16_t CheckPpmxlPath(FolderWarning warn);
    std::int16_t CheckCmc15Path(FolderWarning warn);
    std::int16_t CheckNomadPath(FolderWarning warn);

    // A star catalogue (CatalogueCode) that the computation library cannot read: the
    // catalogue's "cannot access" message the first time in this run, and 0.
    std::int16_t CatalogueNotRead(std::int16_t catalogueCode);

    // Start-up check of Catalog_path: a folder holding vur.b98, vur.loc or vur.sun.
    // Otherwise one error box (UI texts 5457, 5458, 5459) and libraryMessagesOn := 0.
    void CheckDataFolder(std::int16_t &libraryMessagesOn);

    // Forgets which folders were already reported (a new run of the checks' owner).
    void forgetWarnings() { m_warned.clear(); }

private:
    std::int16_t result(bool ok, int messageText, const QString &folder, FolderWarning warn);
    // The catalogue folder of a setting holds at least one file; else message messageText.
    std::int16_t checkFolder(core::StrKey key, std::int16_t code, int messageText, FolderWarning warn);
    // The reader of catalogue `code` reads it from the settings' paths.
    bool readerReads(std::int16_t code) const;
    static bool folderHasFiles(const QString &folder);
    static bool fileExists(const QString &path);

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    QSet<QString> m_warned; // "message number|folder" already reported
};

} // namespace qor::chart
