/*
 * Turns the stored settings into a flat list of records, each with a kind of state, a control name
 * and an on/off value; no widget is touched here. computeInterfaceState first walks a table of
 * switches that follow a single setting, then adds the controls that have a rule of their own.
 * controlOn searches the finished list, where kind and name together are the key.
 */
#include "app/interfaceinit.h"

namespace qor::app {

using core::DblKey;
using core::IntKey;

namespace {

// One row yields up to two records: Grid_displayed gives the check mark of GridMenuItem and the
// pressed state of grid. The nonZero field chooses the test: a value of 2 turns on the controls of
// a nonZero row and leaves those of any other row off.
struct Switch {
    IntKey key;
    const char *menu;   // nullptr: no menu entry
    const char *button; // nullptr: no button
    bool nonZero;       // on for any value but 0 (else only for 1)
};

// Display switches shown by a menu check mark and/or a pressed button.
const Switch kSwitches[] = {
    {IntKey::Grid_displayed, "GridMenuItem", "grid", false},
    {IntKey::SynthDisplay, "SyntheticMenuItem", "syntheticSky", false},
    {IntKey::Stars_label_names, "LabelMenuItem(0)", nullptr, false},
    {IntKey::Deepsky_label_names, "LabelMenuItem(1)", nullptr, false},
    {IntKey::Asterisms_label_names, "LabelMenuItem(3)", nullptr, false},
    {IntKey::Artsat_label_names, "LabelMenuItem(4)", nullptr, false},
    {IntKey::Frames_label_names, "LabelMenuItem(5)", nullptr, false},
    {IntKey::Solsys_label_names, "LabelMenuItem(2)", nullptr, false},
    {IntKey::Tag_messier, "TagMessierMenuItem", nullptr, false},
    {IntKey::Tag_user_objects, "TagUserObjectsMenuItem", nullptr, false},
    {IntKey::Tag_user_images, "TagUserImagesMenuItem", nullptr, false},
    {IntKey::Tag_user_observations, "TagUserObservationsMenuItem", nullptr, false},
    {IntKey::Tag_dynamiccatalogue_objects, "TagDynamicCataloguesMenuItem", nullptr, false},
    {IntKey::Meridian_displayed, "MeridianMenuItem", "meridian", false},
    {IntKey::Display_user_catalogues, "UserCataloguesMenuItem", "usercat", false},
    {IntKey::Display_dynamic_catalogues, "DynamicCataloguesMenuItem", "dynacat", false},
    {IntKey::Display_asterisms, "AsterismsMenuItem", "asterisms", false},
    {IntKey::Toolbar_display_main, "MainToolBarDisplayMenuItem", nullptr, false},
    {IntKey::Toolbar_display_secondary, "SecondaryToolBarDisplayBarMenuItem", nullptr, false},
    {IntKey::Display_horizon, nullptr, "horizon", true},
    {IntKey::Display_stars, nullptr, "stars", true},
    {IntKey::Display_deepsky, nullptr, "deepSky", true},
    {IntKey::Solsys_display, nullptr, "solsys", true},
    {IntKey::Solsys_ac, nullptr, "ac", true},
    {IntKey::Solsys_paths, nullptr, "solsyspaths", true},
    {IntKey::Control_pannel, nullptr, "control", false},
    {IntKey::Constellation_displayed, "ConstellMenuItem", "constellations", false},
    {IntKey::Constellation_names_displayed, "ConstellNamesMenuItem", "constellationNames", false},
    {IntKey::Solsys_ecliptic, "EclipticMenuItem", "ecliptic", false},
    {IntKey::Solsys_equator, "EquatorMenuItem", "equator", false},
    {IntKey::Milkyway_displayed, "MilkyWayMenuItem", "milkyway", false},
    {IntKey::Bcm_active, "SkyBackgroundMenuItem", "skybackground", false},
};

// One of these at 1 is enough to press the labels button. Each key also has its own row in
// kSwitches for its menu entry, so a new kind of label needs an entry in both places.
constexpr IntKey kLabelKeys[] = {IntKey::Stars_label_names, IntKey::Deepsky_label_names,
                                 IntKey::Asterisms_label_names, IntKey::Artsat_label_names,
                                 IntKey::Frames_label_names, IntKey::Solsys_label_names};
// The same arrangement for the tags button: the keys are repeated from kSwitches and both places
// must be kept in step.
constexpr IntKey kTagKeys[] = {IntKey::Tag_messier, IntKey::Tag_user_objects, IntKey::Tag_user_images,
                               IntKey::Tag_user_observations, IntKey::Tag_dynamiccatalogue_objects};

} // namespace

// The result is a snapshot: a setting changed afterwards shows up only in a new call.
InterfaceState computeInterfaceState(const core::ParamStore &store, const core::UiTexts &texts)
{
    InterfaceState s;
    // The comparison is exact and case-sensitive; any other wording of the text gives 0.
    s.englishInterface = texts.text(248) == QLatin1String("English") ? 1 : 0;
    auto add = [&](ControlState::Kind kind, const char *name, bool on) {
        s.controls.push_back({kind, QString::fromLatin1(name), on});
    };

    for (const Switch &sw : kSwitches) {
        const std::int16_t v = store.get(sw.key);
        const bool on = sw.nonZero ? v != 0 : v == 1;
        if (sw.menu)
            add(ControlState::MenuCheck, sw.menu, on);
        if (sw.button)
            add(ControlState::ButtonPress, sw.button, on);
    }
    // Uses the same test as the grid row of the table, so the grid type can be chosen exactly when
    // the grid button is pressed.
    add(ControlState::ButtonEnable, "gridType", store.get(IntKey::Grid_displayed) == 1);

    // The solar system's View entry shows the layer as drawn: ticked for any value but 0,
    // like its button.
    add(ControlState::MenuCheck, "SolarSystemMenuItem", store.get(IntKey::Solsys_display) != 0);

    // Satellites: the menu only for 1, the button for any value but 0.
    const std::int16_t artsat = store.get(IntKey::Display_artificial_satellites);
    // With a value of 2 the menu entry is unticked while the button is pressed.
    add(ControlState::MenuCheck, "ArtSatMenuItem", artsat == 1);
    add(ControlState::ButtonPress, "artsat", artsat != 0);

    add(ControlState::MenuEnable, "ManualSwingTelescopeMenuItem", store.get(IntKey::Thc_swing_on) == 1);

    // The entry of the grid in use is the disabled one.
    const bool azimuthalGrid = store.get(IntKey::Grid_type) != 0;
    // Grid_type 0 disables gridTypeE and enables gridTypeA; any other value swaps them, so one of
    // the two is always enabled.
    add(ControlState::ButtonEnable, "gridTypeE", azimuthalGrid);
    add(ControlState::ButtonEnable, "gridTypeA", !azimuthalGrid);

    // Only the value 1 counts here, as in the rows of these keys; a label setting of 2 does not
    // press the button.
    bool anyLabel = false;
    for (IntKey k : kLabelKeys)
        anyLabel = anyLabel || store.get(k) == 1;
    add(ControlState::ButtonPress, "labels", anyLabel);
    bool anyTag = false;
    for (IntKey k : kTagKeys)
        anyTag = anyTag || store.get(k) == 1;
    add(ControlState::ButtonPress, "tags", anyTag);

    // No setting is read for these three. They start off, and are listed all the same so that
    // controlOn reports them as found and off rather than absent.
    add(ControlState::MenuCheck, "RefPointsMenuItem", false);
    add(ControlState::ButtonPress, "referencePoints", false);
    add(ControlState::MenuCheck, "TelescopeTrackingMenuItem", false);
    // The button shows black-and-white stars.
    add(ControlState::ButtonPress, "starsBw", store.get(IntKey::Colored_SAO_stars) != 1);

    s.toolBarTogglesFlag = store.get(IntKey::Map_field) == 1 ? -1 : 0;

    // A coordinate of -1000 means that there is no landmark. Both must lie above it, so one left
    // at -1000 is enough to disable both entries.
    const bool landmark = store.get(DblKey::Target_ra) > -1000.0 && store.get(DblKey::Target_de) > -1000.0;
    add(ControlState::MenuEnable, "GotoLandmarkMenuItem", landmark);
    add(ControlState::MenuEnable, "ClearLandmarkMenuItem", landmark);
    return s;
}

// An absent control and one that is off both return false; pass found to tell them apart. Names
// are compared with case.
bool controlOn(const InterfaceState &state, ControlState::Kind kind, const QString &name, bool *found)
{
    bool on = false;
    bool seen = false;
    for (const ControlState &c : state.controls) {
        if (c.kind == kind && c.name == name) {
            // The loop goes on after a match, since stopping here would let the first record win
            // instead of the last.
            on = c.on;
            seen = true;
        }
    }
    if (found)
        *found = seen;
    return on;
}

} // namespace qor::app
