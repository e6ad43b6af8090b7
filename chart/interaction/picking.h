#pragma once
// Identification of what the chart draws: the object nearest to a point of the chart
// picture among the objects of the last chart computation and the nine lists drawn outside
// it (Sun, Moon and planets, asteroids and comets and their trajectory points, planet
// trajectory points, natural satellites, asterisms, extended objects, the Sun's analemma,
// artificial satellites), the picked object and the current object.
//
// A pick over the chart objects walks a packed copy of their X and Y made with the
// computation (two float arrays the compiler vectorises); only the candidates within the
// radius get the exact rules, in list order.
#include "chart/compute/chartbuffers.h"
#include "chart/view/chartview.h"
#include "chart/view/skytransforms.h"
#include "vur/chartrecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::chart {

struct SolarSystemPositions;
struct TrajectoryPointTable;
struct NaturalSatellitePointTable;
struct AsterismTable;
struct ExtendedObjectTable;
struct AnalemmaPointTable;
struct SatellitePositionTable;
struct SatellitePosition;
struct NaturalSatellitePoint;

// An asteroid or comet as the element database computed it for the last chart: the
// element record's key (OrbitalElementRecord::Key, what a pick holds as the object's source
// index: it still names the record once records before it are deleted), its flags and the
// computed place.
struct AsteroidCometPlace {
    std::int32_t Record = 0;
    bool Asteroid = true;
    bool ShowPosition = true; // drawn on the chart
    QString Name;             // up to the first NUL
    std::int32_t Number = 0;  // below 1: none
    float Magnitude = 0.0f;
    float RightAscension = 0.0f, Declination = 0.0f; // radians
    float X = 0.0f, Y = 0.0f;                        // chart plane
};

// A drawn trajectory point of an asteroid or comet (at most 1,000 are kept).
struct AsteroidCometTrackPoint {
    std::int32_t Record = 0; // the element record's key
    bool Asteroid = true; // the flag of the element record the point belongs to
    double JulianDay = 0.0;
    float Magnitude = 0.0f;
    float RightAscension = 0.0f, Declination = 0.0f;
    float X = 0.0f, Y = 0.0f;
};

// What a pick searches; a null source is empty.
struct PickSources {
    const ChartObjectList *chartObjects = nullptr;
    const SolarSystemPositions *bodies = nullptr;
    const std::vector<AsteroidCometPlace> *asteroidsComets = nullptr;
    const std::vector<AsteroidCometTrackPoint> *asteroidCometTrack = nullptr;
    const TrajectoryPointTable *trajectoryPoints = nullptr;
    const NaturalSatellitePointTable *naturalSatellites = nullptr;
    const AsterismTable *asterisms = nullptr;
    const ExtendedObjectTable *extendedObjects = nullptr;
    const AnalemmaPointTable *analemmaPoints = nullptr;
    const SatellitePositionTable *artificialSatellites = nullptr;
};

// The switches of the sources (each 1 = on), read from the settings at each pick.
struct PickSettings {
    std::int16_t Solsys_display = 1;
    std::int16_t Solsys_analemma_sun = 0;
    std::int16_t Solsys_ac = 1;
    std::int16_t Solsys_paths = 1;
    std::int16_t Display_asterisms = 0;
    std::int16_t Display_artificial_satellites = 0;
    std::int16_t Display_deepsky = 1;
    std::int16_t Deepsky_extobj = 1;
    std::int16_t Display_identify_DSO_first = 1;
};

// The deep-sky object filter as the pick sees it.
struct PickFilter {
    bool active = false;
    std::function<bool(const vur::ChartObject &)> passes; // empty: passes
    // The user catalogues are shown: their objects are picked only then, as they are drawn.
    bool userCatalogues = true;
};

// The 24 bytes of a designation from a text: all zero, then the first 24 characters
// (Windows-1252).
void SetDesignation(vur::ChartObject &o, const QString &text);
// The designation up to its first NUL.
QString DesignationText(const vur::ChartObject &o);
// Magnitudes copied from the solar-system arrays (2 decimals) and from the element
// database (1 decimal), rounded half to even as the rest of the chart rounds.
float RoundMagnitude(double magnitude, int decimals);

