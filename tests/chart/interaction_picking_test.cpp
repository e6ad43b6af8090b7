#include "chart/interaction/picking.h"
#include "chart/layers/asterisms.h"
#include "chart/layers/extendedobjects.h"
#include "chart/solarsystem/analemma.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/solarsystem/trajectories.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qor;
using namespace qor::chart;

namespace {

// A sky whose plane is the (right ascension, declination) pair itself: positions in the
// tests are chart-plane units.
struct IdentitySky : SkyTransforms {
    SkyPoint precessFromJ2000(SkyPoint p, const vur::DateRecord &) const override { return p; }
    SkyPoint precessToJ2000(SkyPoint p, const vur::DateRecord &) const override { return p; }
    SkyPoint equatorialToHorizontal(SkyPoint p, double, const vur::ObserverSite &) const override { return p; }
    SkyPoint horizontalToEquatorial(SkyPoint p, double, const vur::ObserverSite &) const override { return p; }
    PlanePoint equatorialToPlane(SkyPoint p, double, double, double, double, std::int16_t) const override
    {
        return {p.first, p.second};
    }
};

vur::ChartObject object(float x, float y, std::int16_t kind, std::int16_t catalogue, const char *name)
{
    vur::ChartObject o;
    o.X = x;
    o.Y = y;
    o.Kind = kind;
    o.Catalogue = catalogue;
    o.RightAscension = x;
    o.Declination = y;
    SetDesignation(o, QString::fromLatin1(name));
    return o;
}

struct PickFixture : ::testing::Test {
    PickFixture()
    {
        view.Scale = 1000.0f;
        view.ScreenCentreX = 5000.0f;
        view.ScreenCentreY = 5000.0f;
        list.reallocate(16);
        bodies.RightAscension.fill(5.0); // far away
        bodies.Declination.fill(5.0);
        for (int i = 0; i < SolarBodyCount; ++i)
            bodies.BodyName[i] = QStringLiteral("Body%1").arg(i);
        sources.chartObjects = &list;
        sources.bodies = &bodies;
        sources.analemmaPoints = &analemma;
    }
    void add(const vur::ChartObject &o, bool pack = true)
    {
        list.records[std::size_t(list.count++)] = o;
        if (pack)
            list.refreshPacked();
    }
    // Picks at the plane point (0, 0).
    bool pickAtOrigin() { return picker.PickObjectAt(5000.0f, 5000.0f, view, sources, settings, filter); }

    IdentitySky sky;
    ObjectPicker picker{sky};
    ChartView view;
    ChartObjectList list;
    SolarSystemPositions bodies;
    AnalemmaPointTable analemma;
    PickSources sources;
    PickSettings settings;
    PickFilter filter;
};

TEST_F(PickFixture, RadiusIsExclusiveAndAMissLeavesThePickedObject)
{
    add(object(0.0f, 0.0299f, 0, 1, "near"));
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), "near");
    list.count = 0;
    add(object(0.03f, 0.0f, 0, 1, "edge"));
    EXPECT_FALSE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), "near");
}

TEST_F(PickFixture, EqualDistancesKeepTheFirstOfTheList)
{
    add(object(0.01f, 0.0f, 0, 1, "first"));
    add(object(-0.01f, 0.0f, 0, 1, "second"));
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), "first");
}

TEST_F(PickFixture, PreferredClassWinsWhateverTheDistance)
{
    struct Row {
        const char *name;
        std::int16_t dsoFirst;
        bool withPlanet;
        const char *expected;
    } rows[] = {
        {"deep sky first: the galaxy", 1, false, "galaxy"},
        {"stars first: the star", 0, false, "star"},
        {"the planet beats the galaxy's distance", 1, true, "Body4"},
        {"stars first: the star beats the planet", 0, true, "star"},
    };
    for (const Row &r : rows) {
        list.count = 0;
        add(object(0.025f, 0.0f, 8, 11, "galaxy"));
        add(object(0.001f, 0.0f, 0, 1, "star"));
        bodies.RightAscension[4] = r.withPlanet ? 0.0 : 5.0;
        bodies.Declination[4] = r.withPlanet ? 0.01 : 5.0;
        settings.Display_identify_DSO_first = r.dsoFirst;
        ASSERT_TRUE(pickAtOrigin()) << r.name;
        EXPECT_EQ(DesignationText(picker.PickedObject), r.expected) << r.name;
    }
}

