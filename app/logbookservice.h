#pragma once
// The logbook of the running program: its session over Logbook.sqlite and its window,
// made on first use, with the chart's instant, the Moon and the sky for new entries, the
// date dialog, the picture window and the PDF report.
#include <memory>

#include "logbook/logbookpdf.h"
#include "logbook/logbooksession.h"
#include "logbook/windows/logbookwindow.h"

namespace qor::app {

class Application;
class ProgramServices;

// The PDF report of the logbook written to `path` (through a temporary file renamed over
// it once complete; an old file is kept when the writing fails).
struct LogbookPdfResult {
    bool created = false, saved = false;
    int lookupError = 0, pages = 0;
};
LogbookPdfResult WriteLogbookPdf(const logbook::LogbookPdfInput &input, const core::UiTexts &texts, const QString &path,
                                 bool compress = true);

class LogbookService {
public:
    LogbookService(Application &app, ProgramServices &services);
    ~LogbookService();

    // OpenLogbook of the session (the window is made, hidden, first).
    bool OpenLogbook();
    void ShowWindow();
    // A new entry for a chart object (the chart's context menu).
    void AddEntryForObject(const QString &designation, const QString &name, int kind, double ra, double de,
                           double magnitude, const QString &size, int constellation);
    void ShowEntriesForTarget(const QString &target);

    logbook::LogbookSession &session() { return *m_session; }
    logbook::LogbookWindow &window() { return *m_window; }

private:
    void exportPdf(std::int32_t id);

    Application &m_app;
    ProgramServices &m_services;
    std::unique_ptr<logbook::LogbookSession> m_session;
    std::unique_ptr<logbook::LogbookWindow> m_window;
};

} // namespace qor::app
