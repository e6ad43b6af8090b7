#pragma once
// The reference-star lists for aligning the mount: vur.vrs (all-sky) and vur.prs (polar),
// one star per line named as the library's SAO look-up accepts it, or by SAO number.
#include <QString>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::telescope {

struct ReferenceStar {
    QString text;
    double ra = 0.0; // J2000, radians
    double dec = 0.0;
};

inline constexpr int kReferenceStarMax = 512;

struct ReferenceStarLoad {
    std::vector<ReferenceStar> stars;
    bool fileRead = false; // false: the view is left as it was
};

// vur.vrs or vur.prs: from the documents folder when there, else the work folder when there,
// else the data folder.
QString ReferenceStarFilePath(bool polar, const QString &documentsFolder, const QString &workFolder,
                              const QString &catalogFolder);

// Reads the list: comments ("#") and empty lines skipped; each other line looked up by name,
// then, for a signed integer, by SAO number; a star not found is reported (5674) and left
// out; beyond 512 stars, 5673 and the first 512 stay. A missing file is reported (5672 or
// 6586) only when `dataFileMessages` is on.
ReferenceStarLoad LoadReferenceStars(const QString &path, bool polar, bool dataFileMessages,
                                     core::Messages &messages);

} // namespace qor::telescope
