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
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using namespace qor::chart;

namespace {
constexpr double kDeg = 3.141592653589793 / 180.0;

struct OrionChart {
    // The Orion field, or (wholeSky) the horizon chart of the whole sky around the zenith
    // on a picture of w x h pixels.
    explicit OrionChart(bool wholeSky = false, int w = 1920, int h = 1080)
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
            engine.RefreshChart(-1, 0);
        } else {
            engine.viewController().StoreViewCentre(float(84 * kDeg), 0.0f);
            for (auto k : {core::IntKey::Field_x_d, core::IntKey::Field_y_d})
                params.set(k, 60);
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

// The Milky Way of the whole-sky chart: filled across the band, also where the brighter
// isophotes of the source have holes (Cygnus, l 90 and 93) and in Puppis, and nowhere
// in Leo, far from it.
TEST(PainterRealData, WholeSkyMilkyWayHasNoHolesInTheBand)
{
    if (!dataPresent())
        GTEST_SKIP() << "no catalogue data";
    OrionChart c(true, 800, 800);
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
