#pragma once
// The Sun, the Moon and the planets on a chart picture: a symbol pasted by exclusive OR
// (painting it again at the same place removes it), or, when the field is narrow enough
// for the body, a disc of its true size, the Moon with its phase, a planet's picture
// turned to the sky's north and mirrored with the chart; the natural satellites of Mars,
// Jupiter, Saturn and Uranus around their planet. The main chart is drawn each second
// with the pixel cache, so that only bodies that moved by a pixel are touched.
#include "chart/layers/layercontext.h"
#include "vur/refraction.h"
#include "chart/solarsystem/solsys.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::chart {

// The symbol of body 0..9: 11 x 11 pixels, the body's colour 7 pixels across, a grey and
// a cyan ring, black corners (unchanged by exclusive OR).
QImage SolarSystemSymbol(int body);
// Moon-phase picture 1..16 (16 x 16 pixels, transparent around the disc).
QImage MoonPhasePicture(int index);

// Paints the Moon's phase: a disc of radius r (pixels) about (cx, cy) with the lit
// fraction k, the lit limb toward `litAngle` (radians on the picture from the right,
// clockwise: 0 lit on the right, pi on the left), lit part white, dark part `dark`.
void DrawMoonPhase(QPainter &painter, double cx, double cy, double r, double k, double litAngle, QRgb dark);

// Direction on the picture (radians from the right, clockwise) of the Moon's bright limb:
// the point `distance` radians from the Moon's centre toward the Sun (position angle of
// vur::BrightLimbPositionAngle), projected as the chart projects the sky, so that the
// chart's rotation, mirrors and horizon view turn it as they turn the sky. The Moon and
// the Sun in one frame (radians); pixelsPerUnit: picture pixels per chart-plane unit.
double MoonLitAngle(const LayerProjection &projection, double pixelsPerUnitX, double pixelsPerUnitY, double moonRa,
                    double moonDe, double sunRa, double sunDe, double distance);

// Copies `source` into a picture of the same size turned by `angle` (radians, clockwise on
// the screen) about its centre, after mirroring it left-right (mirrorH) and top-bottom
// (mirrorV). Pixels of the colour of source pixel (0, 0) become transparent.
QImage BlitRotatedPicture(const QImage &source, bool mirrorH, bool mirrorV, double angle);
// A pixel point turned by `angle` about (cx, cy), y downwards, rounded.
QPoint RotatePointAbout(int cx, int cy, QPoint point, double angle);

// The chart projection of a view: a J2000 place raised by the chart's refraction (when on),
// then the library's Equa2XY; back, ComputeObjectCoordinates.
LayerProjection ViewProjection(const ChartView &view, const vur::SkyRefraction &refraction);

// Chart-plane point `offset` radians north of the sky position of the chart centre,
// projected without the chart's rotation and mirror.
PlanePoint NorthOfChartCentre(const ChartView &view, double offset);

// Direction of the sky's north at the chart centre, corrected by the ecliptic's tilt and
// the chart rotation and mirrored as the chart: the angle the pictures of Jupiter and
// Saturn are turned by. Radians, 0 <= a < 2 pi.
double PlanetPictureRotation(const ChartView &view);

// Satellite offsets (arcseconds of right ascension and of declination, as the library
// gives them in J2000) turned into the true equator and equinox of a UT Julian day, about
// a planet at (planetRa, planetDe) of that date (radians): the satellite's J2000 place
// taken to the date, less the planet's.
void SatelliteOffsetsToDate(double julianDay, double planetRa, double planetDe, int count, double *raOffsets,
                            double *deOffsets);

struct NaturalSatellitePoint {
    float RightAscension = 0, Declination = 0; // radians
    float X = 0, Y = 0;                         // chart plane
    QString Name;
    float RaOffset = 0, DeOffset = 0;           // arcseconds, as received
    std::int16_t Planet = -1;                   // the planet's body number (vur::Mars .. vur::Uranus)
    std::int16_t Moon = -1;                     // its place among the planet's satellites (from 0)
};
// Satellites drawn on the main chart since the last chart computation (what the picking
// searches). At most 32,767 entries (a 16-bit count).
struct NaturalSatellitePointTable {
    static constexpr int Capacity = 32767;
    std::vector<NaturalSatellitePoint> entries;
    int count() const { return int(entries.size()); }
    void clear() { entries.clear(); }
};

// Satellite names in the library's order for Mars, Jupiter, Saturn and Uranus (bodies 3..6).
struct NaturalSatelliteNames {
    std::array<std::vector<QString>, 4> names; // Mars, Jupiter, Saturn, Uranus
    static NaturalSatelliteNames builtIn();
};

