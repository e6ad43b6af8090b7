#include "chart/interaction/picking.h"

#include "chart/layers/asterisms.h"
#include "chart/layers/extendedobjects.h"
#include "chart/painter/shownobjects.h"
#include "chart/solarsystem/analemma.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/solarsystem/trajectories.h"
#include "core/textcodec.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace qor::chart {

namespace {

constexpr float kRadius = 0.03f;
// The pre-selection over the packed positions keeps every record whose single-precision
// offsets lie within a slightly larger square; the exact test follows on those alone.
constexpr float kCandidateBox = 0.0305f;

// Distance of an entry: double precision, the offsets taken as given.
double distanceOf(double px, double py, double x, double y)
{
    const double dx = px - x;
    const double dy = py - y;
    return std::sqrt(dx * dx + dy * dy);
}

bool withinRadius(double d) { return static_cast<float>(d) < kRadius; }

// The best entry of one list: the first kept entry, then only a strictly nearer one.
struct Best {
    int index = -1;
    double distance = 0.0;
    PlanePoint plane;
    void offer(int i, double d, PlanePoint p)
    {
        if (!withinRadius(d))
            return;
        if (index < 0 || d < distance) {
            index = i;
            distance = d;
            plane = p;
        }
    }
};

} // namespace

void SetDesignation(vur::ChartObject &o, const QString &text)
{
    std::memset(o.Designation, 0, sizeof o.Designation);
    const QByteArray bytes = text.left(int(sizeof o.Designation)).toLatin1();
    std::memcpy(o.Designation, bytes.constData(), std::min<std::size_t>(bytes.size(), sizeof o.Designation));
}

QString DesignationText(const vur::ChartObject &o)
{
    return core::decodeCatalogueField(o.Designation, sizeof o.Designation);
}

float RoundMagnitude(double magnitude, int decimals)
{
    const double scale = decimals == 2 ? 100.0 : 10.0;
    return static_cast<float>(std::nearbyint(magnitude * scale) / scale);
}

QString ObjectPicker::JulianDayText(double jd)
{
    return QLocale().toString(jd, 'g', QLocale::FloatingPointShortest);
}

void ObjectPicker::ResetCurrentObject()
{
    CurrentObject = vur::ChartObject{};
    CurrentObject.RightAscension = -1000.0;
}

PlanePoint ObjectPicker::project(double ra, double de, const ChartView &v) const
{
    const SkyPoint shown = shownPlace ? shownPlace(ra, de) : SkyPoint{ra, de};
    return m_sky.equatorialToPlane(shown, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits);
}

