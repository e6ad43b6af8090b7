/*
 * Prints one image as a document of its own: the printer is set up, the document begun, the image
 * drawn, and the document ended or aborted.
 */
#include "images/windows/pictureprint.h"

#include "chart/painter/pagesurface.h"
#include "output/printtarget.h"

#include <cmath>

namespace qor::images {

namespace {
constexpr int kTextPrintFailed = 302;
constexpr int kTextPaperRefused = 303;
} // namespace

int PrintPicture(output::PrintTarget &target, const QImage &picture, const PicturePrintSettings &settings)
{
    if (picture.isNull())
        return kTextPrintFailed;
    if (!target.setColourMode(settings.colour))
        return kTextPrintFailed;
    if (!target.setPaperSize(std::int16_t(settings.paperSize)))
        return kTextPaperRefused;
    if (!target.setOrientation(settings.portrait) || !target.setHighQuality())
        return kTextPrintFailed;
    chart::ChartSurface *surface = target.beginDocument();
    // The cast gives null for a null surface as well, so one test covers a document that did not
    // start and a surface of another kind.
    auto *page = dynamic_cast<chart::PageSurface *>(surface);
    if (!page) {
        target.abortDocument();
        return kTextPrintFailed;
    }
    // One screen pixel of the picture is one screen pixel's twips on paper.
    const double k = page->dotsPerTwip();
    // At 15 twips per pixel, 800 pixels become 12000 twips, times the dots per twip.
    const QRectF where(0, 0, picture.width() * page->twipsPerPixelX() * k,
                       picture.height() * page->twipsPerPixelY() * k);
    page->painter().setRenderHint(QPainter::SmoothPixmapTransform, false);
    page->painter().drawImage(where, picture);
    // drawImage returns no result, so the page is asked.
    if (page->failed()) {
        target.abortDocument();
        return kTextPrintFailed;
    }
    return target.endDocument() ? 0 : kTextPrintFailed;
}

} // namespace qor::images
