#pragma once
// The settings one drawing of the chart reads, taken from the settings store once at
// the start of the drawing (fromStore) so that the layers read plain fields. Names and
// defaults are those of the settings store.
#include <QString>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

struct PainterSettings {
    using i16 = std::int16_t;
    // The values of the settings store, read once.
    static PainterSettings fromStore(const core::ParamStore &params);

    // Projection and start of the drawing.
    i16 Map_field = 0;
    i16 Bcm_active = 0;
    i16 Bcm_color_index_day = 126;
    i16 Bcm_color_index_night = 0;
    i16 Bcm_moon = 1;
    i16 SizeShift = 0;
    i16 Display_stars = 1;
    i16 Star_database = 1;
    i16 FullFieldVisible = 0;
    // Labels.
    i16 Stars_label_names = 0;
    i16 Solsys_label_names = 1;
    i16 Frames_label_names = 1;
    i16 Deepsky_label_names = 0;
    i16 Artsat_label_names = 0;
    i16 Asterisms_label_names = 0;
    std::int32_t Max_labels_value = 50;
    // Milky Way, horizon, grid.
    i16 Milkyway_displayed = 1;
    i16 Milkyway_filled = 1;
    i16 Map_symmetry_H = 0;
    i16 Map_symmetry_V = 0;
    i16 Display_horizon = 1;
    i16 Line_horizon = 1;
    i16 User_horizon = 0;
    QString User_horizon_path;
    i16 Grid_displayed = 1;
    i16 Grid_type = 0;
    i16 Line_grid = 1;
    // Constellations and reference lines.
    i16 Constellation_boundaries_displayed = 1;
    i16 Line_constellation_limits = 1;
    i16 Constellation_fill_boundaries = 0;
    i16 Constellation_boundaries_name_index = -1;
    i16 Constellation_displayed = 1;
    i16 Line_constellation_lines = 1;
    i16 Solsys_ecliptic = 1;
    i16 Line_ecliptic = 1;
    i16 Solsys_equator = 1;
    i16 Line_equator = 1;
    i16 Meridian_displayed = 0;
    i16 Line_meridian = 1;
    i16 Constellation_names_displayed = 0;
    // Field outline.
    i16 Field_border = 1;
    i16 Field_square = 1;
    i16 Field_circle = 1;
    i16 Display_asterisms = 0;
    // Deep sky.
    i16 Display_deepsky = 1;
    i16 Deepsky_extobj = 1;
    i16 Deepsky_database = 11;
    i16 Deepsky_messier_only = 0;
    i16 Dc_filter_ms_class = 1;
    i16 Deepsky_label_types = 9;
    i16 Deepsky_label_mag_xx = 1;
    i16 Tag_messier = 0;
    i16 Tag_user_objects = 1;
    i16 Tag_user_images = 1;
    i16 Tag_user_observations = 1;
    // Stars.
    i16 Colored_SAO_stars = 1;
    i16 Staradv_hipparcoscolor = 1;
    i16 Staradv_wdscolor = 1;
    i16 Staradv_gliesecolor = 1;
    i16 High_contrast_stars = 0;
    std::int32_t Color_high_contrast_stars = 65280; // Windows colour number
    i16 Staradv_multstarsym = 1;
    i16 Tag_dynamiccatalogue_objects = 1;
    i16 Stars_label_type = 1;
    i16 Stars_label_mag_xx = 1;
    // Moving bodies, planner, overlays.
    i16 Solsys_ac = 1;
    i16 Solsys_paths = 1;
    i16 Display_artificial_satellites = 0;
    i16 Solsys_display = 1;
    i16 Solsys_analemma_sun = 0;
    i16 Plnr_display = 1;
    i16 Scheduler_plot_path = 0;
    i16 Prepoint_set = 0;
    // Landmark, view indicator, legends.
    double Target_ra = -1000.0;
    double Target_de = -1000.0;
    i16 Display_map_type = 1;
    i16 Map_type_toggle = 1;
    double Az = 3.14159265;
    i16 South_origin_az = 0;
    i16 Dso_database_name = 1;
    i16 Star_database_name = 1;
    QString Nomad_path;
    i16 Dso_filter_label = 1;
    i16 Star_mag_filter_label = 1;
    i16 Identification_target = 1;
    // Fonts.
    QString Font_objects_name = QStringLiteral("Arial");
    float Font_objects_size = 7.0f;
    i16 Font_objects_bold = 0;
    i16 Font_objects_italic = 0;
    QString Font_grid_name = QStringLiteral("Arial");
    float Font_grid_size = 8.0f;
    i16 Font_grid_bold = 0;
    i16 Font_grid_italic = 0;
    QString Font_cardinal_name = QStringLiteral("Arial");
    float Font_cardinal_size = 8.0f;
    i16 Font_cardinal_bold = 0;
    i16 Font_cardinal_italic = 0;
    QString Font_const1_name = QStringLiteral("Arial");
    float Font_const1_size = 8.0f;
    i16 Font_const1_bold = 0;
    i16 Font_const1_italic = 0;
    QString Font_const2_name = QStringLiteral("Arial");
    float Font_const2_size = 11.0f;
    i16 Font_const2_bold = 1;
    i16 Font_const2_italic = 1;
    QString Font_azimut_name = QStringLiteral("Arial");
    float Font_azimut_size = 8.0f;
    i16 Font_azimut_bold = 1;
    i16 Font_azimut_italic = 0;
};

} // namespace qor::chart
