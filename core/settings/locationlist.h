#pragma once
// Predefined observing sites: the user's file user.loc (documents folder, else work folder,
// else data folder) and the supplied vur.loc (data folder), at most 512 places, the user's
// first. Ctrl+1 to Ctrl+9 select places that the user's file marks with a digit.
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {

inline constexpr int kMaxLocations = 512;

struct LocationEntry {
    QString name;
    QString country;
    std::int16_t latitudeDegrees = 0; // 0 to 90
    std::int16_t latitudeMinutes = 0;
    double latitudeSeconds = 0;
    bool north = true;
    std::int16_t longitudeDegrees = 0; // 0 to 180
    std::int16_t longitudeMinutes = 0;
    double longitudeSeconds = 0;
    bool east = true;
    std::int16_t altitude = 0; // metres
    double timeZone = 0;       // hours, -12 to 12
};

struct LocationList {
    std::vector<LocationEntry> entries; // entry i (1-based) is entries[i - 1]
    // 1-based entry bound to Ctrl plus digit d at [d - 1]; -1 when none.
    std::array<std::int16_t, 9> shortcuts{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The user's location file found by the last load; empty when none.
    QString userLocationFile;

    int count() const { return static_cast<int>(entries.size()); }
};

struct LocationSources {
    QString documentsFolder;
    QString workFolder;
    QString catalogPath;
    // True while the computation library's data-file messages are shown: only then does a
    // missing vur.loc speak.
    bool libraryMessagesOn = true;
};

// Rebuilds the list from both files; the bad lines of each file are dropped and reported
// together in one message (the file, how many, the first line numbers).
void LoadLocations(LocationList &list, const LocationSources &sources, Messages &messages);

// Items of the options dialog's predefined-location box: UI text 422 first, then
// "name (country)" for each entry.
QStringList predefinedLocationItems(const LocationList &list, const UiTexts &texts);

// Makes entry index (1-based) the observing site: writes the site settings (Summer_time left
// alone), then calls recompute, which updates the site and the instant and refreshes the
// chart with horizon re-centring and no history record.
void SelectLocation(int index, const LocationList &list, ParamStore &store, const std::function<void()> &recompute);

} // namespace qor::core
