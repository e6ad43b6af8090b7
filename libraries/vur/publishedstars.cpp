// Published catalogues on the chart: which zones a view touches, the carriage of each
// star to the chart epoch and its record.
#include "vur/publishedstars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "vur/atomicfile.h"
#include "vur/catalogstore.h"
#include "vur/computeobjects_internal.h"
#include "vur/findsearch.h"
#include "vur/gliese.h"
#include "vur/ucac23.h"
#include "vur/usnoa.h"

namespace vur {

namespace {

constexpr double Deg = M_PI / 180.0;
constexpr double MasToDeg = 1.0 / 3.6e6;

struct PublishedState {
    // Chart computations and look-ups run on the window thread, accelerator rebuilds on a
    // worker: everything below is read and replaced under this lock.
    std::recursive_mutex mutex;
    catalog::SystemFileLayer system;
    catalog::FileLayer *layer = &system;
    std::unique_ptr<catalog::Ucac4Catalogue> ucac4;
    std::string ucac4Folder;   // of the last chart request
    std::unique_ptr<catalog::ZonedCatalogue> ucac4Zones, ucac3, ucac2, urat1;
    std::string urat1Folder;   // of the last chart request
    std::string ucac3Folder, ucac2Folder;  // of the last chart request
    std::unique_ptr<catalog::TextZoneCatalogue> ppmxl;
    std::string ppmxlFolder, ppmxlAccelerator;  // of the last chart request
    std::unique_ptr<catalog::TextZoneCatalogue> cmc15;
    std::string cmc15Folder, cmc15Accelerator;  // of the last chart request
    std::unique_ptr<catalog::GaiaCatalogue> gaia;
    std::string gaiaFolder;                     // of the last chart request
    std::unique_ptr<catalog::AccZoneCatalogue> nomad, usnob;
    std::string nomadFolder, usnobFolder;       // of the last chart request
    std::unique_ptr<catalog::Ucac1Catalogue> ucac1;
    std::string ucac1Path;                      // of the last chart request
    std::unique_ptr<catalog::LoneosCatalogue> loneos;
    std::int64_t loneosSize = -1;               // of the file read
    std::int16_t loneosError = 0;               // of the last opening
};

const catalog::ZoneErrors Ucac3Errors{6729, 6734, 6727, 6812};
const catalog::ZoneErrors Ucac2Errors{5679, 5685, 5685, 5684};

PublishedState &state()
{
    static PublishedState s;
    return s;
}

std::unique_lock<std::recursive_mutex> lockPublished()
{
    return std::unique_lock<std::recursive_mutex>(state().mutex);
}

catalog::Ucac4Catalogue *ucac4(const std::string &folder)
{
    PublishedState &s = state();
    if (s.ucac4 && s.ucac4->folder() == folder)
        return s.ucac4.get();
    auto c = std::make_unique<catalog::Ucac4Catalogue>(*s.layer);
    if (!c->open(folder)) {
        s.ucac4.reset();
        return nullptr;
    }
    s.ucac4 = std::move(c);
    return s.ucac4.get();
}

catalog::TextZoneCatalogue *textZoned(std::unique_ptr<catalog::TextZoneCatalogue> &slot, const std::string &folder,
                                      const std::string &accelerator, std::vector<catalog::TextBand> (*bands)(),
                                      catalog::TextZoneCatalogue::RaOf raOf, const catalog::TextZoneErrors &errors)
{
    if (slot && slot->folder() == folder)
        return slot.get();
    slot = std::make_unique<catalog::TextZoneCatalogue>(*state().layer, bands(), raOf, errors);
    if (folder.empty() || !slot->open(folder, accelerator))
        slot.reset();
    return slot.get();
}

catalog::TextZoneCatalogue *ppmxl(const std::string &folder, const std::string &accelerator)
{
    return textZoned(state().ppmxl, folder, accelerator, catalog::ppmxlBands, catalog::ppmxlRa,
                     catalog::PpmxlErrors);
}

catalog::TextZoneCatalogue *cmc15(const std::string &folder, const std::string &accelerator)
{
    return textZoned(state().cmc15, folder, accelerator, catalog::cmc15Bands, catalog::cmc15Ra,
                     catalog::Cmc15Errors);
}

catalog::GaiaCatalogue *gaia(const std::string &folder)
{
    PublishedState &s = state();
    if (s.gaia && s.gaia->folder() == folder)
        return s.gaia.get();
    s.gaia = std::make_unique<catalog::GaiaCatalogue>();
    if (folder.empty() || !s.gaia->open(folder))
        s.gaia.reset();
    return s.gaia.get();
}

catalog::AccZoneCatalogue *accZoned(std::unique_ptr<catalog::AccZoneCatalogue> &slot, const std::string &folder,
                                     const catalog::AccZoneLayout &layout, const catalog::AccZoneErrors &errors)
{
    if (slot && slot->folder() == folder)
        return slot.get();
    slot = std::make_unique<catalog::AccZoneCatalogue>(*state().layer, layout, errors);
    if (folder.empty() || !slot->open(folder))
        slot.reset();
    return slot.get();
}

// "zzzz-nnnnnnn", NUL-padded to 24 bytes.
void setAccZoneDesignation(char *d, int zone, int number)
{
    std::memset(d, 0, 24);
    std::snprintf(d, 24, "%04d-%07d", zone, number);
}

// Chart magnitude of a USNO-B star: R2, else R1, when red is asked, else B2, else B1;
// then any other; 20 when none.
float usnoBMagnitude(const catalog::UsnoBStar &s, bool red)
{
    const int order[2][5] = {{2, 0, 3, 1, 4}, {3, 1, 2, 0, 4}};
    for (int i : order[red ? 1 : 0])
        if (s.magnitudes[i] > 0.0f && s.magnitudes[i] < 20.0f)
            return s.magnitudes[i];
    return 20.0f;
}

// Chart magnitude of a NOMAD star: B when asked, else V, then R, B, J; 20 when none.
float nomadMagnitude(const catalog::NomadStar &s, bool blue)
{
    const int order[2][4] = {{1, 2, 0, 3}, {0, 1, 2, 3}};
    for (int i : order[blue ? 1 : 0])
        if (s.magnitudes[i] > -1000.0f && s.magnitudes[i] < 20.0f)
            return s.magnitudes[i];
    return 20.0f;
}

catalog::ZonedCatalogue *zoned(std::unique_ptr<catalog::ZonedCatalogue> &slot, const std::string &folder,
                               const catalog::ZoneLayout &layout, const catalog::ZoneErrors &errors)
{
    if (slot && slot->folder() == folder)
        return slot.get();
    slot = std::make_unique<catalog::ZonedCatalogue>(*state().layer, layout, errors);
    if (!slot->open(folder))
        slot.reset();
    return slot.get();
}

// What the chart needs of a record of a zoned catalogue.
struct ChartStar {
    double ra, dec;           // degrees, ICRS at `epoch`
    float pmRa, pmDec;        // mas/yr, RA with cos DE
    float magnitude;          // 20 or more: none
    std::int32_t number;
    std::uint8_t flags;
    // The designation, written only for the stars that reach the chart: `text`, else
    // the zone and running number as "zzz-nnnnnn" (or "zzzz-nnnnnnn" with longZone).
    const char *text = nullptr;
    int zone = 0, running = 0;
    bool longZone = false;
    double epoch = 2000.0;    // Julian epoch of ra and dec (URAT1: each record's mean epoch)
    const detail::OwnStar *own = nullptr;  // a catalogue that sets fields of its own in the record
};

std::int16_t s16(const unsigned char *p) { return catalog::le16(p); }

// UCAC3 (84 bytes): fit-model and aperture magnitudes (mmag) at 8 and 10, object type
// at 14, double-star flag at 15, proper motions (0.1 mas/yr, 32-bit) at 28 and 32, the
// running number at 80.
void ucac3ChartStar(const unsigned char *p, ChartStar &c)
{
    catalog::recordPlace(catalog::Ucac3Layout, p, c.ra, c.dec);
    const int m1 = s16(p + 8), m2 = s16(p + 10);
    c.magnitude = (m1 > 0 && m1 < 20000)   ? catalog::scaledValue(m1, 1000.0)
                  : (m2 > 0 && m2 < 20000) ? catalog::scaledValue(m2, 1000.0)
                                           : 20.0f;
    c.pmRa = catalog::scaledValue(catalog::le32(p + 28), 10.0);
    c.pmDec = catalog::scaledValue(catalog::le32(p + 32), 10.0);
    c.number = catalog::le32(p + 80);
    c.flags = std::uint8_t((p[15] != 0 ? 1 : 0) | (p[14] == 3 ? 2 : 0));
}

// UCAC2 (44 bytes): declination (not south-pole distance) at 4, the magnitude in
// centimagnitudes at 8, proper motions (0.1 mas/yr, 32-bit) at 20 and 24.
void ucac2ChartStar(const unsigned char *p, ChartStar &c)
{
    catalog::recordPlace(catalog::Ucac2Layout, p, c.ra, c.dec);
    const int m = s16(p + 8);
    c.magnitude = (m > 0 && m < 2000) ? catalog::scaledValue(m, 100.0) : 20.0f;
    c.pmRa = catalog::scaledValue(catalog::le32(p + 20), 10.0);
    c.pmDec = catalog::scaledValue(catalog::le32(p + 24), 10.0);
    c.number = 0;
    c.flags = 0;
}

// "zzz-nnnnnn", NUL-padded to 24 bytes.
void setZoneDesignation(char *d, int zone, int number)
{
    std::memset(d, 0, 24);
    if (zone < 0 || zone > 999 || number < 0 || number > 999999) {
        std::snprintf(d, 24, "%03d-%06d", zone, number);
        return;
    }
    for (int i = 2; i >= 0; --i, zone /= 10)
        d[i] = char('0' + zone % 10);
    d[3] = '-';
    for (int i = 9; i >= 4; --i, number /= 10)
        d[i] = char('0' + number % 10);
}

} // namespace

namespace detail {

void fieldBounds(double centreRA, double centreDE, double radius, double &raMin, double &raMax,
                 double &decMin, double &decMax)
{
    const double dc = centreDE / Deg, r = radius / Deg;
    decMin = std::max(-90.0, dc - r);
    decMax = std::min(90.0, dc + r);
    if (decMax >= 90.0 || decMin <= -90.0 || r >= 90.0) {
        raMin = 0.0;
        raMax = 360.0;
        return;
    }
    // Widest right-ascension reach of a small circle: sin(h) = sin(r) / cos(dec).
    const double s = std::sin(radius) / std::cos(centreDE);
    if (s >= 1.0) {
        raMin = 0.0;
        raMax = 360.0;
        return;
    }
    const double h = std::asin(s) / Deg;
    double ra = std::fmod(centreRA / Deg, 360.0);
    if (ra < 0.0)
        ra += 360.0;
    raMin = ra - h;
    raMax = ra + h;
    if (raMin < 0.0)
        raMin += 360.0;
    if (raMax >= 360.0)
        raMax -= 360.0;
}

// Narrows the bounds of the cap of the view's reach (degrees, as fieldBounds gives them,
// raMin > raMax through 0h) to those of the field's rectangle widened by `margin` degrees on
// the sky, when that rectangle keeps clear of both poles: only the stars the rectangle can
// show are then read (a 4:3 field reads about 35 % fewer zone bytes). The rectangle's edges
// are taken back from the plane point by point to the true directions they show (through the
// refraction when it is on): on the sphere the extremes of right ascension and declination
// over the region they bound lie on them, since neither has a critical point away from the
// poles, and 64 points per edge leave a gap well under an arcsecond for fields of a few
// degrees, inside the margin.
void narrowToView(const ChartFrame &frame, double margin, double &raMin, double &raMax, double &decMin,
                  double &decMax)
{
    const ChartProjection &p = frame.projection;
    const double q = std::sqrt(p.rowX[0] * p.rowX[0] + p.rowX[1] * p.rowX[1] + p.rowX[2] * p.rowX[2]);
    if (!(q > 0.0) || frame.cornerAngle > 10.0 * Deg)
        return;
    const double ra0 = p.centreRA / Deg;
    double lo = 1e9, hi = -1e9, dLo = 1e9, dHi = -1e9;
    constexpr int Steps = 64;
    for (int edge = 0; edge < 4; ++edge) {
        for (int k = 0; k < Steps; ++k) {
            const double t = -1.0 + 2.0 * k / Steps;
            double x = 0.0, y = 0.0;
            switch (edge) {
            case 0: x = t * frame.boxX; y = -frame.boxY; break;
            case 1: x = frame.boxX; y = t * frame.boxY; break;
            case 2: x = -t * frame.boxX; y = frame.boxY; break;
            default: x = -frame.boxX; y = -t * frame.boxY; break;
            }
            double v[3];
            frame.trueDirectionAt(x, y, v);
            const double dec = std::asin(std::clamp(v[2], -1.0, 1.0)) / Deg;
            double off = std::atan2(v[1], v[0]) / Deg - ra0;
            off -= 360.0 * std::floor((off + 180.0) / 360.0);
            lo = std::min(lo, off);
            hi = std::max(hi, off);
            dLo = std::min(dLo, dec);
            dHi = std::max(dHi, dec);
        }
    }
    // A rectangle that reaches a pole (or whose margin does) keeps the circle's bounds.
    if (dHi + margin >= 89.0 || dLo - margin <= -89.0 || hi - lo >= 180.0)
        return;
    const double cosDec = std::cos(std::max(std::fabs(dLo), std::fabs(dHi)) * Deg + margin * Deg);
    const double raMargin = margin / cosDec;
    decMin = std::max(decMin, dLo - margin);
    decMax = std::min(decMax, dHi + margin);
    if (raMin == 0.0 && raMax == 360.0)
        return;
    // The circle's interval as offsets from the centre, then the narrower of the two.
    double oMin = raMin - ra0, oMax = raMax - ra0;
    oMin -= 360.0 * std::floor((oMin + 180.0) / 360.0);
    oMax -= 360.0 * std::floor((oMax + 180.0) / 360.0);
    oMin = std::max(oMin, lo - raMargin);
    oMax = std::min(oMax, hi + raMargin);
    if (oMin > oMax)
        return;
    raMin = ra0 + oMin;
    raMax = ra0 + oMax;
    raMin -= 360.0 * std::floor(raMin / 360.0);
    raMax -= 360.0 * std::floor(raMax / 360.0);
}

ChartObject *starRecord(const ChartFrame &, StarOutput &out, std::int16_t code, double x, double y,
                        const double[3], double ra, double dec)
{
    if (out.count >= out.capacity) {
        out.full = true;
        return nullptr;
    }
    // The carried angles: refraction moved only the plane position.
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    else if (ra >= 2.0 * M_PI)
        ra -= 2.0 * M_PI;
    ChartObject &o = out.objects[out.count++];
    o = ChartObject{};
    o.X = float(x);
    o.Y = float(y);
    o.Kind = ObjectKind::Star;
    o.Catalogue = code;
    o.RightAscension = ra;
    o.Declination = dec;
    return &o;
}

namespace {

// Every star of a catalogue in a declination band and right-ascension interval
// (degrees; raMin > raMax runs through 0h), given to `emit`.
using ChartEmit = std::function<void(const ChartStar &)>;
using FieldReader = std::function<std::int16_t(double decMin, double decMax, double raMin, double raMax,
                                               const ChartEmit &emit)>;

// The stars of one catalogue in the view, as `code`.
std::int16_t writeFieldStars(const ChartFrame &frame, std::int16_t code, bool withoutMagnitude, float limit,
                             StarOutput out, const FieldReader &readField)
{
    double raMin, raMax, decMin, decMax;
    // Whole catalogues are never listed (tens of millions of stars): the view's reach is read.
    fieldBounds(frame.reachRA, frame.reachDE, frame.reachAngle, raMin, raMax, decMin, decMax);
    // Proper motion moves a star by at most a few arcminutes over the chart's centuries.
    const double margin = 0.1;
    decMin = std::max(-90.0, decMin - margin);
    decMax = std::min(90.0, decMax + margin);
    if (frame.fieldOnly)
        narrowToView(frame, margin, raMin, raMax, decMin, decMax);
    const double years = frame.years;
    const NearAngle nearDec(frame.reachDE);
    // Right ascensions near the reach's centre, either side of 0h.
    const NearAngle nearRa(frame.reachRA);
    return readField(decMin, decMax, raMin, raMax, [&](const ChartStar &s) {
        if (out.full)
            return;
        const float m = s.magnitude;
        if (m >= 20.0f) {
            if (!withoutMagnitude)
                return;
        } else if (m > limit) {
            return;
        }
        double sd0, cd0;
        nearDec.sinCos(s.dec * Deg, sd0, cd0);
        // From the star's own epoch to the chart's.
        const double t = years - (s.epoch - 2000.0);
        const double dec = (s.dec + s.pmDec * MasToDeg * t) * Deg;
        double ra = (s.ra + (cd0 > 1e-9 ? s.pmRa / cd0 : 0.0) * MasToDeg * t) * Deg;
        double sd, cd, sa, ca;
        nearDec.sinCos(dec, sd, cd);
        nearRa.sinCos(ra, sa, ca);
        double v[3] = {cd * ca, cd * sa, sd};
        double x = 0.0, y = 0.0;
        frame.refraction.refract(v);
        if (!frame.listedAt(v, x, y) || (frame.fieldOnly && !frame.nearView(x, y)))
            return;
        ChartObject *record = starRecord(frame, out, code, x, y, v, ra, dec);
        if (!record)
            return;
        ChartObject &o = *record;
        o.Attribute1 = starSizeClass(m >= 20.0f ? 20.0f : m);
        o.Attribute4 = -1;
        o.Number = s.number;
        o.Magnitude = m >= 20.0f ? -1000.0f : m;
        o.SecondValue = -1000.0f;
        if (s.text)
            std::strncpy(o.Designation, s.text, sizeof o.Designation - 1);
        else if (s.longZone)
            setAccZoneDesignation(o.Designation, s.zone, s.running);
        else
            setZoneDesignation(o.Designation, s.zone, s.running);
        o.Flags = s.flags;
        if (s.own && s.own->complete)
            s.own->complete(s.own->context, o);
    });
}

} // namespace

std::int16_t writeOwnStars(const ChartFrame &frame, std::int16_t code, bool withoutMagnitude, float limit,
                           StarOutput out, const OwnReader &read)
{
    return writeFieldStars(frame, code, withoutMagnitude, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               return read(decMin, decMax, raMin, raMax, [&](const OwnStar &s) {
                                   ChartStar c{};
                                   c.ra = s.ra;
                                   c.dec = s.dec;
                                   c.magnitude = s.magnitude;
                                   c.own = &s;
                                   emit(c);
                               });
                           });
}

namespace {

// The stars of one zoned catalogue in the view, as `code`, designated "zzz-nnnnnn".
std::int16_t writeZonedStars(const ChartFrame &frame, catalog::ZonedCatalogue &cat, std::int16_t code,
                             bool withoutMagnitude, float limit, StarOutput out,
                             void (*decode)(const unsigned char *, ChartStar &))
{
    return writeFieldStars(frame, code, withoutMagnitude, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar s{};
                               return cat.readRaw(decMin, decMax, raMin, raMax,
                                                  [&](const unsigned char *p, int zone, int number) {
                                                      decode(p, s);
                                                      s.zone = zone;
                                                      s.running = number;
                                                      emit(s);
                                                  });
                           });
}

void urat1ChartStar(const unsigned char *p, ChartStar &c)
{
    catalog::Urat1Star s;
    catalog::decodeUrat1(p, s);
    c.ra = s.ra;
    c.dec = s.dec;
    c.epoch = s.epoch;
    c.pmRa = s.pmRa;
    c.pmDec = s.pmDec;
    c.magnitude = catalog::urat1ChartMagnitude(s);
    c.number = 0;
    c.flags = 0;
}

// UCAC4 (78 bytes), the chart's fields only: magnitudes (mmag, 20,000 = none) at 8 and
// 10, object type at 13, combined double-star flag at 14, proper motions (0.1 mas/yr)
// at 24 and 26, catalogue flags at 62 (first digit: the FK6/Hipparcos/Tycho-2 source),
// unique number at 68. Chart flag bits: 1 a double star, 2 a high-proper-motion star, 4
// a star taken from the Hipparcos/Tycho-2 (FK6) source.
void ucac4ChartStar(const unsigned char *p, ChartStar &c)
{
    catalog::recordPlace(catalog::Ucac4Layout, p, c.ra, c.dec);
    // Signed millimagnitudes: the brightest stars are below magnitude 0.
    const int m1 = s16(p + 8), m2 = s16(p + 10);
    c.magnitude = m1 < 20000 ? catalog::scaledValue(m1, 1000.0)
                             : (m2 < 20000 ? catalog::scaledValue(m2, 1000.0) : 20.0f);
    c.pmRa = catalog::scaledValue(s16(p + 24), 10.0);
    c.pmDec = catalog::scaledValue(s16(p + 26), 10.0);
    c.number = catalog::le32(p + 68);
    c.flags = std::uint8_t((p[14] / 10 != 0 ? 1 : 0) | (p[13] == 1 ? 2 : 0) |
                           (catalog::le32(p + 62) / 100000000 != 0 ? 4 : 0));
}

} // namespace

