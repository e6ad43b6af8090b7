#include "chart/interaction/deepskyfilter.h"
#include "chart/painter/labellimits.h"
#include "core/settings/paramstore.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::SngKey;

namespace {

vur::ChartObject dso(std::int16_t kind, std::int16_t catalogue = 11, float magnitude = -1000.0f,
                     std::int16_t sizeTenths = 0, std::int16_t galaxyClass = 0)
{
    vur::ChartObject o;
    o.Kind = kind;
    o.Catalogue = catalogue;
    o.Magnitude = magnitude;
    o.Attribute1 = sizeTenths;
    o.Attribute4 = galaxyClass;
    return o;
}

TEST(DeepSkyFilter, TypeFlagsOfTheCompositeKinds)
{
    struct Row {
        const char *name;
        int off; // the one type flag turned off
        std::int16_t kind;
        bool passes;
    } rows[] = {
        {"galaxies off hide galaxies", 0, 8, false},
        {"galaxies off: nebula in a galaxy passes by flag 5", 0, 16, true},
        {"galaxies off: open cluster with nebula unaffected", 0, 15, true},
        {"galaxies off: globular in a galaxy passes by flag 3", 0, 26, true},
        {"diffuse off: nebula in a galaxy passes by flag 0", 5, 16, true},
        {"open clusters off: kind 15 passes by flag 5", 2, 15, true},
        {"open clusters off: kind 27 passes", 2, 27, true},
        {"globulars off: kind 26 passes by flag 0", 3, 26, true},
        {"others off hide an unnamed kind", 8, 17, false},
        {"frame always passes", 8, 25, true},
    };
    for (const Row &r : rows) {
        DeepSkyFilterState f;
        f.typeFlags[std::size_t(r.off)] = 0;
        EXPECT_EQ(PassesDeepSkyFilter(dso(r.kind), f), r.passes) << r.name;
    }
    DeepSkyFilterState none;
    none.typeFlags.fill(0);
    EXPECT_TRUE(PassesDeepSkyFilter(dso(25), none));
    EXPECT_FALSE(PassesDeepSkyFilter(dso(27), none));
}

TEST(DeepSkyFilter, BoundsAreInclusiveAndObjectsWithoutValuesFollowTheirChoice)
{
    struct Row {
        const char *name;
        float magMax, sizeMin;
        std::int16_t magWo, sizeWo;
        vur::ChartObject o;
        bool passes;
    } rows[] = {
        {"magnitude equal to the maximum", 10.0f, -1000.0f, 0, 0, dso(8, 11, 10.0f), true},
        {"magnitude beyond the maximum", 10.0f, -1000.0f, 0, 0, dso(8, 11, 10.01f), false},
        {"no magnitude, kept", 10.0f, -1000.0f, 0, 0, dso(8, 11), true},
        {"no magnitude, hidden", 10.0f, -1000.0f, 1, 0, dso(8, 11), false},
        {"size minimum 0 set: 0.1' passes", 1000.0f, 0.0f, 0, 0, dso(8, 11, 5.0f, 1), true},
        {"size 0 is no size, hidden on request", 1000.0f, 0.0f, 0, 1, dso(8, 11, 5.0f, 0), false},
        {"no bound: no test", 1000.0f, -1000.0f, 1, 1, dso(8, 11), true},
    };
    for (const Row &r : rows) {
        DeepSkyFilterState f;
        f.magMax = r.magMax;
        f.sizeMin = r.sizeMin;
        f.magWithout = r.magWo;
        f.sizeWithout = r.sizeWo;
        EXPECT_EQ(PassesDeepSkyFilter(r.o, f), r.passes) << r.name;
    }
}

TEST(DeepSkyFilter, GalaxyClassOnlyForRngcIcGalaxies)
{
    DeepSkyFilterState f;
    f.galaxyClassFlags[2] = 0; // spirals
    EXPECT_FALSE(PassesDeepSkyFilter(dso(8, 11, 9.0f, 10, 3), f));
    EXPECT_TRUE(PassesDeepSkyFilter(dso(8, 21, 9.0f, 10, 3), f)); // PGC
    EXPECT_TRUE(PassesDeepSkyFilter(dso(8, 11, 9.0f, 10, 0), f)); // no class
    EXPECT_TRUE(PassesDeepSkyFilter(dso(8, 11, 9.0f, 10, 9), f)); // out of range
    // A user-catalogue galaxy is deep sky; a user-catalogue star is not.
    EXPECT_TRUE(IsDeepSkyKind(dso(8, 14)));
    EXPECT_FALSE(IsDeepSkyKind(dso(0, 14)));
}

TEST(DeepSkyFilter, CommitReadsTheBoxesInTheLocaleAndResolvesTheMagnitudeConflict)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    core::ParamStore params;
    std::array<std::int16_t, 9> types{};
    std::array<std::int16_t, 8> classes{};
    DeepSkyFilterWindowValues w;
    EXPECT_FALSE(CommitDeepSkyFilter(w, types, classes, params));
    EXPECT_EQ(params.get(SngKey::DSOF_mag_max), 1000.0f);

    w.magMax = QStringLiteral("12,5");
    w.sizeMin = QStringLiteral("20000"); // out of range: unset
    w.types[2] = false;
    EXPECT_TRUE(CommitDeepSkyFilter(w, types, classes, params));
    EXPECT_FLOAT_EQ(params.get(SngKey::DSOF_mag_max), 12.5f);
    EXPECT_EQ(params.get(SngKey::DSOF_size_min), -1000.0f);
    EXPECT_EQ(types[2], 0);

    params.set(IntKey::Auto_DS_filter, 1);
    EXPECT_EQ(ResolveDeepSkyMagnitudeConflict(params), 6285);
    EXPECT_EQ(params.get(IntKey::Auto_DS_filter), 0);
    params.set(SngKey::Deepsky_mag_filter, 11.0f);
    EXPECT_EQ(ResolveDeepSkyMagnitudeConflict(params), 6286);
    EXPECT_EQ(params.get(SngKey::Deepsky_mag_filter), 1000.0f);
    EXPECT_EQ(ResolveDeepSkyMagnitudeConflict(params), 0);

    ClearDeepSkyFilter(types, classes, params);
    EXPECT_EQ(types[2], 1);
    EXPECT_EQ(params.get(SngKey::DSOF_mag_max), 1000.0f);
    QLocale::setDefault(QLocale::c());
}

} // namespace
