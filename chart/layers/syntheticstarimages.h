#pragma once
// Qor's own synthetic star pictures: 27 x 27 pixel Gaussian star profiles on black, in four
// sharpness sets (sigma 0.2, 0.6, 1.0 and 1.5 pixels), 25 size classes and 9 colour classes.
// Faint classes share one faint image; brighter ones grow a saturated core and a wider halo,
// as a photographic star image does. Used by the chart (grey images, made in memory) and by
// the data-build tool that writes the coloured ones into the store vur.csy.
#include <QByteArray>
#include <QImage>
#include <array>

namespace qor::chart {

constexpr int kSyntheticImageSide = 27;
constexpr int kSyntheticSets = 4;
constexpr int kSyntheticSizeClasses = 25;
constexpr int kSyntheticColourClasses = 9;
constexpr int kSyntheticPicturesPerSet = kSyntheticSizeClasses * kSyntheticColourClasses; // 225
constexpr int kSyntheticPictures = kSyntheticSets * kSyntheticPicturesPerSet;              // 900

// Gaussian sigma of each set, pixels.
constexpr std::array<double, 4> kSyntheticSigma = {0.2, 0.6, 1.0, 1.5};

// Grey picture of a set (0..3) and size class (1..25).
QImage SyntheticGreyImage(int set, int sizeClass);
// Coloured picture of a set, size class and colour class (1 blue-white .. 9 red).
QImage SyntheticColourImage(int set, int sizeClass, int colourClass);

// Byte length of each picture in the store (k = set * 225 + n - 1).
int SyntheticStoreSize(int k);
// Byte position of each picture in the store.
qint64 SyntheticStoreOffset(int k);
// Picture number within a set for a size class and colour class: c * 9 + q - 9 (1..225).
int SyntheticPictureNumber(int sizeClass, int colourClass);

// The PNG of a picture, grown to exactly `size` bytes by a private padding chunk so that the
// store's fixed index holds. Empty when the picture does not fit in `size` bytes.
QByteArray EncodeSyntheticPicture(const QImage &image, int size);

} // namespace qor::chart
