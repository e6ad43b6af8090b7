/*
 * Draws pages through libharu and writes the finished document to a file. PdfDocument owns the
 * libharu document and hands out PdfPage values, which hold bare handles and so must not outlive
 * it. Drawing calls go straight to libharu; its errors arrive in onError, which notes the first
 * and clears the state so that drawing continues. save renders the document into memory before it
 * touches the target file.
 */
#include "output/pdf/pdfdocument.h"

#include "core/textcodec.h"

#include <hpdf.h>

#include "core/fileio.h"
#include <vector>

namespace qor::output {

namespace {

HPDF_Page page(void *p) { return static_cast<HPDF_Page>(p); }

QByteArray ansi(const QString &text)
{
    return core::encodeWindows1252(text);
}

} // namespace

float PdfPage::width() const { return HPDF_Page_GetWidth(page(m_page)); }
float PdfPage::height() const { return HPDF_Page_GetHeight(page(m_page)); }
void PdfPage::setLineWidth(float width) { HPDF_Page_SetLineWidth(page(m_page), width); }
void PdfPage::setGrayStroke(float grey) { HPDF_Page_SetGrayStroke(page(m_page), grey); }
void PdfPage::setRgbStroke(float r, float g, float b) { HPDF_Page_SetRGBStroke(page(m_page), r, g, b); }
void PdfPage::setGrayFill(float grey) { HPDF_Page_SetGrayFill(page(m_page), grey); }
void PdfPage::setRgbFill(float r, float g, float b) { HPDF_Page_SetRGBFill(page(m_page), r, g, b); }
// rectangle, moveTo and circle open a path, and libharu then accepts path operators alone until
// stroke or fillStroke paints it: set widths and colours and save the state before them.
void PdfPage::rectangle(float x, float y, float w, float h) { HPDF_Page_Rectangle(page(m_page), x, y, w, h); }
void PdfPage::moveTo(float x, float y) { HPDF_Page_MoveTo(page(m_page), x, y); }
void PdfPage::lineTo(float x, float y) { HPDF_Page_LineTo(page(m_page), x, y); }
void PdfPage::stroke() { HPDF_Page_Stroke(page(m_page)); }
void PdfPage::circle(float x, float y, float radius) { HPDF_Page_Circle(page(m_page), x, y, radius); }
void PdfPage::fillStroke() { HPDF_Page_FillStroke(page(m_page)); }
void PdfPage::saveState() { HPDF_Page_GSave(page(m_page)); }
void PdfPage::restoreState() { HPDF_Page_GRestore(page(m_page)); }
// A point (u, v) lands at (scale * u + x, scale * v + y): with scale 5 and a move by (100, 200),
// (1, 0) goes to (105, 200). The matrix multiplies the current one, so calls accumulate until
// restoreState.
void PdfPage::scaleAndMove(float scale, float x, float y) { HPDF_Page_Concat(page(m_page), scale, 0, 0, scale, x, y); }

// Also switches back to Helvetica after setFont chose another font.
void PdfPage::setFontSize(float size)
{
    HPDF_Page_SetFontAndSize(page(m_page), static_cast<HPDF_Font>(m_font), size);
}

// A null font falls back to Helvetica, so the result of a failed standardFont can be passed on.
void PdfPage::setFont(void *font, float size)
{
    HPDF_Page_SetFontAndSize(page(m_page), static_cast<HPDF_Font>(font ? font : m_font), size);
}

float PdfPage::fontSize() const { return HPDF_Page_GetCurrentFontSize(page(m_page)); }

float PdfPage::textWidth(const QString &text) const
{
    return HPDF_Page_TextWidth(page(m_page), ansi(text).constData());
}

void PdfPage::text(float x, float y, const QString &text)
{
    HPDF_Page_BeginText(page(m_page));
    HPDF_Page_TextOut(page(m_page), x, y, ansi(text).constData());
    HPDF_Page_EndText(page(m_page));
}

void PdfDocument::onError(unsigned long error, unsigned long detail, void *self)
{
    // libharu can report an error from within HPDF_New, when m_doc is still null: it is then
    // counted, with nothing to reset.
    auto *d = static_cast<PdfDocument *>(self);
    if (d->m_errorCount++ == 0) {
        d->m_firstError = error;
        d->m_firstDetail = detail;
    }
    // The document goes on: later calls are not refused because of an earlier error.
    if (d->m_doc)
        HPDF_ResetError(static_cast<HPDF_Doc>(d->m_doc));
}

PdfDocument::PdfDocument(bool compress)
{
    HPDF_Doc doc = HPDF_New(
        [](HPDF_STATUS error, HPDF_STATUS detail, void *self) { onError(error, detail, self); }, this);
    m_doc = doc;
    if (!doc)
        return;
    // The mode has to be set before pages are added, because libharu gives a page's content stream
    // its filter when it makes the page.
    if (compress)
        HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    m_helvetica = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
}

PdfDocument::~PdfDocument()
{
    if (m_doc)
        HPDF_Free(static_cast<HPDF_Doc>(m_doc));
}

PdfPage PdfDocument::addPage(PdfPaper paper)
{
    if (!m_doc)
        return {};
    HPDF_Page p = HPDF_AddPage(static_cast<HPDF_Doc>(m_doc));
    if (!p)
        return {};
    HPDF_Page_SetSize(p, paper == PdfPaper::Letter ? HPDF_PAGE_SIZE_LETTER : HPDF_PAGE_SIZE_A4,
                      HPDF_PAGE_PORTRAIT);
    return PdfPage(p, m_helvetica);
}

void *PdfDocument::standardFont(const char *name)
{
    return m_doc ? HPDF_GetFont(static_cast<HPDF_Doc>(m_doc), name, "WinAnsiEncoding") : nullptr;
}

bool PdfDocument::save(const QString &path, int *error)
{
    if (!m_doc)
        return false;
    auto *doc = static_cast<HPDF_Doc>(m_doc);
    if (HPDF_SaveToStream(doc) != HPDF_OK)
        return false;
    const HPDF_UINT32 size = HPDF_GetStreamSize(doc);
    std::vector<HPDF_BYTE> bytes(size);
    // Goes in as the room in the buffer and comes back as the bytes delivered; a different number
    // means an incomplete document.
    HPDF_UINT32 read = size;
    if (HPDF_ResetStream(doc) != HPDF_OK)
        return false;
    const HPDF_STATUS status = HPDF_ReadFromStream(doc, bytes.data(), &read);
    // The whole stream is read at once: the end of the stream is its expected status.
    if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || read != size)
        return false;
    core::SaveFile file(path, core::Durability::Kept);
    // commit runs only after a full write, so a short write does not replace an old file. The
    // earlier failures return without touching `error`, which reports the file steps alone.
    const bool saved = file.open() && file.write(reinterpret_cast<const char *>(bytes.data()), qint64(size)) == qint64(size)
                       && file.commit();
    if (!saved && error)
        *error = file.error();
    return saved;
}

} // namespace qor::output
