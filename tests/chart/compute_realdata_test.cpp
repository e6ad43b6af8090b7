// The chart computed from the real catalogue files: the objects and lines of Orion must be
// where the projection puts their catalogue positions.
#include "chart/compute/chartengine.h"
#include "chart/view/vurskytransforms.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::StrKey;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

// J2000 positions (SIMBAD): Betelgeuse (alpha Ori, HIP 27989, SAO 113271), Rigel (beta Ori),
// M42 (NGC 1976).
constexpr double kBetelgeuseRa = 88.792939 * kDeg, kBetelgeuseDe = 7.407064 * kDeg;
constexpr double kRigelRa = 78.634467 * kDeg, kRigelDe = -8.201638 * kDeg;
constexpr double kM42Ra = 83.8221 * kDeg, kM42De = -5.3911 * kDeg;

struct RealDataFixture : ::testing::Test {
    void SetUp() override
    {
        data = test::dataDir();
        if (data.isEmpty())
            GTEST_SKIP() << "no catalogue data (scripts/test.sh builds it)";
        // Paris, 15 January 2024 at 21:00 UT: Orion stands high in the south.
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        params.set(StrKey::Catalog_path, data);
        params.set(IntKey::Star_database, 1);
        params.set(IntKey::Display_stars, 1);
        params.set(IntKey::Deepsky_database, 11);
        params.set(IntKey::Display_deepsky, 1);
        params.set(IntKey::Display_dynamic_catalogues, 0);
        params.set(IntKey::Constellation_displayed, 1);
        engine.hooks.pictureSize = [] { return QSizeF(12000.0, 9000.0); };
        engine.LoadReferenceLists();
    }

    const vur::ChartObject *find(auto predicate) const
    {
        const ChartObjectList &list = engine.buffers().ChartObjects;
        for (int i = 0; i < list.count; ++i)
            if (predicate(list.records[i]))
                return &list.records[i];
        return nullptr;
    }

    vur::ChartObject expectedPlace(double ra, double de) const
    {
        const ChartView &v = engine.view();
        vur::ChartObject o;
        double x, y;
        vur::Equa2XY(ra, de, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y);
        o.X = static_cast<float>(x);
        o.Y = static_cast<float>(y);
        return o;
    }

    // Smallest distance from a chart-plane point to a vertex of the constellation figures.
    double nearestLineVertex(double x, double y) const
    {
        const ChartPointList &l = engine.buffers().ConstellationLinePoints;
        double best = 1e9;
        for (int i = 0; i + 1 < l.count; i += 2) {
            const double px = l.values[i], py = l.values[i + 1];
            if (px <= -1000.0) {
                if (px <= -2000.0)
                    break; // the boundaries follow
                --i;       // a single marker value
                continue;
            }
            best = std::min(best, std::hypot(px - x, py - y));
        }
        return best;
    }

    QString data;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    VurSkyTransforms sky;
    VurChartLibrary library;
    vur::ChartInstant instant;
    vur::ObserverSite site;
    std::int16_t libraryMessagesOn = -1;
    ChartEngine engine{ChartEngineContext{params, messages, nullptr, instant, site, QString(), data,
                                          &libraryMessagesOn},
                       library, sky};
};

bool designationIs(const vur::ChartObject &o, const char *text)
{
    return std::strncmp(o.Designation, text, sizeof o.Designation) == 0;
}

} // namespace

TEST_F(RealDataFixture, FieldChartOfOrionShowsBetelgeuseM42AndTheFigure)
{
    params.set(IntKey::Map_field, 1);
    engine.SetView(static_cast<float>(84.0 * kDeg), static_cast<float>(0.0), static_cast<float>(30 * kDeg),
                   static_cast<float>(30 * kDeg));
    ASSERT_TRUE(sink.boxes().empty()) << qPrintable(sink.boxes().front().text);
    ASSERT_GT(engine.buffers().ChartObjects.count, 100);

    const vur::ChartObject *betelgeuse = find([](const vur::ChartObject &o) {
        return o.Catalogue == vur::CatalogueCode::Sao && designationIs(o, "SAO 113271");
    });
    ASSERT_NE(betelgeuse, nullptr);
    const vur::ChartObject b = expectedPlace(kBetelgeuseRa, kBetelgeuseDe);
    // Proper motion and the catalogue's own rounding stay well below 0.001 of the field.
    EXPECT_NEAR(betelgeuse->X, b.X, 1e-3);
    EXPECT_NEAR(betelgeuse->Y, b.Y, 1e-3);
    EXPECT_LT(betelgeuse->Magnitude, 1.0f);
    // East to the left: Betelgeuse (east of the centre) has x < 0, north up: y > 0.
    EXPECT_LT(betelgeuse->X, 0.0f);
    EXPECT_GT(betelgeuse->Y, 0.0f);

    const vur::ChartObject *m42 = find([](const vur::ChartObject &o) {
        return o.Catalogue == vur::CatalogueCode::RngcIc && o.Flags == 42;
    });
    ASSERT_NE(m42, nullptr);
    const vur::ChartObject m = expectedPlace(kM42Ra, kM42De);
    EXPECT_NEAR(m42->X, m.X, 2e-3);
    EXPECT_NEAR(m42->Y, m.Y, 2e-3);

    // The figure of Orion has vertices on Betelgeuse and Rigel.
    ASSERT_GT(engine.buffers().ConstellationLinePoints.count, 10);
    EXPECT_LT(nearestLineVertex(b.X, b.Y), 2e-3);
    const vur::ChartObject r = expectedPlace(kRigelRa, kRigelDe);
    EXPECT_LT(nearestLineVertex(r.X, r.Y), 2e-3);

    // Orion's name label falls inside the view.
    const float lx = engine.results().ConstellationLabelX[59], ly = engine.results().ConstellationLabelY[59];
    EXPECT_LT(std::fabs(lx), 1.0f);
    EXPECT_LT(std::fabs(ly), 1.0f);
    EXPECT_EQ(engine.results().StarCatalogueFallback, 0);
}