TEST_F(PickFixture, KindsOneToFourCountAsNonStars)
{
    add(object(0.001f, 0.0f, 0, 1, "star"));
    add(object(0.02f, 0.0f, 2, 4, "double"));
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), "double");
}

TEST_F(PickFixture, FilteredDeepSkyObjectIsNeverPicked)
{
    add(object(0.0f, 0.0f, 8, 11, "galaxy"));
    filter.passes = [](const vur::ChartObject &) { return false; };
    filter.active = true;
    EXPECT_FALSE(pickAtOrigin());
    filter.active = false;
    EXPECT_TRUE(pickAtOrigin());
}

// A user-catalogue object is picked only while the user catalogues are shown; the star beside
// it is picked in its place.
TEST_F(PickFixture, UserCatalogueObjectIsPickedOnlyWhileShown)
{
    add(object(0.0f, 0.0f, 0, vur::CatalogueCode::UserCatalogue, "mine"));
    add(object(0.02f, 0.0f, 0, 1, "star"));
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), "mine");
    filter.userCatalogues = false;
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), "star");
}

TEST_F(PickFixture, PlanetWinsAnEqualDistanceAndGetsItsRoundedMagnitude)
{
    add(object(0.01f, 0.0f, 0, 1, "star"));
    picker.PickedObject.Number = 0;
    list.records[0].Number = 777; // a field the planet does not write
    list.refreshPacked();
    bodies.RightAscension[4] = 0.01f;
    bodies.Declination[4] = 0.0;
    bodies.Magnitude[4] = 1.125; // exact in binary: 112.5 hundredths
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(picker.PickedObject.Catalogue, 7);
    EXPECT_EQ(picker.PickedObject.Kind, 22);
    EXPECT_EQ(picker.PickedObject.Attribute1, 4);
    EXPECT_FLOAT_EQ(picker.PickedObject.Magnitude, 1.12f); // half to even
    EXPECT_EQ(picker.PickedObject.Number, 777);              // the star's, copied in the same pick
    EXPECT_EQ(DesignationText(picker.PickedObject), "Body4");

    bodies.RightAscension[0] = 0.0;
    bodies.Declination[0] = 0.0;
    bodies.Magnitude[0] = -26.7;
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(picker.PickedObject.Attribute1, 0);
    EXPECT_EQ(picker.PickedObject.Magnitude, -1000.0f);
}

TEST_F(PickFixture, AnalemmaPointsNeedBothSettings)
{
    analemma.count = 1;
    analemma.entries[0].RightAscension = 0.0;
    analemma.entries[0].Declination = 0.0;
    analemma.entries[0].JulianDay = 2460325.5;
    struct Row {
        std::int16_t display, analemmaOn;
        bool found;
    } rows[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const Row &r : rows) {
        settings.Solsys_display = r.display;
        settings.Solsys_analemma_sun = r.analemmaOn;
        EXPECT_EQ(pickAtOrigin(), r.found) << r.display << r.analemmaOn;
    }
    EXPECT_EQ(picker.PickedObject.Catalogue, 10);
    EXPECT_EQ(picker.PickedObject.Attribute3, 2);
    EXPECT_EQ(DesignationText(picker.PickedObject), QLocale().toString(2460325.5, 'g', QLocale::FloatingPointShortest));
}

TEST_F(PickFixture, PackedAndRecordWalksAgree)
{
    // Stale packed arrays (a count changed without a computation) fall back to the records.
    for (int i = 0; i < 10; ++i)
        add(object(0.005f * float(i) - 0.02f, 0.001f * float(i), std::int16_t(i % 3 == 0 ? 8 : 0),
                   std::int16_t(i % 3 == 0 ? 11 : 1), QStringLiteral("o%1").arg(i).toLatin1().constData()));
    ASSERT_TRUE(pickAtOrigin());
    const QString packed = DesignationText(picker.PickedObject);
    list.PackedX.pop_back();
    ASSERT_TRUE(pickAtOrigin());
    EXPECT_EQ(DesignationText(picker.PickedObject), packed);
}

