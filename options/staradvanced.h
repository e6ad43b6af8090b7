#pragma once
// The advanced star-catalogue options (fmOptionsStarAdvanced) as data: the 29 tick boxes and
// the seven magnitude-band groups with their settings, captions and tool tips, the loading
// of the shown values and the storing of OK. No widget here.
#include "core/settings/paramstore.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::options {

inline constexpr int kStarAdvancedTabCount = 15;
inline constexpr int kStarAdvancedTickCount = 29;
inline constexpr int kStarAdvancedBandGroupCount = 7;

struct StarAdvancedTick {
    const char *name;
    core::IntKey key;
    int tab;
    int caption; // UI text
    int toolTip; // UI text
};
const std::array<StarAdvancedTick, kStarAdvancedTickCount> &StarAdvancedTicks();

struct StarAdvancedBandGroup {
    const char *name;          // "optNOMADmag": option i is named "optNOMADmag(i)"
    core::IntKey key;
    int tab;
    int frameCaption;          // UI text of the group's frame
    QStringList bands;         // plain bands, designed captions
    std::vector<int> bandTips; // UI texts, empty: no tool tip
    int firstAvailable = -1;   // option index of "first available band", -1 none
    int compound = -1;         // option index of the compound magnitude, -1 none
    int catalogue = 0;         // index in the compound-magnitude window (1..5), 0 none
    int fallback = 0;          // shown for a stored index outside the group
    const char *prioritiesButton = "";
    const char *compoundButton = "";

    int optionCount() const { return static_cast<int>(bands.size()) + (firstAvailable >= 0 ? 2 : 0); }
};
// In the order of filling: NOMAD, PPMXL, UCAC3, UCAC4, URAT1, CMC15, Gaia.
const std::array<StarAdvancedBandGroup, kStarAdvancedBandGroupCount> &StarAdvancedBandGroups();

// What the dialog shows.
struct StarAdvancedValues {
    std::array<int, kStarAdvancedTickCount> ticks{};          // 0 or 1
    std::array<int, kStarAdvancedBandGroupCount> bands{};     // selected option, group order
    QString asterismSize;
};

// The option a stored band index selects: itself, or the group's fallback when outside.
int ShownBandOption(const StarAdvancedBandGroup &group, int stored);
StarAdvancedValues LoadStarAdvanced(const core::ParamStore &params);

// What choosing option `index` of a group does to its two Set buttons, and whether the
// choice is stored at once (the two derived modes are).
struct BandChoice {
    bool prioritiesEnabled = false;
    bool compoundEnabled = false;
    bool storedAtOnce = false;
};
BandChoice ChooseBandOption(const StarAdvancedBandGroup &group, int index);

// The asterism-size setting from its box: the integer for a signed integer text within
// 16 bits, otherwise -1 (no limit).
std::int16_t AsterismSizeSetting(const QString &text);

// OK: stores every value; true when a tick or a band differs from its setting (the chart
// must then be computed again). The asterism size takes no part in the comparison.
bool StoreStarAdvanced(const StarAdvancedValues &values, core::ParamStore &params);

} // namespace qor::options
