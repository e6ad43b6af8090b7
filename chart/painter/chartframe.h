#pragma once
// What one drawing of the chart reads: the view and its projection values, the lists of
// the last chart computation, the program-wide tables, the settings, and the calls into
// other parts of the program. The main window (or the full-screen and snapshot windows)
// fills a ChartFrame and hands it to ChartPainter::DrawChart.
#include "chart/painter/palette.h"
#include "chart/painter/paintersettings.h"
#include "chart/view/chartview.h"
#include "vur/chartrecords.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

#include <QImage>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace qor::chart {

class DrawSurface;
class LabelEngine;
struct LayerContext;
struct ChartObjectBuffers;
struct ChartResults;

// The designation of a chart object as text, cut at its first NUL (one character per byte).
QString designationText(const vur::ChartObject &o);

// A 1-based list of doubles read with bounds: a read past the count gives `past`.
struct PointList {
    std::span<const double> values;
    int count() const { return int(values.size()); }
    double at(int i, double past = -1000.0) const
    {
        return i >= 1 && i <= count() ? values[std::size_t(i - 1)] : past;
    }
};

// Display state of one dynamic catalogue (1 Be stars, 2 exoplanet transits, 3 meteor showers).
struct DynamicCatalogueState {
    std::int16_t Displayed = 0;
    std::int16_t Highlight = 0;       // -1 = highlight the catalogue's objects
    std::int16_t IgnoreMagFilter = 0; // -1 = on
};

// Calls into parts of the program that the painter does not own. Every member may be
// left empty; the painter then does without it (see each member).
struct PainterServices {
    // Constellation number of an SAO star (InfoSao); false when not found. Empty: no fill.
    std::function<bool(std::int32_t sao, std::int16_t &constellation)> SaoConstellation;
    // Altitudes of the Sun and the Moon (radians) and the Moon's phase value (illuminated
    // fraction 0..1) at the chart instant. Empty: the Sun and the Moon at 0 h, 0 degrees.
    std::function<void(double &sunAltitude, double &moonAltitude, double &moonPhase)> SunMoon;
    // 2 when the NOMAD folder holds the short edition. Empty: the full edition.
    std::function<std::int16_t(const QString &folder)> NomadCatalogType;
    // Label text of an object and its distance in light-years (-1 unknown). Empty: the designation.
    std::function<QString(const vur::ChartObject &, double &distance)> GetObjectLabelText;
    // Common name of a deep-sky identifier or an empty text. Empty: none.
    std::function<QString(const QString &id)> GetDeepSkyName;
    // The deep-sky object filter (called only while frame.deepSkyFilterActive). Empty: passes.
    std::function<bool(const vur::ChartObject &)> PassesDeepSkyFilter;
    // Magnitude limits for a field in radians (1000 or more: no limit). Empty: no limit.
    std::function<float(float field)> AutoDeepSkyMagnitudeLimit;
    std::function<float(float field)> AutoStarMagnitudeLimit;
    // User image and observation folders (rebuild the lists; find a name: which 1 images,
    // 2 observations). Empty: no user tags.
    std::function<void()> ScanUserImageFolders;
    std::function<bool(const QString &name, int which)> FindUserImage;
    // Extended objects known by name, and the drawing of one outline.
    std::function<bool(const QString &name)> IsExtendedObjectName;
    std::function<void(LayerContext &, const QString &name, QRgb outline, QRgb fill, QRgb background,
                       const QString &label, bool mark)>
        ProjectExtendedObject;
    // Seconds since midnight, stored as the drawing's time. Empty: 0.
    std::function<float()> SystemTimer;
};

// Layers drawn by other parts, called in their place in the layer order. Empty = nothing.
struct PainterHooks {
    std::function<void(LayerContext &)> BackgroundImages;
    std::function<void(LayerContext &)> FieldMarkers;
    std::function<void(LayerContext &)> Asterisms;
    // The extended-object pass: outlines of the objects whose centre lies in the window
    // (twips, ends included) of candidate centres.
    std::function<void(LayerContext &, float minX, float maxX, float minY, float maxY)> ExtendedObjects;
    // One user frame (kind 25 record) at (x, y) twips.
    std::function<void(LayerContext &, const vur::ChartObject &, float x, float y)> UserFrame;
    // Synthetic star images: whether this drawing may use them (asked once), and one star.
    std::function<bool(LayerContext &)> SyntheticImagesAllowed;
    std::function<void(LayerContext &, float x, float y, int sizeClass, int colourClass)> SyntheticStar;
    std::function<void(LayerContext &, std::int16_t detailLevel)> PlannerMarks;
    std::function<void(LayerContext &)> AsteroidsAndComets;
    std::function<void(LayerContext &)> Satellites;
    std::function<void(LayerContext &)> Trajectories;
    std::function<void(LayerContext &)> SunAnalemma;
    std::function<void(LayerContext &)> ReferencePoints;
    std::function<void(LayerContext &)> ObservationTracks;
    std::function<void(LayerContext &)> PrepointTrack;
    // The identification marker brought back on the current object, without moving the view.
    std::function<void(double ra, double de)> EnsureVisible;
    // The main window's two view-type labels: which projection is active, and whether both show.
    std::function<void(bool horizonProjection, bool visible)> ViewTypeLabels;
};

