#pragma once
// Printing in the program: the printer session (the current printer), the page set-up that
// every print command shows first (ShowPageSetup), the chart print behind the File menu's
// "Imprimer" with every layer's paper half, and the plain listings (the planner's and the
// observation list's). Later print commands (ephemeris tables, pictures) reach the page
// set-up and the printer here and draw on a chart::PageSurface.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "output/chartprint.h"
#include "output/printersession.h"

#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qor::chart {
class ChartEngine;
struct ChartFrame;
struct PainterHooks;
} // namespace qor::chart

namespace qor::output {

class PageSetupService;

class PrintingService {
public:
    // The chart as the screen draws it, which the chart print copies.
    struct Links {
        // The frame of the screen's chart (view, lists, tables, settings), built now.
        std::function<void(chart::ChartFrame &)> buildFrame;
        // The extended objects and their outlines, and the solar system, of the screen's chart.
        std::function<void(PrintChartInput &)> chartTables;
        // The screen's layers, whose paper halves print the layers left unset here.
        std::function<const chart::PainterHooks &()> screenLayers;
        // A planet's natural satellites drawn on the page.
        std::function<void(chart::LayerContext &, int body, double ra, double de, int count, const double *raOffsets,
                           const double *deOffsets)>
            naturalSatellites;
        // The main window's chart picture: its size in pixels (none without it), the caption
        // of its date label, and its repaint with the main window's.
        std::function<std::optional<QSize>()> chartPictureSize;
        std::function<QString()> dateCaption;
        std::function<void()> repaintChart;
    };
    // The hooks it answers: the File menu's "Imprimer" and "Mise en page...", and the whole
    // field fitted for the print.
    struct Entries {
        core::HookSlot<void()> printChart;
        core::HookSlot<void()> pageSetup;
        core::HookSlot<void(float)> setAspectFactor;
    };

    // `engine` is the chart's, whose picture aspect the print sets.
    PrintingService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links);
    ~PrintingService();

    // Fills the File menu's entries; without a main window nothing is filled.
    void wire(const Entries &entries);

    // Shows the page set-up in print mode (true) or settings mode; true after OK.
    bool ShowPageSetup(bool printMode);
    PageSetupService &pageSetup();
    PrinterSession &printers();
    // The chart print (File, Imprimer): nothing while a print runs.
    PrintOutcome PrintChart();
    // The page set-up, then the listing on the default printer; a refused paper size gives
    // message 303, another failure 302. Nothing is printed after the set-up's Cancel.
    void PrintListing(const QStringList &lines);
    // The printer of a job on the current printer (tests replace it with a file or a fake).
    std::function<std::unique_ptr<PrintTarget>()> openPrinter;
    // Layers of the chart print set for the print alone: the pre-pointing tool sets
    // PrepointTrack (PrintPrepointTrack, drawn with the page's LayerContext while Prepoint_set
    // is 1); a layer left unset prints through the screen's hook of the same layer, which
    // branches on the context's paper style.
    PrintHooks &hooks() { return m_hooks; }
    const ChartPrinter &chartPrinter() const { return m_printer; }
    // The hooks a print of the chart receives: its own, and the screen's for the layers it
    // leaves unset.
    PrintHooks printHooks() const;

private:
    void connectHooks();

    const core::ServiceContext &m_context;
    chart::ChartEngine &m_engine;
    Links m_links;
    PrinterSession m_printers;
    // The settings' printer made current at the first use of the printers.
    bool m_printerChosen = false;
    std::unique_ptr<PageSetupService> m_pageSetup;
    ChartPrinter m_printer;
    PrintHooks m_hooks;
    bool m_printing = false;
};

} // namespace qor::output
