#pragma once
// Internal to the printed chart: the working values of one printed page shared by the files
// of its layers.
#include "output/chartprint.h"

#include <QPointF>
#include <QSet>
#include <array>

namespace qor::output::detail {

inline constexpr double Pi = 3.14159265359;
inline float piOver(double d) { return float(Pi / d); }

namespace paper {
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb DarkGrey = qRgb(72, 72, 72);
constexpr QRgb VeryDarkGrey = qRgb(32, 32, 32);
constexpr QRgb Grey64 = qRgb(64, 64, 64);
constexpr QRgb LightGrey = qRgb(192, 192, 192);
constexpr QRgb Green = qRgb(0, 128, 0);
} // namespace paper

// Disc radius (twips) of a star of size class 1..25 on paper (index 0 unused).
const std::array<float, 26> &PrintStarRadii();
// Star colour of a colour class 0..10 (0 black).
const std::array<QRgb, 11> &StarColourClassColours();
// Colours of the deep-sky figures in colour printing, and their second outline's line style
// (true: dotted), by object kind 0..29.
const std::array<QRgb, 30> &PrintKindColours();
const std::array<bool, 30> &PrintKindDotted();

// Line pieces of a smooth span of an extended object's outline, by the larger field side.
int ExtendedObjectSteps(float largerField);

struct PrintDrawing {
    PrintDrawing(PrintState &state, chart::LabelEngine &labels, chart::ChartSurface &surface,
                 const PrintChartInput &input, float pageWidth, float pageHeight, bool highResolution);

    PrintState &state;
    chart::LabelEngine &labels;
    chart::ChartSurface &s;
    const PrintChartInput &in;
    const chart::ChartFrame &f;
    const chart::PainterSettings &st;
    const PrintSettings &ps;
    const chart::ChartView &screen; // the view as the chart picture has it
    chart::PrintPageGeometry g;
    chart::ChartView v;             // the same view with the page's projection
    chart::PaperStyle paperStyle;
    chart::LayerContext ctx;
    const chart::ChartColourTable &col;
    float W = 0, H = 0; // page, twips
    float tx = 15, ty = 15;
    bool bigField = false; // both field sides above half a degree
    double julianDay = 0;
    bool colour = false;

    // Page point of a chart-plane point (x and y taken as singles).
    float pageX(double x) const { return g.CentreX + float(x) * g.Scale; }
    float pageY(double y) const { return g.CentreY - float(y) * g.Scale; }
    bool onPage(double x, double y) const { return x >= 0 && x <= W && y >= 0 && y <= H; }
    bool toPlane(double ra, double de, double &x, double &y) const;
    // A colour of the chart's table in colour printing, else black.
    QRgb colourOrBlack(QRgb c) const { return colour ? c : paper::Black; }
    // Black with maximum contrast, else dark grey (72, 72, 72).
    QRgb contrastGrey() const { return ps.Color_max_contrast != 0 ? paper::Black : paper::DarkGrey; }
    void layer(PrintLayer id) { s.beginLayer(int(id)); }
    void setObjectFont();
    // J2000 place of a horizontal direction at the chart instant and site.
    void horizonToJ2000(double azimuth, double altitude, double &ra, double &de) const;

    // Layers of the lines file.
    void horizonStep();
    void printHorizonLine();
    void milkyWay();
    void grid();
    void gridLabels();
    void constellationFigures();
    void constellationBoundaries();
    void ecliptic();
    void equator();
    void meridian();
    // Layers of the objects file.
    void marginsAndField();
    void extendedObjects();
    void deepSky();
    void stars();
    int printDeepSkyObject(float x, float y, double ra, double de, int kind, int s1, int s2, int pa, int sizeClass,
                           const QString &designation);
    void printExtendedObject(const QString &name, QRgb outline, const QString &label);
    // Layers of the late file.
    void queuedLabels();
    void cardinalLabels();
    void constellationNames();
    void solarSystem();
    bool printPlanetDisc(int body, float x, float y);
    void printPlanetSymbol(int body, float x, float y);
    void targetCross();
    void legend();

    int constellationListPosition = 1; // where the boundaries start (after -2000)
    QSet<QString> extendedFailures;    // one box per failed object and print
    std::function<void(int first, int second)> extendedFailureMessage;
    std::function<void(int text)> message;
};

} // namespace qor::output::detail
