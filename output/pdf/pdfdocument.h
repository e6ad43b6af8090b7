#pragma once
// A thin writer over libharu for the application's PDF pages (the polar clock, the
// logbook report): one document object that owns the libharu document, records the
// errors libharu reports instead of stopping, and saves through a temporary file renamed
// over the target. Coordinates are PDF points with the origin at the bottom left of the
// page. Texts are given as QString and written in Windows-1252 with the standard fonts'
// WinAnsiEncoding (characters outside the code page become "?").
#include <QString>
#include <memory>

namespace qor::output {

enum class PdfPaper { A4, Letter };

// One page of a document; valid while its document lives.
class PdfPage {
public:
    PdfPage() = default;
    // libharu's page and font handles.
    PdfPage(void *page, void *helvetica) : m_page(page), m_font(helvetica) {}
    bool valid() const { return m_page != nullptr; }

    float width() const;
    float height() const;

    void setLineWidth(float width);
    void setGrayStroke(float grey);
    void setRgbStroke(float r, float g, float b);
    void setGrayFill(float grey);
    void setRgbFill(float r, float g, float b);
    void rectangle(float x, float y, float width, float height);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void stroke();
    void circle(float x, float y, float radius);
    void fillStroke();
    // The graphics state (line width, colours, coordinates) kept and given back.
    void saveState();
    void restoreState();
    // The coordinates that follow scaled by `scale` about the origin, then moved by (x, y).
    void scaleAndMove(float scale, float x, float y);

    // Helvetica at `size` points for the texts that follow.
    void setFontSize(float size);
    // Another font of the document (PdfDocument::standardFont) for the texts that follow.
    void setFont(void *font, float size);
    float fontSize() const;
    // Width in points of a text in the current font and size.
    float textWidth(const QString &text) const;
    // One text with its baseline starting at (x, y).
    void text(float x, float y, const QString &text);

    void *handle() const { return m_page; }

private:
    void *m_page = nullptr;
    void *m_font = nullptr;
};

class PdfDocument {
public:
    // A new document; valid() is false when libharu could not create one. `compress`
    // compresses every stream (libharu's mode 15); tests read uncompressed pages.
    explicit PdfDocument(bool compress = true);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    bool valid() const { return m_doc != nullptr; }

    // A portrait page of the paper size, its font Helvetica (WinAnsiEncoding).
    PdfPage addPage(PdfPaper paper);
    // One of the standard Type 1 fonts ("Helvetica-Bold", "Helvetica-Oblique", ...) in
    // WinAnsiEncoding; null when the document has none.
    void *standardFont(const char *name);

    // Writes the document to `path` through a temporary file in its folder, renamed over
    // an old file once complete. False when nothing could be written (no file is left,
    // an old file is kept; `error`, when given, receives the system's error number).
    bool save(const QString &path, int *error = nullptr);

    // The errors libharu reported while the document was built (its error and detail
    // numbers); the drawing goes on after an error.
    int errorCount() const { return m_errorCount; }
    unsigned long firstError() const { return m_firstError; }
    unsigned long firstDetail() const { return m_firstDetail; }

    // libharu's document handle.
    void *handle() const { return m_doc; }

private:
    static void onError(unsigned long error, unsigned long detail, void *self);

    void *m_doc = nullptr;
    void *m_helvetica = nullptr;
    int m_errorCount = 0;
    unsigned long m_firstError = 0, m_firstDetail = 0;
};

} // namespace qor::output
