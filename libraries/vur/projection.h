#pragma once
// The chart projection in a form built once per chart and applied per star.
//
// Stereographic projection about the chart centre (conformal: star patterns keep
// their shapes at every field size), north up and east to the left, scaled so that
// the larger field side F spans -1..1 (a point F/2 from the centre lies at radius 1:
// scale = 1 / (2 tan(F/4))), then turned counter-clockwise by the rotation and
// mirrored (bit 1: x -> -x, bit 2: y -> -y). Built on unit vectors, so it has no
// singularity at the poles; only the point opposite the centre has no image.
//
// Per star it costs three dot products and one division on a unit vector
// (ChartProjection::projectUnit), or two sincos more from (ra, dec).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vur {

struct ChartProjection {
    // Rows of the combined turn: plane x numerator, plane y numerator, centre axis.
    double rowX[3] = {0, 0, 0};
    double rowY[3] = {0, 0, 0};
    double axis[3] = {1, 0, 0};
    double centreRA = 0.0, centreDE = 0.0, field = 0.0, rotation = 0.0;
    std::int16_t mirror = 0;

    ChartProjection() = default;
    ChartProjection(double centreRightAscension, double centreDeclination, double largerField,
                    double rotationAngle, std::int16_t mirrorBits)
    {
        reset(centreRightAscension, centreDeclination, largerField, rotationAngle, mirrorBits);
    }

    void reset(double centreRightAscension, double centreDeclination, double largerField,
               double rotationAngle, std::int16_t mirrorBits)
    {
        centreRA = centreRightAscension;
        centreDE = centreDeclination;
        field = largerField;
        rotation = rotationAngle;
        mirror = mirrorBits;
        const double sa = std::sin(centreRA), ca = std::cos(centreRA);
        const double sd = std::sin(centreDE), cd = std::cos(centreDE);
        const double east[3] = {-sa, ca, 0.0};
        const double north[3] = {-sd * ca, -sd * sa, cd};
        axis[0] = cd * ca;
        axis[1] = cd * sa;
        axis[2] = sd;
        const double q = largerField > 0.0 ? 1.0 / std::tan(largerField / 4.0) : 0.0; // 2 * scale
        const double cr = std::cos(rotationAngle), sr = std::sin(rotationAngle);
        const double fx = (mirrorBits & 1) ? -q : q;
        const double fy = (mirrorBits & 2) ? -q : q;
        for (int i = 0; i < 3; ++i) {
            // x0 = -E, y0 = N; x1 = x0 cos r - y0 sin r; y1 = x0 sin r + y0 cos r.
            rowX[i] = fx * (-cr * east[i] - sr * north[i]);
            rowY[i] = fy * (-sr * east[i] + cr * north[i]);
        }
    }

    // Projects a unit vector of the J2000 frame. Returns false for the point opposite
    // the centre (x, y are then set to 1e6).
    bool projectUnit(const double v[3], double *x, double *y) const
    {
        const double d = 1.0 + axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
        if (d < 1e-12) {
            *x = 1e6;
            *y = 1e6;
            return false;
        }
        const double k = 1.0 / d;
        *x = k * (rowX[0] * v[0] + rowX[1] * v[1] + rowX[2] * v[2]);
        *y = k * (rowY[0] * v[0] + rowY[1] * v[1] + rowY[2] * v[2]);
        return true;
    }

    bool project(double ra, double dec, double *x, double *y) const
    {
        const double cd = std::cos(dec);
        const double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
        return projectUnit(v, x, y);
    }

    // Exact inverse: the J2000 unit vector under a chart-plane point.
    void unprojectUnit(double x, double y, double v[3]) const
    {
        // The rows are orthogonal with length q; the plane point is 2 tan(c/2) * q *
        // (unit direction), c being the angular distance from the centre.
        const double q2 = rowX[0] * rowX[0] + rowX[1] * rowX[1] + rowX[2] * rowX[2];
        const double t[3] = {(x * rowX[0] + y * rowY[0]) / q2, (x * rowX[1] + y * rowY[1]) / q2,
                             (x * rowX[2] + y * rowY[2]) / q2};
        // t = tan(c/2) * u with u the unit tangent direction; v = cos c * axis + sin c * u.
        const double tt = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
        const double cosc = (1.0 - tt) / (1.0 + tt);
        const double k = 2.0 / (1.0 + tt); // sin c / tan(c/2)
        for (int i = 0; i < 3; ++i)
            v[i] = cosc * axis[i] + k * t[i];
    }

    // The same as a J2000 position (ra 0..2pi).
    void unproject(double x, double y, double *ra, double *dec) const
    {
        double v[3];
        unprojectUnit(x, y, v);
        double a = std::atan2(v[1], v[0]);
        if (a < 0.0)
            a += 2.0 * M_PI;
        *ra = a;
        *dec = std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
    }
};

// The part of the plane segment from (x0, y0) to (x1, y1) inside the rectangle [xMin, xMax] x
// [yMin, yMax], as parameters t0 <= t1 along the segment (0 at its first end, 1 at its
// second, t0 and t1 given as 0 and 1 or narrower); false when the segment misses the
// rectangle. Liang and Barsky, "A new concept and method for line clipping", ACM TOG 3 (1984).
inline bool ClipSegment(double x0, double y0, double x1, double y1, double xMin, double xMax, double yMin,
                        double yMax, double &t0, double &t1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

} // namespace vur