bool ObjectPicker::PickObjectAt(float x, float y, const ChartView &view, const PickSources &src,
                                const PickSettings &s, const PickFilter &filter)
{
    const double px = (double(x) - view.ScreenCentreX) / view.Scale;
    const double py = (double(view.ScreenCentreY) - y) / view.Scale;

    // Source 1: the chart objects, preferred class first.
    bool chartFound = false;
    double chartBest = 0.0;
    bool chartBestPreferred = false;
    if (src.chartObjects && src.chartObjects->count > 0) {
        const ChartObjectList &list = *src.chartObjects;
        const int n = std::min<int>(list.count, list.capacity());
        const bool dsoFirst = s.Display_identify_DSO_first == 1;
        auto examine = [&](int i) {
            const vur::ChartObject &o = list.records[std::size_t(i)];
            // The two offsets rounded to single precision before squaring.
            const float dx = static_cast<float>(px - o.X);
            const float dy = static_cast<float>(py - o.Y);
            double d = std::sqrt(double(dx) * dx + double(dy) * dy);
            // Filtered deep-sky objects are never picked, nor user-catalogue objects not shown.
            if (withinRadius(d)
                && (LeftOutByDeepSkyFilter(o, filter.active, filter.passes)
                    || (!filter.userCatalogues && o.Catalogue == vur::CatalogueCode::UserCatalogue)))
                d = 0.06;
            if (!withinRadius(d))
                return;
            const bool nonStar = o.Kind != 0;
            const bool preferred = dsoFirst ? nonStar : !nonStar;
            bool replace = false;
            if (!chartFound)
                replace = true;
            else if (preferred && !chartBestPreferred)
                replace = true;
            else if (preferred == chartBestPreferred && d < chartBest)
                replace = true;
            if (!replace)
                return;
            chartFound = true;
            chartBest = d;
            chartBestPreferred = preferred;
            PickedObject = o;
        };
        const bool packed = int(list.PackedX.size()) == list.count && int(list.PackedY.size()) == list.count;
        if (packed) {
            const float fx = static_cast<float>(px);
            const float fy = static_cast<float>(py);
            const float *X = list.PackedX.data();
            const float *Y = list.PackedY.data();
            constexpr int kBlock = 256;
            for (int base = 0; base < n; base += kBlock) {
                const int end = std::min(n, base + kBlock);
                // Branch-free test of a block; the exact rules run only on its hits. A whole
                // block has a fixed count, which the compiler turns into packed compares.
                int hits = 0;
                if (end - base == kBlock) {
                    const float *bx = X + base;
                    const float *by = Y + base;
                    for (int i = 0; i < kBlock; ++i)
                        hits += int(std::fabs(fx - bx[i]) < kCandidateBox) & int(std::fabs(fy - by[i]) < kCandidateBox);
                } else {
                    for (int i = base; i < end; ++i)
                        hits += int(std::fabs(fx - X[i]) < kCandidateBox) & int(std::fabs(fy - Y[i]) < kCandidateBox);
                }
                if (hits == 0)
                    continue;
                for (int i = base; i < end; ++i)
                    if (std::fabs(fx - X[i]) < kCandidateBox && std::fabs(fy - Y[i]) < kCandidateBox)
                        examine(i);
            }
        } else {
            for (int i = 0; i < n; ++i)
                examine(i);
        }
    }

    // Sources 2 to 10: the nearest entry of each.
    enum { Bodies = 2, Asteroids, AsteroidTrack, Trajectory, NaturalSat, Asterism, Extended, Analemma, ArtSat };
    Best best[11];
    if (s.Solsys_display == 1 && src.bodies)
        for (int b = 0; b < SolarBodyCount; ++b) {
            const PlanePoint p = project(src.bodies->RightAscension[b], src.bodies->Declination[b], view);
            best[Bodies].offer(b, distanceOf(px, py, p.x, p.y), p);
        }
    if (s.Solsys_ac == 1 && src.asteroidsComets)
        for (int i = 0; i < int(src.asteroidsComets->size()); ++i) {
            const AsteroidCometPlace &a = (*src.asteroidsComets)[std::size_t(i)];
            if (a.ShowPosition)
                best[Asteroids].offer(i, distanceOf(px, py, a.X, a.Y), {a.X, a.Y});
        }
    if (s.Solsys_paths == 1 && src.asteroidCometTrack)
        for (int i = 0; i < int(std::min<std::size_t>(src.asteroidCometTrack->size(), 1000)); ++i) {
            const AsteroidCometTrackPoint &a = (*src.asteroidCometTrack)[std::size_t(i)];
            best[AsteroidTrack].offer(i, distanceOf(px, py, a.X, a.Y), {a.X, a.Y});
        }
    if (s.Solsys_paths == 1 && src.trajectoryPoints)
        for (int i = 0; i < src.trajectoryPoints->used(); ++i) {
            const TrajectoryPoint &t = src.trajectoryPoints->entries[std::size_t(i)];
            best[Trajectory].offer(i, distanceOf(px, py, t.X, t.Y), {t.X, t.Y});
        }
    if (s.Solsys_display == 1 && src.naturalSatellites)
        for (int i = 0; i < src.naturalSatellites->count(); ++i) {
            const NaturalSatellitePoint &t = src.naturalSatellites->entries[std::size_t(i)];
            best[NaturalSat].offer(i, distanceOf(px, py, t.X, t.Y), {t.X, t.Y});
        }
    if (s.Display_asterisms == 1 && src.asterisms)
        for (int i = 0; i < std::min(src.asterisms->Count(), AsterismTable::Capacity); ++i) {
            const chart::Asterism &a = src.asterisms->entries[std::size_t(i)];
            const PlanePoint p = project(a.RightAscension, a.Declination, view);
            best[Asterism].offer(i, distanceOf(px, py, p.x, p.y), p);
        }
    if (s.Display_deepsky == 1 && s.Deepsky_extobj == 1 && src.extendedObjects)
        for (int i = 0; i < src.extendedObjects->Count(); ++i) {
            const ExtendedObjectEntry &e = src.extendedObjects->entries[std::size_t(i)];
            const PlanePoint p = project(e.RightAscension, e.Declination, view);
            best[Extended].offer(i, distanceOf(px, py, p.x, p.y), p);
        }
    if (s.Solsys_display == 1 && s.Solsys_analemma_sun == 1 && src.analemmaPoints)
        for (int i = 0; i < std::min<int>(src.analemmaPoints->count, AnalemmaPointTable::Capacity); ++i) {
            const AnalemmaPoint &a = src.analemmaPoints->entries[std::size_t(i)];
            const PlanePoint p = project(a.RightAscension, a.Declination, view);
            best[Analemma].offer(i, distanceOf(px, py, p.x, p.y), p);
        }
    if (s.Display_artificial_satellites == 1 && src.artificialSatellites)
        for (int i = 0; i < src.artificialSatellites->count(); ++i) {
            const SatellitePosition &a = src.artificialSatellites->entries[std::size_t(i)];
            const PlanePoint p = project(a.RA, a.DE, view);
            best[ArtSat].offer(i, distanceOf(px, py, p.x, p.y), p);
        }

    // The smallest best distance wins; on equal distances the later source.
    int winner = chartFound ? 1 : 0;
    double winnerDistance = chartBest;
    for (int r = 2; r <= 10; ++r)
        if (best[r].index >= 0 && (winner == 0 || best[r].distance <= winnerDistance)) {
            winner = r;
            winnerDistance = best[r].distance;
        }
    if (winner == 0)
        return false;
    if (winner == 1)
        return true;

    vur::ChartObject &o = PickedObject;
    const Best &w = best[winner];
    const int i = w.index;
    o.X = static_cast<float>(w.plane.x);
    o.Y = static_cast<float>(w.plane.y);
    switch (winner) {
    case Bodies:
        o.Kind = 22;
        o.Catalogue = 7;
        o.RightAscension = src.bodies->RightAscension[i];
        o.Declination = src.bodies->Declination[i];
        o.Attribute1 = std::int16_t(i);
        o.Magnitude = i == 0 ? -1000.0f : RoundMagnitude(src.bodies->Magnitude[i], 2);
        SetDesignation(o, src.bodies->BodyName[i]);
        break;
    case Asteroids: {
        const AsteroidCometPlace &a = (*src.asteroidsComets)[std::size_t(i)];
        o.Kind = a.Asteroid ? 5 : 6;
        o.Catalogue = 8;
        o.RightAscension = a.RightAscension;
        o.Declination = a.Declination;
        o.Number = a.Record;
        o.Magnitude = RoundMagnitude(a.Magnitude, 1);
        SetDesignation(o, a.Name);
        break;
    }
    case AsteroidTrack: {
        const AsteroidCometTrackPoint &a = (*src.asteroidCometTrack)[std::size_t(i)];
        o.Kind = a.Asteroid ? 5 : 6;
        o.Catalogue = 9;
        o.RightAscension = a.RightAscension;
        o.Declination = a.Declination;
        o.Number = a.Record;
        o.Magnitude = RoundMagnitude(a.Magnitude, 1);
        SetDesignation(o, JulianDayText(a.JulianDay));
        break;
    }
    case Trajectory: {
        const TrajectoryPoint &t = src.trajectoryPoints->entries[std::size_t(i)];
        o.Kind = 22;
        o.Catalogue = 10;
        o.RightAscension = t.RightAscension;
        o.Declination = t.Declination;
        o.Attribute1 = t.Body;
        o.Attribute3 = 1;
        o.Magnitude = -1000.0f;
        SetDesignation(o, JulianDayText(t.JulianDay));
        break;
    }
    case NaturalSat:
        DescribeNaturalSatellite(o, src.naturalSatellites->entries[std::size_t(i)], i);
        break;
    case Asterism: {
        const chart::Asterism &a = src.asterisms->entries[std::size_t(i)];
        o.Kind = 23;
        o.Catalogue = 26;
        o.RightAscension = a.RightAscension;
        o.Declination = a.Declination;
        o.Attribute1 = std::int16_t(i + 1);
        o.Magnitude = -1000.0f;
        SetDesignation(o, a.Name);
        break;
    }
    case Extended: {
        const ExtendedObjectEntry &e = src.extendedObjects->entries[std::size_t(i)];
        o.Kind = 12;
        o.Catalogue = 29;
        o.RightAscension = e.RightAscension;
        o.Declination = e.Declination;
        o.Attribute1 = std::int16_t(i + 1);
        o.Magnitude = -1000.0f;
        SetDesignation(o, e.DisplayName);
        break;
    }
    case Analemma: {
        const AnalemmaPoint &a = src.analemmaPoints->entries[std::size_t(i)];
        o.Kind = 22;
        o.Catalogue = 10;
        o.RightAscension = a.RightAscension;
        o.Declination = a.Declination;
        o.Attribute1 = 0;
        o.Attribute3 = 2;
        o.Magnitude = -1000.0f;
        SetDesignation(o, JulianDayText(a.JulianDay));
        break;
    }
    case ArtSat:
        DescribeArtificialSatellite(o, src.artificialSatellites->entries[std::size_t(i)], i + 1);
        break;
    default:
        break;
    }
    return true;
}