TEST_F(PickFixture, LongListsPickTheSameObjectInWholeBlocksAndTheTail)
{
    // 600 objects 0.08 apart, each alone within the pick radius: two whole blocks of the quick
    // pre-selection and a shorter tail. Every click must pick what the plain walk over the
    // records picks, wherever the object lies in the list.
    list.reallocate(600);
    for (int i = 0; i < 600; ++i) {
        const int cell = (i * 151) % 600;
        const float x = float(cell % 25) * 0.08f - 1.0f;
        const float y = float(cell / 25) * 0.08f - 1.0f;
        add(object(x, y, std::int16_t(i % 5 == 0 ? 8 : 0), std::int16_t(i % 5 == 0 ? 11 : 1),
                   QStringLiteral("o%1").arg(i).toLatin1().constData()),
            false);
    }
    list.refreshPacked();
    int picked = 0;
    for (int k = 0; k < 1800; ++k) {
        const int target = k / 3;
        const vur::ChartObject &o = list.records[std::size_t(target)];
        // Just inside the radius, just outside, and on the object.
        const float offsets[] = {0.0f, 0.0299f, 0.0302f};
        const float off = offsets[k % 3];
        const float cx = 5000.0f + (o.X + off) * view.Scale;
        const float cy = 5000.0f - o.Y * view.Scale;
        const bool packedFound = picker.PickObjectAt(cx, cy, view, sources, settings, filter);
        const QString packedName = packedFound ? DesignationText(picker.PickedObject) : QString();
        std::vector<float> keptX = list.PackedX;
        list.PackedX.pop_back();
        picker.ResetCurrentObject();
        const bool plainFound = picker.PickObjectAt(cx, cy, view, sources, settings, filter);
        const QString plainName = plainFound ? DesignationText(picker.PickedObject) : QString();
        list.PackedX = keptX;
        ASSERT_EQ(packedFound, plainFound) << "click " << k << " near o" << target;
        EXPECT_EQ(packedName, plainName) << "click " << k << " near o" << target;
        picked += packedFound ? 1 : 0;
    }
    EXPECT_EQ(picked, 1200); // on the object and just inside: picked; just outside: not
}

TEST_F(PickFixture, SelectObjectByCoordinatesSearchesChartObjectsFirst)
{
    add(object(0.5f, 0.25f, 0, 1, "star"));
    bodies.RightAscension[3] = 0.5f;
    bodies.Declination[3] = 0.25f;
    picker.ResetCurrentObject();
    ASSERT_TRUE(picker.SelectObjectByCoordinates(0.5f, 0.25f, view, sources, settings));
    EXPECT_EQ(picker.CurrentObject.Catalogue, 1);

    // A planet alone: selected, the previous designation stays.
    list.count = 0;
    list.refreshPacked();
    ASSERT_TRUE(picker.SelectObjectByCoordinates(0.5f, 0.25f, view, sources, settings));
    EXPECT_EQ(picker.CurrentObject.Catalogue, 7);
    EXPECT_EQ(picker.CurrentObject.Attribute1, 3);
    EXPECT_EQ(DesignationText(picker.CurrentObject), "star");
    EXPECT_FALSE(picker.SelectObjectByCoordinates(0.1f, 0.25f, view, sources, settings));
}

} // namespace

// The visibility window's object follows its planet; a star, a trajectory point or a body
// number out of range keeps its place.
TEST(VisibilityTarget, APlanetTakesItsBodysPresentPlaceAsSingles)
{
    SolarSystemPositions bodies;
    bodies.RightAscension[4] = 1.2345678901234;
    bodies.Declination[4] = -0.3141592653589;
    struct Row {
        const char *name;
        std::int16_t kind, catalogue, body;
        bool follows;
    };
    const Row rows[] = {
        {"Jupiter", 22, 7, 4, true},
        {"trajectory point of Jupiter", 22, 10, 4, false},
        {"a star", 1, 7, 4, false},
        {"body number 10", 22, 7, 10, false},
        {"body number -1", 22, 7, -1, false},
    };
    for (const Row &r : rows) {
        vur::ChartObject o;
        o.Kind = r.kind;
        o.Catalogue = r.catalogue;
        o.Attribute1 = r.body;
        o.RightAscension = 2.0;
        o.Declination = 0.5;
        EXPECT_EQ(RefreshVisibilitySolarSystemPosition(o, bodies), r.follows) << r.name;
        EXPECT_EQ(o.RightAscension, r.follows ? double(float(1.2345678901234)) : 2.0) << r.name;
        EXPECT_EQ(o.Declination, r.follows ? double(float(-0.3141592653589)) : 0.5) << r.name;
    }
}

