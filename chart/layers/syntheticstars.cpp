/*
 * Picks a small star picture by size class, and by colour class when colour is on, and pastes it
 * centred on the star. DrawStar is the entry: it takes either a grey picture, built in memory on
 * first use, or a coloured one from the set that loadColourSet last read through
 * SyntheticStarStore. One coloured set is held at a time, while grey sets stay once made. A failed
 * load switches the object to grey pictures for the rest of its life. SyntheticImagesAllowed is a
 * separate test that DrawStar does not call.
 */
#include "chart/layers/syntheticstars.h"
#include "core/fileio.h"

#include "chart/painter/drawsurface.h"
#include "core/messages.h"
#include "core/picturefiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>

namespace qor::chart {

bool SyntheticStarStore::Open(const QString &dataFolder, qor::core::Messages &messages)
{
    Close();
    const QString path = QDir(dataFolder).filePath(QStringLiteral("vur.csy"));
    // A regular file only: a FIFO in its place would hold the open until a writer comes.
    if (!core::OpenRegularFile(m_file, path)) {
        messages.MsgResText(5722, QDir::toNativeSeparators(path), -1);
        return false;
    }
    return true;
}

QByteArray SyntheticStarStore::Extract(int set, int n)
{
    if (!m_file.isOpen() || set < 0 || set >= kSyntheticSets || n < 1 || n > kSyntheticPicturesPerSet)
        return {};
    // Sets follow one another in the store and n counts from 1, so with 225 pictures to a set,
    // picture 1 of set 1 is entry 225.
    const int k = set * kSyntheticPicturesPerSet + n - 1;
    if (!m_file.seek(SyntheticStoreOffset(k)))
        return {};
    return m_file.read(SyntheticStoreSize(k));
}

void SyntheticStarStore::Close()
{
    if (m_file.isOpen())
        m_file.close();
}

std::int16_t SyntheticImagesAllowed(const SyntheticStarSettings &s, float largerField)
{
    if (s.SynthDisplay != 1)
        return 0;
    if (s.SynthField != 1)
        return -1;
    constexpr double pi = 3.14159265359;
    double limit;
    switch (s.SynthFieldVal) {
    case 0: limit = pi / 3; break;
    case 1: limit = pi / 6; break;
    case 2: limit = pi / 18; break;
    case 3: limit = pi / 36; break;
    case 4: limit = pi / 180; break;
    case 5: limit = pi / 360; break;
    default: return 0;
    }
    // The limit is narrowed to float first, so a field equal to the chosen limit in float still
    // passes; against the double, rounding could put it just above.
    return largerField <= static_cast<float>(limit) ? -1 : 0;
}

// Makes all size classes of a set at its first use. The set is an unchecked array index and must
// be 0..kSyntheticSets - 1; the size class is clamped.
const QImage &SyntheticStars::greyImage(int set, int sizeClass)
{
    auto &images = m_grey[set];
    if (images.empty())
        for (int c = 1; c <= kSyntheticSizeClasses; ++c)
            images.push_back(SyntheticGreyImage(set, c));
    return images[std::size_t(std::clamp(sizeClass, 1, kSyntheticSizeClasses) - 1)];
}

bool SyntheticStars::loadColourSet(int set, const QString &dataFolder, qor::core::Messages &messages)
{
    m_colour.clear();
    SyntheticStarStore store;
    if (!store.Open(dataFolder, messages))
        return false;
    // Pictures gather in a local vector and move to m_colour only when all have decoded, so a
    // failure midway leaves m_colour empty.
    std::vector<QImage> images;
    images.reserve(kSyntheticPicturesPerSet);
    for (int n = 1; n <= kSyntheticPicturesPerSet; ++n) {
        // Through the program's one picture reader: a picture of the store whose header asks
        // more than its bytes hold takes no memory.
        QBuffer bytes;
        bytes.setData(store.Extract(set, n));
        bytes.open(QIODevice::ReadOnly);
        QImageReader reader(&bytes);
        QImage img = core::DecodePicture(reader).image;
        if (img.isNull()) {
            // A damaged store is reported like a missing one: nothing of it is used.
            store.Close();
            messages.MsgResText(5722, QDir::toNativeSeparators(QDir(dataFolder).filePath(QStringLiteral("vur.csy"))), -1);
            return false;
        }
        images.push_back(img.convertToFormat(QImage::Format_RGB32));
    }
    store.Close();
    m_colour = std::move(images);
    m_loadedSet = std::int16_t(set);
    return true;
}

SyntheticStars::Result SyntheticStars::DrawStar(DrawSurface &surface, float x, float y, int sizeClass,
                                                int colourClass, const SyntheticStarSettings &settings,
                                                const QString &dataFolder, qor::core::Messages &messages)
{
    const int set = settings.SynthGaussian;
    const bool colour = settings.SynthColor != 0 && !m_storeMissing;
    const QImage *image = nullptr;
    if (colour) {
        if (set < 0 || set >= kSyntheticSets)
            return Result::NoSymbol;
        // A failed load leaves m_loadedSet at its old value with m_colour empty, so the set number
        // alone does not prove that the pictures are there.
        if (m_loadedSet != set || m_colour.empty()) {
            if (!loadColourSet(set, dataFolder, messages)) {
                m_storeMissing = true;
                return Result::NoSymbol;
            }
        }
        const int q = std::clamp(colourClass, 1, kSyntheticColourClasses);
        const int c = std::clamp(sizeClass, 1, kSyntheticSizeClasses);
        image = &m_colour[std::size_t(SyntheticPictureNumber(c, q) - 1)];
    } else {
        if (set < 0 || set >= kSyntheticSets)
            return Result::NoSymbol;
        image = &greyImage(set, sizeClass);
    }
    surface.paintImage(*image, x - image->width() * surface.twipsPerPixelX() / 2,
                       y - image->height() * surface.twipsPerPixelY() / 2, RasterOp::Or);
    return Result::Drawn;
}

} // namespace qor::chart