std::int16_t writeUcac4Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.ucac4Folder = request.Ucac4_path;
    catalog::ZonedCatalogue *cat = zoned(st.ucac4Zones, request.Ucac4_path, catalog::Ucac4Layout, {});
    if (!cat) {
        detail = request.Ucac4_path;
        return catalog::Ucac4Error::CannotAccess;
    }
    const std::int16_t e = writeZonedStars(frame, *cat, CatalogueCode::Ucac4, request.Staradv_ucac4inms != 0,
                                           limit, out, ucac4ChartStar);
    if (e != 0)
        detail = request.Ucac4_path;
    return e;
}

std::int16_t writeUcac3Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    state().ucac3Folder = request.Ucac3_path;
    catalog::ZonedCatalogue *cat = zoned(state().ucac3, request.Ucac3_path, catalog::Ucac3Layout, Ucac3Errors);
    detail = request.Ucac3_path;
    if (!cat)
        return Ucac3Errors.cannotAccess;
    return writeZonedStars(frame, *cat, CatalogueCode::Ucac3, false, limit, out, ucac3ChartStar);
}

std::int16_t writeUcac2Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    state().ucac2Folder = request.Ucac2_path;
    catalog::ZonedCatalogue *cat = zoned(state().ucac2, request.Ucac2_path, catalog::Ucac2Layout, Ucac2Errors);
    detail = request.Ucac2_path;
    if (!cat)
        return Ucac2Errors.cannotAccess;
    // A UCAC2 star is designated by its running number over the whole catalogue; its proper
    // motion is applied as Staradv_ucacpm says.
    const bool properMotion = request.Staradv_ucacpm != 0;
    return writeFieldStars(frame, CatalogueCode::Ucac2, false, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar c{};
                               char designation[24];
                               return cat->readRaw(decMin, decMax, raMin, raMax,
                                                   [&](const unsigned char *p, int zone, int number) {
                                                       ucac2ChartStar(p, c);
                                                       if (!properMotion)
                                                           c.pmRa = c.pmDec = 0.0f;
                                                       const std::int64_t before = cat->recordsBefore(zone);
                                                       c.zone = zone;
                                                       c.running = number;
                                                       c.text = nullptr;
                                                       if (before >= 0) {
                                                           std::snprintf(designation, sizeof designation, "%lld",
                                                                         static_cast<long long>(before + number));
                                                           c.text = designation;
                                                       }
                                                       emit(c);
                                                   });
                           });
}

