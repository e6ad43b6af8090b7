#pragma once
// Synthetic star images on the chart: a grey picture by size class from one of the four
// Gaussian sets, or a coloured picture by size and colour class read from the store vur.csy
// of the data folder, pasted with OR so that black leaves the chart unchanged.
#include "chart/layers/syntheticstarimages.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::chart {

class DrawSurface;

// The container of the 900 coloured pictures: no header, pictures one after the other at the
// offsets of a fixed size table.
class SyntheticStarStore {
public:
    // Opens "<dataFolder>/vur.csy"; a missing or unreadable file shows UI text 5722 with its
    // path (error icon) and returns false.
    bool Open(const QString &dataFolder, qor::core::Messages &messages);
    // The bytes of picture n (1..225) of a set (0..3); empty when it cannot be read.
    QByteArray Extract(int set, int n);
    void Close();
    bool isOpen() const { return m_file.isOpen(); }

private:
    QFile m_file;
};

struct SyntheticStarSettings {
    std::int16_t SynthDisplay = 1;
    std::int16_t SynthField = 0;
    std::int16_t SynthFieldVal = 2;
    std::int16_t SynthColor = 0;
    std::int16_t SynthGaussian = 1;
};

// -1 when the star layer may draw pictures for a chart whose larger field side is
// `largerField` radians, else 0.
std::int16_t SyntheticImagesAllowed(const SyntheticStarSettings &s, float largerField);

// The pictures of one run: the grey sets (made in memory) and the coloured set loaded from
// the store, reloaded only when the chosen Gaussian set changes.
class SyntheticStars {
public:
    enum class Result { Drawn, NoSymbol };

    // Draws the picture of one star centred on (x, y) twips. The first coloured star after a
    // change of set loads its 225 pictures; when the store is missing its message is shown
    // once, that star gets no symbol and the run goes on with the grey pictures (the user's
    // colour setting is left as it is, so the next run tries the store again).
    Result DrawStar(DrawSurface &surface, float x, float y, int sizeClass, int colourClass,
                    const SyntheticStarSettings &settings, const QString &dataFolder, qor::core::Messages &messages);

    std::int16_t LoadedSyntheticSet() const { return m_loadedSet; }
    bool colourStoreMissing() const { return m_storeMissing; }
    const QImage &colourImage(int entry) const { return m_colour[std::size_t(entry - 1)]; }
    const QImage &greyImage(int set, int sizeClass);

private:
    bool loadColourSet(int set, const QString &dataFolder, qor::core::Messages &messages);

    std::int16_t m_loadedSet = -1;
    bool m_storeMissing = false;
    std::vector<QImage> m_colour; // entry n at index n - 1
    std::vector<QImage> m_grey[kSyntheticSets];
};

} // namespace qor::chart
