#include "chart/interaction/chartinteraction.h"
#include "chart/view/vurskytransforms.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/servicefixture.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <vector>

using namespace qor;
using namespace qor::chart;
using core::DblKey;
using core::IntKey;
using core::SngKey;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

// A library that computes nothing: the tests look at the view alone.
struct EmptyLibrary : ChartLibrary {
    std::int16_t ComputeObjectsPositions(vur::ChartRequest &r, double, double, const vur::ObserverSite &,
                                         vur::ChartObject *, double *, double *, double *, double *) override
    {
        r.ObjectCount = 0;
        r.StarCount = 1;
        return 0;
    }
    std::int16_t ConstellationNamesPosition(double, double, double, double, std::int16_t, float *, float *) override
    {
        return 0;
    }
    std::int16_t NOMADcatalogType(const char *) override { return 1; }
};

struct Interaction : ::testing::Test {
    Interaction()
    {
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        engine.hooks.pictureSize = [] { return QSizeF(12000.0, 9000.0); };
        ci.pictureSize = [] { return QSizeF(12000.0, 9000.0); };
        ci.colour = [](int entry) { return std::uint32_t(entry); };
        ci.hooks.status = [this](int code) { statuses.push_back(code); };
        ci.hooks.flashLimitMessage = [this](int n) { flashes.push_back(n); };
        ci.hooks.showPopup = [this](const QString &t, std::uint32_t, float, float) { popup = t; };
        ci.hooks.setPopupText = [this](const QString &t) { popup = t; };
        ci.hooks.notAvailable = [this](const QString &) { ++unavailable; };
        ci.hooks.otherCharacter = [this](QChar c) {
            others += c;
            return true;
        };
        ci.hooks.mapMenu = [this](float, float) { menus += QLatin1Char('M'); };
        ci.hooks.databaseMenu = [this] { menus += QLatin1Char('D'); };
        ci.hooks.timeIncrementMenu = [this] { menus += QLatin1Char('T'); };
        params.set(DblKey::Az, 0.0);
        setFieldView(84.0, 7.0, 10);
    }
    void setFieldView(double raDeg, double deDeg, int fieldDeg)
    {
        params.set(IntKey::Map_field, 1);
        engine.viewController().StoreViewCentre(float(raDeg * kDeg), float(deDeg * kDeg));
        engine.viewController().StoreViewField(float(fieldDeg * kDeg), float(fieldDeg * kDeg));
        ASSERT_TRUE(engine.ValidateView());
        engine.SetProjectionScale(12000.0f, 9000.0f);
    }
    const ChartView &view() const { return engine.view(); }
    // The chart list holds this one object at the plane's centre, and the picks search it.
    void pickOnly(vur::ChartObject o)
    {
        o.X = o.Y = 0.0f;
        list.reallocate(2);
        list.records[0] = o;
        list.count = 1;
        list.refreshPacked();
        ci.hooks.pickSources = [this] {
            PickSources s;
            s.chartObjects = &list;
            return s;
        };
    }
    // Picture point of a sky position with the current view.
    QPointF pictureOf(double ra, double de) const
    {
        const PlanePoint p = sky.equatorialToPlane({ra, de}, view().CentreRA, view().CentreDE, view().LargerField,
                                                   view().Rotation, view().MirrorBits);
        return {view().pictureX(p.x), view().pictureY(p.y)};
    }

    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    EmptyLibrary library;
    VurSkyTransforms sky;
    ChartEngine engine{ChartEngineContext{params, messages, nullptr, instant, site, QString(), QString()}, library, sky};
    // The screen's twips a pixel: 15, a screen of 96 dots per inch.
    test::RecordingProgramWindows windows{texts};
    ChartInteraction ci{params, engine, sky, instant, site, windows};
    ChartObjectList list;
    std::vector<int> statuses, flashes;
    QString popup, others, menus;
    int unavailable = 0;
};

