#include "options/displayoptions.h"

#include "core/folders.h"
#include "options/numbertext.h"

namespace qor::options {

using core::IntKey;
using core::SngKey;
using core::StrKey;

const std::array<FontSlot, 8> &ChartFontSlots()
{
    static const QString arial = QStringLiteral("Arial");
    static const std::array<FontSlot, 8> table{{
        {5242, 1575, StrKey::Font_objects_name, SngKey::Font_objects_size, IntKey::Font_objects_bold,
         IntKey::Font_objects_italic, {arial, 7.0f, false, false}},
        {5243, 1576, StrKey::Font_grid_name, SngKey::Font_grid_size, IntKey::Font_grid_bold, IntKey::Font_grid_italic,
         {arial, 8.0f, false, false}},
        {5244, 1577, StrKey::Font_const1_name, SngKey::Font_const1_size, IntKey::Font_const1_bold,
         IntKey::Font_const1_italic, {arial, 8.0f, false, false}},
        {5250, 1578, StrKey::Font_const2_name, SngKey::Font_const2_size, IntKey::Font_const2_bold,
         IntKey::Font_const2_italic, {arial, 11.0f, true, true}},
        {5245, 1579, StrKey::Font_marker_name, SngKey::Font_marker_size, IntKey::Font_marker_bold,
         IntKey::Font_marker_italic, {arial, 8.0f, false, false}},
        {5246, 1580, StrKey::Font_cardinal_name, SngKey::Font_cardinal_size, IntKey::Font_cardinal_bold,
         IntKey::Font_cardinal_italic, {arial, 8.0f, false, false}},
        {5247, 1581, StrKey::Font_azimut_name, SngKey::Font_azimut_size, IntKey::Font_azimut_bold,
         IntKey::Font_azimut_italic, {arial, 8.0f, true, false}},
        {6506, 2014, StrKey::Font_prepoint_name, SngKey::Font_prepoint_size, IntKey::Font_prepoint_bold,
         IntKey::Font_prepoint_italic, {arial, 8.0f, true, false}},
    }};
    return table;
}

ChartFont LoadChartFont(const core::ParamStore &params, int slot)
{
    const FontSlot &s = ChartFontSlots().at(static_cast<std::size_t>(slot));
    return {params.get(s.name), params.get(s.size), params.get(s.bold) == 1, params.get(s.italic) == 1};
}

void StoreChartFont(core::ParamStore &params, int slot, const ChartFont &font)
{
    const FontSlot &s = ChartFontSlots().at(static_cast<std::size_t>(slot));
    params.set(s.name, font.name);
    params.set(s.size, font.size);
    params.set(s.bold, static_cast<std::int16_t>(font.bold ? 1 : 0));
    params.set(s.italic, static_cast<std::int16_t>(font.italic ? 1 : 0));
}

void ResetChartFonts(core::ParamStore &params)
{
    for (int slot = 0; slot < 8; ++slot)
        StoreChartFont(params, slot, ChartFontSlots()[static_cast<std::size_t>(slot)].byDefault);
}

QString ChartFontSample(const ChartFont &font, const QLocale &locale)
{
    return font.name + QLatin1Char(' ') + FormatSingle(font.size, locale);
}

const std::array<IntKey, 3> &ControlPanelSizeKeys()
{
    static const std::array<IntKey, 3> keys{IntKey::Font_control_panel_qsz, IntKey::Font_control_panel_iz,
                                            IntKey::Font_control_panel_fdz};
    return keys;
}

int ControlPanelSizeIndex(std::int16_t stored)
{
    return stored == 0 ? 0 : 1;
}

bool StoreControlPanelSizes(core::ParamStore &params, const std::array<int, 3> &chosen)
{
    bool changed = false;
    for (std::size_t i = 0; i < 3; ++i) {
        // A list left without an entry stores "Petite".
        const std::int16_t v = chosen[i] == 1 ? 1 : 0;
        if (params.get(ControlPanelSizeKeys()[i]) != v)
            changed = true;
        params.set(ControlPanelSizeKeys()[i], v);
    }
    return changed;
}

const std::array<LineRow, 7> &ChartLineRows()
{
    static const std::array<LineRow, 7> rows{{
        {"lblConstellationLines", "cmbConstellationLines", 6411, 1981, IntKey::Line_constellation_lines},
        {"lblConstellationLimits", "cmbConstellationLimits", 6412, 1982, IntKey::Line_constellation_limits},
        {"lblGrid", "cmbGrid", 6413, 1983, IntKey::Line_grid},
        {"lblHorizonLine", "cmbHorizonLine", 6414, 1984, IntKey::Line_horizon},
        {"lblEclipticLine", "cmbEclipticLine", 6415, 1985, IntKey::Line_ecliptic},
        {"lblMeridianLine", "cmbMeridianLine", 6416, 1986, IntKey::Line_meridian},
        {"lblEquatorLine", "cmbEquatorLine", 8057, 2335, IntKey::Line_equator},
    }};
    return rows;
}

int LineWidthIndex(std::int16_t stored)
{
    return stored >= 1 && stored <= 5 ? stored - 1 : 0;
}

LabelChoice LoadLabelChoice(const core::ParamStore &params, LabelTarget target)
{
    LabelChoice c;
    const bool stars = target == LabelTarget::Stars;
    const int bits = stars ? params.get(IntKey::Stars_label_type) : params.get(IntKey::Deepsky_label_types);
    c.magXx = (stars ? params.get(IntKey::Stars_label_mag_xx) : params.get(IntKey::Deepsky_label_mag_xx)) == 1;
    c.boxes[0] = (bits & 1) != 0;
    c.boxes[1] = (bits & 2) != 0;
    c.boxes[2] = (bits & 4) != 0;
    c.boxes[4] = (bits & 8) != 0;
    c.boxes[3] = stars && params.get(IntKey::Stars_label_cnst) == 1;
    return c;
}

bool StoreLabelChoice(core::ParamStore &params, core::Messages &messages, LabelTarget target, LabelChoice &choice)
{
    const bool stars = target == LabelTarget::Stars;
    const std::size_t fourth = stars ? 3 : 4;
    bool warned = false;
    if (!choice.boxes[0] && !choice.boxes[1] && !choice.boxes[2] && !choice.boxes[fourth]) {
        messages.MsgRes(6678, 0);
        choice.boxes[0] = true;
        warned = true;
    }
    std::int16_t bits = static_cast<std::int16_t>((choice.boxes[0] ? 1 : 0) + (choice.boxes[1] ? 2 : 0)
                                                  + (choice.boxes[2] ? 4 : 0));
    const std::int16_t xx = choice.magXx ? 1 : 0;
    if (stars) {
        params.set(IntKey::Stars_label_cnst, static_cast<std::int16_t>(choice.boxes[3] ? 1 : 0));
        params.set(IntKey::Stars_label_type, bits);
        params.set(IntKey::Stars_label_mag_xx, xx);
    } else {
        if (choice.boxes[4])
            bits = static_cast<std::int16_t>(bits + 8);
        params.set(IntKey::Deepsky_label_types, bits);
        params.set(IntKey::Deepsky_label_mag_xx, xx);
    }
    return warned;
}

DeepSkyAdvanced LoadDeepSkyAdvanced(const core::ParamStore &params)
{
    return {params.get(IntKey::Dsadv_visual_magnitude) != 0 ? 1 : 0, params.get(IntKey::Dsadv_inmo) == 1};
}

void StoreDeepSkyAdvanced(core::ParamStore &params, OptionsFlags &flags, const DeepSkyAdvanced &values)
{
    const std::int16_t stored = params.get(IntKey::Dsadv_visual_magnitude);
    // Only a stored 0 or 1 is compared: another value (a hand-edited file) sets nothing.
    if ((stored == 1 && values.magnitudeChoice != 1) || (stored == 0 && values.magnitudeChoice != 0))
        flags.OptionsRecomputePending = -1;
    params.set(IntKey::Dsadv_visual_magnitude, static_cast<std::int16_t>(values.magnitudeChoice == 0 ? 0 : 1));
    params.set(IntKey::Dsadv_inmo, static_cast<std::int16_t>(values.ignoreWithoutMagnitude ? 1 : 0));
}

bool StoreSolarSystemAdvanced(core::ParamStore &params, core::Messages &messages, const QString &astorbPath,
                              const QString &longitudeText, const QLocale &locale)
{
    params.set(StrKey::Solsys_astorb_path, core::WholePath(astorbPath));
    const std::optional<double> v = RegionalNumber(longitudeText, locale);
    if (!v) {
        messages.MsgRes(7107, 0);
        return false;
    }
    if (*v < 0.0 || *v >= 360.0) {
        messages.MsgRes(7108, 0);
        return false;
    }
    params.set(core::DblKey::Solsys_grs_longitude, *v);
    return true;
}

} // namespace qor::options
