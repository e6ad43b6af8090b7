#pragma once
// Asterisms: star patterns outside the constellation figures, kept by the user in the text
// files "asterisms*.txt" of the data folder (tab-separated lines, strictly checked), read at
// the first asterism drawing of a run and drawn as hatched circles with a centre cross.
#include "chart/layers/layercontext.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::chart {

struct Asterism {
    QString Name;
    QString DiscovererId;
    double RightAscension = 0; // radians
    double Declination = 0;    // radians
    double SizeA = 0;          // radians; the drawn circle's diameter
    double SizeB = -1;         // radians; -1 when one size is given
    QString Catalogue;
    std::int16_t Page = -1;    // -1 when empty
    QString Notes;
};

struct AsterismTable {
    static constexpr int Capacity = 4096;
    std::vector<Asterism> entries; // entry n of the table is entries[n - 1]
    // 0 not loaded, 1 loaded, -1 loading failed (kept for the rest of the run).
    std::int16_t LoadState = 0;

    int Count() const { return int(entries.size()); }
    void ResetLoadState() { LoadState = 0; }
};

// Outcome of one line.
enum class AsterismLineResult {
    Added = 0,
    Invalid = -1,  // not a valid asterism line: syntax message with the line number
    Full = -2,     // the table holds 4,096 asterisms: message 6979 shown
    Overflow = -3, // a value beyond its range (page beyond 16 bits, a size that is no size):
                   // the line is dropped and reported with the file's other dropped lines
};

// Checks one line and appends it to the table when valid.
AsterismLineResult AddAsterism(AsterismTable &table, const QString &line, qor::core::Messages &messages);

// Rebuilds the table from every "asterisms*.txt" file of the data folder, in name order;
// stops at the first file that cannot be opened or the first invalid line, with its
// message (UI texts 6975 to 6978). Lines with a value out of range and the lines beyond
// the 32,767th of a file are dropped, each file's in one message, and loading goes on.
// Sets LoadState to 1 or -1.
void LoadAsterismFiles(AsterismTable &table, const QString &dataFolder, qor::core::Messages &messages);

struct AsterismDrawOptions {
    bool labelNames = false;       // Asterisms_label_names = 1
    std::int16_t maxSizeArcmin = -1; // Staradv_asterism_size; no limit when <= 0
    LabelFont font;                // Font_objects_*
    bool tagUserImages = true;     // Tag_user_images = 1
    bool tagUserObservations = true; // Tag_user_observations = 1
    // Whether the user has an image (kind 1) or an observation (kind 2) filed under a name.
    std::function<bool(const QString &name, int kind)> findUserImage;
    const QImage *imageSymbol = nullptr;       // picMapSymbol 3
    const QImage *observationSymbol = nullptr; // picMapSymbol 4
};

// Draws the asterisms of the table on the chart (colours 44 and 45), loading the files on
// the first call of the run. False when the files are not available (load state -1). On a
// printed page (PrintAsterisms) only the circles and crosses are drawn, without hatch or
// user symbols, and the labels print black unless the page is in colour.
bool DrawAsterisms(const LayerContext &ctx, AsterismTable &table, const QString &dataFolder,
                   qor::core::Messages &messages, const AsterismDrawOptions &options);

} // namespace qor::chart