TEST_F(Interaction, ButtonAndShiftAreComparedAsWholeValues)
{
    struct Row {
        const char *name;
        int button, shift;
        bool zoom, zoomOut, distance;
        const char *menus;
    } rows[] = {
        {"left plain zooms in", 1, 0, true, false, false, ""},
        {"left Ctrl zooms out", 1, 2, true, true, false, ""},
        {"left Shift+Alt is a plain left", 1, 5, true, false, false, ""},
        {"left Ctrl+Alt is a plain left", 1, 6, true, false, false, ""},
        {"left Shift+Ctrl+Alt is a plain left", 1, 7, true, false, false, ""},
        {"left Alt measures", 1, 4, false, false, true, ""},
        {"right plain: map menu", 2, 0, false, false, false, "M"},
        {"right Shift+Ctrl: map menu", 2, 3, false, false, false, "M"},
        {"right Shift: database menu", 2, 1, false, false, false, "D"},
        {"right Ctrl: time menu", 2, 2, false, false, false, "T"},
        {"middle: nothing", 4, 0, false, false, false, ""},
    };
    for (const Row &r : rows) {
        ci.overlays = {};
        menus.clear();
        ci.drag.LastClickX = 77.0f;
        ci.MouseDown(r.button, r.shift, 3000.0f, 2000.0f);
        EXPECT_EQ(ci.overlays.zoomVisible, r.zoom) << r.name;
        EXPECT_EQ(ci.drag.ZoomOut != 0, r.zoom && r.zoomOut) << r.name;
        EXPECT_EQ(ci.overlays.distanceVisible, r.distance) << r.name;
        EXPECT_EQ(menus, QString::fromLatin1(r.menus)) << r.name;
        if (r.button == 4) {
            EXPECT_EQ(ci.drag.LastClickX, 77.0f) << r.name;
        }
        if (r.button == 2 && r.shift == 1) {
            EXPECT_EQ(ci.drag.LastClickX, -1.0f) << r.name;
        }
        ci.MouseUp(3000.0f, 2000.0f);
    }
}

TEST_F(Interaction, SmallRectangleDoesNotZoomAndReportsReady)
{
    const float before = view().FieldWidth;
    ci.MouseDown(1, 0, 3000.0f, 3000.0f);
    ci.MouseMove(3030.0f, 3045.0f); // 2 and 3 pixels
    ci.MouseUp(3030.0f, 3045.0f);
    EXPECT_FLOAT_EQ(view().FieldWidth, before);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), 12);
    EXPECT_EQ(statuses.back(), 1);
}

TEST_F(Interaction, ZoomRectangleGeometryInBothFieldModes)
{
    const ChartView &v = view();
    struct Row {
        const char *name;
        bool square, out;
        float x1, y1;
    } rows[] = {
        {"square in: larger ratio", true, false, 6000.0f, 3000.0f},
        {"square out", true, true, 6000.0f, 3000.0f},
        {"free, wide", false, false, 9000.0f, 3000.0f},
        {"free, tall", false, false, 4000.0f, 8000.0f},
    };
    for (const Row &r : rows) {
        const auto nv = ZoomRectangleView(v, 1000.0f, 1000.0f, r.x1, r.y1, 12000.0f, 9000.0f, 15.0f, 15.0f, r.square,
                                          r.out);
        ASSERT_TRUE(nv) << r.name;
        const double w = r.x1 - 1000.0, h = r.y1 - 1000.0;
        if (r.square) {
            const double ratio = std::max(w / 12000.0, h / 9000.0);
            EXPECT_NEAR(nv->width, r.out ? v.FieldWidth / ratio : v.FieldWidth * ratio, 1e-6) << r.name;
            EXPECT_FLOAT_EQ(nv->width, nv->height) << r.name;
        } else if (w > h) {
            EXPECT_NEAR(nv->width, v.FieldWidth * w / (2.0 * v.RadiusX), 1e-6) << r.name;
            EXPECT_NEAR(nv->height, h * nv->width / w, 1e-6) << r.name;
        } else {
            EXPECT_NEAR(nv->height, v.FieldHeight * h / (2.0 * v.RadiusY), 1e-6) << r.name;
            EXPECT_NEAR(nv->width, w * nv->height / h, 1e-6) << r.name;
        }
        // The new centre is the sky under the rectangle's centre.
        const QPointF c = pictureOf(nv->ra, nv->de);
        EXPECT_NEAR(c.x(), (1000.0 + r.x1) / 2.0, 2.0) << r.name;
        EXPECT_NEAR(c.y(), (1000.0 + r.y1) / 2.0, 2.0) << r.name;
    }
    // Past the picture's edge: the part inside; limits 30" and 200°.
    const auto clipped = ZoomRectangleView(v, 10000.0f, 1000.0f, 15000.0f, 3000.0f, 12000.0f, 9000.0f, 15, 15, true, false);
    ASSERT_TRUE(clipped);
    EXPECT_NEAR(clipped->width, v.FieldWidth * std::max(2000.0 / 12000.0, 2000.0 / 9000.0), 1e-6);
    const auto tiny = ZoomRectangleView(v, 1000.0f, 1000.0f, 1046.0f, 1000.0f, 12000.0f, 9000.0f, 15, 15, true, false);
    ASSERT_TRUE(tiny);
    const float small = tiny->width;
    const auto tinyOut = ZoomRectangleView(v, 1000.0f, 1000.0f, 1046.0f, 1000.0f, 12000.0f, 9000.0f, 15, 15, true, true);
    EXPECT_GE(small, kMinFieldSide);
    EXPECT_FLOAT_EQ(tinyOut->width, kMaxFieldSide);
}