struct SolarSystemDrawSettings {
    bool labelNames = true;   // Solsys_label_names
    LabelFont font;           // the object-label font
    bool planetImages = true; // Solsys_planet_images
    QString dataFolder;       // Catalog_path: planet pictures
    bool mirrorH = false, mirrorV = false; // Map_symmetry_H, Map_symmetry_V
    QRgb labelColour = qRgb(255, 255, 0);     // chart colour 24
    QRgb satelliteColour = qRgb(255, 0, 0);   // chart colour 36
    vur::DateRecord instant;  // chart instant, UT
    QString decimalSeparator = QStringLiteral(",");
};

struct SolarSystemDrawHooks {
    // The delayed full redraw after the Moon, Mercury or Venus at true size (ms), or its
    // cancellation.
    std::function<void(int intervalMs)> scheduleFastPlanet;
    std::function<void()> cancelFastPlanet;
    // The chart frame drawn again over a true-size body.
    std::function<void(LayerContext &)> drawHorizonFrame;
    // The natural-satellite script for Jupiter or Saturn in the years the library's
    // satellite theories do not cover (vur::SatelliteTheoryCovers): the answer line, or an
    // empty text. Empty hook: no satellites there.
    std::function<QString(int body, const QString &dateText)> naturalSatelliteScript;
    // The Moon-phase picture to show (1..16) and the tool tip of the Moon-phase picture.
    std::function<void(int index)> moonPhasePicture;
    std::function<void(const QString &tip)> moonPhaseToolTip;
};

class SolarSystemDrawer {
public:
    SolarSystemDrawer(Solsys &solsys, core::Messages &messages);

    SolarSystemDrawHooks hooks;
    NaturalSatelliteNames satelliteNames = NaturalSatelliteNames::builtIn();

    // Draws the ten bodies. remember -1: the main chart, drawing only bodies whose pixel
    // changed and keeping the cache; 0: every visible body, cache untouched.
    void DrawSolarSystem(LayerContext &c, std::int16_t remember, const SolarSystemDrawSettings &s);
    // The symbol and the name of one body at (x, y) twips.
    void DrawBodySymbol(LayerContext &c, int body, float x, float y, std::int16_t remember,
                        const SolarSystemDrawSettings &s);
    // The body at true size when the field allows it; false when it drew nothing.
    bool DrawBodyDisc(LayerContext &c, int body, float x, float y, const SolarSystemDrawSettings &s);
    void DrawNaturalSatellites(LayerContext &c, int planet, double ra, double de, int count, const double *raOffsets,
                               const double *deOffsets, const SolarSystemDrawSettings &s);
    // The offsets of the satellites of `body` (Mars .. Uranus) from the planet at a UT instant,
    // in the chart's frame, as the chart draws them: arcseconds of right ascension and of
    // declination, vur::SatelliteCount entries, from the library's theories in their years,
    // else from the script's answer for Jupiter and Saturn. A failure of the theories is said
    // once per run and error. The count of satellites, 0 when none could be computed.
    int NaturalSatelliteOffsets(int body, const vur::DateRecord &instant, std::array<double, 8> &raOffsets,
                                std::array<double, 8> &deOffsets);
    // Satellite `point.Moon` of `point.Planet` at a UT instant about its planet's place of the
    // last computation (Solsys positions): its place (radians), offsets and name; the chart
    // plane is left as it was. False when it cannot be computed.
    bool PlaceNaturalSatellite(const vur::DateRecord &instant, NaturalSatellitePoint &point);

    // "Phase: 45% / Age: 12 jours et 5,3 heures".
    QString moonToolTip(const SolarSystemDrawSettings &s) const;
    // UI texts " jour et ", " jours et ", " heures" (6643, 6644, 6645).
    std::array<QString, 3> ageTexts = {QStringLiteral(" jour et "), QStringLiteral(" jours et "),
                                       QStringLiteral(" heures")};

    NaturalSatellitePointTable &naturalSatellites() { return m_satellites; }

private:
    void drawSatellitesOf(LayerContext &c, int body, const SolarSystemDrawSettings &s);
    const QImage &symbol(int body);

    Solsys &m_solsys;
    core::Messages &m_messages;
    NaturalSatellitePointTable m_satellites;
    std::array<QImage, SolarBodyCount> m_symbols;
    std::vector<std::int16_t> m_satelliteErrorsShown;
};

} // namespace qor::chart
