// Writes vur.csy, the store of the 900 coloured synthetic-star pictures (4 sets x 25 size
// classes x 9 colour classes), each padded to the byte length of the store's fixed index.
// A store that is already complete and newer than this program is left as it is.
#include "chart/layers/syntheticstarimages.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

using namespace qor::chart;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor_make_star_images <outdir>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "qor_make_star_images: cannot create %s\n", argv[1]);
        return 1;
    }
    const QString path = QDir(outDir).filePath(QStringLiteral("vur.csy"));
    // The offset just past the last picture is also the byte length of a complete store.
    const qint64 total = SyntheticStoreOffset(kSyntheticPictures);
    const QFileInfo existing(path);
    const QFileInfo self(QString::fromLocal8Bit(argv[0]));
    // Only length and time are compared, not content; a rebuilt program is newer than the store
    // and so forces a rewrite. When argv[0] names no existing file, as with a bare command name
    // found through the search path, the length alone decides.
    if (existing.exists() && existing.size() == total &&
        (!self.exists() || existing.lastModified() >= self.lastModified())) {
        std::printf("qor_make_star_images: %s is up to date\n", qPrintable(path));
        return 0;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "qor_make_star_images: cannot write %s\n", qPrintable(path));
        return 1;
    }
    for (int k = 0; k < kSyntheticPictures; ++k) {
        // The pictures are written in k order with no header, so one of the wrong length would
        // shift all that follow. With 225 pictures a set, k = 235 gives set 1, n = 11, size class
        // 2 and colour class 2: the set counts from 0, the classes from 1.
        const int set = k / kSyntheticPicturesPerSet;
        const int n = k % kSyntheticPicturesPerSet + 1;
        const int sizeClass = (n - 1) / kSyntheticColourClasses + 1;
        const int colourClass = (n - 1) % kSyntheticColourClasses + 1;
        const QByteArray bytes =
            EncodeSyntheticPicture(SyntheticColourImage(set, sizeClass, colourClass), SyntheticStoreSize(k));
        if (bytes.isEmpty() || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "qor_make_star_images: picture %d (set %d, class %d, colour %d) does not fit\n", k,
                         set, sizeClass, colourClass);
            file.cancelWriting();
            return 1;
        }
    }
    // QSaveFile puts the data under the final name only here, so a failed run leaves an earlier
    // store as it was.
    if (!file.commit()) {
        std::fprintf(stderr, "qor_make_star_images: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("qor_make_star_images: wrote %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(total));
    return 0;
}
