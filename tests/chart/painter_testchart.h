/*
 * Builds a small, known chart that a test fills, hands to the painter and then reads back pixel by
 * pixel. The constructor fits the view to the picture and sets place, time and ecliptic; objects
 * and lines are then projected through that view as they are added. Last, ready() links everything
 * into the frame the painter takes, so it has to follow all additions. Expected pixels are found
 * with the same projection, so a test can name a sky position and look at what was drawn there. A
 * surface that records the layers begun is provided for checks of drawing order.
 */
#pragma once
// A chart of a known view for the painter's tests: the view fitted to a picture as the
// chart view fits it, objects and lines placed with the computation library's projection.
#include "chart/painter/chartpainter.h"
#include "chart/painter/drawsurface.h"
#include "vur/vur.h"

#include <cmath>
#include <vector>

namespace qor::chart::test {

inline double deg(double d)
{
    return d * 3.141592653589793 / 180.0;
}

class RecordingSurface : public DrawSurface {
public:
    using DrawSurface::DrawSurface;
    // Replaces the base behaviour with plain recording, in call order and with repeats kept.
    void beginLayer(int layer) override { layers.push_back(PaintLayer(layer)); }
    bool has(PaintLayer l) const
    {
        for (PaintLayer x : layers)
            if (x == l)
                return true;
        return false;
    }
    std::vector<PaintLayer> layers;
};

struct TestChart {
    // Twips per pixel; 15 corresponds to 96 pixels per inch, as an inch has 1,440 twips.
    static constexpr float Tpp = 15.0f;
    QImage image;
    ChartView view;
    PainterSettings settings;
    ChartFrame frame;
    std::vector<vur::ChartObject> objects;
    std::vector<double> grid, constellations, horizon, milkyWay;
    std::vector<float> eclipticRA, eclipticDE;

