#pragma once
// The printed chart: PrintChart puts the chart the main window shows on one page of the
// current printer, redrawn at the printer's resolution in paper colours. It asks for the page
// set-up, prepares the printer, computes the page geometry, draws the frame, then the 29
// layers in their fixed order (every layer of the chart, the labels, the legend and the
// page texts), and ends the document; every failure ends the job with its message.
//
// The chart itself is read from the same ChartFrame the screen drawing reads (the last chart
// computation, its view, tables, settings and services); the layers that other parts of the
// program own (asterisms, satellites, asteroids and comets, trajectories, the analemma, the
// field markers, the natural satellites, the pre-pointing track) are called through hooks
// with a LayerContext whose view is the page's and whose paper style says how to colour.
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "chart/layers/extendedobjects.h"
#include "chart/layers/layercontext.h"
#include "chart/painter/chartframe.h"
#include "chart/painter/chartpainter.h"
#include "chart/painter/labelengine.h"
#include "chart/painter/printgeometry.h"
#include "chart/solarsystem/solsys.h"
#include "output/printtarget.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qor::core {
class ParamStore;
}

namespace qor::output {

// The settings the printed chart reads besides the chart drawing's own (PainterSettings).
struct PrintSettings {
    using i16 = std::int16_t;
    static PrintSettings fromStore(const core::ParamStore &store);

