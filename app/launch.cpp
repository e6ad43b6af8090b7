/*
 * Brings the stored settings into a usable state at start-up and puts the list-valued ones back
 * into text before saving. PrepareLaunch reads the settings or resets them, adjusts those of an
 * older version, chooses the data folder and unpacks the comma lists into ListSettings; some steps
 * need the result or the old value of another, so their order matters. UpdateVariablesBeforeSaving
 * makes the way back with joinList. A number list with one bad entry is refused whole, and the
 * caller falls back to defaults. A substitute data folder is meant for the current run, and
 * restoreStoredCatalogPath undoes it.
 */
#include "app/launch.h"

#include "core/fileio.h"
#include "core/texthelpers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace qor::app {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

// Brings three- and four-digit version numbers to one scale so that they can be compared: 215
// gives 2 * 1000 + 1 * 100 + 5 = 2105, and 2105 gives 2105 too. Negative numbers and those under
// three digits give 0, which is below the code of any longer number.
int versionCode(int versionNumber)
{
    const QString d = QString::number(versionNumber);
    if (versionNumber < 0 || d.size() < 3)
        return 0;
    const int first = d.at(0).digitValue();
    const int second = d.at(1).digitValue();
    const int last = d.size() == 3 ? d.at(2).digitValue() : d.right(2).toInt();
    return first * 1000 + second * 100 + last;
}

// All or nothing: one entry that is empty, not a whole number or outside min to max makes the
// whole result empty. Skipping it instead would shift the later values to wrong positions. Blanks
// around an entry are allowed.
std::optional<std::vector<std::int64_t>> parseNumberList(const QString &text, std::int64_t min, std::int64_t max)
{
    const QStringList parts = core::Split(text, QStringLiteral(","));
    std::vector<std::int64_t> values;
    values.reserve(parts.size());
    for (const QString &p : parts) {
        bool ok = false;
        const qlonglong v = p.trimmed().toLongLong(&ok);
        if (!ok || v < min || v > max)
            return std::nullopt;
        values.push_back(v);
    }
    return values;
}

namespace {

// Colours are stored as signed 32-bit texts by older versions as well as unsigned ones.
constexpr std::int64_t kColourMin = INT32_MIN;
constexpr std::int64_t kColourMax = UINT32_MAX;

// Going through 32 unsigned bits makes both stored forms equal: -1 and 4294967295 end as the same
// colour.
Colour toColour(std::int64_t v)
{
    return static_cast<Colour>(static_cast<std::uint32_t>(v));
}

} // namespace

// Accepts lists shorter than the array: 11 values set entries 0 to 10 and the rest keep their
// defaults. Unreadable text gives the defaults unchanged.
ColourPreferenceArray splitColourPreferences(const QString &text, const ColourPreferenceArray &defaults)
{
    ColourPreferenceArray out = defaults;
    const auto values = parseNumberList(text, kColourMin, kColourMax);
    if (!values)
        return out;
    const std::size_t n = values->size();
    // The upper bound also keeps the loop below inside the array.
    if (n < 11 || n > static_cast<std::size_t>(kColourPreferenceCount))
        return out;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = toColour((*values)[i]);
    return out;
}

// Unlike splitColourPreferences, this takes no partial list: a count other than N gives the
// defaults as a whole.
template <std::size_t N>
std::array<Colour, N> splitExactColours(const QString &text, const std::array<Colour, N> &defaults)
{
    const auto values = parseNumberList(text, kColourMin, kColourMax);
    if (!values || values->size() != N)
        return defaults;
    std::array<Colour, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = toColour((*values)[i]);
    return out;
}
// The template bodies are in this source file, so a size used from another one must be
// instantiated here, or the program does not link. The same holds for the instantiations further
// down.
template std::array<Colour, kPlanetPositionColourCount>
splitExactColours(const QString &, const std::array<Colour, kPlanetPositionColourCount> &);
template std::array<Colour, kPlanetVisibilityColourCount>
splitExactColours(const QString &, const std::array<Colour, kPlanetVisibilityColourCount> &);