    TestChart(double raDeg, double deDeg, double widthDeg, double heightDeg, int w = 1920, int h = 1080)
        : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::black);
        const float W = float(w) * Tpp, H = float(h) * Tpp;
        view.CentreRA = float(deg(raDeg));
        view.CentreDE = float(deg(deDeg));
        view.FieldWidth = float(deg(widthDeg));
        view.FieldHeight = float(deg(heightDeg));
        // Dividing by the larger side gives that side an aspect of 1 and the other at most 1.
        view.LargerField = std::max(view.FieldWidth, view.FieldHeight);
        view.AspectX = view.FieldWidth / view.LargerField;
        view.AspectY = view.FieldHeight / view.LargerField;
        // For 1,920 pixels W is 28,800 twips, so the scale is 14,400 - 160 = 14,240. A square
        // field gets the same vertical radius, more than the 8,100 twips of half the picture
        // height, so its top and bottom fall outside the picture.
        view.Scale = W / 2.0f - W / 180.0f;
        view.RadiusX = view.Scale;
        view.RadiusY = view.Scale / (view.FieldWidth / view.FieldHeight);
        view.PictureAspect = W / H;
        view.ScreenCentreX = W / 2.0f;
        view.ScreenCentreY = H / 2.0f;
        // Paris, a winter evening: Orion high in the south.
        frame.site.Latitude = deg(48.85);
        // Longitude counts positive to the west, hence the minus for Paris.
        frame.site.Longitude = -deg(2.35);
        frame.instant.Date = {15, 1, 2024, 21, 0, 0, 0.0};
        // Depends on the date and the site, so it comes after both; a test that changes either
        // must compute it again.
        frame.instant.SiderealTime = vur::SideralTime(frame.instant.Date, frame.site);
        for (int i = 0; i < 365; ++i) {
            // The ecliptic of J2000 (obliquity 23.44 degrees).
            const double l = 2.0 * 3.141592653589793 * i / 365.0, e = deg(23.4393);
            eclipticRA.push_back(float(std::atan2(std::sin(l) * std::cos(e), std::cos(l))));
            eclipticDE.push_back(float(std::asin(std::sin(e) * std::sin(l))));
        }
        constellations = {-2000};
        // A pointer to the member, so settings changed afterwards reach the painter without
        // another step.
        frame.settings = &settings;
    }

    void plane(double raDeg, double deDeg, double &x, double &y) const
    {
        vur::Equa2XY(deg(raDeg), deg(deDeg), view.CentreRA, view.CentreDE, view.LargerField, view.Rotation,
                     view.MirrorBits, x, y);
    }
    // Pixel of a sky position on the picture.
    QPoint pixel(double raDeg, double deDeg) const
    {
        double x, y;
        plane(raDeg, deDeg, x, y);
        // Rounds halves to even under the default rounding mode, as the drawing surface does, so
        // that expected and drawn pixels agree.
        return QPoint(int(std::nearbyint(view.pictureX(x) / Tpp)), int(std::nearbyint(view.pictureY(y) / Tpp)));
    }
    // Projects with the view as it is now; changing the view later does not move the object. The
    // returned reference is into the vector and may become invalid at the next add(), so finish
    // one object before adding another.
    vur::ChartObject &add(double raDeg, double deDeg, std::int16_t kind, std::int16_t catalogue, const char *name)
    {
        vur::ChartObject o;
        double x, y;
        plane(raDeg, deDeg, x, y);
        o.X = float(x);
        o.Y = float(y);
        o.Kind = kind;
        o.Catalogue = catalogue;
        o.RightAscension = deg(raDeg);
        o.Declination = deg(deDeg);
        std::snprintf(o.Designation, sizeof o.Designation, "%s", name);
        objects.push_back(o);
        return objects.back();
    }
    // Appends five values per line: both end points, then -1000.
    void addLine(double ra1, double de1, double ra2, double de2, std::vector<double> &list)
    {
        double x, y;
        plane(ra1, de1, x, y);
        list.insert(list.end(), {x, y});
        plane(ra2, de2, x, y);
        list.insert(list.end(), {x, y, -1000});
    }
    // The true horizon as the chart computation codes it: records x, y, x2, y2.
    void addHorizon()
    {
        double m[3][3];
        vur::PrecessionMatrix(vur::Date2JulianDay(frame.instant.Date), m);
        // Both 0 and 360 degrees are included, which closes the circle: 121 records of four
        // values.
        for (int az = 0; az <= 360; az += 3) {
            double ra = 0, de = 0;
            vur::Horiz2Equa(deg(az), 0.0, frame.instant.SiderealTime, frame.site, ra, de);
            const double v[3] = {std::cos(de) * std::cos(ra), std::cos(de) * std::sin(ra), std::sin(de)};
            // Multiplies by the transpose of m, note the swapped indices. For a rotation that is
            // the inverse, so the precession is undone before the direction is projected.
            const double w0 = m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2];
            const double w1 = m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2];
            const double w2 = m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2];
            double x, y;
            vur::Equa2XY(std::atan2(w1, w0), std::asin(w2), view.CentreRA, view.CentreDE, view.LargerField,
                         view.Rotation, view.MirrorBits, x, y);
            horizon.insert(horizon.end(), {x, y, -1000, -1000});
        }
    }
    // Call it after the last change to the lists, and again if they change later. The result
    // belongs to this chart and must not outlive it.
    ChartFrame &ready()
    {
        frame.view = &view;
        frame.objects = objects;
        frame.gridList.values = grid;
        frame.constellationList.values = constellations;
        frame.horizonList.values = horizon;
        frame.milkyWayList.values = milkyWay;
        frame.eclipticRA = eclipticRA;
        frame.eclipticDE = eclipticDE;
        frame.twipsPerPixelX = frame.twipsPerPixelY = Tpp;
        return frame;
    }
    // Forces the alpha byte so that the result compares equal to a qRgb() value.
    QRgb at(QPoint p) const { return image.pixel(p) | 0xFF000000u; }
};

} // namespace qor::chart::test
