/*
 * Works out what the main window must redo once new settings are in the store, then does it
 * through optional callbacks. DecideAfterApply compares the store with the snapshot in
 * OptionsState, combines the result with the pending flags, and returns an AfterApplyDecision
 * without calling any callback. RunAfterApply takes that decision first, carries it out in a fixed
 * order and refills the dialog last. The flags in OptionsState are shared with the Apply stages
 * that raise them, and -1 stands for "yes" in the integer ones.
 */
#include "options/afterapply.h"

#include "options/fill.h"

namespace qor::options {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// The visitor gets the key in its own enum type, so the matching get overload is chosen and values
// are compared in their own type. Float settings compare exactly, without tolerance.
bool differs(const SettingRef &ref, const core::ParamStore &a, const core::ParamStore &b)
{
    return std::visit([&](auto key) { return a.get(key) != b.get(key); }, ref);
}

bool anyDiffers(const std::vector<SettingRef> &refs, const core::ParamStore &a, const core::ParamStore &b)
{
    // Stops at the first difference; an empty list counts as unchanged.
    for (const SettingRef &r : refs)
        if (differs(r, a, b))
            return true;
    return false;
}

} // namespace

const std::vector<SettingRef> &ChartChangeSettings()
{
    // Built on the first call and then shared by reference. Every entry of the computation list is
    // present here too, and DecideAfterApply depends on that: it looks at list B only once list A
    // has matched, so a key added to list B alone would trigger nothing by itself.
    static const std::vector<SettingRef> list{
        SngKey::Star_mag_filter, SngKey::Deepsky_mag_filter, IntKey::Constellation_name_type,
        IntKey::Grid_displayed, IntKey::Meridian_displayed, IntKey::Constellation_displayed,
        IntKey::Constellation_names_displayed, IntKey::Milkyway_displayed, IntKey::Milkyway_filled,
        IntKey::Auto_DS_filter, IntKey::Field_square, IntKey::Constellation_boundaries_name_index,
        IntKey::Display_stars, IntKey::Solsys_planetary_pos, IntKey::Deepsky_database, IntKey::Date_PC_time,
        IntKey::Solsys_equinox_date, IntKey::Refraction_used, IntKey::FullFieldVisible, IntKey::Display_deepsky,
        IntKey::Date_local_time, IntKey::Display_horizon, IntKey::Display_artificial_satellites,
        IntKey::Colored_SAO_stars, IntKey::User_horizon, IntKey::Star_database, IntKey::Solsys_topo,
        IntKey::Constellation_fill_boundaries, IntKey::Dso_database_name, IntKey::Constellation_boundaries_displayed,
        IntKey::Display_map_type, IntKey::Deepsky_label_names, IntKey::Solsys_ac, IntKey::Solsys_display,
        IntKey::Max_labels_index, IntKey::Field_circle, IntKey::Field_border, IntKey::Dso_filter_label,
        IntKey::Solsys_label_names, IntKey::Solsys_paths, IntKey::Solsys_ecliptic, IntKey::Solsys_comet_tail,
        IntKey::Solsys_analemma_sun, IntKey::Stars_label_names, IntKey::Star_mag_filter_label,
        IntKey::Star_database_name, IntKey::Solsys_label_dates,
        StrKey::Catalog_path, StrKey::BT_images_path, StrKey::User_images_path, StrKey::User_obs_path,
        StrKey::GuideStar_path, StrKey::Tycho2_path, StrKey::Usnoa_path, StrKey::Usnoa_path_alt, StrKey::Ucac1_path,
        StrKey::Ucac2_path, StrKey::Ucac3_path, StrKey::Ucac4_path, StrKey::Nomad_path, StrKey::Ppmxl_path,
        StrKey::Cmc15_path, StrKey::Urat1_path, StrKey::Gaia_path, StrKey::Logbook_path, StrKey::User_horizon_path,
        StrKey::User_horizon_name};
    return list;
}

