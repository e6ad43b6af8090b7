#pragma once
// Launch preparation and the list settings: qor.ini (or the defaults) into the settings
// store, the default configuration, the migration of an older version's settings, and the
// comma-separated list settings split into the arrays the program uses from start to exit;
// at exit the arrays and the window geometry go back into the store.
#include "app/constants.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qor::app {

// This program's version number and its comparable code.
inline constexpr int kProgramVersion = 2115;

// Comparable code of a version number: first digit × 1000 + second digit × 100 + the
// last digit (three digits) or the last two digits (four or more). 210 → 2100,
// 2102 → 2102. A number of fewer than three digits gives 0 (older than any release).
int versionCode(int versionNumber);

struct TelescopePreset {
    std::int16_t number = 0; // below 1: not in use
    QString name;
    float azimuth = -1000.0f; // degrees
    float altitude = -1000.0f;
    float extra1 = -1000.0f;
    float extra2 = -1000.0f;
};

struct DeepSkyFilter {
    bool active = false;
    std::array<std::int16_t, 9> typeFlags{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::int16_t, 8> galaxyClassFlags{1, 1, 1, 1, 1, 1, 1, 1};
};

inline constexpr int kToolBarIconSlots = 100;

// The live arrays of the list settings (the settings texts are stale in between).
struct ListSettings {
    ColourPreferenceArray ColourPreferences{};
    PlanetPositionColourArray PlanetPositionColours{};
    PlanetVisibilityColourArray PlanetVisibilityColours{};
    // Slots 1..100 (index 0 unused): 1 shown, 0 hidden.
    std::array<std::int16_t, kToolBarIconSlots + 1> ToolBarIconsDisplayed{};
    // One flag per button of the main tool bar, 1-based (index 0 unused).
    std::vector<std::int16_t> ToolBarButtonFlags;
    DeepSkyFilter DeepSkyFilterFlags;
    std::array<TelescopePreset, 5> TelescopePresetPositions;
};

// ---- The pieces, each usable alone -------------------------------------------------------

// Whole numbers of a comma-separated list; nullopt when a part is not a whole number
// within `min`..`max` (the list is then treated as invalid).
std::optional<std::vector<std::int64_t>> parseNumberList(const QString &text, std::int64_t min, std::int64_t max);

// The colour list: 49 parts fill all, 11 to 48 fill the first ones and leave the
// defaults after them, any other count (or a part that is not a number) gives the defaults.
ColourPreferenceArray splitColourPreferences(const QString &text, const ColourPreferenceArray &defaults);

// A list that must have exactly N parts; otherwise the defaults.
template <std::size_t N>
std::array<Colour, N> splitExactColours(const QString &text, const std::array<Colour, N> &defaults);

// The icon iconSlots by the version for which the list was stored; false when the list does
// not have exactly 100 numbers (the caller then takes the default icon set).
bool splitIconSlots(const QString &text, int iconsVersion,
                    std::array<std::int16_t, kToolBarIconSlots + 1> &iconSlots);

// Flags of the deep-sky filter; an invalid list leaves all flags 1. Returns true when a
// flag is 0 (the filter is active).
template <std::size_t N>
bool splitFilterFlags(const QString &text, std::array<std::int16_t, N> &flags);

// Numeric reading that stops at the first character that cannot continue a number
// ("12.5abc" → 12.5, "abc" → 0); "." is the decimal point.
double leadingNumber(const QString &text);

// Up to five preset positions: records separated by "#", six fields by ";".
std::array<TelescopePreset, 5> parseTelescopePresets(const QString &text);

// Decimal texts joined by ",".
template <typename T, std::size_t N>
QString joinList(const std::array<T, N> &values, std::size_t first = 0);

// ---- The two procedures --------------------------------------------------------------------

struct LaunchFolders {
    QString programFolder;
    QString workFolder;
};

// The data folder of this run when the stored Catalog_path does not hold the data. The
// user's path stays what qor.ini holds: it is written back unless the user changes the
// setting during the run.
struct CatalogPathFallback {
    QString stored; // the user's path
    QString used;   // the folder this run reads; empty when the stored one holds the data
};

// What the launch preparation asks of other parts of the program.
struct LaunchServices {
    // Reads the settings file into the store (section "qor").
    std::function<void(core::ParamStore &, const QString &path)> readParams;
    // Loads a configuration file with both of its flags 0.
    std::function<void(const QString &path)> loadConfiguration;
    std::function<void()> loadColourLookup;
    // Puts the default icon set into the button flags and the icon iconSlots.
    std::function<void(ListSettings &)> defaultToolBarIcons;
    // Button count of the main tool bar (separators included).
    std::function<int()> mainToolBarButtonCount;
    // Copies the field-marker memory from its settings.
    std::function<void(const core::ParamStore &)> loadFieldMarkerMemory;
    std::function<void()> clearWindowLoadedFlags;
    // The store holds the settings of the file (or the defaults, without one): from here on
    // an exit, even from a box of the rest of the preparation, writes them back.
    std::function<void()> settingsRead;
    // The data folder of this run is chosen (step 5): an exit from then on writes the user's
    // own path back, not the fallback.
    std::function<void(const CatalogPathFallback &)> catalogPathChosen;
};

// The settings file name: UI text 6 followed by ".ini" in the work folder.
QString settingsFilePath(const QString &workFolder, const core::UiTexts &texts);

// The folder a run reads its data from when `stored` lacks vur.hip: the default data folder
// when it holds the data, else the program folder. Empty when `stored` holds the data.
QString dataFolderFallback(const QString &stored, const QString &defaultFolder, const QString &programFolder);

// The store as the settings file must hold it: the user's Catalog_path back in place of this
// run's fallback folder.
void restoreStoredCatalogPath(core::ParamStore &store, const CatalogPathFallback &fallback);

CatalogPathFallback PrepareLaunch(core::ParamStore &store, core::Messages &messages, const core::UiTexts &texts,
                                  const LaunchFolders &folders, const ProgramConstants &constants,
                                  ListSettings &lists, const LaunchServices &services);

// The main window's geometry at exit, in twips.
struct WindowGeometry {
    bool maximised = false;
    bool minimised = false;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

void UpdateVariablesBeforeSaving(core::ParamStore &store, const ListSettings &lists, const WindowGeometry &geometry,
                                 const std::function<void(core::ParamStore &)> &saveFieldMarkerMemory = {});

} // namespace qor::app
