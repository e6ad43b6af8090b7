#pragma once
// The asteroid and comet element record and its 179-byte file form (vur.ac, vur.act).
// The file form has no padding: five flag bytes, a 48-byte Windows-1252 name without
// terminator, then little-endian integers and IEEE 754 reals at fixed offsets. The record
// in memory is aligned; Encode/Decode copy it field by field.
#include "vur/solarsystem.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vur {

static_assert(std::endian::native == std::endian::little, "vur.ac is little-endian");

inline constexpr int ACRecordSize = 179;
inline constexpr int ACNameSize = 48;
inline constexpr float ACNotComputed = -1000.0F;

// Magnitude laws of the records (the MagnitudeLaw field):
// 0: asteroid H, G (IAU 1985, Bowell et al. in Asteroids II): m = H + 5 log10(r D) - 2.5 log10((1-G) Phi1 + G Phi2);
// 1: comet total magnitude: m = H + 5 log10(D) + 2.5 G log10(r) (G is the activity index n).
inline constexpr std::int16_t MagnitudeLawHG = 0;
inline constexpr std::int16_t MagnitudeLawComet = 1;

// 48 bytes of Windows-1252 text, padded with blanks or NUL characters.
struct ACName {
    char Bytes[ACNameSize] = {};
};

template <class NameT> struct ACRecordT {
    std::uint8_t InUse = 0;
    std::uint8_t IsAsteroid = 0;
    std::uint8_t FilteredOut = 0;
    std::uint8_t ShowPosition = 0;
    std::uint8_t ShowTrajectory = 0;
    NameT Name;
    std::int32_t Number = 0;
    OrbitalElements Elements; // MeanAnomaly .. Epoch, nine doubles in file order
    float H = -1000.0F;
    float G = -1000.0F;
    std::int16_t MagnitudeLaw = 0;
    // The record's identity while the program runs (never in a file): given by the element
    // table when the record enters it and kept wherever the record moves in it, so that a
    // record picked on the chart is found again after the records before it were deleted.
    // It sits in the alignment gap before TrajectoryFrom: the record keeps its size.
    std::int32_t Key = 0;
    double TrajectoryFrom = 0.0; // Julian day
    double TrajectoryTo = 0.0;   // Julian day
    std::int16_t TrajectorySteps = 0;
    std::int16_t TrajectoryStepUnit = 0;
    float Magnitude = ACNotComputed;
    float RA = ACNotComputed; // radians
    float DE = ACNotComputed; // radians
    float X = ACNotComputed;  // chart plane
    float Y = ACNotComputed;
};
using ACRecord = ACRecordT<ACName>;
static_assert(sizeof(ACRecord) == 192 && offsetof(ACRecord, Key) == 148, "ACRecord keeps its size in memory");

namespace acdetail {
template <class T> inline void put(unsigned char *p, const T &v) { std::memcpy(p, &v, sizeof(T)); }
template <class T> inline void get(const unsigned char *p, T &v) { std::memcpy(&v, p, sizeof(T)); }
} // namespace acdetail

template <class NameT> void EncodeACRecord(const ACRecordT<NameT> &r, unsigned char *p)
{
    using acdetail::put;
    p[0] = r.InUse;
    p[1] = r.IsAsteroid;
    p[2] = r.FilteredOut;
    p[3] = r.ShowPosition;
    p[4] = r.ShowTrajectory;
    std::memcpy(p + 5, r.Name.Bytes, ACNameSize);
    put(p + 53, r.Number);
    std::memcpy(p + 57, &r.Elements, 72); // nine doubles, no padding (asserted in solarsystem.h)
    put(p + 129, r.H);
    put(p + 133, r.G);
    put(p + 137, r.MagnitudeLaw);
    put(p + 139, r.TrajectoryFrom);
    put(p + 147, r.TrajectoryTo);
    put(p + 155, r.TrajectorySteps);
    put(p + 157, r.TrajectoryStepUnit);
    put(p + 159, r.Magnitude);
    put(p + 163, r.RA);
    put(p + 167, r.DE);
    put(p + 171, r.X);
    put(p + 175, r.Y);
}

template <class NameT> void DecodeACRecord(const unsigned char *p, ACRecordT<NameT> &r)
{
    using acdetail::get;
    r.InUse = p[0];
    r.IsAsteroid = p[1];
    r.FilteredOut = p[2];
    r.ShowPosition = p[3];
    r.ShowTrajectory = p[4];
    std::memcpy(r.Name.Bytes, p + 5, ACNameSize);
    get(p + 53, r.Number);
    std::memcpy(&r.Elements, p + 57, 72);
    get(p + 129, r.H);
    get(p + 133, r.G);
    get(p + 137, r.MagnitudeLaw);
    get(p + 139, r.TrajectoryFrom);
    get(p + 147, r.TrajectoryTo);
    get(p + 155, r.TrajectorySteps);
    get(p + 157, r.TrajectoryStepUnit);
    get(p + 159, r.Magnitude);
    get(p + 163, r.RA);
    get(p + 167, r.DE);
    get(p + 171, r.X);
    get(p + 175, r.Y);
}

// The nine elements from an array in record order (M, a, q, e, peri, node, incl, T, epoch).
inline void SetElementBlock(OrbitalElements &e, const double v[9])
{
    e.MeanAnomaly = v[0];
    e.SemiMajorAxis = v[1];
    e.PerihelionDistance = v[2];
    e.Eccentricity = v[3];
    e.ArgumentOfPerihelion = v[4];
    e.AscendingNode = v[5];
    e.Inclination = v[6];
    e.PerihelionTime = v[7];
    e.Epoch = v[8];
}

// Length of a stored name up to its first NUL.
inline int ACNameLength(const char *bytes)
{
    const void *nul = std::memchr(bytes, 0, ACNameSize);
    return nul ? static_cast<int>(static_cast<const char *>(nul) - bytes) : ACNameSize;
}

// Length of the name a stored name holds: up to its first NUL, without the blanks that pad
// it (a name added by hand is padded with blanks to the field's 48 bytes, an imported one
// ends at a NUL). Names are shown and compared over this length.
inline int ACNameShownLength(const char *bytes)
{
    int n = ACNameLength(bytes);
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return n;
}

} // namespace vur
