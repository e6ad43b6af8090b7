#include "userfiles/userfiles.h"

#include "core/imagefiletypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace qor::userfiles {

FileKind ClassifyUserFile(const QString &fileName)
{
    FileKind k;
    const std::int16_t type = core::ImageTypeOfFile(fileName, &k.extensionLength);
    k.type = type > 0 ? type : 0;
    return k;
}

namespace {

// The object, the number and the kind of a file name, or an empty object.
QString SplitName(const QString &fileName, int &number, FileKind &k)
{
    k = ClassifyUserFile(fileName);
    if (k.type == 0)
        return {};
    // The extension and the dot before it.
    const qsizetype end = fileName.size() - k.extensionLength - 1;
    if (end <= 0 || fileName.at(end) != QLatin1Char('.'))
        return {};
    qsizetype i = end;
    while (i > 0 && fileName.at(i - 1).isDigit() && fileName.at(i - 1).unicode() < 128)
        --i;
    if (i == end || i == 0 || fileName.at(i - 1) != QLatin1Char('_'))
        return {};
    const QString object = fileName.left(i - 1);
    if (object.isEmpty())
        return {};
    bool ok = false;
    const qlonglong n = QStringView(fileName).mid(i, end - i).toLongLong(&ok);
    number = ok && n <= 32767 ? int(n) : 32767;
    return object;
}

// The kinds the picture window shows as the object's file on the chart: PIC, GIF, BMP, FITS
// and JPEG.
bool Displayable(int type)
{
    return type >= core::PicImage && type <= core::JpegImage;
}

} // namespace

QString ExtractUserFilePrefix(const QString &fileName)
{
    int number = 0;
    FileKind kind;
    return SplitName(fileName, number, kind);
}

UserFiles::UserFiles(std::function<QString(int kind)> folder) : m_folder(std::move(folder)) {}

UserFiles::Folder &UserFiles::refresh(int kind)
{
    Folder &f = m_folders[index(kind)];
    const QString path = m_folder ? m_folder(kind) : QString();
    const QFileInfo info(path);
    const QDateTime modified = info.isDir() ? info.lastModified() : QDateTime();
    if (f.valid && f.path == path && f.modified == modified)
        return f;
    ++m_listings;
    f = Folder{};
    f.path = path;
    f.modified = modified;
    f.valid = true;
    if (path.isEmpty() || !info.isDir())
        return f;
    // One readdir pass; a stat only where the entry's type is not given (or a link, which
    // counts as the file it names). Hidden names are skipped, as a folder listing does.
    const QString prefix = QDir(path).filePath(QStringLiteral("x")).chopped(1);
    const QByteArray local = QFile::encodeName(path);
    DIR *d = opendir(local.constData());
    if (!d)
        return f;
    const int fd = dirfd(d);
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        if (e->d_type != DT_REG) {
            if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
                continue;
            struct stat st;
            if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        const QString name = QFile::decodeName(e->d_name);
        int number = 0;
        FileKind kind;
        const QString object = SplitName(name, number, kind);
        if (object.isEmpty())
            continue;
        const qsizetype dot = name.size() - kind.extensionLength;
        f.files.push_back({object, number, prefix + name, kind.type, prefix + name.left(dot) + QStringLiteral("txt")});
    }
    closedir(d);
    // By object, then number, then name: the file numbered 10 comes after the one numbered 2.
    // One comparison of the names a step (the same order as QString's operator<).
    std::sort(f.files.begin(), f.files.end(), [](const UserFileEntry &a, const UserFileEntry &b) {
        if (const int c = QString::compare(a.objectName, b.objectName, Qt::CaseSensitive))
            return c < 0;
        if (a.number != b.number)
            return a.number < b.number;
        return a.path < b.path;
    });
    // Sorted: the files of an object follow each other.
    f.firstFile.reserve(qsizetype(f.files.size()));
    for (int i = 0; i < int(f.files.size()); ++i) {
        const QString &object = f.files[size_t(i)].objectName;
        if (i == 0 || object != f.files[size_t(i) - 1].objectName) {
            f.firstFile.insert(object, i);
            f.names << object;
        }
    }
    return f;
}

void UserFiles::ScanUserImageFolders()
{
    refresh(1);
    refresh(2);
}

bool UserFiles::FindUserImage(const QString &name, int kind)
{
    const Folder &f = m_folders[index(kind)];
    const auto it = f.firstFile.constFind(name);
    const bool found = it != f.firstFile.constEnd() && Displayable(f.files[size_t(*it)].imageType);
    m_found[index(kind)] = found ? name : QString();
    return found;
}

std::vector<UserFileEntry> UserFiles::FilesOfObject(int kind, const QString &name)
{
    const Folder &f = refresh(kind);
    std::vector<UserFileEntry> out;
    const auto it = f.firstFile.constFind(name);
    if (it == f.firstFile.constEnd())
        return out;
    for (size_t i = size_t(*it); i < f.files.size() && f.files[i].objectName == name; ++i)
        out.push_back(f.files[i]);
    return out;
}

std::vector<UserFileEntry> UserFiles::ListAllUserFiles(int kind)
{
    return refresh(kind).files;
}

} // namespace qor::userfiles
