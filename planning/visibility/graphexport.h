#pragma once
// The visibility graphs as one image per day of a month: each day's picture, drawn for that
// day by the caller, is saved through SaveExportedImage in the format of the settings under
// the prefix and the date ("VO" day, month, year for the object visibility; "VP" year,
// month, day for the planets).
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace qor::planning {

struct GraphExportRequest {
    QString folder;          // with or without a final separator
    QString prefix;          // UI text 7653 "VO" or 7644 "VP"
    bool dayFirst = true;    // VO: day, month, year; VP: year, month, day
    int year = 2000, month = 1;
    std::int16_t format = 0, jpegQuality = 0; // Exportimages_format, Exportimages_jpeg_quality
    std::function<QImage(int day)> drawDay;
};

struct GraphExportResult {
    QStringList written; // full paths
    QStringList failed;  // file names that could not be written
    int error = 0;       // the first failure's system error number (0: none, or not encoded)
};

// The file name (without folder) of a day's image, without its extension.
QString GraphImageBaseName(const QString &prefix, bool dayFirst, int day, int month, int year);

GraphExportResult ExportGraphImages(const GraphExportRequest &request);

} // namespace qor::planning
