// The chart computation: stars and deep-sky objects into the object list, then the
// point lists (computeobjects_lines.cpp).
//
// Every place is astrometric, in the J2000 frame: stars carried by proper motion to the
// chart epoch, with no annual aberration, as the Sun, the Moon and the planets, the view
// centre and every layer drawn over the objects are, so that they all meet on the
// picture (aberration alone would move the stars by up to 20", 30 pixels on a
// 10-arcminute field).
//
// Frame work is done once per computation (projection rows, precession-nutation and the
// zenith for refraction); each star then costs a few multiply-adds: proper motion as a
// linear change of the unit vector and of the angles, and the stereographic projection.
//
// The star loop is bound by memory more than by arithmetic (an 84-byte record per
// star), so it reads only what it needs: the places carried to the chart epoch, kept
// between computations while the epoch is unchanged (catalog::StarEpochPlaces), and
// one 64-byte prototype per star holding the rest of its record (designation, numbers,
// classes), prepared once per listing. Positions are placed two at a time without
// branches; right ascension and declination are the carried angles, with no
// trigonometry. Refraction moves where a star is drawn (its plane position), never its
// J2000 place: every reader of a record's place (lists, goto, information) takes it as J2000.
#include "vur/computeobjects.h"
#include "vur/objectinfo.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <cmath>
#include <vector>
#include <erfa.h>

#include "vur/catalogstore.h"
#include "vur/computeobjects_internal.h"
#include "vur/dynamiclists.h"
#include "vur/publishedstars.h"
#include "vur/gscstars.h"
#include "vur/tycho2text.h"
#include "vur/regularfile.h"
#include "vur/usercatalogues.h"
#include "vur/usnoa.h"
#include "vur/imageatlas.h"
#include "vur/vur.h"