TEST_F(Interaction, FieldPanBringsTheGrabbedPointUnderThePointerAndStopsAtThePole)
{
    // Grab a point, release elsewhere: that point now lies under the pointer.
    params.set(IntKey::Mouse_left_button_behavior, 1);
    const PointerSky grabbed = SkyOfPlane(PlaneOfPointer(view(), 4000.0, 3000.0), view());
    ci.MouseDown(1, 0, 4000.0f, 3000.0f);
    ASSERT_TRUE(ci.overlays.panVisible);
    ci.MouseUp(7000.0f, 5000.0f);
    const QPointF now = pictureOf(grabbed.ra, grabbed.de);
    EXPECT_NEAR(now.x(), 7000.0, 0.01 * view().Scale);
    EXPECT_NEAR(now.y(), 5000.0, 0.01 * view().Scale);

    // Same point: the centre stays.
    const float ra = view().CentreRA, de = view().CentreDE;
    ci.MouseDown(1, 0, 5000.0f, 5000.0f);
    ci.MouseUp(5000.0f, 5000.0f);
    EXPECT_NEAR(view().CentreRA, ra, 1e-4);
    EXPECT_NEAR(view().CentreDE, de, 1e-4);

    // Near the pole a large downward drag passes it: stopped at +90° with the message.
    setFieldView(0.0, 80.0, 60);
    ci.MouseDown(1, 0, 6000.0f, 500.0f);
    ci.MouseUp(6000.0f, 8900.0f);
    EXPECT_FLOAT_EQ(view().CentreDE, float(kHalfPi12));
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0], 8319);
}

TEST_F(Interaction, DistancePopupShowsTheSeparationAndKeepsItsTextOnOnePoint)
{
    ci.MouseDown(1, 4, 3000.0f, 3000.0f);
    EXPECT_EQ(popup, QStringLiteral("00° 00'"));
    ci.MouseMove(3000.0f, 3000.0f);
    EXPECT_EQ(popup, QStringLiteral("00° 00'"));
    const PointerSky a = SkyOfPlane(PlaneOfPointer(view(), 3000.0, 3000.0), view());
    const PointerSky b = SkyOfPlane(PlaneOfPointer(view(), 9000.0, 3000.0), view());
    ci.MouseMove(9000.0f, 3000.0f);
    EXPECT_EQ(popup, DistanceText(vur::AngularDistance(a.ra, a.de, b.ra, b.de), false));
    EXPECT_EQ(statuses.front(), 15);
    ci.MouseUp(9000.0f, 3000.0f);
    EXPECT_FALSE(ci.overlays.any());
    EXPECT_EQ(DistanceText((123.0 + 4.0 / 60 + 5.0 / 3600) * kDeg, false), QStringLiteral("123° 04' "));
}

