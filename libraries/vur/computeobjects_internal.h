#pragma once
// Shared pieces of the chart computation: the per-computation frame and the writer of
// the point lists.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vur/catalogfiles.h"
#include "vur/chartrecords.h"
#include "vur/projection.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

namespace vur::detail {

// Everything that is the same for every object of one computation.
struct ChartFrame {
    ChartProjection projection;
    double years = 0.0;          // Julian years from J2000.0 (proper motion)
    // The computation's refraction (ChartSkyRefraction): on as the request's
    // Refraction_used, the site's zenith (J2000) and standard atmosphere. Every place the
    // chart shows goes through refraction.refract (raised when on, else as it stands; the
    // chart's places are astrometric, without aberration).
    SkyRefraction refraction;
    double toDate[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // J2000 -> true equator of date
    double siderealTime = 0.0;
    double latitude = 0.0;
    bool fieldOnly = true;       // objects of the view only (else whole catalogues)
    // The view as drawn: the angular distance from the centre to a corner of the box (with
    // 0.002 rad of room), and the box's half-extents in the plane (the field's, 2 % wider).
    double cornerAngle = M_PI;
    double cosCorner = -1.0;
    double boxX = 1e6, boxY = 1e6;
    double viewX = 1.0, viewY = 1.0; // the box within the plane's unit square
    double planePerRadian = 1.0; // plane units per radian near the centre (the fewest anywhere)
    // The view's reach in the catalogues' frame, the true J2000 directions before refraction:
    // every direction the box shows lies within reachAngle of reachAxis (at right ascension
    // reachRA, declination reachDE). Refraction off, the drawn corner cap itself; on, the cap
    // about the centre's true direction that holds the box's edges taken back through the
    // refraction (setUpReach). Every choice of what to read for the view (zones, bands, caps,
    // sample ranges of the lines given in true places) is made on it; what is then drawn is
    // decided on the plane.
    double reachAxis[3] = {1, 0, 0};
    double reachRA = 0.0, reachDE = 0.0;
    double reachAngle = M_PI;
    double cosReach = -1.0;

    // Chart-plane position; false far behind the view (within about 20 degrees of the
    // point opposite the centre), where the projection is of no use.
    bool toPlane(const double v[3], double &x, double &y) const
    {
        const ChartProjection &p = projection;
        const double d = 1.0 + p.axis[0] * v[0] + p.axis[1] * v[1] + p.axis[2] * v[2];
        if (d < 0.06)
            return false;
        const double k = 1.0 / d;
        x = k * (p.rowX[0] * v[0] + p.rowX[1] * v[1] + p.rowX[2] * v[2]);
        y = k * (p.rowY[0] * v[0] + p.rowY[1] * v[1] + p.rowY[2] * v[2]);
        return true;
    }

    bool nearView(double x, double y) const { return std::fabs(x) <= boxX && std::fabs(y) <= boxY; }
    // The view's part of the box: within the plane's unit square, the picture's widest extent.
    bool inView(double x, double y) const { return std::fabs(x) <= viewX && std::fabs(y) <= viewY; }
    // Whether the straight plane segment between two points outside the view crosses it, and
    // the middle of the part it crosses: a line sampled more coarsely than a small view is
    // wide may cross it between two samples.
    bool crossesView(double x0, double y0, double x1, double y1, double &mx, double &my) const
    {
        if ((x0 > viewX && x1 > viewX) || (x0 < -viewX && x1 < -viewX) || (y0 > viewY && y1 > viewY) ||
            (y0 < -viewY && y1 < -viewY))
            return false;
        double t0 = 0.0, t1 = 1.0;
        if (!ClipSegment(x0, y0, x1, y1, -viewX, viewX, -viewY, viewY, t0, t1))
            return false;
        const double t = 0.5 * (t0 + t1);
        mx = x0 + t * (x1 - x0);
        my = y0 + t * (y1 - y0);
        return true;
    }

    // The plane place of an object listed without one: a direction too near the point
    // opposite the centre to be projected, as ChartProjection::projectUnit places it (far
    // outside every view, so nothing draws it).
    static constexpr double NoPlace = 1e6;

    // Chart-plane position of an object for the object list: as toPlane, except that
    // with whole catalogues asked for (fieldOnly off) every object is listed, one that
    // cannot be projected at NoPlace. False only for the view's objects.
    bool listedAt(const double v[3], double &x, double &y) const
    {
        if (toPlane(v, x, y))
            return true;
        if (fieldOnly)
            return false;
        x = y = NoPlace;
        return true;
    }

    // Horizontal (azimuth from north through east, altitude) to a J2000 unit vector.
    void horizontalToJ2000(double azimuth, double altitude, double v[3]) const;

    // The true J2000 direction shown at a plane point: the projection's inverse, then the
    // refraction's (exact to 1e-12 rad).
    void trueDirectionAt(double x, double y, double v[3]) const
    {
        projection.unprojectUnit(x, y, v);
        refraction.unrefract(v);
    }
};

void setUpFrame(ChartFrame &f, const ChartRequest &request, double siderealTime, double epoch,
                const ObserverSite &site);
// The frame's reach (reachAxis .. cosReach) from its projection, box and refraction.
void setUpReach(ChartFrame &f);

// Writes polylines as x, y pairs with -1000 after each visible run, keeping only the
// pieces near the view and dropping points closer than `eps` (plane units) to the last
// one written. A segment crossing the view between two points outside it is kept with a
// point added where it crosses.
class PolylineWriter {
public:
    // `endInSquare`: the list's drawing keeps only segments with an end in the plane's unit
    // square (the grid's).
    PolylineWriter(const ChartFrame &frame, std::vector<double> &out, double eps, bool endInSquare = false)
        : m_frame(frame), m_out(out), m_eps2(eps * eps), m_endInSquare(endInSquare) {}