// The text must hold kToolBarIconSlots values whatever its version, so the count cannot tell the
// layouts apart and iconsVersion has to. On false the caller's array is untouched. The loops count
// to 100 by hand and must follow any change of kToolBarIconSlots.
bool splitIconSlots(const QString &text, int iconsVersion, std::array<std::int16_t, kToolBarIconSlots + 1> &iconSlots)
{
    const auto values = parseNumberList(text, INT16_MIN, INT16_MAX);
    if (!values || values->size() != static_cast<std::size_t>(kToolBarIconSlots))
        return false;
    // part(p) is the p-th stored value, 1-based.
    auto part = [&](int p) { return static_cast<std::int16_t>((*values)[p - 1]); };
    iconSlots[0] = 0;
    if (iconsVersion == 0 || iconsVersion == 2037) {
        // Slot 34 was added after 2037.
        for (int s = 1; s <= 33; ++s)
            iconSlots[s] = part(s);
        // The new slot starts off and pushes the rest up by one: slot 35 takes stored value 34,
        // slot 100 takes value 99, and value 100 is dropped.
        iconSlots[34] = 0;
        for (int s = 35; s <= 100; ++s)
            iconSlots[s] = part(s - 1);
    } else if (iconsVersion >= 2038 && iconsVersion <= 2047) {
        // Slots 48, 56 and 65 were added after 2047.
        for (int s = 1; s <= 47; ++s)
            iconSlots[s] = part(s);
        // Of the three new slots this one starts on, the other two off. The shift grows by one at
        // each: slot 49 takes value 48, slot 57 takes value 55 and slot 66 takes value 63. Slot
        // 100 takes value 97, so the last three stored values are dropped.
        iconSlots[48] = 1;
        for (int s = 49; s <= 55; ++s)
            iconSlots[s] = part(s - 1);
        iconSlots[56] = 0;
        for (int s = 57; s <= 64; ++s)
            iconSlots[s] = part(s - 2);
        iconSlots[65] = 0;
        for (int s = 66; s <= 100; ++s)
            iconSlots[s] = part(s - 3);
    } else {
        for (int s = 1; s <= 100; ++s)
            iconSlots[s] = part(s);
    }
    return true;
}

// The result says whether the filter holds something back, that is whether at least one flag is 0,
// not whether the text was readable. For eight flags, "1,1,0,1,1,1,1,1" returns true.
template <std::size_t N>
bool splitFilterFlags(const QString &text, std::array<std::int16_t, N> &flags)
{
    // Filled before parsing, so that unreadable text or a wrong count leaves each flag at 1 and
    // filters nothing.
    flags.fill(1);
    const auto values = parseNumberList(text, INT16_MIN, INT16_MAX);
    if (!values || values->size() != N)
        return false;
    bool anyOff = false;
    for (std::size_t i = 0; i < N; ++i) {
        flags[i] = static_cast<std::int16_t>((*values)[i]);
        if (flags[i] == 0)
            anyOff = true;
    }
    return anyOff;
}
template bool splitFilterFlags(const QString &, std::array<std::int16_t, 9> &);
template bool splitFilterFlags(const QString &, std::array<std::int16_t, 8> &);

