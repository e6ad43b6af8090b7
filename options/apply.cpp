/*
 * Moves the values edited in the options dialog from state.values into the settings store, stage
 * by stage, checking typed text and keeping menu marks and tool-bar buttons in step. ApplyOptions
 * runs the stages in a fixed order, because later ones read settings that earlier ones have
 * stored. Input that fails a check does not stop the run: the setting gets a fallback or keeps its
 * value, in many cases with a numbered message. Where a change calls for chart work that the
 * setting lists do not cover, a stage raises a flag in state.flags for the follow-up step.
 */
#include "options/apply.h"

#include "core/chartinstant.h"
#include "core/folders.h"
#include "core/texthelpers.h"
#include "options/fill.h"
#include "options/numbertext.h"
#include "vur/vur.h"

#include <cmath>
#include <limits>

namespace qor::options {

using core::DblKey;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

// Element i names the setting that receives path box i, so its order must match
// state.values.paths.
const std::array<core::StrKey, kPathBoxCount> &pathKeys();

namespace {

// Only 1 counts as on: a box value of 2 becomes 0 here, whereas boxValue below would store the 2
// unchanged.
std::int16_t oneOrZero(int box) { return box == 1 ? 1 : 0; }
std::int16_t boxValue(int box) { return static_cast<std::int16_t>(box); }

void warn(OptionsContext &c, int text) { c.messages.MsgRes(text, 0); }

std::optional<std::int16_t> integerOf(const QString &text)
{
    // The text is checked first, then the conversion, then the 16-bit range. "40000" therefore
    // yields nothing instead of wrapping to -25536 in the cast.
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(v);
}

// Mirrors a display switch on the menu and the tool bar.
void mirror(OptionsContext &c, const char *menu, const char *button, bool on)
{
    // A null name means the switch has no menu entry or no button, so callers can pass just the
    // one that exists.
    if (menu)
        c.mirrors.setMenuChecked(QString::fromLatin1(menu), on);
    if (button)
        c.mirrors.setToolButton(QString::fromLatin1(button), on ? 1 : 0);
}

// The settings as they stood before this Apply; the stages compare against them to detect changes.
const core::ParamStore &snap(const OptionsState &s) { return s.snapshot.params; }

} // namespace

QString StripTrailingSeparator(const QString &path)
{
    // Removes one separator at most, so "/data/" becomes "/data" and "/data//" becomes "/data/".
    // The length test keeps the root "/" from turning into an empty path.
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        return path.left(path.size() - 1);
    return path;
}

// ---- Stage 2 -----------------------------------------------------------------------------

void ApplyStars(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    StarsTab &t = state.values.stars;
    p.set(IntKey::Stars_label_names, oneOrZero(t.labelNames));
    c.mirrors.setMenuChecked(QStringLiteral("LabelMenuItem(0)"), t.labelNames == 1);

    // With a button index outside the range, the stored catalogue stays as it is.
    if (t.catalogueButton >= 0 && t.catalogueButton <= kOtherStarCatalogueButton) {
        std::int16_t code = 1;
        if (t.catalogueButton == kOtherStarCatalogueButton) {
            // The last button takes its code from the second list, entries 0 to 3. Any other index
            // falls back to code 1 and stores -1 as the remembered entry.
            code = (t.otherIndex >= 0 && t.otherIndex < 4) ? kOtherStarCatalogueCodes[t.otherIndex] : 1;
            p.set(IntKey::Star_other_database, static_cast<std::int16_t>(t.otherIndex >= 0 && t.otherIndex < 4 ? t.otherIndex : -1));
        } else {
            code = kStarCatalogueCodes[t.catalogueButton];
        }
        p.set(IntKey::Star_database, code);
        // Codes of the catalogues whose folder is checked before they are accepted.
        static const std::array<std::int16_t, 13> checked{2, 3, 4, 12, 15, 17, 18, 22, 27, 28, 32, 33, 36};
        const bool hasCheck = std::find(checked.begin(), checked.end(), code) != checked.end();
        // The folder check runs only when the catalogue differs from the snapshot, so an unchanged
        // choice is not questioned on each Apply. A failed check replaces the choice with
        // catalogue 1.
        if (code != snap(state).get(IntKey::Star_database) && hasCheck && c.checkStarCatalogueFolder
            && !c.checkStarCatalogueFolder(code))
            p.set(IntKey::Star_database, 1);
    }

    p.set(IntKey::Colored_SAO_stars, boxValue(t.coloredSao));
    // This button works in reverse: it is pressed while coloured stars are off.
    c.mirrors.setToolButton(QStringLiteral("starsBw"), p.get(IntKey::Colored_SAO_stars) != 1 ? 1 : 0);
    p.set(IntKey::Star_database_name, boxValue(t.databaseName));
    p.set(IntKey::Star_mag_filter_label, boxValue(t.magFilterLabel));
    p.set(IntKey::Display_identify_DSO_first, boxValue(state.values.deepSky.identifyDsoFirst));
    p.set(IntKey::High_contrast_stars, boxValue(t.highContrast));
    // High_contrast_stars is not in ChartChangeSettings, so its change has to ask for the redraw
    // here.
    if (p.get(IntKey::High_contrast_stars) != snap(state).get(IntKey::High_contrast_stars))
        state.flags.OptionsRedrawPending = -1;
    // The colour is stored only while the option is on; otherwise the earlier colour setting
    // remains.
    if (t.highContrast == 1)
        p.set(LngKey::Color_high_contrast_stars, static_cast<std::int32_t>(t.highContrastColour));

    // While the automatic limit is active, the typed magnitude is neither read nor checked.
    if (c.autoStarMagLimitActive == 0) {
        if (t.magFilter.isEmpty()) {
            // 1000 means no limit, and it is also the result of every rejected entry below.
            p.set(SngKey::Star_mag_filter, 1000.0f);
        } else if (const auto v = RegionalNumber(t.magFilter, c.locale)) {
            // Both ends are allowed. An entry of "25" brings message 44, empties the box and
            // stores 1000; text that is no number brings message 53 and stays in the box.
            if (*v >= -2.0 && *v <= 23.0) {
                p.set(SngKey::Star_mag_filter, static_cast<float>(*v));
            } else {
                warn(c, 44);
                t.magFilter.clear();
                p.set(SngKey::Star_mag_filter, 1000.0f);
            }
        } else {
            warn(c, 53);
            p.set(SngKey::Star_mag_filter, 1000.0f);
        }
    }
}

// ---- Stage 3 -----------------------------------------------------------------------------

namespace {

// A filter bound: a regional number within [low, high] or the no-limit sentinel.
std::optional<float> boundOf(const QString &text, const QLocale &locale, double low, double high)
{
    // An unreadable text and a number out of range give the same empty result. The caller then
    // picks its own no-limit value, -1000 for sizes and 1000 for magnitudes.
    const auto v = RegionalNumber(text, locale);
    if (!v || *v < low || *v > high)
        return std::nullopt;
    return static_cast<float>(*v);
}

// Stores the object filter, asks for a redraw wherever a value really changes, and hands the
// result to the deep-sky code. The filter counts as active once a type or class is switched off or
// a size or magnitude bound is set; the other switches do not activate it.
void transferObjectFilter(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    const ObjectFilterValues &f = state.objectFilter;
    auto redraw = [&] { state.flags.OptionsRedrawPending = -1; };
    bool active = false;
    // Without a callback to report the filter in force, all types and classes are taken as having
    // been on.
    std::array<int, 9> oldTypes{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int, 8> oldClasses{1, 1, 1, 1, 1, 1, 1, 1};
    if (c.deepSkyFilterFlags)
        std::tie(oldTypes, oldClasses) = c.deepSkyFilterFlags();
    for (int i = 0; i < 9; ++i) {
        if (f.types[i] != oldTypes[i])
            redraw();
        if (f.types[i] == 0)
            active = true;
    }
    for (int i = 0; i < 8; ++i) {
        if (f.galaxyClasses[i] != oldClasses[i])
            redraw();
        if (f.galaxyClasses[i] == 0)
            active = true;
    }
    // The old value is compared before it is overwritten. Going from -1000 to 12.5 asks for a
    // redraw and activates the filter; applying 12.5 again only activates it.
    auto size = [&](SngKey key, const QString &text) {
        const auto v = boundOf(text, c.locale, 0.0, 10000.0);
        if (!v) {
            if (p.get(key) > -1000.0f)
                redraw();
            p.set(key, -1000.0f);
        } else {
            if (*v != p.get(key))
                redraw();
            p.set(key, *v);
            active = true;
        }
    };
    auto magnitude = [&](SngKey key, const QString &text) {
        const auto v = boundOf(text, c.locale, -2.0, 30.0);
        if (!v) {
            // Clearing a bound needs a redraw only if there was one, that is, if the stored value
            // was below 1000.
            if (p.get(key) < 1000.0f)
                redraw();
            p.set(key, 1000.0f);
        } else {
            if (*v != p.get(key))
                redraw();
            p.set(key, *v);
            active = true;
        }
    };
    auto flag = [&](IntKey key, std::int16_t value) {
        if (p.get(key) != value)
            redraw();
        p.set(key, value);
    };
    size(SngKey::DSOF_size_min, f.sizeMin);
    size(SngKey::DSOF_size_max, f.sizeMax);
    flag(IntKey::DSOF_size_wo, f.sizeWithout == 0 ? 0 : 1);
    magnitude(SngKey::DSOF_mag_min, f.magMin);
    magnitude(SngKey::DSOF_mag_max, f.magMax);
    flag(IntKey::DSOF_mag_wo, f.magWithout == 0 ? 0 : 1);
    flag(IntKey::Deepsky_messier_only, static_cast<std::int16_t>(f.messierOnly));
    // Compared with the store rather than the snapshot, so the test must come before the set
    // below.
    if (p.get(IntKey::Tag_messier) != (f.messierMarks == 1 ? 1 : 0))
        redraw();
    p.set(IntKey::Tag_messier, f.messierMarks == 1 ? 1 : 0);
    c.mirrors.setMenuChecked(QStringLiteral("TagMessierMenuItem"), f.messierMarks == 1);
    if (c.setDeepSkyFilter)
        c.setDeepSkyFilter(active, f.types, f.galaxyClasses);
    // ApplyDeepSky calls this function only while the flag is -1, so the filter is not transferred
    // again until the flag is raised anew.
    state.flags.ObjectFilterPending = 0;
}

} // namespace

void ApplyDeepSky(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    DeepSkyTab &t = state.values.deepSky;
    p.set(IntKey::Dso_database_name, boxValue(t.databaseName));
    p.set(IntKey::Dso_filter_label, boxValue(t.filterLabel));
    p.set(IntKey::Deepsky_label_names, oneOrZero(t.labelNames));
    c.mirrors.setMenuChecked(QStringLiteral("LabelMenuItem(1)"), t.labelNames == 1);
    // Buttons 1 to 4 index the code table; any other value, including 0, selects code 6.
    p.set(IntKey::Deepsky_database,
          (t.catalogueButton >= 1 && t.catalogueButton < 5) ? kDeepSkyCatalogueCodes[t.catalogueButton] : 6);
    p.set(IntKey::Display_deepsky, boxValue(t.display));
    c.mirrors.setToolButton(QStringLiteral("deepSky"), p.get(IntKey::Display_deepsky) != 0 ? 1 : 0);
    p.set(IntKey::Deepsky_extobj, boxValue(t.extendedObjects));
    // Deepsky_extobj is missing from ChartChangeSettings as well, so the redraw is requested here.
    if (p.get(IntKey::Deepsky_extobj) != snap(state).get(IntKey::Deepsky_extobj))
        state.flags.OptionsRedrawPending = -1;
    p.set(IntKey::Auto_DS_filter, boxValue(t.autoFilter));
    // The typed limit is read only with the automatic filter off; otherwise the stored one stays.
    if (p.get(IntKey::Auto_DS_filter) == 0) {
        if (t.magFilter.isEmpty()) {
            p.set(SngKey::Deepsky_mag_filter, 1000.0f);
        } else if (const auto v = RegionalNumber(t.magFilter, c.locale)) {
            if (*v >= -2.0 && *v <= 30.0) {
                p.set(SngKey::Deepsky_mag_filter, static_cast<float>(*v));
            } else {
                warn(c, 75);
                t.magFilter.clear();
                p.set(SngKey::Deepsky_mag_filter, 1000.0f);
            }
        } else {
            warn(c, 53);
            p.set(SngKey::Deepsky_mag_filter, 1000.0f);
        }
    }
    // Must precede the check below, which reads the magnitude bounds this call may have just
    // changed.
    if (state.flags.ObjectFilterPending == -1)
        transferObjectFilter(state, c);
    // A magnitude bound in the object filter excludes both the automatic filter and a general
    // limit, and the object filter wins. With a maximum of 12 and the automatic filter on, message
    // 6285 appears, the setting and its box go to 0 and the general limit becomes 1000. With a
    // typed limit of 10 instead, message 6286 appears and only that limit is lifted.
    if (p.get(SngKey::DSOF_mag_min) != 1000.0f || p.get(SngKey::DSOF_mag_max) != 1000.0f) {
        if (p.get(IntKey::Auto_DS_filter) == 1) {
            warn(c, 6285);
            p.set(IntKey::Auto_DS_filter, 0);
            p.set(SngKey::Deepsky_mag_filter, 1000.0f);
            t.autoFilter = 0;
        } else if (p.get(SngKey::Deepsky_mag_filter) < 1000.0f) {
            warn(c, 6286);
            p.set(SngKey::Deepsky_mag_filter, 1000.0f);
        }
    }
}

// ---- Stage 4 -----------------------------------------------------------------------------

void ApplyField(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    const core::ParamStore &s = snap(state);
    FieldTab &t = state.values.field;
    p.set(IntKey::Warning_on_search, boxValue(state.values.deepSky.warningOnSearch));
    p.set(IntKey::FullFieldVisible, boxValue(t.fullFieldVisible));
    p.set(IntKey::Field_border, boxValue(t.border));
    p.set(IntKey::Display_horizon, boxValue(t.horizon));
    p.set(IntKey::Display_map_type, boxValue(t.mapTypeLabel));
    p.set(IntKey::User_horizon, boxValue(t.userHorizon));
    // The path comes from the state and the name from the tab, so the two have to be kept together
    // by whoever fills them.
    p.set(StrKey::User_horizon_path, state.userHorizonFullPath);
    p.set(StrKey::User_horizon_name, t.userHorizonName);
    c.mirrors.setToolButton(QStringLiteral("horizon"), p.get(IntKey::Display_horizon) != 0 ? 1 : 0);
    // The circle choice is stored only with a square field; otherwise the earlier setting is kept.
    if (t.squareField == 1)
        p.set(IntKey::Field_circle, boxValue(t.circle));
    p.set(IntKey::Field_square, boxValue(t.squareField));
    p.set(IntKey::Display_stars, boxValue(state.values.stars.displayStars));
    c.mirrors.setToolButton(QStringLiteral("stars"), p.get(IntKey::Display_stars) != 0 ? 1 : 0);

    // Reads a factor that must be above 0 and below, or up to, the given maximum. Each failure
    // shows its own message and stores the fallback. Unreadable text gives a single message,
    // because the fallback then passes the range test.
    auto factor = [&](SngKey key, const QString &text, int notNumber, int tooLow, int tooHigh, float fallback,
                      bool highInclusive, float high) {
        const auto v = RegionalNumber(text, c.locale);
        float value = fallback;
        if (v) {
            value = static_cast<float>(*v);
        } else {
            warn(c, notNumber);
        }
        if (value <= 0.0f) {
            warn(c, tooLow);
            value = fallback;
        } else if (highInclusive ? value > high : value >= high) {
            warn(c, tooHigh);
            value = fallback;
        }
        p.set(key, value);
    };
    // The zoom maximum is excluded and the translation maximum included: a zoom of "1" brings
    // message 52 and stores 0.5, while a translation of "3" is accepted.
    factor(SngKey::Zoom_factor, t.zoomFactor, 54, 51, 52, 0.5f, false, 1.0f);
    factor(SngKey::Translation_factor, t.translationFactor, 876, 877, 878, 0.3f, true, 3.0f);

    // The box is compared with the snapshot, and the store, menu and buttons are written only on a
    // difference. A box left as it was does not overwrite the current setting.
    if (oneOrZero(t.grid) != s.get(IntKey::Grid_displayed)) {
        const bool on = t.grid == 1;
        p.set(IntKey::Grid_displayed, on ? 1 : 0);
        mirror(c, "GridMenuItem", "grid", on);
        c.mirrors.setToolButtonEnabled(QStringLiteral("gridType"), on);
    }
    if (oneOrZero(t.meridian) != s.get(IntKey::Meridian_displayed)) {
        p.set(IntKey::Meridian_displayed, oneOrZero(t.meridian));
        mirror(c, "MeridianMenuItem", "meridian", t.meridian == 1);
    }
    if (t.gridType == 0 || t.gridType == 1) {
        // Grid_type is in neither list of follow-up settings, so the new computation has to be
        // requested here.
        if (t.gridType != s.get(IntKey::Grid_type))
            state.flags.OptionsRecomputePending = -1;
        p.set(IntKey::Grid_type, static_cast<std::int16_t>(t.gridType));
        // The entry of the grid type in force is disabled, leaving the other one to choose.
        c.mirrors.setToolMenuEntryEnabled(QStringLiteral("gridTypeE"), t.gridType != 0);
        c.mirrors.setToolMenuEntryEnabled(QStringLiteral("gridTypeA"), t.gridType != 1);
    }
    if (p.get(IntKey::Field_square) != s.get(IntKey::Field_square)) {
        c.mirrors.arrangeLegends();
        // Copying the x extent to the y extent makes both sides equal, whichever way the square
        // option was switched.
        p.set(IntKey::Field_y_d, p.get(IntKey::Field_x_d));
        p.set(IntKey::Field_y_m, p.get(IntKey::Field_x_m));
        p.set(IntKey::Field_y_s, p.get(IntKey::Field_x_s));
        // DecideAfterApply answers this flag by validating the view and computing the chart again,
        // unless it recentres on a horizon direction.
        state.flags.OptionsViewChanged = -1;
        c.mirrors.showSquareFieldLegend(p.get(IntKey::Field_square) == 1);
    }
    // Same rule as for the grid: a box that agrees with the snapshot leaves the setting and its
    // mirrors alone.
    auto switchIfChanged = [&](int box, IntKey key, const char *menu, const char *button) {
        if (oneOrZero(box) == s.get(key))
            return;
        p.set(key, oneOrZero(box));
        if (menu || button)
            mirror(c, menu, button, box == 1);
    };
    switchIfChanged(t.constellations, IntKey::Constellation_displayed, "ConstellMenuItem", "constellations");
    switchIfChanged(t.constellationNames, IntKey::Constellation_names_displayed, "ConstellNamesMenuItem",
                    "constellationNames");
    switchIfChanged(t.boundaries, IntKey::Constellation_boundaries_displayed, nullptr, nullptr);
    switchIfChanged(t.fillBoundaries, IntKey::Constellation_fill_boundaries, nullptr, nullptr);
    switchIfChanged(t.milkyWay, IntKey::Milkyway_displayed, "MilkyWayMenuItem", "milkyway");
    switchIfChanged(t.milkyWayFilled, IntKey::Milkyway_filled, nullptr, nullptr);

    // The highlighted boundary by name, in the naming type still in force.
    std::int16_t boundary = -1;
    // The lookup must come before the name list is rebuilt below, since the chosen name is written
    // in the old naming type. The first match wins; an empty or unknown name leaves -1.
    const int nameType = p.get(IntKey::Constellation_name_type);
    if (nameType >= 0 && nameType <= 2)
        for (int i = 0; i < chart::kConstellationCount; ++i)
            if (ConstellationNameOf(c.constellations, nameType, i) == t.boundaryName && !t.boundaryName.isEmpty()) {
                boundary = static_cast<std::int16_t>(i);
                break;
            }
    p.set(IntKey::Constellation_boundaries_name_index, boundary);
    if (t.nameType != s.get(IntKey::Constellation_name_type)) {
        p.set(IntKey::Constellation_name_type, static_cast<std::int16_t>(t.nameType));
        chart::BuildConstellationNameList(c.constellations, t.nameType);
    }
    if (t.globalField >= 0 && t.globalField < 9) {
        p.set(IntKey::Global_field_index, static_cast<std::int16_t>(t.globalField));
        // Converts degrees to radians: 90 would be stored as about 1.5708.
        p.set(SngKey::Global_field_value, static_cast<float>(kGlobalFieldItems[t.globalField] * 3.14159265359 / 180.0));
    }
    p.set(IntKey::Refraction_used, boxValue(t.refraction));
    p.set(IntKey::Zoom_beep, boxValue(t.zoomBeep));
    p.set(IntKey::Identification_target, boxValue(state.values.map.identificationTarget));
    // The old value is read from the store, so this test must stay ahead of the set below.
    if (boxValue(state.values.map.mapTypeToggle) != p.get(IntKey::Map_type_toggle))
        state.flags.OptionsRedrawPending = -1;
    p.set(IntKey::Map_type_toggle, boxValue(state.values.map.mapTypeToggle));
}

// ---- Stages 5 to 8 -----------------------------------------------------------------------

void ApplyAtlas(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    p.set(IntKey::Display_auto_refresh, boxValue(state.values.atlas.autoRefresh));
    p.set(IntKey::Bt_format, state.values.atlas.imageFormat == 0 ? 0 : 1);
    // Only a real change of format unloads the atlas window, and it is unloaded before the new
    // format is set.
    if (p.get(IntKey::Bt_format) != snap(state).get(IntKey::Bt_format)) {
        c.mirrors.unloadAtlasWindow();
        c.mirrors.setAtlasImageFormat();
    }
}

void ApplyMiscellaneous(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    const MiscTab &t = state.values.misc;
    p.set(IntKey::Horar_angle_12, boxValue(t.hourAngle12));
    p.set(IntKey::Enable_cnv, boxValue(t.enableCnv));
    p.set(IntKey::Load_default_config, boxValue(t.loadDefaultConfig));
    p.set(IntKey::Display_tooltips_help, boxValue(t.toolTips));
    p.set(StrKey::Text_editor, core::WholeProgramPath(t.textEditor));
    // Runs on every Apply, whether or not a setting of this stage has changed.
    c.mirrors.buildToolBars();
}

void ApplyColours(OptionsState &state, OptionsContext &c)
{
    // The flag makes DecideAfterApply ask for at least a redraw. ApplyOptions clears it at the
    // start, so equal colours leave it false.
    if (state.editedColours != c.chartColours) {
        c.chartColours = state.editedColours;
        state.flags.coloursChanged = true;
    }
}

void ApplyFolders(OptionsState &state, OptionsContext &c)
{
    // One separator is stripped before the path goes through WholePath, so "/data/" and "/data"
    // enter it alike.
    for (int i = 0; i < kPathBoxCount; ++i)
        c.params.set(pathKeys()[i], core::WholePath(StripTrailingSeparator(state.values.paths[i])));
}

// ---- Stage 9 -----------------------------------------------------------------------------

namespace {

// Degrees, minutes and seconds of one angle with one message chain: only the first invalid
// field speaks; each invalid field keeps its setting. Seconds are read with the locale.
void applyAngle(OptionsContext &c, const QString &dText, const QString &mText, const QString &sText, int maxDegrees,
                IntKey dKey, IntKey mKey, DblKey sKey, std::array<int, 3> messages, int totalMessage)
{
    core::ParamStore &p = c.params;
    // 0 means no error so far, 1 an error not yet reported, 2 or more one already reported. With
    // degrees "abc" and minutes "75", the degrees raise it to 1, their message sets it to 2 and
    // the minutes make it 3, so they stay silent.
    int counter = 0;
    const auto d = integerOf(dText);
    if (d && *d >= 0 && *d <= maxDegrees)
        p.set(dKey, *d);
    else
        counter = 1;
    if (counter == 1) {
        warn(c, messages[0]);
        counter = 2;
    }
    const auto m = integerOf(mText);
    if (m && *m >= 0 && *m <= 59)
        p.set(mKey, *m);
    else
        ++counter;
    if (counter == 1) {
        warn(c, messages[1]);
        counter = 2;
    }
    const auto s = RegionalNumber(sText, c.locale);
    // The upper bound keeps 60 seconds out; that belongs in the minutes field.
    if (s && *s >= 0.0 && *s <= 59.99999)
        p.set(sKey, *s);
    else
        ++counter;
    if (counter == 1)
        warn(c, messages[2]);
    // The total uses what is now stored, which can mix new parts with kept ones. Longitude 180
    // degrees 30 minutes passes each separate check but totals 180.5, so it is cut back to 180, 0,
    // 0 with a message.
    if (p.get(dKey) + p.get(mKey) / 60.0 + p.get(sKey) / 3600.0 > maxDegrees) {
        warn(c, totalMessage);
        p.set(dKey, static_cast<std::int16_t>(maxDegrees));
        p.set(mKey, 0);
        p.set(sKey, 0.0);
    }
}

} // namespace

void ApplyLocation(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    LocationTab &t = state.values.location;
    // Fields left as they were shown leave the site as it stands (the socket may have moved it
    // while the dialog was open).
    const LocationTab &shown = state.shownPlace;
    // The texts are compared as shown, not as numbers, so retyping "7" as "07" also counts as an
    // edit. The UTC offset is left out because it is handled on its own below.
    const bool placeTyped = t.lonD != shown.lonD || t.lonM != shown.lonM || t.lonS != shown.lonS
                            || t.east != shown.east || t.latD != shown.latD || t.latM != shown.latM
                            || t.latS != shown.latS || t.south != shown.south || t.altitude != shown.altitude
                            || t.predefined != shown.predefined;
    if (placeTyped) {
        applyAngle(c, t.lonD, t.lonM, t.lonS, 180, IntKey::Longitude_d, IntKey::Longitude_m, DblKey::Longitude_s,
                   {7393, 7394, 7395}, 7399);
        // The tab holds the position of the choice, where 0 stands for east, and below for south,
        // hence the inversion.
        p.set(IntKey::Longitude_east, t.east == 0 ? 1 : 0);
        applyAngle(c, t.latD, t.latM, t.latS, 90, IntKey::Latitude_d, IntKey::Latitude_m, DblKey::Latitude_s,
                   {7396, 7397, 7398}, 7400);
        p.set(IntKey::Latitude_south, t.south == 0 ? 1 : 0);
        // The altitude is rounded to a whole number with halves to even: 2.5 gives 2. A value of
        // 32000 or more, or one below the 16-bit minimum, leaves the setting unchanged without a
        // message.
        const double altitude = LeadingNumber(t.altitude);
        if (altitude < 32000.0 && RoundHalfEven(altitude) >= std::numeric_limits<std::int16_t>::min())
            p.set(IntKey::Altitude, static_cast<std::int16_t>(RoundHalfEven(altitude)));
    }

    const auto offset = RegionalNumber(t.offsetUtc, c.locale);
    // Checked on every Apply, even with an untouched place. A rejected text is replaced by the one
    // from the snapshot, and Delta_gmt keeps its value.
    if (offset && *offset >= -12.0 && *offset <= 12.0) {
        p.set(DblKey::Delta_gmt, *offset);
    } else {
        t.offsetUtc = state.snapshot.utcOffsetText;
        warn(c, 5190);
    }
    // No selection, a negative index, is stored as 0.
    if (placeTyped)
        p.set(IntKey::Predef_loc, static_cast<std::int16_t>(t.predefined < 0 ? 0 : t.predefined));
    p.set(IntKey::Summer_time, boxValue(t.summerTime));
    p.set(IntKey::South_origin_az, boxValue(t.southOriginAzimuth));

    // The GPS port: a number is the n-th serial port, a path names the device itself.
    const QString port = state.values.misc.gpsPort.trimmed();
    // A number that fits also clears the device path, so the two forms do not compete. A path such
    // as "/dev/ttyUSB0" sets the device and leaves the port number as it was. Other text changes
    // neither.
    if (const auto n = RegionalNumber(port, c.locale)) {
        const double r = RoundHalfEven(*n);
        if (r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max()) {
            p.set(IntKey::Gps_nmea_port, static_cast<std::int16_t>(r));
            p.set(StrKey::Gps_nmea_device, QString());
        }
    } else if (port.startsWith(QLatin1Char('/'))) {
        p.set(StrKey::Gps_nmea_device, port);
    }
    if (state.values.misc.gpsBaud >= 0 && state.values.misc.gpsBaud < 12)
        p.set(IntKey::Gps_nmea_baud, static_cast<std::int16_t>(state.values.misc.gpsBaud));

    // Needs all the place settings above to be stored already, as it derives the site from them;
    // the text it returns goes to the location label.
    c.mirrors.setLocationLabel(core::UpdateObserverSite(c.site, p, c.locations,
                                                       c.visibilityHooks ? *c.visibilityHooks : core::VisibilityHooks{}));
    if (!placeTyped) {
        // The dialog shows the site as it now stands.
        const QString offset = t.offsetUtc;
        FillObserverPlace(t, c);
        t.offsetUtc = offset;
    }
    // The next Apply measures edits against these texts.
    state.shownPlace = t;
    const OptionsSnapshot &s = state.snapshot;
    // The derived site values are compared rather than the individual fields, so a site moved from
    // outside the dialog is noticed too. None of the place settings are in the follow-up lists,
    // which makes this flag their only way to a new computation.
    if (c.site.Longitude != s.siteLongitude || c.site.Latitude != s.siteLatitude || c.site.Altitude != s.siteAltitude
        || c.site.TimeZone != s.siteTimeZone)
        state.flags.OptionsRecomputePending = -1;
    if (p.get(IntKey::South_origin_az) != snap(state).get(IntKey::South_origin_az))
        state.flags.OptionsRedrawPending = -1;
}

// ---- Stage 10 ----------------------------------------------------------------------------

void ApplySolarSystem(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    const SolarSystemTab &t = state.values.solarSystem;
    p.set(IntKey::Solsys_display, oneOrZero(t.display));
    mirror(c, "SolarSystemMenuItem", "solsys", t.display == 1);
    c.mirrors.showMoonPhasePicture(t.display == 1);
    // Only switching the display off acts on the timer; switching it on does not start it here.
    if (t.display != 1)
        c.mirrors.disableFastPlanetTimer();
    // One row per plain on/off option: box value, setting, and the menu entry and button that
    // follow it, null where there is none.
    struct Switch {
        int box;
        IntKey key;
        const char *menu;
        const char *button;
    };
    const Switch switches[] = {
        {t.ecliptic, IntKey::Solsys_ecliptic, "EclipticMenuItem", "ecliptic"},
        {t.equator, IntKey::Solsys_equator, "EquatorMenuItem", "equator"},
        {t.asteroidsComets, IntKey::Solsys_ac, nullptr, "ac"},
        {t.artificialSatellites, IntKey::Display_artificial_satellites, "ArtSatMenuItem", "artsat"},
        {t.paths, IntKey::Solsys_paths, nullptr, "solsyspaths"},
        {t.labelNames, IntKey::Solsys_label_names, "LabelMenuItem(2)", nullptr},
        {t.planetImages, IntKey::Solsys_planet_images, nullptr, nullptr},
        {t.cometTail, IntKey::Solsys_comet_tail, nullptr, nullptr},
        {t.analemma, IntKey::Solsys_analemma_sun, nullptr, nullptr},
        {t.labelDates, IntKey::Solsys_label_dates, nullptr, nullptr},
        {t.everySecond, IntKey::Solsys_every_second, nullptr, nullptr},
    };
    // Unlike the switches in ApplyField, these are stored and mirrored on every Apply, changed or
    // not.
    for (const Switch &s : switches) {
        p.set(s.key, oneOrZero(s.box));
        mirror(c, s.menu, s.button, s.box == 1);
    }
    // Choice 0 is stored as 1, and any other as 0.
    p.set(IntKey::Solsys_topo, t.topocentric == 0 ? 1 : 0);
    if (t.planetaryTheory == 0) {
        p.set(IntKey::Solsys_planetary_pos, 0);
        // The notice appears on each Apply with this theory chosen, not only when it changes.
        c.messages.MsgInfoRes(8909);
    } else {
        p.set(IntKey::Solsys_planetary_pos, 1);
    }
    // Called after the setting is stored, so the callback can read the new choice.
    if (c.selectPlanetaryTheory)
        c.selectPlanetaryTheory();
    p.set(IntKey::Solsys_equinox_date, t.equinox == 0 ? 1 : 0);
    // Text that is refused keeps the earlier number of steps; 0 and 100 are both allowed.
    if (core::ValidateIntegerText(c.messages, t.trajectorySteps, 5025, 5026, 5027, 0, 100))
        p.set(IntKey::Solsys_traj_date_steps, static_cast<std::int16_t>(t.trajectorySteps.toInt()));
}

// ---- Stage 11 ----------------------------------------------------------------------------

void ValidateFixedDateFields(const DateTab &tab, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    // Without a callback the years 1000 to 3000 are accepted.
    const auto years = c.theoryYears ? c.theoryYears() : std::pair<int, int>{1000, 3000};
    // Only the message for a year out of range depends on the theory; the limits themselves come
    // from the line above.
    const int yearRange = p.get(IntKey::Solsys_planetary_pos) == 0 ? 362 : 5821;
    auto store = [&](const QString &text, int empty, int notNumber, int range, int low, int high, IntKey key) {
        if (!core::ValidateIntegerText(c.messages, text, empty, notNumber, range, static_cast<std::int16_t>(low),
                                       static_cast<std::int16_t>(high)))
            return false;
        // The range has been checked by now, so the number fits in 16 bits.
        p.set(key, static_cast<std::int16_t>(text.toInt()));
        return true;
    };
    // The day within the month's count, and a day of the calendar: 5 to 14 October 1582,
    // skipped by the Gregorian reform, are refused with the day's message.
    auto storeDay = [&] {
        // Read back from the store, which is why the year and month have to be stored before the
        // day is checked: 30 is refused once the month is February.
        const std::int16_t month = p.get(IntKey::Date_month), year = p.get(IntKey::Date_year);
        if (!core::ValidateIntegerText(c.messages, tab.fixed[0], 366, 367, 368, 1, vur::DaysInMonth(month, year)))
            return false;
        const int day = tab.fixed[0].toInt();
        if (!vur::IsCalendarDate(day, month, year)) {
            c.messages.MsgRes(368, 0);
            return false;
        }
        p.set(IntKey::Date_day, static_cast<std::int16_t>(day));
        return true;
    };
    // The chain stops at the first refusal, so only one field is reported. Parts accepted before
    // it stay stored: a wrong hour leaves the new year, month and day in place. The return also
    // skips the time conversion below.
    if (!store(tab.fixed[2], 360, 361, yearRange, years.first, years.second, IntKey::Date_year)
        || !store(tab.fixed[1], 363, 364, 365, 1, 12, IntKey::Date_month)
        || !storeDay()
        || !store(tab.fixed[3], 369, 370, 371, 0, 23, IntKey::Date_hours)
        || !store(tab.fixed[4], 372, 373, 374, 0, 59, IntKey::Date_minutes)
        || !store(tab.fixed[5], 375, 376, 377, 0, 59, IntKey::Date_seconds))
        return;
    // With any value but 1 the typed date is kept as entered.
    if (p.get(IntKey::Date_input_loc) != 1)
        return;
    vur::DateRecord r;
    r.Day = p.get(IntKey::Date_day);
    r.Month = p.get(IntKey::Date_month);
    r.Year = p.get(IntKey::Date_year);
    r.Hour = p.get(IntKey::Date_hours);
    r.Minute = p.get(IntKey::Date_minutes);
    r.Second = p.get(IntKey::Date_seconds);
    vur::DateRecord out;
    // Subtracts the zone as a fraction of a day. With a zone of +2 hours, 01:00 on 10 May becomes
    // 23:00 on 9 May, so day, month and even year can change and the whole record is stored again.
    vur::JulianDay2Date(vur::Date2JulianDay(r) - c.site.TimeZone / 24.0, 1, out);
    // Halves to even; a second that rounds up to 60 carries into the minutes and the date.
    core::StoreFixedDate(p, out);
}

void ApplyDate(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    DateTab &t = state.values.date;
    // Fields left as they were shown leave the chart's date as it stands (the socket may have
    // sent one while the dialog was open).
    const DateTab &shown = state.shownDate;
    // The time zone text is not part of this test; it is validated separately on every Apply.
    const bool dateTyped = t.source != shown.source || t.clockScale != shown.clockScale
                           || t.inputScale != shown.inputScale || t.fixed != shown.fixed;
    if (dateTyped) {
        p.set(IntKey::Date_PC_time, t.source == 0 ? 1 : 0);
        // Choice 0 is stored as 1, choice 1 as 0 and anything else as 2.
        p.set(IntKey::Date_local_time, t.clockScale == 0 ? 1 : (t.clockScale == 1 ? 0 : 2));
    }
    // The dereference below relies on this check having accepted the same text in the same locale.
    if (core::ValidateSingleText(c.messages, t.timeZone, 8908, 8906, 8907, -12.0f, 12.0f, c.locale))
        p.set(SngKey::Date_time_zone, static_cast<float>(*RegionalNumber(t.timeZone, c.locale)));
    if (dateTyped) {
        // Must be stored before the call below, which reads it to decide whether to convert the
        // date.
        p.set(IntKey::Date_input_loc, t.inputScale == 0 ? 0 : 1);
        // The typed fields are checked only when the date is not taken from the computer's clock,
        // so leftovers in them cause no messages otherwise.
        if (p.get(IntKey::Date_PC_time) == 0)
            ValidateFixedDateFields(t, c);
    } else {
        // The dialog shows the date as it now stands.
        const QString zone = t.timeZone;
        FillChartDate(t, c);
        t.timeZone = zone;
    }
    state.shownDate = t;
    // Comes after the date has been stored or converted, since the instant is derived from those
    // settings and the site.
    core::UpdateChartInstant(c.instant, c.site, p, c.clock);
    // An exact comparison: any move of the sidereal time since the snapshot asks for a new
    // computation.
    if (c.instant.SiderealTime != state.snapshot.siderealTime)
        state.flags.OptionsRecomputePending = -1;
    if (t.timeIncrement >= 0 && t.timeIncrement <= 7) {
        p.set(IntKey::Time_increment, static_cast<std::int16_t>(t.timeIncrement));
        c.mirrors.setTimeIncrementType(t.timeIncrement);
    }
    if (core::ValidateIntegerText(c.messages, t.timeIncrementValue, 8847, 8848, 8849, 1, 10000)) {
        p.set(IntKey::Time_increment_val, static_cast<std::int16_t>(t.timeIncrementValue.toInt()));
        // The text is made from the stored number, so "007" is shown as 7.
        c.mirrors.setTimeIncrementText(QString::number(p.get(IntKey::Time_increment_val)));
    }
    if (t.dateFormat >= 0 && t.dateFormat <= 2)
        p.set(IntKey::Date_format, static_cast<std::int16_t>(t.dateFormat));
    p.set(IntKey::Time_display_local_time, boxValue(t.displayLocalTime));
    p.set(IntKey::Time_display_besselian_date, boxValue(t.displayBesselian));
    // The local-time display matters to the chart only while Prepoint_set is 1, so only then does
    // a change lead to a new computation.
    if (p.get(IntKey::Time_display_local_time) != snap(state).get(IntKey::Time_display_local_time)
        && p.get(IntKey::Prepoint_set) == 1)
        state.flags.OptionsRecomputePending = -1;
    c.mirrors.redrawMoonPhasesIfShown();
}

// ---- Stage 12 ----------------------------------------------------------------------------

void ApplyMap(OptionsState &state, OptionsContext &c)
{
    core::ParamStore &p = c.params;
    const core::ParamStore &s = snap(state);
    const MapTab &t = state.values.map;
    auto resetHistory = [&] {
        if (c.resetViewHistory)
            c.resetViewHistory();
    };
    // Cleared first, so a direction from an earlier Apply cannot cause another recentring; only
    // the horizon branch below sets it again.
    state.flags.HorizonViewDirection = -1;
    p.set(IntKey::Map_symmetry_H, boxValue(t.symmetryH));
    p.set(IntKey::Map_symmetry_V, boxValue(t.symmetryV));
    if (core::ValidateSingleText(c.messages, t.rotation, 467, 468, 469, -359.999f, 359.999f, c.locale))
        p.set(SngKey::Map_field_rotation, static_cast<float>(*RegionalNumber(t.rotation, c.locale)));
    if (t.mapType == 0) {
        // The old value must be read before the set below. The view history is dropped when the
        // map switches between its two modes.
        if (p.get(IntKey::Map_field) != 1)
            resetHistory();
        p.set(IntKey::Map_field, 1);
        c.mirrors.updateToolBarToggles(true, -1);
    } else {
        if (p.get(IntKey::Map_field) != 0)
            resetHistory();
        p.set(IntKey::Map_field, 0);
        c.mirrors.updateToolBarToggles(false, 0);
        // Choices 0 to 4 request a recentring in DecideAfterApply; anything else leaves -1 and the
        // usual comparison of settings.
        state.flags.HorizonViewDirection = static_cast<std::int16_t>(t.horizonDirection >= 0 && t.horizonDirection <= 4 ? t.horizonDirection : -1);
        if (core::ValidateIntegerText(c.messages, t.horizonAzimuth, 470, 471, 472, 0, 359)) {
            int azimuth = t.horizonAzimuth.toInt();
            // The setting is kept on a single origin, whichever one the user types in. With the
            // south origin 270 becomes 450 and then 90. The largest sum is 539, so one subtraction
            // is enough.
            if (p.get(IntKey::South_origin_az) == 1)
                azimuth += 180;
            if (azimuth >= 360)
                azimuth -= 360;
            p.set(IntKey::Map_horizon_azimut, static_cast<std::int16_t>(azimuth));
        }
    }
    // The rotation counts only in field mode and the azimuth only in horizon mode, so editing the
    // value of the other mode does not disturb the view. The symmetries count in both.
    const bool field = p.get(IntKey::Map_field) == 1;
    const bool viewChanged = p.get(IntKey::Map_field) != s.get(IntKey::Map_field)
        || (field && p.get(SngKey::Map_field_rotation) != s.get(SngKey::Map_field_rotation))
        || (!field && p.get(IntKey::Map_horizon_azimut) != s.get(IntKey::Map_horizon_azimut))
        || p.get(IntKey::Map_symmetry_H) != s.get(IntKey::Map_symmetry_H)
        || p.get(IntKey::Map_symmetry_V) != s.get(IntKey::Map_symmetry_V);
    if (viewChanged) {
        state.flags.OptionsViewChanged = -1;
        state.flags.OptionsRecomputePending = -1;
        resetHistory();
    }
    if (t.refreshHorizon >= 0 && t.refreshHorizon < 8) {
        p.set(IntKey::Refresh_index, static_cast<std::int16_t>(t.refreshHorizon));
        // The list text is in minutes and the setting in seconds: "0,5" is read as 0.5 and stored
        // as 30.
        const double minutes = LeadingNumber(core::CommaToDot(QString::fromLatin1(kRefreshHorizonItems[t.refreshHorizon])));
        p.set(IntKey::Refresh_value, static_cast<std::int16_t>(RoundHalfEven(minutes * 60.0)));
    }
    if (t.refreshAc >= 0 && t.refreshAc < 10) {
        // The index restores the choice in the dialog and the value is the interval itself, so
        // both must be written together. An index outside the table leaves both unchanged.
        p.set(IntKey::Refresh_ac_index, static_cast<std::int16_t>(t.refreshAc));
        p.set(IntKey::Refresh_ac_value, kRefreshIntervals[t.refreshAc]);
    }
    if (t.refreshArtSat >= 0 && t.refreshArtSat < 10) {
        p.set(IntKey::Refresh_artsat_index, static_cast<std::int16_t>(t.refreshArtSat));
        p.set(IntKey::Refresh_artsat_value, kRefreshIntervals[t.refreshArtSat]);
    }
    if (t.maxLabels >= 0 && t.maxLabels < 9) {
        p.set(IntKey::Max_labels_index, static_cast<std::int16_t>(t.maxLabels));
        p.set(LngKey::Max_labels_value, kMaxLabelItems[t.maxLabels]);
    }
}

void ApplyOptions(OptionsState &state, OptionsContext &c)
{
    // These two flags describe the present Apply only. The pending flags are not cleared here, so
    // a request raised before Apply still reaches the follow-up.
    state.flags.VisibilityRepainted = 0;
    state.flags.coloursChanged = false;
    ApplyStars(state, c);
    ApplyDeepSky(state, c);
    ApplyField(state, c);
    ApplyAtlas(state, c);
    ApplyMiscellaneous(state, c);
    ApplyColours(state, c);
    ApplyFolders(state, c);
    // Has to precede ApplyDate, which uses the site's time zone to convert a local date, and
    // ApplyMap, which reads the azimuth origin stored here.
    ApplyLocation(state, c);
    // Has to precede ApplyDate, whose check of the year depends on the planetary theory chosen
    // here.
    ApplySolarSystem(state, c);
    ApplyDate(state, c);
    ApplyMap(state, c);
}

} // namespace qor::options
