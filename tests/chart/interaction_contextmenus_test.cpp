// The preparation of the chart's three context menus: entries by the object under the
// pointer, the telescope kind, the presets, the catalogues shown and the time step.
#include "chart/interaction/contextmenus.h"
#include "chart/interaction/picking.h"
#include "core/settings/paramstore.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;

namespace {

int enabledOf(const MenuChanges &c, const QString &name) { return c.value(name).enabled; }
int visibleOf(const MenuChanges &c, const QString &name) { return c.value(name).visible; }

MapMenuInputs base()
{
    MapMenuInputs in;
    in.text = [](int n) { return n == 8770 ? QStringLiteral("Déplacement vers ") : QStringLiteral("Calibration sur "); };
    in.isDeepSkyType = [](const vur::ChartObject &o) { return o.Kind >= 7; };
    return in;
}

vur::ChartObject object(std::int16_t kind, std::int16_t catalogue, const char *designation)
{
    vur::ChartObject o;
    o.Kind = kind;
    o.Catalogue = catalogue;
    SetDesignation(o, QString::fromLatin1(designation));
    return o;
}

const char *kObjectEntries[] = {"PopupInfosMenuItem",        "PopupVisibilityMenuItem", "PopupImageMenuItem",
                                "PopupObservationMenuItem",  "PopupLogbookMenuItem(0)", "PopupLogbookMenuItem(1)",
                                "AddPlannerContextMenuItem", "AddScheduleContextMenuItem", "PopupMovementMenuItem(0)",
                                "PopupMovementMenuItem(1)",  "PopupTelescopeCopyMenuItem", "PopupSlewToObjectMenuItem",
                                "PopupCalibrateOnObjectMenuItem"};

} // namespace

TEST(MapMenu, EmptySkyDisablesTheObjectEntriesAndKeepsThePositionOnes)
{
    MapMenuInputs in = base();
    in.telescopeType = 1;
    const MapMenuPreparation p = PrepareMapContextMenu(in);
    for (const char *e : kObjectEntries)
        EXPECT_EQ(enabledOf(p.changes, QString::fromLatin1(e)), 0) << e;
    for (const char *e : {"PopupSlewToPositionMenuItem", "PopupCalibrateOnPositionMenuItem", "PopupPresetPositions"})
        EXPECT_EQ(enabledOf(p.changes, QString::fromLatin1(e)), 1) << e;
    EXPECT_EQ(p.PickImageSource, 0);
    // Remote mount, empty sky: connect entries follow the hand controller's button.
    in.telescopeType = 3;
    in.handControllerConnectEnabled = false;
    const MapMenuPreparation r = PrepareMapContextMenu(in);
    EXPECT_EQ(enabledOf(r.changes, QStringLiteral("PopupConnectMenuItem(0)")), 0);
    EXPECT_EQ(enabledOf(r.changes, QStringLiteral("PopupConnectMenuItem(1)")), 1);
    EXPECT_EQ(enabledOf(r.changes, QStringLiteral("PopupSlewToPositionMenuItem")), 0) << "lamp off";
}

TEST(MapMenu, RemoteMountWithItsLampOffDisablesTheTelescopeEntriesOnAnObject)
{
    MapMenuInputs in = base();
    in.telescopeType = 3;
    in.found = true;
    in.picked = object(1, 1, "SAO 113271");
    const MapMenuPreparation p = PrepareMapContextMenu(in);
    for (const char *e : {"PopupSlewToObjectMenuItem", "PopupCalibrateOnObjectMenuItem",
                          "PopupCalibrateOnPositionMenuItem", "PopupSlewToPositionMenuItem", "PopupPresetPositions",
                          "PopupSetTrackingRateMenuItem(0)", "PopupSetTrackingRateMenuItem(2)",
                          "PopupConnectMenuItem(0)", "PopupConnectMenuItem(1)", "PopupTelescopeCopyMenuItem"})
        EXPECT_EQ(enabledOf(p.changes, QString::fromLatin1(e)), 0) << e;
    in.remoteMountLamp = true;
    EXPECT_EQ(enabledOf(PrepareMapContextMenu(in).changes, QStringLiteral("PopupSlewToObjectMenuItem")), 1);
    // A local telescope: the copy entry follows the connection.
    in.telescopeType = 1;
    in.telescopeConnected = true;
    EXPECT_EQ(enabledOf(PrepareMapContextMenu(in).changes, QStringLiteral("PopupTelescopeCopyMenuItem")), 1);
}

TEST(MapMenu, PresetsWithoutTheirFlagAreHiddenOthersCaptioned)
{
    MapMenuInputs in = base();
    in.presets[0] = {1, QStringLiteral("Parc")};
    in.presets[1] = {0, QStringLiteral("Ignoré")};
    in.presets[2] = {3, QStringLiteral("Zénith")};
    const MapMenuPreparation p = PrepareMapContextMenu(in);
    EXPECT_EQ(visibleOf(p.changes, QStringLiteral("PopupPresetCmd(0)")), 1);
    EXPECT_EQ(p.changes.value(QStringLiteral("PopupPresetCmd(0)")).caption, QStringLiteral("Déplacement vers \"Parc\""));
    EXPECT_EQ(p.changes.value(QStringLiteral("PopupPresetCmd(1)")).caption, QStringLiteral("Calibration sur \"Parc\""));
    EXPECT_EQ(visibleOf(p.changes, QStringLiteral("PopupPresetCmd(2)")), 0);
    EXPECT_EQ(visibleOf(p.changes, QStringLiteral("PopupPresetCmd(3)")), 0);
    EXPECT_EQ(p.changes.value(QStringLiteral("PopupPresetCmd(4)")).caption, QStringLiteral("Déplacement vers \"Zénith\""));
    EXPECT_FALSE(p.changes.contains(QStringLiteral("PopupPresetCmd(10)")));
}

