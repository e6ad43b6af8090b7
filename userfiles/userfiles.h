#pragma once
// The user's images and observation notes of sky objects: files named after the object, "_",
// a number, "." and an extension ("NGC 224_2.fits"), in the images folder (kind 1) or the
// observations folder (kind 2); a file's comment is the text file of the same name with the
// extension "txt". The folders are listed again only when they change, so the chart can ask
// for every object it draws.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qor::userfiles {

// The picture window's image type of a file name (1 PIC, 2 GIF, 3 BMP, 4 FITS, 5 JPEG, 6 PPM,
// 7 PGM, 8 camera raw, by core::ImageTypeOfFile; 0 not a user file) and the length of its
// extension (3, or 4 for "fits" and "jpeg"; 0 with type 0).
struct FileKind {
    int type = 0;
    int extensionLength = 0;
};
FileKind ClassifyUserFile(const QString &fileName);
// The object of a file name that follows the naming rule, else "". "Ring_2_3.gif" gives
// "Ring_2"; "M31_.jpg", "M31_a.jpg", "_1.jpg" give "".
QString ExtractUserFilePrefix(const QString &fileName);

struct UserFileEntry {
    QString objectName;
    int number = 0;
    QString path;
    int imageType = 0;
    QString commentFile;
};

class UserFiles {
public:
    // The folder of a kind (1 images, 2 observations), asked at each scan.
    explicit UserFiles(std::function<QString(int kind)> folder);

    // Brings the name lists up to date: a folder is listed again only when its path or its
    // modification time changed since the last scan.
    void ScanUserImageFolders();
    // Whether the object has a file of that kind that the picture window shows (JPEG, GIF,
    // BMP, PIC, FITS) as its first file; sets the found name of the kind ("" when not).
    bool FindUserImage(const QString &name, int kind);
    QString foundName(int kind) const { return m_found[index(kind)]; }
    void setFoundName(int kind, const QString &name) { m_found[index(kind)] = name; }
    // Object names having files, each once, in file-name order.
    const QStringList &names(int kind) const { return m_folders[index(kind)].names; }

    // The files of one object, by number: the name is matched literally (its "*", "?" or
    // "[" are characters like any other).
    std::vector<UserFileEntry> FilesOfObject(int kind, const QString &name);
    // Every user file of a folder, by object and number.
    std::vector<UserFileEntry> ListAllUserFiles(int kind);
    // How many times a folder was listed (for the tests and the speed figures).
    int listings() const { return m_listings; }

private:
    struct Folder {
        QString path;
        QDateTime modified;
        bool valid = false;
        std::vector<UserFileEntry> files; // by object, then number
        QStringList names;
        QHash<QString, int> firstFile; // object name → index of its first file
    };
    static int index(int kind) { return kind == 1 ? 0 : 1; }
    Folder &refresh(int kind);
    std::function<QString(int)> m_folder;
    Folder m_folders[2];
    QString m_found[2];
    int m_listings = 0;
};

} // namespace qor::userfiles
