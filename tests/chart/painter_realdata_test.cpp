// A chart computed from the catalogue files and drawn: Orion from Paris on 15 January
// 2024 at 21:00 UT, a 60-degree field. Skipped when the catalogue data is not built.
#include "chart/compute/vurchartengine.h"
#include "chart/painter/chartpainter.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qor;
using namespace qor::chart;

namespace {
constexpr double kDeg = 3.141592653589793 / 180.0;

struct OrionChart {
    // `adjust` changes the settings and the view before the chart is computed; wholeSky
    // gives the horizon chart of the whole sky around the zenith instead of the Orion field,
    // on a picture of w x h pixels.
    explicit OrionChart(const std::function<void(OrionChart &)> &adjust = {}, bool wholeSky = false,
                        int w = 1920, int h = 1080)
        : image(w, h, QImage::Format_RGB32)
    {
        instant.Date = {15, 1, 2024, 21, 0, 0, 0.0};
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        params.set(core::StrKey::Catalog_path, test::dataDir());
        params.set(core::IntKey::Star_database, 1);
        params.set(core::IntKey::Deepsky_database, 11);
        params.set(core::IntKey::Display_dynamic_catalogues, 0);
        params.set(core::IntKey::Map_field, 1);
        params.set(core::IntKey::Grid_displayed, 0);
        params.set(core::IntKey::Solsys_label_names, 0);
        params.set(core::IntKey::Frames_label_names, 0);
        engine.hooks.pictureSize = [w, h] { return QSizeF(w * 15.0, h * 15.0); };
        if (wholeSky) {
            params.set(core::IntKey::Map_field, 0);
            params.set(core::DblKey::Az, 3.14159265358979);
            params.set(core::DblKey::Alt, 1.55334303427495);
            params.set(core::IntKey::FullFieldVisible, 1);
            for (auto k : {core::IntKey::Field_x_d, core::IntKey::Field_y_d})
                params.set(k, 180);
            if (adjust)
                adjust(*this);
            engine.RefreshChart(-1, 0);
        } else {
            engine.viewController().StoreViewCentre(float(84 * kDeg), 0.0f);
            for (auto k : {core::IntKey::Field_x_d, core::IntKey::Field_y_d})
                params.set(k, 60);
            if (adjust)
                adjust(*this);
            engine.ValidateView();
            engine.viewController().SetProjectionScale(w * 15.0f, h * 15.0f);
            engine.ComputeChart(0, 1);
        }
        settings = PainterSettings::fromStore(params);
        SetChartComputation(frame, engine.view(), engine.buffers(), engine.results());
        frame.instant = instant;
        frame.site = site;
        frame.settings = &settings;
        image.fill(Qt::black);
        painter.DrawChart(image, frame);
    }
    const vur::ChartObject *find(const char *designation) const
    {
        for (const auto &o : frame.objects)
            if (designationText(o) == QLatin1String(designation))
                return &o;
        return nullptr;
    }
    QPoint pixelOf(const vur::ChartObject &o) const
    {
        const ChartView &v = engine.view();
        return QPoint(int(std::lrint(v.pictureX(o.X) / 15.0)), int(std::lrint(v.pictureY(o.Y) / 15.0)));
    }
    QPoint pixelOf(double raDeg, double deDeg) const
    {
        const ChartView &v = engine.view();
        double x = 0, y = 0;
        vur::Equa2XY(raDeg * kDeg, deDeg * kDeg, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y);
        return QPoint(int(std::lrint(v.pictureX(x) / 15.0)), int(std::lrint(v.pictureY(y) / 15.0)));
    }
    QRgb at(QPoint p) const { return image.pixel(p) | 0xFF000000u; }
    // Picture pixel of a point of the local sky (radians, azimuth from the north).
    QPoint pixelOfHorizontal(double az, double alt) const
    {
        double ra = 0, de = 0, ra0 = 0, de0 = 0;
        vur::Horiz2Equa(az, alt, instant.SiderealTime, site, ra, de);
        vur::Precession(vur::Date2JulianDay(instant.Date), -1, ra, de, ra0, de0);
        return pixelOf(ra0 / kDeg, de0 / kDeg);
    }

    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    std::int16_t libraryMessagesOn = -1;
    VurChartEngine chart{ChartEngineContext{params, messages, nullptr, instant, site, QString(), QDir::tempPath(),
                                            &libraryMessagesOn}};
    ChartEngine &engine = chart.engine;
    PainterSettings settings;
    ChartFrame frame;
    ChartPainter painter;
    QImage image;
};

bool dataPresent()
{
    const QString d = test::dataDir();
    return !d.isEmpty() && QFileInfo::exists(d + QStringLiteral("/vur.mkw"));
}
} // namespace