// A natural satellite as a chart object (kind 7, catalogue 13): the entry of the drawn
// satellites it was picked from in its first value (-1 once it was placed again, since the
// list is drawn anew), its planet (body number) in its second value and its place among the
// planet's satellites in its third, its offsets from the planet (arcseconds of right ascension
// and of declination) in its second and third real values, its name in its designation. The
// one writer and the one reader of these fields.
void DescribeNaturalSatellite(vur::ChartObject &o, const NaturalSatellitePoint &satellite, int entry);
NaturalSatellitePoint NaturalSatelliteOf(const vur::ChartObject &o);

// An artificial satellite as a chart object (kind 28, catalogue 35): its entry of the position
// table in its first value (from 1; 0 once it is gone from the table), the place of its file in
// the satellite file list in its second value, its name in its designation. The one writer of
// these fields; ArtificialSatelliteEntry their reader.
void DescribeArtificialSatellite(vur::ChartObject &o, const SatellitePosition &satellite, int entry);
// The entry (from 1) of `table` that holds the satellite of `o`: its own entry while that
// still holds it, else the first of the same file and name; 0 when the table holds it no
// more.
int ArtificialSatelliteEntry(const vur::ChartObject &o, const SatellitePositionTable &table);

// The visibility window's object follows its planet after the solar system was computed
// again: a body (kind 22, catalogue 7, body number in the first value) takes the body's
// present place, stored as singles; any other object is left alone. False when nothing
// changed.
bool RefreshVisibilitySolarSystemPosition(vur::ChartObject &target, const SolarSystemPositions &bodies);

class ObjectPicker {
public:
    // The projection (Equa2XY) for the sources projected afresh with the current view.
    explicit ObjectPicker(const SkyTransforms &sky) : m_sky(sky) {}

    vur::ChartObject PickedObject{};
    vur::ChartObject CurrentObject{};
    // Where the chart shows a J2000 place (its refraction); unset: as it stands. The places
    // projected afresh go through it, to be found where they are drawn.
    std::function<SkyPoint(double ra, double de)> shownPlace;

    // Start-up: no current object (right ascension -1000).
    void ResetCurrentObject();
    bool hasCurrentObject() const { return CurrentObject.RightAscension > -1000.0; }

    // The nearest drawn object within 0.03 chart-plane units of the picture point (x, y)
    // (picture units) goes to PickedObject; false when none (PickedObject unchanged).
    bool PickObjectAt(float x, float y, const ChartView &view, const PickSources &sources,
                      const PickSettings &settings, const PickFilter &filter);
    void SelectPickedObject() { CurrentObject = PickedObject; }
    // A drawn object at exactly this place becomes current (ra, de compared as singles).
    bool SelectObjectByCoordinates(float ra, float de, const ChartView &view, const PickSources &sources,
                                   const PickSettings &settings);
    void SelectSolarSystemBody(std::int16_t body, const ChartView &view, const SolarSystemPositions &bodies);
    void SelectAsteroidComet(const AsteroidCometPlace &place, const ChartView &view);
    // The current object at another place (radians, J2000) with its chart-plane point.
    void MoveCurrentObject(double ra, double de, const ChartView &view);
    // A natural satellite at its place (`entry`: its entry of the drawn satellites, or -1).
    void SelectNaturalSatellite(const NaturalSatellitePoint &satellite, int entry, const ChartView &view);
    // Entry `entry` (from 1) of the artificial satellites' positions.
    void SelectArtificialSatellite(const SatellitePosition &satellite, int entry, const ChartView &view);

    // The Julian day as a designation (locale notation, shortest form). The locale is that
    // of the program (QLocale default).
    static QString JulianDayText(double jd);

private:
    PlanePoint project(double ra, double de, const ChartView &view) const;

    const SkyTransforms &m_sky;
};

} // namespace qor::chart
