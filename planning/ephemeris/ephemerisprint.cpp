/*
 * Decodes the table's text into lines and paints them on a printer. The list from
 * EphemerisTextLines is what PrintEphemerisLines takes. Paper and orientation are set before the
 * painter begins, because the page height used for the page breaks follows from them.
 */
#include "planning/ephemeris/ephemerisprint.h"

#include "core/fonts.h"
#include "core/textcodec.h"
#include "output/cupsjobs.h"
#include "output/papersizes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace qor::planning {

QStringList EphemerisTextLines(const QByteArray &text)
{
    QString t = core::decodeWindows1252(text);
    // One closing line end is dropped, since splitting on it would add an empty last line; the
    // empty lines between blocks stay.
    if (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    return t.split(QStringLiteral("\r\n"));
}

int PrintEphemerisLines(QPrinter &printer, const QStringList &lines, const EphemerisPrintSettings &settings)
{
    const std::optional<QPageSize> size = output::PageSizeOfPaperCode(settings.paperCode);
    if (!size || !printer.setPageSize(*size))
        return 303;
    if (!printer.setPageOrientation(settings.portrait ? QPageLayout::Portrait : QPageLayout::Landscape))
        return 302;
    QPainter painter;
    if (!painter.begin(&printer))
        return 302;
    QFont font = core::ProgramFont(settings.fontName, core::FontKind::Mono);
    font.setPointSizeF(settings.fontSize > 0 ? settings.fontSize : 8);
    font.setBold(settings.bold);
    font.setItalic(settings.italic);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double lineHeight = metrics.lineSpacing();
    const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    double y = 0;
    for (const QString &line : lines) {
        if (y + lineHeight > pageHeight && y > 0) {
            if (!printer.newPage()) {
                painter.end();
                return 302;
            }
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += lineHeight;
    }
    return output::EndPrinterDocument(printer, [&painter] { return painter.end(); }) ? 0 : 302;
}

} // namespace qor::planning
