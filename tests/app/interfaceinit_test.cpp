/*
 * Checks how computeInterfaceState turns stored settings into the state of menus and tool-bar
 * buttons, without opening a window. Each check fills a ParamStore, computes an InterfaceState
 * from it and the shared texts, then reads the result through controlOn or directly from its
 * fields. Keys that a check does not set keep the value a new store gives them, so the
 * expectations also rest on those defaults.
 */
#include "app/interfaceinit.h"

#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::DblKey;
using qor::core::IntKey;

namespace {
// Built on the first call and then shared read-only by both tests.
const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}
} // namespace

TEST(InterfaceState, SettingsDecideChecksAndButtons)
{
    struct Row {
        const char *name;
        // The generic lambdas of the table fit here because their auto parameter becomes
        // ParamStore when they are stored.
        std::function<void(qor::core::ParamStore &)> set;
        ControlState::Kind kind;
        const char *control;
        // Expected answer for that kind: pressed, enabled or checked.
        bool on;
    };
    // Settings above 1 are not plain switches: 2 presses the horizon button but not the
    // constellations one, and for satellites it presses the button while the menu entry stays
    // unchecked.
    const Row rows[] = {
        {"grid off leaves the button up", [](auto &s) { s.set(IntKey::Grid_displayed, 0); },
         ControlState::ButtonPress, "grid", false},
        {"grid off disables the grid type", [](auto &s) { s.set(IntKey::Grid_displayed, 0); s.set(IntKey::Grid_type, 1); },
         ControlState::ButtonEnable, "gridType", false},
        {"azimuthal grid disables its own entry", [](auto &s) { s.set(IntKey::Grid_type, 1); },
         ControlState::ButtonEnable, "gridTypeA", false},
        {"azimuthal grid enables the equatorial entry", [](auto &s) { s.set(IntKey::Grid_type, 1); },
         ControlState::ButtonEnable, "gridTypeE", true},
        {"horizon 2 presses the button", [](auto &s) { s.set(IntKey::Display_horizon, 2); },
         ControlState::ButtonPress, "horizon", true},
        {"constellations 2 leaves the button up", [](auto &s) { s.set(IntKey::Constellation_displayed, 2); },
         ControlState::ButtonPress, "constellations", false},
        {"constellations 2 leaves the entry unchecked", [](auto &s) { s.set(IntKey::Constellation_displayed, 2); },
         ControlState::MenuCheck, "ConstellMenuItem", false},
        {"one tag presses the tags button",
         [](auto &s) {
             // All five tag keys are written, four 0 and one 1, so the result cannot come from a
             // default.
             s.set(IntKey::Tag_messier, 0); s.set(IntKey::Tag_user_objects, 0); s.set(IntKey::Tag_user_images, 1);
             s.set(IntKey::Tag_user_observations, 0); s.set(IntKey::Tag_dynamiccatalogue_objects, 0);
         },
         ControlState::ButtonPress, "tags", true},
        {"no landmark disables go-to", [](auto &s) { s.set(DblKey::Target_ra, -1000.0); s.set(DblKey::Target_de, 10.0); },
         ControlState::MenuEnable, "GotoLandmarkMenuItem", false},
        {"a landmark enables clear", [](auto &s) { s.set(DblKey::Target_ra, 1.0); s.set(DblKey::Target_de, 0.5); },
         ControlState::MenuEnable, "ClearLandmarkMenuItem", true},
        {"satellites 2: button pressed", [](auto &s) { s.set(IntKey::Display_artificial_satellites, 2); },
         ControlState::ButtonPress, "artsat", true},
        {"satellites 2: entry unchecked", [](auto &s) { s.set(IntKey::Display_artificial_satellites, 2); },
         ControlState::MenuCheck, "ArtSatMenuItem", false},
        {"coloured stars leave black-and-white up", [](auto &s) { s.set(IntKey::Colored_SAO_stars, 1); },
         ControlState::ButtonPress, "starsBw", false},
        {"swing enables the manual swing", [](auto &s) { s.set(IntKey::Thc_swing_on, 1); },
         ControlState::MenuEnable, "ManualSwingTelescopeMenuItem", true},
    };
    for (const Row &r : rows) {
        // A new store for each row keeps one row's settings out of the next.
        qor::core::ParamStore store;
        r.set(store);
        const InterfaceState st = computeInterfaceState(store, texts());
        // Guards the rows that expect false: without it, a control absent from the state could
        // pass for one that is off.
        bool found = false;
        EXPECT_EQ(controlOn(st, r.kind, QString::fromLatin1(r.control), &found), r.on) << r.name;
        EXPECT_TRUE(found) << r.name;
    }
}

TEST(InterfaceState, FrenchTextsAndChartMode)
{
    qor::core::ParamStore store;
    store.set(IntKey::Map_field, 1);
    InterfaceState st = computeInterfaceState(store, texts());
    EXPECT_EQ(st.englishInterface, 0);
    EXPECT_EQ(st.toolBarTogglesFlag, -1);
    // Same store with one key changed, so the move of the flag from -1 to 0 comes from Map_field
    // alone.
    store.set(IntKey::Map_field, 0);
    EXPECT_EQ(computeInterfaceState(store, texts()).toolBarTogglesFlag, 0);
}
