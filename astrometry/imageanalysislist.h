#pragma once
// The batch image analysis list: up to 1,000 FITS images with their header values and the
// measured star width and sky background, sorted by a column, shown as an 11-column table,
// exported as tab-separated text, copied or moved to a folder.
#include "images/imagetypes.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::astrometry {

inline constexpr int kMaxAnalysedImages = 1000;
inline constexpr int kAnalysisColumns = 11;

struct ImageAnalysisEntry {
    bool marked = false;
    QString folder;   // without a trailing separator, except the root
    QString fileName;
    std::int16_t width = -1, height = -1, binX = -1, binY = -1;
    double exposure = -1000;
    double temperature = -1000;
    QString filter;
    double fwhm = -1;          // pixels; -1 not measured
    double background = -1000; // -1000 not measured
    QString object;
    double headerSampling = -1; // arc seconds per pixel; -1 unknown
    QString fullPath() const;
};

// Arc seconds per pixel from the header: QORSCLX when both Qor scales are there, else
// XPIXSZ x 206 / FOCALLEN (micrometres, millimetres); -1 unknown.
double HeaderSampling(const images::FitsImageInfo &info);
// The sampling the table uses (Imaa_sampling: 0 header, 1 field marker, other the typed
// value); 1.0 with known false when it is not known.
double EffectiveSampling(double headerSampling, const core::ParamStore &params, bool &known);

// An entry for a file from its header (read by the caller into info).
ImageAnalysisEntry EntryFor(const QString &path, const images::FitsImageInfo &info);

struct ImageAnalysisList {
    std::vector<ImageAnalysisEntry> entries;

    int indexOf(const QString &folder, const QString &fileName) const;
    // Appends the files not yet listed, in order, reading each header through readHeader;
    // false when the list became full (the rest dropped).
    bool add(const QStringList &paths, const std::function<images::FitsImageInfo(const QString &)> &readHeader);
    // Stable sort by a column (0..10; other values leave the order) and direction (0 up).
    void sort(int column, int direction, const core::ParamStore &params);
    // Removes the marked entries; the number removed.
    int removeMarked();
};

// The text and colour of a data cell (black, blue on a marked row, red for a width whose
// sampling is not known).
struct AnalysisCell {
    QString text;
    QColor colour;
    Qt::Alignment alignment;
};
AnalysisCell CellOf(const ImageAnalysisEntry &e, int column, const core::ParamStore &params);
QString AnalysisHeader(int column, const core::UiTexts &texts);
// The default column widths as fractions of the grid's width.
double DefaultColumnFraction(int column);

// The list as tab-separated text: the header line, then one line per entry (CR LF between
// lines, none after the last); widths in pixels.
QString AnalysisExportText(const ImageAnalysisList &list, const core::UiTexts &texts);

// Copies (or moves) every listed file into the folder: each through a temporary name renamed
// over the target; a file that is already there (same canonical path) is left alone; a source
// is deleted only after its copy is complete. False when any file failed.
bool CopyAnalysedFiles(const ImageAnalysisList &list, const QString &folder, bool move);

} // namespace qor::astrometry