bool ObjectPicker::SelectObjectByCoordinates(float ra, float de, const ChartView &view, const PickSources &src,
                                             const PickSettings &s)
{
    auto same = [ra, de](double r, double d) { return float(r) == ra && float(d) == de; };
    if (src.chartObjects) {
        const ChartObjectList &list = *src.chartObjects;
        for (int i = 0; i < std::min<int>(list.count, list.capacity()); ++i) {
            const vur::ChartObject &o = list.records[std::size_t(i)];
            if (same(o.RightAscension, o.Declination)) {
                CurrentObject = o;
                return true;
            }
        }
    }
    if (s.Solsys_display == 1 && src.bodies)
        for (int b = 0; b < SolarBodyCount; ++b)
            if (same(src.bodies->RightAscension[b], src.bodies->Declination[b])) {
                SelectSolarSystemBody(std::int16_t(b), view, *src.bodies);
                return true;
            }
    if (s.Solsys_ac == 1 && src.asteroidsComets)
        for (const AsteroidCometPlace &a : *src.asteroidsComets)
            if (a.ShowPosition && same(a.RightAscension, a.Declination)) {
                SelectAsteroidComet(a, view);
                return true;
            }
    // Asterisms, extended objects: the place, the entry number and no magnitude; the
    // designation stays.
    auto take = [&](std::int16_t kind, std::int16_t catalogue, int entry, double r, double d) {
        CurrentObject.Kind = kind;
        CurrentObject.Catalogue = catalogue;
        CurrentObject.Attribute1 = std::int16_t(entry);
        CurrentObject.RightAscension = r;
        CurrentObject.Declination = d;
        const PlanePoint p = project(r, d, view);
        CurrentObject.X = float(p.x);
        CurrentObject.Y = float(p.y);
        CurrentObject.Magnitude = -1000.0f;
        return true;
    };
    if (s.Display_asterisms == 1 && src.asterisms)
        for (int i = 0; i < src.asterisms->Count(); ++i) {
            const chart::Asterism &a = src.asterisms->entries[std::size_t(i)];
            if (same(a.RightAscension, a.Declination))
                return take(23, 26, i + 1, a.RightAscension, a.Declination);
        }
    // An artificial satellite is named by its designation, which follows it to its next
    // positions.
    if (s.Display_artificial_satellites == 1 && src.artificialSatellites)
        for (int i = 0; i < src.artificialSatellites->count(); ++i) {
            const SatellitePosition &a = src.artificialSatellites->entries[std::size_t(i)];
            if (same(a.RA, a.DE)) {
                SelectArtificialSatellite(a, i + 1, view);
                return true;
            }
        }
    if (s.Display_deepsky == 1 && s.Deepsky_extobj == 1 && src.extendedObjects)
        for (int i = 0; i < src.extendedObjects->Count(); ++i) {
            const ExtendedObjectEntry &e = src.extendedObjects->entries[std::size_t(i)];
            if (same(e.RightAscension, e.Declination))
                return take(12, 29, i + 1, e.RightAscension, e.Declination);
        }
    return false;
}

