#pragma once
// The printer a print job draws on, as the printed chart drives it: colour mode, paper size
// and orientation, the print quality, the printable page in twips, the start of the document
// (which gives the page to draw on), its end and, after a failure, its abandonment. Behind it:
// a printer through CUPS (PrinterTarget), a PDF file (PdfTarget), or a test's fake.
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <memory>

class QPrinter;
class QPdfWriter;

namespace qor::core {
class SaveFile;
} // namespace qor::core

namespace qor::chart {
class ChartSurface;
class PageSurface;
} // namespace qor::chart

namespace qor::output {

class PrintTarget {
public:
    virtual ~PrintTarget();
    // Each returns false when the printer refuses the value.
    virtual bool setColourMode(bool colour) = 0;
    virtual bool setPaperSize(std::int16_t windowsPaperCode) = 0;
    virtual bool setOrientation(bool portrait) = 0;
    // The print quality before the job: dots per inch, or a negative named level.
    virtual int printQuality() const = 0;
    // The printer's best quality (its highest resolution).
    virtual bool setHighQuality() = 0;
    // The printable area in whole twips (Width, Height).
    virtual QSizeF pageTwips() const = 0;
    // Starts the document (its first output) and returns the page to draw on; null when the
    // printer refuses. The page belongs to the target.
    virtual chart::ChartSurface *beginDocument() = 0;
    // Ends the document and sends it (EndDoc); false when the printer reports a failure.
    virtual bool endDocument() = 0;
    // Gives up a document that failed on the way: nothing is sent, no partial file stays.
    virtual void abortDocument() = 0;
};

// A printer (QPrinter, through Qt's CUPS plug-in, or its PDF output). screenTwipsPerPixel:
// the screen's pair, the unit of the sizes the chart counts in pixels. A document sent to a
// CUPS queue has ended well only when the queue took the job (CupsJobWatch).
class PrinterTarget : public PrintTarget {
public:
    PrinterTarget(QPrinter &printer, float screenTwipsPerPixelX, float screenTwipsPerPixelY);
    ~PrinterTarget() override;
    bool setColourMode(bool colour) override;
    bool setPaperSize(std::int16_t windowsPaperCode) override;
    bool setOrientation(bool portrait) override;
    int printQuality() const override;
    bool setHighQuality() override;
    QSizeF pageTwips() const override;
    chart::ChartSurface *beginDocument() override;
    bool endDocument() override;
    void abortDocument() override;
    QPrinter &printer() { return m_printer; }

private:
    QPrinter &m_printer;
    float m_tx, m_ty;
    std::unique_ptr<chart::PageSurface> m_page;
};

// A PDF file at a given resolution (dots per inch), written to a temporary file beside it
// and renamed over it when the document ends; a failed document leaves nothing.
class PdfTarget : public PrintTarget {
public:
    PdfTarget(const QString &path, int dotsPerInch, float screenTwipsPerPixelX, float screenTwipsPerPixelY);
    ~PdfTarget() override;
    bool setColourMode(bool colour) override;
    bool setPaperSize(std::int16_t windowsPaperCode) override;
    bool setOrientation(bool portrait) override;
    int printQuality() const override;
    bool setHighQuality() override;
    QSizeF pageTwips() const override;
    chart::ChartSurface *beginDocument() override;
    bool endDocument() override;
    void abortDocument() override;

private:
    QString m_path;
    int m_dpi;
    float m_tx, m_ty;
    QPageLayout m_layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)};
    std::unique_ptr<core::SaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<chart::PageSurface> m_page;
};

} // namespace qor::output
