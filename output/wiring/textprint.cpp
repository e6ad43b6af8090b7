/*
 * Prints a list of text lines by moving a vertical position down the page and starting a new page
 * near the bottom. Paper and orientation are set before the painter begins, since that starts the
 * print job.
 */
#include "output/wiring/textprint.h"

#include "core/fonts.h"
#include "output/cupsjobs.h"
#include "output/papersizes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace qor::output {

using core::IntKey;
using core::SngKey;

TextPrintOutcome PrintTextLines(QPrinter &printer, const QStringList &lines, const core::ParamStore &params,
                                int *pages)
{
    const std::optional<QPageSize> size = PageSizeOfPaperCode(params.get(IntKey::Paper_size));
    // An unknown paper code and a size the printer rejects give the same outcome, before anything
    // is drawn.
    if (!size || !printer.setPageSize(*size))
        return TextPrintOutcome::PaperRefused;
    printer.setPageOrientation(params.get(IntKey::Orientation_ephemeris_portrait) == 1 ? QPageLayout::Portrait
                                                                                       : QPageLayout::Landscape);
    printer.setFullPage(false);
    QPainter p;
    if (!p.begin(&printer))
        return TextPrintOutcome::Failed;
    QFont font = core::ProgramFont(QStringLiteral("Courier"), core::FontKind::Mono);
    font.setPointSizeF(std::max(1.0f, params.get(SngKey::Ephem_fontsize)));
    font.setBold(params.get(IntKey::Ephem_fontbold) == 1);
    font.setItalic(params.get(IntKey::Ephem_fontitalic) == 1);
    p.setFont(font);
    // 720 twips = half an inch, in the printer's device pixels.
    const double margin = printer.resolution() / 2.0;
    const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    // Measured for the printer, so heights are in its pixels, as y is.
    const QFontMetricsF metrics(p.font(), &printer);
    double y = 0;
    int pageCount = 1;
    for (const QString &line : lines) {
        // With a height of 6600 and lines of 100, the limit is 5940: y = 5900 still prints, 6000
        // moves to a new page.
        if (y > 0.9 * pageHeight) {
            if (!printer.newPage()) {
                p.end();
                return TextPrintOutcome::Failed;
            }
            ++pageCount;
            y = 0;
        }
        // drawText expects the baseline, hence the added ascent.
        p.drawText(QPointF(margin, margin + y + metrics.ascent()), line);
        y += metrics.height();
    }
    if (!EndPrinterDocument(printer, [&p] { return p.end(); }))
        return TextPrintOutcome::Failed;
    // Written on success alone; an empty list counts as one page.
    if (pages)
        *pages = pageCount;
    return TextPrintOutcome::Printed;
}

} // namespace qor::output
