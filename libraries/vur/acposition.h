#pragma once
// Apparent places and magnitudes of asteroids and comets from their osculating elements.
#include "vur/acrecord.h"
#include "vur/projection.h"
#include "vur/refraction.h"
#include "vur/solarsystem.h"
#include "vur/vurtypes.h"

#include <cstddef>
#include <cstdint>

namespace vur {

// What every object of one instant shares: the Earth's heliocentric position and velocity,
// the rotation to the equator of date, the sidereal time, the site and the chart view with
// its refraction.
// Prepared once per instant so that a bulk computation costs one Earth and one precession.
struct ACPositionContext {
    std::int16_t EquinoxOfDate = 0; // 1: true equator and equinox of date with annual aberration
    std::int16_t Topocentric = 1;   // 1: seen from the site, else from the Earth's centre
    double JulianDayTT = 0.0;
    double JulianDayUT = 0.0;
    double Earth[3] = {};         // heliocentric, equatorial J2000, AU
    double EarthVelocity[3] = {}; // AU / day, same frame
    double ToDate[3][3] = {};     // J2000 -> true of date
    double SiderealTime = 0.0;    // local, radians (topocentric contexts only, else 0)
    double Observer[3] = {};      // the site from the Earth's centre, AU, equator of date
    std::int16_t ObserverKnown = 0; // 1: Observer holds the site (else no parallax; 0 when geocentric)
    ObserverSite Site;
    double CentreRA = 0.0, CentreDE = 0.0, Field = 1.0, Rotation = 0.0;
    std::int16_t Mirror = 0;
    // The chart's refraction (SkyRefraction::refract, J2000): the chart-plane X and Y of a
    // place are where the chart shows it, raised by it; the right ascension and declination
    // stay the place itself. Off, X and Y are the place's own projection.
    SkyRefraction Refraction;
    ChartProjection Projection; // of the chart view above
    // Squared chart-plane radius within which places are raised. A place farther out cannot be
    // lifted (0.7 degree at most) into the view nor within a pick of its edge: it keeps its
    // own projection, which lies out of the view as well.
    double RefractionRadius2 = 0.0;
};

// Prepares the context of an instant. julianDay is UT (Delta T added for the orbits and the
// Earth); the Earth comes from the theory file at theoryPath (VSOP87 fit, theoryfile.h; the
// full series when the file cannot be read). `refraction` is the chart's (the one its stars
// are drawn with; off by default). Returns 0.
std::int16_t PrepareACPositionContext(std::int16_t equinoxOfDate, std::int16_t topocentric, double julianDay,
                                      const ObserverSite &site, double centreRA, double centreDE, double field,
                                      double rotation, std::int16_t mirror, const char *theoryPath,
                                      ACPositionContext &context, const SkyRefraction &refraction = {});
// The same with the theory file already made current (InitP1901): for callers preparing
// many instants, which would otherwise check the file at each one.
std::int16_t PrepareACPositionInstant(std::int16_t equinoxOfDate, std::int16_t topocentric, double julianDay,
                                      const ObserverSite &site, double centreRA, double centreDE, double field,
                                      double rotation, std::int16_t mirror, ACPositionContext &context,
                                      const SkyRefraction &refraction = {});

// The chart-plane point (x, y) where the context's chart shows a J2000 place (radians): the
// place raised by the chart's refraction, as every layer of the chart raises it, then projected
// (Equa2XY's projection, to 1e-12 rad); without refraction, or beyond RefractionRadius2,
// Equa2XY of the place itself, bit for bit.
void ACChartPoint(const ACPositionContext &context, double ra, double de, double &x, double &y);

// One object at the context's instant: right ascension and declination (radians; astrometric
// J2000 with light time, or true of date with annual aberration), chart-plane x and y
// (ACChartPoint of that place), apparent magnitude (-1000 when H is -1000) and distance from the
// Earth (AU). Two-body motion (CometAsteroidEcliRect), light time from a second evaluation
// at t - D/c (error below 1e-7 day).
// Magnitude laws: acrecord.h; a comet without G takes n = 4 (Meeus ch. 33, eq. 33.13).
// Accuracy: that of the elements and the Earth's theory (below 1" from the two-body
// motion of Meeus' examples 33.a, 33.b). Returns 0, -1 when the elements give no orbit.
std::int16_t ComputeACObjectPositionAt(const ACPositionContext &context, std::int16_t isAsteroid,
                                       const OrbitalElements &elements, float h, float g, std::int16_t magnitudeLaw,
                                       float &ra, float &de, float &x, float &y, float &magnitude, float &distance);

// The place of one object before rounding to the records' 32-bit reals: radians, chart plane,
// magnitude (ACNotComputed when H is -1000) and distance from the Earth (AU).
struct ACPlace {
    double RA = 0.0, DE = 0.0, X = 0.0, Y = 0.0;
    double Magnitude = ACNotComputed;
    double Distance = 0.0;
};
// ComputeACObjectPositionAt without the rounding. Returns 0, -1 when the elements give no orbit.
std::int16_t ComputeACPlaceAt(const ACPositionContext &context, std::int16_t isAsteroid,
                              const OrbitalElements &elements, float h, float g, std::int16_t magnitudeLaw,
                              ACPlace &place);
// The same with the orbit's orientation (OrientationOf(elements)) computed once by the caller,
// for one object at many instants (trajectories).
std::int16_t ComputeACPlaceAt(const ACPositionContext &context, std::int16_t isAsteroid,
                              const OrbitalElements &elements, const OrbitOrientation &orientation, float h, float g,
                              std::int16_t magnitudeLaw, ACPlace &place);

// Many objects at the context's instant: the bulk form of ComputeACPlaceAt for tables of up
// to millions of bodies. The caller fills the inputs of up to Capacity objects, calls
// ComputeACObjectPositions and reads the outputs. Closed orbits with e < 0.9 (nearly every
// asteroid) are computed together with vector instructions (the instruction set chosen at
// run time); every other object, and any whose Kepler equation is not solved to 1e-13 rad,
// goes through ComputeACPlaceAt. Places agree with ComputeACPlaceAt within 1e-12 rad
// (a few 1e-15 in practice), magnitudes within 1e-10; the outputs of a batch do not depend
// on the other objects in it. The batch takes about 30 KB: allocate it once per thread.
struct ACBatch {
    static constexpr int Capacity = 256;
    int Count = 0;
    // Inputs.
    const OrbitalElements *Elements[Capacity] = {};
    std::int16_t IsAsteroid[Capacity] = {};
    float H[Capacity] = {};
    float G[Capacity] = {};
    std::int16_t MagnitudeLaw[Capacity] = {};
    // Outputs: Result 0 or -1 (no orbit: the place is then meaningless), the place.
    std::int16_t Result[Capacity] = {};
    double RA[Capacity] = {}, DE[Capacity] = {}, X[Capacity] = {}, Y[Capacity] = {};
    double Magnitude[Capacity] = {}, Distance[Capacity] = {};
    // Optional: memory the caller reads after this batch (the next records of a table),
    // brought into the cache a little at a time while the batch is computed, so that reading
    // it costs no wait. Cleared with Count.
    const void *Prefetch = nullptr;
    std::size_t PrefetchBytes = 0;