TEST_F(Interaction, WheelDispatch)
{
    const float w0 = view().FieldWidth;
    struct Row {
        const char *name;
        int keyState, delta;
        float widthFactor;
        const char *others;
    } rows[] = {
        {"forward zooms in", 0, 120, 1.0f / 1.5f, ""},
        {"backward zooms out", 0, -120, 1.5f, ""},
        {"Shift+Ctrl forward: one step back", 12, 120, 1.0f, "-"},
        {"Shift+Ctrl backward: one step forward", 12, -120, 1.0f, "+"},
        {"left button held: nothing", 1, 120, 1.0f, ""},
        {"middle button held: nothing", 16, 120, 1.0f, ""},
    };
    for (const Row &r : rows) {
        setFieldView(84.0, 7.0, 10);
        others.clear();
        ci.Wheel(r.keyState, r.delta, 6000.0, 4500.0);
        EXPECT_NEAR(view().FieldWidth, w0 * r.widthFactor, 1e-3 * w0) << r.name;
        EXPECT_EQ(others, QString::fromLatin1(r.others)) << r.name;
    }
    // Shift pans as Shift+Right (half a plain step), Ctrl as Shift+Down.
    setFieldView(84.0, 7.0, 10);
    ci.Wheel(4, 120, 0, 0);
    EXPECT_NEAR(view().CentreRA, float((84.0 - 10 * 0.3 * 0.5) * kDeg), 3e-5);
    setFieldView(84.0, 7.0, 10);
    ci.Wheel(8, 120, 0, 0);
    EXPECT_NEAR(view().CentreDE, float((7.0 - 10 * 0.3 * 0.5) * kDeg), 3e-5);
}

TEST_F(Interaction, WheelAboutThePointerKeepsThePointUnderItAndClampsThePole)
{
    params.set(IntKey::Mouse_wheel_behavior, 1);
    setFieldView(84.0, 7.0, 2);
    const PointerSky before = SkyOfPlane(PlaneOfPointer(view(), 4000.0, 3500.0), view());
    ci.Wheel(0, 120, 4000.0, 3500.0);
    const QPointF after = pictureOf(before.ra, before.de);
    EXPECT_NEAR(after.x(), 4000.0, 30.0);
    EXPECT_NEAR(after.y(), 3500.0, 30.0);
    // Off the picture: about the field centre.
    setFieldView(84.0, 7.0, 2);
    const float ra = view().CentreRA;
    ci.Wheel(0, 120, -10.0, 3500.0);
    EXPECT_NEAR(view().CentreRA, ra, 1e-5);
    // Near the pole, zooming out about a point south of the centre stays at +90° at most.
    const NewView t = WheelZoomCentre(view(), true, 0.5f, -120, 6000.0, 8000.0, 12000, 9000);
    EXPECT_LE(t.de, float(kHalfPi12));
    setFieldView(0.0, 89.0, 40);
    const NewView p = WheelZoomCentre(view(), true, 0.5f, -120, 6000.0, 8900.0, 12000, 9000);
    EXPECT_LE(p.de, float(kHalfPi12));
}

