#pragma once
// Printing in the program: the printer session (the current printer), the page set-up that
// every print command shows first (ShowPageSetup), and the chart print behind the File
// menu's "Imprimer" with every layer's paper half. Later print commands (ephemeris tables,
// planner and observation lists, pictures) reach the page set-up and the printer here and
// draw on a chart::PageSurface.
#include "output/chartprint.h"
#include "output/printersession.h"

#include <memory>

namespace qor::output {
class PageSetupService;
}

namespace qor::app {

class Application;
class ProgramServices;

class PrintingService {
public:
    PrintingService(Application &app, ProgramServices &services);
    ~PrintingService();

    // Shows the page set-up in print mode (true) or settings mode; true after OK.
    bool ShowPageSetup(bool printMode);
    output::PageSetupService &pageSetup();
    output::PrinterSession &printers() { return m_printers; }
    // The chart print (File, Imprimer): nothing while a print runs.
    output::PrintOutcome PrintChart();
    // The printer of a job on the current printer (tests replace it with a file or a fake).
    std::function<std::unique_ptr<output::PrintTarget>()> openPrinter;
    // Layers of the chart print set for the print alone: the pre-pointing tool sets
    // PrepointTrack (PrintPrepointTrack, drawn with the page's LayerContext while Prepoint_set
    // is 1); a layer left unset prints through the screen's hook of the same layer, which
    // branches on the context's paper style.
    output::PrintHooks &hooks() { return m_hooks; }
    const output::ChartPrinter &chartPrinter() const { return m_printer; }
    // The hooks a print of the chart receives: its own, and the screen's for the layers it
    // leaves unset.
    output::PrintHooks printHooks() const;

private:
    void connectHooks();

    Application &m_app;
    ProgramServices &m_services;
    output::PrinterSession m_printers;
    std::unique_ptr<output::PageSetupService> m_pageSetup;
    output::ChartPrinter m_printer;
    output::PrintHooks m_hooks;
    bool m_printing = false;
};

// Fills the command targets of the File menu's "Imprimer" and "Mise en page...".
void WirePrinting(Application &app, ProgramServices &services);

} // namespace qor::app