std::int16_t writeUrat1Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.urat1Folder = request.Urat1_path;
    catalog::ZonedCatalogue *cat =
        zoned(st.urat1, request.Urat1_path, catalog::Urat1Layout, catalog::Urat1Errors);
    detail = request.Urat1_path;
    if (!cat)
        return catalog::Urat1Error::CannotAccess;
    return writeZonedStars(frame, *cat, CatalogueCode::Urat1, request.Staradv_urat1inms != 0, limit, out,
                           urat1ChartStar);
}

namespace {

// The stars of a catalogue of text lines in the view, as `code`: `decode` fills the chart
// star and the identifier of a line, false when it holds none.
template <class Decode>
std::int16_t writeTextZoneStars(const ChartFrame &frame, catalog::TextZoneCatalogue &cat, std::int16_t code,
                                bool withoutMagnitude, float limit, StarOutput out, Decode &&decode)
{
    return writeFieldStars(frame, code, withoutMagnitude, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar c{};
                               char designation[24];
                               return cat.readLines(decMin, decMax, raMin, raMax, [&](std::string_view line, int) {
                                   std::string_view id;
                                   if (!decode(line, c, id) || c.dec < decMin || c.dec > decMax)
                                       return;
                                   const std::size_t n = std::min<std::size_t>(id.size(), 23);
                                   std::memcpy(designation, id.data(), n);
                                   designation[n] = '\0';
                                   c.text = designation;
                                   emit(c);
                               });
                           });
}

} // namespace