TEST_F(Interaction, ArrowStepsFactorsRotationMirrorsWrapsAndClamps)
{
    struct Row {
        const char *name;
        int key, shift;
        float rotation;
        bool mirrorH;
        double raDeg, deDeg; // expected change
    } rows[] = {
        {"Right", 39, 0, 0, false, -3.0, 0},
        {"Right Ctrl", 39, 2, 0, false, -0.3, 0},
        {"Right Ctrl+Shift", 39, 3, 0, false, -0.03, 0},
        {"Right Shift", 39, 1, 0, false, -1.5, 0},
        {"Right Alt", 39, 4, 0, false, -6.0, 0},
        {"Right mirrored", 39, 0, 0, true, 3.0, 0},
        {"Up", 38, 0, 0, false, 0, 3.0},
    };
    for (const Row &r : rows) {
        setFieldView(100.0, 20.0, 10);
        const NewView n = FieldViewArrow(view(), r.key, r.shift, 0.3f, r.rotation, r.mirrorH, false);
        EXPECT_NEAR(n.ra, float((100.0 + r.raDeg) * kDeg), 2e-6) << r.name;
        EXPECT_NEAR(n.de, float((20.0 + r.deDeg) * kDeg), 2e-6) << r.name;
    }
    // A rotation carries cos δ on the declination.
    setFieldView(100.0, 60.0, 10);
    const NewView rot = FieldViewArrow(view(), 38, 0, 0.3f, 90.0f, false, false);
    EXPECT_NEAR(rot.ra, float((100.0 - 3.0) * kDeg), 2e-6);
    EXPECT_NEAR(rot.de, float(60.0 * kDeg + 3.0 * kDeg * std::cos(90.0 * kDeg) * std::cos(60.0 * kDeg)), 2e-6);
    // Wrap and clamp.
    setFieldView(359.0, 0.0, 10);
    EXPECT_NEAR(FieldViewArrow(view(), 37, 0, 0.3f, 0, false, false).ra, float(2.0 * kDeg), 3e-6);
    setFieldView(1.0, 0.0, 10);
    EXPECT_NEAR(FieldViewArrow(view(), 39, 0, 0.3f, 0, false, false).ra, float(358.0 * kDeg), 3e-6);
    setFieldView(0.0, 89.0, 10);
    EXPECT_FLOAT_EQ(FieldViewArrow(view(), 38, 0, 0.3f, 0, false, false).de, float(kHalfPi12));
}

TEST_F(Interaction, CharacterCommands)
{
    // "g" twice: the second does nothing when the field already is the global field.
    params.set(SngKey::Global_field_value, float(10 * kDeg));
    params.set(IntKey::Map_field, 0);
    ci.Form_KeyPress(QLatin1Char('g'));
    EXPECT_EQ(params.get(IntKey::Map_field), 1);
    setFieldView(84.0, 7.0, 10);
    const auto historyBefore = engine.viewController().history().HistoryPosition;
    ci.Form_KeyPress(QLatin1Char('g'));
    EXPECT_EQ(engine.viewController().history().HistoryPosition, historyBefore);
    // Digits only with the secondary tool bar and a field-value box.
    bool boxTook = false;
    ci.hooks.startFieldValue = [&](QChar) { return boxTook = true; };
    params.set(IntKey::Toolbar_display_secondary, 0);
    ci.Form_KeyPress(QLatin1Char('5'));
    EXPECT_FALSE(boxTook);
    params.set(IntKey::Toolbar_display_secondary, 1);
    ci.Form_KeyPress(QLatin1Char('5'));
    EXPECT_TRUE(boxTook);
    EXPECT_EQ(ci.FocusOwner, 2);
    // Characters are ignored while another input holds the keyboard.
    ci.Form_KeyPress(QLatin1Char('+'));
    EXPECT_TRUE(others.isEmpty());
    ci.FocusOwner = 1;
    ci.Form_KeyPress(QLatin1Char('+'));
    EXPECT_EQ(others, QStringLiteral("+"));
    // "*" resets the deep-sky limits.
    params.set(SngKey::DSOF_mag_max, 9.0f);
    ci.Form_KeyPress(QLatin1Char('*'));
    EXPECT_EQ(params.get(SngKey::DSOF_mag_max), 1000.0f);
}