void ObjectPicker::SelectSolarSystemBody(std::int16_t body, const ChartView &view, const SolarSystemPositions &b)
{
    if (body < 0 || body >= SolarBodyCount)
        return;
    vur::ChartObject &o = CurrentObject;
    o.Kind = 22;
    o.Catalogue = 7;
    o.RightAscension = b.RightAscension[body];
    o.Declination = b.Declination[body];
    const PlanePoint p = project(o.RightAscension, o.Declination, view);
    o.X = float(p.x);
    o.Y = float(p.y);
    o.Magnitude = body == 0 ? -1000.0f : RoundMagnitude(b.Magnitude[body], 2);
    o.Attribute1 = body;
}

void ObjectPicker::SelectAsteroidComet(const AsteroidCometPlace &a, const ChartView &view)
{
    vur::ChartObject &o = CurrentObject;
    o.Catalogue = 8;
    o.Kind = a.Asteroid ? 5 : 6;
    o.RightAscension = a.RightAscension;
    o.Declination = a.Declination;
    const PlanePoint p = project(o.RightAscension, o.Declination, view);
    o.X = float(p.x);
    o.Y = float(p.y);
    o.Magnitude = RoundMagnitude(a.Magnitude, 1);
    o.Number = a.Record;
}

void ObjectPicker::MoveCurrentObject(double ra, double de, const ChartView &view)
{
    vur::ChartObject &o = CurrentObject;
    o.RightAscension = ra;
    o.Declination = de;
    const PlanePoint p = project(ra, de, view);
    o.X = float(p.x);
    o.Y = float(p.y);
}

