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
    OrionChart()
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
        engine.hooks.pictureSize = [] { return QSizeF(1920 * 15.0, 1080 * 15.0); };
        engine.viewController().StoreViewCentre(float(84 * kDeg), 0.0f);
        for (auto k : {core::IntKey::Field_x_d, core::IntKey::Field_y_d})
            params.set(k, 60);
        engine.ValidateView();
        engine.viewController().SetProjectionScale(1920 * 15.0f, 1080 * 15.0f);
        engine.ComputeChart(0, 1);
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
    QImage image{1920, 1080, QImage::Format_RGB32};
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