std::int16_t writePpmxlStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.ppmxlFolder = request.Ppmxl_path;
    st.ppmxlAccelerator = request.PpmxlIndexPath;
    catalog::TextZoneCatalogue *cat = ppmxl(request.Ppmxl_path, request.PpmxlIndexPath);
    detail = request.Ppmxl_path;
    if (!cat)
        return catalog::PpmxlError::CannotAccess;
    return writeTextZoneStars(frame, *cat, CatalogueCode::Ppmxl, request.Staradv_ppmxlinms != 0, limit, out,
                              [](std::string_view line, ChartStar &c, std::string_view &id) {
                                  return catalog::decodePpmxlChart(line, c.ra, c.dec, c.pmRa, c.pmDec, c.magnitude,
                                                                   id);
                              });
}

std::int16_t writeCmc15Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.cmc15Folder = request.Cmc15_path;
    st.cmc15Accelerator = request.Cmc15IndexPath;
    catalog::TextZoneCatalogue *cat = cmc15(request.Cmc15_path, request.Cmc15IndexPath);
    detail = request.Cmc15_path;
    if (!cat)
        return catalog::Cmc15Error::CannotAccess;
    return writeTextZoneStars(frame, *cat, CatalogueCode::Cmc15, request.Staradv_cmc15inms != 0, limit, out,
                              [](std::string_view line, ChartStar &c, std::string_view &id) {
                                  return catalog::decodeCmc15Chart(line, c.ra, c.dec, c.magnitude, id);
                              });
}

std::int16_t writeGaiaStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                           std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.gaiaFolder = request.Gaia_path;
    catalog::GaiaCatalogue *cat = gaia(request.Gaia_path);
    detail = request.Gaia_path;
    if (!cat)
        return catalog::GaiaError::CannotAccess;
    return writeFieldStars(frame, CatalogueCode::Gaia, false, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar c{};
                               char designation[24];
                               return cat->visit(decMin, decMax, raMin, raMax, [&](const catalog::GaiaStar &s) {
                                   c.ra = s.ra;
                                   c.dec = s.dec;
                                   c.pmRa = s.hasPmRa ? float(s.pmRa) : 0.0f;
                                   c.pmDec = s.hasPmDec ? float(s.pmDec) : 0.0f;
                                   c.magnitude = s.hasG && s.g < 20.0 ? float(s.g) : 20.0f;
                                   std::snprintf(designation, sizeof designation, "%llu",
                                                 static_cast<unsigned long long>(s.sourceId));
                                   c.text = designation;
                                   emit(c);
                               });
                           });
}

namespace {

std::int16_t writeAccZoneStars(const ChartFrame &frame, catalog::AccZoneCatalogue &cat, std::int16_t code,
                               bool withoutMagnitude, float limit, StarOutput out,
                               const std::function<void(const unsigned char *, ChartStar &)> &decode)
{
    return writeFieldStars(frame, code, withoutMagnitude, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar c{};
                               return cat.readRaw(decMin, decMax, raMin, raMax,
                                                  [&](const unsigned char *p, int zone, int number) {
                                                      decode(p, c);
                                                      c.zone = zone;
                                                      // A record that names its own star (running set by
                                                      // the decoder) keeps that number.
                                                      c.running = c.running > 0 ? c.running : number;
                                                      c.number = number;  // the source index
                                                      c.longZone = true;
                                                      emit(c);
                                                  });
                           });
}

} // namespace

std::int16_t writeNomadStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.nomadFolder = request.Nomad_path;
    catalog::AccZoneCatalogue *cat = accZoned(st.nomad, request.Nomad_path, catalog::NomadLayout, catalog::NomadErrors);
    detail = request.Nomad_path;
    if (!cat)
        return catalog::NomadError::CannotAccess;
    const bool blue = request.Staradv_nomadmag != 0;
    catalog::NomadStar n;
    return writeAccZoneStars(frame, *cat, CatalogueCode::Nomad, request.Staradv_nomadinms != 0, limit, out,
                             [&](const unsigned char *p, ChartStar &c) {
                                 catalog::decodeNomadRecord(*cat, p, n);
                                 c = ChartStar{n.ra, n.dec, n.pmRa, n.pmDec, nomadMagnitude(n, blue), 0, 0};
                             });
}

std::int16_t writeUsnoBStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.usnobFolder = request.UsnobPath;
    catalog::AccZoneCatalogue *cat = accZoned(st.usnob, request.UsnobPath, catalog::UsnoBLayout, catalog::UsnoBErrors);
    detail = request.UsnobPath;
    if (!cat)
        return catalog::UsnoBError::CannotAccess;
    const bool red = request.Staradv_usnomagrb != 0;
    catalog::UsnoBStar u;
    return writeAccZoneStars(frame, *cat, CatalogueCode::UsnoB, request.Staradv_usnoinms != 0, limit, out,
                             [&](const unsigned char *p, ChartStar &c) {
                                 catalog::decodeUsnoB(p, u);
                                 // Flags: 1 a proper-motion catalogue, 2 a diffraction spike, 4 YS4.0.
                                 const auto flags = std::uint8_t((u.motionFlag != 0 ? 1 : 0) |
                                                                 (u.diffractionSpike != 0 ? 2 : 0) |
                                                                 (u.ys4 != 0 ? 4 : 0));
                                 c = ChartStar{u.ra, u.dec, u.pmRa, u.pmDec, usnoBMagnitude(u, red), 0, flags};
                                 // The remote query's cache keeps the star's number, minus, in the
                                 // last word (see usnobcache.h): a partial zone names it rightly.
                                 c.running = u.words[19] < 0 ? -u.words[19] : 0;
                             });
}

std::int16_t writeGlieseStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                             std::string &detail)
{
    std::int32_t error = 0;
    const std::vector<GlieseStar> *stars = GlieseStars(request.Catalog_path, error);
    if (!stars) {
        detail = request.Catalog_path;
        return std::int16_t(error);
    }
    // A few thousand stars: each is tested against the field.
    return writeFieldStars(frame, CatalogueCode::Gliese, false, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               for (std::size_t i = 0; i < stars->size(); ++i) {
                                   const GlieseStar &g = (*stars)[i];
                                   const double ra = g.ra2000 / Deg, dec = g.de2000 / Deg;
                                   if (dec < decMin || dec > decMax)
                                       continue;
                                   if (raMin <= raMax ? (ra < raMin || ra > raMax) : (ra < raMin && ra > raMax))
                                       continue;
                                   ChartStar c{};
                                   c.ra = ra;
                                   c.dec = dec;
                                   c.pmRa = g.pmRa2000;
                                   c.pmDec = g.pmDe2000;
                                   c.magnitude = g.vmag > -1000.0f && g.vmag < 20.0f ? g.vmag : 20.0f;
                                   c.number = std::int32_t(i + 1);
                                   c.text = g.designation.c_str();
                                   emit(c);
                               }
                               return std::int16_t(0);
                           });
}

} // namespace detail