// Reads the number at the start of a text and ignores what follows: "12.5abc" gives 12.5, "abc"
// gives 0. The decimal sign is the point, so "3,5" gives 3.
double leadingNumber(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit()) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit()) {
            ++i;
            ++digits;
        }
    }
    // Digits are counted on both sides of the point, so ".5" and "5." pass, while a lone sign or
    // point gives 0.
    if (digits == 0)
        return 0.0;
    // The end moves past the exponent only when it has a digit: "2e3" is taken whole, "2e+" stops
    // after the 2.
    int end = i;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && text[j].isDigit()) {
            while (j < n && text[j].isDigit())
                ++j;
            end = j;
        }
    }
    // The conversion can still fail, for example on 1e999, which is too large for a double; the
    // result is then 0.
    bool ok = false;
    const double v = text.mid(start, end - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// Records are separated by # and their six fields by semicolons: "1;Home;180;45;0;0" gives number
// 1, azimuth 180 and altitude 45. A record with another field count leaves its own slot at the
// initial value and does not move the later ones. Records after the fifth are ignored.
std::array<TelescopePreset, 5> parseTelescopePresets(const QString &text)
{
    std::array<TelescopePreset, 5> presets{};
    const QStringList records = core::Split(text, QStringLiteral("#"));
    for (int r = 0; r < records.size() && r < 5; ++r) {
        const QStringList f = core::Split(records[r], QStringLiteral(";"));
        if (f.size() != 6)
            continue;
        TelescopePreset p;
        const double number = leadingNumber(f[0]);
        // The clamp comes before the cast because converting a double outside the range of a
        // 16-bit integer is undefined. 40000 becomes 32767, and a fraction is cut off.
        p.number = static_cast<std::int16_t>(std::clamp(number, -32768.0, 32767.0));
        p.name = f[1];
        p.azimuth = static_cast<float>(leadingNumber(f[2]));
        p.altitude = static_cast<float>(leadingNumber(f[3]));
        p.extra1 = static_cast<float>(leadingNumber(f[4]));
        p.extra2 = static_cast<float>(leadingNumber(f[5]));
        presets[r] = p;
    }
    return presets;
}

// The counterpart of parseNumberList; entries before first are left out of the text.
template <typename T, std::size_t N>
QString joinList(const std::array<T, N> &values, std::size_t first)
{
    QStringList parts;
    for (std::size_t i = first; i < N; ++i) {
        // Colours are written in the signed form: 4294967295 becomes -1, which toColour turns back
        // into the same bits.
        if constexpr (std::is_same_v<T, Colour>)
            parts << QString::number(static_cast<std::int32_t>(values[i]));
        else
            parts << QString::number(values[i]);
    }
    return parts.join(QLatin1Char(','));
}
template QString joinList(const std::array<Colour, kColourPreferenceCount> &, std::size_t);
template QString joinList(const std::array<Colour, kPlanetPositionColourCount> &, std::size_t);
template QString joinList(const std::array<Colour, kPlanetVisibilityColourCount> &, std::size_t);
template QString joinList(const std::array<std::int16_t, kToolBarIconSlots + 1> &, std::size_t);
template QString joinList(const std::array<std::int16_t, 9> &, std::size_t);
template QString joinList(const std::array<std::int16_t, 8> &, std::size_t);

// The file's base name is UI text 6, so another wording of that text leads to another settings
// file.
QString settingsFilePath(const QString &workFolder, const core::UiTexts &texts)
{
    return QDir(workFolder).filePath(texts.text(6) + QStringLiteral(".ini"));
}

// An empty result means that the stored folder stays. Otherwise the default folder is taken if it
// holds vur.hip, and the program folder without a check as the last resort.
QString dataFolderFallback(const QString &stored, const QString &defaultFolder, const QString &programFolder)
{
    auto holdsData = [](const QString &folder) {
        return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("vur.hip"))).isFile();
    };
    // A vur.hip that is there but cannot be read keeps the folder: its reader names it.
    if (!stored.isEmpty()
        && core::RegularFileStatus(QDir(stored).filePath(QStringLiteral("vur.hip"))) != core::FileReadStatus::Missing)
        return QString();
    // The data are installed in the default folder, not beside the program.
    return holdsData(defaultFolder) ? defaultFolder : programFolder;
}

// Puts the stored path back only while the store still holds the substitute. A folder chosen since
// then differs from fallback.used and is kept.
void restoreStoredCatalogPath(core::ParamStore &store, const CatalogPathFallback &fallback)
{
    if (!fallback.used.isEmpty() && store.get(StrKey::Catalog_path) == fallback.used)
        store.set(StrKey::Catalog_path, fallback.stored);
}

