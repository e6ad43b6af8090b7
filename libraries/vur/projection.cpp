// The chart projection of the flat interface (see projection.h for the formulas).
#include "vur/projection.h"
#include "vur/vur.h"

namespace vur {

namespace {
// Callers project many points with one view: keep the last view's rows.
const ChartProjection &projectionFor(double centreRA, double centreDE, double field, double rotation,
                                     std::int16_t mirror)
{
    thread_local ChartProjection last(0.0, 0.0, 1.0, 0.0, 0);
    if (last.centreRA != centreRA || last.centreDE != centreDE || last.field != field
        || last.rotation != rotation || last.mirror != mirror)
        last.reset(centreRA, centreDE, field, rotation, mirror);
    return last;
}
} // namespace

std::int16_t Equa2XY(double ra, double dec, double centreRA, double centreDE, double field,
                     double rotation, std::int16_t mirror, double &x, double &y)
{
    return projectionFor(centreRA, centreDE, field, rotation, mirror).project(ra, dec, &x, &y) ? 0 : -1;
}

std::int16_t ComputeObjectCoordinates(ChartPointRecord &record)
{
    if (!(record.Field > 0.0f))
        return -1;
    const ChartProjection &p = projectionFor(record.CentreRA, record.CentreDE, record.Field, record.Rotation,
                                             record.Mirror);
    double ra = 0.0, dec = 0.0;
    // The picking passes the plane point with both signs reversed.
    p.unproject(-static_cast<double>(record.X), -static_cast<double>(record.Y), &ra, &dec);
    record.RightAscension = static_cast<float>(ra);
    record.Declination = static_cast<float>(dec);
    RADetails rd;
    rd.Angle = ra;
    ComputeRADetailsLp(rd);
    record.RaHours = rd.Hours;
    record.RaMinutes = rd.Minutes;
    record.RaSeconds = rd.Seconds;
    DEDetails dd;
    dd.Angle = dec;
    ComputeDEDetailsLp(dd);
    record.DeDegrees = dd.Degrees;
    record.DeMinutes = dd.Minutes;
    record.DeSeconds = dd.Seconds;
    record.DeSign = dd.Sign;
    return 0;
}

} // namespace vur