namespace {

template <typename Star, typename Decode>
std::int16_t accZoneLookUp(catalog::AccZoneCatalogue *cat, const catalog::AccZoneErrors &errors,
                           const std::string &identifier, Star &star, std::int32_t &error, Decode decode)
{
    if (!cat) {
        error = errors.cannotAccess;
        return -1;
    }
    int zone = 0, number = 0;
    if (!catalog::AccZoneCatalogue::parseIdentifier(identifier, zone, number)) {
        error = errors.badIdentifier;
        return -1;
    }
    unsigned char record[96];
    if (const std::int16_t e = cat->lookUpRaw(zone, number, record)) {
        error = e;
        return -1;
    }
    star = Star{};
    decode(record, star);
    star.zone = zone;
    star.number = number;
    error = 0;
    return 0;
}

} // namespace

std::int16_t LookUpNomad(const std::string &identifier, const std::string &folder, catalog::NomadStar &star,
                         std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    catalog::AccZoneCatalogue *cat =
        accZoned(st.nomad, folder.empty() ? st.nomadFolder : folder, catalog::NomadLayout, catalog::NomadErrors);
    return accZoneLookUp(cat, catalog::NomadErrors, identifier, star, error,
                         [cat](const unsigned char *p, catalog::NomadStar &s) { catalog::decodeNomadRecord(*cat, p, s); });
}

std::int16_t LookUpUsnoB(const std::string &identifier, const std::string &folder, catalog::UsnoBStar &star,
                         std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    return accZoneLookUp(accZoned(st.usnob, folder.empty() ? st.usnobFolder : folder, catalog::UsnoBLayout,
                                  catalog::UsnoBErrors),
                         catalog::UsnoBErrors, identifier, star, error, catalog::decodeUsnoB);
}

std::int16_t NomadEdition(const std::string &folder)
{
    const catalog::AccZoneCatalogue *cat = accZoned(state().nomad, folder, catalog::NomadLayout, catalog::NomadErrors);
    return cat ? (cat->shortEdition() ? 2 : 1) : 0;
}

std::int16_t InfoNOMAD(std::int16_t zone, std::int32_t number, float, float, catalog::NomadStar &star,
                       std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    catalog::AccZoneCatalogue *cat = accZoned(st.nomad, st.nomadFolder, catalog::NomadLayout, catalog::NomadErrors);
    if (!cat) {
        error = catalog::NomadError::CannotAccess;
        return -1;
    }
    unsigned char record[96];
    if (const std::int16_t e = cat->lookUpRaw(zone, number, record)) {
        error = e;
        return -1;
    }
    star = catalog::NomadStar{};
    catalog::decodeNomadRecord(*cat, record, star);
    star.zone = zone;
    star.number = number;
    error = 0;
    return 0;
}

std::int16_t InfoUsnoB(float rightAscension, float declination, std::int32_t sourceIndex, const std::string &folder,
                       catalog::UsnoBStar &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    catalog::AccZoneCatalogue *cat = accZoned(st.usnob, folder.empty() ? st.usnobFolder : folder,
                                              catalog::UsnoBLayout, catalog::UsnoBErrors);
    if (!cat) {
        error = catalog::UsnoBError::CannotAccess;
        return -1;
    }
    // The record `sourceIndex` of the zone under the place, or of a zone beside it (the
    // chart carries stars by proper motion), whose catalogue place lies within Reach.
    constexpr double Reach = 0.1;  // degrees
    const double ra = double(rightAscension) / Deg, dec = double(declination) / Deg;
    const int centre = int(std::floor((dec + 90.0) * 10.0));
    bool damaged = false;
    for (const int zone : {centre, centre - 1, centre + 1}) {
        unsigned char record[96];
        const std::int16_t e = cat->lookUpRaw(zone, sourceIndex, record);
        if (e == catalog::UsnoBError::DataRead)
            damaged = true;
        if (e != 0)
            continue;
        catalog::UsnoBStar u;
        catalog::decodeUsnoB(record, u);
        double dra = std::fabs(u.ra - ra);
        dra = std::min(dra, 360.0 - dra) * std::cos(dec * Deg);
        if (std::fabs(u.dec - dec) > Reach || dra > Reach)
            continue;
        star = u;
        star.zone = zone;
        star.number = sourceIndex;
        error = 0;
        return 0;
    }
    error = damaged ? catalog::UsnoBError::DataRead : catalog::UsnoBError::NotFound;
    return -1;
}

namespace {

// The star of `identifier` among the lines of a text-zoned catalogue near the place
// (radians) the chart showed it. The chart carries stars by proper motion: a few
// arcminutes around are read.
template <class Star>
std::int16_t textZoneLookUp(catalog::TextZoneCatalogue *cat, const catalog::TextZoneErrors &errors,
                            const std::string &identifier, float rightAscension, float declination, Star &star,
                            std::int32_t &error, bool (*decode)(std::string_view, Star &))
{
    if (!cat) {
        error = errors.cannotAccess;
        return -1;
    }
    constexpr double Reach = 0.2;  // degrees
    double raMin, raMax, decMin, decMax;
    detail::fieldBounds(rightAscension, declination, Reach * Deg, raMin, raMax, decMin, decMax);
    bool found = false;
    Star p;
    const std::int16_t e = cat->readLines(decMin, decMax, raMin, raMax, [&](std::string_view line, int) {
        if (!found && decode(line, p) && p.id == identifier) {
            star = p;
            found = true;
        }
    });
    if (found) {
        error = 0;
        return 0;
    }
    error = e != 0 ? e : errors.notFound;
    return -1;
}

// One accelerator row, written to `accelerator` + ".part", which replaces the accelerator
// only at the last call; the first piece starts a new part file. The piece runs on a
// rebuild's worker thread: it reads through descriptors of its own (a test's layer is
// shared, and used under the lock), and replaces the accelerator and drops the catalogue
// that used the old one under the lock.
std::int16_t acceleratorPiece(std::unique_ptr<catalog::TextZoneCatalogue> PublishedState::*slot,
                              const std::string &folder, const std::string &accelerator,
                              std::vector<catalog::TextBand> (*bands)(), catalog::TextZoneCatalogue::RaOf raOf,
                              const catalog::TextZoneErrors &errors, std::int16_t writeError,
                              std::int16_t zonesError, int index, bool lastCall, std::int32_t &error)
{
    if (index < 0 || accelerator.empty()) {
        error = zonesError;
        return -1;
    }
    const std::string partPath = accelerator + ".part";
    if (index == 0)
        std::remove(partPath.c_str());
    catalog::SystemFileLayer own;
    auto lock = lockPublished();
    catalog::FileLayer *layer = state().layer;
    if (layer == &state().system) {
        layer = &own;
        lock.unlock();
    }
    catalog::TextZoneCatalogue cat(*layer, bands(), raOf, errors);
    // A folder without any file of the catalogue would give an index of empty zones that
    // replaces a good one: refused on every piece, so the old index stays.
    if (!cat.open(folder, std::string())) {
        std::remove(partPath.c_str());
        error = errors.cannotAccess;
        return -1;
    }
    if (const std::int16_t e = cat.writeAcceleratorRow(index, partPath)) {
        error = e == errors.accelerator ? writeError : e;
        return -1;
    }
    if (lastCall) {
        if (!lock.owns_lock())
            lock.lock();
        // An index the program remakes: renamed by the writer's rules (never over a FIFO,
        // a device or a read-only file), not flushed.
        if (!files::ReplaceWithWritten(partPath, accelerator, files::Durability::Scratch)) {
            error = writeError;
            return -1;
        }
        (state().*slot).reset();  // reopened with the new accelerator
        state().system.closeAll(); // no descriptor of the replaced file stays open
    }
    error = 0;
    return 0;
}

} // namespace

std::int16_t InfoPpmxl(const std::string &identifier, float rightAscension, float declination,
                       catalog::PpmxlStar &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    return textZoneLookUp(ppmxl(st.ppmxlFolder, st.ppmxlAccelerator), catalog::PpmxlErrors, identifier,
                          rightAscension, declination, star, error, catalog::decodePpmxl);
}

namespace {

// The folder and accelerator of the last chart request, copied under the lock.
void foldersOf(const std::string PublishedState::*folder, const std::string PublishedState::*accelerator,
               std::string &f, std::string &a)
{
    const auto lock = lockPublished();
    f = state().*folder;
    a = state().*accelerator;
}

} // namespace