    // A point of the current line (a J2000 unit vector, refracted or not).
    void point(const double v[3]);
    // Starts a line; a label marker and its value (0: none) go before the pen lift of
    // each visible run of it.
    void beginLine(double labelMarker = 0.0, double labelValue = 0.0);
    void endLine();

private:
    void endRun();
    const ChartFrame &m_frame;
    std::vector<double> &m_out;
    double m_eps2;
    bool m_endInSquare;
    bool m_havePrev = false, m_prevNear = false, m_runOpen = false, m_pending = false;
    double m_prevX = 0, m_prevY = 0, m_lastX = 0, m_lastY = 0, m_pendX = 0, m_pendY = 0;
    double m_pendingLabelMarker = 0.0, m_pendingLabelValue = 0.0;
};

// The point lists of the chart (grid, constellations, horizon, Milky Way). Each
// returns 0, or the buffer-full error, or another error number with its detail.
std::int16_t computeGrid(const ChartFrame &f, const ChartRequest &request, double *out,
                         std::int16_t &count);
std::int16_t computeConstellations(const ChartFrame &f, const ChartRequest &request,
                                   double *out, std::int16_t &count, std::string &detail);
std::int16_t computeHorizon(const ChartFrame &f, const ChartRequest &request, double *out,
                            std::int16_t &count, std::string &detail, std::int16_t &detailNumber);
std::int16_t computeMilkyWay(const ChartFrame &f, const ChartRequest &request, double *out,
                             std::int16_t &count, std::string &detail);

// A user horizon profile: altitude (radians) of the skyline for an azimuth (radians,
// from north through east), linearly interpolated, or an error number (6556..6560)
// with its detail: the file (and line), and as the detail number the count of points read
// (6560) or why the file could not be read (6556, files::ReadFailureNumber).
struct UserHorizon {
    std::vector<double> azimuth, altitude;
    double altitudeAt(double az) const;
};
std::int16_t readUserHorizon(const std::string &path, UserHorizon &horizon, std::string &detail,
                             std::int16_t &detailNumber);

} // namespace vur::detail