namespace {

// A natural satellite and an artificial one, picked or selected: the object carries what names
// them again after the lists they came from were made anew.
TEST_F(PickFixture, SatellitesCarryWhatNamesThemAgain)
{
    NaturalSatellitePointTable moons;
    moons.entries.push_back({0.3f, 0.3f, 0.3f, 0.3f, QStringLiteral("Io"), 12.5f, -3.25f, 4, 0});
    moons.entries.push_back({0.0f, 0.0f, 0.0f, 0.0f, QStringLiteral("Ganymède"), -101.75f, 40.5f, 4, 2});
    sources.naturalSatellites = &moons;
    ASSERT_TRUE(pickAtOrigin());
    const NaturalSatellitePoint got = NaturalSatelliteOf(picker.PickedObject);
    EXPECT_EQ(picker.PickedObject.Catalogue, 13);
    EXPECT_EQ(picker.PickedObject.Attribute1, 1) << "the entry of the drawn satellites";
    EXPECT_EQ(got.Name, QStringLiteral("Ganymède"));
    EXPECT_EQ(got.Planet, 4);
    EXPECT_EQ(got.Moon, 2);
    EXPECT_EQ(got.RaOffset, -101.75f);
    EXPECT_EQ(got.DeOffset, 40.5f);

    // The artificial satellites: the same name in two files, the table rebuilt.
    sources.naturalSatellites = nullptr;
    settings.Display_artificial_satellites = 1;
    SatellitePositionTable table;
    table.entries.push_back({QStringLiteral("HST"), 0.2, 0.2, QStringLiteral("a.tle"), 0});
    table.entries.push_back({QStringLiteral("ISS (ZARYA)"), 0.0, 0.0, QStringLiteral("a.tle"), 0});
    table.entries.push_back({QStringLiteral("ISS (ZARYA)"), 0.1, 0.1, QStringLiteral("b.tle"), 1});
    sources.artificialSatellites = &table;
    ASSERT_TRUE(pickAtOrigin());
    const vur::ChartObject iss = picker.PickedObject;
    EXPECT_EQ(iss.Catalogue, 35);
    EXPECT_EQ(iss.Attribute1, 2);
    EXPECT_EQ(DesignationText(iss), QStringLiteral("ISS (ZARYA)"));
    struct Row {
        const char *name;
        std::vector<SatellitePosition> entries;
        int expected;
    };
    const Row rows[] = {
        {"its own entry", table.entries, 2},
        {"an entry before it gone", {table.entries[1], table.entries[2]}, 1},
        {"the other file's satellite of that name only", {table.entries[0], table.entries[2]}, 0},
        {"a satellite of another name in its entry", {table.entries[1], table.entries[0]}, 1},
        {"gone", {table.entries[0]}, 0},
        {"an empty table", {}, 0},
    };
    for (const Row &r : rows) {
        SatellitePositionTable rebuilt;
        rebuilt.entries = r.entries;
        EXPECT_EQ(ArtificialSatelliteEntry(iss, rebuilt), r.expected) << r.name;
    }
    // A name longer than the designation is compared on its first 24 characters.
    SatellitePositionTable longNames;
    longNames.entries.push_back({QStringLiteral("STARLINK-1008 [VERY LONG NAME A]"), 0.0, 0.0, QString(), 0});
    vur::ChartObject longOne;
    DescribeArtificialSatellite(longOne, longNames.entries[0], 1);
    longNames.entries.insert(longNames.entries.begin(),
                             {QStringLiteral("STARLINK-1008 [VERY LONG NAME B]"), 0.0, 0.0, QString(), 0});
    EXPECT_EQ(ArtificialSatelliteEntry(longOne, longNames), 1) << "the first of the names it cannot tell apart";

    // Found by its place (the quick search): its name goes with it.
    list.count = 0;
    list.refreshPacked();
    picker.ResetCurrentObject();
    SetDesignation(picker.CurrentObject, QStringLiteral("Sirius"));
    ASSERT_TRUE(picker.SelectObjectByCoordinates(0.1f, 0.1f, view, sources, settings));
    EXPECT_EQ(picker.CurrentObject.Catalogue, 35);
    EXPECT_EQ(picker.CurrentObject.Attribute1, 3);
    EXPECT_EQ(picker.CurrentObject.Attribute2, 1);
    EXPECT_EQ(DesignationText(picker.CurrentObject), QStringLiteral("ISS (ZARYA)"));
}

} // namespace
