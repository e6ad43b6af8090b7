#include "chart/compute/folderchecks.h"
#include "chart/compute/cataloguepaths.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "vur/computeobjects.h"
#include "vur/ucac4.h"

#include <QDir>
#include <QFileInfo>

namespace qor::chart {

using core::StrKey;

namespace {
constexpr int kWarningFlag = 0;
constexpr int kErrorFlag = -1;
} // namespace

CatalogueFolderChecks::CatalogueFolderChecks(core::ParamStore &params, core::Messages &messages, QString workFolder)
    : m_params(params), m_messages(messages), m_workFolder(std::move(workFolder))
{
}

bool CatalogueFolderChecks::readerReads(std::int16_t code) const
{
    if (!readsCatalogue)
        return false;
    vur::ChartRequest request;
    FillCataloguePaths(request, m_params, m_workFolder);
    return readsCatalogue(code, request);
}

bool CatalogueFolderChecks::folderHasFiles(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // The library's pattern test: at least one file matches "folder/*.*".
    const QByteArray pattern = QDir::toNativeSeparators(folder + QStringLiteral("/*.*")).toLocal8Bit();
    return vur::CheckValidPath(pattern.constData()) > 0;
}

bool CatalogueFolderChecks::fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

std::int16_t CatalogueFolderChecks::result(bool ok, int messageText, const QString &folder,
                                           FolderWarning warn)
{
    if (ok)
        return -1;
    bool show = warn == FolderWarning::Always;
    if (warn == FolderWarning::OncePerFolder) {
        const QString key = QString::number(messageText) + QLatin1Char('|') + folder;
        show = !m_warned.contains(key);
        m_warned.insert(key);
    }
    if (show)
        m_messages.MsgRes(messageText, kWarningFlag);
    return 0;
}

// A folder passes with a file at its root (a disc in its drive) or when the catalogue's reader
// reads it from there.
std::int16_t CatalogueFolderChecks::checkFolder(StrKey key, std::int16_t code, int messageText, FolderWarning warn)
{
    const QString path = m_params.get(key);
    return result(folderHasFiles(path) || readerReads(code), messageText, path, warn);
}

std::int16_t CatalogueFolderChecks::CheckGscCdrom()
{
    return checkFolder(StrKey::GuideStar_path, 2, 164, FolderWarning::Always);
}

std::int16_t CatalogueFolderChecks::CheckUsnoCdrom()
{
    const QString first = m_params.get(StrKey::Usnoa_path);
    const QString second = m_params.get(StrKey::Usnoa_path_alt);
    return result(folderHasFiles(first) || folderHasFiles(second) || readerReads(3), 329, first,
                  FolderWarning::Always);
}

std::int16_t CatalogueFolderChecks::CheckTycho2Path(FolderWarning warn)
{
    const QString path = m_params.get(StrKey::Tycho2_path);
    return result(fileExists(path) || readerReads(4), 702, path, warn);
}

std::int16_t CatalogueFolderChecks::CheckHipparcosPath(FolderWarning warn)
{
    const QString path = m_params.get(StrKey::Catalog_path);
    return result(fileExists(path + QStringLiteral("/vur.hip")), 6143, path, warn);
}

std::int16_t CatalogueFolderChecks::CheckUcac1Path(FolderWarning warn)
{
    // A removable disc that is not mounted shows on Linux as a missing folder: the check
    // fails at once instead of waiting for a drive to spin up.
    const QString path = m_params.get(StrKey::Ucac1_path);
    return result(fileExists(path) || readerReads(12), 5006, path, warn);
}

std::int16_t CatalogueFolderChecks::CheckUcac2Path(FolderWarning warn)
{
    return checkFolder(StrKey::Ucac2_path, 15, 5679, warn);
}

std::int16_t CatalogueFolderChecks::CheckUcac3Path(FolderWarning warn)
{
    return checkFolder(StrKey::Ucac3_path, 22, 6729, warn);
}

std::int16_t CatalogueFolderChecks::CheckUcac4Path(FolderWarning warn)
{
    // The catalogue as published holds only its folders "u4b" (the zone files) and "u4i"
    // (the index): the reader looks for the zones in "u4b" too, and so does the check.
    const QString path = m_params.get(StrKey::Ucac4_path);
    const bool ok = folderHasFiles(path) ||
                    (!path.isEmpty() &&
                     folderHasFiles(QDir(path).filePath(QString::fromLatin1(vur::catalog::Ucac4Layout.subfolder))));
    return result(ok || readerReads(28), 7225, path, warn);
}

std::int16_t CatalogueFolderChecks::CheckUrat1Path(FolderWarning warn)
{
    return checkFolder(StrKey::Urat1_path, 33, 8485, warn);
}

std::int16_t CatalogueFolderChecks::CheckGaiaPath(FolderWarning warn)
{
    return checkFolder(StrKey::Gaia_path, 36, 8793, warn);
}

std::int16_t CatalogueFolderChecks::CheckPpmxlPath(FolderWarning warn)
{
    return checkFolder(StrKey::Ppmxl_path, 27, 7121, warn);
}

std::int16_t CatalogueFolderChecks::CheckCmc15Path(FolderWarning warn)
{
    return checkFolder(StrKey::Cmc15_path, 32, 8235, warn);
}

std::int16_t CatalogueFolderChecks::CheckNomadPath(FolderWarning warn)
{
    return checkFolder(StrKey::Nomad_path, 18, 6144, warn);
}

std::int16_t CatalogueFolderChecks::CatalogueNotRead(std::int16_t catalogueCode)
{
    struct Text {
        std::int16_t code;
        int message;
    };
    static constexpr Text kTexts[] = {
        {2, 164},   {3, 329},   {16, 329},  {4, 702},   {12, 5006}, {15, 5679}, {22, 6729}, {28, 7225},
        {33, 8485}, {36, 8793}, {18, 6144}, {27, 7121}, {32, 8235}, {31, 7929}, {20, 6429},
    };
    int message = 0;
    for (const Text &t : kTexts)
        if (t.code == catalogueCode)
            message = t.message;
    if (message == 0)
        return 0;
    // Keyed by the catalogue, not a folder: the same answer comes at every computation.
    return result(false, message, QStringLiteral("catalogue %1").arg(catalogueCode), FolderWarning::OncePerFolder);
}

void CatalogueFolderChecks::CheckDataFolder(std::int16_t &libraryMessagesOn)
{
    const QString folder = m_params.get(StrKey::Catalog_path);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        for (const char *name : {"vur.b98", "vur.loc", "vur.sun"}) {
            if (fileExists(folder + QLatin1Char('/') + QLatin1String(name)))
                return;
        }
    }
    const core::UiTexts &t = m_messages.texts();
    const QString crlf2 = core::kCrLf + core::kCrLf;
    m_messages.MsgText(t(5457) + crlf2 + t(5458) + crlf2 + t(5459), kErrorFlag);
    libraryMessagesOn = 0;
}

} // namespace qor::chart