// Each service may be left empty, as it is tested before its call. The caller must keep the
// returned fallback, which restoreStoredCatalogPath needs to bring back the stored catalogue path.
CatalogPathFallback PrepareLaunch(core::ParamStore &store, core::Messages &messages, const core::UiTexts &texts,
                                  const LaunchFolders &folders, const ProgramConstants &constants,
                                  ListSettings &lists, const LaunchServices &services)
{
    // 1. Settings file, then the default configuration when asked.
    const QString iniPath = settingsFilePath(folders.workFolder, texts);
    // Anything in its place is read (a FIFO, a device or a folder is said, not waited on):
    // only a name that leads nowhere is a missing file. A file the user cannot open, a loop
    // of links or a link through a file is said and kept by the reader, never taken for a
    // first start.
    if (core::RegularFileStatus(iniPath) != core::FileReadStatus::Missing) {
        if (services.readParams)
            services.readParams(store, iniPath);
        const QString defaultConfig = QDir(folders.workFolder).filePath(QStringLiteral("qor_default.ccf"));
        // As for the settings, anything in its place is read, and said when it cannot be.
        if (store.get(IntKey::Load_default_config) != 0
            && core::RegularFileStatus(defaultConfig) != core::FileReadStatus::Missing && services.loadConfiguration)
            services.loadConfiguration(defaultConfig);
    } else {
        store.resetToDefaults();
    }
    // Called after either branch, while the store still holds the values as read or reset; none of
    // the corrections below has been made yet.
    if (services.settingsRead)
        services.settingsRead();

    // 2.
    if (store.get(IntKey::Date_format) < 0)
        store.set(IntKey::Date_format, 0);

    // 3-4. Settings of an older version.
    const int stored = store.get(IntKey::Version_product);
    // A negative version skips both the message and the index refresh.
    if (stored >= 0) {
        const int code = versionCode(stored);
        if (code < versionCode(kProgramVersion)) {
            messages.MsgRes(308, 0);
            // Two is added rather than stored, so the earlier value still counts: 0 becomes 2 and
            // 1 becomes 3.
            if (code <= 2102)
                store.set(IntKey::Refresh_index, static_cast<std::int16_t>(store.get(IntKey::Refresh_index) + 2));
        }
    }
    // Must follow the comparison above: stamped earlier, an old settings file would pass for a
    // current one.
    store.set(IntKey::Version_product, static_cast<std::int16_t>(kProgramVersion));

    // 5. A catalogue folder without the Hipparcos file: this run reads another folder.
    CatalogPathFallback fallback;
    // Taken before the store is changed below, since afterwards the stored path would be lost.
    fallback.stored = store.get(StrKey::Catalog_path);
    fallback.used = dataFolderFallback(fallback.stored, store.defaultText(StrKey::Catalog_path),
                                       folders.programFolder);
    // Also called when the stored folder is kept, with used empty. The store still holds the
    // stored path at this point.
    if (services.catalogPathChosen)
        services.catalogPathChosen(fallback);
    if (!fallback.used.isEmpty())
        store.set(StrKey::Catalog_path, fallback.used);

    // 6.
    if (store.get(IntKey::Solsys_slp98_forced) == 0) {
        // Setting the marker makes this a one-time change: once it is saved, later starts leave
        // the user's choice of Solsys_planetary_pos alone.
        store.set(IntKey::Solsys_slp98_forced, 1);
        store.set(IntKey::Solsys_planetary_pos, 1);
    }

    // 7.
    const float zoom = store.get(SngKey::Zoom_factor);
    // Both 0 and 1 are accepted; 1.5 becomes 0.5, not the nearest limit.
    if (zoom < 0.0f || zoom > 1.0f)
        store.set(SngKey::Zoom_factor, 0.5f);

    // 8-10. Colour lists.
    lists.ColourPreferences = splitColourPreferences(store.get(StrKey::Color_preferences),
                                                     constants.DefaultColourPreferences);
    if (services.loadColourLookup)
        services.loadColourLookup();
    lists.PlanetPositionColours = splitExactColours(store.get(StrKey::Ppos_color_preferences),
                                                    constants.DefaultPlanetPositionColours);
    lists.PlanetVisibilityColours = splitExactColours(store.get(StrKey::Pvis_color_preferences),
                                                      constants.DefaultPlanetVisibilityColours);

    // 11-13. Tool-bar icons.
    const int buttons = services.mainToolBarButtonCount ? services.mainToolBarButtonCount() : 0;
    // The extra entry makes each index from 0 to the button count valid. A negative count is taken
    // as 0, so there is at least one entry.
    lists.ToolBarButtonFlags.assign(static_cast<std::size_t>(std::max(0, buttons)) + 1, 0);
    if (!splitIconSlots(store.get(StrKey::Icons_displayed), store.get(IntKey::Icons_version),
                        lists.ToolBarIconsDisplayed)) {
        // splitIconSlots left the array as it was, so it is filled here: slots from 1 on are on,
        // slot 0 is off, and the service may then change them.
        lists.ToolBarIconsDisplayed.fill(1);
        lists.ToolBarIconsDisplayed[0] = 0;
        if (services.defaultToolBarIcons)
            services.defaultToolBarIcons(lists);
    }
    // Stamped only after splitIconSlots has used the old version. The list in memory now has the
    // current layout and is saved in it.
    store.set(IntKey::Icons_version, static_cast<std::int16_t>(kProgramVersion));

    // 14. Deep-sky filter.
    DeepSkyFilter &f = lists.DeepSkyFilterFlags;
    // The tests below can only switch the filter on, so it is cleared first.
    f.active = false;
    if (splitFilterFlags(store.get(StrKey::Deepsky_object_filter), f.typeFlags))
        f.active = true;
    // Kept as a call of its own: joined to the one above with ||, it would be skipped whenever
    // that one is true, and galaxyClassFlags would not be filled.
    if (splitFilterFlags(store.get(StrKey::Deepsky_object_galaxy_filter), f.galaxyClassFlags))
        f.active = true;
    // Limits of -1000 for sizes and 1000 for magnitudes mean unset; one that differs on the inner
    // side, such as a largest magnitude of 12, activates the filter.
    if (store.get(SngKey::DSOF_size_min) > -1000.0f || store.get(SngKey::DSOF_size_max) > -1000.0f
        || store.get(SngKey::DSOF_mag_min) < 1000.0f || store.get(SngKey::DSOF_mag_max) < 1000.0f)
        f.active = true;

    // 15.
    if (services.loadFieldMarkerMemory)
        services.loadFieldMarkerMemory(store);

    // 16.
    lists.TelescopePresetPositions = parseTelescopePresets(store.get(StrKey::Thc_scope_predef_pos));

    // 17.
    if (services.clearWindowLoadedFlags)
        services.clearWindowLoadedFlags();
    return fallback;
}

