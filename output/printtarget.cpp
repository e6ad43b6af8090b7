/*
 * Carries a print job either to a QPrinter or to a PDF file behind one interface. Paper,
 * orientation and quality are chosen first, pageTwips() then measures the resulting printable
 * area, and beginDocument() hands out a page surface that the target owns. The caller draws on it
 * and finishes with endDocument() or abortDocument(), after which that pointer is dead. The held
 * page marks a document as open, so ending without one returns false and aborting the printer
 * without one does nothing.
 */
#include "output/printtarget.h"

#include "chart/painter/pagesurface.h"
#include "output/cupsjobs.h"
#include "output/papersizes.h"

#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include "core/fileio.h"
#include <algorithm>
#include <cmath>
#include <optional>

namespace qor::output {

namespace {
constexpr double kTwipsPerInch = 1440.0;

// Rounds down, so the result never exceeds the real area: a width of 8.27 inches is 11908.8 twips
// and gives 11908.
QSizeF wholeTwips(const QRectF &inches)
{
    return {std::floor(inches.width() * kTwipsPerInch), std::floor(inches.height() * kTwipsPerInch)};
}
} // namespace

PrintTarget::~PrintTarget() = default;

// ---------------------------------------------------------------- printer

PrinterTarget::PrinterTarget(QPrinter &printer, float tx, float ty) : m_printer(printer), m_tx(tx), m_ty(ty) {}

// Defined here because the header only declares PageSurface, and unique_ptr needs the complete
// type to delete it.
PrinterTarget::~PrinterTarget() = default;

bool PrinterTarget::setColourMode(bool colour)
{
    m_printer.setColorMode(colour ? QPrinter::Color : QPrinter::GrayScale);
    return true;
}

bool PrinterTarget::setPaperSize(std::int16_t code)
{
    // An unknown code gives no size, and the printer then keeps the paper it had.
    const std::optional<QPageSize> size = PageSizeOfPaperCode(code);
    return size && m_printer.setPageSize(*size);
}

bool PrinterTarget::setOrientation(bool portrait)
{
    return m_printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

int PrinterTarget::printQuality() const
{
    return m_printer.resolution();
}

bool PrinterTarget::setHighQuality()
{
    const QList<int> resolutions = m_printer.supportedResolutions();
    // With an empty list max_element would return the end iterator, which must not be read; the
    // resolution then stays as it is.
    if (!resolutions.isEmpty())
        m_printer.setResolution(*std::max_element(resolutions.begin(), resolutions.end()));
    return true;
}

QSizeF PrinterTarget::pageTwips() const
{
    return wholeTwips(m_printer.pageRect(QPrinter::Inch));
}

chart::ChartSurface *PrinterTarget::beginDocument()
{
    m_page = std::make_unique<chart::PageSurface>(m_printer, m_tx, m_ty);
    if (!m_page->begin()) {
        m_page.reset();
        return nullptr;
    }
    return m_page.get();
}

bool PrinterTarget::endDocument()
{
    if (!m_page)
        return false;
    // The page is ended inside the callback, so that EndPrinterDocument can act around that
    // moment; the page is dropped whatever the result.
    const bool ok = EndPrinterDocument(m_printer, [this] { return m_page->end(); });
    m_page.reset();
    return ok;
}

void PrinterTarget::abortDocument()
{
    if (!m_page)
        return;
    // The abort has to come before the page ends, since ending a live document would complete it.
    m_printer.abort();
    m_page->end();
    m_page.reset();
    // A printer writing a file leaves no part of the page behind.
    if (!m_printer.outputFileName().isEmpty())
        QFile::remove(m_printer.outputFileName());
}

// ---------------------------------------------------------------- PDF file

PdfTarget::PdfTarget(const QString &path, int dpi, float tx, float ty)
    : m_path(path), m_dpi(dpi > 0 ? dpi : 300), m_tx(tx), m_ty(ty)
{
}

// A document still open when the target goes away is given up, not committed.
PdfTarget::~PdfTarget()
{
    abortDocument();
}

bool PdfTarget::setColourMode(bool colour)
{
    (void)colour; // a PDF page holds colours; black and white pages print black and grey
    return true;
}

bool PdfTarget::setPaperSize(std::int16_t code)
{
    const std::optional<QPageSize> size = PageSizeOfPaperCode(code);
    if (!size)
        return false;
    m_layout.setPageSize(*size);
    return true;
}

// Changes only the stored layout, which beginDocument() copies to the writer; a later call does
// not reach a document already begun.
bool PdfTarget::setOrientation(bool portrait)
{
    m_layout.setOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    return true;
}

// Always positive, as the constructor replaces a resolution of 0 or less by 300.
int PdfTarget::printQuality() const
{
    return m_dpi;
}

bool PdfTarget::setHighQuality()
{
    return true;
}

QSizeF PdfTarget::pageTwips() const
{
    return wholeTwips(m_layout.paintRect(QPageLayout::Inch));
}

chart::ChartSurface *PdfTarget::beginDocument()
{
    m_file = std::make_unique<core::SaveFile>(m_path, core::Durability::Kept);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        return nullptr;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // Resolution and layout must be in place before begin() starts painting the first page.
    m_writer->setResolution(m_dpi);
    m_writer->setPageLayout(m_layout);
    m_writer->setCreator(QStringLiteral("Qor"));
    m_page = std::make_unique<chart::PageSurface>(*m_writer, m_tx, m_ty);
    if (!m_page->begin()) {
        abortDocument();
        return nullptr;
    }
    return m_page.get();
}

bool PdfTarget::endDocument()
{
    if (!m_page || !m_file)
        return false;
    bool ok = m_page->end();
    m_page.reset();
    // The writer holds a plain pointer to the file, so it goes first, and the commit comes after
    // its last output. If the page failed, commit() is skipped.
    m_writer.reset();
    ok = ok && m_file->commit();
    m_file.reset();
    return ok;
}

void PdfTarget::abortDocument()
{
    if (m_page)
        m_page->end();
    m_page.reset();
    m_writer.reset();
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

} // namespace qor::output
