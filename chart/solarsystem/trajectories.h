#pragma once
// Trajectories of the Sun, the Moon and the planets: the path of each chosen body between
// two Julian days, one position per time step, drawn as a line through the positions with a
// small mark or picture on each, date labels and the body's name at its first position.
//
// The places are computed once for the settings (one ten-body ephemeris call per date,
// shared by every chosen body) and kept until a setting, the site or the theory changes;
// each drawing only projects them. On the screen every drawn position is recorded in
// TrajectoryPointTable for the identification of a clicked position.
#include "chart/layers/layercontext.h"
#include "chart/painter/stardiscs.h"
#include "chart/solarsystem/pathsources.h"

#include <QImage>
#include <QStaticText>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

// At most this many positions a body and drawing.
inline constexpr int TrajectoryMaxPositions = 1000;

// The step between positions in days: n seconds (unit 0), minutes (1), hours (2), days (3),
// weeks (4), months of 30.41 days (5), years of 365 days (6); any other unit gives 0.
double TrajectoryStepDays(std::int16_t n, std::int16_t unit);
// The bodies chosen by Sstraj_objects: ten flags separated by ","; flag i + 1 set to 1
// chooses body i. Any other number of parts chooses none; a part that is not a whole
// number chooses nothing.
std::array<bool, SolarBodyCount> TrajectorySelection(const QString &objects);

struct TrajectorySettings {
    std::array<bool, SolarBodyCount> selected{}; // Sstraj_objects
    double from = 0.0, to = 0.0;                 // Sstraj_from, Sstraj_to (UT Julian days)
    std::int16_t step = 1;                       // Sstraj_step
    std::int16_t stepType = 3;                   // Sstraj_step_type
    bool topocentric = true;                     // Solsys_topo = 1
    std::int16_t frame = 1;                      // library flag: Solsys_equinox_date != 1
    bool labelDates = true;                      // Solsys_label_dates = 1
    std::int16_t dateSteps = 0;                  // Solsys_traj_date_steps
    bool labelNames = true;                      // Solsys_label_names = 1
    LabelFont font;                              // the object-label font
    std::int16_t dateFormat = 0;                 // Date_format

    static TrajectorySettings fromStore(const core::ParamStore &store);
    // Sstraj_from and Sstraj_to positive, the end after the start, a step of one unit or more.
    bool valid() const { return from > 0 && to > 0 && step >= 1 && to > from; }
    // The positions' dates: from, from + step, ... up to `to` (a date equal to `to` is
    // included), at most TrajectoryMaxPositions; none when the settings are not valid.
    std::vector<double> dates() const;
};

// The places of the chosen bodies at each date (right ascension and declination in the
// theory's frame, topocentric when asked); a failed date has ok = 0 for every body.
struct TrajectoryPaths {
    std::vector<double> julianDays;
    struct Body {
        int index = 0; // 0..9
        std::vector<double> ra, de;
        std::vector<std::uint8_t> ok;
    };
    std::vector<Body> bodies; // in body order
};

// Computes the places for the settings: one call of the ephemeris for all ten bodies a
// date; topocentric places by Parallax with the zenith of each date's own sidereal time
// (SiderealFrameTrack) in the frame of the places.
TrajectoryPaths ComputeTrajectoryPaths(const TrajectorySettings &settings, const BodyEphemeris &ephemeris,
                                       const vur::ObserverSite &site);

// One identifiable trajectory position.
struct TrajectoryPoint {
    std::int16_t Body = 0;
    double JulianDay = 0.0;
    float RightAscension = 0.0f, Declination = 0.0f; // radians, as projected
    float X = 0.0f, Y = 0.0f;                         // chart plane (Equa2XY)
};

// The positions drawn by the last screen drawing of the layer, bodies in body order and
// positions in time order. Count 0..3000; 3001 when more were drawn (then entries hold
// the first 3000).
struct TrajectoryPointTable {
    static constexpr int Capacity = 3000;
    std::vector<TrajectoryPoint> entries = std::vector<TrajectoryPoint>(Capacity);
    std::int16_t count = 0;
    int used() const { return count < Capacity ? count : Capacity; }
    bool overflowed() const { return count > Capacity; }
};

struct TrajectoryDrawStyle {
    QRgb nameColour = qRgb(255, 255, 0);   // chart colour 24
    QRgb lineColour = qRgb(255, 255, 255); // chart colour 25
    QRgb markColour = qRgb(255, 255, 255); // chart colour 26
    QRgb dateColour = qRgb(255, 255, 255); // chart colour 29
    // Body names (0..9), cut at their first NUL.
    std::array<QString, SolarBodyCount> names;
    // Size of a small body picture in page units (label offsets).
    float pictureWidth = 165.0f, pictureHeight = 165.0f;
    // Page units per pixel across (circle radii).
    float unitsPerPixelX = 15.0f;
    // Paints the small picture of a body centred on a point (screen: the body's symbol by
    // exclusive OR; paper: the printer's symbol). Empty: a circle of 2 pixels instead.
    std::function<void(ChartSurface &, int body, float x, float y)> picture;
};

// Colours of the screen layer from the chart colours (24, 25, 26, 29).
TrajectoryDrawStyle ScreenTrajectoryStyle(const ChartColourTable &colours);
// Colours of the printed layer: in colour the lines in colour 25 and, with automatic colours,
// the names dark grey, the dates black and the marks green, else colours 24, 29 and 26;
// everything black without colour printing.
TrajectoryDrawStyle PaperTrajectoryStyle(const ChartColourTable &colours, const PaperStyle &paper);

// Mark of the positions of a body: the circle radius in pixels for n drawn positions in a
// field of the given sides (radians), or 0 for the body's picture.
float TrajectoryMarkRadius(float fieldWidth, float fieldHeight, int drawnPositions);

// The trajectory layer: keeps the computed places and draws them.
class TrajectoryLayer {
public:
    // Computes the places when the settings, the site or the ephemeris changed since the
    // last computation. Returns true when it computed.
    bool update(const TrajectorySettings &settings, const BodyEphemeris &ephemeris, const vur::ObserverSite &site);
    // Forgets the places (the next update computes).
    void invalidate() { m_valid = false; }
    const TrajectoryPaths &paths() const { return m_paths; }
    int computations() const { return m_computations; }

    // Draws the kept places with the page projection; on the screen `table` receives the
    // drawn positions (emptied first), on paper it is null. Returns true when the table
    // overflowed in this drawing (the warning is for the caller, after the drawing).
    bool draw(LayerContext &c, const PageProjection &page, const TrajectoryDrawStyle &style,
              TrajectoryPointTable *table);

private:
    // The date and time labels of date i ("00:00:00" gives an empty time label).
    void makeLabels(std::size_t i, std::int16_t format);

    struct Key {
        TrajectorySettings s;
        vur::ObserverSite site;
        QString ephemeris;
        bool operator==(const Key &o) const;
    } m_key;
    bool m_valid = false;
    TrajectoryPaths m_paths;
    int m_computations = 0;
    // Label texts of the dates, laid out when first drawn.
    std::vector<QStaticText> m_dateTexts, m_timeTexts;
    std::int16_t m_dateTextFormat = -1;
    StarDiscWriter m_discs;
    // Working buffers of a drawing.
    struct Drawn {
        float x, y;       // page
        std::size_t date; // index into julianDays
    };
    std::vector<Drawn> m_drawn;
    std::vector<QPointF> m_run;
};

} // namespace qor::chart