const std::vector<SettingRef> &ComputationChangeSettings()
{
    static const std::vector<SettingRef> list{
        StrKey::Catalog_path, IntKey::FullFieldVisible, IntKey::Date_PC_time, IntKey::Date_local_time,
        IntKey::Display_stars, IntKey::Star_database, IntKey::Deepsky_database, IntKey::Solsys_topo,
        IntKey::Solsys_planetary_pos, IntKey::Solsys_equinox_date, IntKey::Field_square, IntKey::Display_deepsky,
        IntKey::Refraction_used, IntKey::Auto_DS_filter, IntKey::User_horizon,
        IntKey::Constellation_boundaries_name_index, SngKey::Star_mag_filter, SngKey::Deepsky_mag_filter,
        StrKey::GuideStar_path, StrKey::BT_images_path, StrKey::User_images_path, StrKey::User_obs_path,
        StrKey::Usnoa_path, StrKey::Usnoa_path_alt, StrKey::Tycho2_path, StrKey::Logbook_path, StrKey::Ucac1_path,
        StrKey::Ucac2_path, StrKey::Ucac3_path, StrKey::Ucac4_path, StrKey::Urat1_path, StrKey::Gaia_path,
        StrKey::Ppmxl_path, StrKey::Cmc15_path, StrKey::Nomad_path, StrKey::User_horizon_path,
        StrKey::User_horizon_name};
    return list;
}

AfterApplyDecision DecideAfterApply(OptionsState &state, const core::ParamStore &p)
{
    const core::ParamStore &s = state.snapshot.params;
    OptionsFlags &f = state.flags;
    const OpeningPanelSettings &o = state.openingPanel;
    AfterApplyDecision d;
    d.reloadLocations = p.ref(StrKey::Catalog_path) != s.ref(StrKey::Catalog_path);
    // The panel settings are compared with the values kept in openingPanel, not with the snapshot
    // used for the other settings.
    const bool panelChanged = p.get(IntKey::Control_pannel) != o.controlPanel
        || p.get(IntKey::Info_integrate) != o.infoIntegrate || p.get(IntKey::Find_integrate) != o.findIntegrate
        || p.get(IntKey::Field_integrate) != o.fieldIntegrate;
    if (panelChanged || p.get(IntKey::Field_square) != s.get(IntKey::Field_square) || f.PanelFontsChanged == -1) {
        d.rebuildPanel = true;
        // Raised before list A is evaluated below, so a rebuilt panel also brings at least a
        // redraw of the chart, unless a recentring takes its place.
        f.OptionsRedrawPending = -1;
        // Consumed here: a second decision on the same state would no longer see the font change.
        f.PanelFontsChanged = 0;
    }
    d.panelButton = p.get(IntKey::Control_pannel) != o.controlPanel;
    // A direction of 0 or more, set by ApplyMap, wins over both lists. The view-change flag and
    // the setting differences are then not examined, and validateView stays false.
    if (f.HorizonViewDirection >= 0) {
        d.chart = ChartFollowUp::Recentre;
        d.horizonDirection = f.HorizonViewDirection;
    } else {
        if (f.OptionsViewChanged == -1) {
            d.validateView = true;
            // This makes both conditions below true, so a changed view leads to Recompute.
            f.OptionsRecomputePending = -1;
        }
        const bool listA = f.coloursChanged || f.OptionsRecomputePending == -1 || f.OptionsRedrawPending == -1
            || anyDiffers(ChartChangeSettings(), p, s);
        const bool listB = f.OptionsRecomputePending == -1 || anyDiffers(ComputationChangeSettings(), p, s);
        // If only Milkyway_filled differs, list A matches and list B does not, giving Redraw. If
        // Star_database differs, both match, giving Recompute.
        if (listA)
            d.chart = listB ? ChartFollowUp::Recompute : ChartFollowUp::Redraw;
    }
    auto anyOne = [&](std::initializer_list<IntKey> keys) {
        for (IntKey k : keys)
            if (p.get(k) == 1)
                return true;
        return false;
    };
    d.labelsButton = anyOne({IntKey::Frames_label_names, IntKey::Stars_label_names, IntKey::Deepsky_label_names,
                             IntKey::Solsys_label_names, IntKey::Asterisms_label_names, IntKey::Artsat_label_names});
    d.tagsButton = anyOne({IntKey::Tag_dynamiccatalogue_objects, IntKey::Tag_user_images, IntKey::Tag_messier,
                           IntKey::Tag_user_objects, IntKey::Tag_user_observations});
    return d;
}