TEST(PainterRealData, OrionChart)
{
    if (!dataPresent())
        GTEST_SKIP() << "no catalogue data";
    OrionChart c;
    ASSERT_GT(c.frame.objects.size(), 100u);

    // Betelgeuse: its disc at its projected position, in the colour of its colour class.
    const vur::ChartObject *betelgeuse = c.find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const QPoint b = c.pixelOf(*betelgeuse);
    ASSERT_TRUE(c.image.rect().contains(b));
    ASSERT_GE(betelgeuse->Attribute2, 1);
    EXPECT_EQ(c.at(b), starColours()[std::size_t(betelgeuse->Attribute2)]);

    // The stick figure: constellation-line pixels on the way from Betelgeuse to Bellatrix.
    const vur::ChartObject *bellatrix = c.find("SAO 112740");
    ASSERT_NE(bellatrix, nullptr);
    const QPoint l = c.pixelOf(*bellatrix);
    const QRgb lineColour = defaultChartColours()[3];
    int onLine = 0;
    for (int i = 1; i < 10; ++i) {
        const QPoint m(b.x() + (l.x() - b.x()) * i / 10, b.y() + (l.y() - b.y()) * i / 10);
        bool near = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                near = near || c.at(m + QPoint(dx, dy)) == lineColour;
        onLine += near;
    }
    EXPECT_GE(onLine, 8);

    // M42: its true-size symbol, hatched.
    const QPoint m42 = c.pixelOf(83.8221, -5.3911);
    int hatch = 0;
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            const QRgb p = c.at(m42 + QPoint(dx, dy));
            hatch += p == qRgb(64, 64, 64) || p == qRgb(192, 192, 192);
        }
    EXPECT_GT(hatch, 10);

    // The Milky Way: filled in Monoceros (NGC 2244, the Rosette cluster's field), not
    // west of Orion (near Rigel, 5h 10m, -12 degrees, well outside the band).
    const QRgb fill = defaultChartColours()[39];
    int inBand = 0, west = 0;
    const QPoint rosette = c.pixelOf(97.98, 4.94) + QPoint(20, 0), outside = c.pixelOf(72.0, -12.0);
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            inBand += c.at(rosette + QPoint(dx, dy)) == fill;
            west += c.at(outside + QPoint(dx, dy)) == fill;
        }
    EXPECT_GT(inBand, 80);
    EXPECT_EQ(west, 0);
}

