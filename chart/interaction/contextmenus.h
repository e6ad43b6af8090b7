#pragma once
// What the chart's three context menus show before they pop up: the map menu for the
// object under the pointer and the telescope and picture-window state, the database menu
// for the catalogues shown, the time-increment menu for the step unit. The result is a set
// of changes by entry name; entries not named keep what they had.
#include "vur/chartrecords.h"

#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

struct MenuEntryChange {
    int enabled = -1, visible = -1, checked = -1; // -1: unchanged, else 0 or 1
    bool captionSet = false;
    QString caption;
};
using MenuChanges = QMap<QString, MenuEntryChange>;

struct PresetEntry {
    std::int16_t defined = 0; // 1 or more: the position exists
    QString name;
};

struct MapMenuInputs {
    std::int16_t starDatabase = 1, deepskyDatabase = 11, displayDeepsky = 1;
    std::int16_t fmType = 0, fmCcd0 = 0, fmCcd1 = 0;
    float markerWidth0 = 0, markerWidth1 = 0;
    std::int16_t telescopeType = 0;
    bool remoteMountLamp = false;     // lamp 28 of the remote observatory
    bool handControllerConnectEnabled = true;
    bool telescopeConnected = false;
    bool pictureVisible = false, pictureRaEnabled = false, pictureScaleEnabled = false;
    std::array<PresetEntry, 5> presets{};
    std::int16_t boundariesDisplayed = 0, boundaryNameIndex = -1;
    bool movementStartSet = false;
    bool found = false;
    vur::ChartObject picked{};
    std::function<QString(int)> text;
    // True for the deep-sky kinds the planner accepts.
    std::function<bool(const vur::ChartObject &)> isDeepSkyType;
    // The names the user's files are kept under (the second empty when none).
    std::function<void(const vur::ChartObject &, QString &name, QString &alternative)> fileNames;
    // True when the user has an image (1) or an observation (2) for the name.
    std::function<bool(const QString &, int which)> userFileExists;
    // Constellation number of an SAO star (negative: none or unknown).
    std::function<int(std::int32_t sao)> saoConstellation;
};

struct MapMenuPreparation {
    MenuChanges changes;
    std::int16_t PickImageSource = 0;       // 0 none, 1 image-atlas object, 2 user image
    std::int16_t BoundaryConstellation = -1; // -1: unchanged
};

MapMenuPreparation PrepareMapContextMenu(const MapMenuInputs &in);
MenuChanges PrepareDatabaseContextMenu(const core::ParamStore &params);
// Puts an out-of-range Time_increment back to 2 (hour).
MenuChanges PrepareTimeIncrementContextMenu(core::ParamStore &params);

} // namespace qor::chart
