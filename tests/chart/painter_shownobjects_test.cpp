// What the chart shows of its computation's objects, the rule the field's listings follow: a
// place inside the field frame the mask leaves open on the picture (a square field on a picture
// wider than high shows its middle three quarters' height when the picture is 4:3), a mark
// drawn there (the deep-sky filter and the Messier-only option take marks away, a user object
// keeps its tag), a user catalogue's object only while the user catalogues are shown.
#include "chart/painter/shownobjects.h"
#include "chart/view/chartview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace qor::chart;

namespace {

// A square field on a picture of `width` x `height` twips, fitted as SetProjectionScale fits it
// when the whole field need not be visible: the plane's unit across the picture's width.
ChartView squareField(float width, float height)
{
    ChartView v;
    v.FieldWidth = v.FieldHeight = 0.5f;
    v.AspectX = v.AspectY = 1.0f;
    v.Scale = v.RadiusX = v.RadiusY = width / 2.0f - width / 180.0f;
    v.PictureAspect = width / height;
    v.ScreenCentreX = width / 2.0f - width / 360.0f;
    v.ScreenCentreY = height / 2.0f - height / 360.0f;
    return v;
}

vur::ChartObject object(std::int16_t kind, std::int16_t catalogue, float x, float y, const char *name = "X 1",
                        std::uint8_t messier = 0)
{
    vur::ChartObject o;
    o.Kind = kind;
    o.Catalogue = catalogue;
    o.X = x;
    o.Y = y;
    o.Flags = messier;
    std::strncpy(o.Designation, name, sizeof o.Designation);
    return o;
}

struct Row {
    const char *name;
    vur::ChartObject object;
    bool expected;
    float pictureHeight = 900.0f; // the picture is 1,200 twips wide
    bool fullFieldVisible = false;
    bool userCatalogues = true, messierOnly = false, tagUserObjects = true, galaxiesFiltered = false;
};

void PrintTo(const Row &r, std::ostream *os) { *os << r.name; }

class ShownOnTheChart : public ::testing::TestWithParam<Row> {};

TEST_P(ShownOnTheChart, FollowsTheDrawing)
{
    const Row &r = GetParam();
    const ChartView v = squareField(1200.0f, r.pictureHeight);
    ShownObjectRules rules;
    rules.frame = ShownFrameOf(v, 1200.0f, r.pictureHeight, r.fullFieldVisible);
    rules.userCatalogues = r.userCatalogues;
    rules.messierOnly = r.messierOnly;
    rules.tagUserObjects = r.tagUserObjects;
    rules.deepSkyFilterActive = r.galaxiesFiltered;
    rules.passesDeepSkyFilter = [](const vur::ChartObject &o) { return o.Kind != vur::ObjectKind::Galaxy; };
    EXPECT_EQ(ShownOnChart(r.object, rules), r.expected);
    const vur::ChartObject list[] = {object(0, 1, 0.0f, 0.0f), r.object};
    EXPECT_EQ(ShownObjects(list, rules).size(), r.expected ? 2u : 1u);
}

constexpr std::int16_t kStar = vur::ObjectKind::Star, kGalaxy = vur::ObjectKind::Galaxy;
constexpr std::int16_t kSao = vur::CatalogueCode::Sao, kRngc = vur::CatalogueCode::RngcIc,
                       kUser = vur::CatalogueCode::UserCatalogue;

INSTANTIATE_TEST_SUITE_P(
    Rows, ShownOnTheChart,
    ::testing::Values(
        Row{"StarAtTheCentre", object(kStar, kSao, 0.0f, 0.0f), true},
        // 900 / 1,200 of the width: the frame's half-height is 0.75 of the plane's unit.
        Row{"StarJustInsideTheFramesTop", object(kStar, kSao, 0.3f, 0.749f), true},
        Row{"StarUnderTheMaskAboveTheFrame", object(kStar, kSao, 0.3f, 0.751f), false},
        Row{"StarUnderTheMaskBelowTheFrame", object(kStar, kSao, -0.3f, -0.9f), false},
        Row{"StarBeyondTheFramesSide", object(kStar, kSao, 1.001f, 0.0f), false},
        Row{"StarOnAPictureAsHighAsWide", object(kStar, kSao, 0.3f, 0.9f), true, 1200.0f},
        Row{"StarWithTheWholeFieldVisible", object(kStar, kSao, 0.0f, 0.74f), true, 900.0f, true},
        Row{"UserStarShown", object(kStar, kUser, 0.1f, 0.1f), true},
        Row{"UserStarWhileTheUserCataloguesAreNot", object(kStar, kUser, 0.1f, 0.1f), false, 900.0f, false, false},
        Row{"GalaxyWithoutTheFilter", object(kGalaxy, kRngc, 0.1f, 0.1f), true},
        Row{"GalaxyTheFilterLeavesOut", object(kGalaxy, kRngc, 0.1f, 0.1f), false, 900.0f, false, true, false,
            true, true},
        Row{"UserGalaxyTheFilterLeavesOut", object(kGalaxy, kUser, 0.1f, 0.1f), false, 900.0f, false, true, false,
            true, true},
        Row{"StarThroughTheFilter", object(kStar, kSao, 0.1f, 0.1f), true, 900.0f, false, true, false, true, true},
        Row{"GalaxyWithoutMessierNumberUnderMessierOnly", object(kGalaxy, kRngc, 0.1f, 0.1f), false, 900.0f, false,
            true, true},
        Row{"MessierGalaxyUnderMessierOnly", object(kGalaxy, kRngc, 0.1f, 0.1f, "NGC 224", 31), true, 900.0f,
            false, true, true},
        Row{"UserGalaxyKeepsItsTagUnderMessierOnly", object(kGalaxy, kUser, 0.1f, 0.1f), true, 900.0f, false, true,
            true, true},
        Row{"UserGalaxyWithoutTagUnderMessierOnly", object(kGalaxy, kUser, 0.1f, 0.1f), false, 900.0f, false, true,
            true, false},
        Row{"UserStarUnderMessierOnlyWithoutTag", object(kStar, kUser, 0.1f, 0.1f), true, 900.0f, false, true, true,
            false},
        Row{"RadiantUnderMessierOnly", object(vur::ObjectKind::MeteorShower, vur::CatalogueCode::MeteorShowers, 0.1f,
                                              0.1f),
            true, 900.0f, false, true, true},
        Row{"UserFrameUnderMessierOnly", object(vur::ObjectKind::Frame, kUser, 0.1f, 0.1f), true, 900.0f, false,
            true, true, false},
        Row{"Ngc1909NeverHasASymbol", object(12, kRngc, 0.1f, 0.1f, "NGC 1909"), false},
        Row{"Ngc1909AIsAnother", object(12, kRngc, 0.1f, 0.1f, "NGC 1909A"), true}),
    [](const ::testing::TestParamInfo<Row> &i) { return std::string(i.param.name); });

} // namespace