std::int16_t ComputePpmxlAccelerator(std::int16_t lastCall, std::int16_t hemisphere, std::int16_t band,
                                     std::int16_t part, std::int32_t &error)
{
    std::string folder, accelerator;
    foldersOf(&PublishedState::ppmxlFolder, &PublishedState::ppmxlAccelerator, folder, accelerator);
    return acceleratorPiece(&PublishedState::ppmxl, folder, accelerator, catalog::ppmxlBands, catalog::ppmxlRa,
                            catalog::PpmxlErrors, catalog::PpmxlError::AcceleratorWrite,
                            catalog::PpmxlError::Zones, catalog::ppmxlBandIndex(hemisphere, band, part),
                            lastCall != 0, error);
}

std::int16_t InfoCmc15(const std::string &identifier, float rightAscension, float declination,
                       catalog::Cmc15Star &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    return textZoneLookUp(cmc15(st.cmc15Folder, st.cmc15Accelerator), catalog::Cmc15Errors, identifier,
                          rightAscension, declination, star, error, catalog::decodeCmc15);
}

std::int16_t ComputeCmc15Accelerator(std::int16_t lastCall, std::int16_t zone, std::int32_t &error)
{
    std::string folder, accelerator;
    foldersOf(&PublishedState::cmc15Folder, &PublishedState::cmc15Accelerator, folder, accelerator);
    return acceleratorPiece(&PublishedState::cmc15, folder, accelerator, catalog::cmc15Bands, catalog::cmc15Ra,
                            catalog::Cmc15Errors, catalog::Cmc15Error::AcceleratorWrite, catalog::Cmc15Error::Zones,
                            zone >= 0 && zone < catalog::Cmc15Zones ? zone : -1, lastCall != 0, error);
}

std::int16_t GetGaiaCatalogueType()
{
    const auto lock = lockPublished();
    catalog::GaiaCatalogue *cat = gaia(state().gaiaFolder);
    return cat ? cat->edition() : 0;
}

namespace {

bool gaiaSourceId(const std::string &identifier, std::uint64_t &id)
{
    const auto r = std::from_chars(identifier.data(), identifier.data() + identifier.size(), id);
    return !identifier.empty() && r.ec == std::errc() && r.ptr == identifier.data() + identifier.size();
}

} // namespace

std::int16_t InfoGaia(const std::string &identifier, double rightAscension, double declination,
                      catalog::GaiaStar &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::GaiaCatalogue *cat = gaia(state().gaiaFolder);
    std::uint64_t id = 0;
    if (!cat) {
        error = catalog::GaiaError::CannotAccess;
        return -1;
    }
    if (!gaiaSourceId(identifier, id)) {
        error = catalog::GaiaError::NotFound;
        return -1;
    }
    const std::int16_t e = cat->lookUp(id, rightAscension / Deg, declination / Deg, star);
    error = e;
    return e == 0 ? 0 : -1;
}

std::int16_t InfoTrovikVar(const std::string &identifier, catalog::GaiaVariability &record, std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::GaiaCatalogue *cat = gaia(state().gaiaFolder);
    std::uint64_t id = 0;
    bool listed = false;
    if (!cat || !gaiaSourceId(identifier, id)) {
        error = catalog::GaiaError::Variability;
        return -1;
    }
    if (const std::int16_t e = cat->variability(id, record, listed)) {
        error = e;
        return -1;
    }
    error = 0;
    return listed ? 1 : 0;
}

void UseGaiaFolder(const std::string &folder)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.gaiaFolder = folder;
    st.gaia.reset();
}

void UseCmc15Folders(const std::string &folder, const std::string &accelerator)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.cmc15Folder = folder;
    st.cmc15Accelerator = accelerator;
    st.cmc15.reset();
}

void UsePpmxlFolders(const std::string &folder, const std::string &accelerator)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.ppmxlFolder = folder;
    st.ppmxlAccelerator = accelerator;
    st.ppmxl.reset();
}

namespace {

std::int16_t urat1Record(catalog::ZonedCatalogue *cat, int zone, std::int32_t number, catalog::Urat1Star &star,
                         std::int32_t &error)
{
    if (!cat) {
        error = catalog::Urat1Error::CannotAccess;
        return -1;
    }
    unsigned char record[catalog::Urat1RecordSize];
    const std::int16_t e = cat->lookUpRaw(zone, number, record);
    error = e;
    if (e != 0)
        return -1;
    star = catalog::Urat1Star{};
    catalog::decodeUrat1(record, star);
    star.zone = zone;
    star.number = number;
    return 0;
}

} // namespace

std::int16_t LookUpUrat1(const std::string &identifier, const std::string &folder, catalog::Urat1Star &star,
                         std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::ZonedCatalogue *cat = zoned(state().urat1, folder.empty() ? state().urat1Folder : folder,
                                         catalog::Urat1Layout, catalog::Urat1Errors);
    int zone = 0, number = 0;
    if (cat && !cat->parseIdentifier(identifier, zone, number)) {
        error = catalog::Urat1Error::NotFound;
        return -1;
    }
    return urat1Record(cat, zone, number, star, error);
}

std::int16_t InfoUrat1(std::int16_t zone, std::int32_t number, float, float, catalog::Urat1Star &star,
                       std::int32_t &error)
{
    const auto lock = lockPublished();
    return urat1Record(zoned(state().urat1, state().urat1Folder, catalog::Urat1Layout, catalog::Urat1Errors),
                       zone, number, star, error);
}

std::int16_t InfoUcac3(std::int16_t zone, std::int32_t number, float, float, catalog::Ucac3Star &star,
                       std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::ZonedCatalogue *cat = zoned(state().ucac3, state().ucac3Folder, catalog::Ucac3Layout, Ucac3Errors);
    if (!cat) {
        error = Ucac3Errors.cannotAccess;
        return -1;
    }
    unsigned char record[catalog::Ucac3RecordSize];
    error = cat->lookUpRaw(zone, number, record);
    if (error != 0)
        return -1;
    star = catalog::Ucac3Star{};
    catalog::decodeUcac3(record, star);
    star.zone = zone;
    star.number = number;
    return 0;
}

std::int16_t InfoUcac2(std::int32_t number, float, float, catalog::Ucac2Star &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::ZonedCatalogue *cat = zoned(state().ucac2, state().ucac2Folder, catalog::Ucac2Layout, Ucac2Errors);
    if (!cat) {
        error = Ucac2Errors.cannotAccess;
        return -1;
    }
    int zone = 0, running = 0;
    if (cat->recordsBefore(1) < 0) {
        error = Ucac2Errors.dataRead;
        return -1;
    }
    if (!cat->locateNumber(number, zone, running)) {
        error = Ucac2Errors.notFound;
        return -1;
    }
    unsigned char record[catalog::Ucac2RecordSize];
    error = cat->lookUpRaw(zone, running, record);
    if (error != 0)
        return -1;
    star = catalog::Ucac2Star{};
    catalog::decodeUcac2(record, star);
    star.number = number;
    return 0;
}

std::int16_t LookUpUcac4(const std::string &identifier, const std::string &folder,
                         catalog::Ucac4Star &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    int zone = 0, number = 0;
    if (!catalog::Ucac4Catalogue::parseIdentifier(identifier, zone, number)) {
        error = catalog::Ucac4Error::NotFound;
        return -1;
    }
    catalog::Ucac4Catalogue *cat = ucac4(folder.empty() ? state().ucac4Folder : folder);
    if (!cat) {
        error = catalog::Ucac4Error::CannotAccess;
        return -1;
    }
    const std::int16_t e = cat->lookUp(zone, number, star);
    if (e != 0) {
        error = e;
        return -1;
    }
    error = 0;
    return 0;
}

std::int16_t InfoUcac4(std::int16_t zone, std::int32_t number, float, float,
                       catalog::Ucac4Star &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::Ucac4Catalogue *cat = ucac4(state().ucac4Folder);
    if (!cat) {
        error = catalog::Ucac4Error::CannotAccess;
        return -1;
    }
    const std::int16_t e = cat->lookUp(zone, number, star);
    error = e;
    return e == 0 ? 0 : -1;
}

namespace detail {

void keepSearchFolders(const ChartRequest &request)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    st.ucac3Folder = request.Ucac3_path;
    st.ucac4Folder = request.Ucac4_path;
    st.urat1Folder = request.Urat1_path;
    st.nomadFolder = request.Nomad_path;
}

} // namespace detail