    bool full() const { return Count == Capacity; }
    void add(std::int16_t isAsteroid, const OrbitalElements &elements, float h, float g, std::int16_t magnitudeLaw)
    {
        Elements[Count] = &elements;
        IsAsteroid[Count] = isAsteroid;
        H[Count] = h;
        G[Count] = g;
        MagnitudeLaw[Count] = magnitudeLaw;
        ++Count;
    }
};
void ComputeACObjectPositions(const ACPositionContext &context, ACBatch &batch);

// One object at many instants (a trajectory): the bulk form of ComputeACPlaceAt for one set
// of elements, each instant with its own context. The caller adds up to Capacity contexts
// (kept alive until the call), calls ComputeACObjectTrack and reads the outputs in the same
// order. The instants are meant to share the first one's frame, origin and chart view; one
// that does not goes through ComputeACPlaceAt. Same lane rules and accuracy as
// ComputeACObjectPositions: closed orbits with e < 0.9 are computed together, every other
// orbit and any instant whose Kepler equation fails the check go through ComputeACPlaceAt.
// About 80 KB of lanes per thread.
struct ACTrack {
    static constexpr int Capacity = ACBatch::Capacity;
    int Count = 0;
    // Inputs.
    const ACPositionContext *Instants[Capacity] = {};
    // Outputs, as ACBatch's.
    std::int16_t Result[Capacity] = {};
    double RA[Capacity] = {}, DE[Capacity] = {}, X[Capacity] = {}, Y[Capacity] = {};
    double Magnitude[Capacity] = {}, Distance[Capacity] = {};

    bool full() const { return Count == Capacity; }
    void add(const ACPositionContext &instant) { Instants[Count++] = &instant; }
};
void ComputeACObjectTrack(std::int16_t isAsteroid, const OrbitalElements &elements, float h, float g,
                          std::int16_t magnitudeLaw, ACTrack &track);

// The single-object form the callers use: PrepareACPositionContext (with the chart's
// refraction) then ComputeACObjectPositionAt. theory and earthSunDistance are accepted as the
// callers pass them; the Earth computed here gives the Sun's distance. Returns 0 or -1.
std::int16_t ComputeACObjectPosition(std::int16_t theory, std::int16_t isAsteroid, std::int16_t equinoxOfDate,
                                     std::int16_t topocentric, const OrbitalElements &elements, float h, float g,
                                     std::int16_t magnitudeLaw, double julianDay, const ObserverSite &site,
                                     double centreRA, double centreDE, double field, double rotation,
                                     std::int16_t mirror, double earthSunDistance, const char *theoryPath, float &ra,
                                     float &de, float &x, float &y, float &magnitude, float &distance,
                                     const SkyRefraction &refraction = {});

// Heliocentric equatorial J2000 position (AU) of the object at a TT Julian day; the orbit
// part of the above, for trajectories and tails. Returns 0 or -1.
std::int16_t ACHelioEquatorial(std::int16_t isAsteroid, const OrbitalElements &elements, double julianDayTT,
                               double position[3]);

} // namespace vur