TEST_F(Interaction, FrameKeysWrap)
{
    ci.hooks.firstFieldMarkerSize = [](float &w, float &h) {
        w = h = 0.01f;
        return true;
    };
    struct Row {
        const char *name;
        int key, shift;
        float from, to;
        SngKey setting;
    } rows[] = {
        {"Ctrl+Shift+PgUp from 357 gives 0", 33, 3, 357.0f, 0.0f, SngKey::Fm_ccd_rot},
        {"Ctrl+Shift+PgDn from 2 gives 359", 34, 3, 2.0f, 359.0f, SngKey::Fm_ccd_rot},
        {"Alt+PgUp guider", 33, 4, 10.0f, 11.0f, SngKey::Fm_ccd_g_angle},
        {"Shift+PgUp rotation 359.5", 33, 1, 359.5f, 0.5f, SngKey::Map_field_rotation},
        {"Shift+PgDn rotation 0.5", 34, 1, 0.5f, 359.5f, SngKey::Map_field_rotation},
        {"PgUp alone: nothing", 33, 0, 12.0f, 12.0f, SngKey::Fm_ccd_rot},
    };
    for (const Row &r : rows) {
        params.set(r.setting, r.from);
        ci.Form_KeyDown(r.key, r.shift);
        EXPECT_FLOAT_EQ(params.get(r.setting), r.to) << r.name;
    }
}

TEST_F(Interaction, EquatorialReadoutRoundsWithCarries)
{
    struct Row {
        const char *name;
        PointerSky sky;
        float field;
        const char *expected;
    } rows[] = {
        {"RA carries to 00h", {0, 0, 23, 59, 50, 10, 0, 0, 0}, float(10 * kDeg), "00h00m00s  +10°00'00\""},
        {"DE carries to 11°", {0, 0, 1, 0, 0, 10, 59, 50, 0}, float(3 * kDeg), "01h00m00s  +11°00'00\""},
        {"negative DE carries", {0, 0, 1, 0, 0, -10, 59, 50, 0}, float(3 * kDeg), "01h00m00s  -11°00'00\""},
        {"-0 30", {0, 0, 1, 0, 0, 0, 30, 0, 1}, float(3 * kDeg), "01h00m00s  -00°30'00\""},
        {"small field: no rounding", {0, 0, 5, 34, 31, 22, 1, 7, 0}, float(0.05 * kDeg), "05h34m31s  +22°01'07\""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(EquatorialReadout(r.sky, r.field), QString::fromUtf8(r.expected)) << r.name;
    EXPECT_EQ(HorizontalReadout(245.2 * kDeg, -(5.0 + 20.0 / 60) * kDeg, false),
              QString::fromUtf8("245°12'00\"  -05°20'00\""));
    EXPECT_EQ(HorizontalReadout(10.0 * kDeg, -0.5 * kDeg, false), QString::fromUtf8("10°00'00\"  -00°30'00\""));
}

TEST_F(Interaction, ChartActionsWithRecordingTargets)
{
    std::vector<QString> log;
    ci.hooks.text = [](int n) { return n == 7043 ? QStringLiteral("Nouvel objet") : QStringLiteral("T%1").arg(n); };
    ci.hooks.information = [&](const QString &t) { log.push_back(t); };
    ci.targets.fillHandController = [&](float ra, float de) { log.push_back(QStringLiteral("hc %1 %2").arg(ra).arg(de)); };
    ci.targets.addToObservationList = [&](const QString &name, double, double, double, std::int32_t start,
                                          std::int32_t, const QString &, int) {
        log.push_back(name + QStringLiteral(" %1").arg(start));
        return true;
    };
    ci.targets.elementRecord = [](std::int32_t r, QString &name, std::int32_t &number) {
        if (r != 12)
            return false;
        name = QStringLiteral("Eros");
        number = 433;
        return true;
    };
    // Nothing found: action 7 hands over the last pick (0/0 before any); action 1 warns.
    ci.ExecuteChartAction(7, 100.0f, 100.0f);
    EXPECT_EQ(log.back(), QStringLiteral("hc 0 0"));
    ci.ExecuteChartAction(1, 100.0f, 100.0f);
    EXPECT_EQ(statuses.back(), 5);
    // Observation-list names, through a found object.
    vur::ChartObject eros;
    eros.Catalogue = 8;
    eros.Number = 12;
    pickOnly(eros);
    instant.Date.Hour = 21;
    instant.Date.Minute = 30;
    instant.Date.Second = 10.6;
    ci.ExecuteChartAction(11, view().ScreenCentreX, view().ScreenCentreY);
    EXPECT_EQ(log.back(), QStringLiteral("(433) Eros 77411"));
    list.records[0].Catalogue = 5;
    list.refreshPacked();
    ci.ExecuteChartAction(11, view().ScreenCentreX, view().ScreenCentreY);
    EXPECT_EQ(log.back(), QStringLiteral("Nouvel objet 77411"));
    // Unset targets say so; FITS sampling rounds to 2 decimals.
    const int before = unavailable;
    ci.ExecuteChartAction(10, view().ScreenCentreX, view().ScreenCentreY);
    EXPECT_EQ(unavailable, before + 1);
    ci.targets.AstrometricSamplingX = 1.2345;
    ci.ExecuteChartAction(15, 0, 0);
    EXPECT_DOUBLE_EQ(params.get(DblKey::FITS_scale_x), 1.23);
    // Movement across right ascension 0: +2 minutes of time.
    list.records[0].RightAscension = (23.0 + 59.0 / 60) * 15 * kDeg;
    list.refreshPacked();
    ci.ExecuteChartAction(18, view().ScreenCentreX, view().ScreenCentreY);
    list.records[0].RightAscension = (1.0 / 60) * 15 * kDeg;
    ci.ExecuteChartAction(19, view().ScreenCentreX, view().ScreenCentreY);
    ASSERT_TRUE(log.back().contains(QStringLiteral("T8416+00h 02m 00s"))) << log.back().toStdString();
}

TEST_F(Interaction, LogbookSizeTextInTheLocaleNotation)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QString size;
    ci.targets.openLogbook = [] { return true; };
    ci.targets.addLogbookEntry = [&](const QString &, const QString &, const vur::ChartObject &, const QString &s,
                                     int) { size = s; };
    vur::ChartObject g;
    g.Catalogue = 11;
    g.Kind = 8;
    g.Attribute1 = 125;
    g.Attribute2 = 40;
    pickOnly(g);
    ci.ExecuteChartAction(16, view().ScreenCentreX, view().ScreenCentreY);
    EXPECT_EQ(size, QStringLiteral("12,5' x 4'"));
    list.records[0].Attribute2 = 0;
    list.refreshPacked();
    ci.ExecuteChartAction(16, view().ScreenCentreX, view().ScreenCentreY);
    EXPECT_EQ(size, QStringLiteral("12,5"));
    QLocale::setDefault(QLocale::c());
}

} // namespace

