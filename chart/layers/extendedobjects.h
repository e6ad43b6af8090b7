#pragma once
// Extended objects: large nebulae and galaxies drawn as outlines of their own. The
// computation library holds the outlines; this module keeps the table of the 37 objects the
// chart draws, the list of every name the library has an outline for, and draws one object
// as smooth closed curves with hatch-filled parts and its label.
#include "chart/layers/layercontext.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::chart {

// The library's outline functions (vur::GetExtendedObject and vur::BuildExtendedObjectList).
struct ExtendedObjectSource {
    // name: the designation, blank-padded or not; outline: room for `capacity` values.
    // Result 0 outline written, 1 known but wholly outside the view, < 0 failure (`error`
    // is then a UI-text number).
    std::function<std::int16_t(const QByteArray &name, std::int32_t capacity, double *outline,
                               std::int16_t &valueCount, float &ra, float &de, double &labelX, double &labelY,
                               std::int32_t &error)>
        getExtendedObject;
    std::function<std::int16_t(std::int32_t capacity, std::int16_t &nameCount, char *buffer, std::int32_t &error)>
        buildExtendedObjectList;
    // The file and the reason behind the last failure of the two above (may be unset).
    std::function<QString()> failureDetail;
};

// Binds the source to the computation library.
ExtendedObjectSource LibraryExtendedObjectSource();

struct ExtendedObjectEntry {
    QString Id;
    QString DisplayName;
    float RightAscension = 0; // radians, 0 when it could not be read
    float Declination = 0;
};

struct ExtendedObjectTable {
    std::vector<ExtendedObjectEntry> entries; // entry n at index n - 1; always 37 once loaded
    int Count() const { return int(entries.size()); }
};

struct ExtendedObjectNameList {
    QStringList Names;
    bool IsExtendedObjectName(const QString &name) const { return Names.contains(name); }
    int Count() const { return int(Names.size()); }
};

// Fills the 37 rows and asks the library for each position; on the first failure shows
// UI text 5846 with the library's error text and the file it could not read when
// `dataFolderValid` is -1, and stops (false).
bool LoadExtendedObjects(ExtendedObjectTable &table, const ExtendedObjectSource &source,
                         std::int16_t dataFolderValid, qor::core::Messages &messages);

// The "#"-separated name list of the library; a count that disagrees with the text leaves
// the list empty (UI text 5847 when `dataFolderValid` is -1).
void LoadExtendedObjectNames(ExtendedObjectNameList &list, const ExtendedObjectSource &source,
                             std::int16_t dataFolderValid, qor::core::Messages &messages);

// Line pieces per outline segment for the larger field side (radians).
int ExtendedObjectStepCount(float fieldMax);

// Seed candidate beside the segment A->B at its midpoint M (twips): one pixel to the right
// or the left of the direction of travel, y pointing down.
QPointF SeedCandidate(QPointF a, QPointF b, QPointF m, bool rightSide, double px, double py);

struct ExtendedObjectOptions {
    std::int16_t mapField = 0;      // Map_field
    std::int16_t symmetryH = 0;     // Map_symmetry_H
    std::int16_t symmetryV = 0;     // Map_symmetry_V
    bool deepskyLabelNames = false; // Deepsky_label_names = 1
};

// Draws extended objects; remembers which objects failed so that each failure is reported
// once per run, not at every drawing.
class ExtendedObjectDrawer {
public:
    static constexpr int OutlineCapacity = 1024;

    // Draws one object. False when nothing was drawn (outside the view or a failure).
    bool ProjectExtendedObject(const LayerContext &ctx, const QString &name, QRgb outlineColour, QRgb fillColour,
                               QRgb backgroundColour, const QString &label, bool mark,
                               const ExtendedObjectOptions &options, const ExtendedObjectSource &source,
                               qor::core::Messages &messages);

    // The painter's pass over the objects of the table whose centre lies in the window
    // [minX, maxX] x [minY, maxY] (picture twips, ends included), each labelled with its
    // display name and marked.
    void DrawExtendedObjects(const LayerContext &ctx, const ExtendedObjectTable &table, float minX, float maxX,
                             float minY, float maxY, QRgb outlineColour, QRgb fillColour, QRgb backgroundColour,
                             const ExtendedObjectOptions &options, const ExtendedObjectSource &source,
                             qor::core::Messages &messages);

private:
    void reportOnce(const QString &name, int first, int second, qor::core::Messages &messages);

    std::vector<double> m_outline = std::vector<double>(OutlineCapacity);
    QSet<QString> m_reported;
};

} // namespace qor::chart