void ObjectPicker::SelectNaturalSatellite(const NaturalSatellitePoint &satellite, int entry, const ChartView &view)
{
    DescribeNaturalSatellite(CurrentObject, satellite, entry);
    MoveCurrentObject(CurrentObject.RightAscension, CurrentObject.Declination, view);
}

void ObjectPicker::SelectArtificialSatellite(const SatellitePosition &satellite, int entry, const ChartView &view)
{
    DescribeArtificialSatellite(CurrentObject, satellite, entry);
    MoveCurrentObject(CurrentObject.RightAscension, CurrentObject.Declination, view);
}

namespace {

// A satellite of the chart's own tables: its kind and catalogue, place, entry and name, no
// magnitude.
void describeSatellite(vur::ChartObject &o, std::int16_t kind, std::int16_t catalogue, double ra, double de, int entry,
                       const QString &name)
{
    o.Kind = kind;
    o.Catalogue = catalogue;
    o.RightAscension = ra;
    o.Declination = de;
    o.Attribute1 = std::int16_t(entry);
    o.Magnitude = -1000.0f;
    SetDesignation(o, name);
}

} // namespace

void DescribeNaturalSatellite(vur::ChartObject &o, const NaturalSatellitePoint &t, int entry)
{
    describeSatellite(o, 7, 13, t.RightAscension, t.Declination, entry, t.Name);
    o.Attribute2 = t.Planet;
    o.Attribute3 = t.Moon;
    o.SecondValue = t.RaOffset;
    o.ThirdValue = t.DeOffset;
}

NaturalSatellitePoint NaturalSatelliteOf(const vur::ChartObject &o)
{
    NaturalSatellitePoint t;
    t.RightAscension = float(o.RightAscension);
    t.Declination = float(o.Declination);
    t.X = o.X;
    t.Y = o.Y;
    t.Name = DesignationText(o);
    t.RaOffset = o.SecondValue;
    t.DeOffset = float(o.ThirdValue);
    t.Planet = o.Attribute2;
    t.Moon = o.Attribute3;
    return t;
}

void DescribeArtificialSatellite(vur::ChartObject &o, const SatellitePosition &a, int entry)
{
    describeSatellite(o, 28, 35, a.RA, a.DE, entry, a.Name);
    o.Attribute2 = a.FileIndex;
}

int ArtificialSatelliteEntry(const vur::ChartObject &o, const SatellitePositionTable &table)
{
    auto holds = [&](int entry) {
        if (entry < 1 || entry > table.count())
            return false;
        const SatellitePosition &a = table.entries[std::size_t(entry - 1)];
        // The name compared as the designation keeps it (its first 24 characters).
        vur::ChartObject named;
        SetDesignation(named, a.Name);
        return a.FileIndex == o.Attribute2 && std::memcmp(named.Designation, o.Designation, sizeof o.Designation) == 0;
    };
    if (holds(o.Attribute1))
        return o.Attribute1;
    for (int entry = 1; entry <= table.count(); ++entry)
        if (holds(entry))
            return entry;
    return 0;
}

bool RefreshVisibilitySolarSystemPosition(vur::ChartObject &target, const SolarSystemPositions &bodies)
{
    if (target.Kind != 22 || target.Catalogue != 7 || target.Attribute1 < 0 || target.Attribute1 >= SolarBodyCount)
        return false;
    const auto body = std::size_t(target.Attribute1);
    target.RightAscension = static_cast<float>(bodies.RightAscension[body]);
    target.Declination = static_cast<float>(bodies.Declination[body]);
    return true;
}

} // namespace qor::chart
