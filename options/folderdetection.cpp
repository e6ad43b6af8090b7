#include "options/folderdetection.h"

#include "vur/vur.h"

#include <QDir>
#include <QFileInfo>

namespace qor::options {

namespace {

struct DetectionRule {
    const char *name;
    int row;
    bool always;
    const char *file; // appended to the folder for the rows that name a file
};

const DetectionRule kRules[] = {
    {"bt", 1, true, nullptr},           {"bt256", 1, false, nullptr},       {"gsc", 4, false, nullptr},
    {"guidestar", 4, false, nullptr},   {"guide star", 4, false, nullptr},  {"tycho2", 5, false, "/Tycho-2.dat"},
    {"tycho-2", 5, false, "/Tycho-2.dat"}, {"usno-sa1.0", 6, true, nullptr}, {"usno-a2.0", 7, true, nullptr},
    {"ucac1", 8, true, "/UCAC1.DAT"},   {"ucac2", 9, true, nullptr},        {"ucac3", 10, true, nullptr},
    {"ucac4", 11, true, nullptr},       {"nomad1", 12, true, nullptr},      {"nomad", 12, true, nullptr},
    {"nomad_short", 12, false, nullptr}, {"nomadshort", 12, false, nullptr}, {"ppmxl", 13, true, nullptr},
    {"cmc15", 14, true, nullptr},       {"mes images", 2, true, nullptr},   {"mes observations", 3, true, nullptr},
    {"mon journal", 17, true, nullptr}, {"urat1", 15, true, nullptr},       {"gaia", 16, true, nullptr},
};

// The path of the catalogue file `name` ("/Tycho-2.dat") in `folder`: the file as the folder
// holds it when one matches the name in any case (the discs and their copies write it in
// capitals or in lower case, and the name is looked up as written), else the name as given.
QString catalogueFile(const QString &folder, const char *name)
{
    const QString wanted = QString::fromLatin1(name + 1);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &f : files)
        if (f == wanted)
            return folder + QLatin1Char('/') + f;
    for (const QString &f : files)
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + f;
    return folder + QLatin1String(name);
}

} // namespace

void DetectCatalogueFolders(const QString &folder, std::array<QString, kPathBoxCount> &paths)
{
    std::array<bool, kPathBoxCount> filled{};
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
        if (!QFileInfo(path).isDir())
            continue;
        const QString lower = name.toLower();
        for (const DetectionRule &r : kRules) {
            if (lower != QLatin1String(r.name))
                continue;
            if (r.always || !filled[r.row])
                paths[r.row] = r.file ? catalogueFile(path, r.file) : path;
            filled[r.row] = true;
            break;
        }
    }
}

bool PlanetaryTheoryRangeOf(int theory, const QString &dataFolder, TheoryRange &range)
{
    if (theory == 0) {
        range = {1987, 2009, 2446768.5, 2455216.5};
        return true;
    }
    double first = 0, last = 0;
    std::int16_t error = 0;
    const QByteArray path = QDir(dataFolder).filePath(QStringLiteral("vur.b98")).toLocal8Bit();
    if (vur::GetSLP98Boundaries(path.constData(), first, last, error) != 0)
        return false;
    vur::DateRecord a, b;
    vur::JulianDay2Date(first, 1, a);
    vur::JulianDay2Date(last, 1, b);
    range = {a.Year + 1, b.Year - 1, first, last};
    return true;
}

} // namespace qor::options
