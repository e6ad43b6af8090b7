#include "chart/interaction/contextmenus.h"

#include "chart/interaction/picking.h"
#include "core/settings/paramstore.h"

namespace qor::chart {

using core::IntKey;

namespace {

void enable(MenuChanges &c, const QString &name, bool on) { c[name].enabled = on ? 1 : 0; }
void enable(MenuChanges &c, const char *name, bool on) { enable(c, QString::fromLatin1(name), on); }
void show(MenuChanges &c, const QString &name, bool on) { c[name].visible = on ? 1 : 0; }
void show(MenuChanges &c, const char *name, bool on) { show(c, QString::fromLatin1(name), on); }
void check(MenuChanges &c, const QString &name, bool on) { c[name].checked = on ? 1 : 0; }

QString indexed(const char *name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

bool filedCatalogue(int cat)
{
    return cat == 1 || cat == 4 || cat == 6 || cat == 7 || (cat >= 11 && cat <= 15) || cat == 17 ||
           (cat >= 19 && cat <= 29) || (cat >= 31 && cat <= 36);
}

} // namespace

MapMenuPreparation PrepareMapContextMenu(const MapMenuInputs &in)
{
    MapMenuPreparation out;
    MenuChanges &c = out.changes;
    auto text = [&in](int n) { return in.text ? in.text(n) : QString(); };
    show(c, "PopupUsnoBMenuItem", in.starDatabase == 16);
    show(c, "PopupBoundariesMenuItem", false);
    show(c, "PopupClearBoundariesMenuItem", false);
    show(c, "SeparatorMapContextMenu2", false);
    enable(c, indexed("PopupAstrometricMenuItem", 0), in.pictureVisible && in.pictureRaEnabled);
    enable(c, indexed("PopupAstrometricMenuItem", 1),
           in.pictureVisible && in.pictureScaleEnabled && in.fmType == 2 &&
               ((in.fmCcd0 == 1 && in.markerWidth0 > 0) || (in.fmCcd1 == 1 && in.markerWidth1 > 0)));
    for (int k = 1; k <= 5; ++k) {
        const PresetEntry &p = in.presets[std::size_t(k - 1)];
        const QString slew = indexed("PopupPresetCmd", 2 * k - 2), calibrate = indexed("PopupPresetCmd", 2 * k - 1);
        const bool defined = p.defined >= 1;
        show(c, slew, defined);
        show(c, calibrate, defined);
        if (defined) {
            const QString quoted = QLatin1Char('"') + p.name + QLatin1Char('"');
            c[slew].captionSet = c[calibrate].captionSet = true;
            c[slew].caption = text(8770) + quoted;
            c[calibrate].caption = text(8772) + quoted;
        }
    }
    const bool remote = in.telescopeType == 3;
    const char *positionEntries[] = {"PopupCalibrateOnPositionMenuItem", "PopupSlewToPositionMenuItem",
                                     "PopupPresetPositions"};
    if (!in.found) {
        for (const char *e : {"PopupSlewToObjectMenuItem", "PopupCalibrateOnObjectMenuItem"})
            enable(c, e, false);
        for (int i = 0; i < 3; ++i)
            enable(c, indexed("PopupSetTrackingRateMenuItem", i), false);
        for (const char *e : positionEntries)
            enable(c, e, !remote || in.remoteMountLamp);
        enable(c, indexed("PopupConnectMenuItem", 0), in.handControllerConnectEnabled);
        enable(c, indexed("PopupConnectMenuItem", 1), !in.handControllerConnectEnabled);
        for (const char *e : {"PopupTelescopeCopyMenuItem", "PopupImageMenuItem", "PopupObservationMenuItem",
                              "PopupInfosMenuItem", "AddPlannerContextMenuItem", "AddScheduleContextMenuItem",
                              "PopupVisibilityMenuItem"})
            enable(c, e, false);
        for (int i = 0; i < 2; ++i) {
            enable(c, indexed("PopupLogbookMenuItem", i), false);
            enable(c, indexed("PopupMovementMenuItem", i), false);
        }
        out.PickImageSource = 0;
        return out;
    }

    const vur::ChartObject &o = in.picked;
    const int cat = o.Catalogue;
    enable(c, "PopupInfosMenuItem", true);
    enable(c, indexed("PopupLogbookMenuItem", 0), true);
    enable(c, indexed("PopupLogbookMenuItem", 1), !DesignationText(o).isEmpty());
    enable(c, "AddPlannerContextMenuItem", in.isDeepSkyType && in.isDeepSkyType(o) && in.displayDeepsky == 1 &&
                                               in.deepskyDatabase == 11 && cat != 29);
    enable(c, "AddScheduleContextMenuItem", true);
    enable(c, indexed("PopupMovementMenuItem", 0), true);
    enable(c, indexed("PopupMovementMenuItem", 1), in.movementStartSet);
    enable(c, "PopupVisibilityMenuItem", cat != 9 && cat != 10 && cat != 13);
    const char *telescopeEntries[] = {"PopupSlewToObjectMenuItem", "PopupCalibrateOnObjectMenuItem",
                                      "PopupCalibrateOnPositionMenuItem", "PopupSlewToPositionMenuItem",
                                      "PopupPresetPositions"};
    if (remote) {
        for (const char *e : telescopeEntries)
            enable(c, e, in.remoteMountLamp);
        for (int i = 0; i < 3; ++i)
            enable(c, indexed("PopupSetTrackingRateMenuItem", i), false);
        enable(c, indexed("PopupConnectMenuItem", 0), false);
        enable(c, indexed("PopupConnectMenuItem", 1), false);
        enable(c, "PopupTelescopeCopyMenuItem", false);
    } else {
        for (const char *e : telescopeEntries)
            enable(c, e, true);
        for (int i = 0; i < 3; ++i)
            enable(c, indexed("PopupSetTrackingRateMenuItem", i), true);
        enable(c, indexed("PopupConnectMenuItem", 0), in.handControllerConnectEnabled);
        enable(c, indexed("PopupConnectMenuItem", 1), !in.handControllerConnectEnabled);
        enable(c, "PopupTelescopeCopyMenuItem", in.telescopeConnected);
    }

    if (cat == 5) {
        // An image-atlas object: its atlas picture; the observation entry is left as it was.
        enable(c, "PopupImageMenuItem", true);
        out.PickImageSource = 1;
    } else if (filedCatalogue(cat)) {
        QString name, alternative;
        if (in.fileNames)
            in.fileNames(o, name, alternative);
        else
            name = DesignationText(o);
        auto has = [&](int which) {
            return in.userFileExists &&
                   (in.userFileExists(name, which) || (!alternative.isEmpty() && in.userFileExists(alternative, which)));
        };
        const bool image = has(1);
        enable(c, "PopupImageMenuItem", image);
        out.PickImageSource = image ? 2 : 0;
        enable(c, "PopupObservationMenuItem", has(2));
    } else {
        enable(c, "PopupImageMenuItem", false);
        out.PickImageSource = 0;
        enable(c, "PopupObservationMenuItem", false);
    }

    if (in.boundariesDisplayed == 1 && cat == 1 && in.saoConstellation) {
        // The SAO number from the designation's fifth character on ("SAO 113271").
        const int constellation = in.saoConstellation(DesignationText(o).mid(4).trimmed().toInt());
        if (constellation >= 0) {
            out.BoundaryConstellation = std::int16_t(constellation);
            show(c, "PopupBoundariesMenuItem", true);
            show(c, "PopupClearBoundariesMenuItem", true);
            enable(c, "PopupClearBoundariesMenuItem", in.boundaryNameIndex >= 0);
            show(c, "SeparatorMapContextMenu2", true);
        }
    }
    return out;
}

MenuChanges PrepareDatabaseContextMenu(const core::ParamStore &p)
{
    MenuChanges c;
    for (int i = 0; i <= 14; ++i)
        check(c, indexed("dbMenuItem", i), false);
    for (int i = 0; i <= 3; ++i)
        check(c, indexed("dbOtherMenuItem", i), false);
    static const std::pair<int, const char *> stars[] = {
        {1, "dbMenuItem(0)"},       {2, "dbMenuItem(1)"},       {3, "dbMenuItem(2)"},       {16, "dbMenuItem(3)"},
        {4, "dbMenuItem(4)"},       {17, "dbMenuItem(5)"},      {12, "dbMenuItem(6)"},      {15, "dbMenuItem(7)"},
        {22, "dbMenuItem(8)"},      {28, "dbMenuItem(9)"},      {18, "dbMenuItem(10)"},     {27, "dbMenuItem(11)"},
        {32, "dbMenuItem(12)"},     {33, "dbMenuItem(13)"},     {36, "dbMenuItem(14)"},     {19, "dbOtherMenuItem(0)"},
        {23, "dbOtherMenuItem(1)"}, {20, "dbOtherMenuItem(2)"}, {31, "dbOtherMenuItem(3)"},
    };
    if (p.get(IntKey::Display_stars) == 1)
        for (const auto &[db, entry] : stars)
            if (db == p.get(IntKey::Star_database))
                check(c, QString::fromLatin1(entry), true);
    for (int i = 0; i <= 4; ++i)
        check(c, indexed("dbDSMenuItem", i), false);
    static const std::pair<int, int> deep[] = {{11, 0}, {34, 1}, {21, 2}, {5, 3}, {6, 4}};
    if (p.get(IntKey::Display_deepsky) == 1)
        for (const auto &[db, i] : deep)
            if (db == p.get(IntKey::Deepsky_database))
                check(c, indexed("dbDSMenuItem", i), true);
    check(c, QStringLiteral("dbSolsysMenuItem"), p.get(IntKey::Solsys_display) == 1);
    check(c, indexed("dbScMenuItem", 0), p.get(IntKey::Display_user_catalogues) == 1);
    check(c, indexed("dbScMenuItem", 1), p.get(IntKey::Display_dynamic_catalogues) == 1);
    check(c, indexed("dbScMenuItem", 2), p.get(IntKey::Display_asterisms) == 1);
    return c;
}

MenuChanges PrepareTimeIncrementContextMenu(core::ParamStore &p)
{
    MenuChanges c;
    for (int i = 0; i <= 7; ++i)
        check(c, indexed("tiMenuItem", i), false);
    std::int16_t unit = p.get(IntKey::Time_increment);
    if (unit < 0 || unit > 7) {
        unit = 2;
        p.set(IntKey::Time_increment, unit);
    }
    check(c, indexed("tiMenuItem", unit), true);
    return c;
}

} // namespace qor::chart