namespace {

// The place the chart gives a star (degrees, mas/yr with RA x cos Dec, as ChartStar holds
// them), in radians: carried from its epoch to the last chart computation's by the same
// expressions as writeFieldStars, so that its single-precision angles select the drawn star;
// or its catalogue place.
void searchPlace(const ChartStar &s, bool properMotion, double &ra, double &dec)
{
    double r = s.ra * Deg, d = s.dec * Deg;
    if (properMotion) {
        const double t = (catalog::libraryStore().lastEpoch - 2000.0) - (s.epoch - 2000.0);
        const double cd0 = std::cos(s.dec * Deg);
        d = (s.dec + s.pmDec * MasToDeg * t) * Deg;
        r = (s.ra + (cd0 > 1e-9 ? s.pmRa / cd0 : 0.0) * MasToDeg * t) * Deg;
    }
    if (r < 0.0)
        r += 2.0 * M_PI;
    else if (r >= 2.0 * M_PI)
        r -= 2.0 * M_PI;
    ra = r;
    dec = d;
}

// Record `number` of `zone` of a zoned catalogue, or with `overCatalogue` the star `number`
// counted over the whole catalogue. 0, else -1 with `error` (0: no such star).
std::int16_t zonedRecord(const std::string &folder, std::unique_ptr<catalog::ZonedCatalogue> &slot,
                         const catalog::ZoneLayout &layout, const catalog::ZoneErrors &errors,
                         std::int32_t cannotOpen, bool overCatalogue, int zone, std::int64_t number,
                         unsigned char *record, std::int32_t &error)
{
    error = 0;
    catalog::ZonedCatalogue *cat = folder.empty() ? nullptr : zoned(slot, folder, layout, errors);
    if (!cat) {
        error = cannotOpen;
        return -1;
    }
    if (overCatalogue) {
        if (cat->recordsBefore(1) < 0) {
            error = errors.dataRead;
            return -1;
        }
        int running = 0;
        if (!cat->locateNumber(number, zone, running))
            return -1;
        // The count runs through every zone before the star's (none of them is empty in the
        // catalogue): without one of them these files cannot say which star it is.
        for (int z = 1; z < zone; ++z)
            if (cat->recordsBefore(z + 1) == cat->recordsBefore(z))
                return -1;
        number = running;
    }
    if (number < 1 || number > std::numeric_limits<int>::max())
        return -1;
    const std::int16_t e = cat->lookUpRaw(zone, int(number), record);
    if (e != 0) {
        error = e == errors.notFound ? 0 : e;
        return -1;
    }
    return 0;
}

// The record of USNO-B1.0 star `number` of `zone`. In the published files it is the record
// of that rank; in the remote query's cache each record keeps its star's number, minus, in
// its last word, and a zone holds some stars only, in right-ascension order, which is the
// order of the catalogue's numbers: the record naming the star is found by bisection.
std::int16_t usnoBRecord(catalog::AccZoneCatalogue &cat, int zone, std::int32_t number, unsigned char *record)
{
    const catalog::AccZoneErrors &errors = cat.errors();
    auto named = [&](std::int64_t rank) {
        const std::int32_t mark = catalog::le32(record + 76);
        return mark < 0 ? -std::int64_t(mark) : rank;
    };
    std::int16_t e = cat.lookUpRaw(zone, number, record);
    if (e == 0 && named(number) == number)
        return 0;
    if (e != 0 && e != errors.notFound)
        return e;
    const std::int64_t count = cat.recordCount(zone);
    if (count < 0)
        return count == -2 ? errors.dataRead : errors.notFound;
    std::int64_t lo = 1, hi = count;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if ((e = cat.lookUpRaw(zone, int(mid), record)) != 0)
            return e;
        const std::int64_t n = named(mid);
        if (n == number)
            return 0;
        if (n < number)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return errors.notFound;
}

// A star of a zoned catalogue (UCAC3, UCAC4, URAT1) by identifier, at the chart's place.
std::int16_t zonedSearch(std::string PublishedState::*folder,
                         std::unique_ptr<catalog::ZonedCatalogue> PublishedState::*slot,
                         const catalog::ZoneLayout &layout, const catalog::ZoneErrors &errors, std::int32_t cannotOpen,
                         void (*toChartStar)(const unsigned char *, ChartStar &), bool overCatalogue, std::int16_t zone,
                         std::int32_t number, std::int16_t properMotion, double &ra, double &dec, std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    ra = dec = 0.0;
    unsigned char record[std::max({catalog::Ucac3RecordSize, catalog::Ucac4RecordSize, catalog::Urat1RecordSize})];
    if (zonedRecord(st.*folder, st.*slot, layout, errors, cannotOpen, overCatalogue, zone, number, record, error) != 0)
        return -1;
    ChartStar s{};
    toChartStar(record, s);
    searchPlace(s, properMotion != 0, ra, dec);
    return 0;
}

} // namespace

std::int16_t SearchUCAC3ByID(std::int16_t form, std::int16_t zone, std::int32_t number, std::int16_t properMotion,
                             double &ra, double &dec, std::int32_t &error)
{
    return zonedSearch(&PublishedState::ucac3Folder, &PublishedState::ucac3, catalog::Ucac3Layout, Ucac3Errors,
                       CannotOpenUcac3, ucac3ChartStar, form == 0, zone, number, properMotion, ra, dec, error);
}

std::int16_t SearchUCAC4ByID(std::int16_t form, std::int16_t zone, std::int32_t number, std::int16_t properMotion,
                             double &ra, double &dec, std::int32_t &error)
{
    return zonedSearch(&PublishedState::ucac4Folder, &PublishedState::ucac4Zones, catalog::Ucac4Layout,
                       catalog::ZoneErrors{}, CannotOpenUcac4, detail::ucac4ChartStar, form == 0, zone, number,
                       properMotion, ra, dec, error);
}

std::int16_t SearchURAT1(std::int16_t zone, std::int32_t number, std::int16_t properMotion, double &ra, double &dec,
                         std::int32_t &error)
{
    return zonedSearch(&PublishedState::urat1Folder, &PublishedState::urat1, catalog::Urat1Layout,
                       catalog::Urat1Errors, CannotOpenUrat1, detail::urat1ChartStar, false, zone, number,
                       properMotion, ra, dec, error);
}

std::int16_t SearchNOMAD(std::int16_t properMotion, std::int16_t zone, std::int32_t number, double &ra, double &dec,
                         std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    ra = dec = 0.0;
    error = 0;
    catalog::AccZoneCatalogue *cat = accZoned(st.nomad, st.nomadFolder, catalog::NomadLayout, catalog::NomadErrors);
    if (!cat) {
        error = CannotOpenNomad;
        return -1;
    }
    unsigned char record[96];
    if (const std::int16_t e = cat->lookUpRaw(zone, number, record)) {
        error = e == catalog::NomadErrors.notFound ? 0 : e;
        return -1;
    }
    catalog::NomadStar n;
    catalog::decodeNomadRecord(*cat, record, n);
    const ChartStar s{n.ra, n.dec, n.pmRa, n.pmDec, 0.0f, 0, 0};
    searchPlace(s, properMotion != 0, ra, dec);
    return 0;
}

std::int16_t SearchUsnoB(const char *folder, std::int16_t zone, std::int32_t number, double &ra, double &dec,
                         std::int32_t &error)
{
    const auto lock = lockPublished();
    PublishedState &st = state();
    ra = dec = 0.0;
    error = 0;
    catalog::AccZoneCatalogue *cat =
        accZoned(st.usnob, folder ? std::string(folder) : std::string(), catalog::UsnoBLayout, catalog::UsnoBErrors);
    if (!cat) {
        error = CannotOpenUsnoB;
        return -1;
    }
    unsigned char record[96];
    if (const std::int16_t e = usnoBRecord(*cat, zone, number, record)) {
        error = e == catalog::UsnoBErrors.notFound ? 0 : e;
        return -1;
    }
    catalog::UsnoBStar u;
    catalog::decodeUsnoB(record, u);
    // The chart moves every USNO-B1.0 star by its proper motion.
    const ChartStar s{u.ra, u.dec, u.pmRa, u.pmDec, 0.0f, 0, 0};
    searchPlace(s, true, ra, dec);
    return 0;
}