// A user's skyline 10 degrees high all round, looking south low over the horizon: the
// ground colour fills the band below the skyline and the ground below the horizon, and
// the sky above the skyline keeps the sky's colour.
TEST(PainterRealData, UserHorizonFillsOnlyBelowTheSkyline)
{
    if (!dataPresent())
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mur.hzn"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0 10\r\n90 10\r\n180 10\r\n270 10\r\n");
    }
    OrionChart c([&](OrionChart &o) {
        o.params.set(core::IntKey::Map_field, 0);
        o.params.set(core::IntKey::Milkyway_displayed, 0);
        o.params.set(core::IntKey::Constellation_displayed, 0);
        o.params.set(core::IntKey::Display_horizon, 1);
        o.params.set(core::IntKey::User_horizon, 1);
        o.params.set(core::StrKey::User_horizon_path, path);
        o.params.set(core::StrKey::User_horizon_name, QStringLiteral("Mur"));
        o.engine.viewController().UpdateHorizonCentre(180 * kDeg, 20 * kDeg);
        for (auto k : {core::IntKey::Field_x_d, core::IntKey::Field_y_d})
            o.params.set(k, 120);
    });
    ASSERT_TRUE(c.sink.boxes().empty()) << qPrintable(c.sink.boxes().front().text);
    ASSERT_GT(c.frame.horizonList.count(), 0);
    c.frame.dataFolderValid = -1;
    c.settings.User_horizon = 1;
    c.frame.userHorizonDrawn = true;
    c.image.fill(Qt::black);
    c.painter.DrawChart(c.image, c.frame);

    const QRgb ground = defaultChartColours()[1] | 0xFF000000u;
    const QRgb sky = c.painter.state().ChartBackgroundColour | 0xFF000000u;
    // The strokes from the horizon up to the skyline's points are in the horizon's colour.
    const QRgb line = defaultChartColours()[23] | 0xFF000000u;
    ASSERT_NE(ground, sky);
    struct Row {
        const char *name;
        double altitudeDeg;
        bool groundExpected;
    } rows[] = {
        {"below the horizon", -6.0, true},
        {"between the horizon and the skyline", 5.0, true},
        {"just above the skyline", 13.0, false},
        {"sky", 30.0, false},
        {"high sky", 48.0, false},
    };
    for (const Row &r : rows) {
        int samples = 0, groundPixels = 0, skyPixels = 0;
        for (int az = 150; az <= 210; az += 2) {
            const QPoint p = c.pixelOfHorizontal(az * kDeg, r.altitudeDeg * kDeg);
            if (!c.image.rect().adjusted(2, 2, -2, -2).contains(p))
                continue;
            ++samples;
            groundPixels += c.at(p) == ground || c.at(p) == line;
            skyPixels += c.at(p) == sky;
        }
        ASSERT_GT(samples, 10) << r.name;
        // Stars and constellation boundaries, drawn later, cover a few samples.
        if (r.groundExpected) {
            EXPECT_GE(groundPixels, samples * 9 / 10) << r.name;
            EXPECT_EQ(skyPixels, 0) << r.name;
        } else {
            EXPECT_EQ(groundPixels, 0) << r.name;
            EXPECT_GE(skyPixels, samples * 9 / 10) << r.name;
        }
    }
}

// The Milky Way of the whole-sky chart: filled across the band, also where the brighter
// isophotes of the source have holes (Cygnus, l 90 and 93) and in Puppis, and nowhere
// in Leo, far from it.
TEST(PainterRealData, WholeSkyMilkyWayHasNoHolesInTheBand)
{
    if (!dataPresent())
        GTEST_SKIP() << "no catalogue data";
    OrionChart c({}, true, 800, 800);
    const QRgb fill = defaultChartColours()[39];
    struct Place {
        const char *name;
        double ra, de;
        bool inBand;
    };
    const Place places[] = {
        {"Cygnus, l 90 b -2", 319.65, 47.07, true},
        {"Cygnus, l 93 b -4", 325.95, 47.26, true},
        {"Cassiopeia", 10.0, 60.0, true},
        {"Puppis", 112.5, -25.0, true},
        {"Leo", 152.0, 12.0, false},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        const QPoint at = c.pixelOf(p.ra, p.de);
        ASSERT_TRUE(c.image.rect().adjusted(5, 5, -5, -5).contains(at)) << at.x() << "," << at.y();
        int filled = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                filled += c.at(at + QPoint(dx, dy)) == fill;
        if (p.inBand)
            EXPECT_GT(filled, 40) << "of 81 pixels";
        else
            EXPECT_EQ(filled, 0);
    }
}