namespace vur {

namespace detail {

void ChartFrame::horizontalToJ2000(double azimuth, double altitude, double v[3]) const
{
    // Horizontal -> hour angle and declination (ERFA, azimuth from north through east),
    // then the equator of date, then J2000 with the transpose of toDate.
    double ha = 0.0, dec = 0.0;
    eraAe2hd(azimuth, altitude, latitude, &ha, &dec);
    const double ra = siderealTime - ha;
    const double cd = std::cos(dec);
    const double w[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
    for (int i = 0; i < 3; ++i)
        v[i] = toDate[0][i] * w[0] + toDate[1][i] * w[1] + toDate[2][i] * w[2];
}

void setUpFrame(ChartFrame &f, const ChartRequest &r, double siderealTime, double epoch,
                const ObserverSite &site)
{
    f.projection.reset(r.CentreRA, r.CentreDE, r.Field, r.Rotation, r.MirrorBits);
    f.years = epoch - 2000.0;
    const double jd = 2451545.0 + f.years * 365.25;
    PrecessionMatrix(jd, f.toDate);
    f.siderealTime = siderealTime;
    f.latitude = site.Latitude;
    f.refraction = ChartSkyRefraction(siderealTime, epoch, site, r.Refraction_used != 0);

    // FieldOnly chooses between the objects of the view and whole catalogues; the
    // point lists always follow the view.
    f.fieldOnly = r.FieldOnly != 0;
    const double field = r.Field > 0.0f ? double(r.Field) : M_PI;
    const double tq = std::tan(std::min(field, 6.0) / 4.0);
    f.planePerRadian = tq > 0.0 ? 1.0 / (2.0 * tq) : 1.0;
    const double ax = std::max(0.05, double(std::fabs(r.AspectX)));
    const double ay = std::max(0.05, double(std::fabs(r.AspectY)));
    f.boxX = ax * 1.02;
    f.boxY = ay * 1.02;
    f.viewX = std::min(f.boxX, 1.0);
    f.viewY = std::min(f.boxY, 1.0);
    const double rho = std::hypot(f.boxX, f.boxY);
    f.cornerAngle = std::min(M_PI, 2.0 * std::atan(rho * tq) + 0.002);
    f.cosCorner = std::cos(f.cornerAngle);
    setUpReach(f);
}

void setUpReach(ChartFrame &f)
{
    for (int i = 0; i < 3; ++i)
        f.reachAxis[i] = f.projection.axis[i];
    f.reachRA = f.projection.centreRA;
    f.reachDE = f.projection.centreDE;
    f.reachAngle = f.cornerAngle;
    f.cosReach = f.cosCorner;
    if (!f.refraction.on || f.cornerAngle >= M_PI)
        return;
    // A view reaching near the point opposite its centre reaches every direction once its
    // refraction is undone (that moves a direction by under 0.02 rad).
    if (f.cornerAngle > M_PI - 0.1) {
        f.reachAngle = M_PI;
        f.cosReach = -1.0;
        return;
    }
    // Undoing the refraction maps the box onto a region bounded by the image of its edges (the
    // map is smooth and one to one), so a cap about the centre's true direction holding that
    // edge holds the region. The edge is taken at Steps points a side: a point between two of
    // them lies within half their spacing of one, on the plane, so within that over
    // planePerRadian on the sky (the projection's scale is smallest at the centre); undoing the
    // refraction stretches a distance 1.25 times at most (the apparent altitude rises with
    // the true one at a slope of 0.8 or more, refraction.h), so 1.3 times that spacing is room
    // enough. The corner cap's 0.002 rad of room is kept on top.
    double c[3] = {f.projection.axis[0], f.projection.axis[1], f.projection.axis[2]};
    f.refraction.unrefract(c);
    constexpr int Steps = 24;
    double nearest = 1.0;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < Steps; ++k) {
            const double t = -1.0 + 2.0 * k / Steps;
            const double x = side == 0 ? t * f.boxX : side == 1 ? f.boxX : side == 2 ? -t * f.boxX : -f.boxX;
            const double y = side == 0 ? -f.boxY : side == 1 ? t * f.boxY : side == 2 ? f.boxY : -t * f.boxY;
            double v[3];
            f.trueDirectionAt(x, y, v);
            nearest = std::min(nearest, c[0] * v[0] + c[1] * v[1] + c[2] * v[2]);
        }
    const double gap = 1.3 * (std::max(f.boxX, f.boxY) / Steps) / f.planePerRadian;
    f.reachAngle = std::min(M_PI, std::acos(std::clamp(nearest, -1.0, 1.0)) + gap + 0.002);
    f.cosReach = std::cos(f.reachAngle);
    for (int i = 0; i < 3; ++i)
        f.reachAxis[i] = c[i];
    f.reachRA = std::atan2(c[1], c[0]);
    if (f.reachRA < 0.0)
        f.reachRA += 2.0 * M_PI;
    f.reachDE = std::atan2(c[2], std::hypot(c[0], c[1]));
}

} // namespace detail

namespace {

using catalog::DeepSkyRecord;
using catalog::LoadedDeepSky;
using catalog::LoadedStars;
using catalog::NamedStarRecord;
using catalog::StarRecord;
using detail::ChartFrame;

// Error numbers (UI texts) of the catalogues that cannot be opened.
constexpr std::int16_t ErrHipparcos = 6143;
constexpr std::int16_t ErrTycho2 = 702;
constexpr std::int16_t ErrGcvs = 6345;
constexpr std::int16_t ErrWds = 6829;
constexpr std::int16_t ErrDataFile = 106;

// Size class 1 (faint) .. 25 (bright): 13 at magnitude 6.5, 1.5 classes a magnitude.
inline std::int16_t sizeClass(float mag)
{
    const int c = int(23.25f - 1.5f * mag + 100.0f) - 100;
    return std::int16_t(c < 1 ? 1 : (c > 25 ? 25 : c));
}

// Colour index 1..10 of the star colour table from B-V (millimagnitudes); 0 = unknown.
inline std::int16_t colourIndex(std::int16_t bv)
{
    if (bv == -32768)
        return 0;
    if (bv < -200) return 1;
    if (bv < 0) return 2;
    if (bv < 300) return 3;
    if (bv < 600) return 4;
    if (bv < 900) return 5;
    if (bv < 1300) return 6;
    if (bv < 1700) return 7;
    return 8;
}

// The Tycho-2 entry kind kept in the file's flags byte (0..4, see chartrecords.h); a
// value outside it reads as an ordinary main-catalogue star.
inline std::uint8_t tychoEntryKind(std::uint8_t flags)
{
    return flags <= 4 ? flags : 0;
}

// Decimal digits of a non-negative number at p; returns the end.
inline char *writeDigits(char *p, std::uint32_t n)
{
    char tmp[12];
    int k = 0;
    do {
        tmp[k++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (k > 0)
        *p++ = tmp[--k];
    return p;
}

void setDesignationNumber(char *d, const char *prefix, std::size_t prefixLen, std::int32_t n)
{
    std::memset(d, 0, 24);
    std::memcpy(d, prefix, prefixLen);
    char *p = d + prefixLen;
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    writeDigits(p, std::uint32_t(n));
}

void setDesignationText(char *d, const char *text, std::size_t max)
{
    std::memset(d, 0, 24);
    std::size_t n = 0;
    while (n < max && n < 23 && text[n] != '\0')
        ++n;
    std::memcpy(d, text, n);
}

void setTychoDesignation(char *d, std::int32_t packed)
{
    std::memset(d, 0, 24);
    char *p = d;
    p = std::to_chars(p, d + 23, (packed >> 16) & 0x3FFF).ptr;
    *p++ = '-';
    p = std::to_chars(p, d + 23, (packed >> 2) & 0x3FFF).ptr;
    *p++ = '-';
    std::to_chars(p, d + 23, packed & 3);
}

struct ObjectSink {
    ChartObject *objects;
    std::int32_t capacity;
    std::int32_t count = 0;
    bool full = false;

    ChartObject *next()
    {
        if (count >= capacity) {
            full = true;
            return nullptr;
        }
        return &objects[count++];
    }
};

enum class StarKind { Sao, Hipparcos, Tycho2, Gcvs, Wds };

// Place of star i: the chart-plane position and, consistent with it, the right
// ascension and declination in the J2000 frame.
struct StarPlace {
    double x, y, ra, dec;
};

// Stars placed together by the first loop of writeStars (GCC and Clang vector
// extensions: SSE2 pairs on a plain x86-64, wider where the target has it).
constexpr std::uint32_t Lanes = 2;
typedef double LaneVector __attribute__((vector_size(Lanes * sizeof(double))));

// The frame values of the star loop, copied into locals so that the record stores of
// the loop cannot make the compiler read them again.
struct StarLoopFrame {
    double t;
    double a0, a1, a2;
    double x0, x1, x2;
    double y0, y1, y2;
    double cosCorner, boxX, boxY;
    double r0, r1, r2, cosReach;
    bool fieldOnly, refraction;
    const ChartFrame *frame;

    explicit StarLoopFrame(const ChartFrame &f)
        : t(f.years), a0(f.projection.axis[0]),
          a1(f.projection.axis[1]), a2(f.projection.axis[2]), x0(f.projection.rowX[0]),
          x1(f.projection.rowX[1]), x2(f.projection.rowX[2]), y0(f.projection.rowY[0]),
          y1(f.projection.rowY[1]), y2(f.projection.rowY[2]), cosCorner(f.cosCorner), boxX(f.boxX),
          boxY(f.boxY), r0(f.reachAxis[0]), r1(f.reachAxis[1]), r2(f.reachAxis[2]), cosReach(f.cosReach),
          fieldOnly(f.fieldOnly), refraction(f.refraction.on), frame(&f) {}
};

// Star i at its place of the epoch (already carried), kept by the view's reach, raised by
// refraction for the picture, and the test of the view's box. Refraction moves where the star
// is drawn, not its J2000 place: the right ascension and declination in `out` stay the
// carried ones.
[[gnu::always_inline]] inline bool placeRefractedStar(const StarLoopFrame &f, std::uint32_t i,
                                                      const catalog::StarEpochPlaces &e, StarPlace &out)
{
    double v[3] = {e.x[i], e.y[i], e.z[i]};
    f.frame->refraction.refract(v);
    const double v0 = v[0], v1 = v[1], v2 = v[2];
    const double d = 1.0 + f.a0 * v0 + f.a1 * v1 + f.a2 * v2;
    if (d < 0.06) {
        // Near the point opposite the centre: no place on the chart, listed all the same
        // when whole catalogues are asked for.
        if (f.fieldOnly)
            return false;
        out.x = out.y = ChartFrame::NoPlace;
    } else {
        const double k = 1.0 / d;
        out.x = k * (f.x0 * v0 + f.x1 * v1 + f.x2 * v2);
        out.y = k * (f.y0 * v0 + f.y1 * v1 + f.y2 * v2);
        if (f.fieldOnly && (std::fabs(out.x) > f.boxX || std::fabs(out.y) > f.boxY))
            return false;
    }
    return true;
}

// Zones that can hold objects within `reach` (radians) of the view's reach axis: every
// zone for whole catalogues.
void zoneRange(const ChartFrame &f, double reach, int &lo, int &hi)
{
    if (!f.fieldOnly || reach >= M_PI) {
        lo = 0;
        hi = catalog::CatalogueZoneCount - 1;
        return;
    }
    const double dc = f.reachDE;
    const double a = dc - reach - 0.001, b = dc + reach + 0.001;
    lo = a <= -M_PI / 2 ? 0 : catalog::zoneOf(a);
    hi = b >= M_PI / 2 ? catalog::CatalogueZoneCount - 1 : catalog::zoneOf(b);
}

// The object record of star i with everything but the place (X, Y, RightAscension,
// Declination), as listed under `kind`.
template <typename File>
void fillStarPrototype(const File &file, StarKind kind, std::uint32_t i, ChartObject &o)
{
    const StarRecord *s = nullptr;
    if constexpr (std::is_same_v<File, catalog::NamedStarFile>)
        s = &file.records()[i].star;
    else
        s = &file.records()[i];
    // Millimagnitudes to the single nearest the decimal value (a product by 0.001f
    // would print 0.8700001 for 870).
    const float mag = float(s->vmag / 1000.0);
    o.X = o.Y = 0.0f;
    o.RightAscension = o.Declination = 0.0;
    o.Kind = ObjectKind::Star;
    o.Attribute1 = sizeClass(mag);
    o.Attribute2 = colourIndex(s->bv);
    o.Attribute3 = 0;
    o.Attribute4 = s->constellation;
    o.Magnitude = mag;
    o.SecondValue = s->bv == -32768 ? -1000.0f : float(s->bv / 1000.0);
    o.ThirdValue = 0.0;
    o.Flags = 0;
    o.padding_[0] = o.padding_[1] = o.padding_[2] = 0;
    switch (kind) {
    case StarKind::Sao:
        o.Catalogue = CatalogueCode::Sao;
        o.Number = s->id;
        // The flag byte of an SAO star is its spectral letter (the information's "T.S.").
        o.Flags = s->spectral;
        // The SAO rule indexes the colour table with no test: white when unknown.
        if (o.Attribute2 == 0)
            o.Attribute2 = 3;
        setDesignationNumber(o.Designation, "SAO ", 4, s->id);
        break;
    case StarKind::Hipparcos:
        o.Catalogue = CatalogueCode::Hipparcos;
        o.Number = s->parallax;
        setDesignationNumber(o.Designation, "", 0, s->hip);
        break;
    case StarKind::Tycho2:
        o.Catalogue = CatalogueCode::Tycho2;
        o.Number = s->hip;
        o.Flags = tychoEntryKind(s->flags);
        setTychoDesignation(o.Designation, s->id);
        break;
    case StarKind::Gcvs:
    case StarKind::Wds:
        if constexpr (std::is_same_v<File, catalog::NamedStarFile>) {
            const NamedStarRecord &n = file.records()[i];
            o.Number = s->hip;
            setDesignationText(o.Designation, n.name, sizeof n.name);
            if (kind == StarKind::Gcvs) {
                o.Catalogue = CatalogueCode::Gcvs;
                o.ThirdValue = n.value3;
                o.Flags = (n.value1 > -999.0f && n.value2 > -999.0f) ? 1 : 0;
            } else {
                o.Catalogue = CatalogueCode::Wds;
                o.Attribute3 = std::int16_t(std::lround(n.value1));
                o.ThirdValue = n.value2;
            }
        }
        break;
    }
}

// Prototypes are kept for files up to this many stars (32 or 64 bytes each per
// listing); larger files (Tycho-2) fill their records in the loop.
constexpr std::uint32_t MaxPrototypeStars = 600000;

// The prototypes of a listing, in one of their two forms (both null: none kept).
struct ListingPrototypes {
    const catalog::StarPrototype *full = nullptr;
    const catalog::CompactStarPrototype *compact = nullptr;
    std::uint32_t head = 0; // the kind and catalogue bytes of the compact form
};

template <typename File>
ListingPrototypes starPrototypes(LoadedStars<File> &stars, StarKind kind)
{
    const int k = int(kind);
    const std::uint32_t n = stars.file->count();
    if (n > MaxPrototypeStars)
        return {};
    std::vector<catalog::CompactStarPrototype> &c = stars.compactPrototypes[k];
    std::vector<catalog::StarPrototype> &p = stars.prototypes[k];
    if (!stars.prototypesBuilt[k]) {
        ChartObject o;
        bool compact = n > 0;
        c.resize(n);
        for (std::uint32_t i = 0; i < n && compact; ++i) {
            fillStarPrototype(*stars.file, kind, i, o);
            if (i == 0)
                std::memcpy(stars.compactHead[k], reinterpret_cast<const unsigned char *>(&o) + catalog::StarPrototype::HeadOffset,
                            sizeof stars.compactHead[k]);
            compact = c[i].set(o, stars.compactHead[k]);
        }
        if (!compact) {
            std::vector<catalog::CompactStarPrototype>().swap(c);
            p.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                fillStarPrototype(*stars.file, kind, i, o);
                p[i].set(o);
            }
        }
        stars.prototypesBuilt[k] = true;
    }
    ListingPrototypes l;
    l.full = p.empty() ? nullptr : p.data();
    l.compact = c.empty() ? nullptr : c.data();
    std::memcpy(&l.head, stars.compactHead[k], sizeof l.head);
    return l;
}

// How far ahead of the star being written the star loop asks for its prototype (in
// stars) and for the record bytes (measured: 64 stars and 2 KB keep the loop from
// waiting for either).
constexpr std::uintptr_t PrototypesAhead = 64;
constexpr std::uintptr_t RecordBytesAhead = 2048;

// An address `bytes` past `p`, for a prefetch only (it may lie past the array).
inline const void *ahead(const void *p, std::uintptr_t bytes)
{
    return reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(p) + bytes);
}

// The record of a star from its place and its compact prototype: the same bytes as
// writeStar gives from the full one.
[[gnu::always_inline]] inline void writeCompactStar(ChartObject *o, const StarPlace &pl, std::uint32_t head,
                                                    const catalog::CompactStarPrototype &c)
{
    using C = catalog::CompactStarPrototype;
    o->X = float(pl.x);
    o->Y = float(pl.y);
    o->RightAscension = pl.ra;
    o->Declination = pl.dec;
    unsigned char *d = reinterpret_cast<unsigned char *>(o);
    std::memcpy(d + offsetof(ChartObject, Kind), &head, sizeof head);
    std::memcpy(d + C::FieldsOffset, c.fields, C::FieldsSize);
    const std::uint64_t zero = 0;
    std::memcpy(d + offsetof(ChartObject, ThirdValue), &zero, 8);
    // The designation's 24 bytes and the flag word: 11 characters, zeros, the flag byte.
    static_assert(C::DesignationSize == 11 && offsetof(C, flags) == offsetof(C, designation) + 11);
    std::uint64_t first = 0;
    std::uint32_t rest = 0;
    std::memcpy(&first, c.designation, 8);
    std::memcpy(&rest, c.designation + 8, 4); // three characters and the flag byte
    const std::uint64_t second = rest & 0x00FFFFFFu;
    const std::uint32_t flags = rest >> 24;
    std::memcpy(d + offsetof(ChartObject, Designation), &first, 8);
    std::memcpy(d + offsetof(ChartObject, Designation) + 8, &second, 8);
    std::memcpy(d + offsetof(ChartObject, Designation) + 16, &zero, 8);
    std::memcpy(d + offsetof(ChartObject, Flags), &flags, 4);
}

// A right ascension that proper motion carried just past 0 or 2 pi, brought back.
[[gnu::always_inline]] inline double withinCircle(double ra)
{
    if (ra < 0.0)
        return ra + 2.0 * M_PI;
    if (ra >= 2.0 * M_PI)
        return ra - 2.0 * M_PI;
    return ra;
}

// The record of a star: its place and the static part copied from its prototype; each
// byte of the record is written once.
[[gnu::always_inline]] inline void writeStar(ChartObject *o, const StarPlace &pl, const catalog::StarPrototype &p)
{
    o->X = float(pl.x);
    o->Y = float(pl.y);
    o->RightAscension = pl.ra;
    o->Declination = pl.dec;
    unsigned char *d = reinterpret_cast<unsigned char *>(o);
    std::memcpy(d + p.HeadOffset, p.head, sizeof p.head);
    std::memcpy(d + p.TailOffset, p.tail, sizeof p.tail);
}

template <typename File>
void writeStars(const ChartFrame &f, LoadedStars<File> &stars, StarKind kind, float magLimit,
                ObjectSink &sink)
{
    const catalog::StarAngles &a = stars.angles;
    const catalog::StarEpochPlaces &e = stars.places;
    const bool refraction = f.refraction.on;
    const ListingPrototypes prototypes = starPrototypes(stars, kind);
    const catalog::StarPrototype *full = prototypes.full;
    const catalog::CompactStarPrototype *compact = prototypes.compact;
    const StarLoopFrame lf(f);
    int lo = 0, hi = 0;
    zoneRange(f, f.reachAngle, lo, hi);
    const int zones = int(stars.file->zoneCount());
    hi = std::min(hi, zones - 1);
    const std::int16_t limit = std::int16_t(std::clamp(magLimit * 1000.0f, -32000.0f, 32000.0f));
    const bool sao = kind == StarKind::Sao;
    ChartObject filled;
    catalog::StarPrototype filledPrototype;
    ChartObject *out = sink.objects;
    std::int32_t count = sink.count;
    const std::int32_t capacity = sink.capacity;

    // Writes star i kept by the tests of the view, given its plane position from the
    // fast path; under refraction the star, kept by the view's reach, is placed one by one.
    // False when the buffer is full.
    auto write = [&](std::uint32_t i, double x, double y) __attribute__((always_inline)) -> bool {
        const catalog::StarPrototype *p = full ? &full[i] : nullptr;
        if (!p) {
            if (compact)
                writeCompactStar(&filled, StarPlace{}, prototypes.head, compact[i]);
            else
                fillStarPrototype(*stars.file, kind, i, filled);
            filledPrototype.set(filled);
            p = &filledPrototype;
        }
        if (sao && p->number() <= 0)
            return true;
        StarPlace pl{x, y, withinCircle(e.ra[i]), e.dec[i]};
        if (refraction) [[unlikely]] {
            if (!placeRefractedStar(lf, i, e, pl))
                return true;
        }
        if (count >= capacity) {
            sink.full = true;
            return false;
        }
        writeStar(out + count++, pl, *p);
        return true;
    };

    // Blocks of stars go through a first loop without branches that places them,
    // Lanes at a time, a second one that lists those kept and a third one that writes
    // those. When most stars are kept (whole catalogues, or a view over a large part of
    // the sky) the blocks are short, so that placing the next stars overlaps the
    // writing of the records.
    const bool mostKept = !lf.fieldOnly || lf.cosReach < 0.4;
    constexpr std::uint32_t Block = 256;
    const std::uint32_t blockSize = mostKept ? 16 : Block;
    static_assert(Block % Lanes == 0 && 16 % Lanes == 0 && Lanes <= catalog::PlacesPadding);
    alignas(32) double bx[Block], by[Block], bd[Block];
    std::uint16_t kept[Block];
    for (int z = lo; z <= hi; ++z) {
        const std::uint32_t begin = stars.file->zoneStart(z);
        // Each zone is sorted by magnitude: stop at the limit.
        const auto first = a.vmag.begin();
        const std::uint32_t end = std::uint32_t(
            std::upper_bound(first + begin, first + stars.file->zoneStart(z + 1), limit) - first);
        stars.carry(lf.t, z, end);
        const double *__restrict PX = e.x.data();
        const double *__restrict PY = e.y.data();
        const double *__restrict PZ = e.z.data();
        const double *__restrict RA = e.ra.data();
        const double *__restrict DEC = e.dec.data();
        for (std::uint32_t i0 = begin; i0 < end; i0 += blockSize) {
            const std::uint32_t n = std::min(blockSize, end - i0);
            if (refraction && lf.fieldOnly) {
                // The stars within the view's reach, to be raised and placed one by one.
                const double r0 = lf.r0, r1 = lf.r1, r2 = lf.r2, cosReach = lf.cosReach;
                std::uint32_t m = 0;
                for (std::uint32_t j = 0; j < n; ++j) {
                    const std::uint32_t i = i0 + j;
                    kept[m] = std::uint16_t(j);
                    m += r0 * PX[i] + r1 * PY[i] + r2 * PZ[i] >= cosReach ? 1 : 0;
                }
                for (std::uint32_t q = 0; q < m; ++q)
                    if (!write(i0 + kept[q], 0.0, 0.0)) {
                        sink.count = count;
                        return;
                    }
                continue;
            }
            const double a0 = lf.a0, a1 = lf.a1, a2 = lf.a2;
            const double x0 = lf.x0, x1 = lf.x1, x2 = lf.x2;
            const double y0 = lf.y0, y1 = lf.y1, y2 = lf.y2;
            for (std::uint32_t j = 0; j < n; j += Lanes) {
                // Up to Lanes - 1 stars past the end are placed and not used (the
                // arrays have that much room).
                const std::uint32_t i = i0 + j;
                LaneVector v0, v1, v2;
                std::memcpy(&v0, PX + i, sizeof v0);
                std::memcpy(&v1, PY + i, sizeof v1);
                std::memcpy(&v2, PZ + i, sizeof v2);
                // d = 1 + cos of the distance to the centre; near the point opposite
                // the centre x, y are of no use, and the test below drops the star.
                const LaneVector d = 1.0 + a0 * v0 + a1 * v1 + a2 * v2;
                const LaneVector k = 1.0 / d;
                const LaneVector x = k * (x0 * v0 + x1 * v1 + x2 * v2);
                const LaneVector y = k * (y0 * v0 + y1 * v1 + y2 * v2);
                std::memcpy(bd + j, &d, sizeof d);
                std::memcpy(bx + j, &x, sizeof x);
                std::memcpy(by + j, &y, sizeof y);
            }
            // The kept stars: in the corner cap, the view box and not on the far side.
            // Whole catalogues keep every star (under refraction to be placed one by one),
            // one too near the point opposite the centre to be projected with no place on
            // the chart.
            std::uint32_t m = 0;
            if (lf.fieldOnly) {
                for (std::uint32_t j = 0; j < n; ++j) {
                    const double d = bd[j];
                    const bool inBox = (d - 1.0 >= lf.cosCorner) & (std::fabs(bx[j]) <= lf.boxX) &
                                       (std::fabs(by[j]) <= lf.boxY);
                    const bool inView = (d >= 0.06) & inBox;
                    kept[m] = std::uint16_t(j);
                    m += inView ? 1 : 0;
                }
            } else {
                for (std::uint32_t j = 0; j < n; ++j) {
                    if (bd[j] < 0.06)
                        bx[j] = by[j] = ChartFrame::NoPlace;
                    kept[m++] = std::uint16_t(j);
                }
            }
            // The usual case in short: the records are all ready and there is room. The
            // prototypes and the record bytes ahead are asked for early: without it each
            // star waits for both in turn.
            if ((full || compact) && !refraction && count + std::int32_t(n) <= capacity) {
                for (std::uint32_t q = 0; q < m; ++q) {
                    const std::uint32_t j = kept[q];
                    const std::uint32_t i = i0 + j;
                    __builtin_prefetch(ahead(out + count, RecordBytesAhead), 1);
                    const StarPlace pl{bx[j], by[j], withinCircle(RA[i]), DEC[i]};
                    if (compact) {
                        const catalog::CompactStarPrototype &c = compact[i];
                        __builtin_prefetch(ahead(&c, PrototypesAhead * sizeof c));
                        if (!sao || c.number() > 0)
                            writeCompactStar(out + count++, pl, prototypes.head, c);
                    } else {
                        const catalog::StarPrototype &p = full[i];
                        __builtin_prefetch(ahead(&p, PrototypesAhead * sizeof p));
                        if (!sao || p.number() > 0)
                            writeStar(out + count++, pl, p);
                    }
                }
                continue;
            }
            for (std::uint32_t q = 0; q < m; ++q) {
                const std::uint32_t j = kept[q];
                if (!write(i0 + j, bx[j], by[j])) {
                    sink.count = count;
                    return;
                }
            }
        }
    }
    sink.count = count;
}

// A distance in parsecs as whole light-years (IAU: 1 pc = 3.261564 ly), 0 when unknown.
std::int32_t lightYears(float parsecs)
{
    const double ly = double(parsecs) * 3.261564;
    return ly > 0.0 && ly < 2.0e9 ? std::int32_t(std::lround(ly)) : 0;
}

void writeDeepSky(const ChartFrame &f, const LoadedDeepSky &d, std::int16_t catalogue,
                  bool ngcIcOnly, float magLimit, bool withoutMagnitude, ObjectSink &sink)
{
    const DeepSkyRecord *records = d.file->records();
    int lo = 0, hi = 0;
    // Objects up to 3 degrees across may reach into the view from beyond its reach.
    const double wideAngle = std::min(M_PI, f.reachAngle + 0.03);
    const double cosWide = std::cos(wideAngle);
    zoneRange(f, wideAngle, lo, hi);
    hi = std::min(hi, int(d.file->zoneCount()) - 1);
    const bool noLimit = magLimit >= 999.0f;
    const double *axis = f.reachAxis;
    for (int z = lo; z <= hi && !sink.full; ++z) {
        const std::uint32_t end = d.file->zoneStart(z + 1);
        for (std::uint32_t i = d.file->zoneStart(z); i < end; ++i) {
            const DeepSkyRecord &r = records[i];
            const bool hasMag = r.magnitude > -999.0f;
            if (hasMag ? (!noLimit && r.magnitude > magLimit) : !withoutMagnitude)
                continue;
            // The objects without magnitude let through are nebulae and clusters whose
            // brightness was never measured. A star of the NGC/IC without one is a faint
            // star (kinds 1 to 4): under a magnitude limit it stays out, or the galaxy
            // fields of Leo, Virgo and Coma would fill with the stars once taken for
            // nebulae there.
            if (!hasMag && !noLimit && r.kind >= 1 && r.kind <= 4)
                continue;
            // A star of the NGC/IC that the star catalogue holds is drawn there, as a star.
            if (r.flags & 4)
                continue;
            if (ngcIcOnly && !(r.flags & 1))
                continue;
            double v[3] = {r.x, r.y, r.z};
            if (f.fieldOnly && axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2] < cosWide)
                continue;
            // Refraction moves where the object is drawn; its J2000 place stays.
            double ra = d.angles.ra[i], dec = d.angles.dec[i];
            f.refraction.refract(v);
            double x = 0.0, y = 0.0;
            if (!f.listedAt(v, x, y))
                continue;
            if (f.fieldOnly) {
                // Half the major axis in plane units, so that large objects whose
                // centre lies outside still reach the picture.
                const double reach = r.major > 0 ? r.major * (M_PI / 108000.0) * f.planePerRadian : 0.0;
                if (std::fabs(x) > f.boxX + reach || std::fabs(y) > f.boxY + reach)
                    continue;
            }
            ChartObject *o = sink.next();
            if (!o)
                return;
            if (ra < 0.0)
                ra += 2.0 * M_PI;
            else if (ra >= 2.0 * M_PI)
                ra -= 2.0 * M_PI;
            o->X = float(x);
            o->Y = float(y);
            o->Kind = r.kind;
            o->Catalogue = catalogue;
            o->RightAscension = ra;
            o->Declination = dec;
            o->Attribute1 = r.major;
            o->Attribute2 = r.minor;
            o->Attribute3 = r.positionAngle;
            o->Attribute4 = r.galaxyClass;
            // The RNGC/IC objects carry their distance in light-years for the object
            // information; the others their catalogue number.
            o->Number = catalogue == CatalogueCode::RngcIc ? lightYears(r.distance) : r.number;
            o->Magnitude = hasMag ? r.magnitude : -1000.0f;
            o->SecondValue = r.surfaceBrightness;
            o->ThirdValue = r.distance;
            std::memcpy(o->Designation, r.designation, 24);
            o->Designation[23] = '\0';
            o->Flags = r.messier;
            o->padding_[0] = o->padding_[1] = o->padding_[2] = 0;
        }
    }
}

// The objects of the image atlas in the view (catalogue 5): sizes and inclination in the
// first three attributes, the Messier number in the flag byte.
void writeAtlasObjects(const ChartFrame &f, const AtlasIndex &atlas, float magLimit, bool withoutMagnitude,
                       ObjectSink &sink);

// Error number (UI text 6890) of a downloaded list that is missing, unreadable, too
// large or without its column header.
constexpr std::int16_t ErrDynamicList = 6890;

// Chart-plane place of a J2000 direction (degrees) for an object of the view; false when
// it lies outside (with the view-only choice) or behind the projection.
// placeInView for a J2000 unit vector already made.
bool placeVectorInView(const ChartFrame &f, const double unit[3], ChartObject &o)
{
    double v[3] = {unit[0], unit[1], unit[2]};
    f.refraction.refract(v);
    double x = 0.0, y = 0.0;
    if (!f.listedAt(v, x, y) || (f.fieldOnly && !f.nearView(x, y)))
        return false;
    o = ChartObject{};
    o.X = float(x);
    o.Y = float(y);
    // The J2000 place of the direction given; refraction moved only the picture's point.
    double ra = std::atan2(unit[1], unit[0]);
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    o.RightAscension = ra;
    o.Declination = std::atan2(unit[2], std::hypot(unit[0], unit[1]));
    return true;
}

bool placeInView(const ChartFrame &f, double raDeg, double decDeg, ChartObject &o)
{
    const double ra = raDeg * M_PI / 180.0, dec = decDeg * M_PI / 180.0;
    const double v[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    return placeVectorInView(f, v, o);
}

void writeAtlasObjects(const ChartFrame &f, const AtlasIndex &atlas, float magLimit, bool withoutMagnitude,
                       ObjectSink &sink)
{
    const bool noLimit = magLimit >= 999.0f;
    for (const AtlasObject &a : atlas.objects) {
        const bool hasMag = a.magnitude > -999.0f;
        if (hasMag ? (!noLimit && a.magnitude > magLimit) : !withoutMagnitude)
            continue;
        ChartObject o;
        if (!placeInView(f, a.ra * 180.0 / M_PI, a.dec * 180.0 / M_PI, o))
            continue;
        ChartObject *out = sink.next();
        if (!out)
            return;
        o.Kind = a.kind;
        o.Catalogue = CatalogueCode::ImageAtlas;
        o.Attribute1 = a.major;
        o.Attribute2 = a.minor;
        o.Attribute3 = a.inclination;
        o.Magnitude = hasMag ? a.magnitude : -1000.0f;
        o.SecondValue = -1000.0f;
        std::strncpy(o.Designation, a.designation.c_str(), sizeof o.Designation - 1);
        o.Flags = std::uint8_t(a.messier > 0 && a.messier < 256 ? a.messier : 0);
        *out = o;
    }
}

// The radiants of the meteor-shower stream file at the chart's date (MeteorRadiantAt: the
// list's radiant at the activity peak moved by its drift, and the peak nearest to the chart's
// instant). Filters: status "established" (codes 1 and 6) only; peak in the date range (the
// peak nearest to the range's middle).
std::int16_t writeMeteorRadiants(const ChartFrame &f, const ChartRequest &r, double jd, ObjectSink &sink)
{
    std::vector<MeteorRadiant> radiants;
    std::int32_t error = 0;
    if (ReadMeteorRadiants(r.MeteorShowersPath, radiants, error) != 0)
        return ErrDynamicList;
    double start = r.Dc_filter_ms_start, end = r.Dc_filter_ms_end;
    if (end < start)
        std::swap(start, end);
    const bool dateFilter = r.MeteorShowerDateFilter != 0 && start >= 0.0 && end >= 0.0;
    for (const MeteorRadiant &m : radiants) {
        if (r.MeteorShowerStatusFilter != 0 && m.status != 1 && m.status != 6)
            continue;
        const bool hasPeak = m.solarLongitude > -1000.0;
        if (dateFilter) {
            if (!hasPeak)
                continue;
            const double peak = JulianDayOfSunLongitude(m.solarLongitude, 0.5 * (start + end));
            if (end - start < 365.0 && (peak < start || peak > end))
                continue;
        }
        const RadiantPlace at = MeteorRadiantAt(m, jd);
        ChartObject placed;
        if (!placeInView(f, at.rightAscension, at.declination, placed))
            continue;
        ChartObject *o = sink.next();
        if (!o)
            return 0;
        *o = placed;
        o->Kind = ObjectKind::MeteorShower;
        o->Catalogue = CatalogueCode::MeteorShowers;
        o->Attribute1 = m.iauNumber;
        o->Attribute2 = m.additionalNumber;
        o->Attribute3 = m.activity;
        o->Attribute4 = m.rate;
        o->Number = m.status;
        o->Magnitude = float(at.peak);
        o->SecondValue = 0.0f;
        o->ThirdValue = m.solarLongitude;
        setDesignationText(o->Designation, m.name.c_str(), 23);
        o->Flags = 0; // the stream file gives no class
    }
    return 0;
}

// The stars of the exoplanet-transit list in the view. Their V magnitude is held to the
// star limit unless the list ignores the magnitude filter; a star shown only because of
// that gets flag 1 (drawn darker when highlighted). A magnitude of 0 or below is none.
std::int16_t writeTransitStars(const ChartFrame &f, const ChartRequest &r, float limit, ObjectSink &sink)
{
    std::vector<EtdEntry> entries;
    std::int32_t error = 0;
    if (ReadEtdEntries(r.ExoplanetTransitsPath, entries, error) != 0)
        return ErrDynamicList;
    const bool ignoreLimit = r.ExoplanetTransitsIgnoreMagnitude != 0;
    for (const EtdEntry &e : entries) {
        const bool hasMag = e.firstAfter > 0.0 && e.firstAfter < 30.0;
        const bool faint = hasMag && e.firstAfter > double(limit);
        if (faint && !ignoreLimit)
            continue;
        ChartObject placed;
        if (!placeInView(f, e.rightAscension * 180.0 / M_PI, e.declination * 180.0 / M_PI, placed))
            continue;
        ChartObject *o = sink.next();
        if (!o)
            return 0;
        *o = placed;
        o->Kind = ObjectKind::Star;
        o->Catalogue = CatalogueCode::ExoplanetTransits;
        o->Attribute1 = sizeClass(hasMag ? float(e.firstAfter) : 20.0f);
        o->Attribute2 = e.number;
        o->Attribute3 = std::int16_t(std::clamp<std::int32_t>(e.dataCount, -32768, 32767));
        o->Attribute4 = -1;
        const double depth = std::clamp(e.secondAfter * 1000.0, -2e9, 2e9);
        o->Number = std::int32_t(std::lround(depth));
        o->Magnitude = hasMag ? float(e.firstAfter) : -1000.0f;
        o->SecondValue = -1000.0f;
        o->ThirdValue = e.firstInput;
        setDesignationText(o->Designation, e.name.c_str(), 23);
        o->Flags = faint ? 1 : 0;
    }
    return 0;
}

struct Failure {
    std::int16_t number = 0;
    std::string detail;
    std::int16_t line = 0;
    void set(std::int16_t n, const std::string &d)
    {
        if (number == 0) {
            number = n;
            detail = d;
        }
    }
    void set(std::int16_t n, const std::string &d, std::int32_t l)
    {
        if (number == 0)
            line = std::int16_t(std::clamp<std::int32_t>(l, 0, 32767));
        set(n, d);
    }
};

// std::lround without the library call for the sizes and angles of an object (below 2^31 in
// magnitude; beyond, and for what is not a number, the library's answer).
inline long roundHalfAway(double x)
{
    if (!(x > -2147483648.0 && x < 2147483648.0))
        return std::lround(x);
    const long whole = static_cast<long>(x); // toward zero, exact
    const double rest = x - static_cast<double>(whole); // exact below 2^52
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

// The objects of the shown user catalogues (code 14): the catalogue's place in vur.ucl in
// Attribute4; Number the record index of a compiled catalogue, -2 for a text one (whose
// objects are found again by place). Sizes in tenths of arcminute (minor -1: round),
// inclination in degrees (-1 none). The view's objects within its magnitude limits (stars by
// the star limit, the other kinds by the deep-sky one); whole catalogues every object. The first catalogue that cannot be read, or the first
// bad line, is the error; the catalogue's good objects are drawn all the same.
void writeUserCatalogues(const ChartFrame &f, const ChartRequest &r, float starLimit, float deepSkyLimit,
                         ObjectSink &sink, Failure &failure)
{
    UserCatalogueList list;
    if (!ReadUserCatalogueList(r.UserCatalogueListPath, list)) {
        if (list.CatalogueCount > 0 || files::IsRegular(r.UserCatalogueListPath))
            failure.set(UserCatalogueError::ListUnreadable, r.UserCatalogueListPath);
        return;
    }
    for (std::int16_t i = 0; i < list.CatalogueCount; ++i) {
        if (list.CatalogueDisplayed[std::size_t(i)] == 0 || (r.OnlyUserCatalogue >= 0 && r.OnlyUserCatalogue != i))
            continue;
        const std::string &path = list.CataloguePaths[std::size_t(i)];
        std::int16_t error = 0;
        int reason = 0;
        const UserCatalogue *c = LoadUserCatalogue(path, error, &reason);
        if (!c) {
            // Why a catalogue could not be opened goes as the detail number.
            failure.set(error, path, error == UserCatalogueError::CannotOpen ? reason : 0);
            continue;
        }
        if (c->firstError != 0)
            failure.set(c->firstError, path, c->firstErrorLine);
        const bool compiled = c->kind == UserCatalogueKind::Compiled;
        // A view smaller than the sky visits only the records of the index within its reach;
        // every other one falls outside the field box anyway.
        const bool near = f.fieldOnly && f.reachAngle < M_PI;
        const double radius = f.reachAngle;
        const double cosRadius = f.cosReach;
        const double *axis = f.reachAxis;
        std::vector<std::uint32_t> candidates;
        if (near)
            UserCatalogueRecordsNear(*c, axis, radius, candidates);
        const std::size_t visits = near ? candidates.size() : c->records.size();
        const UserCatalogueSkyIndex &sky = c->sky;
        for (std::size_t j = 0; j < visits; ++j) {
            const std::size_t k = near ? candidates[j] : j;
            // The index's place of the record first (one read), the record only when it is shown.
            const UserCatalogueSkyIndex::Place &p = sky.places[k];
            double v[3] = {p.x, p.y, p.z};
            if (near && axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2] < cosRadius)
                continue;
            // The limits are the view's: whole catalogues are listed whole.
            const bool star = p.kind >= ObjectKind::Star && p.kind <= ObjectKind::MultipleStar;
            const float limit = star ? starLimit : deepSkyLimit;
            if (f.fieldOnly && p.magnitude > -999.0f && limit < 999.0f && p.magnitude > limit)
                continue;
            // placeVectorInView, with the angles the index holds: refraction moves the picture's
            // point only.
            f.refraction.refract(v);
            double x = 0.0, y = 0.0;
            if (!f.listedAt(v, x, y) || (f.fieldOnly && !f.nearView(x, y)))
                continue;
            ChartObject *o = sink.next();
            if (!o)
                return;
            *o = ChartObject{};
            o->X = float(x);
            o->Y = float(y);
            o->RightAscension = p.shownRA;
            o->Declination = p.shownDE;
            const UserCatalogueRecord &u = c->records[k];
            o->Kind = u.kind;
            o->Catalogue = CatalogueCode::UserCatalogue;
            auto tenths = [](float arcmin) {
                return std::int16_t(std::clamp(roundHalfAway(double(arcmin) * 10.0), 0l, 32767l));
            };
            if (star) {
                o->Attribute1 = sizeClass(u.magnitude > -999.0f ? u.magnitude : 20.0f);
            } else {
                o->Attribute1 = tenths(u.majorSize);
                o->Attribute2 = u.minorSize > 0.0f ? tenths(u.minorSize) : std::int16_t(-1);
                o->Attribute3 = u.inclination >= 0.0f && u.inclination <= 360.0f
                                    ? std::int16_t(roundHalfAway(double(u.inclination))) : std::int16_t(-1);
            }
            o->Attribute4 = i;
            o->Number = compiled ? std::int32_t(k) : -2;
            o->Magnitude = u.magnitude;
            o->SecondValue = -1000.0f;
            // setDesignationText's bytes: up to 23 of the name, up to a NUL it may hold (names
            // are short: a loop, not two library calls).
            const std::size_t length = std::min<std::size_t>(u.name.size(), 23);
            const char *name = u.name.data();
            for (std::size_t n = 0; n < length && name[n] != '\0'; ++n)
                o->Designation[n] = name[n];
        }
    }
}

} // namespace

double ChartEpoch(const DateRecord &date)
{
    return date.Year + (date.Month - 1) / 12.0 + date.Day / static_cast<double>(DaysInYear(date.Year));
}

double MeteorRadiantJulianDay(double epoch) { return 2451545.0 + (epoch - 2000.0) * 365.25; }

std::int16_t ComputeObjectsPositions(ChartRequest &request, double siderealTime, double epoch,
                                     const ObserverSite &site, ChartObject *objects,
                                     double *gridPoints, double *constellationLinePoints,
                                     double *horizonPoints, double *milkyWayPoints)
{
    request.ObjectCount = 0;
    request.GridCount = 0;
    request.ConstellationLineCount = 0;
    request.HorizonCount = 0;
    request.MilkyWayCount = 0;
    request.StarCount = 0;
    request.ErrorDetailNumber = 0;
    request.ErrorDetailText.clear();
    request.BeStarsError = request.ExoplanetTransitsError = request.MeteorShowersError = 0;
    for (auto &u : request.Unused)
        u = 0;

    // Buffers the caller says exist must exist.
    const bool buffersOk = (request.ObjectCapacity <= 0 || objects) &&
                           (request.GridCapacity <= 0 || gridPoints) &&
                           (request.ConstellationLineCapacity <= 0 || constellationLinePoints) &&
                           (request.HorizonCapacity <= 0 || horizonPoints) &&
                           (request.MilkyWayCapacity <= 0 || milkyWayPoints);
    if (!buffersOk || !std::isfinite(epoch) || !std::isfinite(siderealTime)) {
        request.ErrorNumber = ChartError::Internal;
        return -1;
    }

    catalog::CatalogueStore &store = catalog::libraryStore();
    store.setFolder(request.Catalog_path);
    SetTycho2Folder(request.Tycho2_path, request.Catalog_path);
    UseGscFolder(request.GuideStar_path);
    detail::ChartFrame frame;
    detail::setUpFrame(frame, request, siderealTime, epoch, site);
    store.lastProjection = frame.projection;
    store.lastRefraction = frame.refraction;
    store.lastEpoch = epoch;
    store.hasLastProjection = true;

    Failure failure;
    ObjectSink sink{objects, std::max<std::int32_t>(0, request.ObjectCapacity)};
    const float starLimit = request.StarMagnitudeLimit;
    const float dsLimit = request.DeepSkyMagnitudeLimit;
    std::string why;

    // The whole sky is asked for to list whole user catalogues: they go first, so that the
    // other catalogues, however many objects they give, never take their room. In a view they
    // come last, drawn over the rest. Their failure keeps its rank among the others.
    Failure userFailure;
    std::int32_t userObjects = 0;
    const bool userFirst = request.UserCataloguesDisplayed != 0 && request.FieldOnly == 0;
    if (userFirst) {
        writeUserCatalogues(frame, request, starLimit, dsLimit, sink, userFailure);
        userObjects = sink.count;
    }

    if (request.SaoDisplayed != 0 || request.HipparcosDisplayed != 0) {
        if (auto *hip = store.hipparcos(&why)) {
            if (request.SaoDisplayed != 0)
                writeStars(frame, *hip, StarKind::Sao, starLimit, sink);
            if (request.HipparcosDisplayed != 0)
                writeStars(frame, *hip, StarKind::Hipparcos, starLimit, sink);
        } else {
            failure.set(ErrHipparcos, why);
        }
    }
    if (request.Tycho2Displayed != 0) {
        if (auto *ty = store.tycho2(request.Tycho2_path, &why))
            writeStars(frame, *ty, StarKind::Tycho2, starLimit, sink);
        else
            failure.set(ErrTycho2, why);
    }
    if (request.GcvsDisplayed != 0) {
        if (auto *g = store.gcvs(&why))
            writeStars(frame, *g, StarKind::Gcvs, starLimit, sink);
        else
            failure.set(ErrGcvs, why);
    }
    if (request.WdsDisplayed != 0) {
        if (auto *w = store.wds(&why))
            writeStars(frame, *w, StarKind::Wds, starLimit, sink);
        else
            failure.set(ErrWds, why);
    }
    detail::keepSearchFolders(request);
    {
        // Published catalogues in their own folders, read zone by zone.
        using Writer = std::int16_t (*)(const detail::ChartFrame &, const ChartRequest &, float,
                                        detail::StarOutput, std::string &);
        const std::pair<std::int16_t, Writer> published[] = {
            {request.Ucac2Displayed, detail::writeUcac2Stars},
            {request.Ucac3Displayed, detail::writeUcac3Stars},
            {request.Ucac4Displayed, detail::writeUcac4Stars},
            {request.Urat1Displayed, detail::writeUrat1Stars},
            {request.PpmxlDisplayed, detail::writePpmxlStars},
            {request.Cmc15Displayed, detail::writeCmc15Stars},
            {request.GaiaDisplayed, detail::writeGaiaStars},
            {request.NomadDisplayed, detail::writeNomadStars},
            {request.UsnobDisplayed, detail::writeUsnoBStars},
            {request.GscDisplayed, detail::writeGscStars},
            {request.UsnoaDisplayed, detail::writeUsnoAStars},
            {request.Ucac1Displayed, detail::writeUcac1Stars},
            {request.LoneosDisplayed, detail::writeLoneosStars},
            {request.GlieseDisplayed, detail::writeGlieseStars},
        };
        for (const auto &[flag, write] : published) {
            if (flag == 0)
                continue;
            detail::StarOutput out{sink.objects, sink.capacity, sink.count, sink.full};
            if (const std::int16_t e = write(frame, request, starLimit, out, why))
                failure.set(e, why);
        }
    }
    const bool dynamicLists = request.DynamicCataloguesDisplayed != 0;
    if (dynamicLists && request.ExoplanetTransitsDisplayed != 0)
        request.ExoplanetTransitsError = writeTransitStars(frame, request, starLimit, sink);
    request.StarCount = sink.count - userObjects;

    // Deep sky.
    const bool withoutMag = request.Dsadv_inmo != 0;
    if (request.DeepSkyDisplayed != 0 || request.RngcIcDisplayed != 0) {
        if (const auto *ngc = store.ngc(&why)) {
            if (request.DeepSkyDisplayed != 0)
                writeDeepSky(frame, *ngc, CatalogueCode::DeepSky, false, dsLimit, withoutMag, sink);
            if (request.RngcIcDisplayed != 0)
                writeDeepSky(frame, *ngc, CatalogueCode::RngcIc, true, dsLimit, withoutMag, sink);
        } else {
            failure.set(ErrDataFile, why);
        }
    }
    if (request.PgcDisplayed != 0) {
        if (const auto *pgc = store.pgc(&why))
            writeDeepSky(frame, *pgc, CatalogueCode::Pgc, false, dsLimit, withoutMag, sink);
        else
            failure.set(ErrDataFile, why);
    }
    if (request.SacDisplayed != 0) {
        if (const auto *sac = store.sac(&why))
            writeDeepSky(frame, *sac, CatalogueCode::Sac, false, dsLimit, withoutMag, sink);
        else
            failure.set(ErrDataFile, why);
    }
    if (request.ImageAtlasDisplayed != 0) {
        if (const AtlasIndex *atlas = LoadAtlasIndex(store.folder()))
            writeAtlasObjects(frame, *atlas, dsLimit, withoutMag, sink);
        else
            failure.set(std::int16_t(AtlasError::CannotOpen), store.path("vur.bti"));
    }
    if (request.UserCataloguesDisplayed != 0 && !userFirst)
        writeUserCatalogues(frame, request, starLimit, dsLimit, sink, userFailure);
    if (failure.number == 0 && userFailure.number != 0)
        failure = userFailure;
    if (dynamicLists && request.MeteorShowersDisplayed != 0)
        request.MeteorShowersError =
            writeMeteorRadiants(frame, request, MeteorRadiantJulianDay(epoch), sink);
    request.ObjectCount = sink.count;
    if (!request.AdiPath.empty())
        WriteDistanceInformation(request.AdiPath, objects, sink.count);

    // Point lists; a full list is reported by its number with what was written.
    std::int16_t full = sink.full ? ChartError::TooManyObjects : 0;
    std::string detailText;
    std::int16_t detailNumber = 0;
    const std::int16_t g = detail::computeGrid(frame, request, gridPoints, request.GridCount);
    if (g != 0 && full == 0)
        full = g;
    const std::int16_t c = detail::computeConstellations(frame, request, constellationLinePoints,
                                                         request.ConstellationLineCount, detailText);
    if (c == ChartError::TooManyConstellationPoints) {
        if (full == 0)
            full = c;
    } else if (c != 0) {
        failure.set(c, detailText);
    }
    const std::int16_t h = detail::computeHorizon(frame, request, horizonPoints, request.HorizonCount,
                                                  detailText, detailNumber);
    if (h == ChartError::TooManyHorizonPoints) {
        if (full == 0)
            full = h;
    } else if (h != 0) {
        // The user-horizon errors come before the catalogue ones: their message names
        // the file and its line.
        failure = Failure{};
        failure.set(h, detailText);
        request.ErrorDetailNumber = detailNumber;
    }
    const std::int16_t m =
        detail::computeMilkyWay(frame, request, milkyWayPoints, request.MilkyWayCount, detailText);
    if (m == ChartError::TooManyMilkyWayPoints) {
        if (full == 0)
            full = m;
    } else if (m != 0) {
        failure.set(m, detailText);
    }
    // The constellation labels and the star details (names, designations) are read after
    // this computation; a damaged file among them is reported with the chart's errors.
    if (!store.labels(&why))
        failure.set(ErrDataFile, why);
    if ((request.SaoDisplayed != 0 || request.HipparcosDisplayed != 0) && !store.starDetails(&why))
        failure.set(ErrDataFile, why);

    if (full != 0) {
        request.ErrorNumber = full;
        request.ErrorDetailNumber = 0;
        request.ErrorDetailText.clear();
        return -1;
    }
    if (failure.number != 0) {
        request.ErrorNumber = failure.number;
        if (failure.line != 0)
            request.ErrorDetailNumber = failure.line;
        request.ErrorDetailText = failure.detail.substr(0, 127);
        return -1;
    }
    request.ErrorNumber = 0;
    return 0;
}

} // namespace vur
