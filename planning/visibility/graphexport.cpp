/*
 * Draws and saves one image per day of a month. The caller's drawDay supplies the picture,
 * SaveExportedImage writes it, and the day ends in either the written or the failed list. A
 * failing day does not stop the later ones.
 */
#include "planning/visibility/graphexport.h"

#include "output/export/imageexport.h"
#include "vur/vur.h"

#include <QDir>

namespace qor::planning {

// With day first, prefix VO and 5 March 2024 give VO05032024; with year first, prefix VP gives
// VP20240305.
QString GraphImageBaseName(const QString &prefix, bool dayFirst, int day, int month, int year)
{
    const QString d = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    const QString m = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    return prefix + (dayFirst ? d + m + y : y + m + d);
}

GraphExportResult ExportGraphImages(const GraphExportRequest &request)
{
    GraphExportResult result;
    QString folder = request.folder;
    // A lone separator is kept, since chopping the root folder would leave an empty path.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    const int days = vur::DaysInMonth(std::int16_t(request.month), std::int16_t(request.year));
    const output::ImageExportFormat rule = output::ImageExportFormatRule(request.format, request.jpegQuality);
    for (int day = 1; day <= days; ++day) {
        const QString base = GraphImageBaseName(request.prefix, request.dayFirst, day, request.month, request.year);
        const QImage image = request.drawDay ? request.drawDay(day) : QImage();
        int error = 0;
        const QString written = image.isNull()
                                    ? QString()
                                    : output::SaveExportedImage(image, QDir(folder).filePath(base), request.format,
                                                                request.jpegQuality, &error);
        if (written.isEmpty()) {
            result.failed << base + QString::fromLatin1(rule.extension);
            // A day without a picture leaves error at 0, so the number kept is the first nonzero
            // one.
            if (result.error == 0)
                result.error = error;
        } else {
            result.written << written;
        }
    }
    return result;
}

} // namespace qor::planning
