#pragma once
// Planet-centred positions of planetary satellites, one function per theory, for
// SatellitePositionsIMCCE. Each fills vectors of the satellites (satellite minus
// planet), in kilometres, in the mean equator and equinox of J2000 (ICRS axes), at the
// TT Julian day given (the caller passes the light-time retarded instant).
namespace vur::satellites {

// Io, Europa, Ganymede, Callisto: Meeus, Astronomical Algorithms, 2nd ed., ch. 44,
// the high-accuracy method (Lieske's E5 theory).
void jupiter(double jde, double km[4][3]);
// Mimas, Enceladus, Tethys, Dione, Rhea, Titan, Hyperion, Iapetus: Meeus ch. 46
// (Harper & Taylor 1993, after Dourneau, Sinclair, Taylor).
void saturn(double jde, double km[8][3]);
// Miranda, Ariel, Umbriel, Titania, Oberon: GUST86 (Laskar & Jacobson 1987, A&A 188, 212).
void uranus(double jde, double km[5][3]);
// Phobos, Deimos: precessing ellipses on the Laplace planes (Jacobson 2014 mean
// elements, the orbit's node precessing on the Laplace plane).
void mars(double jde, double km[2][3]);

} // namespace vur::satellites