TEST_F(RealDataFixture, WholeSkyHorizonChartHasOrionAboveTheHorizon)
{
    params.set(IntKey::Map_field, 0);
    params.set(IntKey::Date_PC_time, 0);
    engine.viewController().UpdateHorizonCentre(0.0, 90 * kDeg);
    params.set(IntKey::Field_x_d, 180);
    params.set(IntKey::Field_y_d, 180);
    ASSERT_TRUE(engine.ValidateView());
    engine.RefreshChart(0, -1);
    ASSERT_TRUE(sink.boxes().empty()) << qPrintable(sink.boxes().front().text);

    const vur::ChartObject *betelgeuse = find([](const vur::ChartObject &o) {
        return o.Catalogue == vur::CatalogueCode::Sao && designationIs(o, "SAO 113271");
    });
    ASSERT_NE(betelgeuse, nullptr);
    // The stereographic whole-sky chart about the zenith puts a star at the distance
    // tan(z / 2) from the centre, z being its zenith distance.
    double ra, de, az, alt;
    vur::Precession(vur::Date2JulianDay(instant.Date), 1, kBetelgeuseRa, kBetelgeuseDe, ra, de);
    vur::Equa2Horiz(0, ra, de, instant.SiderealTime, site, az, alt);
    ASSERT_GT(alt, 10 * kDeg) << "Orion is up";
    const double r = std::hypot(betelgeuse->X, betelgeuse->Y);
    EXPECT_NEAR(r, std::tan((90 * kDeg - alt) / 2), 5e-3);
    EXPECT_GT(engine.buffers().HorizonPoints.count, 0);
    EXPECT_GT(engine.results().ChartStarCount, 1000);
}

// Star catalogues whose data the program cannot read (and Tycho-2 while its tier is not
// built) fall back to SAO: the chart keeps its stars, the legend says SAO replaced the
// choice, and the catalogue's message comes once however often the chart is computed.
TEST_F(RealDataFixture, UnreadStarCatalogueFallsBackToSaoWithOneMessage)
{
    struct Row {
        const char *name;
        int database;
        int message;
    };
    const Row rows[] = {
        {"gsc", 2, 164},     {"usno_a", 3, 329},  {"usno_b", 16, 329},  {"ucac2", 15, 5679},
        {"nomad", 18, 6144}, {"loneos", 20, 6429}, {"tycho2", 4, 702},
    };
    const bool tycho2Built = QFileInfo(QDir(data).filePath(QStringLiteral("vur.ty2"))).isFile();
    params.set(IntKey::Map_field, 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        sink.clear();
        engine.folderChecks().forgetWarnings();
        params.set(IntKey::Star_database, static_cast<std::int16_t>(row.database));
        // One degree around Betelgeuse: inside every catalogue's field limit.
        for (int i = 0; i < 3; ++i)
            engine.SetView(static_cast<float>(kBetelgeuseRa), static_cast<float>(kBetelgeuseDe),
                           static_cast<float>(1 * kDeg), static_cast<float>(1 * kDeg));
        if (row.database == 4 && tycho2Built) {
            EXPECT_EQ(engine.results().StarCatalogueFallback, 0);
            EXPECT_TRUE(sink.boxes().empty());
            continue;
        }
        EXPECT_EQ(engine.results().StarCatalogueFallback, -1);
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, texts.text(row.message));
        const vur::ChartObject *betelgeuse = find([](const vur::ChartObject &o) {
            return o.Catalogue == vur::CatalogueCode::Sao && designationIs(o, "SAO 113271");
        });
        EXPECT_NE(betelgeuse, nullptr) << "the chart keeps its stars";
    }
}
