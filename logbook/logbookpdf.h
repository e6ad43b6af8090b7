#pragma once
// The logbook's PDF report laid out without a PDF library: a title header on page 1, then
// one block per entry (a grey header box with the dates and the kind of observation, the
// labelled fields, the weather lines, the wrapped notes, the pictures) and a page number at
// the foot of every page. Positions are PDF points from the bottom left; widths come from
// the sink (the PDF library's text widths of the standard Helvetica fonts).
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "logbook/logbookrules.h"

namespace qor::core {
class UiTexts;
}

namespace qor::logbook {

enum class PdfFont { Regular, Bold, Oblique };

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // A page of the report's size (the first one included).
    virtual void newPage() = 0;
    virtual float textWidth(PdfFont font, float size, const QString &text) = 0;
    virtual void text(PdfFont font, float size, float x, float y, const QString &text) = 0;
    // The entry's header box: line width 1, grey 0.5 stroke, fill (0.9, 0.9, 0.9).
    virtual void headerBox(float x, float y, float width, float height) = 0;
};

struct LogbookPdfInput {
    std::vector<std::int32_t> ids; // the listed entries in list order
    std::int32_t only = -1;        // -1 every listed entry, else that one
    // LogbookLookupEntry: 0 read, else the number of the failure's text.
    std::function<int(std::int32_t id, LogbookEntry &e, LogbookNotes &notes)> lookup;
    std::function<QString(int row)> typeNames;
    std::function<QString(int row)> seeingNames;
    std::function<QString(int code)> constellationName;
    bool letter = false;
    std::int16_t dateFormat = 0;
    double nowLocal = 0;         // the report's date (local Julian day)
    QString version = QStringLiteral("2.1.15");
};

// Page sizes in points.
constexpr float kA4Width = 595.276f, kA4Height = 841.89f, kLetterWidth = 612.0f, kLetterHeight = 792.0f;

struct ReportOutcome {
    int lookupError = 0; // the failure text of the entry that stopped the report
    int pages = 0;
    int entries = 0;
};

ReportOutcome LayOutLogbookReport(const LogbookPdfInput &input, const core::UiTexts &texts, ReportSink &sink);

} // namespace qor::logbook