TEST(MapMenu, CatalogueRulesForImagesPlannerVisibilityAndBoundaries)
{
    MapMenuInputs in = base();
    in.found = true;
    // A PGC galaxy while PGC is the deep-sky catalogue: no planner entry.
    in.deepskyDatabase = 21;
    in.picked = object(8, 21, "PGC 12345");
    EXPECT_EQ(enabledOf(PrepareMapContextMenu(in).changes, QStringLiteral("AddPlannerContextMenuItem")), 0);
    in.deepskyDatabase = 11;
    in.picked = object(8, 11, "NGC 1976");
    in.picked.Flags = 42;
    EXPECT_EQ(enabledOf(PrepareMapContextMenu(in).changes, QStringLiteral("AddPlannerContextMenuItem")), 1);
    // The user's image filed under the Messier number.
    in.fileNames = [](const vur::ChartObject &o, QString &name, QString &alt) {
        name = DesignationText(o);
        alt = QStringLiteral("M%1").arg(o.Flags);
    };
    in.userFileExists = [](const QString &n, int which) { return n == QStringLiteral("M42") && which == 1; };
    MapMenuPreparation p = PrepareMapContextMenu(in);
    EXPECT_EQ(enabledOf(p.changes, QStringLiteral("PopupImageMenuItem")), 1);
    EXPECT_EQ(p.PickImageSource, 2);
    EXPECT_EQ(enabledOf(p.changes, QStringLiteral("PopupObservationMenuItem")), 0);
    // An image-atlas object: its atlas image, the observation entry left alone.
    in.picked = object(8, 5, "A 12");
    p = PrepareMapContextMenu(in);
    EXPECT_EQ(p.PickImageSource, 1);
    EXPECT_FALSE(p.changes.contains(QStringLiteral("PopupObservationMenuItem")));
    // Trajectory points and natural satellites have no visibility curves.
    for (std::int16_t cat : {9, 10, 13}) {
        in.picked = object(22, cat, "x");
        EXPECT_EQ(enabledOf(PrepareMapContextMenu(in).changes, QStringLiteral("PopupVisibilityMenuItem")), 0) << cat;
    }
    // An SAO star with boundaries displayed and none drawn: both entries, the clear one off.
    in.picked = object(1, 1, "SAO 113271");
    in.boundariesDisplayed = 1;
    in.boundaryNameIndex = -1;
    std::int32_t asked = 0;
    in.saoConstellation = [&](std::int32_t sao) {
        asked = sao;
        return 60;
    };
    p = PrepareMapContextMenu(in);
    EXPECT_EQ(asked, 113271);
    EXPECT_EQ(p.BoundaryConstellation, 60);
    EXPECT_EQ(visibleOf(p.changes, QStringLiteral("PopupBoundariesMenuItem")), 1);
    EXPECT_EQ(visibleOf(p.changes, QStringLiteral("PopupClearBoundariesMenuItem")), 1);
    EXPECT_EQ(enabledOf(p.changes, QStringLiteral("PopupClearBoundariesMenuItem")), 0);
    // The empty designation leaves the logbook filter off.
    in.picked = object(1, 30, "");
    EXPECT_EQ(enabledOf(PrepareMapContextMenu(in).changes, QStringLiteral("PopupLogbookMenuItem(1)")), 0);
    // USNO-B shows its entry.
    in.starDatabase = 16;
    EXPECT_EQ(visibleOf(PrepareMapContextMenu(in).changes, QStringLiteral("PopupUsnoBMenuItem")), 1);
}

TEST(DatabaseMenu, TicksTheCataloguesShown)
{
    core::ParamStore p;
    p.set(IntKey::Display_stars, 1);
    p.set(IntKey::Star_database, 23);
    p.set(IntKey::Display_deepsky, 1);
    p.set(IntKey::Deepsky_database, 21);
    p.set(IntKey::Solsys_display, 0);
    p.set(IntKey::Display_asterisms, 1);
    MenuChanges c = PrepareDatabaseContextMenu(p);
    EXPECT_EQ(c.value(QStringLiteral("dbOtherMenuItem(1)")).checked, 1);
    EXPECT_EQ(c.value(QStringLiteral("dbMenuItem(0)")).checked, 0);
    EXPECT_EQ(c.value(QStringLiteral("dbDSMenuItem(2)")).checked, 1);
    EXPECT_EQ(c.value(QStringLiteral("dbSolsysMenuItem")).checked, 0);
    EXPECT_EQ(c.value(QStringLiteral("dbScMenuItem(2)")).checked, 1);
    p.set(IntKey::Display_stars, 0);
    c = PrepareDatabaseContextMenu(p);
    EXPECT_EQ(c.value(QStringLiteral("dbOtherMenuItem(1)")).checked, 0);
}

TEST(TimeIncrementMenu, OutOfRangeUnitBecomesTheHour)
{
    for (std::int16_t stored : {9, -1}) {
        core::ParamStore p;
        p.set(IntKey::Time_increment, stored);
        const MenuChanges c = PrepareTimeIncrementContextMenu(p);
        EXPECT_EQ(p.get(IntKey::Time_increment), 2);
        EXPECT_EQ(c.value(QStringLiteral("tiMenuItem(2)")).checked, 1);
        EXPECT_EQ(c.value(QStringLiteral("tiMenuItem(0)")).checked, 0);
    }
}
