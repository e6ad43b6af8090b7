#pragma once
// Asteroids and comets on the chart picture: position symbols (exclusive-or), comet tails,
// name labels and trajectories, from the element table and the positions stored in it.
#include "chart/layers/layercontext.h"
#include "core/orbitalelementtable.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>

namespace qor::chart {

// One drawn trajectory point, for the chart's picking.
struct ACTrajectoryPoint {
    std::int32_t Record = 0; // the element record's key (OrbitalElementRecord::Key)
    double JulianDay = 0.0;
    float Magnitude = 0.0F;
    float RA = 0.0F; // radians
    float DE = 0.0F;
    float X = 0.0F; // chart plane
    float Y = 0.0F;
};

// The points drawn at the last drawing (at most 1000), read by the picking.
struct ACTrajectoryPointTable {
    static constexpr int Capacity = 1000;
    std::array<ACTrajectoryPoint, Capacity> Points{};
    std::int16_t Count = 0;
    bool OverflowShown = false;
    void clear()
    {
        Count = 0;
        OverflowShown = false;
    }
};

struct ACDrawSettings {
    bool positions = true;   // Solsys_ac
    bool paths = true;       // Solsys_paths
    bool cometTail = true;   // Solsys_comet_tail
    bool labelNames = true;  // Solsys_label_names
    bool labelDates = true;  // Solsys_label_dates
    std::int16_t dateSteps = 0; // Solsys_traj_date_steps
    std::int16_t dateFormat = 0;
    std::int16_t equinoxOfDate = 0;
    std::int16_t topocentric = 1;
    LabelFont font;
    vur::ObserverSite site;
    // The refraction the chart is drawn with: trajectory points stand where it shows their places.
    vur::SkyRefraction refraction;
    QByteArray theoryPath;
    double sunRA = 0.0, sunDE = 0.0; // the Sun at the chart instant (radians), for tails
};

// Symbols 11 to 14 of the solar-system picture list: asteroid and comet positions (rings with
// "a" and "c"), asteroid and comet trajectory points; 11 x 11 pixels on black.
QImage ACSymbol(int entry);

// Draws every record's position (ShowPosition 1) then its trajectory (ShowTrajectory 1).
// The trajectory table is emptied first and filled with the drawn trajectory points;
// overflow is called once when a 1001st point is drawn (the caller shows UI text 686 after
// the drawing). Each sample date computes the Earth (and so the Sun) once for the whole
// drawing: trajectories sampled at the same dates share it.
void DrawAsteroidsAndComets(LayerContext &c, const core::OrbitalElementTable &table, const ACDrawSettings &s,
                            ACTrajectoryPointTable &points, const std::function<void()> &overflow);

} // namespace qor::chart