void RunAfterApply(OptionsState &state, OptionsContext &c, const AfterApplyActions &a)
{
    // Calling an empty std::function throws, so unset actions are filtered out here.
    auto call = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    const AfterApplyDecision d = DecideAfterApply(state, c.params);
    // Before anything is computed again: every altitude follows the option as it now stands.
    call(a.updateRefraction);
    if (d.reloadLocations) {
        call(a.loadLocations);
        call(a.initSolarSystem);
    }
    if (d.rebuildPanel) {
        call(a.prepareSidePanel);
        call(a.positionToolBars);
    }
    if (d.panelButton)
        c.mirrors.setToolButton(QStringLiteral("control"), c.params.get(IntKey::Control_pannel) == 1 ? 1 : 0);
    if (d.chart == ChartFollowUp::Recentre) {
        if (a.centerOnHorizonDirection)
            a.centerOnHorizonDirection(d.horizonDirection);
    } else {
        if (d.validateView)
            call(a.validateView);
        if (d.chart != ChartFollowUp::Nothing) {
            // With Map_field at 0 the horizon centre is set again and the view validated after it,
            // even if validateView has already run just above.
            if (c.params.get(IntKey::Map_field) == 0) {
                call(a.updateHorizonCentre);
                call(a.validateView);
            }
            // The projection scale comes before the computation and the tracked object's details
            // after it. A plain redraw skips all three but still refreshes the legends.
            if (d.chart == ChartFollowUp::Recompute) {
                call(a.setProjectionScale);
                call(a.computeChart);
                call(a.refreshTrackedObjectInfo);
            }
            call(a.updateLegendTexts);
            call(a.requestChartRedraw);
        }
    }
    const core::ParamStore &s = state.snapshot.params;
    const IntKey onTop[3] = {IntKey::Info_on_top, IntKey::Find_on_top, IntKey::Field_on_top};
    // A window is touched only if it is shown and its own setting differs from the snapshot; w
    // selects both the window and its key in onTop.
    for (int w = 0; w < 3; ++w)
        if (a.toolWindowShown && a.toolWindowShown(w) && c.params.get(onTop[w]) != s.get(onTop[w]) && a.keepOnTop)
            a.keepOnTop(w, c.params.get(onTop[w]) != 0);
    c.mirrors.setToolButton(QStringLiteral("labels"), d.labelsButton ? 1 : 0);
    c.mirrors.setToolButton(QStringLiteral("tags"), d.tagsButton ? 1 : 0);
    // ApplyOptions zeroes VisibilityRepainted at its start, so a non-zero value here means the
    // repaint has been done during this Apply and need not be repeated.
    if (a.visibilityShown && a.visibilityShown()
        && c.params.get(IntKey::Refraction_used) != s.get(IntKey::Refraction_used)
        && state.flags.VisibilityRepainted == 0)
        call(a.refreshVisibility);
    if (c.params.get(IntKey::Refraction_used) != s.get(IntKey::Refraction_used))
        call(a.refreshAltitudes);
    // The greyed automatic limits show those of the chart Apply has just computed.
    if (c.readLimitsInForce)
        c.readLimitsInForce();
    state.flags.OptionsDialogFilled = 0;
    // Has to stay last: the comparisons above need the snapshot as it was before this refill.
    FillOptions(state, c);
}

} // namespace qor::options
