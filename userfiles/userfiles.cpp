#include "userfiles/userfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace qor::userfiles {

FileKind ClassifyUserFile(const QString &fileName)
{
    const QString last3 = fileName.right(3).toLower();
    if (last3 == QLatin1String("its") && fileName.right(4).toLower() == QLatin1String("fits"))
        return {4, 4};
    static const std::pair<const char *, int> kinds[] = {
        {"pic", 1}, {"gif", 2}, {"bmp", 3}, {"fts", 4}, {"fit", 4}, {"jpg", 5}, {"ppm", 6}, {"pgm", 7},
        {"crw", 8}, {"cr2", 8}, {"nef", 8}, {"pef", 8}, {"mrw", 8}, {"raf", 8}, {"orf", 8}, {"x3f", 8}};
    for (const auto &[ext, type] : kinds)
        if (last3 == QLatin1String(ext))
            return {type, 3};
    return {};
}

namespace {

// The object and the number of a file name, or an empty object.
QString SplitName(const QString &fileName, int &number)
{
    const FileKind k = ClassifyUserFile(fileName);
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

bool Displayable(const QString &fileName)
{
    const QString last3 = fileName.right(3).toLower();
    return last3 == QLatin1String("jpg") || last3 == QLatin1String("gif") || last3 == QLatin1String("bmp") ||
           last3 == QLatin1String("pic") || last3 == QLatin1String("fit") || last3 == QLatin1String("fts") ||
           fileName.right(4).toLower() == QLatin1String("fits");
}

} // namespace

QString ExtractUserFilePrefix(const QString &fileName)
{
    int number = 0;
    return SplitName(fileName, number);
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
    const QDir dir(path);
    QDirIterator it(path, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        int number = 0;
        const QString object = SplitName(name, number);
        if (object.isEmpty())
            continue;
        const QString path = dir.filePath(name);
        const qsizetype dot = name.size() - ClassifyUserFile(name).extensionLength;
        f.files.push_back({object, number, path, ClassifyUserFile(name).type,
                           dir.filePath(name.left(dot) + QStringLiteral("txt"))});
    }
    // By object, then number, then name: the file numbered 10 comes after the one numbered 2.
    std::sort(f.files.begin(), f.files.end(), [](const UserFileEntry &a, const UserFileEntry &b) {
        if (a.objectName != b.objectName)
            return a.objectName < b.objectName;
        if (a.number != b.number)
            return a.number < b.number;
        return a.path < b.path;
    });
    for (int i = 0; i < int(f.files.size()); ++i) {
        const QString &object = f.files[size_t(i)].objectName;
        if (!f.firstFile.contains(object)) {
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
    const bool found = it != f.firstFile.constEnd() && Displayable(f.files[size_t(*it)].path);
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