void UpdateVariablesBeforeSaving(core::ParamStore &store, const ListSettings &lists, const WindowGeometry &geometry,
                                 const std::function<void(core::ParamStore &)> &saveFieldMarkerMemory)
{
    // A maximised or minimised window leaves the stored place and size alone, so the last normal
    // rectangle survives. Maximised is tested first and wins if both flags are set.
    if (geometry.maximised) {
        store.set(IntKey::Main_window_maximized, 1);
    } else if (geometry.minimised) {
        store.set(IntKey::Main_window_maximized, 0);
    } else {
        store.set(IntKey::Main_window_maximized, 0);
        store.set(SngKey::Mainwin_left, geometry.left);
        store.set(SngKey::Mainwin_top, geometry.top);
        store.set(SngKey::Mainwin_width, geometry.width);
        store.set(SngKey::Mainwin_height, geometry.height);
    }
    store.set(StrKey::Color_preferences, joinList(lists.ColourPreferences));
    store.set(StrKey::Ppos_color_preferences, joinList(lists.PlanetPositionColours));
    store.set(StrKey::Pvis_color_preferences, joinList(lists.PlanetVisibilityColours));
    // Starts at 1 because slot 0 is not stored. With it the text would hold one value too many,
    // and splitIconSlots would refuse the list at the next start.
    store.set(StrKey::Icons_displayed, joinList(lists.ToolBarIconsDisplayed, 1));
    store.set(StrKey::Deepsky_object_filter, joinList(lists.DeepSkyFilterFlags.typeFlags));
    store.set(StrKey::Deepsky_object_galaxy_filter, joinList(lists.DeepSkyFilterFlags.galaxyClassFlags));
    if (saveFieldMarkerMemory)
        saveFieldMarkerMemory(store);
}

} // namespace qor::app
