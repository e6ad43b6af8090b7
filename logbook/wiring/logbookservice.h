#pragma once
// The logbook of the running program: its session over Logbook.sqlite and its window, made
// on first use, with the chart's instant, the Moon and the sky for new entries, the date
// dialog, the picture window and the PDF report.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "logbook/logbookpdf.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vur {
struct ChartObject;
}
namespace qor::chart {
struct ConstellationNameTable;
class Solsys;
} // namespace qor::chart
namespace qor::images {
class PictureDisplay;
}
namespace qor::info {
struct DateTimeExchange;
}

namespace qor::logbook {

class LogbookSession;
class LogbookWindow;

// The PDF report of the logbook written to `path` (through a temporary file renamed over
// it once complete; an old file is kept when the writing fails).
struct LogbookPdfResult {
    bool created = false, saved = false;
    int lookupError = 0, pages = 0;
    int saveError = 0; // the system's error number when the file could not be written
    // Texts written with characters the report's fonts lack (Windows-1252 only), each once.
    QStringList unshown;
};
LogbookPdfResult WriteLogbookPdf(const LogbookPdfInput &input, const core::UiTexts &texts, const QString &path,
                                 bool compress = true);

class LogbookService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        images::PictureDisplay &pictures;
        // The date and time dialog for an exchange; false when cancelled.
        std::function<bool(info::DateTimeExchange &exchange)> editDateTime;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<bool()> openLogbook;  // Tools menu
        core::HookSlot<void()> logbookWindow; // Tools menu
        // The chart's context menu.
        core::HookSlot<bool()> chartOpenLogbook;
        core::HookSlot<void(const QString &name, const QString &second, const vur::ChartObject &object,
                            const QString &size, int constellation)>
            addLogbookEntry;
        core::HookSlot<void(const QString &name)> showLogbookEntries;
    };

    // The Moon's illumination of new entries comes from the chart's solar system, their
    // constellation names from the chart's table.
    LogbookService(const core::ServiceContext &context, const chart::Solsys &solarSystem,
                   chart::ConstellationNameTable &constellations, Links links);
    ~LogbookService();

    // OpenLogbook of the session (the window is made, hidden, first).
    bool OpenLogbook();
    void ShowWindow();
    // A new entry for a chart object (the chart's context menu).
    void AddEntryForObject(const QString &designation, const QString &name, int kind, double ra, double de,
                           double magnitude, const QString &size, int constellation);
    void ShowEntriesForTarget(const QString &target);

    // Made on first use.
    LogbookSession &session();
    LogbookWindow &window();

    void wire(const Entries &entries);

private:
    void make();
    void exportPdf(std::int32_t id);
    void makeDefaultFolder();

    core::ServiceContext m_ctx;
    const chart::Solsys &m_solarSystem;
    chart::ConstellationNameTable &m_constellations;
    Links m_links;
    std::unique_ptr<LogbookSession> m_session;
    std::unique_ptr<LogbookWindow> m_window;
};

} // namespace qor::logbook