namespace {

catalog::Ucac1Catalogue *ucac1(const std::string &path)
{
    PublishedState &s = state();
    if (s.ucac1 && s.ucac1->path() == path)
        return s.ucac1.get();
    s.ucac1 = std::make_unique<catalog::Ucac1Catalogue>(*s.layer);
    if (path.empty() || !s.ucac1->open(path))
        s.ucac1.reset();
    return s.ucac1.get();
}

// "loneos.phot" of a data folder, read again when its size
// changes; nullptr with `error` when it does not read.
const catalog::LoneosCatalogue *loneos(const std::string &folder, std::int32_t &error)
{
    PublishedState &s = state();
    const std::string path = folder.empty() ? std::string("loneos.phot") : folder + "/loneos.phot";
    const std::int64_t size = s.layer->size(path);
    if (!s.loneos || s.loneos->path() != path || s.loneosSize != size) {
        s.loneos = std::make_unique<catalog::LoneosCatalogue>(*s.layer);
        s.loneosSize = size;
        s.loneosError = s.loneos->open(path);
    }
    error = s.loneosError;
    return s.loneosError == 0 ? s.loneos.get() : nullptr;
}

} // namespace

namespace detail {

std::int16_t writeUcac1Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    state().ucac1Path = request.Ucac1_path;
    catalog::Ucac1Catalogue *cat = ucac1(request.Ucac1_path);
    detail = request.Ucac1_path;
    if (!cat)
        return catalog::Ucac1Error::CannotAccess;
    // Staradv_ucacpm: proper motions of UCAC1 and UCAC2 applied or not.
    const bool properMotion = request.Staradv_ucacpm != 0;
    return writeFieldStars(frame, CatalogueCode::Ucac1, false, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar c{};
                               char designation[24];
                               return cat->readField(decMin, decMax, raMin, raMax, [&](const catalog::Ucac1Star &s) {
                                   c.ra = s.ra;
                                   c.dec = s.dec;
                                   c.pmRa = properMotion ? s.pmRa : 0.0f;
                                   c.pmDec = properMotion ? s.pmDec : 0.0f;
                                   c.magnitude = s.magnitude;
                                   c.number = s.number;
                                   std::snprintf(designation, sizeof designation, "%d", int(s.number));
                                   c.text = designation;
                                   emit(c);
                               });
                           });
}

std::int16_t writeLoneosStars(const ChartFrame &frame, const ChartRequest &request, float limit,
                              StarOutput out, std::string &detail)
{
    const auto lock = lockPublished();
    std::int32_t error = 0;
    const catalog::LoneosCatalogue *cat = loneos(request.Catalog_path, error);
    detail = request.Catalog_path + "/loneos.phot";
    if (!cat)
        return std::int16_t(error);
    return writeFieldStars(frame, CatalogueCode::Loneos, false, limit, out,
                           [&](double decMin, double decMax, double raMin, double raMax, const ChartEmit &emit) {
                               ChartStar c{};
                               cat->readField(decMin, decMax, raMin, raMax, [&](const catalog::LoneosStar &s) {
                                   c.ra = s.ra;
                                   c.dec = s.dec;
                                   c.magnitude = s.v > -1000.0f && s.v < 20.0f ? s.v : 20.0f;
                                   c.number = s.line;
                                   c.text = s.name.c_str();
                                   emit(c);
                               });
                               return std::int16_t(0);
                           });
}

} // namespace detail

std::int16_t InfoUcac1(std::int32_t number, float, float, catalog::Ucac1Star &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    catalog::Ucac1Catalogue *cat = ucac1(state().ucac1Path);
    if (!cat) {
        error = catalog::Ucac1Error::CannotAccess;
        return -1;
    }
    catalog::Ucac1Star s;
    error = cat->lookUp(number, s);
    if (error != 0)
        return -1;
    star = s;
    return 0;
}

void UseUcac1File(const std::string &path)
{
    const auto lock = lockPublished();
    state().ucac1Path = path;
    state().ucac1.reset();
}

std::int16_t InfoLoneos(const std::string &identifier, float rightAscension, float declination,
                        catalog::LoneosStar &star, std::int32_t &error)
{
    const auto lock = lockPublished();
    const catalog::LoneosCatalogue *cat = loneos(catalog::libraryStore().folder(), error);
    if (!cat)
        return -1;
    const catalog::LoneosStar *s = cat->find(identifier, double(rightAscension) / Deg, double(declination) / Deg);
    if (!s) {
        error = catalog::LoneosError::NotFound;
        return -1;
    }
    star = *s;
    error = 0;
    return 0;
}

std::int16_t SearchLoneos(const char *name, double &ra, double &dec, std::int32_t &error)
{
    const auto lock = lockPublished();
    const catalog::LoneosCatalogue *cat = loneos(catalog::libraryStore().folder(), error);
    if (!cat)
        return -1;
    const catalog::LoneosStar *s = cat->findLoose(name ? name : "");
    if (!s) {
        error = catalog::LoneosError::NotFound;
        return -1;
    }
    ra = s->ra * Deg;
    dec = s->dec * Deg;
    error = 0;
    return 0;
}

bool PublishedCatalogueReadable(std::int16_t code, const ChartRequest &request)
{
    const auto lock = lockPublished();
    if (code == CatalogueCode::Ucac4)
        return !request.Ucac4_path.empty() && ucac4(request.Ucac4_path) != nullptr;
    if (code == CatalogueCode::Ucac3)
        return !request.Ucac3_path.empty() &&
               zoned(state().ucac3, request.Ucac3_path, catalog::Ucac3Layout, Ucac3Errors) != nullptr;
    if (code == CatalogueCode::Ucac2)
        return !request.Ucac2_path.empty() &&
               zoned(state().ucac2, request.Ucac2_path, catalog::Ucac2Layout, Ucac2Errors) != nullptr;
    if (code == CatalogueCode::Nomad)
        return accZoned(state().nomad, request.Nomad_path, catalog::NomadLayout, catalog::NomadErrors) != nullptr;
    if (code == CatalogueCode::UsnoA)
        return UsnoAReadable(request);
    if (code == CatalogueCode::UsnoB)
        return accZoned(state().usnob, request.UsnobPath, catalog::UsnoBLayout, catalog::UsnoBErrors) != nullptr;
    if (code == CatalogueCode::Ppmxl)
        return !request.Ppmxl_path.empty() && ppmxl(request.Ppmxl_path, request.PpmxlIndexPath) != nullptr;
    if (code == CatalogueCode::Gaia)
        return gaia(request.Gaia_path) != nullptr;
    if (code == CatalogueCode::Cmc15)
        return cmc15(request.Cmc15_path, request.Cmc15IndexPath) != nullptr;
    if (code == CatalogueCode::Ucac1)
        return ucac1(request.Ucac1_path) != nullptr;
    if (code == CatalogueCode::Loneos) {
        std::int32_t error = 0;
        return loneos(request.Catalog_path, error) != nullptr;
    }
    if (code == CatalogueCode::Urat1)
        return !request.Urat1_path.empty() &&
               zoned(state().urat1, request.Urat1_path, catalog::Urat1Layout, catalog::Urat1Errors) != nullptr;
    if (code == CatalogueCode::Gliese) {
        std::int32_t error = 0;
        return GlieseStars(request.Catalog_path, error) != nullptr;
    }
    return false;
}

void ForgetPublishedCatalogues()
{
    const auto lock = lockPublished();
    PublishedState &s = state();
    SetPublishedFileLayer(s.layer == &s.system ? nullptr : s.layer);
}

void SetPublishedFileLayer(catalog::FileLayer *layer)
{
    const auto lock = lockPublished();
    PublishedState &s = state();
    s.ucac4.reset();
    s.ucac4Zones.reset();
    s.ucac3.reset();
    s.ucac2.reset();
    s.urat1.reset();
    s.ppmxl.reset();
    s.cmc15.reset();
    s.gaia.reset();
    s.nomad.reset();
    s.usnob.reset();
    s.ucac1.reset();
    s.loneos.reset();
    s.system.closeAll();
    s.layer = layer ? layer : &s.system;
}

} // namespace vur