// The keys that open other windows: each acts on its exact modifiers only, and an unset
// command is said as unconnected (notAvailable, which the program's wiring makes its
// internal-fault box) rather than doing nothing.
TEST_F(Interaction, WindowKeysRunTheirCommandsOnTheirModifiersOnly)
{
    QString ran;
    auto record = [&ran](QChar c) { return [&ran, c] { ran += c; }; };
    struct Row {
        const char *name;
        int key, shift;
        QString expected;
    };
    const Row rows[] = {
        {"F2", 113, 0, QStringLiteral("f")},
        {"Shift+F2", 113, 1, QStringLiteral("f")},
        {"Ctrl+F2 does nothing", 113, 2, QString()},
        {"Ctrl+Shift+F", 70, 3, QStringLiteral("F")},
        {"Ctrl+F does nothing", 70, 2, QString()},
        {"Ctrl+Shift+Alt+F does nothing", 70, 7, QString()},
        {"Ctrl+Shift+H", 72, 3, QStringLiteral("H")},
        {"Ctrl+Shift+Alt+E", 69, 7, QStringLiteral("E")},
        {"Ctrl+Shift+E does nothing", 69, 3, QString()},
        {"Ctrl+Shift+Alt+Insert", 45, 7, QStringLiteral("S")},
        {"Insert does nothing", 45, 0, QString()},
    };
    // Unset: each command says it is not available.
    for (const Row &r : rows) {
        const int before = unavailable;
        ci.Form_KeyDown(r.key, r.shift);
        const bool acts = !r.expected.isEmpty() && r.key != 45;
        EXPECT_EQ(unavailable, before + (acts ? 1 : 0)) << r.name;
    }
    ci.hooks.findCommand = record(QLatin1Char('f'));
    ci.hooks.showFindWindow = record(QLatin1Char('F'));
    ci.hooks.showFieldWindow = record(QLatin1Char('H'));
    ci.hooks.showElementUpdateWindow = record(QLatin1Char('E'));
    float width = 0, height = 0;
    ci.hooks.setMainWindowSize = [&](float w, float h) {
        ran += QLatin1Char('S');
        width = w;
        height = h;
    };
    for (const Row &r : rows) {
        ran.clear();
        const int before = unavailable;
        ci.Form_KeyDown(r.key, r.shift);
        EXPECT_EQ(ran, r.expected) << r.name;
        EXPECT_EQ(unavailable, before) << r.name;
    }
    EXPECT_FLOAT_EQ(width, 12075.0f);
    EXPECT_FLOAT_EQ(height, 8940.0f);

    // Ctrl+Shift+U switches the user-object tags and ticks the menu entry.
    std::vector<bool> ticks;
    ci.hooks.tagUserObjectsChecked = [&](bool on) { ticks.push_back(on); };
    params.set(IntKey::Tag_user_objects, 1);
    ci.Form_KeyDown(85, 3);
    ci.Form_KeyDown(85, 3);
    ci.Form_KeyDown(85, 7);
    EXPECT_EQ(ticks, (std::vector<bool>{false, true}));
    EXPECT_EQ(params.get(IntKey::Tag_user_objects), 1);

    // "$" switches the reference points on, only while the chart holds the keyboard.
    int before = unavailable;
    ci.Form_KeyPress(QLatin1Char('$'));
    EXPECT_EQ(unavailable, before + 1);
    ran.clear();
    ci.hooks.referencePointsOn = record(QLatin1Char('$'));
    ci.FocusOwner = 2;
    ci.Form_KeyPress(QLatin1Char('$'));
    EXPECT_TRUE(ran.isEmpty());
    ci.FocusOwner = 1;
    ci.Form_KeyPress(QLatin1Char('$'));
    EXPECT_EQ(ran, QStringLiteral("$"));

    // Ctrl+digits without the location list: not available; with it, Ctrl+0 lists and
    // Ctrl+N selects unless unassigned or already current.
    before = unavailable;
    ci.Form_KeyDown(48, 2);
    ci.Form_KeyDown(51, 2);
    EXPECT_EQ(unavailable, before + 2);
    ci.hooks.locationShortcuts = [] { return std::array<std::int16_t, 9>{-1, 4, 2, -1, -1, -1, -1, -1, -1}; };
    ci.hooks.locationName = [](std::int16_t i) { return QStringLiteral("Lieu %1").arg(i); };
    QString listed;
    ci.hooks.information = [&](const QString &t) { listed = t; };
    std::vector<int> selected;
    ci.hooks.selectLocation = [&](std::int16_t i) { selected.push_back(i); };
    params.set(IntKey::Predef_loc, 2);
    ci.Form_KeyDown(48, 2);
    EXPECT_EQ(listed, QStringLiteral("Ctrl+2   Lieu 4\r\nCtrl+3   Lieu 2"));
    for (int key : {49, 50, 51, 52})
        ci.Form_KeyDown(key, 2);
    ci.Form_KeyDown(50, 3); // Ctrl+Shift+2: not a shortcut
    EXPECT_EQ(selected, std::vector<int>{4});

    // Space, X and I, whatever the modifiers, go to the button rule when it is set.
    std::vector<bool> presses;
    ci.hooks.pressCentreOrClear = [&](bool centre) {
        presses.push_back(centre);
        return true;
    };
    ci.Form_KeyDown(32, 2);
    ci.Form_KeyDown(88, 2);
    ci.Form_KeyDown(73, 2);
    ci.Form_KeyDown(32, 0);
    EXPECT_EQ(presses, (std::vector<bool>{true, true, false, true}));
}