struct ChartFrame {
    // View with its projection values set for this picture (SetProjectionScale).
    const ChartView *view = nullptr;
    // The last chart computation.
    std::span<const vur::ChartObject> objects;
    PointList gridList;
    PointList constellationList; // figures, -2000, boundaries
    PointList horizonList;       // records x, y, x2, y2 and single -1000 separators
    PointList milkyWayList;
    std::int32_t chartStarCount = 1;
    std::int16_t starCatalogueFallback = 0;
    std::int16_t deepSkyCatalogueFallback = 0;
    // Name anchors of the 88 constellations (chart plane, library order) and their names
    // in the current naming mode; anchors at -1000 are behind the view.
    std::array<float, 88> constellationNameX{};
    std::array<float, 88> constellationNameY{};
    std::array<QString, 88> constellationNames;

    // Chart instant and site (horizon, meridian, cardinal points).
    vur::ChartInstant instant;
    vur::ObserverSite site;
    // The refraction of the last computation: every place the drawing projects itself goes
    // through it, as the library's stars, grid and lines did.
    vur::SkyRefraction refraction;

    // Program-wide tables.
    float twipsPerPixelX = 15.0f;
    float twipsPerPixelY = 15.0f;
    ChartColourTable colours = defaultChartColours();
    std::span<const float> eclipticRA, eclipticDE; // 365 points (J2000); empty when not set up
    std::array<QString, 8> compassNames = {QStringLiteral("N"), QStringLiteral("NE"), QStringLiteral("E"),
                                           QStringLiteral("SE"), QStringLiteral("S"), QStringLiteral("SW"),
                                           QStringLiteral("W"), QStringLiteral("NW")};
    // Legend texts (UI texts 253, 5723, 8539, 6697, 127, 6235, 6192, 6659, 6654, 6653).
    QString textDeepSky = QStringLiteral("Ciel profond");
    QString textRngcIc = QStringLiteral("RNGCIC");
    QString textSac = QStringLiteral("SAC");
    QString textPgc = QStringLiteral("PGC");
    QString textImageAtlas;
    QString textNomadShort = QStringLiteral("NOMAD (version courte)");
    QString textNomad = QStringLiteral("NOMAD");
    QString textDeepSkyObjectFilter = QStringLiteral("Filtre objets du ciel profond");
    QString textDeepSkyMagFilter = QStringLiteral("Filtre mag ciel profond : ");
    QString textStarMagFilter = QStringLiteral("Filtre mag étoiles : ");
    QString textLightYears = QStringLiteral(" al");
    QString textKiloLightYears = QStringLiteral(" kal");
    QString textMegaLightYears = QStringLiteral(" mal");

    // Program state read by the layers.
    std::int16_t dataFolderValid = -1;
    // The last computation drew the user's horizon profile (ChartResults::UserHorizonDrawn).
    bool userHorizonDrawn = false;
    std::array<DynamicCatalogueState, 4> dynamicCatalogues{};
    bool deepSkyFilterActive = false;
    bool userCatalogueDisplayed = false;    // the user catalogues are shown
    bool dynamicCatalogueDisplayed = false; // the first or second dynamic catalogue is shown
    double currentObjectRA = -1000.0, currentObjectDE = -1000.0;
    std::int16_t identificationTargetShown = 0;
    std::int32_t plannerCount = 0;
    std::int32_t referenceStarCount = 0;
    std::int16_t observationListCount = 0;
    std::int16_t observationListRefreshed = 0; // -1 once the observation list was computed

    const PainterSettings *settings = nullptr; // required
    PainterServices services;
    PainterHooks hooks;
    // Symbol pictures 0..7 (horizon symbol, compass, Messier tag, user image, user observation,
    // user object, radiant, highlighted radiant); empty ones are drawn by the painter.
    std::array<QImage, 8> symbols;
};

// Points the frame at the last chart computation: the view, the object list, the four
// point lists (their filled counts), the star count, the two fallback flags and the
// constellation name anchors. The buffers must stay unchanged while the frame is used.
void SetChartComputation(ChartFrame &frame, const ChartView &view, const ChartObjectBuffers &buffers,
                         const ChartResults &results);

} // namespace qor::chart