    i16 Color_printing = 0;
    i16 Color_autocolor = 1;
    i16 Color_max_contrast = 0;
    i16 Paper_size = 9;
    i16 Orientation_map_portrait = 0;
    i16 Print_transparent_text = 0;
    i16 Print_grid_labels_foreground = 1;
    i16 Print_datetime = 1;
    std::array<QString, 3> Page_setup_text; // Page_setup_text0..2
    i16 Page_setup_text_pos = 0;
    i16 Latitude_south = 0;
    chart::LabelFont markerFont;            // Font_marker_*
    i16 Staradv_asterism_size = -1;
};

// The print layers (1..29) in their order; a recording surface receives them through
// ChartSurface::beginLayer.
enum class PrintLayer : int {
    HorizonLine = 1,
    MilkyWay,
    FieldMarkers,
    Grid,
    GridLabelsUnder,
    ConstellationFigures,
    Ecliptic,
    Equator,
    Meridian,
    ConstellationBoundaries,
    Margins,
    FieldRectangle,
    FieldCircle,
    Asterisms,
    ArtificialSatellites,
    ExtendedObjects,
    DeepSky,
    Stars,
    AsteroidsAndComets,
    Trajectories,
    SunAnalemma,
    QueuedLabels,
    GridLabelsOver,
    CardinalLabels,
    ConstellationNames,
    SolarSystem,
    PrepointTrack,
    TargetCross,
    Legend,
};
// The frame drawn before the layers, announced as layer 0.
inline constexpr int PrintFrameLayer = 0;
const char *printLayerName(int layer);

// The Sun, the Moon and the planets of the page, as the solar system computed them.
struct PrintSolarSystemInput {
    const chart::SolarSystemPositions *positions = nullptr; // null: nothing printed
    chart::SolarBodyStyle style = chart::defaultSolarBodyStyle();
    vur::DateRecord instant;             // the chart instant, UT
    int symbolWidth = 11, symbolHeight = 11; // pixels of the screen's body pictures (label area)
    // Offsets (arcseconds) of a planet's satellites from the computation library for the
    // years it covers (SatellitePositionsIMCCE): 1 when written, else the error number in
    // `error` (a UI text). Unset: the library's own.
    std::function<std::int16_t(const vur::DateRecord &date, std::int16_t planetCode, double *ra, double *de,
                               std::int16_t &error)>
        librarySatellites;
    // The ephemeris script's answer for Jupiter or Saturn ("natsat", 3 s, no messages), or an
    // empty text. Unset: no satellites outside the library's years.
    std::function<QString(int body, const QString &dateText)> satelliteScript;
};

// Layers drawn by other parts of the program, on the page. Unset: nothing.
struct PrintHooks {
    std::function<void(chart::LayerContext &)> FieldMarkers;       // PrintFieldMarkers
    std::function<void(chart::LayerContext &)> Asterisms;          // PrintAsterisms
    std::function<void(chart::LayerContext &)> Satellites;         // PrintSatellites
    std::function<void(chart::LayerContext &)> AsteroidsAndComets; // PrintAsteroidsAndComets
    std::function<void(chart::LayerContext &)> Trajectories;       // PrintTrajectories
    std::function<void(chart::LayerContext &)> SunAnalemma;        // PrintSunAnalemma
    // The pre-pointing track on the page (PrintPrepointTrack), run while Prepoint_set is 1;
    // the pre-pointing tool sets it when it is built.
    std::function<void(chart::LayerContext &)> PrepointTrack;
    // The natural satellites of a planet drawn as a disc (DrawNaturalSatellitesOnPrinter):
    // body 3..6, its place, the count and the offsets in arcseconds.
    std::function<void(chart::LayerContext &, int body, double ra, double de, int count, const double *raOffsets,
                       const double *deOffsets)>
        NaturalSatellites;
};

// What one print reads besides the chart frame.
struct PrintChartInput {
    // The chart as drawn on the screen: view (with the picture's projection), lists, tables,
    // settings and services. Required.
    const chart::ChartFrame *frame = nullptr;
    // The chart picture's width and height, twips (the star sizes follow the screen's look).
    float pictureWidth = 0, pictureHeight = 0;
    PrintSettings settings;
    // The caption of the main window's date label.
    QString dateCaption;
    // The extended objects (anchors and names) and where their outlines come from.
    const chart::ExtendedObjectTable *extendedObjects = nullptr;
    chart::ExtendedObjectSource extendedSource;
    PrintSolarSystemInput solarSystem;
    PrintHooks hooks;
};

// The program around the job.
struct PrintEnvironment {
    // Shows the page set-up in print mode; true after OK (PageSetupConfirmed).
    std::function<bool()> pageSetup;
    // The current printer, once the page set-up made it current; null: no printer.
    std::function<std::unique_ptr<PrintTarget>()> printer;
    // The main window's status line by code (1 "Prêt", 16 "Impression en cours...").
    std::function<void(std::int16_t code)> status;
    // The hourglass (true) or the default pointer.
    std::function<void(bool busy)> busy;
    // Repaints the main window and the chart picture and lets pending events run once.
    std::function<void()> refresh;
    // A message box by UI-text number (warning icon).
    std::function<void(int text)> message;
    // Two UI texts in one box, error icon (extended-object failures).
    std::function<void(int first, int second)> message2;
};

enum class PrintOutcome {
    Printed,      // the page was sent
    Cancelled,    // Cancel in the page set-up: nothing printed, nothing said
    NoPrinter,    // the page set-up stage failed: nothing said
    PaperRefused, // UI text 303
    Abandoned,    // the frame could not be drawn: UI text 872
    Failed,       // any other failure: UI text 302
};

// Values a print leaves for later readers (the print routines of other parts and the tests).
struct PrintState {
    chart::PrintPageGeometry geometry;
    bool PrintHighResolution = false;
    bool LabelEngineActive = false;
    std::int16_t PrintStarSizeShift = 0;
    // Cardinal labels: page X and Y of each name's top-left corner; X -1000 when not placed.
    std::array<double, 8> CardinalX{}, CardinalY{};
    std::vector<chart::GridLabel> GridLabelQueue; // at most 64; further labels are dropped
    int DroppedGridLabels = 0;
    QRgb GridPrintColour = 0xFF000000u;
    struct {
        float Left = 0, Right = 0, Top = 0, Bottom = 0;
    } PrintChartBounds;
    std::int16_t DeepSkySymbolSizeClass = 0;
};

class ChartPrinter {
public:
    ChartPrinter();
    ~ChartPrinter();

    // The print, as the main window's Print command runs it.
    PrintOutcome PrintChart(const PrintChartInput &input, const PrintEnvironment &env);
    // The page alone: the frame and the 29 layers drawn on a surface already started, with
    // the page of the given size (twips). The job's failures are the caller's.
    void DrawPage(chart::ChartSurface &surface, const PrintChartInput &input, float pageWidth, float pageHeight,
                  bool highResolution);

    const PrintState &state() const { return m_state; }
    chart::LabelEngine &labels() { return m_labels; }

private:
    PrintState m_state;
    chart::LabelEngine m_labels;
};

} // namespace qor::output
