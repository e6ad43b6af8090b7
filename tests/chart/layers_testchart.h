#pragma once
// A small chart for the layer tests: a black picture, a gnomonic projection centred on a
// chosen position, and chart colours that are easy to tell apart.
#include "chart/layers/layercontext.h"

#include <QImage>
#include <cmath>
#include <memory>

namespace qor::chart::test {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct TestChart {
    QImage image;
    std::unique_ptr<DrawSurface> surface;
    ChartView view;
    ChartColourTable colours;
    LabelEngine labels;
    double tanHalf = 0;

    // widthPx x heightPx pixels at 15 twips per pixel; square field of `fieldDeg` degrees
    // across the picture's width, centred on (raDeg, deDeg).
    TestChart(int widthPx, int heightPx, double fieldDeg, double raDeg = 90.0, double deDeg = 20.0)
        : image(widthPx, heightPx, QImage::Format_RGB32)
    {
        image.fill(qRgb(0, 0, 0));
        surface = std::make_unique<DrawSurface>(image, 15.0f, 15.0f);
        const float w = surface->width(), h = surface->height();
        view.CentreRA = float(raDeg * kDeg);
        view.CentreDE = float(deDeg * kDeg);
        view.FieldWidth = float(fieldDeg * kDeg);
        view.FieldHeight = float(fieldDeg * kDeg * h / w);
        view.LargerField = view.FieldWidth;
        view.Scale = w / 2;
        view.ScreenCentreX = w / 2;
        view.ScreenCentreY = h / 2;
        view.RadiusX = w / 2;
        view.RadiusY = h / 2;
        view.PictureAspect = w / h;
        tanHalf = std::tan(view.LargerField / 2.0);
        colours = defaultChartColours();
        colours[2] = qRgb(0, 0, 90);       // painting around the markers
        colours[30] = qRgb(255, 0, 0);     // marker 1
        colours[31] = qRgb(0, 255, 0);     // marker 2A
        colours[32] = qRgb(0, 0, 255);     // marker 2B
        colours[34] = qRgb(200, 200, 0);   // extended-object labels
        colours[35] = qRgb(255, 255, 255); // marker labels
        colours[39] = qRgb(20, 20, 60);    // Milky Way fill
        colours[44] = qRgb(0, 200, 200);   // asterisms
        colours[45] = qRgb(0, 150, 150);   // asterism labels
        labels.init(*surface);
    }

    LayerContext context()
    {
        LayerProjection p;
        const double ra0 = view.CentreRA, de0 = view.CentreDE, t = tanHalf;
        p.toPlane = [ra0, de0, t](double ra, double de) {
            const double cosc = std::sin(de0) * std::sin(de) + std::cos(de0) * std::cos(de) * std::cos(ra - ra0);
            const double x = std::cos(de) * std::sin(ra - ra0) / cosc;
            const double y = (std::cos(de0) * std::sin(de) - std::sin(de0) * std::cos(de) * std::cos(ra - ra0)) / cosc;
            // East to the left as the sky is seen.
            return PlanePoint{-x / t, y / t};
        };
        p.toSky = [ra0, de0, t](double px, double py) {
            const double x = -px * t, y = py * t;
            const double rho = std::hypot(x, y);
            if (rho == 0)
                return SkyPoint{ra0, de0};
            const double c = std::atan(rho);
            const double de = std::asin(std::cos(c) * std::sin(de0) + y * std::sin(c) * std::cos(de0) / rho);
            const double ra = ra0 + std::atan2(x * std::sin(c), rho * std::cos(de0) * std::cos(c) - y * std::sin(de0) * std::sin(c));
            return SkyPoint{ra, de};
        };
        return LayerContext{*surface, view, p, colours, &labels};
    }

    // Picture pixel of a twips position.
    QRgb at(double xTwips, double yTwips) const
    {
        return image.pixel(int(std::lround(xTwips / 15.0)), int(std::lround(yTwips / 15.0))) | 0xFF000000u;
    }
    QRgb px(int x, int y) const { return image.pixel(x, y) | 0xFF000000u; }
    // Count of pixels of a colour in the picture.
    int count(QRgb c) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) | 0xFF000000u) == (c | 0xFF000000u);
        return n;
    }
    // Any pixel of colour c within `radius` pixels of pixel (x, y).
    bool near(int x, int y, QRgb c, int radius = 1) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < image.width() && yy < image.height() &&
                    (image.pixel(xx, yy) | 0xFF000000u) == (c | 0xFF000000u))
                    return true;
            }
        return false;
    }
};

} // namespace qor::chart::test
